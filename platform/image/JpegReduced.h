#pragma once
// A JPEG page decoded at a fraction of its size by the JPEG library itself, which scales within
// its inverse transform: far quicker than decoding the whole page and shrinking it.

#include "platform/image/ImageBitmap.h"

#include <QByteArray>
#include <QImage>

#include <cstddef>

namespace image
{

// The page of `data` (`width` x `height` pixels) decoded at 1/`denominator` of its size, rounded
// up: 24 bits for colour, 8-bit grey for one-component pages. Null when the data cannot be
// decoded this way (the caller then decodes it whole).
ImageBitmap decodeJpegReduced(const QByteArray &data, int width, int height, int denominator);

// How the samples of a JPEG stream are coded when the stream itself does not say (a JPEG-coded
// TIFF page takes it from its photometric tag).
enum class JpegColour { AsMarked, Grey, YCbCr, Rgb };

// A JPEG stream decoded for a thumbnail at 1/`denominator` (1, 2, 4 or 8) of its size, rounded
// up, trading exactness the eye cannot see at that size for speed: the fast inverse transform, no
// smoothing of subsampled colour, and at 1/8 only the DC terms (the library then skips over the
// others without storing or transforming them). `tables`, when given, is an abbreviated stream
// holding the quantisation and Huffman tables the data relies on. Grey pages come back as
// Format_Grayscale8, colour ones as Format_RGB32; null when the stream is damaged or of a kind
// this road does not take (four components, more than 8 bits a sample).
QImage decodeJpegThumbnail(const uchar *data, size_t size, int denominator,
                           const uchar *tables = nullptr, size_t tablesSize = 0,
                           JpegColour colour = JpegColour::AsMarked);

} // namespace image
