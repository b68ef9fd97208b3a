// Image files that the image tests make: a 3-page TIFF whose pages differ in size and depth, a
// 1-bit G4 page, an 8-bit palette image and a 24-bit one.
#pragma once

#include "platform/image/ImageBitmap.h"
#include "platform/image/ImageControl.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <algorithm>

namespace immagini_prova
{

// A w x h image at `bits`: a colour gradient (24 bits), a palette of 200 colours (8 bits) or
// white with a black left half (1 bit).
inline image::ImageBitmap disegno(int w, int h, int bits)
{
    image::ImageBitmap b;
    if (bits == 24) {
        QImage img(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.setPixel(x, y,
                             qRgb(x * 255 / std::max(1, w - 1), y * 255 / std::max(1, h - 1), 90));
        b.bits = 24;
        b.image = img;
        return b;
    }
    QImage idx(w, h, QImage::Format_Indexed8);
    QList<QRgb> t;
    const int n = bits == 1 ? 2 : 200;
    for (int i = 0; i < n; ++i)
        t.append(bits == 1 ? (i ? qRgb(255, 255, 255) : qRgb(0, 0, 0))
                           : qRgb((i * 53) % 256, (i * 97) % 256, (i * 31 + 17) % 256));
    idx.setColorTable(t);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            idx.setPixel(x, y, bits == 1 ? (x < w / 2 ? 0u : 1u) : uint((x + y) % n));
    return bits == 1 ? image::makeBitmap(idx, 1) : image::ImageBitmap{idx, 8};
}

// Writes the image in format `formato` (3 TIFF, 26 TIFF G4, 75 PNG, 10 JPEG); with `aggiungi` a
// TIFF page is added.
inline bool scrivi(const QString &file, const image::ImageBitmap &b, int formato,
                   bool aggiungi = false)
{
    image::ImageControl c;
    c.setEnableMethodErrors(false);
    c.SetBitmap(b);
    return c.Save(file, formato, b.bits, 0, aggiungi) == 0;
}

// Pages 1 to 3: 200 x 100 at 24 bits, 120 x 90 at 8 bits, 64 x 48 at 1 bit.
inline bool tiffTrePagine(const QString &file)
{
    return scrivi(file, disegno(200, 100, 24), 3) && scrivi(file, disegno(120, 90, 8), 3, true) &&
           scrivi(file, disegno(64, 48, 1), 3, true);
}

} // namespace immagini_prova
