#pragma once
// Passing images between the imaging library and our bitmaps, and decoding/encoding through it.
// Every failure comes back as one of the control's error codes.

#include "platform/image/ImageBitmap.h"

#include <QByteArray>

namespace Magick
{
class Image;
}

namespace image
{

// Our bitmap of a decoded image, with the bits per pixel it was stored with.
ImageBitmap fromMagick(Magick::Image &img);
// The library's image of our bitmap (palette images become palette images).
Magick::Image toMagick(const ImageBitmap &b);
// A palette of at most `colors` entries chosen by the library for the image.
QList<QRgb> magickPalette(const QImage &rgb32, int colors);

// Decodes page `index` (0-based) of `data` with the coder. Returns 0 or an error code.
int decodeImage(const QByteArray &data, const char *coder, int index, ImageBitmap &out,
                const Progress &progress);
// Reads the size of page `index` without decoding its pixels. Returns 0 or an error code.
int pingImage(const QByteArray &data, const char *coder, int index, int &width, int &height,
              int &bits, int &pages);
// Maps an exception of the library to an error code.
int errorCodeOf(const std::exception &e);

// Makes the library report progress of work on `img` (through the image or its read options).
void attachProgress(Magick::Image &img, const Progress *progress);
void detachProgress(Magick::Image &img);

} // namespace image
