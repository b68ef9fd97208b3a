#pragma once
// Small images made by the tests.

#include "platform/image/ImageBitmap.h"

#include <QImage>

namespace imagetest
{

// A colour gradient with a few flat areas: enough variety for every format and operation.
inline QImage colourImage(int w = 48, int h = 32)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / (w - 1), y * 255 / (h - 1), (x + y) % 2 ? 200 : 40));
    return img;
}

// A one-bit page: white with a black frame and a diagonal.
inline image::ImageBitmap bilevel(int w = 64, int h = 40)
{
    QImage idx(w, h, QImage::Format_Indexed8);
    idx.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    idx.fill(1);
    for (int x = 0; x < w; ++x) {
        idx.setPixel(x, 0, 0);
        idx.setPixel(x, h - 1, 0);
    }
    for (int y = 0; y < h; ++y) {
        idx.setPixel(0, y, 0);
        idx.setPixel(w - 1, y, 0);
        idx.setPixel(y * w / h, y, 0);
    }
    return image::makeBitmap(idx, 1);
}

// An image with a palette of `colors` entries at `bits` per pixel.
inline image::ImageBitmap paletted(int bits, int colors, int w = 40, int h = 24)
{
    QImage idx(w, h, QImage::Format_Indexed8);
    QList<QRgb> t;
    for (int i = 0; i < colors; ++i)
        t.append(qRgb((i * 53) % 256, (i * 97) % 256, (i * 31 + 17) % 256));
    idx.setColorTable(t);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            idx.setPixel(x, y, uint((x / 3 + y / 2) % colors));
    image::ImageBitmap b;
    b.bits = bits;
    b.image = bits == 1 ? image::packMono(idx, t) : idx;
    return b;
}

inline image::ImageBitmap colour(int w = 48, int h = 32)
{
    image::ImageBitmap b;
    b.bits = 24;
    b.image = colourImage(w, h);
    return b;
}

// Every pixel's colour, for comparing images of any format.
inline QList<QRgb> pixels(const QImage &img)
{
    QList<QRgb> out;
    const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            out.append(rgb.pixel(x, y) | 0xff000000u);
    return out;
}

inline int maxDiff(const QImage &a, const QImage &b)
{
    const QList<QRgb> pa = pixels(a), pb = pixels(b);
    if (pa.size() != pb.size())
        return 1000;
    int m = 0;
    for (qsizetype i = 0; i < pa.size(); ++i)
        m = std::max({m, std::abs(qRed(pa[i]) - qRed(pb[i])),
                      std::abs(qGreen(pa[i]) - qGreen(pb[i])),
                      std::abs(qBlue(pa[i]) - qBlue(pb[i]))});
    return m;
}

} // namespace imagetest
