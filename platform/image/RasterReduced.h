#pragma once
// PNG, BMP and GIF pages decoded for a thumbnail without the imaging library, safe on any thread:
// the PNG library's rows and a BMP's own rows averaged straight down to the thumbnail as they are
// read (AreaReducer), so no full-size page is held; a GIF's first frame decoded by our own reader
// into its colour indices, then averaged the same way. The
// pixels are those the imaging control loads (transparent parts on white, as on paper; 16-bit
// samples rounded to 8), so the thumbnail is the one a whole decode gives, up to rounding.
//
// Each gives the page at the thumbnail's own size (thumbnailSize) when its longer side exceeds
// `side`, else at its own size; null when the road does not take the file (another kind, a
// damaged or truncated one, a page past `maxPixels`): the caller then leaves it to the imaging
// library, which decides as it always did.

#include <QByteArray>
#include <QImage>

namespace image
{

QImage decodePngThumbnail(const QByteArray &data, int side, qint64 maxPixels);
// Uncompressed pages of 1, 4, 8 or 24 bits a pixel with the usual (40 bytes or longer) header.
QImage decodeBmpThumbnail(const QByteArray &data, int side, qint64 maxPixels);
// The first frame, when it covers the whole logical screen (interlaced or not).
QImage decodeGifThumbnail(const QByteArray &data, int side, qint64 maxPixels);

} // namespace image
