#pragma once
// TIFF pages written and bilevel TIFF pages read straight through libtiff, in memory: every TIFF
// save format of the control (uncompressed, CCITT RLE, group 3 one- and two-dimensional, group 4,
// JPEG with its chroma subsampling), and a page appended to an existing file without touching
// the pages already in it. Pages of other kinds are read by the imaging library.

#include "platform/image/ImageBitmap.h"

#include <QByteArray>
#include <QImage>

namespace image
{

// How a page is written.
struct TiffPageOptions {
    int compression = 1; // libtiff COMPRESSION_*: 1 none, 2 CCITT RLE, 3 group 3, 4 group 4, 7 JPEG
    bool twoD = false;   // group 3 with two-dimensional coding
    int jpegQuality = 75;   // 1..100
    int subH = 1, subV = 1; // JPEG chroma subsampling of colour pages
};

// Writes the bitmap as one TIFF page at `bits` per pixel (1, 4, 8, 16 or 24; the bitmap must
// already have that depth, 16 bits are written as 24). With `existing` non-empty the page is
// added after the pages of that file. Returns 0 or an error code; `out` is the whole file.
int writeTiffPage(const ImageBitmap &b, int bits, const TiffPageOptions &options,
                  const QByteArray &existing, QByteArray &out, const Progress &progress = {});

// A CALS type 1 raster file of a one-bit bitmap: the 2048-byte header of text records, then the
// page coded in CCITT group 4 (the darker colour black). Returns 0 or an error code.
int writeCalsPage(const ImageBitmap &b, QByteArray &out, const Progress &progress = {});

// The result of decodeTiffBilevel for a page it leaves to the imaging library.
constexpr int kTiffNotHandled = -1;
// Decodes page `index` (0-based) when it is a bilevel page (one sample of one bit, black and
// white) into a one-bit bitmap with the palette black, white. Returns 0, an error code, or
// kTiffNotHandled for any other kind of page.
int decodeTiffBilevel(const QByteArray &data, int index, ImageBitmap &out, qint64 maxPixels,
                      const Progress &progress = {});

// The first page of a TIFF file, no smaller than `side` on its longer side, by a quick road for a
// thumbnail: the file's own reduced image of the page when it has one of that size, a JPEG-coded
// page scaled as it is decoded, or a page of 8-bit grey, palette or RGB samples in strips averaged
// straight to `side` from a few rows of every band. Null for pages of other kinds and for damaged
// ones (the caller then decodes the page whole).
QImage decodeTiffThumbnail(const QByteArray &data, int side);

} // namespace image
