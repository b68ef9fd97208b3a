#pragma once
// PCX pages written by us, so that 1-, 4-, 8- and 24-bit images keep their depth and palette,
// and DCX files (multi-page PCX) built page by page.

#include "platform/image/ImageBitmap.h"

#include <QByteArray>

namespace image
{

// One PCX image of the bitmap at its own depth (1, 4, 8 or 24 bits).
QByteArray encodePcx(const ImageBitmap &b);
// A DCX file holding the given PCX pages in order. Empty when there are too many pages.
QByteArray buildDcx(const QList<QByteArray> &pages);
// The PCX pages of a DCX file, or the file itself when it is a single PCX image. False when the
// data is neither. The pages hold their own bytes: they outlive `data`.
bool splitPcxPages(const QByteArray &data, QList<QByteArray> &pages);
// Page `index` (from 0) of a DCX file, a copy of its own bytes; empty when there is no such page.
QByteArray dcxPage(const QByteArray &data, int index);

constexpr int kMaxDcxPages = 1023;

} // namespace image

namespace image
{
// Decodes one PCX image at its stored depth (1, 2/4, 8 bits with palette; 24 bits). Returns 0 or
// an error code.
int decodePcx(const QByteArray &data, ImageBitmap &out);
} // namespace image
