/*
 * Moves pixels between bit depths. The centre is quantize, which maps a colour image onto a
 * palette through a PaletteMatcher, either directly, with an ordered threshold pattern, or by
 * spreading each pixel's error over its neighbours. makeBitmap, convertBits and restoreDepth
 * choose a palette, call quantize where colours must be reduced, and pass 1-bit results on to
 * packMono, since quantize itself writes one byte per pixel. A null image or bitmap stands for
 * failure or a stop asked through the progress callback, so callers test for null before using a
 * result.
 */
#include "platform/image/ImageBitmap.h"

#include "platform/image/MagickBridge.h"

#include <QVector>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace image
{
namespace
{

// Squared distance with green weighted most and blue least. The largest value, black against
// white, is 255 * 255 * 9 = 585225, so an int holds it easily.
int dist2(QRgb a, QRgb b)
{
    const int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
    return dr * dr * 3 + dg * dg * 4 + db * db * 2;
}

// Nearest palette entry, with a cache on 6 bits per channel and a direct table for grey ramps.
class PaletteMatcher
{
public:
    explicit PaletteMatcher(const QList<QRgb> &pal) : pal_(pal)
    {
        // The empty test is needed because all_of is true for an empty range, which would mark a
        // palette without entries as grey.
        grey_ = !pal.isEmpty() && std::all_of(pal.begin(), pal.end(), [](QRgb c) {
            return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
        });
        if (grey_) {
            greyTable_.resize(256);
            // Each of the 256 grey levels is searched once here, so match needs just one table
            // read per pixel for a grey palette. Black and white counts as grey too.
            for (int v = 0; v < 256; ++v)
                greyTable_[v] = uchar(exact(qRgb(v, v, v)));
        } else if (pal.size() > 16) {
            // One slot for each colour cell of 64 * 64 * 64; -1 marks a cell not searched yet.
            // Palettes of 16 entries or fewer skip the cache and are searched in full for each
            // pixel.
            cache_.fill(-1, 64 * 64 * 64);
        }
    }
    int match(int r, int g, int b)
    {
        // The weights 77, 150 and 29 add up to 256, so the shift by 8 divides by their sum and 128
        // rounds to nearest. Pure red gives (255 * 77 + 128) >> 8 = 77, and white gives 255, the
        // last slot of the table.
        if (grey_)
            return greyTable_[(r * 77 + g * 150 + b * 29 + 128) >> 8];
        if (cache_.isEmpty())
            return exact(qRgb(r, g, b));
        const int key = (r >> 2) << 12 | (g >> 2) << 6 | (b >> 2);
        short &c = cache_[key];
        // The search uses the middle of the cell, not the colour that happened to come first, so
        // the answer does not depend on pixel order. Red values 200 to 203 share a cell and are
        // all searched as 202.
        if (c < 0)
            c = short(exact(qRgb((r & ~3) | 2, (g & ~3) | 2, (b & ~3) | 2)));
        return c;
    }
    int exact(QRgb c) const
    {
        // Linear search. The strict comparison lets the first of several equal entries win, and an
        // exact hit ends the loop early. An empty palette yields 0.
        int best = 0, bestD = INT_MAX;
        for (int i = 0; i < pal_.size(); ++i) {
            const int d = dist2(c, pal_[i]);
            if (d < bestD) {
                bestD = d;
                best = i;
                if (d == 0)
                    break;
            }
        }
        return best;
    }

private:
    QList<QRgb> pal_;
    bool grey_ = false;
    QVector<uchar> greyTable_;
    QVector<short> cache_;
};

// One share of a pixel's error: it goes to the pixel dx columns and dy rows away, as w parts of
// the kernel's divisor. Targets must lie ahead in scan order (dy above 0, or dy 0 with dx above
// 0), because a pixel already written cannot take any more error.
struct Tap {
    int dx, dy, w;
};
struct Kernel {
    QList<Tap> taps;
    int divisor;
};

// In each of these kernels the weights add up to the divisor, so the whole error is handed on: 7 +
// 3 + 5 + 1 = 16 for the first. A new kernel should keep that sum, and its dx must stay within the
// padding that quantize allows at the row ends.
Kernel kernelFor(int method)
{
    switch (method) {
    case DitherFloydSteinberg:
        return {{{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}}, 16};
    case DitherJarvis:
        return {{{1, 0, 7},
                 {2, 0, 5},
                 {-2, 1, 3},
                 {-1, 1, 5},
                 {0, 1, 7},
                 {1, 1, 5},
                 {2, 1, 3},
                 {-2, 2, 1},
                 {-1, 2, 3},
                 {0, 2, 5},
                 {1, 2, 3},
                 {2, 2, 1}},
                48};
    case DitherStucki:
        return {{{1, 0, 8},
                 {2, 0, 4},
                 {-2, 1, 2},
                 {-1, 1, 4},
                 {0, 1, 8},
                 {1, 1, 4},
                 {2, 1, 2},
                 {-2, 2, 1},
                 {-1, 2, 2},
                 {0, 2, 4},
                 {1, 2, 2},
                 {2, 2, 1}},
                42};
    case DitherBurkes:
        return {{{1, 0, 8}, {2, 0, 4}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4}, {2, 1, 2}},
                32};
    case DitherSierra:
        return {{{1, 0, 5},
                 {2, 0, 3},
                 {-2, 1, 2},
                 {-1, 1, 4},
                 {0, 1, 5},
                 {1, 1, 4},
                 {2, 1, 2},
                 {-1, 2, 2},
                 {0, 2, 3},
                 {1, 2, 2}},
                32};
    case DitherStevensonArce:
        return {{{2, 0, 32},
                 {-3, 1, 12},
                 {-1, 1, 26},
                 {1, 1, 30},
                 {3, 1, 16},
                 {-2, 2, 12},
                 {0, 2, 26},
                 {2, 2, 12},
                 {-3, 3, 5},
                 {-1, 3, 12},
                 {1, 3, 12},
                 {3, 3, 5}},
                200};
    // No taps means no error is spread; the divisor is 1 so that dividing by it stays valid.
    default:
        return {{}, 1};
    }
}

// Holds each value from 0 to 63 once, with neighbours far apart, so that a flat area turns into an
// even mix of two palette entries.
const int kBayer8[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                           {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                           {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                           {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

// Returns false when the work should stop. An empty callback means go on, and the callback is
// asked on every 64th row only, to keep its cost low. Row 64 of 200 reports 32 percent.
bool tick(const Progress &p, int y, int h)
{
    if (!p || h <= 0)
        return true;
    if (y % 64 != 0 && y != h)
        return true;
    return p(int(qint64(y) * 100 / h));
}

// The table fits `bits` when it has at most 2^bits entries.
bool tableFits(const QImage &img, int bits)
{
    return img.colorCount() > 0 && img.colorCount() <= (1 << bits);
}

} // namespace

QImage toRgb32(const QImage &img)
{
    if (img.format() == QImage::Format_RGB32)
        return img;
    return img.convertToFormat(QImage::Format_RGB32);
}

QImage toIndexed8(const QImage &img)
{
    if (img.format() == QImage::Format_Indexed8)
        return img;
    // Unpacked by hand so that the indexes and the colour table carry over unchanged. Mono keeps
    // the first pixel in the highest bit and MonoLSB in the lowest: pixel 10 is in byte 1, at bit
    // 5 for Mono and bit 2 for MonoLSB.
    if (img.format() == QImage::Format_Mono || img.format() == QImage::Format_MonoLSB) {
        QImage out(img.size(), QImage::Format_Indexed8);
        out.setColorTable(img.colorTable());
        out.setDotsPerMeterX(img.dotsPerMeterX());
        out.setDotsPerMeterY(img.dotsPerMeterY());
        const bool msb = img.format() == QImage::Format_Mono;
        for (int y = 0; y < img.height(); ++y) {
            const uchar *s = img.constScanLine(y);
            uchar *d = out.scanLine(y);
            for (int x = 0; x < img.width(); ++x)
                d[x] = msb ? (s[x >> 3] >> (7 - (x & 7))) & 1 : (s[x >> 3] >> (x & 7)) & 1;
        }
        return out;
    }
    return img.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
}

QImage packMono(const QImage &idx, const QList<QRgb> &table)
{
    QImage out(idx.size(), QImage::Format_Mono);
    QList<QRgb> t = table;
    // A 1-bit image needs two colours. An empty table becomes black and white, and a table of one
    // colour gets white as its second.
    while (t.size() < 2)
        t.append(t.isEmpty() ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    t.resize(2);
    out.setColorTable(t);
    out.setDotsPerMeterX(idx.dotsPerMeterX());
    out.setDotsPerMeterY(idx.dotsPerMeterY());
    for (int y = 0; y < idx.height(); ++y) {
        const uchar *s = idx.constScanLine(y);
        uchar *d = out.scanLine(y);
        // The loop below only sets bits, and a new QImage holds undefined bytes, so each row,
        // padding included, is cleared first.
        std::memset(d, 0, size_t(out.bytesPerLine()));
        // Only the lowest bit of each index counts. Pixel 10 sets mask 0x80 >> 2 = 0x20 in byte 1.
        for (int x = 0; x < idx.width(); ++x)
            if (s[x] & 1)
                d[x >> 3] |= uchar(0x80 >> (x & 7));
    }
    return out;
}

QList<QRgb> fixedPalette(int bits)
{
    QList<QRgb> p;
    if (bits <= 1)
        return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    if (bits <= 4) {
        return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
                qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
                qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
                qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    }
    // Six levels per channel, 0 to 255 in steps of 51, with blue running fastest: levels (r, g, b)
    // land at index 36r + 6g + b. Index 0 is black here as in the smaller palettes, and
    // blankBitmap relies on that.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p.append(qRgb(r * 51, g * 51, b * 51));
    // 40 greys bring the 216 cube colours to exactly 256. They run from 6 (255 / 41) to 248 (40 *
    // 255 / 41), leaving out black and white, which the cube already has.
    for (int i = 1; i <= 40; ++i) {
        const int v = i * 255 / 41;
        p.append(qRgb(v, v, v));
    }
    return p;
}

QList<QRgb> optimizedPalette(const QImage &rgb32, int colors)
{
    colors = std::clamp(colors, 2, 256);
    // Two colours are plain black and white, whatever the image contains.
    if (colors == 2)
        return fixedPalette(1);
    return magickPalette(rgb32, colors);
}

// The palette needs 1 to 256 entries: an index is stored in one byte, and error diffusion reads
// the chosen entry back. The method picks one of three loops, and each asks tick before a row and
// gives up with a null image when told to stop.
QImage quantize(const QImage &src, const QList<QRgb> &palette, int method, const Progress &progress)
{
    const QImage rgb = toRgb32(src);
    const int w = rgb.width(), h = rgb.height();
    QImage out(w, h, QImage::Format_Indexed8);
    out.setColorTable(palette);
    out.setDotsPerMeterX(rgb.dotsPerMeterX());
    out.setDotsPerMeterY(rgb.dotsPerMeterY());
    PaletteMatcher m(palette);
    // A method number outside the known range is treated as no dithering.
    if (method == DitherNone || method < 0 || method > DitherOrdered) {
        for (int y = 0; y < h; ++y) {
            if (!tick(progress, y, h))
                return {};
            const QRgb *s = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
            uchar *d = out.scanLine(y);
            for (int x = 0; x < w; ++x)
                d[x] = uchar(m.match(qRed(s[x]), qGreen(s[x]), qBlue(s[x])));
        }
        return out;
    }
    if (method == DitherOrdered) {
        // The threshold offset spreads over the palette's typical step.
        const int step = palette.size() <= 2 ? 255 : palette.size() <= 16 ? 128 : 51;
        for (int y = 0; y < h; ++y) {
            if (!tick(progress, y, h))
                return {};
            const QRgb *s = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
            uchar *d = out.scanLine(y);
            for (int x = 0; x < w; ++x) {
                // Centres the pattern around zero and scales it to the step. With step 255 the
                // offset runs from -63 * 255 / 128 = -125 to +125, with step 51 from -25 to +25.
                // The same offset goes to all three channels, so the pattern shifts brightness and
                // not hue.
                const int o = (kBayer8[y & 7][x & 7] * 2 - 63) * step / 128;
                d[x] = uchar(m.match(std::clamp(qRed(s[x]) + o, 0, 255),
                                     std::clamp(qGreen(s[x]) + o, 0, 255),
                                     std::clamp(qBlue(s[x]) + o, 0, 255)));
            }
        }
        return out;
    }
    // Error diffusion with the method's kernel; rows of error kept for the kernel's depth.
    const Kernel k = kernelFor(method);
    int depth = 1;
    for (const Tap &t : k.taps)
        depth = std::max(depth, t.dy + 1);
    // Four spare cells at each end of a row; the kernels reach three columns at most.
    const int pad = 4, stride = w + 2 * pad;
    QVector<int> err(3 * stride * depth, 0);
    // The error rows form a ring: row y + dy lives in slot (y + dy) % depth, so memory grows with
    // the kernel's depth and not with the image height.
    auto row = [&](int dy, int y) { return err.data() + ((y + dy) % depth) * 3 * stride; };
    for (int y = 0; y < h; ++y) {
        if (!tick(progress, y, h))
            return {};
        const QRgb *s = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        uchar *d = out.scanLine(y);
        int *cur = row(0, y);
        for (int x = 0; x < w; ++x) {
            int *e = cur + (x + pad) * 3;
            // The buffer holds error times weight, and the division is done once, on reading, so
            // small shares are not rounded away one by one. An error of 100 with weight 7 of 16 is
            // stored as 700 and read as 43.
            const int r = std::clamp(qRed(s[x]) + e[0] / k.divisor, 0, 255);
            const int g = std::clamp(qGreen(s[x]) + e[1] / k.divisor, 0, 255);
            const int b = std::clamp(qBlue(s[x]) + e[2] / k.divisor, 0, 255);
            const int i = m.match(r, g, b);
            d[x] = uchar(i);
            const QRgb c = palette[i];
            // The error is measured from the clamped value, which keeps it within -255 to 255 and
            // stops it from building up where the palette cannot reach a colour.
            const int er = r - qRed(c), eg = g - qGreen(c), eb = b - qBlue(c);
            for (const Tap &t : k.taps) {
                const int xx = x + t.dx;
                // Shares that fall outside the image are dropped.
                if (xx < 0 || xx >= w || y + t.dy >= h)
                    continue;
                int *te = row(t.dy, y) + (xx + pad) * 3;
                te[0] += er * t.w;
                te[1] += eg * t.w;
                te[2] += eb * t.w;
            }
        }
        // This slot next serves as row y + depth, so it must be empty before that row's first
        // error arrives.
        std::fill(cur, cur + 3 * stride, 0);
    }
    return out;
}

ImageBitmap makeBitmap(const QImage &img, int bits)
{
    ImageBitmap b;
    b.bits = bits;
    // Returns a fresh bitmap and not b, whose depth is already set.
    if (img.isNull())
        return {};
    switch (bits) {
    case 1:
        // Three ways to 1 bit: a two-colour Mono image is kept as it is, other images with one or
        // two palette entries are repacked with their own colours, and the rest is mapped to black
        // and white.
        if (img.format() == QImage::Format_Mono && img.colorCount() == 2) {
            b.image = img;
        } else if (tableFits(img, 1)) {
            b.image = packMono(toIndexed8(img), img.colorTable());
        } else {
            b.image = packMono(quantize(img, fixedPalette(1), DitherNone), fixedPalette(1));
        }
        break;
    case 4:
    case 8:
        if ((img.format() == QImage::Format_Indexed8 || img.format() == QImage::Format_Mono) &&
            tableFits(img, bits))
            b.image = toIndexed8(img);
        else
            b.image = quantize(img, fixedPalette(bits), DitherNone);
        break;
    case 16:
        b.image = img.convertToFormat(QImage::Format_RGB555);
        break;
    // Both depths use the same pixel format, so the bits field alone tells them apart.
    case 24:
    case 32:
        b.image = toRgb32(img);
        break;
    default:
        return {};
    }
    return b;
}

ImageBitmap blankBitmap(int width, int height, int bits)
{
    ImageBitmap b;
    b.bits = bits;
    switch (bits) {
    case 1:
        b.image = QImage(width, height, QImage::Format_Mono);
        b.image.setColorTable(fixedPalette(1));
        break;
    case 4:
    case 8:
        b.image = QImage(width, height, QImage::Format_Indexed8);
        b.image.setColorTable(fixedPalette(bits));
        break;
    case 16:
        b.image = QImage(width, height, QImage::Format_RGB555);
        break;
    case 24:
    case 32:
        b.image = QImage(width, height, QImage::Format_RGB32);
        break;
    default:
        return {};
    }
    if (b.image.isNull())
        return {};
    // fill takes a raw pixel value: for palette images that is index 0, for the others the colour
    // black.
    if (bits <= 8)
        b.image.fill(0);
    else
        b.image.fill(qRgb(0, 0, 0));
    return b;
}

ImageBitmap convertBits(const ImageBitmap &src, int bits, int paletteFlags, int dither, int colors,
                        const Progress &progress)
{
    // Depths of 16 and more have no palette, so the flags, dither and colour count have no effect
    // on them and progress is not called.
    ImageBitmap b;
    b.bits = bits;
    if (bits >= 16) {
        b.image =
            bits == 16 ? src.image.convertToFormat(QImage::Format_RGB555) : toRgb32(src.image);
        return b;
    }
    const QImage rgb = toRgb32(src.image);
    const int max = 1 << bits;
    QList<QRgb> pal;
    // The wanted count is cut to what the depth can index: 200 colours at 4 bits become 16, and 0
    // or less means as many as fit. Without this flag the fixed palette is used.
    if (paletteFlags & PaletteOptimized)
        pal = optimizedPalette(rgb, colors > 0 ? std::min(colors, max) : max);
    else
        pal = fixedPalette(bits);
    QImage q = quantize(rgb, pal, dither, progress);
    if (q.isNull())
        return {};
    b.image = bits == 1 ? packMono(q, pal) : q;
    return b;
}

ImageBitmap restoreDepth(const QImage &rgb32, const ImageBitmap &like)
{
    if (like.bits > 8)
        return makeBitmap(rgb32, like.bits);
    // Every pixel gets its index anew from its colour, so where the palette holds the same colour
    // twice the lower index comes back.
    const QList<QRgb> pal = like.image.colorTable();
    const QImage q = quantize(rgb32, pal, DitherNone);
    ImageBitmap b;
    b.bits = like.bits;
    b.image = like.bits == 1 ? packMono(q, pal) : q;
    return b;
}

qint64 memorySize(int width, int height, int bits)
{
    // Widened to 64 bits before multiplying. A row of 10 pixels at 24 bits has 240 bits, rounded
    // up to 8 words, 32 bytes. Header and palette are not counted.
    const qint64 stride = ((qint64(width) * bits + 31) / 32) * 4;
    return stride * height;
}

} // namespace image

namespace image
{

ImageBitmap bitmapFromRaw(int width, int height, int bits, int bytesPerLine, const QByteArray &data,
                          double xdpi, double ydpi)
{
    // All rows must be present in full; the product is formed in 64 bits so that a large claimed
    // size cannot wrap past the test.
    if (width <= 0 || height <= 0 || bytesPerLine <= 0 ||
        qint64(bytesPerLine) * height > data.size())
        return {};
    ImageBitmap b;
    b.bits = bits;
    if (bits == 1) {
        // Source rows may be longer than the pixels need, and QImage pads its own rows, so the
        // copy goes row by row and takes only the bytes in use: 2 for 10 pixels.
        if (bytesPerLine < (width + 7) / 8)
            return {};
        b.image = QImage(width, height, QImage::Format_Mono);
        b.image.setColorTable(fixedPalette(1));
        for (int y = 0; y < height; ++y)
            std::memcpy(b.image.scanLine(y), data.constData() + qsizetype(y) * bytesPerLine,
                        size_t((width + 7) / 8));
    } else if (bits == 8) {
        if (bytesPerLine < width)
            return {};
        b.image = QImage(width, height, QImage::Format_Indexed8);
        // Index and grey level are the same number, so the bytes are copied without change.
        QList<QRgb> greys;
        for (int i = 0; i < 256; ++i)
            greys.append(qRgb(i, i, i));
        b.image.setColorTable(greys);
        for (int y = 0; y < height; ++y)
            std::memcpy(b.image.scanLine(y), data.constData() + qsizetype(y) * bytesPerLine,
                        size_t(width));
    } else if (bits == 24) {
        if (bytesPerLine < width * 3)
            return {};
        b.image = QImage(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            const uchar *s =
                reinterpret_cast<const uchar *>(data.constData()) + qsizetype(y) * bytesPerLine;
            QRgb *d = reinterpret_cast<QRgb *>(b.image.scanLine(y));
            for (int x = 0; x < width; ++x)
                d[x] = qRgb(s[x * 3], s[x * 3 + 1], s[x * 3 + 2]);
        }
    } else {
        return {};
    }
    if (b.image.isNull())
        return {};
    // Dots per inch to dots per metre, rounded: 300 / 0.0254 gives 11811. Zero or less leaves the
    // default resolution of QImage.
    if (xdpi > 0)
        b.image.setDotsPerMeterX(int(xdpi / 0.0254 + 0.5));
    if (ydpi > 0)
        b.image.setDotsPerMeterY(int(ydpi / 0.0254 + 0.5));
    return b;
}

} // namespace image
