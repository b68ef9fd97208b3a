#pragma once
// The image an imaging control holds: pixels with their bits per pixel as loaded. 1-bit images
// are QImage::Format_Mono with their two-colour palette, 4- and 8-bit images Format_Indexed8
// with their palette (at most 16 or 256 entries), 16-bit images Format_RGB555, 24- and 32-bit
// images Format_RGB32. Copies are cheap and independent (copy on write).

#include <QImage>
#include <QList>
#include <functional>

namespace image
{

struct ImageBitmap {
    QImage image;
    int bits = 0;

    bool isNull() const { return image.isNull(); }
    explicit operator bool() const { return !image.isNull(); }
    int width() const { return image.width(); }
    int height() const { return image.height(); }
    QList<QRgb> palette() const { return bits <= 8 ? image.colorTable() : QList<QRgb>(); }
};

// Called with the percentage done; returning false stops the work.
using Progress = std::function<bool(int percent)>;

// Dithering methods of a colour reduction.
enum Dither {
    DitherNone = 0,
    DitherFloydSteinberg = 1,
    DitherStucki = 2,
    DitherBurkes = 3,
    DitherSierra = 4,
    DitherStevensonArce = 5,
    DitherJarvis = 6,
    DitherOrdered = 7,
};

// Palette choices of a colour reduction.
enum PaletteFlags {
    PaletteFixed = 1,
    PaletteOptimized = 2,
    PaletteByteOrderBgr = 4, // for 16 bits and more: byte order only, no palette
    PaletteIdentity = 8,
};

// A bitmap of the given depth made from a QImage of any format (palettes are kept for 1, 4 and
// 8 bits when the image already has one that fits; otherwise the image is reduced with a fixed
// palette and no dithering).
ImageBitmap makeBitmap(const QImage &img, int bits);
// A blank bitmap (every pixel index 0, black) with the standard palette of its depth.
ImageBitmap blankBitmap(int width, int height, int bits);
// The image as 32-bit RGB (a shared copy when it already is).
QImage toRgb32(const QImage &img);
// The image as 8-bit indexes with its colour table (1-bit images are unpacked).
QImage toIndexed8(const QImage &img);
// Packs an 8-bit index image whose indexes are 0 or 1 into a 1-bit image with `table`.
QImage packMono(const QImage &indexed8, const QList<QRgb> &table);

// The fixed palette of a depth (1: black and white; 4: the 16 standard colours; 8: a colour
// cube with a grey ramp).
QList<QRgb> fixedPalette(int bits);
// A palette of at most `colors` entries chosen for the image.
QList<QRgb> optimizedPalette(const QImage &rgb32, int colors);
// Maps a 32-bit image onto `palette` with the dithering method. Returns a null image when
// stopped through `progress`.
QImage quantize(const QImage &rgb32, const QList<QRgb> &palette, int method,
                const Progress &progress = {});
// Changes the bits per pixel (1, 4, 8, 16, 24, 32). Returns a null bitmap when stopped.
ImageBitmap convertBits(const ImageBitmap &src, int bits, int paletteFlags, int dither, int colors,
                        const Progress &progress = {});
// Puts each pixel of a 32-bit image back onto the palette of `like` without dithering, keeping
// its depth; images of 16 bits or more are converted to the depth of `like`.
ImageBitmap restoreDepth(const QImage &rgb32, const ImageBitmap &like);

// Size in bytes of the bitmap in memory, as a device-independent bitmap would hold it
// (rows padded to four bytes).
qint64 memorySize(int width, int height, int bits);

} // namespace image

namespace image
{
// A bitmap from raw rows (as a scanner delivers them): 1 bit, eight pixels a byte with the first
// in the highest bit and a set bit white; 8 bits grey; 24 bits red, green, blue. Null when the
// data is too short.
ImageBitmap bitmapFromRaw(int width, int height, int bits, int bytesPerLine, const QByteArray &data,
                          double xdpi = 0, double ydpi = 0);
} // namespace image
