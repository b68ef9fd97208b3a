#pragma once
// The processing operations of the imaging control. Each takes the bitmap and returns a new one
// (a null bitmap when stopped through `progress`), so a stopped or failed operation leaves the
// control's image as it was. Colour operations on palette images change the palette, so the
// image keeps its depth; geometry operations keep the depth and palette as well.

#include "platform/image/ImageBitmap.h"

#include <QColor>

namespace image::ops
{

ImageBitmap flip(const ImageBitmap &b);    // top to bottom
ImageBitmap reverse(const ImageBitmap &b); // left to right
// Clockwise by hundredths of a degree; `resize` grows the image to hold all of it, otherwise
// the image keeps its own size around its middle (what falls outside is cut). Uncovered areas
// take `fill`.
ImageBitmap rotate(const ImageBitmap &b, int hundredths, bool resize, const QColor &fill,
                   const Progress &progress);
// Shear by hundredths of a degree (-4500 to 4500), horizontally or vertically.
ImageBitmap shear(const ImageBitmap &b, int hundredths, bool horizontal, const QColor &fill,
                  const Progress &progress);
// Straightens a scanned page; the size stays.
ImageBitmap deskew(const ImageBitmap &b, const Progress &progress);
// New size; flags 0 repeats or drops pixels, other flags resample (one-bit images keep every
// black detail).
ImageBitmap resize(const ImageBitmap &b, int width, int height, int flags,
                   const Progress &progress);
ImageBitmap grayscale(const ImageBitmap &b, const Progress &progress);
ImageBitmap invert(const ImageBitmap &b, const Progress &progress);
ImageBitmap intensity(const ImageBitmap &b, int change, const Progress &progress);  // -1000..1000
ImageBitmap contrast(const ImageBitmap &b, int change, const Progress &progress);   // -1000..1000
ImageBitmap hue(const ImageBitmap &b, int degrees, const Progress &progress);       // -360..360
ImageBitmap saturation(const ImageBitmap &b, int change, const Progress &progress); // -1000..1000
ImageBitmap gamma(const ImageBitmap &b, int gamma, const Progress &progress);       // 100 = 1.0
ImageBitmap stretchIntensity(const ImageBitmap &b, const Progress &progress);
ImageBitmap intensityDetect(const ImageBitmap &b, int low, int high, const Progress &progress);
ImageBitmap fill(const ImageBitmap &b, const QColor &color);
// The colour planes of a separation: 0 RGB (blue, green, red), 1 CMYK, 2 HSV, 3 HLS, 4 CMY;
// each an 8-bit grey image. Empty for an unknown mode.
QList<ImageBitmap> separate(const ImageBitmap &b, int mode, const Progress &progress);
// Combines the source rectangle at (sx, sy) into the destination rectangle (x, y, w, h) of `dst`
// with the operation of `flags` (source and destination modifiers in the low bytes, the operation
// in the third nibble: 0x000 AND, 0x100 OR, 0x200 XOR, 0x300 ADD, 0x400 destination minus source,
// 0x500 source minus destination, 0x600 multiply, 0x900 average, 0xA00 minimum, 0xB00 maximum).
ImageBitmap combine(const ImageBitmap &dst, int x, int y, int w, int h, const ImageBitmap &src,
                    int sx, int sy, int flags);

} // namespace image::ops
