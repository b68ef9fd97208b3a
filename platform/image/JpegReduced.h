#pragma once
// A JPEG page decoded at a fraction of its size by the JPEG library itself, which scales within
// its inverse transform: far quicker than decoding the whole page and shrinking it.

#include "platform/image/ImageBitmap.h"

#include <QByteArray>

namespace image
{

// The page of `data` (`width` x `height` pixels) decoded at 1/`denominator` of its size, rounded
// up: 24 bits for colour, 8-bit grey for one-component pages. Null when the data cannot be
// decoded this way (the caller then decodes it whole).
ImageBitmap decodeJpegReduced(const QByteArray &data, int width, int height, int denominator);

} // namespace image
