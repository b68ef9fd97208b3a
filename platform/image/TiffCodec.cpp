#include "platform/image/TiffCodec.h"

#include "platform/image/ImageErrors.h"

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
    const char *data = nullptr;
    qint64 size = 0;
    QByteArray *buf = nullptr; // writable files
    qint64 pos = 0;

    const char *bytes() const { return buf ? buf->constData() : data; }
    qint64 length() const { return buf ? buf->size() : size; }
};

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

tmsize_t writeProc(thandle_t h, void *p, tmsize_t n)
{
    auto *f = static_cast<MemFile *>(h);
    if (!f->buf || n < 0)
        return -1;
    const qint64 end = f->pos + n;
    if (end > kMaxFile)
        return -1;
    if (end > f->buf->size()) {
        if (end > f->buf->capacity())
            f->buf->reserve(qsizetype(std::max<qint64>(end, f->buf->capacity() * 2)));
        f->buf->resize(qsizetype(end), '\0');
    }
    std::memcpy(f->buf->data() + f->pos, p, size_t(n));
    f->pos = end;
    return n;
}

toff_t seekProc(thandle_t h, toff_t off, int whence)
{
    auto *f = static_cast<MemFile *>(h);
    qint64 base = 0;
    if (whence == SEEK_CUR)
        base = f->pos;
    else if (whence == SEEK_END)
        base = f->length();
    const qint64 to = base + qint64(off);
    if (to < 0 || to > kMaxFile)
        return toff_t(-1);
    f->pos = to;
    return toff_t(to);
}

int closeProc(thandle_t)
{
    return 0;
}

toff_t sizeProc(thandle_t h)
{
    return toff_t(static_cast<MemFile *>(h)->length());
}

int mapProc(thandle_t h, void **base, toff_t *size)
{
    auto *f = static_cast<MemFile *>(h);
    if (f->buf)
        return 0;
    *base = const_cast<char *>(f->data);
    *size = toff_t(f->size);
    return 1;
}

void unmapProc(thandle_t, void *, toff_t) {}

// libtiff's messages go nowhere (they would reach the imaging library's own handlers); a failure
// shows in the return values.
int quiet(TIFF *, void *, const char *module, const char *fmt, va_list ap)
{
    if (qEnvironmentVariableIsSet("VELMORA_IMAGE_DEBUG")) {
        char text[512];
        std::vsnprintf(text, sizeof text, fmt, ap);
        qWarning("tiff %s: %s", module ? module : "", text);
    }
    return 1;
}

TIFF *openMemory(MemFile &f, const char *mode)
{
    TIFFOpenOptions *o = TIFFOpenOptionsAlloc();
    if (!o)
        return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(o, kMaxAlloc);
    TIFFOpenOptionsSetErrorHandlerExtR(o, quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(o, quiet, nullptr);
    TIFF *t = TIFFClientOpenExt("memory", mode, &f, readProc, writeProc, seekProc, closeProc,
                                sizeProc, mapProc, unmapProc, o);
    TIFFOpenOptionsFree(o);
    return t;
}

struct TiffCloser {
    TIFF *t;
    ~TiffCloser()
    {
        if (t)
            TIFFClose(t);
    }
};

int luminance(QRgb c)
{
    return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114 + 500) / 1000;
}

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

bool tick(const Progress &progress, qint64 done, qint64 total)
{
    return !progress || progress(int(total > 0 ? done * 100 / total : 100));
}

} // namespace

int writeTiffPage(const ImageBitmap &b, int bits, const TiffPageOptions &opt,
                  const QByteArray &existing, QByteArray &out, const Progress &progress)
{
    if (b.isNull())
        return ErrInvalidBitmap;
    const bool fax = opt.compression == COMPRESSION_CCITTRLE ||
                     opt.compression == COMPRESSION_CCITTFAX3 ||
                     opt.compression == COMPRESSION_CCITTFAX4;
    const bool jpeg = opt.compression == COMPRESSION_JPEG;
    if ((fax && bits != 1) || (jpeg && bits != 8 && bits < 16) ||
        !TIFFIsCODECConfigured(quint16(opt.compression)))
        return ErrInvalidCompression;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24)
        return ErrInvalidBits;

    QByteArray buf = existing;
    MemFile f;
    f.buf = &buf;
    TIFF *t = openMemory(f, existing.isEmpty() ? "w" : "a");
    if (!t)
        return ErrWrite;
    TiffCloser closer{t};

    const quint32 w = quint32(b.width()), h = quint32(b.height());
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    if (!existing.isEmpty())
        TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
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
        src = b.image.convertToFormat(QImage::Format_Mono);
        const QList<QRgb> t2 = src.colorTable();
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
                invert = zeroDark;
            } else {
                TIFFSetField(t, TIFFTAG_PHOTOMETRIC,
                             blackWhite ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_MINISWHITE);
            }
        } else {
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
            std::vector<quint16> r(2), g(2), bl(2);
            for (int i = 0; i < 2; ++i) {
                const QRgb c = i ? c1 : c0;
                r[i] = quint16(qRed(c) * 257);
                g[i] = quint16(qGreen(c) * 257);
                bl[i] = quint16(qBlue(c) * 257);
            }
            TIFFSetField(t, TIFFTAG_COLORMAP, r.data(), g.data(), bl.data());
        }
        rows = Mono;
    } else if (bits == 4 || bits == 8) {
        src = b.bits <= 8 && b.image.format() == QImage::Format_Indexed8
                  ? b.image
                  : b.image.convertToFormat(QImage::Format_Indexed8);
        const QList<QRgb> t2 = src.colorTable();
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
        if (jpeg || isGreyRamp(t2, 1 << bits)) {
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
            const int levels = 1 << bits;
            for (int i = 0; i < 256; ++i) {
                const int v = luminance(t2.value(i, qRgb(0, 0, 0)));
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
            for (int i = 0; i < 256; ++i)
                lut[size_t(i)] = uchar(i < n ? i : 0);
            rows = bits == 4 ? Packed4 : Bytes;
        }
    } else {
        src = b.image.format() == QImage::Format_RGB32
                  ? b.image
                  : b.image.convertToFormat(QImage::Format_RGB32);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, jpeg ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_RGB);
        rows = Rgb;
    }
    if (src.isNull())
        return ErrNoMemory;

    TIFFSetField(t, TIFFTAG_COMPRESSION, quint16(opt.compression));
    quint32 rowsPerStrip;
    if (fax) {
        if (opt.compression == COMPRESSION_CCITTFAX3)
            TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, quint32(opt.twoD ? GROUP3OPT_2DENCODING : 0));
        // One strip per page: two-dimensional coding runs on through the whole page.
        rowsPerStrip = h;
    } else if (jpeg) {
        if (rows == Rgb) {
            TIFFSetField(t, TIFFTAG_YCBCRSUBSAMPLING, quint16(opt.subH), quint16(opt.subV));
        }
        TIFFSetField(t, TIFFTAG_JPEGQUALITY, std::clamp(opt.jpegQuality, 1, 100));
        if (rows == Rgb)
            TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        rowsPerStrip = 64; // a multiple of every MCU height
    } else {
        rowsPerStrip = TIFFDefaultStripSize(t, 0);
    }
    rowsPerStrip = std::max<quint32>(1, std::min(rowsPerStrip, std::max<quint32>(h, 1)));
    if (jpeg)
        rowsPerStrip = std::max<quint32>(16, (rowsPerStrip + 15) / 16 * 16);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);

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
                std::memset(d, 0, size_t(line));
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
    if (!TIFFWriteDirectory(t))
        return ErrWrite;
    closer.t = nullptr;
    TIFFClose(t);
    out = buf;
    return 0;
}

int writeCalsPage(const ImageBitmap &b, QByteArray &out, const Progress &progress)
{
    if (b.isNull())
        return ErrInvalidBitmap;
    // The page coded as a one-strip group 4 TIFF, whose strip is the CALS data.
    TiffPageOptions g4;
    g4.compression = COMPRESSION_CCITTFAX4;
    QByteArray tiff;
    if (const int code = writeTiffPage(b, 1, g4, QByteArray(), tiff, progress))
        return code;
    MemFile f;
    f.data = tiff.constData();
    f.size = tiff.size();
    TIFF *t = openMemory(f, "r");
    if (!t)
        return ErrWrite;
    TiffCloser closer{t};
    if (TIFFNumberOfStrips(t) != 1)
        return ErrWrite;
    const tmsize_t size = TIFFRawStripSize(t, 0);
    if (size <= 0)
        return ErrWrite;
    QByteArray coded(qsizetype(size), Qt::Uninitialized);
    if (TIFFReadRawStrip(t, 0, coded.data(), size) != size)
        return ErrWrite;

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
    for (const QString &r : records)
        header += r.toLatin1().leftJustified(128, ' ', true);
    header = header.leftJustified(2048, ' ');
    out = header + coded;
    return 0;
}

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
    if (line != tmsize_t((qint64(w) + 7) / 8))
        return kTiffNotHandled;
    // A page whose first strip the file cannot hold reads nothing (ErrRead below): a damaged
    // header that declares more than the file holds is refused before the page is allocated.
    // Uncoded rows take their whole line each; coded ones may take as little as a bit.
    {
        const quint64 offset = TIFFGetStrileOffset(t, 0), count = TIFFGetStrileByteCount(t, 0);
        const quint64 held =
            offset < quint64(f.size) ? std::min<quint64>(count, quint64(f.size) - offset) : 0;
        const quint64 rows = std::min(rowsPerStrip, h);
        if (held == 0 || (compression == COMPRESSION_NONE && held < quint64(line) * rows))
            return ErrRead;
    }

    QImage img(int(w), int(h), QImage::Format_Mono);
    if (img.isNull())
        return ErrNoMemory;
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
        std::fill(buf.begin(), buf.end(), white);
        if (!broken) {
            const tmsize_t got = TIFFReadEncodedStrip(t, TIFFComputeStrip(t, row, 0), buf.data(),
                                                      line * tmsize_t(n));
            if (got < 0) {
                // A damaged strip: what was decoded before it is kept, as with truncated files.
                if (decoded == 0)
                    return ErrRead;
                broken = true;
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
    const double f2 = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
    if (TIFFGetField(t, TIFFTAG_XRESOLUTION, &xres) && xres > 0 && xres < 1e6)
        img.setDotsPerMeterX(int(xres * f2 / 0.0254 + 0.5));
    if (TIFFGetField(t, TIFFTAG_YRESOLUTION, &yres) && yres > 0 && yres < 1e6)
        img.setDotsPerMeterY(int(yres * f2 / 0.0254 + 0.5));
    out.bits = 1;
    out.image = img;
    return 0;
}

} // namespace image
