/*
 * Image operations that take a bitmap by const reference and return a new one, leaving the input
 * as it was. Up to 8 bits, colour changes touch only the palette where they can, and exact moves
 * copy palette indexes; turns by odd angles, shears and deskewing go through the Magick++ library
 * as RGB and are then brought back to the depth of the input. An empty bitmap means that the
 * arguments were refused, an image could not be made or the progress callback returned false.
 * There is no shared state, so the operations can be chained in any order.
 */
#include "platform/image/ImageOps.h"

#include "platform/image/MagickBridge.h"

#include <Magick++.h>

#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace image::ops
{
namespace
{

// Returns false when the callback asks to stop, and the caller must then give up its work. The
// callback runs on every 64th row only, to keep its cost low: row 64 of 200 reports 32 percent.
// The product is formed in 64 bits so that tall images do not overflow.
bool tick(const Progress &p, int y, int h)
{
    if (!p || h <= 0 || (y % 64 != 0))
        return true;
    return p(int(qint64(y) * 100 / h));
}

// Applies a colour function to the palette of a palette image, or to every pixel otherwise.
ImageBitmap mapColors(const ImageBitmap &b, const std::function<QRgb(QRgb)> &f,
                      const Progress &progress)
{
    // For palette images the pixels stay untouched and only the colour table is mapped, so the
    // work does not depend on the image size and `progress` is not called.
    ImageBitmap out = b;
    if (b.bits <= 8) {
        QList<QRgb> t = b.image.colorTable();
        for (QRgb &c : t)
            c = f(c);
        out.image.setColorTable(t);
        return out;
    }
    QImage img = toRgb32(b.image);
    // QImage copies share their pixels until one is written to, so the working image gets its own
    // before the rows are changed in place.
    img.detach();
    for (int y = 0; y < img.height(); ++y) {
        if (!tick(progress, y, img.height()))
            return {};
        QRgb *p = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            p[x] = f(p[x]) | 0xff000000u;
    }
    return makeBitmap(img, b.bits);
}

// One table serves all three channels, so `lut` must have all its 256 entries filled in.
ImageBitmap mapLut(const ImageBitmap &b, const std::array<uchar, 256> &lut,
                   const Progress &progress)
{
    return mapColors(
        b, [&](QRgb c) { return qRgb(lut[qRed(c)], lut[qGreen(c)], lut[qBlue(c)]); }, progress);
}

QColor fillOr(const QColor &c)
{
    return c.isValid() ? c : QColor(Qt::white);
}

Magick::Color magickColor(const QColor &c)
{
    const QColor f = fillOr(c);
    return Magick::ColorRGB(f.redF(), f.greenF(), f.blueF());
}

ImageBitmap fromRgbLike(const QImage &rgb, const ImageBitmap &like)
{
    return restoreDepth(rgb, like);
}

// Pixel-exact rotation by quarter turns, keeping the format and palette.
template <typename T> void rotateQuarter(const QImage &s, QImage &d, int turns)
{
    const int w = s.width(), h = s.height();
    for (int y = 0; y < h; ++y) {
        const T *sp = reinterpret_cast<const T *>(s.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            int dx, dy;
            if (turns == 1) {
                dx = h - 1 - y;
                dy = x;
            } else if (turns == 2) {
                dx = w - 1 - x;
                dy = h - 1 - y;
            } else {
                dx = y;
                dy = w - 1 - x;
            }
            reinterpret_cast<T *>(d.scanLine(dy))[dx] = sp[x];
        }
    }
}

ImageBitmap quarterTurn(const ImageBitmap &b, int turns)
{
    // Packed pixels cannot be addressed one by one, so palette images are widened to a byte per
    // pixel first, and one-bit images are packed again at the end.
    QImage s = b.bits <= 8 ? toIndexed8(b.image) : b.image;
    const bool swap = turns != 2;
    QImage d(swap ? s.height() : s.width(), swap ? s.width() : s.height(), s.format());
    if (d.isNull())
        return {};
    d.setColorTable(s.colorTable());
    // The resolutions change places together with the sides: a 200 x 100 dpi fax page turned once
    // becomes 100 x 200 dpi and keeps its proportions.
    d.setDotsPerMeterX(swap ? s.dotsPerMeterY() : s.dotsPerMeterX());
    d.setDotsPerMeterY(swap ? s.dotsPerMeterX() : s.dotsPerMeterY());
    if (s.depth() == 8)
        rotateQuarter<uchar>(s, d, turns);
    else if (s.depth() == 16)
        rotateQuarter<quint16>(s, d, turns);
    else
        rotateQuarter<quint32>(s, d, turns);
    ImageBitmap out;
    out.bits = b.bits;
    out.image = b.bits == 1 ? packMono(d, b.image.colorTable()) : d;
    return out;
}

// Runs a library operation on the bitmap as colour and brings the result back to its depth.
ImageBitmap viaMagick(const ImageBitmap &b, const Progress &progress, const QColor &fill,
                      const std::function<void(Magick::Image &)> &op)
{
    try {
        ImageBitmap rgb;
        rgb.image = toRgb32(b.image);
        rgb.bits = 24;
        Magick::Image m = toMagick(rgb);
        // Set before the operation, because turning and shearing paint the uncovered corners with
        // the background colour.
        m.backgroundColor(magickColor(fill));
        attachProgress(m, &progress);
        op(m);
        // The image is handed the address of `progress`, so it is detached again before the result
        // is read back.
        detachProgress(m);
        ImageBitmap r = fromMagick(m);
        if (r.isNull())
            return {};
        return fromRgbLike(toRgb32(r.image), b);
    } catch (const std::exception &) {
        return {};
    }
}

// Brings the image to w x h around its middle: a side longer than wanted is cut to its middle,
// a shorter one is centred on `fill`.
void toSizeCentred(Magick::Image &m, size_t w, size_t h, const QColor &fill)
{
    // A turn leaves the image on a shifted canvas, which a crop would measure from.
    m.page(Magick::Geometry(0, 0, 0, 0));
    if (m.columns() > w || m.rows() > h) {
        // A side that is already short enough gives a negative offset, which is raised to 0.
        // Bringing 120 x 80 to 100 x 100 crops at x = 10, y = 0 to 100 x 80, and the extent below
        // then adds 10 rows of fill above and 10 below.
        const ssize_t x = (ssize_t(m.columns()) - ssize_t(w)) / 2,
                      y = (ssize_t(m.rows()) - ssize_t(h)) / 2;
        m.crop(Magick::Geometry(w, h, std::max<ssize_t>(0, x), std::max<ssize_t>(0, y)));
        // The crop leaves its own canvas offset, which would shift the centring that follows.
        m.page(Magick::Geometry(0, 0, 0, 0));
    }
    if (m.columns() < w || m.rows() < h)
        m.extent(Magick::Geometry(w, h), magickColor(fill), MagickCore::CenterGravity);
}

int luminance(QRgb c)
{
    // The weights add up to 1000 and the 500 rounds to nearest, so white stays 255 and pure red
    // gives 76745 / 1000 = 76.
    return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114 + 500) / 1000;
}

} // namespace

ImageBitmap flip(const ImageBitmap &b)
{
    ImageBitmap o = b;
    o.image = b.image.mirrored(false, true);
    return o;
}

ImageBitmap reverse(const ImageBitmap &b)
{
    ImageBitmap o = b;
    o.image = b.image.mirrored(true, false);
    return o;
}

// Turns clockwise by hundredths of a degree; any angle, also a negative one, is first brought into
// 0 to 35999. -9000 becomes 27000, which is three quarter turns.
ImageBitmap rotate(const ImageBitmap &b, int hundredths, bool resize, const QColor &fill,
                   const Progress &progress)
{
    int a = hundredths % 36000;
    if (a < 0)
        a += 36000;
    if (a == 0)
        return b;
    // Quarter turns are done exactly where the result has the wanted size: when it may change, for
    // a half turn, or for a square image. A 90 degree turn of an oblong image that must keep its
    // size goes the long way, to be cut and filled.
    if (a % 9000 == 0 && (resize || a == 18000 || b.width() == b.height()))
        return quarterTurn(b, a / 9000);
    const size_t w = size_t(b.width()), h = size_t(b.height());
    return viaMagick(b, progress, fill, [&](Magick::Image &m) {
        m.rotate(a / 100.0);
        // Unresized, the picture keeps its own size: the turned one is cut to it where it is
        // larger, and where it is smaller the uncovered area takes the fill.
        if (!resize)
            toSizeCentred(m, w, h, fill);
        m.page(Magick::Geometry(0, 0, 0, 0));
    });
}

// The angle must stay below 90 degrees either way, because the shift grows with its tangent and
// has no bound there. The image grows to hold the slanted picture and is not cut back.
ImageBitmap shear(const ImageBitmap &b, int hundredths, bool horizontal, const QColor &fill,
                  const Progress &progress)
{
    if (hundredths <= -9000 || hundredths >= 9000)
        return {};
    if (hundredths == 0)
        return b;
    const double deg = hundredths / 100.0;
    return viaMagick(b, progress, fill, [&](Magick::Image &m) {
        if (horizontal)
            m.shear(deg, 0);
        else
            m.shear(0, deg);
        m.page(Magick::Geometry(0, 0, 0, 0));
    });
}

ImageBitmap deskew(const ImageBitmap &b, const Progress &progress)
{
    const size_t w = size_t(b.width()), h = size_t(b.height());
    return viaMagick(b, progress, Qt::white, [&](Magick::Image &m) {
        // The threshold is 40 percent of the largest quantum value; with 16-bit quanta that is 0.4
        // * 65535 = 26214.
        m.deskew(0.4 * double((1u << MAGICKCORE_QUANTUM_DEPTH) - 1));
        m.page(Magick::Geometry(0, 0, 0, 0));
        // Back to the page's own size, the straightened content centred on white.
        toSizeCentred(m, w, h, Qt::white);
    });
}

// Has three routes: nearest pixel when `flags` is 0 or a one-bit image is not reduced on both
// sides, a merge of dark pixels for one-bit reduction, and smooth scaling for the rest. Sides of
// zero or less are refused, and an unchanged size returns the input.
ImageBitmap resize(const ImageBitmap &b, int width, int height, int flags, const Progress &progress)
{
    if (width <= 0 || height <= 0)
        return {};
    if (width == b.width() && height == b.height())
        return b;
    const int sw = b.width(), sh = b.height();
    ImageBitmap out;
    out.bits = b.bits;
    if (flags == 0 || (b.bits == 1 && (width >= sw || height >= sh))) {
        // Nearest pixel: indexes and colours stay exact.
        QImage s = b.bits <= 8 ? toIndexed8(b.image) : b.image;
        QImage d(width, height, s.format());
        if (d.isNull())
            return {};
        d.setColorTable(s.colorTable());
        d.setDotsPerMeterX(s.dotsPerMeterX());
        d.setDotsPerMeterY(s.dotsPerMeterY());
        const int bpp = s.depth() / 8;
        // The source columns are the same for each row, so they are worked out once: from 10
        // columns to 4 they are 0, 2, 5 and 7.
        QVector<int> xs(width);
        for (int x = 0; x < width; ++x)
            xs[x] = int(qint64(x) * sw / width);
        for (int y = 0; y < height; ++y) {
            if (!tick(progress, y, height))
                return {};
            const uchar *sp = s.constScanLine(int(qint64(y) * sh / height));
            uchar *dp = d.scanLine(y);
            // The pixel width is tested outside the inner loops, so each row runs a plain copy
            // loop for its size.
            if (bpp == 1)
                for (int x = 0; x < width; ++x)
                    dp[x] = sp[xs[x]];
            else if (bpp == 2)
                for (int x = 0; x < width; ++x)
                    reinterpret_cast<quint16 *>(dp)[x] =
                        reinterpret_cast<const quint16 *>(sp)[xs[x]];
            else
                for (int x = 0; x < width; ++x)
                    reinterpret_cast<quint32 *>(dp)[x] =
                        reinterpret_cast<const quint32 *>(sp)[xs[x]];
        }
        out.image = b.bits == 1 ? packMono(d, b.image.colorTable()) : d;
        return out;
    }
    if (b.bits == 1) {
        // Reducing a one-bit image keeps every dark detail: a pixel is dark when any pixel of its
        // area is. Worked on the packed rows: the rows of an area are merged a byte at a time
        // (a set bit: dark somewhere in the column), then each area's columns are tested.
        const QImage s = b.image.format() == QImage::Format_Mono
                             ? b.image
                             : b.image.convertToFormat(QImage::Format_Mono);
        const QList<QRgb> t = s.colorTable();
        // Which index is dark depends on the palette, since one-bit images come in both
        // polarities. The rest of this branch works with `dark`, never with a fixed bit value.
        const int dark = luminance(t.value(0)) <= luminance(t.value(1)) ? 0 : 1;
        QImage d(width, height, QImage::Format_Mono);
        if (d.isNull() || s.isNull())
            return {};
        d.setColorTable(t.size() == 2 ? t : fixedPalette(1));
        const int rowBytes = (sw + 7) / 8;
        QVector<uchar> acc(rowBytes);
        // Holds one more entry than there are target columns, so that entries x and x + 1 bound
        // the area of column x.
        QVector<int> xs(width + 1);
        for (int x = 0; x <= width; ++x)
            xs[x] = int(qint64(x) * sw / width);
        for (int y = 0; y < height; ++y) {
            if (!tick(progress, y, height))
                return {};
            // Neighbouring areas meet without a gap: 10 rows reduced to 4 are split into 0-1, 2-4,
            // 5-6 and 7-9. Each area has at least one row and ends within the image.
            const int y0 = int(qint64(y) * sh / height),
                      y1 = std::min(sh, std::max(y0 + 1, int(qint64(y + 1) * sh / height)));
            std::fill(acc.begin(), acc.end(), uchar(0));
            for (int yy = y0; yy < y1; ++yy) {
                const uchar *sp = s.constScanLine(yy);
                if (dark == 1)
                    for (int i = 0; i < rowBytes; ++i)
                        acc[i] |= sp[i];
                else
                    for (int i = 0; i < rowBytes; ++i)
                        acc[i] |= uchar(~sp[i]);
            }
            uchar *dp = d.scanLine(y);
            // The row starts out wholly light, and the toggle below turns a pixel dark. That works
            // for either polarity because each target pixel is toggled at most once.
            std::memset(dp, dark == 1 ? 0x00 : 0xff, size_t(d.bytesPerLine()));
            for (int x = 0; x < width; ++x) {
                const int x0 = xs[x], x1 = std::max(x0 + 1, xs[x + 1]);
                bool any = false;
                for (int xx = x0; xx < x1 && xx < sw && !any;) {
                    const int byte = xx >> 3, bit = xx & 7;
                    // Tests as many columns at once as fit in the current byte. For columns 10 to
                    // 13 the byte is 1, bit 2 and n 4, and the mask is 0x3F & 0xFC = 0x3C, bits 2
                    // to 5 counted from the left.
                    const int n = std::min(8 - bit, std::min(x1, sw) - xx);
                    const uchar mask = uchar((0xff >> bit) & (0xff << (8 - bit - n)));
                    any = (acc[byte] & mask) != 0;
                    xx += n;
                }
                if (any) // the row was cleared to the light index
                    dp[x >> 3] ^= uchar(0x80 >> (x & 7));
            }
        }
        out.image = d;
        out.image.setDotsPerMeterX(b.image.dotsPerMeterX());
        out.image.setDotsPerMeterY(b.image.dotsPerMeterY());
        return out;
    }
    // The scaling is a single call that cannot be interrupted, so progress is reported only before
    // and after it. A stop at 100 still discards the result.
    if (progress && !progress(0))
        return {};
    const QImage scaled =
        toRgb32(b.image).scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull())
        return {};
    if (progress && !progress(100))
        return {};
    return restoreDepth(scaled, b);
}

// The result is always an 8-bit image whose palette is a ramp from black to white, so an index
// equals its grey level. The input's depth is not restored.
ImageBitmap grayscale(const ImageBitmap &b, const Progress &progress)
{
    QList<QRgb> greys;
    for (int i = 0; i < 256; ++i)
        greys.append(qRgb(i, i, i));
    QImage d(b.width(), b.height(), QImage::Format_Indexed8);
    if (d.isNull())
        return {};
    d.setColorTable(greys);
    d.setDotsPerMeterX(b.image.dotsPerMeterX());
    d.setDotsPerMeterY(b.image.dotsPerMeterY());
    if (b.bits <= 8) {
        const QImage s = toIndexed8(b.image);
        const QList<QRgb> t = s.colorTable();
        // Each palette entry is converted once and the pixels are then only looked up. Indexes
        // beyond the palette keep the initial 0 and come out black.
        std::array<uchar, 256> map{};
        for (int i = 0; i < t.size() && i < 256; ++i)
            map[i] = uchar(luminance(t[i]));
        for (int y = 0; y < b.height(); ++y) {
            const uchar *sp = s.constScanLine(y);
            uchar *dp = d.scanLine(y);
            for (int x = 0; x < b.width(); ++x)
                dp[x] = map[sp[x]];
        }
    } else {
        const QImage s = toRgb32(b.image);
        for (int y = 0; y < b.height(); ++y) {
            if (!tick(progress, y, b.height()))
                return {};
            const QRgb *sp = reinterpret_cast<const QRgb *>(s.constScanLine(y));
            uchar *dp = d.scanLine(y);
            for (int x = 0; x < b.width(); ++x)
                dp[x] = uchar(luminance(sp[x]));
        }
    }
    ImageBitmap out;
    out.bits = 8;
    out.image = d;
    return out;
}

// On a palette image only the table is inverted: a one-bit page keeps its bits while its two
// colours change.
ImageBitmap invert(const ImageBitmap &b, const Progress &progress)
{
    return mapColors(
        b, [](QRgb c) { return qRgb(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c)); }, progress);
}

// Moves each level a share of its way to white or black, in thousandths. A change of 500 takes 100
// to 100 + 155 * 500 / 1000 = 177, and -500 takes it to 50; the ends, 1000 and -1000, give all
// white and all black.
ImageBitmap intensity(const ImageBitmap &b, int change, const Progress &progress)
{
    change = std::clamp(change, -1000, 1000);
    std::array<uchar, 256> lut;
    for (int v = 0; v < 256; ++v)
        lut[v] = uchar(change >= 0 ? v + (255 - v) * change / 1000 : v * (1000 + change) / 1000);
    return mapLut(b, lut, progress);
}

ImageBitmap contrast(const ImageBitmap &b, int change, const Progress &progress)
{
    change = std::clamp(change, -1000, 1000);
    // Levels are spread from or drawn towards the middle, 127.5. A change of 500 gives factor 2
    // and takes 100 to 72.5, rounded to 73; -500 gives 0.5 and takes it to 114. At 1000 the
    // division would be by zero, so a factor of a million stands in: it drives each level to 0 or
    // 255 and still fits an int.
    const double f = change >= 0 ? (change >= 1000 ? 1e6 : 1000.0 / (1000 - change))
                                 : (1000.0 + change) / 1000.0;
    std::array<uchar, 256> lut;
    for (int v = 0; v < 256; ++v)
        lut[v] = uchar(std::clamp(int(std::lround(127.5 + (v - 127.5) * f)), 0, 255));
    return mapLut(b, lut, progress);
}

// `g` is in hundredths, so 100 changes nothing and larger values brighten: 200 takes 64 to 255 *
// sqrt(64 / 255) = 128. Black and white stay fixed. Zero is refused because it is divided by.
ImageBitmap gamma(const ImageBitmap &b, int g, const Progress &progress)
{
    if (g <= 0)
        return {};
    std::array<uchar, 256> lut;
    for (int v = 0; v < 256; ++v)
        lut[v] =
            uchar(std::clamp(int(std::lround(255.0 * std::pow(v / 255.0, 100.0 / g))), 0, 255));
    return mapLut(b, lut, progress);
}

ImageBitmap hue(const ImageBitmap &b, int degrees, const Progress &progress)
{
    return mapColors(
        b,
        [degrees](QRgb c) {
            QColor q = QColor::fromRgb(c);
            int h, s, v;
            q.getHsv(&h, &s, &v);
            // Greys have no hue, which Qt reports as -1. They are returned as they are, since
            // adding degrees to -1 would pass for a real angle.
            if (h < 0)
                return c;
            // The second modulo brings negative sums back into range: 10 - 30 = -20 becomes 340.
            h = ((h + degrees) % 360 + 360) % 360;
            return QColor::fromHsv(h, s, v).rgb();
        },
        progress);
}

// Scales the HSL saturation in thousandths: -1000 removes the colour and 1000 doubles it, up to
// 255. Greys have saturation 0 and so stay grey at any setting.
ImageBitmap saturation(const ImageBitmap &b, int change, const Progress &progress)
{
    change = std::clamp(change, -1000, 1000);
    return mapColors(
        b,
        [change](QRgb c) {
            QColor q = QColor::fromRgb(c);
            int h, s, l;
            q.getHsl(&h, &s, &l);
            s = std::clamp(s * (1000 + change) / 1000, 0, 255);
            return QColor::fromHsl(h, s, l).rgb();
        },
        progress);
}

// Finds the lowest and highest level over the three channels together and spreads that range to 0
// to 255. Using one common range moves all channels by the same table instead of balancing each on
// its own.
ImageBitmap stretchIntensity(const ImageBitmap &b, const Progress &progress)
{
    int lo = 255, hi = 0;
    if (b.bits <= 8) {
        // Only the palette entries in use count.
        const QImage s = toIndexed8(b.image);
        QVector<bool> used(256, false);
        for (int y = 0; y < s.height(); ++y) {
            const uchar *p = s.constScanLine(y);
            for (int x = 0; x < s.width(); ++x)
                used[p[x]] = true;
        }
        const QList<QRgb> t = s.colorTable();
        for (int i = 0; i < t.size(); ++i)
            if (used[i])
                for (int v : {qRed(t[i]), qGreen(t[i]), qBlue(t[i])}) {
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
    } else {
        const QImage s = toRgb32(b.image);
        for (int y = 0; y < s.height(); ++y) {
            const QRgb *p = reinterpret_cast<const QRgb *>(s.constScanLine(y));
            for (int x = 0; x < s.width(); ++x)
                for (int v : {qRed(p[x]), qGreen(p[x]), qBlue(p[x])}) {
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
        }
    }
    // An image of a single level has no range to spread, and the division below would be by zero,
    // so it is returned unchanged.
    if (hi <= lo)
        return b;
    std::array<uchar, 256> lut;
    // With lo 50 and hi 200, level 125 becomes 75 * 255 / 150 = 127. The clamp is needed for
    // palette entries not in use, which may lie outside the range.
    for (int v = 0; v < 256; ++v)
        lut[v] = uchar(std::clamp((v - lo) * 255 / (hi - lo), 0, 255));
    return mapLut(b, lut, progress);
}

// Both limits are inclusive; pixels whose luminance lies between them turn white and the others
// black. If `low` is above `high`, the whole image turns black. The depth stays that of the input.
ImageBitmap intensityDetect(const ImageBitmap &b, int low, int high, const Progress &progress)
{
    return mapColors(
        b,
        [low, high](QRgb c) {
            const int y = luminance(c);
            return y >= low && y <= high ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        },
        progress);
}

ImageBitmap fill(const ImageBitmap &b, const QColor &color)
{
    ImageBitmap o = b;
    o.image.detach();
    const QRgb c = fillOr(color).rgb();
    // A palette image can only be filled with an index, so the entry with the smallest sum of
    // channel differences is taken, the first one on a tie.
    if (b.bits <= 8) {
        const QList<QRgb> t = b.image.colorTable();
        int best = 0, bestD = INT_MAX;
        for (int i = 0; i < t.size(); ++i) {
            const int d = std::abs(qRed(t[i]) - qRed(c)) + std::abs(qGreen(t[i]) - qGreen(c)) +
                          std::abs(qBlue(t[i]) - qBlue(c));
            if (d < bestD) {
                bestD = d;
                best = i;
            }
        }
        o.image.fill(uint(best));
    } else {
        o.image.fill(QColor(c));
    }
    return o;
}

// Splits the image into 8-bit grey planes, one per channel, in the order of the `d` assignments
// below. Mode 1 gives four planes and the other modes three; a mode outside 0 to 4 gives an empty
// list, as does a stop through `progress`.
QList<ImageBitmap> separate(const ImageBitmap &b, int mode, const Progress &progress)
{
    if (mode < 0 || mode > 4)
        return {};
    const int count = mode == 1 ? 4 : 3;
    QList<QRgb> greys;
    for (int i = 0; i < 256; ++i)
        greys.append(qRgb(i, i, i));
    QList<QImage> planes;
    for (int i = 0; i < count; ++i) {
        QImage p(b.width(), b.height(), QImage::Format_Indexed8);
        if (p.isNull())
            return {};
        p.setColorTable(greys);
        planes.append(p);
    }
    const QImage s = toRgb32(b.image);
    for (int y = 0; y < s.height(); ++y) {
        if (!tick(progress, y, s.height()))
            return {};
        const QRgb *sp = reinterpret_cast<const QRgb *>(s.constScanLine(y));
        // Only the first `count` row pointers are set; the fourth one is written through in mode 1
        // alone, where `count` is 4.
        uchar *d[4];
        for (int i = 0; i < count; ++i)
            d[i] = planes[i].scanLine(y);
        for (int x = 0; x < s.width(); ++x) {
            const int r = qRed(sp[x]), g = qGreen(sp[x]), bl = qBlue(sp[x]);
            switch (mode) {
            case 0:
                d[0][x] = uchar(bl);
                d[1][x] = uchar(g);
                d[2][x] = uchar(r);
                break;
            case 1: {
                // The part common to all three inks moves to black. Colour (200, 100, 50) gives
                // inks 55, 155 and 205 with k = 55, and so planes 0, 100, 150 and 55.
                const int c = 255 - r, m = 255 - g, ye = 255 - bl, k = std::min({c, m, ye});
                d[0][x] = uchar(c - k);
                d[1][x] = uchar(m - k);
                d[2][x] = uchar(ye - k);
                d[3][x] = uchar(k);
                break;
            }
            case 2: {
                int h, sa, v;
                QColor::fromRgb(sp[x]).getHsv(&h, &sa, &v);
                // The hue of 0 to 359 is scaled to a byte, so 180 becomes 127. Greys have hue -1
                // and are stored as 0, the same as red.
                d[0][x] = uchar(h < 0 ? 0 : h * 255 / 359);
                d[1][x] = uchar(sa);
                d[2][x] = uchar(v);
                break;
            }
            case 3: {
                int h, sa, l;
                QColor::fromRgb(sp[x]).getHsl(&h, &sa, &l);
                d[0][x] = uchar(h < 0 ? 0 : h * 255 / 359);
                // Note the order in this mode: lightness is the second plane and saturation the
                // third.
                d[1][x] = uchar(l);
                d[2][x] = uchar(sa);
                break;
            }
            default:
                d[0][x] = uchar(255 - r);
                d[1][x] = uchar(255 - g);
                d[2][x] = uchar(255 - bl);
                break;
            }
        }
    }
    QList<ImageBitmap> out;
    for (const QImage &p : planes) {
        ImageBitmap pb;
        pb.bits = 8;
        pb.image = p;
        out.append(pb);
    }
    return out;
}

// Blends a rectangle of `src` into a copy of `dst`, channel by channel. `flags` packs four
// choices: bits 0-3 change the source value first, bits 4-7 the destination value, bits 8-11 pick
// the operation and 0x1000 inverts the result. The result has the depth of `dst`.
ImageBitmap combine(const ImageBitmap &dst, int x, int y, int w, int h, const ImageBitmap &src,
                    int sx, int sy, int flags)
{
    // Clip the rectangle to both images.
    if (sx < 0) {
        // `sx` is negative here, so this moves the target to the right and narrows the width by
        // the same amount: with sx = -10 the target starts 10 further on and is 10 narrower. The
        // source corner is clipped before the target corner, whose correction can only raise `sx`
        // and `sy` again.
        x -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        y -= sy;
        h += sy;
        sy = 0;
    }
    if (x < 0) {
        sx -= x;
        w += x;
        x = 0;
    }
    if (y < 0) {
        sy -= y;
        h += y;
        y = 0;
    }
    w = std::min({w, dst.width() - x, src.width() - sx});
    h = std::min({h, dst.height() - y, src.height() - sy});
    // Nothing is left to blend when the rectangles do not meet, and `dst` is returned unchanged.
    if (w <= 0 || h <= 0)
        return dst;
    const int srcMod = flags & 0x0F, dstMod = flags & 0xF0, op = flags & 0xF00;
    auto modify = [](int v, int mod) {
        switch (mod) {
        case 1:
            return 255 - v;
        case 2:
            return 0;
        case 3:
            return 255;
        default:
            return v;
        }
    };
    auto apply = [&](int s, int d) {
        s = modify(s, srcMod);
        // The destination choice sits four bits higher, so it is shifted down to use the same
        // numbers as the source choice.
        d = modify(d, dstMod >> 4);
        int r;
        switch (op) {
        case 0x000:
            r = s & d;
            break;
        case 0x100:
            r = s | d;
            break;
        case 0x200:
            r = s ^ d;
            break;
        case 0x300:
            r = s + d;
            break;
        case 0x400:
            // The two subtractions differ in direction: 0x400 takes the source from the
            // destination, 0x500 the destination from the source. Negative results end at 0
            // through the clamp.
            r = d - s;
            break;
        case 0x500:
            r = s - d;
            break;
        case 0x600:
            r = s * d / 255;
            break;
        case 0x900:
            r = (s + d) / 2;
            break;
        case 0xA00:
            r = std::min(s, d);
            break;
        case 0xB00:
            r = std::max(s, d);
            break;
        default:
            // Operation values without a case of their own give the source value, after its own
            // change.
            r = s;
            break;
        }
        if (flags & 0x1000)
            r = 255 - r;
        return std::clamp(r, 0, 255);
    };
    // Palette images with the same palette, where the result is the source pixel: copy indexes,
    // so the copy keeps them exactly.
    if (dst.bits <= 8 && src.bits <= 8 && dst.image.colorTable() == src.image.colorTable() &&
        srcMod == 0 && (op == 0x300 || op == 0x100) && (dstMod == 0x20 || dstMod == 0x00) &&
        !(flags & 0x1000)) {
        QImage d = toIndexed8(dst.image);
        d.detach();
        const QImage s = toIndexed8(src.image);
        const QList<QRgb> t = d.colorTable();
        for (int j = 0; j < h; ++j) {
            const uchar *sp = s.constScanLine(sy + j) + sx;
            uchar *dp = d.scanLine(y + j) + x;
            for (int i = 0; i < w; ++i) {
                // With 0x20 the destination counts as 0, and adding or or-ing to 0 gives the
                // source; a black destination pixel comes to the same. The index can then be
                // copied as it is.
                if (dstMod == 0x20 || (t.value(dp[i]) & 0xffffff) == 0)
                    dp[i] = sp[i];
                else if ((t.value(sp[i]) & 0xffffff) != 0) {
                    const QRgb a = t.value(sp[i]), c = t.value(dp[i]);
                    const QRgb r = qRgb(apply(qRed(a), qRed(c)), apply(qGreen(a), qGreen(c)),
                                        apply(qBlue(a), qBlue(c)));
                    int best = 0, bestD = INT_MAX;
                    for (int k = 0; k < t.size(); ++k) {
                        const int dd = std::abs(qRed(t[k]) - qRed(r)) +
                                       std::abs(qGreen(t[k]) - qGreen(r)) +
                                       std::abs(qBlue(t[k]) - qBlue(r));
                        if (dd < bestD) {
                            bestD = dd;
                            best = k;
                        }
                    }
                    dp[i] = uchar(best);
                }
            }
        }
        ImageBitmap out;
        out.bits = dst.bits;
        out.image = dst.bits == 1 ? packMono(d, t) : d;
        return out;
    }
    QImage d = toRgb32(dst.image);
    // Gives the working image pixels of its own, so that blending in place cannot reach the
    // caller's `dst`.
    d.detach();
    const QImage s = toRgb32(src.image);
    for (int j = 0; j < h; ++j) {
        const QRgb *sp = reinterpret_cast<const QRgb *>(s.constScanLine(sy + j)) + sx;
        QRgb *dp = reinterpret_cast<QRgb *>(d.scanLine(y + j)) + x;
        for (int i = 0; i < w; ++i)
            dp[i] = qRgb(apply(qRed(sp[i]), qRed(dp[i])), apply(qGreen(sp[i]), qGreen(dp[i])),
                         apply(qBlue(sp[i]), qBlue(dp[i])));
    }
    return restoreDepth(d, dst);
}

} // namespace image::ops
