#pragma once
// The first page of an image file decoded at a reduced size, for thumbnails: a JPEG page scaled by
// the JPEG library within its inverse transform, a bilevel TIFF page (group 3 or 4, scanned
// sheets) read row by row into grey blocks, another TIFF page from the file's own reduced image,
// scaled as it is decoded when JPEG-coded, or averaged straight to `side` from a few rows of every
// band; a PNG, BMP or GIF page averaged down to the thumbnail's size as its rows are read
// (RasterReduced.h); any other page decoded whole. The result is no smaller
// than `side` on its longer side unless the page itself is; the caller scales it the rest of the
// way. Null when the file is not an image that the control reads.

#include <QImage>
#include <QString>

namespace image
{

QImage loadReduced(const QString &file, int side);

// The same page by the quick roads alone (the JPEG, TIFF, PNG, BMP and GIF pages above), safe to
// call on any thread: the image loadReduced gives for such a page, null for any other file (only
// its first bytes read; nothing but a regular file is read at all, and opening never waits) and
// for a page that needs the imaging library or fails.
QImage loadReducedQuick(const QString &file, int side);

} // namespace image
