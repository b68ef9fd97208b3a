/*
 * Carries pictures between Magick++ and ImageBitmap, and decodes or measures encoded bytes with a
 * coder the caller names. decodeImage and pingImage first ask policyInForce, which also starts the
 * library, then read inside a try block whose handler turns exceptions into codes through
 * errorCodeOf. A decoded page passes through fromMagick, which picks an indexed, grey or 24-bit
 * bitmap; toMagick goes the other way. Progress callbacks travel as raw pointers to the caller's
 * object, so that object must outlive the work it watches.
 */
#include "platform/image/MagickBridge.h"

#include "platform/image/ImageErrors.h"
#include "platform/image/MagickRuntime.h"

#include <Magick++.h>

#include <QVector>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>

namespace image
{
namespace
{

// The largest quantum value, for example 65535 when the library is built with 16-bit quanta.
constexpr double kQuantumMax = double((1u << MAGICKCORE_QUANTUM_DEPTH) - 1);
// Rounds to the nearest byte: with 16-bit quanta 32768 gives 127.502, which becomes 128. The clamp
// keeps out-of-range quanta, possible in floating-point builds, from wrapping in the cast to
// uchar.
inline uchar q2c(MagickCore::Quantum q)
{
    return uchar(std::clamp(int(double(q) * 255.0 / kQuantumMax + 0.5), 0, 255));
}
// Expects 0 to 255. With 16-bit quanta the factor is exactly 257, so 128 becomes 32896 and q2c
// gives 128 back.
inline MagickCore::Quantum c2q(int c)
{
    return MagickCore::Quantum(c * kQuantumMax / 255.0);
}

// The library calls this with the Progress pointer it was registered with. Returning MagickFalse
// makes it cancel the operation, which surfaces as an exception that errorCodeOf maps to
// ErrUserAbort.
MagickCore::MagickBooleanType monitor(const char *, const MagickCore::MagickOffsetType offset,
                                      const MagickCore::MagickSizeType span, void *data)
{
    const auto *p = static_cast<const Progress *>(data);
    if (!p || !*p || span == 0)
        return MagickCore::MagickTrue;
    // Widened to 64 bits before multiplying, and capped at 100 in case the offset runs past the
    // span: 50 of 200 reports 25.
    const int percent = int(std::min<qint64>(100, qint64(offset) * 100 / qint64(span)));
    return (*p)(percent) ? MagickCore::MagickTrue : MagickCore::MagickFalse;
}

bool isGray(MagickCore::ColorspaceType cs)
{
    return cs == MagickCore::GRAYColorspace || cs == MagickCore::Rec601LumaColorspace ||
           cs == MagickCore::Rec709LumaColorspace || cs == MagickCore::LinearGRAYColorspace;
}

} // namespace

// Only the pointer is stored, so `progress` has to stay alive until detachProgress is called. The
// const_cast merely fits the library's void pointer; monitor reads it back as const.
void attachProgress(Magick::Image &img, const Progress *progress)
{
    if (!progress || !*progress)
        return;
    // Set on the options as well as on the image, because coders consult the former and operations
    // on pixels the latter.
    MagickCore::SetImageInfoProgressMonitor(img.imageInfo(), monitor,
                                            const_cast<Progress *>(progress));
    MagickCore::SetImageProgressMonitor(img.image(), monitor, const_cast<Progress *>(progress));
}

// Call this before the Progress object dies, or the image keeps a dangling pointer to it. The
// options are always cleared, the image itself only when it has a size.
void detachProgress(Magick::Image &img)
{
    MagickCore::SetImageInfoProgressMonitor(img.imageInfo(), nullptr, nullptr);
    if (img.isValid())
        MagickCore::SetImageProgressMonitor(img.image(), nullptr, nullptr);
}

// Exception types are tested before message texts, so a coder error gives ErrInvalidFormat
// whatever its message says. What matches nothing ends as ErrRead.
int errorCodeOf(const std::exception &e)
{
    if (dynamic_cast<const Magick::ErrorResourceLimit *>(&e) ||
        dynamic_cast<const Magick::WarningResourceLimit *>(&e) ||
        dynamic_cast<const std::bad_alloc *>(&e))
        return ErrNoMemory;
    if (dynamic_cast<const Magick::ErrorPolicy *>(&e) ||
        dynamic_cast<const Magick::ErrorMissingDelegate *>(&e) ||
        dynamic_cast<const Magick::ErrorCoder *>(&e))
        return ErrInvalidFormat;
    // Messages are matched both as sentences and as bare tags, since the library hands out the tag
    // when it has no message catalogue loaded.
    const std::string what = e.what();
    if (what.find("operation was cancelled") != std::string::npos ||
        what.find("OperationCancelled") != std::string::npos)
        return ErrUserAbort;
    if (what.find("improper image header") != std::string::npos ||
        what.find("ImproperImageHeader") != std::string::npos ||
        what.find("not authorized") != std::string::npos)
        return ErrInvalidFormat;
    if (what.find("Compression") != std::string::npos &&
        what.find("not supported") != std::string::npos)
        return ErrUnknownCompression;
    return ErrRead;
}

// May convert `img` to sRGB in place. A picture without size gives a null bitmap; a failed QImage
// allocation throws std::bad_alloc, which decodeImage reports as ErrNoMemory.
ImageBitmap fromMagick(Magick::Image &img)
{
    ImageBitmap b;
    const int w = int(img.columns()), h = int(img.rows());
    if (w <= 0 || h <= 0)
        return b;
    const MagickCore::ColorspaceType cs = img.colorSpace();
    // The branches below read channels as red, green and blue, so these spaces are converted
    // first. The order matters for `ci` too: the conversion may detach a shared image, and a
    // pointer taken earlier would go stale.
    if (cs == MagickCore::CMYKColorspace || cs == MagickCore::YCbCrColorspace ||
        cs == MagickCore::LabColorspace || cs == MagickCore::YCCColorspace)
        img.colorSpace(MagickCore::sRGBColorspace);
    const MagickCore::Image *ci = img.constImage();
    const bool matte = img.matte();
    double xdpi = img.xResolution(), ydpi = img.yResolution();
    // Everything below works in dots per inch: 118.11 dots per centimetre become 300.
    if (img.resolutionUnits() == MagickCore::PixelsPerCentimeterResolution) {
        xdpi *= 2.54;
        ydpi *= 2.54;
    }

    // Indices must fit in a byte, hence the limit of 256. Pictures with alpha go to the last
    // branch, because the table built here is opaque.
    if (img.classType() == MagickCore::PseudoClass && ci->colors > 0 && ci->colors <= 256 &&
        !matte) {
        const int n = int(ci->colors);
        QList<QRgb> table;
        for (int i = 0; i < n; ++i)
            table.append(qRgb(q2c(ci->colormap[i].red), q2c(ci->colormap[i].green),
                              q2c(ci->colormap[i].blue)));
        QImage idx(w, h, QImage::Format_Indexed8);
        if (idx.isNull())
            throw std::bad_alloc();
        idx.setColorTable(table);
        Magick::Pixels view(img);
        for (int y = 0; y < h; ++y) {
            // The indexes belong to the region fetched last, so each row is fetched before its
            // indexes are asked for.
            view.getConst(0, y, size_t(w), 1);
            const MagickCore::IndexPacket *ix = view.indexes();
            uchar *d = idx.scanLine(y);
            if (!ix) {
                std::memset(d, 0, size_t(w));
                continue;
            }
            for (int x = 0; x < w; ++x) {
                const int v = int(ix[x]);
                // An index beyond the colour table falls back to entry 0, so the bitmap never
                // refers to a missing colour.
                d[x] = uchar(v < n ? v : 0);
            }
        }
        // The depth follows from the number of colours: 2 give 1 bit, 16 give 4, 17 give 8. Only
        // the 1-bit case is packed; 4-bit pictures keep one byte per pixel.
        b.bits = n <= 2 ? 1 : n <= 16 ? 4 : 8;
        b.image = b.bits == 1 ? packMono(idx, table) : idx;
    } else if (isGray(img.colorSpace()) && !matte) {
        const size_t depth = img.depth();
        b.bits = depth <= 1 ? 1 : depth <= 4 ? 4 : 8;
        // Intensities arrive as 0 to 255 whatever the stored depth, in rows without padding.
        // QImage aligns its rows to four bytes, so they are copied one by one below.
        QByteArray buf(qsizetype(w) * h, Qt::Uninitialized);
        img.write(0, 0, size_t(w), size_t(h), "I", MagickCore::CharPixel, buf.data());
        const int levels = b.bits == 1 ? 2 : b.bits == 4 ? 16 : 256;
        QList<QRgb> table;
        for (int i = 0; i < levels; ++i) {
            // Spreads the levels evenly from black to white: with 16 levels the step is 17, so
            // entry 5 is 85.
            const int v = i * 255 / (levels - 1);
            table.append(qRgb(v, v, v));
        }
        QImage idx(w, h, QImage::Format_Indexed8);
        if (idx.isNull())
            throw std::bad_alloc();
        idx.setColorTable(table);
        for (int y = 0; y < h; ++y) {
            const uchar *s = reinterpret_cast<const uchar *>(buf.constData()) + qsizetype(y) * w;
            uchar *d = idx.scanLine(y);
            // Brings each byte back to its level number. For 16 levels, 85 gives (85 * 15 + 127) /
            // 255 = 5, the table entry holding 85; for two levels the cut is at 128.
            if (levels == 256)
                std::memcpy(d, s, size_t(w));
            else if (levels == 2)
                for (int x = 0; x < w; ++x)
                    d[x] = s[x] >= 128 ? 1 : 0;
            else
                for (int x = 0; x < w; ++x)
                    d[x] = uchar((s[x] * 15 + 127) / 255);
        }
        b.image = b.bits == 1 ? packMono(idx, table) : idx;
    } else {
        QImage rgb(w, h, QImage::Format_RGB32);
        if (rgb.isNull())
            throw std::bad_alloc();
        if (matte) {
            // Transparent parts are shown on white, as on paper.
            QByteArray buf(qsizetype(w) * h * 4, Qt::Uninitialized);
            img.write(0, 0, size_t(w), size_t(h), "RGBA", MagickCore::CharPixel, buf.data());
            for (int y = 0; y < h; ++y) {
                const uchar *s =
                    reinterpret_cast<const uchar *>(buf.constData()) + qsizetype(y) * w * 4;
                QRgb *d = reinterpret_cast<QRgb *>(rgb.scanLine(y));
                for (int x = 0; x < w; ++x, s += 4) {
                    const int a = s[3];
                    // Blends unpremultiplied colour over white: a black sample with alpha 128
                    // gives 255 * 127 / 255 = 127.
                    d[x] =
                        qRgb((s[0] * a + 255 * (255 - a)) / 255, (s[1] * a + 255 * (255 - a)) / 255,
                             (s[2] * a + 255 * (255 - a)) / 255);
                }
            }
            b.bits = 24;
        } else {
            // Written straight into the bitmap: Format_RGB32 has four bytes per pixel and so no
            // row padding, and on a little-endian machine its bytes lie in the order blue, green,
            // red, filler.
            img.write(0, 0, size_t(w), size_t(h), "BGRA", MagickCore::CharPixel, rgb.bits());
            b.bits = 24;
        }
        b.image = rgb;
    }
    // Dots per inch become dots per metre, 300 giving 11811. An unknown resolution leaves the
    // QImage default in place.
    if (xdpi > 0)
        b.image.setDotsPerMeterX(int(xdpi / 0.0254 + 0.5));
    if (ydpi > 0)
        b.image.setDotsPerMeterY(int(ydpi / 0.0254 + 0.5));
    return b;
}

Magick::Image toMagick(const ImageBitmap &b)
{
    const int w = b.width(), h = b.height();
    Magick::Image m;
    if (b.bits <= 8) {
        const QImage idx = toIndexed8(b.image);
        const QList<QRgb> table = idx.colorTable();
        m = Magick::Image(Magick::Geometry(size_t(w), size_t(h)), Magick::Color(0, 0, 0));
        // Gives `m` its own unshared image before the raw structure is changed through `mi`.
        m.modifyImage();
        MagickCore::Image *mi = m.image();
        MagickCore::ExceptionInfo *ex = MagickCore::AcquireExceptionInfo();
        // Allocates the colour map and turns the image into a palette image, so it has to precede
        // the writes to colormap. At least one entry is requested even for an empty table.
        MagickCore::AcquireImageColormap(mi, size_t(std::max<qsizetype>(1, table.size())));
        for (int i = 0; i < table.size(); ++i) {
            mi->colormap[i].red = c2q(qRed(table[i]));
            mi->colormap[i].green = c2q(qGreen(table[i]));
            mi->colormap[i].blue = c2q(qBlue(table[i]));
            mi->colormap[i].opacity = 0; // opaque
        }
        for (int y = 0; y < h; ++y) {
            MagickCore::PixelPacket *q = MagickCore::GetAuthenticPixels(mi, 0, y, size_t(w), 1, ex);
            // The index queue refers to the row just obtained by GetAuthenticPixels. Index and
            // colour are both written to keep the two in agreement, and the sync call commits the
            // row.
            MagickCore::IndexPacket *ix = MagickCore::GetAuthenticIndexQueue(mi);
            if (!q || !ix)
                break;
            const uchar *s = idx.constScanLine(y);
            for (int x = 0; x < w; ++x) {
                const int v = s[x] < table.size() ? s[x] : 0;
                ix[x] = MagickCore::IndexPacket(v);
                q[x] = mi->colormap[v];
            }
            MagickCore::SyncAuthenticPixels(mi, ex);
        }
        MagickCore::DestroyExceptionInfo(ex);
        m.depth(8);
    } else {
        const QImage rgb = toRgb32(b.image);
        // The fourth byte of each Format_RGB32 pixel is filler, which "P" skips. The constructor
        // copies the pixels, so `rgb` may go out of scope afterwards.
        m = Magick::Image(size_t(w), size_t(h), "BGRP", MagickCore::CharPixel, rgb.constBits());
        m.matte(false);
        m.depth(8);
    }
    const double xdpi = b.image.dotsPerMeterX() * 0.0254, ydpi = b.image.dotsPerMeterY() * 0.0254;
    // Density is set only when both axes are known, in whole dots per inch: 11811 dots per metre
    // give 299.999 and round to 300.
    if (xdpi > 1 && ydpi > 1) {
        m.resolutionUnits(MagickCore::PixelsPerInchResolution);
        m.density(Magick::Geometry(size_t(xdpi + 0.5), size_t(ydpi + 0.5)));
    }
    return m;
}

// Entries come out most used first, and there may be fewer than `colors` when the picture occupies
// fewer cells. Only the palette is returned; pixels are not remapped here.
QList<QRgb> magickPalette(const QImage &rgb32, int colors)
{
    // The most used colours of a 5-bit-per-channel histogram, each the mean of its cell; then the
    // rarest cells merge into their nearest chosen colour. (The library's own quantizer clears a
    // 128 MB cache on every call, far too slow for interactive use.)
    const QImage img = toRgb32(rgb32);
    struct Cell {
        qint64 n = 0, r = 0, g = 0, b = 0;
    };
    // Five bits for each of three channels make 32 * 32 * 32 = 32768 cells.
    QVector<Cell> cells(32768);
    // Thins large pictures to the order of 262144 samples: 4096 x 4096 gives a step of 8 both
    // ways, while 1000 x 1000 still reads every pixel.
    const int step = std::max(1, int(std::sqrt(double(img.width()) * img.height() / 262144.0)));
    for (int y = 0; y < img.height(); y += step) {
        const QRgb *p = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); x += step) {
            // The cell number is red, green and blue in five bits each: (255, 128, 8) gives 31, 16
            // and 1, hence cell 32257.
            Cell &c =
                cells[(qRed(p[x]) >> 3) << 10 | (qGreen(p[x]) >> 3) << 5 | (qBlue(p[x]) >> 3)];
            ++c.n;
            c.r += qRed(p[x]);
            c.g += qGreen(p[x]);
            c.b += qBlue(p[x]);
        }
    }
    // Leaving out empty cells also keeps the division by `n` below from dividing by zero.
    QVector<int> order;
    for (int i = 0; i < cells.size(); ++i)
        if (cells[i].n)
            order.append(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return cells[a].n > cells[b].n; });
    QList<QRgb> pal;
    for (int i : order) {
        if (pal.size() >= colors)
            break;
        const Cell &c = cells[i];
        pal.append(qRgb(int(c.r / c.n), int(c.g / c.n), int(c.b / c.n)));
    }
    // Reached when nothing was sampled or no colours were asked for; a fixed palette of the
    // matching depth stands in.
    if (pal.isEmpty())
        pal = fixedPalette(colors <= 2 ? 1 : colors <= 16 ? 4 : 8);
    return pal;
}

// Returns 0 with `out` filled. If an exception ends the work, `out` keeps its former value.
int decodeImage(const QByteArray &data, const char *coder, int index, ImageBitmap &out,
                const Progress &progress)
{
    // Must come before any Magick object is made, as this call also initialises the library.
    if (!policyInForce())
        return ErrInvalidFormat;
    try {
        std::list<Magick::Image> list;
        Magick::ReadOptions opts;
        opts.quiet(true);
        // The page wanted and the coder we chose (never the library's own guess).
        MagickCore::ImageInfo *info = opts.imageInfo();
        info->scene = size_t(index);
        info->number_scenes = 1;
        MagickCore::CopyMagickString(info->magick, coder, MagickPathExtent);
        if (progress)
            MagickCore::SetImageInfoProgressMonitor(info, monitor,
                                                    const_cast<Progress *>(&progress));
        Magick::Blob blob(data.constData(), size_t(data.size()));
        try {
            Magick::readImages(&list, blob, opts);
        } catch (const Magick::Warning &) {
            // A recoverable problem: the image is used when one was decoded.
        } catch (const Magick::Error &e) {
            // Truncated data still gives what was decoded; anything else is a failure.
            const std::string w = e.what();
            // Without any image, or when policy, limits or the user stopped the read, the error
            // goes on to the outer handler. Otherwise the partial picture is used.
            if (list.empty() || dynamic_cast<const Magick::ErrorPolicy *>(&e) ||
                dynamic_cast<const Magick::ErrorResourceLimit *>(&e) ||
                w.find("cancelled") != std::string::npos)
                throw;
        }
        // Pages before the one asked for come back as empty placeholders.
        while (!list.empty() && (!list.back().isValid() || list.back().columns() == 0))
            list.pop_back();
        if (list.empty())
            return ErrRead;
        Magick::Image &img = list.back();
        // The image inherited the callback from the options; removing it keeps the conversion in
        // fromMagick from reporting progress of its own.
        MagickCore::SetImageProgressMonitor(img.image(), nullptr, nullptr);
        out = fromMagick(img);
        return out.isNull() ? ErrRead : 0;
    } catch (const std::exception &e) {
        if (qEnvironmentVariableIsSet("VELMORA_IMAGE_DEBUG"))
            qWarning("decode: %s", e.what());
        return errorCodeOf(e);
    }
}

// Unlike decodeImage, a read error is a failure here even if some pages were listed. `pages` is
// set as soon as the read succeeds, the other outputs only when the list has an entry.
int pingImage(const QByteArray &data, const char *coder, int index, int &width, int &height,
              int &bits, int &pages)
{
    if (!policyInForce())
        return ErrInvalidFormat;
    try {
        std::list<Magick::Image> list;
        Magick::Blob blob(data.constData(), size_t(data.size()));
        Magick::ReadOptions opts;
        opts.quiet(true);
        // Headers only, with the coder we chose (never the library's own guess).
        MagickCore::ImageInfo *info = opts.imageInfo();
        info->ping = MagickCore::MagickTrue;
        MagickCore::CopyMagickString(info->magick, coder, MagickPathExtent);
        Magick::readImages(&list, blob, opts);
        pages = int(list.size());
        if (list.empty())
            return ErrRead;
        auto it = list.begin();
        // An index out of range is moved to the nearest page: index 9 of three pages describes the
        // last one.
        std::advance(it, std::clamp(index, 0, pages - 1));
        Magick::Image &img = *it;
        width = int(img.columns());
        height = int(img.rows());
        // The same colour-count steps as in fromMagick, with palettes above 256 entries counted as
        // 24 bits.
        if (img.classType() == MagickCore::PseudoClass && img.constImage()->colors > 0) {
            const size_t n = img.constImage()->colors;
            bits = n <= 2 ? 1 : n <= 16 ? 4 : n <= 256 ? 8 : 24;
        } else if (isGray(img.colorSpace())) {
            bits = img.depth() <= 1 ? 1 : img.depth() <= 4 ? 4 : 8;
        } else {
            bits = 24;
        }
        return width > 0 && height > 0 ? 0 : ErrRead;
    } catch (const std::exception &e) {
        return errorCodeOf(e);
    }
}

} // namespace image
