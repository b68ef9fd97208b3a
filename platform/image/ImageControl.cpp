/*
 * Holds one image and runs loading, saving, editing, drawing, clipboard and display state around
 * it. Pixels live in bitmap_; for a large JPEG page bitmap_ first holds a reduced decode while
 * deferred_ keeps the file's bytes, and materialize swaps in the full page when an operation needs
 * it. Most edits go through apply, which brackets the work with beginOp and endOp, turns
 * exceptions into codes and stores the result with setImage, which announces the change. Internal
 * helpers return error codes, and the public methods pass failures to fail, which throws or
 * returns them depending on methodErrors_.
 */
#include "platform/image/ImageControl.h"

#include "platform/image/ImageErrors.h"
#include "platform/image/ImageFormats.h"
#include "platform/image/ImageOps.h"
#include "platform/image/JpegReduced.h"
#include "platform/image/MagickBridge.h"
#include "platform/image/MagickRuntime.h"
#include "platform/image/PcxWriter.h"
#include "platform/image/TiffCodec.h"

#include <Magick++.h>
// The library's headers define a few plain-word macros that clash with our member names.
#undef Intensity

#include <QBuffer>
#include <QClipboard>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QSaveFile>
#include <QThread>
#include <cmath>

namespace image
{
namespace
{

// Our own clipboard form: the bitmap with its depth and palette, for our programs.
const char *const kClipboardMime = "application/x-velmora-bitmap";
// Files larger than this are not read into memory.
constexpr qint64 kMaxFileSize = qint64(1) << 30;
// The largest page decoded: an A0 sheet at 300 dots per inch.
constexpr qint64 kMaxPixels = 160LL * 1000 * 1000;
// JPEG pages of at least this many pixels are decoded at full size only when needed.
constexpr qint64 kDeferPixels = 1000 * 1000;
// The reduced decode of such a page is an eighth of its size.
constexpr int kDeferDenominator = 8;

// The depth a page was stored with wins over what its pixels would need (a three-colour palette
// stored at 8 bits stays an 8-bit image). A page of 8 bits or fewer with transparency (a GIF with
// a transparent colour, a palette PNG with a transparency chunk, a grey PNG with alpha) is decoded
// flattened onto white at 24 bits; it goes back to its stored depth, exactly when its colours fit.
ImageBitmap adoptStoredBits(const ImageBitmap &b, int stored)
{
    // A stored depth of 0 means that none is given, so the page stays as decoded.
    if (stored == b.bits || stored == 0)
        return b;
    // Counts the colours by converting to 8 bits first. A page stored at 4 bits with 10 colours
    // then passes through the second call as a palette image; with 20 colours it is reduced to 16
    // by convertBits. The second call sees 8 bits, so this branch is not entered again.
    if (b.bits >= 24 && stored <= 8) {
        ImageBitmap o;
        o.bits = 8;
        o.image = b.image.convertToFormat(QImage::Format_Indexed8, Qt::AvoidDither);
        if (o.image.colorCount() > (1 << stored))
            return convertBits(b, stored, PaletteOptimized, DitherNone, 1 << stored);
        return stored == 8 ? o : adoptStoredBits(o, stored);
    }
    // From here on a page changes depth only if its palette fits the stored one. An 8-bit page of
    // 200 colours with a stored depth of 4 falls through to the end and stays at 8 bits.
    const int colors = b.image.colorCount();
    if (b.bits <= 8 && (stored == 4 || stored == 8) && colors <= (1 << stored)) {
        ImageBitmap o;
        o.bits = stored;
        o.image = toIndexed8(b.image);
        return o;
    }
    if (b.bits <= 8 && stored == 1 && colors <= 2)
        return makeBitmap(b.image, 1);
    if (b.bits == 24 && (stored == 16 || stored == 32))
        return makeBitmap(b.image, stored);
    return b;
}

int roundHalfEven(double v)
{
    // nearbyint follows the current rounding mode, by default ties to even: 2.5 becomes 2 and 3.5
    // becomes 4.
    return int(std::nearbyint(v));
}

bool validBits(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

int readFile(const QString &file, QByteArray &data)
{
    if (file.trimmed().isEmpty())
        return ErrInvalidFilename;
    const QFileInfo fi(file);
    if (!fi.exists())
        return ErrFileNotFound;
    if (fi.isDir())
        return ErrCannotOpen;
    // Checked before opening, so an oversized file costs no memory.
    if (fi.size() > kMaxFileSize)
        return ErrNoMemory;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return ErrCannotOpen;
    data = f.readAll();
    // readAll returns what it got even when reading breaks off, so only the error state tells a
    // short read from a complete one.
    if (f.error() != QFileDevice::NoError)
        return ErrRead;
    return 0;
}

int writeFile(const QString &file, const QByteArray &data)
{
    if (file.trimmed().isEmpty())
        return ErrInvalidFilename;
    // Through a temporary file and a rename: a failed save never leaves half a file.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return ErrCannotOpen;
    if (f.write(data) != data.size()) {
        f.cancelWriting();
        return ErrWrite;
    }
    // Only commit puts the new content in place of the target; until then an existing file keeps
    // its old content.
    return f.commit() ? 0 : ErrWrite;
}

} // namespace

QColor colorFromRgbLong(quint32 bgr)
{
    // Red is in the lowest byte, the reverse of QRgb: 0xFF8000 gives red 0, green 128, blue 255.
    return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
}

ImageControl::ImageControl(QObject *parent) : QObject(parent)
{
    ensureMagick();
}

ImageControl::~ImageControl()
{
    // The painter must end before the image it paints on is destroyed; ending it here makes that
    // independent of the order of the members. Drawing not yet released is dropped.
    if (dc_)
        dc_->end();
}

int ImageControl::fail(int code)
{
    // Callers reach this outside a running operation, so a throw does not leave opActive_ set.
    // Code placed after a call to fail may not run.
    if (methodErrors_)
        throw ImageError(code);
    return code;
}

void ImageControl::setEnableProgressEvent(bool on)
{
    progressOn_ = on;
    // Turning events off while an operation runs is the way to cancel it; a ProgressStatus handler
    // can do so from inside the event.
    if (!on && opActive_)
        stopRequested_ = true;
}

// Returns whether work may go on. A stop already asked for comes first, so it also holds once
// events are off and on worker threads.
bool ImageControl::reportProgress(int percent)
{
    if (stopRequested_)
        return false;
    if (!progressOn_)
        return true;
    // Events are raised on the control's own thread only (the library may report from its
    // worker threads; those just see whether a stop was asked).
    if (QThread::currentThread() != thread())
        return true;
    // Repeated percentages raise one event. The value is stored before the signal, so that a
    // nested report of the same percentage from a handler stays silent.
    if (percent != lastPercent_) {
        lastPercent_ = percent;
        Q_EMIT ProgressStatus(percent);
    }
    // The handler may have just turned events off, so the flag is read again after the signal.
    if (!progressOn_)
        stopRequested_ = true;
    return !stopRequested_;
}

Progress ImageControl::progress()
{
    // The callback keeps a plain pointer to this control and must not outlive it.
    return [this](int percent) { return reportProgress(percent); };
}

void ImageControl::beginOp()
{
    // The order matters: the old stop request is cleared, the operation is marked active and the
    // last percentage is reset to -1, and only then is 0 reported. The first event is thus raised,
    // and a handler can cancel right there.
    stopRequested_ = false;
    opActive_ = true;
    lastPercent_ = -1;
    reportProgress(0);
}

void ImageControl::endOp()
{
    // Reporting 100 may run a handler that turns events off and so sets stopRequested_. That is
    // why callers copy the flag before calling endOp: a stop at this point comes too late to count
    // as an abort.
    if (!stopRequested_)
        reportProgress(100);
    opActive_ = false;
}

// Runs one edit from start to finish. The operation returns a new bitmap and bitmap_ is replaced
// only on success, so an error or a stop during the operation leaves the image as it was. With
// fromReduced set the operation works on the reduced decode, without loading the full page.
int ImageControl::apply(const std::function<ImageBitmap(const Progress &)> &op, bool fromReduced)
{
    if (!fromReduced)
        if (const int code = materialize())
            return fail(code);
    if (!HasBitmap())
        return fail(ErrInvalidBitmap);
    beginOp();
    ImageBitmap r;
    int code = 0;
    try {
        r = op(progress());
    } catch (const std::bad_alloc &) {
        code = ErrNoMemory;
    } catch (const std::exception &) {
        code = ErrFailure;
    }
    // A stop outranks an error code or a null result, since an interrupted operation commonly
    // returns null as well.
    const bool stopped = stopRequested_;
    endOp();
    if (stopped)
        return fail(ErrUserAbort);
    if (code)
        return fail(code);
    if (r.isNull())
        return fail(ErrFailure);
    setImage(r);
    return 0;
}

void ImageControl::changed()
{
    // Change is raised in any case, the repaint request only with automatic repainting on.
    Q_EMIT Change();
    if (autoRepaint_)
        Q_EMIT RepaintRequested();
}

// Replaces the reduced decode with the full page and does nothing when no page is deferred. It
// raises no progress or Change events. Methods that read or alter pixels at full size must call it
// first.
int ImageControl::materialize() const
{
    if (!deferred_)
        return 0;
    ImageBitmap b;
    int code = decodeImage(deferred_.data, coderName(Container::JPEG), 0, b, {});
    // Brought to the depth that was reported when the page was loaded, so the swap does not change
    // the image's depth.
    if (!code)
        b = adoptStoredBits(b, deferred_.storedBits);
    if (!code && b.isNull())
        code = ErrFailure;
    // The deferral ends even on failure: bitmap_ is then emptied, and the reduced pixels do not
    // pass for the page.
    deferred_ = Deferred();
    bitmap_ = code ? ImageBitmap() : b;
    return code;
}

void ImageControl::setImage(const ImageBitmap &b)
{
    // An empty Deferred goes along, so a new image also drops the file bytes of an earlier
    // deferred page. Otherwise materialize would later overwrite the new image.
    setImage(b, Deferred());
}

void ImageControl::setImage(const ImageBitmap &b, const Deferred &deferred)
{
    // Size and presence are read before bitmap_ changes, for the comparison below. An edit that
    // keeps the size also keeps the source, destination and clip rectangles.
    const QSize old(BitmapWidth(), BitmapHeight());
    const bool had = HasBitmap();
    bitmap_ = b;
    deferred_ = deferred;
    const QSize size(BitmapWidth(), BitmapHeight());
    if (!b.isNull() && (!had || old != size)) {
        // A new size: the whole image, shown at its own size.
        const QRectF whole(0, 0, size.width(), size.height());
        src_ = srcClip_ = whole;
        dst_ = dstClip_ = whole;
    }
    changed();
}

// --- Files --------------------------------------------------------------------------------------

int ImageControl::loadData(const QByteArray &data, const QString &name, int bits, int page)
{
    // A depth of 0 means keep the depth of the page. Pages count from 1 here and from 0 in the
    // decoders, hence page - 1 in the calls below.
    if (bits != 0 && !validBits(bits))
        return ErrInvalidBits;
    const Container c = sniff(data, name);
    if (c == Container::Unknown)
        return ErrInvalidFormat;
    const int count = pageCount(c, data);
    if (count <= 0)
        return ErrRead;
    if (page < 1)
        page = 1;
    if (page > count)
        return ErrInvalidParameter;
    // The size stated in the header is tested before any pixel is decoded, so that a huge page is
    // refused without reserving memory for it. 16000 by 10000 pixels is exactly the limit and
    // still passes.
    const PageHeader claimed = pageHeader(c, data, page - 1);
    if (claimed.known && qint64(claimed.width) * claimed.height > kMaxPixels)
        return ErrNoMemory;
    // Deferring needs an unchanged depth, because a conversion to other bits works from the full
    // page. It also needs 8-bit samples and one or three components. A page of 4000 by 3000 pixels
    // is first held as an eighth of that, 500 by 375.
    if (c == Container::JPEG && bits == 0 && claimed.known && claimed.sampleBits == 8 &&
        (claimed.samples == 1 || claimed.samples == 3) &&
        qint64(claimed.width) * claimed.height >= kDeferPixels) {
        beginOp();
        ImageBitmap reduced =
            decodeJpegReduced(data, claimed.width, claimed.height, kDeferDenominator);
        const bool stopped = stopRequested_;
        endOp();
        if (stopped)
            return ErrUserAbort;
        // The reduced image must have the depth the header gives, as the later full decode is
        // brought to that same depth.
        if (!reduced.isNull() && reduced.bits == claimed.bits) {
            // Keeps the file's bytes and the full dimensions, which is all that materialize and
            // size queries need later.
            Deferred d;
            d.data = data;
            d.size = QSize(claimed.width, claimed.height);
            d.storedBits = claimed.bits;
            planes_.clear();
            setImage(reduced, d);
            return 0;
        }
        // Not decodable this way: decoded whole below, with the imaging library's own errors.
    }
    // Starts a fresh operation, so after a failed reduced decode the progress begins again at 0.
    beginOp();
    ImageBitmap b;
    int code = 0;
    if (c == Container::DCX) {
        // Each page of a DCX file is a PCX image of its own.
        const QByteArray one = dcxPage(data, page - 1);
        code = one.isEmpty() ? ErrRead : decodePcx(one, b);
    } else if (c == Container::PCX) {
        code = decodePcx(data, b);
    } else {
        // Used as a marker: it stays set for containers other than TIFF, and decodeTiffBilevel
        // returns it for pages it does not take. In both cases the general decoder gets the page.
        code = kTiffNotHandled;
        // Bilevel TIFF pages (scanned sheets, faxes) straight through libtiff.
        if (c == Container::TIFF)
            code = decodeTiffBilevel(data, page - 1, b, kMaxPixels, progress());
        if (code == kTiffNotHandled)
            code = decodeImage(data, coderName(c), page - 1, b, progress());
    }
    // The stored depth is restored first and the requested one applied second, so a page already
    // at the requested depth is not reduced again.
    if (!code && claimed.known)
        b = adoptStoredBits(b, claimed.bits);
    if (!code && bits != 0 && bits != b.bits)
        b = convertBits(b, bits, bits <= 8 ? PaletteOptimized : 0, DitherFloydSteinberg,
                        1 << std::min(bits, 8), progress());
    // Tested before the error code and the null check, because a stopped conversion gives a null
    // bitmap that would otherwise be reported as a failure.
    const bool stopped = stopRequested_;
    endOp();
    if (stopped)
        return ErrUserAbort;
    if (code)
        return code;
    if (b.isNull())
        return ErrFailure;
    // Reached on success only: a failed load leaves the former image and its separated planes in
    // place.
    planes_.clear();
    setImage(b);
    return 0;
}

int ImageControl::Load(const QString &file, int bits, int page, int /*pages*/)
{
    QByteArray data;
    if (const int code = readFile(file, data))
        return fail(code);
    return done(loadData(data, file, bits, page));
}

int ImageControl::LoadMemory(const QByteArray &data, int bits, int page, int /*pages*/)
{
    // Empty data is refused here; otherwise the container has to be found from the bytes, as there
    // is no file name to go by.
    if (data.isEmpty())
        return fail(ErrInvalidParameter);
    return done(loadData(data, QString(), bits, page));
}

int ImageControl::infoData(const QByteArray &data, const QString &name, int page)
{
    const Container c = sniff(data, name);
    if (c == Container::Unknown)
        return ErrInvalidFormat;
    const int count = pageCount(c, data);
    if (count <= 0)
        return ErrRead;
    // A page number out of range is moved to the nearest page here, while loadData reports one
    // that is too high as an error.
    page = std::clamp(page, 1, count);
    Info in;
    in.page = page;
    in.totalPages = count;
    in.sizeDisk = data.size();
    PageHeader h = pageHeader(c, data, page - 1);
    // Three steps, from cheap to costly: the header parser, a ping through the imaging library,
    // and at last a full decode just to learn size and depth.
    if (!h.known) {
        int w = 0, ht = 0, bits = 0, pages = 0;
        if (pingImage(data, coderName(c), page - 1, w, ht, bits, pages) != 0) {
            // Some coders cannot read headers alone: decode the page.
            ImageBitmap b;
            if (const int code = decodeImage(data, coderName(c), page - 1, b, {}))
                return code;
            w = b.width();
            ht = b.height();
            bits = b.bits;
        }
        h.width = w;
        h.height = ht;
        h.bits = bits;
        h.formatCode = defaultFormatCode(c);
    }
    in.format = h.formatCode ? h.formatCode : defaultFormatCode(c);
    in.width = h.width;
    in.height = h.height;
    in.bits = h.bits;
    in.xres = h.xdpi;
    in.yres = h.ydpi;
    in.sizeMem = memorySize(h.width, h.height, h.bits);
    // Stored in one go at the end, so a failed query keeps the information from the previous one.
    info_ = in;
    return 0;
}

int ImageControl::GetFileInfo(const QString &file, int page)
{
    QByteArray data;
    if (const int code = readFile(file, data))
        return fail(code);
    return done(infoData(data, file, page));
}

int ImageControl::GetMemoryInfo(const QByteArray &data, int page)
{
    if (data.isEmpty())
        return fail(ErrInvalidParameter);
    return done(infoData(data, QString(), page));
}

// Works out what to write: format and bits are changed in place to the values in force, and b
// receives the pixels at that depth. The control's own image keeps its depth, though a deferred
// page is loaded in full. Runs inside the operation opened by encodeFile.
int ImageControl::prepareForSave(int &format, int &bits, ImageBitmap &b)
{
    if (const int code = materialize())
        return code;
    if (!HasBitmap())
        return ErrInvalidBitmap;
    if (format == 20 && bits == 1)
        format = 26; // the one-bit flavour of the compressed format
    const SaveFormat f = saveFormat(format);
    if (f.writer == Writer::None)
        return ErrInvalidFormat;
    // With no depth asked for, the image's own is used if the format allows it, else the last one
    // in the format's list.
    if (bits == 0)
        bits = f.bits.contains(bitmap_.bits) ? bitmap_.bits : f.bits.last();
    if (!f.bits.contains(bits))
        return ErrInvalidBits;
    b = bitmap_;
    // An 8-bit JPEG holds grey levels and no palette, so the image is turned to grey instead of
    // being reduced to 256 colours.
    const bool greyJpeg = f.jpeg && bits == 8;
    if (greyJpeg) {
        b = ops::grayscale(b, {});
    } else if (b.bits != bits) {
        b = convertBits(b, bits, bits <= 8 ? PaletteOptimized : 0,
                        bits <= 8 ? DitherFloydSteinberg : DitherNone, 1 << std::min(bits, 8),
                        progress());
        // A null result has two causes, and only the stop flag tells them apart.
        if (b.isNull())
            return stopRequested_ ? ErrUserAbort : ErrFailure;
    }
    return 0;
}

int ImageControl::encode(const ImageBitmap &b, int format, int bits, int quality,
                         const QByteArray &tiffFile, QByteArray &out)
{
    // Picks the writer: PCX, CALS and TIFF have their own, most palette PNG pages go to Qt, and
    // the rest goes through Magick++. Expects b at the given depth already, as prepareForSave
    // leaves it; tiffFile is the file to extend, or empty.
    const SaveFormat f = saveFormat(format);
    if (f.writer == Writer::Pcx) {
        out = encodePcx(b);
        return 0;
    }
    if (f.writer == Writer::Cals) {
        try {
            return writeCalsPage(b, out, progress());
        } catch (const std::bad_alloc &) {
            return ErrNoMemory;
        }
    }
    // Zero stands for no quality setting, and jpegQuality also gives 0 for a value it refuses, so
    // the two cases are told apart by f.quality.
    int jq = 0;
    if (f.quality) {
        jq = jpegQuality(quality);
        if (jq == 0)
            return ErrInvalidQFactor;
    }
    if (f.writer == Writer::Tiff) {
        TiffPageOptions o;
        o.compression = f.compression;
        o.twoD = f.twoD;
        o.jpegQuality = jq;
        o.subH = f.subH;
        o.subV = f.subV;
        try {
            return writeTiffPage(b, bits, o, tiffFile, out, progress());
        } catch (const std::bad_alloc &) {
            return ErrNoMemory;
        }
    }
    // Palette PNG pages go through Qt's PNG writer: the imaging library refuses a palette of a
    // full 256 colours.
    if (qstrcmp(f.coder, "PNG") == 0 && (bits == 4 || bits == 8) &&
        b.image.format() == QImage::Format_Indexed8) {
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        return b.image.save(&buffer, "PNG") ? 0 : ErrWrite;
    }
    // The Magick++ coders are used only while policyInForce holds; the writers above do not depend
    // on it.
    if (!policyInForce())
        return ErrInvalidFormat;
    try {
        Magick::Image m = toMagick(b);
        m.magick(f.coder);
        if (f.compression)
            m.compressType(Magick::CompressionType(f.compression));
        if (jq)
            m.quality(size_t(jq));
        // Chroma subsampling concerns colour images only. The factor is set as a coder option and
        // in the image info; CloneString makes a copy there and frees the former string.
        if (f.sampling && bits > 8) {
            m.defineValue("jpeg", "sampling-factor", f.sampling);
            MagickCore::CloneString(&m.imageInfo()->sampling_factor, f.sampling);
        }
        if (f.compression == int(Magick::JPEGCompression) && bits == 8)
            m.type(Magick::GrayscaleType);
        // The library writes palette PSD files it cannot read back: such pages go as colour.
        if (qstrcmp(f.coder, "PSD") == 0 && bits == 8)
            m.type(Magick::TrueColorType);
        if (bits == 1)
            m.depth(1);
        else if (bits == 4)
            m.depth(4);
        if (qstrcmp(f.coder, "PNG") == 0) {
            if (bits <= 8) {
                // Four-bit palettes are written with 8-bit indexes: the library refuses 4-bit PNGs.
                m.defineValue("png", "bit-depth", bits == 1 ? "1" : "8");
                m.defineValue("png", "color-type", "3");
            } else {
                m.defineValue("png", "bit-depth", "8");
                m.defineValue("png", "color-type", "2");
            }
        }
        // These coders write a fourth channel only for an image with an alpha channel, so it is
        // switched on to get 32 bits per pixel.
        if (bits == 32 && (qstrcmp(f.coder, "BMP3") == 0 || qstrcmp(f.coder, "TGA") == 0 ||
                           qstrcmp(f.coder, "SUN") == 0)) {
            m.matte(true);
        }
        const Progress p = progress();
        // Only the address of p is handed over, so p must stay alive until detachProgress.
        attachProgress(m, &p);
        Magick::Blob blob;
        m.write(&blob);
        detachProgress(m);
        out = QByteArray(static_cast<const char *>(blob.data()), qsizetype(blob.length()));
        return out.isEmpty() ? ErrWrite : 0;
    } catch (const std::exception &e) {
        const int code = errorCodeOf(e);
        // The error mapping is shared with loading; a read error makes no sense to someone saving,
        // so it is reported as a write error.
        return code == ErrRead ? ErrWrite : code;
    }
}

int ImageControl::encodeFile(int format, int bits, int quality, bool append, const QByteArray &old,
                             const QString &name, QByteArray &out)
{
    ImageBitmap b;
    beginOp();
    // format and bits are this method's own copies, and the call may change both. The format's
    // properties are therefore looked up after it, not before.
    int code = prepareForSave(format, bits, b);
    const SaveFormat f = saveFormat(format);
    // The file a page is added to: a TIFF file gets one more page; PCX pages appended one by one
    // make a DCX file. Other formats cannot hold a second page, and overwriting would lose the
    // file's content.
    const bool adds = append && !old.isEmpty();
    if (!code && adds) {
        if (!f.multiPage)
            code = ErrInvalidParameter;
        else if (f.writer == Writer::Tiff && sniff(old, name) != Container::TIFF)
            code = ErrInvalidFormat;
    }
    if (!code)
        code = encode(b, format, bits, quality, adds ? old : QByteArray(), out);
    // With append on, even the first PCX page is wrapped as a DCX file of one page. The count is
    // tested before the new page joins the list, so a file ends with kMaxDcxPages pages at most.
    if (!code && append && f.writer == Writer::Pcx) {
        QList<QByteArray> pages;
        if (adds && !splitPcxPages(old, pages))
            code = ErrInvalidFormat;
        else if (pages.size() >= kMaxDcxPages)
            code = ErrInvalidParameter;
        pages.append(out);
        if (!code)
            out = buildDcx(pages);
    }
    const bool stopped = stopRequested_;
    endOp();
    if (stopped)
        return ErrUserAbort;
    return code;
}

int ImageControl::Save(const QString &file, int format, int bits, int quality, bool append)
{
    if (file.trimmed().isEmpty())
        return fail(ErrInvalidFilename);
    const QFileInfo fi(file);
    QByteArray old;
    if (append && fi.isFile() && fi.size() > 0) {
        // The same change of format 20 as in prepareForSave, needed here because the test comes
        // earlier: a format without further pages is refused before the old file is read. An empty
        // existing file counts as new.
        if (!saveFormat(format == 20 && bits == 1 ? 26 : format).multiPage)
            return fail(ErrInvalidParameter);
        if (const int code = readFile(file, old))
            return fail(code);
    }
    QByteArray out;
    if (const int code = encodeFile(format, bits, quality, append, old, file, out))
        return fail(code);
    // The file is touched only after encoding has succeeded.
    return done(writeFile(file, out));
}

int ImageControl::SaveMemory(QByteArray &out, int format, int bits, int quality, bool append)
{
    QByteArray file;
    // Encodes into a separate array, so on failure the caller's data, which may be the file being
    // extended, stays as it was.
    const int code =
        encodeFile(format, bits, quality, append, append ? out : QByteArray(), QString(), file);
    if (code)
        return fail(code);
    out = file;
    return 0;
}

// --- The image -----------------------------------------------------------------------------------

void ImageControl::SetBitmap(const ImageBitmap &b)
{
    // Finishes open drawing first. A painter left open would, on a later release, put its copy of
    // the old image over the new one.
    if (dc_)
        ReleaseBitmapDC();
    if (b.isNull()) {
        bitmap_ = ImageBitmap();
        deferred_ = Deferred();
        changed();
        return;
    }
    setImage(b);
}

QColor ImageControl::BitmapPalette(int i) const
{
    // The palette of the full page may differ from that of the reduced decode, so the page is
    // loaded first. An index out of range, or an image without a palette, gives black.
    materialize();
    if (bitmap_.bits > 8 || i < 0 || i >= bitmap_.image.colorCount())
        return QColor(0, 0, 0);
    return QColor::fromRgb(bitmap_.image.color(i));
}

void ImageControl::SetBitmapPalette(int i, const QColor &c)
{
    // Without this, the change would go to the reduced decode and be lost as soon as the full page
    // replaced it.
    materialize();
    if (bitmap_.bits > 8 || i < 0 || i >= bitmap_.image.colorCount())
        return;
    // Recolours every pixel with this index without touching the pixel data.
    bitmap_.image.setColor(i, c.rgb());
    changed();
}

int ImageControl::CreateBitmap(int width, int height, int bits)
{
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767)
        return fail(ErrInvalidSize);
    if (!validBits(bits))
        return fail(ErrInvalidBits);
    const ImageBitmap b = blankBitmap(width, height, bits);
    // Size and depth were checked above, so a null bitmap here is put down to memory.
    if (b.isNull())
        return fail(ErrNoMemory);
    planes_.clear();
    setImage(b);
    return 0;
}

// --- Display ------------------------------------------------------------------------------------

void ImageControl::SetDstRect(double l, double t, double w, double h)
{
    dst_ = QRectF(l, t, w, h);
    // A change of any of the four rectangles raises Change as well as the repaint request. The
    // values are stored as given, without a check against the image.
    changed();
}
void ImageControl::SetDstClipRect(double l, double t, double w, double h)
{
    dstClip_ = QRectF(l, t, w, h);
    changed();
}
void ImageControl::SetSrcRect(double l, double t, double w, double h)
{
    src_ = QRectF(l, t, w, h);
    changed();
}
void ImageControl::SetSrcClipRect(double l, double t, double w, double h)
{
    srcClip_ = QRectF(l, t, w, h);
    changed();
}
void ImageControl::setAutoRepaint(bool on)
{
    autoRepaint_ = on;
    // Asks for a repaint at once, to show what changed while automatic repainting was off.
    if (on)
        Q_EMIT RepaintRequested();
}
void ImageControl::setAutoScroll(bool on)
{
    autoScroll_ = on;
    changed();
}
void ImageControl::setPaintDither(int v)
{
    paintDither_ = v;
    // Affects painting only, not the image, so Change is not raised.
    if (autoRepaint_)
        Q_EMIT RepaintRequested();
}
void ImageControl::setPaintPalette(int v)
{
    paintPalette_ = v;
    if (autoRepaint_)
        Q_EMIT RepaintRequested();
}
void ImageControl::setBitonalScaling(int v)
{
    bitonalScaling_ = v;
    if (autoRepaint_)
        Q_EMIT RepaintRequested();
}
void ImageControl::ForceRepaint()
{
    Q_EMIT RepaintRequested();
}

// --- Processing ---------------------------------------------------------------------------------

int ImageControl::Rotate(int hundredths, bool resize, const QColor &fill)
{
    // The lambda reads bitmap_ when it runs, after apply has loaded a deferred page. A copy taken
    // before the call would hold the reduced pixels. The other edits below work the same way.
    return apply(
        [&](const Progress &p) { return ops::rotate(bitmap_, hundredths, resize, fill, p); });
}

int ImageControl::Shear(int hundredths, bool horizontal, const QColor &fill)
{
    // Arguments are checked before apply, so a bad value raises no progress events and does not
    // cause a deferred page to be decoded.
    if (hundredths < -4500 || hundredths > 4500)
        return fail(ErrInvalidParameter);
    return apply(
        [&](const Progress &p) { return ops::shear(bitmap_, hundredths, horizontal, fill, p); });
}

int ImageControl::Size(double width, double height, int flags)
{
    // Rounding comes before the range test: a width of 0.5 becomes 0 and is refused, 1.5 becomes
    // 2.
    const int w = roundHalfEven(width), h = roundHalfEven(height);
    if (w <= 0 || h <= 0 || w > 32767 || h > 32767)
        return fail(ErrInvalidSize);
    // A deferred page shrunk to the size of its reduced decode or less (a thumbnail) is made
    // from that decode: each of its pixels is already the mean of a block of the page.
    const bool fromReduced =
        deferred_ && flags != 0 && bitmap_.width() >= w && bitmap_.height() >= h;
    return apply([&](const Progress &p) { return ops::resize(bitmap_, w, h, flags, p); },
                 fromReduced);
}

int ImageControl::Flip()
{
    return apply([&](const Progress &) { return ops::flip(bitmap_); });
}
int ImageControl::Reverse()
{
    return apply([&](const Progress &) { return ops::reverse(bitmap_); });
}
int ImageControl::Deskew()
{
    return apply([&](const Progress &p) { return ops::deskew(bitmap_, p); });
}
int ImageControl::Grayscale(int bits)
{
    if (bits != 8)
        return fail(ErrInvalidBits);
    return apply([&](const Progress &p) { return ops::grayscale(bitmap_, p); });
}
int ImageControl::Invert()
{
    return apply([&](const Progress &p) { return ops::invert(bitmap_, p); });
}

int ImageControl::ColorRes(int bits, int paletteFlags, int dither, double colors)
{
    if (!validBits(bits))
        return fail(ErrInvalidBits);
    if (dither < 0 || dither > DitherOrdered)
        return fail(ErrInvalidParameter);
    // Fewer than 2 colours means as many as the depth allows. The limit of 256 is applied while
    // the value is still a double, so a huge number does not overflow the int; convertBits then
    // cuts it further to the depth.
    const int n = colors >= 2 ? int(std::min(colors, 256.0)) : 1 << std::min(bits, 8);
    return apply(
        [&](const Progress &p) { return convertBits(bitmap_, bits, paletteFlags, dither, n, p); });
}

int ImageControl::Hue(int degrees)
{
    if (degrees < -360 || degrees > 360)
        return fail(ErrInvalidParameter);
    return apply([&](const Progress &p) { return ops::hue(bitmap_, degrees, p); });
}
int ImageControl::Saturation(int change)
{
    if (change < -1000 || change > 1000)
        return fail(ErrInvalidParameter);
    return apply([&](const Progress &p) { return ops::saturation(bitmap_, change, p); });
}
int ImageControl::Contrast(int change)
{
    if (change < -1000 || change > 1000)
        return fail(ErrInvalidParameter);
    return apply([&](const Progress &p) { return ops::contrast(bitmap_, change, p); });
}
int ImageControl::Intensity(int change)
{
    if (change < -1000 || change > 1000)
        return fail(ErrInvalidParameter);
    return apply([&](const Progress &p) { return ops::intensity(bitmap_, change, p); });
}
int ImageControl::GammaCorrect(int g)
{
    if (g <= 0)
        return fail(ErrInvalidParameter);
    return apply([&](const Progress &p) { return ops::gamma(bitmap_, g, p); });
}
int ImageControl::StretchIntensity()
{
    return apply([&](const Progress &p) { return ops::stretchIntensity(bitmap_, p); });
}
int ImageControl::IntensityDetect(int low, int high)
{
    if (low < 0 || low > 255 || high < 0 || high > 255)
        return fail(ErrInvalidParameter);
    return apply([&](const Progress &p) { return ops::intensityDetect(bitmap_, low, high, p); });
}
int ImageControl::Fill(const QColor &color)
{
    return apply([&](const Progress &) { return ops::fill(bitmap_, color); });
}

int ImageControl::ColorSeparate(int mode)
{
    if (const int code = materialize())
        return fail(code);
    if (!HasBitmap())
        return fail(ErrInvalidBitmap);
    if (mode < 0 || mode > 4)
        return fail(ErrInvalidParameter);
    // Does not go through apply, because the result is a list of planes and the image itself stays
    // unchanged. No Change event is raised.
    beginOp();
    QList<ImageBitmap> planes;
    try {
        planes = ops::separate(bitmap_, mode, progress());
    } catch (const std::bad_alloc &) {
        endOp();
        return fail(ErrNoMemory);
    }
    const bool stopped = stopRequested_;
    endOp();
    if (stopped)
        return fail(ErrUserAbort);
    if (planes.isEmpty())
        return fail(ErrFailure);
    // Replaced on success only, so a failed or stopped separation keeps the earlier planes.
    planes_ = planes;
    return 0;
}

// --- Drawing ------------------------------------------------------------------------------------

QPainter *ImageControl::GetBitmapDC()
{
    materialize();
    if (!HasBitmap())
        return nullptr;
    // One painter at a time: until ReleaseBitmapDC further calls return the same one. The control
    // owns it, so callers must not delete it.
    if (dc_)
        return dc_.get();
    dcImage_ = toRgb32(bitmap_.image);
    // toRgb32 shares its pixels with bitmap_ when that is 32-bit already. Detaching gives the
    // painter its own copy, and bitmap_ stays unchanged until the release.
    dcImage_.detach();
    dc_ = std::make_unique<QPainter>(&dcImage_);
    return dc_.get();
}

int ImageControl::ReleaseBitmapDC()
{
    if (!dc_)
        return fail(ErrInvalidParameter);
    // The painter has to be finished and gone before its image is read and then cleared.
    dc_->end();
    dc_.reset();
    // Brings the drawing back to the image's depth. In a palette image a colour that is missing
    // from the palette becomes a near one that it has.
    const ImageBitmap b = restoreDepth(dcImage_, bitmap_);
    dcImage_ = QImage();
    if (b.isNull())
        return fail(ErrFailure);
    setImage(b);
    return 0;
}

// --- Selection, clipboard, combine, render
// --------------------------------------------------------

void ImageControl::setRubberBandVisible(bool on)
{
    bandVisible_ = on;
    // Shown or hidden at once, even with automatic repainting off; moving the band asks for a
    // repaint only while it is visible.
    Q_EMIT RepaintRequested();
}

void ImageControl::SetRubberBandRect(double l, double t, double w, double h)
{
    band_ = QRectF(l, t, w, h);
    if (bandVisible_)
        Q_EMIT RepaintRequested();
}

int ImageControl::Copy(int /*flags*/)
{
    if (const int code = materialize())
        return fail(code);
    if (!HasBitmap())
        return fail(ErrInvalidBitmap);
    auto *cb = QGuiApplication::clipboard();
    if (!cb)
        return fail(ErrFailure);
    // Ownership passes to the clipboard with setMimeData, so it is not deleted here.
    auto *md = new QMimeData;
    // Offers the image twice: as ordinary image data for other programs, and in our own form with
    // the depth written before the pixels. The depth is needed because 24 and 32 bits share one
    // pixel format, as do 4 and 8.
    md->setImageData(bitmap_.bits <= 8 ? bitmap_.image : toRgb32(bitmap_.image));
    QByteArray ours;
    {
        QDataStream s(&ours, QIODevice::WriteOnly);
        s << qint32(bitmap_.bits) << bitmap_.image;
    }
    md->setData(QString::fromLatin1(kClipboardMime), ours);
    cb->setMimeData(md);
    return 0;
}

int ImageControl::Paste(int flags)
{
    auto *cb = QGuiApplication::clipboard();
    const QMimeData *md = cb ? cb->mimeData() : nullptr;
    const bool available =
        md && (md->hasFormat(QString::fromLatin1(kClipboardMime)) || md->hasImage());
    // With this flag the call only asks whether something can be pasted. The answer is 1 or 0 and
    // not an error code, and the image is left alone.
    if (flags & 0x4000)
        return available ? 1 : 0;
    if (!available)
        return fail(ErrFailure);
    ImageBitmap b;
    if (md->hasFormat(QString::fromLatin1(kClipboardMime))) {
        QByteArray ours = md->data(QString::fromLatin1(kClipboardMime));
        QDataStream s(&ours, QIODevice::ReadOnly);
        qint32 bits = 0;
        QImage img;
        // Must read in the order in which Copy writes, depth first. Broken data or an invalid
        // depth leaves b null, and the ordinary image data is tried next.
        s >> bits >> img;
        if (s.status() == QDataStream::Ok && validBits(bits))
            b = makeBitmap(img, bits);
    }
    if (b.isNull()) {
        const QImage img = qvariant_cast<QImage>(md->imageData());
        if (img.isNull())
            return fail(ErrFailure);
        // Ordinary image data carries no depth of ours, so it is derived from the format: an
        // indexed image with 16 colours becomes 4 bits, one with 17 becomes 8, and anything
        // without a palette 24.
        int bits = 24;
        if (img.format() == QImage::Format_Mono || img.format() == QImage::Format_MonoLSB)
            bits = 1;
        else if (img.format() == QImage::Format_Indexed8)
            bits = img.colorCount() <= 16 ? 4 : 8;
        b = makeBitmap(img, bits);
    }
    if (b.isNull())
        return fail(ErrFailure);
    planes_.clear();
    setImage(b);
    return 0;
}

int ImageControl::Combine(double left, double top, double width, double height,
                          const ImageBitmap &src, double srcLeft, double srcTop, int flags)
{
    if (!HasBitmap() || src.isNull())
        return fail(ErrInvalidBitmap);
    // Positions and sizes are rounded one by one to whole pixels, ties to even; a width of 0.5
    // becomes 0 and is refused.
    const int x = roundHalfEven(left), y = roundHalfEven(top);
    const int w = roundHalfEven(width), h = roundHalfEven(height);
    const int sx = roundHalfEven(srcLeft), sy = roundHalfEven(srcTop);
    if (w <= 0 || h <= 0)
        return fail(ErrInvalidSize);
    // src is captured by reference, which works because apply runs the operation before it
    // returns.
    return apply(
        [&](const Progress &) { return ops::combine(bitmap_, x, y, w, h, src, sx, sy, flags); });
}

int ImageControl::Render(QPainter *painter, double left, double top, double width, double height)
{
    if (const int code = materialize())
        return fail(code);
    if (!HasBitmap())
        return fail(ErrInvalidBitmap);
    if (!painter || width <= 0 || height <= 0)
        return fail(ErrInvalidParameter);
    const QRectF target(left, top, width, height);
    // Saved and restored so that the caller's painter keeps its own render hints.
    painter->save();
    // One smaller side is enough to count as shrinking. A 1-bit page is then drawn smoothed from a
    // grey copy, so thin lines fade to grey instead of dropping out; enlarged, it is drawn
    // unsmoothed and keeps its hard edges.
    const bool shrink = width < bitmap_.width() || height < bitmap_.height();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, shrink || bitmap_.bits > 8);
    const QImage img = shrink && bitmap_.bits == 1
                           ? bitmap_.image.convertToFormat(QImage::Format_Grayscale8)
                           : bitmap_.image;
    painter->drawImage(target, img);
    painter->restore();
    return 0;
}

} // namespace image
