/*
 * Writes and reads TIFF pages held wholly in memory, through libtiff. Each entry point puts a
 * MemFile over its bytes, opens it with openMemory and leaves the handle to a TiffCloser.
 * writeTiffPage codes a bitmap strip by strip into a new or existing file, and writeCalsPage lifts
 * the coded strip out of such a file. decodeTiffBilevel unpacks one-bit pages at full size, while
 * decodeTiffThumbnail picks a directory and passes it to pageReduced. The shared state is
 * libtiff's current directory: tag and strip reads refer to it, so a ThumbDir is of use only while
 * its directory is the current one.
 */
#include "platform/image/TiffCodec.h"

#include "platform/image/ImageErrors.h"
#include "platform/image/JpegReduced.h"

#include <tiffio.h>

#include <QStringList>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace image
{
namespace
{

// Largest block libtiff may allocate at once for one of our pages.
constexpr tmsize_t kMaxAlloc = tmsize_t(256) << 20;
// Largest TIFF file we build in memory.
constexpr qint64 kMaxFile = qint64(1) << 30;

// A TIFF file in memory: read-only over given bytes, or growing in a byte array.
struct MemFile {
    // Borrowed, not copied: the bytes must outlive the TIFF handle opened over them. Used only
    // when buf is null.
    const char *data = nullptr;
    qint64 size = 0;
    // Non-null makes the file writable and takes the place of data and size.
    QByteArray *buf = nullptr; // writable files
    // May lie past the end after a seek; a read there gives 0 bytes and a write fills the gap with
    // zeros.
    qint64 pos = 0;

    // The array is asked each time, because its storage moves when a write makes it grow.
    const char *bytes() const { return buf ? buf->constData() : data; }
    qint64 length() const { return buf ? buf->size() : size; }
};

// A read that runs over the end is cut short: with 100 bytes held and pos at 90, a request for 20
// copies 10 and returns 10.
tmsize_t readProc(thandle_t h, void *p, tmsize_t n)
{
    auto *f = static_cast<MemFile *>(h);
    const qint64 len = f->length();
    if (n <= 0 || f->pos >= len)
        return 0;
    const qint64 k = std::min<qint64>(n, len - f->pos);
    std::memcpy(p, f->bytes() + f->pos, size_t(k));
    f->pos += k;
    return tmsize_t(k);
}

// Writes at pos, over existing bytes or past them, and returns -1 without changing anything for a
// read-only file or one that would pass kMaxFile.
tmsize_t writeProc(thandle_t h, void *p, tmsize_t n)
{
    auto *f = static_cast<MemFile *>(h);
    if (!f->buf || n < 0)
        return -1;
    const qint64 end = f->pos + n;
    if (end > kMaxFile)
        return -1;
    if (end > f->buf->size()) {
        // Capacity at least doubles, so a page written in many small pieces is not copied at every
        // piece: a capacity of 1000 and an end of 1200 reserve 2000.
        if (end > f->buf->capacity())
            f->buf->reserve(qsizetype(std::max<qint64>(end, f->buf->capacity() * 2)));
        // Any gap that an earlier seek left between the old end and pos is filled with zeros here,
        // before the new bytes are copied in.
        f->buf->resize(qsizetype(end), '\0');
    }
    std::memcpy(f->buf->data() + f->pos, p, size_t(n));
    f->pos = end;
    return n;
}

// Moves pos only when the target lies within 0 and kMaxFile; otherwise pos stays and -1 is
// returned. A target past the present end is allowed, as writeProc fills the gap later.
toff_t seekProc(thandle_t h, toff_t off, int whence)
{
    auto *f = static_cast<MemFile *>(h);
    qint64 base = 0;
    if (whence == SEEK_CUR)
        base = f->pos;
    else if (whence == SEEK_END)
        base = f->length();
    // toff_t is unsigned, so a backward step arrives as a huge number; the cast to qint64 turns it
    // back into, say, -8.
    const qint64 to = base + qint64(off);
    if (to < 0 || to > kMaxFile)
        return toff_t(-1);
    f->pos = to;
    return toff_t(to);
}

// Nothing to release: the MemFile and its bytes belong to the function that opened the handle.
int closeProc(thandle_t)
{
    return 0;
}

toff_t sizeProc(thandle_t h)
{
    return toff_t(static_cast<MemFile *>(h)->length());
}

// Lets libtiff read given bytes where they lie instead of copying them through readProc.
int mapProc(thandle_t h, void **base, toff_t *size)
{
    auto *f = static_cast<MemFile *>(h);
    // A growing array refuses to be mapped, since its storage may move at the next write and leave
    // libtiff with a stale pointer.
    if (f->buf)
        return 0;
    *base = const_cast<char *>(f->data);
    *size = toff_t(f->size);
    return 1;
}

// The mapping was only a pointer to the caller's bytes, so there is nothing to undo.
void unmapProc(thandle_t, void *, toff_t) {}

// libtiff's messages go nowhere (they would reach the imaging library's own handlers); a failure
// shows in the return values.
int quiet(TIFF *, void *, const char *module, const char *fmt, va_list ap)
{
    // With this variable set the messages are printed, each cut to 511 characters.
    if (qEnvironmentVariableIsSet("VELMORA_IMAGE_DEBUG")) {
        char text[512];
        std::vsnprintf(text, sizeof text, fmt, ap);
        qWarning("tiff %s: %s", module ? module : "", text);
    }
    // Non-zero tells libtiff that the message has been dealt with, so it does not go on to the
    // process-wide handlers.
    return 1;
}

// The handle keeps the address of f, so f must stay in place until TIFFClose. Null when the bytes
// do not open as a TIFF in the given mode.
TIFF *openMemory(MemFile &f, const char *mode)
{
    TIFFOpenOptions *o = TIFFOpenOptionsAlloc();
    if (!o)
        return nullptr;
    // Bounds a single allocation, so that a damaged header declaring huge sizes makes a call fail
    // instead of exhausting memory.
    TIFFOpenOptionsSetMaxSingleMemAlloc(o, kMaxAlloc);
    TIFFOpenOptionsSetErrorHandlerExtR(o, quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(o, quiet, nullptr);
    TIFF *t = TIFFClientOpenExt("memory", mode, &f, readProc, writeProc, seekProc, closeProc,
                                sizeProc, mapProc, unmapProc, o);
    // libtiff has taken what it needs from the options by the time the open call returns, so they
    // are freed whether or not it succeeded.
    TIFFOpenOptionsFree(o);
    return t;
}

// Closes the handle on every early return. Declare it after the MemFile and its buffer: locals are
// destroyed in reverse order, and closing may still use both. Setting t to null hands the closing
// back to the function.
struct TiffCloser {
    TIFF *t;
    ~TiffCloser()
    {
        if (t)
            TIFFClose(t);
    }
};

// Integer luma from 0 to 255; the weights add up to 1000 and the 500 rounds. Pure red gives (76245
// + 500) / 1000 = 76.
int luminance(QRgb c)
{
    return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114 + 500) / 1000;
}

// True when the table has exactly `levels` entries rising evenly from black to white, so that the
// index can be stored as a grey level without a colour map. With 16 levels entry 9 must be 9 * 255
// / 15 = 153 in all three channels. Alpha is ignored.
bool isGreyRamp(const QList<QRgb> &t, int levels)
{
    if (t.size() != levels)
        return false;
    for (int i = 0; i < levels; ++i) {
        const int v = i * 255 / (levels - 1);
        if ((t[i] & 0xffffff) != (qRgb(v, v, v) & 0xffffff))
            return false;
    }
    return true;
}

// Reports a percentage and returns false when the callback asks to stop. An empty callback means
// go on, and a total of 0 counts as 100. Row 64 of 200 reports 32.
bool tick(const Progress &progress, qint64 done, qint64 total)
{
    return !progress || progress(int(total > 0 ? done * 100 / total : 100));
}

} // namespace

// Works on its own copy of the file and assigns `out` only after the handle is closed, so a
// failure or an abort leaves `out` as it was. Returns 0 on success. The tags are set in an order
// that later calls depend on: dimensions and samples, then compression, then the codec's own tags,
// then the strip and line sizes.
int writeTiffPage(const ImageBitmap &b, int bits, const TiffPageOptions &opt,
                  const QByteArray &existing, QByteArray &out, const Progress &progress)
{
    if (b.isNull())
        return ErrInvalidBitmap;
    const bool fax = opt.compression == COMPRESSION_CCITTRLE ||
                     opt.compression == COMPRESSION_CCITTFAX3 ||
                     opt.compression == COMPRESSION_CCITTFAX4;
    const bool jpeg = opt.compression == COMPRESSION_JPEG;
    // Fax coding takes only one-bit pages, and JPEG takes 8-bit grey or full colour. The codec
    // must also be built into the libtiff in use.
    if ((fax && bits != 1) || (jpeg && bits != 8 && bits < 16) ||
        !TIFFIsCODECConfigured(quint16(opt.compression)))
        return ErrInvalidCompression;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24)
        return ErrInvalidBits;

    // The array is shared with `existing` until the first write, which detaches it, so the
    // caller's file is not altered.
    QByteArray buf = existing;
    MemFile f;
    f.buf = &buf;
    // Append mode keeps the pages already there and adds a directory after them; an empty array
    // starts a new file.
    TIFF *t = openMemory(f, existing.isEmpty() ? "w" : "a");
    if (!t)
        return ErrWrite;
    // Destroyed before f and buf above, which TIFFClose may still write through.
    TiffCloser closer{t};

    const quint32 w = quint32(b.width()), h = quint32(b.height());
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    if (!existing.isEmpty())
        TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    // Dots per metre become dots per inch, rounded below: 11811 * 0.0254 = 299.9994 is stored as
    // 300. An unset resolution gives 0 and writes no tags.
    const double xdpi = b.image.dotsPerMeterX() * 0.0254, ydpi = b.image.dotsPerMeterY() * 0.0254;
    if (xdpi > 1 && ydpi > 1) {
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, float(std::lround(xdpi)));
        TIFFSetField(t, TIFFTAG_YRESOLUTION, float(std::lround(ydpi)));
    }

    // How each row is made: the bitmap's bits as they stand, or mapped.
    QImage src;
    const QList<QRgb> table = b.bits <= 8 ? b.image.colorTable() : QList<QRgb>();
    std::vector<uchar> lut(256, 0);
    bool invert = false;
    enum { Mono, Packed4, Bytes, Grey, Rgb } rows = Mono;
    if (bits == 1) {
        // Format_Mono packs the leftmost pixel into the highest bit, which is also TIFF's default
        // bit order, so rows can be copied without reordering.
        src = b.image.convertToFormat(QImage::Format_Mono);
        const QList<QRgb> t2 = src.colorTable();
        // A table shorter than two entries falls back to black for 0 and white for 1.
        const QRgb c0 = t2.value(0, qRgb(0, 0, 0)), c1 = t2.value(1, qRgb(255, 255, 255));
        const bool blackWhite = (c0 & 0xffffff) == 0 && (c1 & 0xffffff) == 0xffffff;
        const bool whiteBlack = (c0 & 0xffffff) == 0xffffff && (c1 & 0xffffff) == 0;
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
        if (fax || blackWhite || whiteBlack) {
            // Fax pages are always stored with 0 white, as fax readers expect; the darker colour
            // is black.
            const bool zeroDark = luminance(c0) <= luminance(c1);
            if (fax) {
                TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
                // When index 0 is the darker colour the bits are flipped, so that 0 means white in
                // the file. Equal colours count as index 0 being dark.
                invert = zeroDark;
            } else {
                TIFFSetField(t, TIFFTAG_PHOTOMETRIC,
                             blackWhite ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_MINISWHITE);
            }
        } else {
            // Two colours other than pure black and white keep their values through a two-entry
            // colour map.
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
            std::vector<quint16> r(2), g(2), bl(2);
            for (int i = 0; i < 2; ++i) {
                const QRgb c = i ? c1 : c0;
                // TIFF colour maps are 16-bit; 257 spreads 0 to 255 over the full range, since 255
                // * 257 = 65535.
                r[i] = quint16(qRed(c) * 257);
                g[i] = quint16(qGreen(c) * 257);
                bl[i] = quint16(qBlue(c) * 257);
            }
            TIFFSetField(t, TIFFTAG_COLORMAP, r.data(), g.data(), bl.data());
        }
        rows = Mono;
    } else if (bits == 4 || bits == 8) {
        // An indexed bitmap keeps its own indices and table; anything else is converted, which may
        // choose a new table.
        src = b.bits <= 8 && b.image.format() == QImage::Format_Indexed8
                  ? b.image
                  : b.image.convertToFormat(QImage::Format_Indexed8);
        const QList<QRgb> t2 = src.colorTable();
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
        // JPEG has no palette, so its 8-bit pages go to grey by luminance even when the table
        // holds colours.
        if (jpeg || isGreyRamp(t2, 1 << bits)) {
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
            const int levels = 1 << bits;
            for (int i = 0; i < 256; ++i) {
                const int v = luminance(t2.value(i, qRgb(0, 0, 0)));
                // Luma is scaled to the number of levels with rounding: for 16 levels 153 gives
                // (153 * 15 + 127) / 255 = 9, so a true ramp maps each entry to itself.
                lut[size_t(i)] = uchar(levels == 256 ? v : (v * (levels - 1) + 127) / 255);
            }
            rows = bits == 4 ? Packed4 : Grey;
        } else {
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
            const int n = 1 << bits;
            std::vector<quint16> r(size_t(n), 0), g(size_t(n), 0), bl(size_t(n), 0);
            for (int i = 0; i < n && i < t2.size(); ++i) {
                r[size_t(i)] = quint16(qRed(t2[i]) * 257);
                g[size_t(i)] = quint16(qGreen(t2[i]) * 257);
                bl[size_t(i)] = quint16(qBlue(t2[i]) * 257);
            }
            TIFFSetField(t, TIFFTAG_COLORMAP, r.data(), g.data(), bl.data());
            // Indices that do not fit the colour map go to entry 0, so the packed value stays
            // within the declared bits.
            for (int i = 0; i < 256; ++i)
                lut[size_t(i)] = uchar(i < n ? i : 0);
            rows = bits == 4 ? Packed4 : Bytes;
        }
    } else {
        // Both 16 and 24 bits arrive here and are stored as three 8-bit samples.
        src = b.image.format() == QImage::Format_RGB32
                  ? b.image
                  : b.image.convertToFormat(QImage::Format_RGB32);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, jpeg ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_RGB);
        rows = Rgb;
    }
    // The conversions above return a null image when memory runs out; this must be known before
    // the loop takes scan lines from src.
    if (src.isNull())
        return ErrNoMemory;

    // Must come before the codec's own tags below, such as the group 3 options and the JPEG
    // quality: libtiff knows those only once the codec is chosen.
    TIFFSetField(t, TIFFTAG_COMPRESSION, quint16(opt.compression));
    quint32 rowsPerStrip;
    if (fax) {
        // Only group 3 has a choice of one- or two-dimensional coding; group 4 is two-dimensional
        // by definition.
        if (opt.compression == COMPRESSION_CCITTFAX3)
            TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, quint32(opt.twoD ? GROUP3OPT_2DENCODING : 0));
        // One strip per page: two-dimensional coding runs on through the whole page.
        rowsPerStrip = h;
    } else if (jpeg) {
        if (rows == Rgb) {
            TIFFSetField(t, TIFFTAG_YCBCRSUBSAMPLING, quint16(opt.subH), quint16(opt.subV));
        }
        TIFFSetField(t, TIFFTAG_JPEGQUALITY, std::clamp(opt.jpegQuality, 1, 100));
        // The file holds YCbCr, but the rows handed over are RGB; this mode makes libtiff convert
        // them and take three full bytes per pixel.
        if (rows == Rgb)
            TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        rowsPerStrip = 64; // a multiple of every MCU height
    } else {
        // libtiff's default depends on the line size, so the width and sample tags must already be
        // set.
        rowsPerStrip = TIFFDefaultStripSize(t, 0);
    }
    rowsPerStrip = std::max<quint32>(1, std::min(rowsPerStrip, std::max<quint32>(h, 1)));
    // Rounded up to whole blocks of 16 rows, even past the page's end: a page of 40 rows declares
    // strips of 48. The loop still writes only the 40 that exist.
    if (jpeg)
        rowsPerStrip = std::max<quint32>(16, (rowsPerStrip + 15) / 16 * 16);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);

    // Read after the JPEG colour mode is set. For subsampled YCbCr without that mode the size
    // would not be three bytes per pixel, which the Rgb case below relies on.
    const tmsize_t line = TIFFScanlineSize(t);
    if (line <= 0)
        return ErrWrite;
    std::vector<uchar> strip;
    try {
        strip.resize(size_t(line) * rowsPerStrip);
    } catch (const std::bad_alloc &) {
        return ErrNoMemory;
    }
    for (quint32 row = 0; row < h; row += rowsPerStrip) {
        // The last strip holds what is left: 100 rows in strips of 64 give 64 and then 36.
        const quint32 n = std::min(rowsPerStrip, h - row);
        for (quint32 r = 0; r < n; ++r) {
            const int y = int(row + r);
            uchar *d = strip.data() + size_t(r) * size_t(line);
            const uchar *s = src.constScanLine(y);
            switch (rows) {
            case Mono:
                if (invert)
                    for (tmsize_t i = 0; i < line; ++i)
                        d[i] = uchar(~s[i]);
                else
                    std::memcpy(d, s, size_t(line));
                break;
            case Packed4:
                // Cleared first because the two pixels of a byte are combined with OR, and the
                // buffer still holds the strip before.
                std::memset(d, 0, size_t(line));
                // The left pixel of each pair takes the high half: values 3 and 10 make the byte
                // 0x3A. An odd width leaves the last low half zero.
                for (quint32 x = 0; x < w; ++x)
                    d[x >> 1] |= uchar((lut[s[x]] & 15) << ((x & 1) ? 0 : 4));
                break;
            case Bytes:
            case Grey:
                for (quint32 x = 0; x < w; ++x)
                    d[x] = lut[s[x]];
                break;
            case Rgb: {
                const QRgb *p = reinterpret_cast<const QRgb *>(s);
                for (quint32 x = 0; x < w; ++x) {
                    d[3 * x] = uchar(qRed(p[x]));
                    d[3 * x + 1] = uchar(qGreen(p[x]));
                    d[3 * x + 2] = uchar(qBlue(p[x]));
                }
                break;
            }
            }
        }
        if (TIFFWriteEncodedStrip(t, TIFFComputeStrip(t, row, 0), strip.data(),
                                  line * tmsize_t(n)) < 0)
            return ErrWrite;
        if (!tick(progress, row + n, h))
            return ErrUserAbort;
    }
    // Writes the page's directory and links it into the file; until then the strips belong to no
    // page.
    if (!TIFFWriteDirectory(t))
        return ErrWrite;
    // Closed by hand, not by the guard, because closing may still write to buf, and buf is copied
    // to `out` just below. The null keeps the guard from closing the handle twice.
    closer.t = nullptr;
    TIFFClose(t);
    out = buf;
    return 0;
}

// Takes the bilevel rules from writeTiffPage, so the darker colour is coded as black whatever the
// bitmap's table order. `out` is set only on success.
int writeCalsPage(const ImageBitmap &b, QByteArray &out, const Progress &progress)
{
    if (b.isNull())
        return ErrInvalidBitmap;
    // The page coded as a one-strip group 4 TIFF, whose strip is the CALS data.
    TiffPageOptions g4;
    g4.compression = COMPRESSION_CCITTFAX4;
    QByteArray tiff;
    // Progress runs to 100 here, in the coding; the copying that follows reports nothing.
    if (const int code = writeTiffPage(b, 1, g4, QByteArray(), tiff, progress))
        return code;
    MemFile f;
    f.data = tiff.constData();
    f.size = tiff.size();
    TIFF *t = openMemory(f, "r");
    if (!t)
        return ErrWrite;
    TiffCloser closer{t};
    // The whole page must be one run of group 4 data, because the header has no place for strip
    // offsets. The fax branch of writeTiffPage sets one strip per page for this.
    if (TIFFNumberOfStrips(t) != 1)
        return ErrWrite;
    const tmsize_t size = TIFFRawStripSize(t, 0);
    if (size <= 0)
        return ErrWrite;
    QByteArray coded(qsizetype(size), Qt::Uninitialized);
    // The raw call returns the bytes still coded; the encoded-strip call would unpack them to
    // pixels.
    if (TIFFReadRawStrip(t, 0, coded.data(), size) != size)
        return ErrWrite;

    // A single density is stored, taken from the vertical resolution; a bitmap without one is
    // given as 200.
    const double dpi = b.image.dotsPerMeterY() * 0.0254;
    const QStringList records = {
        QStringLiteral("srcdocid: NONE"),
        QStringLiteral("dstdocid: NONE"),
        QStringLiteral("txtfilid: NONE"),
        QStringLiteral("figid: NONE"),
        QStringLiteral("srcgph: NONE"),
        QStringLiteral("docls: NONE"),
        QStringLiteral("rtype: 1"),
        QStringLiteral("rorient: 000,270"),
        QStringLiteral("rpelcnt: %1,%2").arg(b.width()).arg(b.height()),
        QStringLiteral("rdensty: %1").arg(dpi > 1 ? int(std::lround(dpi)) : 200),
        QStringLiteral("notes: NONE"),
    };
    QByteArray header;
    // Every record is padded with spaces, or cut, to 128 bytes. The eleven take 1408 bytes and the
    // line after the loop adds 640 spaces, so the image data starts at byte 2048.
    for (const QString &r : records)
        header += r.toLatin1().leftJustified(128, ' ', true);
    header = header.leftJustified(2048, ' ');
    out = header + coded;
    return 0;
}

// Returns kTiffNotHandled for a file or page that is not of the plain one-bit kind decoded here,
// and an Err code for such a page that fails. `out` is filled only at the end, so a failure leaves
// it untouched.
int decodeTiffBilevel(const QByteArray &data, int index, ImageBitmap &out, qint64 maxPixels,
                      const Progress &progress)
{
    MemFile f;
    f.data = data.constData();
    f.size = data.size();
    TIFF *t = openMemory(f, "r");
    if (!t)
        return kTiffNotHandled;
    TiffCloser closer{t};
    if (index < 0 || index > 65535 || !TIFFSetDirectory(t, tdir_t(index)) || TIFFIsTiled(t))
        return kTiffNotHandled;
    quint32 w = 0, h = 0;
    quint16 spp = 1, bps = 1, photometric = 0, compression = 1;
    if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h) ||
        !TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric))
        return kTiffNotHandled;
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
    if (spp != 1 || bps != 1 ||
        (photometric != PHOTOMETRIC_MINISWHITE && photometric != PHOTOMETRIC_MINISBLACK) ||
        w == 0 || h == 0 || !TIFFIsCODECConfigured(compression))
        return kTiffNotHandled;
    if (qint64(w) * qint64(h) > maxPixels || w > 32767 * 4 || h > 32767 * 4)
        return ErrNoMemory;
    const tmsize_t line = TIFFScanlineSize(t);
    quint32 rowsPerStrip = h;
    TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<quint32>(rowsPerStrip, 1, h);
    // The copy loops take `line` bytes from each row, so it must be the packed width in whole
    // bytes: 1001 pixels make 126.
    if (line != tmsize_t((qint64(w) + 7) / 8))
        return kTiffNotHandled;
    // A page whose first strip the file cannot hold reads nothing (ErrRead below): a damaged
    // header that declares more than the file holds is refused before the page is allocated.
    // Uncoded rows take their whole line each; coded ones may take as little as a bit.
    {
        const quint64 offset = TIFFGetStrileOffset(t, 0), count = TIFFGetStrileByteCount(t, 0);
        // The bytes of the first strip that really lie in the file. Uncoded, 8 rows of 1000 pixels
        // need 8 * 125 = 1000; fewer is ErrRead.
        const quint64 held =
            offset < quint64(f.size) ? std::min<quint64>(count, quint64(f.size) - offset) : 0;
        const quint64 rows = std::min(rowsPerStrip, h);
        if (held == 0 || (compression == COMPRESSION_NONE && held < quint64(line) * rows))
            return ErrRead;
    }

    QImage img(int(w), int(h), QImage::Format_Mono);
    if (img.isNull())
        return ErrNoMemory;
    // Index 0 is black in every image made here, so pages stored with 0 as white are flipped row
    // by row below.
    img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    const bool minIsWhite = photometric == PHOTOMETRIC_MINISWHITE;
    // Rows the file does not hold stay white.
    const uchar white = minIsWhite ? 0x00 : 0xff;
    std::vector<uchar> buf;
    try {
        buf.resize(size_t(line) * rowsPerStrip);
    } catch (const std::bad_alloc &) {
        return ErrNoMemory;
    }
    quint32 decoded = 0;
    bool broken = false;
    for (quint32 row = 0; row < h; row += rowsPerStrip) {
        const quint32 n = std::min(rowsPerStrip, h - row);
        // Refilled for every strip: a short read leaves its remaining rows white instead of
        // showing the strip before.
        std::fill(buf.begin(), buf.end(), white);
        if (!broken) {
            const tmsize_t got = TIFFReadEncodedStrip(t, TIFFComputeStrip(t, row, 0), buf.data(),
                                                      line * tmsize_t(n));
            if (got < 0) {
                // A damaged strip: what was decoded before it is kept, as with truncated files.
                if (decoded == 0)
                    return ErrRead;
                // Later strips are not tried once one has failed; they come out white, and the
                // function still returns 0.
                broken = true;
                // The failed call may have written part of the strip, so the buffer is whitened
                // again.
                std::fill(buf.begin(), buf.end(), white);
            } else {
                decoded += n;
            }
        }
        for (quint32 r = 0; r < n; ++r) {
            const uchar *s = buf.data() + size_t(r) * size_t(line);
            uchar *d = img.scanLine(int(row + r));
            if (minIsWhite)
                for (tmsize_t i = 0; i < line; ++i)
                    d[i] = uchar(~s[i]);
            else
                std::memcpy(d, s, size_t(line));
        }
        if (!tick(progress, row + n, h))
            return ErrUserAbort;
    }
    float xres = 0, yres = 0;
    quint16 unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &unit);
    // Samples per centimetre times 2.54 are dots per inch, and dividing by 0.0254 gives dots per
    // metre: 118 per cm becomes 11800. The bound of 1e6 keeps the result within int.
    const double f2 = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
    if (TIFFGetField(t, TIFFTAG_XRESOLUTION, &xres) && xres > 0 && xres < 1e6)
        img.setDotsPerMeterX(int(xres * f2 / 0.0254 + 0.5));
    if (TIFFGetField(t, TIFFTAG_YRESOLUTION, &yres) && yres > 0 && yres < 1e6)
        img.setDotsPerMeterY(int(yres * f2 / 0.0254 + 0.5));
    out.bits = 1;
    out.image = img;
    return 0;
}

namespace
{

// The facts of a TIFF directory that the thumbnail roads need.
struct ThumbDir {
    quint32 w = 0, h = 0;
    quint16 spp = 1, bps = 1, photometric = 0, compression = 1, planar = PLANARCONFIG_CONTIG;
    quint32 subfile = 0;
    bool tiled = false;
};

// Reads the current directory, so it is called again after each move to another. False when the
// size or photometric tag is absent or a side is 0 or above 131068; d may then be partly filled.
// Other absent tags take libtiff's defaults.
bool readThumbDir(TIFF *t, ThumbDir &d)
{
    if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &d.w) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &d.h) ||
        !TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &d.photometric) || d.w == 0 || d.h == 0 ||
        d.w > 32767 * 4 || d.h > 32767 * 4)
        return false;
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &d.spp);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &d.bps);
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &d.compression);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &d.planar);
    TIFFGetFieldDefaulted(t, TIFFTAG_SUBFILETYPE, &d.subfile);
    d.tiled = TIFFIsTiled(t);
    return true;
}

// The bytes of strip or tile `s` as the file holds them; empty when they lie outside the file.
std::pair<const uchar *, size_t> rawStrile(TIFF *t, const MemFile &f, quint32 s)
{
    const quint64 offset = TIFFGetStrileOffset(t, s), count = TIFFGetStrileByteCount(t, s);
    // Compared by subtraction, after offset is known to be below the size, because offset + count
    // could wrap round with values from a damaged file.
    if (count == 0 || offset >= quint64(f.size) || count > quint64(f.size) - offset)
        return {nullptr, 0};
    return {reinterpret_cast<const uchar *>(f.data) + offset, size_t(count)};
}

// A JPEG-coded page (strips or tiles, 8-bit grey or colour) with each strip or tile scaled by
// the JPEG library as it is decoded; null when a strip or tile does not fit the reduced grid.
QImage jpegPageReduced(TIFF *t, const MemFile &f, const ThumbDir &d, int side)
{
    if (d.bps != 8 || d.planar != PLANARCONFIG_CONTIG ||
        !((d.spp == 1 && d.photometric == PHOTOMETRIC_MINISBLACK) ||
          (d.spp == 3 && (d.photometric == PHOTOMETRIC_YCBCR || d.photometric == PHOTOMETRIC_RGB))))
        return QImage();
    quint32 sw = d.w, sh = d.h;
    if (d.tiled) {
        if (!TIFFGetField(t, TIFFTAG_TILEWIDTH, &sw) || !TIFFGetField(t, TIFFTAG_TILELENGTH, &sh))
            return QImage();
    } else {
        TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &sh);
        sh = std::clamp<quint32>(sh, 1, d.h);
    }
    if (sw == 0 || sh == 0)
        return QImage();
    // The largest scale that keeps the page no smaller than asked and the strips and tiles on
    // whole rows and columns of the reduced page.
    const quint32 lungo = std::max(d.w, d.h);
    // Tries 8, 4, 2, 1. A page of 2480 x 3508 in 16-row strips with side 256 takes 8, as 439 is
    // enough; with side 512 it takes 4, giving 877. As one strip of 3508 rows it takes 4 even for
    // 256, since 3508 is no multiple of 8.
    int den = 8;
    while (den > 1 && ((lungo + den - 1) / den < quint32(side) || sh % quint32(den) != 0 ||
                       (d.tiled && sw % quint32(den) != 0)))
        den /= 2;
    const JpegColour colour = d.photometric == PHOTOMETRIC_MINISBLACK ? JpegColour::Grey
                              : d.photometric == PHOTOMETRIC_YCBCR    ? JpegColour::YCbCr
                                                                      : JpegColour::Rgb;
    // Tables shared by all strips are kept once in the directory. The pointer belongs to the TIFF
    // handle and holds only while this directory is current.
    const uchar *tables = nullptr;
    quint32 tablesSize = 0;
    void *tablesField = nullptr;
    if (TIFFGetField(t, TIFFTAG_JPEGTABLES, &tablesSize, &tablesField) && tablesSize > 0)
        tables = static_cast<const uchar *>(tablesField);

    const int ow = int((d.w + den - 1) / den), oh = int((d.h + den - 1) / den);
    QImage out(ow, oh, d.spp == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (out.isNull())
        return QImage();
    const int bpp = d.spp == 1 ? 1 : 4;
    // A strip spans the page's width, so `across` is 1 unless the page is tiled. The file's own
    // count must agree, or the numbering below would put parts in the wrong place.
    const quint32 across = (d.w + sw - 1) / sw, down = (d.h + sh - 1) / sh;
    if (quint64(across) * down != TIFFNumberOfStrips(t) && !d.tiled)
        return QImage();
    if (d.tiled && quint64(across) * down != TIFFNumberOfTiles(t))
        return QImage();
    for (quint32 s = 0; s < across * down; ++s) {
        const auto [bytes, size] = rawStrile(t, f, s);
        const QImage part = decodeJpegThumbnail(bytes, size, den, tables, tablesSize, colour);
        if (part.isNull() || part.format() != out.format())
            return QImage();
        // The division is exact, since den divides the tile's sides: tile 5 of a page three tiles
        // across, 256 square at den 4, lands at x 128, y 64.
        const int x0 = int((s % across) * sw / quint32(den)),
                  y0 = int((s / across) * sh / quint32(den));
        // A strip or tile holds at least the part of the page it covers (the last strip may be
        // shorter, as its rows are).
        const int cw = std::min(part.width(), ow - x0), ch = std::min(part.height(), oh - y0);
        // Tiles run past the page's edge, so the need is clipped. With a width of 1000 at den 8
        // the page has 125 columns; the fourth 256-pixel tile starts at 96 and must fill 29.
        const int needW = std::min(int((sw + den - 1) / den), ow - x0);
        const int needH = std::min(int((sh + den - 1) / den), oh - y0);
        // A smaller part would leave pixels of `out` that nobody has set, as QImage does not clear
        // its memory.
        if (cw < needW || ch < needH)
            return QImage();
        for (int y = 0; y < ch; ++y)
            std::memcpy(out.scanLine(y0 + y) + size_t(x0) * bpp, part.constScanLine(y),
                        size_t(cw) * bpp);
    }
    return out;
}

// A page of 8-bit samples (grey, palette or RGB) in strips of any coding but JPEG, averaged
// straight down to the thumbnail's own size (`side` on the longer side, the other in proportion)
// so that no second scaling blurs it: of each output row's band of page rows a few evenly spaced
// ones are read, each averaged across the columns of every output pixel, and strips holding none
// of those rows are not decoded at all.
QImage stripPageReduced(TIFF *t, const MemFile &f, const ThumbDir &d, int side)
{
    constexpr quint32 kRowsPerBand = 4;
    if (d.tiled || d.bps != 8 || d.planar != PLANARCONFIG_CONTIG ||
        d.compression == COMPRESSION_JPEG || d.compression == COMPRESSION_OJPEG ||
        !TIFFIsCODECConfigured(d.compression))
        return QImage();
    // Exactly one of these holds from here on, and they choose both the output format and the
    // summing loop.
    const bool rgb = d.spp == 3 && d.photometric == PHOTOMETRIC_RGB;
    const bool grey = d.spp == 1 && (d.photometric == PHOTOMETRIC_MINISBLACK ||
                                     d.photometric == PHOTOMETRIC_MINISWHITE);
    const bool palette = d.spp == 1 && d.photometric == PHOTOMETRIC_PALETTE;
    if (!rgb && !grey && !palette)
        return QImage();
    quint16 extra = 0;
    quint16 *extraKinds = nullptr;
    if (TIFFGetField(t, TIFFTAG_EXTRASAMPLES, &extra, &extraKinds) && extra > 0)
        return QImage();
    std::vector<QRgb> colours(256);
    if (palette) {
        quint16 *r = nullptr, *g = nullptr, *b = nullptr;
        if (!TIFFGetField(t, TIFFTAG_COLORMAP, &r, &g, &b))
            return QImage();
        // Colour maps are 16-bit; a few writers put 8-bit values in them.
        bool eight = true;
        for (int i = 0; i < 256; ++i)
            eight = eight && r[i] < 256 && g[i] < 256 && b[i] < 256;
        for (int i = 0; i < 256; ++i)
            colours[size_t(i)] =
                eight ? qRgb(r[i], g[i], b[i]) : qRgb(r[i] / 257, g[i] / 257, b[i] / 257);
    }
    const tmsize_t line = TIFFScanlineSize(t);
    // The loops index a row as width times samples with no padding; any other layout would read
    // the wrong bytes.
    if (line != tmsize_t(d.w) * d.spp)
        return QImage();
    quint32 rps = d.h;
    TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &rps);
    rps = std::clamp<quint32>(rps, 1, d.h);
    if (TIFFNumberOfStrips(t) != (d.h + rps - 1) / rps)
        return QImage();

    // The thumbnail's size, as the thumbnail store rounds it.
    const quint32 s = quint32(std::max(side, 1));
    // For 2480 x 3508 and side 256 the height is 256 and the width 180.98, rounded to 181. The
    // clamp keeps a very long, thin page at least one pixel wide.
    const quint32 ow =
        d.w >= d.h ? s : std::clamp<quint32>(quint32(std::lround(double(s) * d.w / d.h)), 1, s);
    const quint32 oh =
        d.h > d.w ? s : std::clamp<quint32>(quint32(std::lround(double(s) * d.h / d.w)), 1, s);
    QImage out(int(ow), int(oh), rgb || palette ? QImage::Format_RGB32 : QImage::Format_Grayscale8);
    if (out.isNull())
        return QImage();
    const int ch = out.format() == QImage::Format_RGB32 ? 3 : 1;
    // The output column of each page column, and how many page columns each output one takes.
    std::vector<quint32> column(d.w), width(ow, 0);
    // Columns are shared out unevenly when the widths do not divide: 10 page columns over 4 give
    // 3, 2, 3, 2. Hence each output column has its own divisor.
    for (quint32 x = 0; x < d.w; ++x) {
        column[x] = quint32(quint64(x) * ow / d.w);
        ++width[column[x]];
    }
    // 32 bits are enough: a band reads at most 7 rows, and readThumbDir limits a row to 131068
    // samples of up to 255 per channel, about 234 million in all.
    std::vector<quint32> sums(size_t(ow) * ch);
    std::vector<uchar> strip;
    // No strip has this number, so the first row always decodes.
    quint32 decodedStrip = ~0u;
    const bool raw = d.compression == COMPRESSION_NONE;
    for (quint32 oy = 0; oy < oh; ++oy) {
        std::fill(sums.begin(), sums.end(), 0);
        // Each band has at least one row, and the bands follow on from one another, so y only
        // grows and one decoded strip at a time is enough to keep.
        const quint32 y0 = quint32(quint64(oy) * d.h / oh),
                      y1 = std::max(y0 + 1, quint32(quint64(oy + 1) * d.h / oh));
        // Starting at half a step centres the sample. A band of rows 0 to 12 has step 3 and reads
        // 1, 4, 7, 10; one of rows 13 to 26 reads five, so rowsRead is counted and not assumed to
        // be 4.
        const quint32 step = std::max<quint32>(1, (y1 - y0) / kRowsPerBand);
        quint32 rowsRead = 0;
        for (quint32 y = y0 + step / 2; y < y1; y += step) {
            const quint32 st = y / rps;
            const uchar *row;
            if (raw) {
                // Uncoded rows are read where they lie.
                const auto [bytes, size] = rawStrile(t, f, st);
                const size_t at = size_t(y - st * rps) * size_t(line);
                // A row that does not lie wholly within its strip in the file gives up the page.
                if (!bytes || at + size_t(line) > size)
                    return QImage();
                row = bytes + at;
            } else {
                if (st != decodedStrip) {
                    const quint32 n = std::min(rps, d.h - st * rps);
                    if (quint64(line) * n > quint64(kMaxAlloc))
                        return QImage();
                    strip.resize(size_t(line) * n);
                    // A short strip is a failure here, unlike in decodeTiffBilevel, which keeps
                    // what it has: the thumbnail is either whole or null.
                    if (TIFFReadEncodedStrip(t, st, strip.data(), tmsize_t(strip.size())) !=
                        tmsize_t(strip.size()))
                        return QImage();
                    decodedStrip = st;
                }
                row = strip.data() + size_t(y - st * rps) * size_t(line);
            }
            ++rowsRead;
            if (ch == 1) {
                for (quint32 x = 0; x < d.w; ++x)
                    sums[column[x]] += row[x];
            } else if (palette) {
                for (quint32 x = 0; x < d.w; ++x) {
                    const QRgb c = colours[row[x]];
                    quint32 *p = &sums[size_t(column[x]) * 3];
                    p[0] += quint32(qRed(c));
                    p[1] += quint32(qGreen(c));
                    p[2] += quint32(qBlue(c));
                }
            } else {
                for (quint32 x = 0; x < d.w; ++x) {
                    quint32 *p = &sums[size_t(column[x]) * 3];
                    p[0] += row[3 * x];
                    p[1] += row[3 * x + 1];
                    p[2] += row[3 * x + 2];
                }
            }
        }
        uchar *o = out.scanLine(int(oy));
        for (quint32 ox = 0; ox < ow; ++ox) {
            // The number of samples added per channel in this column; half of it is added before
            // dividing, to round. The lower bound of 1 guards the division.
            const quint32 n = std::max<quint32>(1, width[ox] * rowsRead);
            if (ch == 1) {
                const quint32 v = (sums[ox] + n / 2) / n;
                // Averaged as stored and flipped afterwards, so the summing loop is the same for
                // both kinds of grey.
                o[ox] = uchar(d.photometric == PHOTOMETRIC_MINISWHITE ? 255 - v : v);
            } else {
                const quint32 *p = &sums[size_t(ox) * 3];
                reinterpret_cast<QRgb *>(o)[ox] =
                    qRgb(int((p[0] + n / 2) / n), int((p[1] + n / 2) / n), int((p[2] + n / 2) / n));
            }
        }
    }
    return out;
}

// Any page read whole by libtiff into RGBA (for the file's own reduced images, which are small).
QImage wholeRgba(TIFF *t, const ThumbDir &d)
{
    // At most four million pixels, such as 2000 x 2000, since the raster takes four bytes for each
    // on top of the image itself.
    if (qint64(d.w) * d.h > 4LL * 1000 * 1000)
        return QImage();
    QImage out(int(d.w), int(d.h), QImage::Format_RGB32);
    if (out.isNull())
        return QImage();
    std::vector<quint32> raster(size_t(d.w) * d.h);
    // Asked for top-left order because libtiff's plain RGBA call gives the bottom row first. The
    // last 0 lets it carry on past damaged data.
    if (!TIFFReadRGBAImageOriented(t, d.w, d.h, raster.data(), ORIENTATION_TOPLEFT, 0))
        return QImage();
    for (quint32 y = 0; y < d.h; ++y) {
        QRgb *o = reinterpret_cast<QRgb *>(out.scanLine(int(y)));
        const quint32 *s = raster.data() + size_t(y) * d.w;
        for (quint32 x = 0; x < d.w; ++x)
            o[x] = qRgb(int(TIFFGetR(s[x])), int(TIFFGetG(s[x])), int(TIFFGetB(s[x])));
    }
    return out;
}

// A page by whichever quick road fits it, with the page at least `side` on its longer side.
QImage pageReduced(TIFF *t, const MemFile &f, const ThumbDir &d, int side)
{
    if (d.compression == COMPRESSION_JPEG)
        return jpegPageReduced(t, f, d, side);
    return stripPageReduced(t, f, d, side);
}

} // namespace

// Null when the first page is already no larger than `side` or no quick road fits it. The strip
// road gives exactly `side` on the longer side; the others may give more, and the caller must
// expect that.
QImage decodeTiffThumbnail(const QByteArray &data, int side)
{
    MemFile f;
    f.data = data.constData();
    f.size = data.size();
    TIFF *t = openMemory(f, "r");
    if (!t)
        return QImage();
    TiffCloser closer{t};
    ThumbDir page;
    if (side < 1 || !readThumbDir(t, page))
        return QImage();
    const quint32 lungo = std::max(page.w, page.h);
    if (lungo <= quint32(side))
        return QImage();

    // The file's own reduced images of the first page: those in its sub-directories, and those
    // that follow it before the next page. The smallest that is still large enough is used, when
    // it has the page's proportions.
    std::vector<toff_t> candidates;
    {
        quint16 n = 0;
        toff_t *offsets = nullptr;
        // The offsets belong to the directory now loaded, so they are copied before the loop below
        // reads the next one.
        if (TIFFGetField(t, TIFFTAG_SUBIFD, &n, &offsets))
            candidates.assign(offsets, offsets + n);
    }
    // Stops at the next real page, at the end of the file or after 16 directories, so a long chain
    // cannot hold up a thumbnail. Each call moves the current directory.
    for (int i = 0; i < 16 && TIFFReadDirectory(t); ++i) {
        ThumbDir next;
        if (!readThumbDir(t, next) || !(next.subfile & FILETYPE_REDUCEDIMAGE))
            break;
        candidates.push_back(TIFFCurrentDirOffset(t));
    }
    toff_t best = 0;
    quint32 bestSide = 0;
    for (const toff_t off : candidates) {
        ThumbDir r;
        // Sub-directories may hold other things than smaller copies, so only those flagged as
        // reduced images count.
        if (!TIFFSetSubDirectory(t, off) || !readThumbDir(t, r) ||
            !(r.subfile & FILETYPE_REDUCEDIMAGE))
            continue;
        const quint32 rl = std::max(r.w, r.h);
        const double ratio = double(r.w) / r.h, pageRatio = double(page.w) / page.h;
        // Must reach `side`, be at most half the page and match its proportions within 2 percent,
        // which allows for rounded sizes. For a 2480 x 3508 page and side 256, both 1240 x 1754
        // and 620 x 877 pass, and the second wins as the smaller.
        if (rl < quint32(side) || rl > lungo / 2 || std::abs(ratio / pageRatio - 1) > 0.02)
            continue;
        // 0 stands for none found: the file header lies at that offset, so no directory can.
        if (!best || rl < bestSide) {
            best = off;
            bestSide = rl;
        }
    }
    if (best && TIFFSetSubDirectory(t, best)) {
        ThumbDir r;
        if (readThumbDir(t, r)) {
            QImage img = pageReduced(t, f, r, side);
            // Only a reduced image is read whole as a last resort; the full page below never is.
            // If this fails too, the work falls through to the page.
            if (img.isNull())
                img = wholeRgba(t, r);
            if (!img.isNull())
                return img;
        }
    }
    // The search has moved the current directory, so the first page is loaded again to match the
    // facts in `page`.
    if (!TIFFSetDirectory(t, 0))
        return QImage();
    return pageReduced(t, f, page, side);
}

} // namespace image
