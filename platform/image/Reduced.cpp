#include "platform/image/Reduced.h"

#include "platform/image/ImageControl.h"
#include "platform/image/ImageFormats.h"
#include "platform/image/JpegReduced.h"
#include "platform/image/TiffCodec.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <exception>

namespace image
{

namespace
{

constexpr qint64 kMaxPixels = 160LL * 1000 * 1000;

// A bilevel page as grey: each block of k x k pixels becomes one grey pixel, its share of white.
QImage blocchiGrigi(const QImage &mono, int k)
{
    const int w = mono.width(), h = mono.height();
    const int gw = (w + k - 1) / k, gh = (h + k - 1) / k;
    QImage grey(gw, gh, QImage::Format_Grayscale8);
    if (grey.isNull())
        return grey;
    const bool zeroBlack = qGray(mono.color(0)) < qGray(mono.color(1));
    std::vector<int> bianchi(size_t(gw), 0);
    for (int gy = 0; gy < gh; ++gy) {
        std::fill(bianchi.begin(), bianchi.end(), 0);
        const int y0 = gy * k, y1 = std::min(h, y0 + k);
        for (int y = y0; y < y1; ++y) {
            const uchar *riga = mono.constScanLine(y);
            for (int x = 0; x < w; ++x) {
                const bool uno = (riga[x >> 3] >> (7 - (x & 7))) & 1;
                bianchi[size_t(x / k)] += uno == zeroBlack;
            }
        }
        uchar *out = grey.scanLine(gy);
        for (int gx = 0; gx < gw; ++gx) {
            const int area = (std::min(w, (gx + 1) * k) - gx * k) * (y1 - y0);
            out[gx] = uchar(area ? 255 * bianchi[size_t(gx)] / area : 255);
        }
    }
    return grey;
}

} // namespace

QImage loadReduced(const QString &file, int side)
{
    try {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return QImage();
        const QByteArray data = f.readAll();
        const Container c = sniff(data, file);
        const PageHeader h = pageHeader(c, data, 0);
        const int lungo = h.known ? std::max(h.width, h.height) : 0;
        if (c == Container::JPEG && h.known && lungo > side) {
            int d = 8;
            while (d > 1 && (lungo + d - 1) / d < side)
                d /= 2;
            const ImageBitmap b = decodeJpegReduced(data, h.width, h.height, d);
            if (!b.isNull())
                return b.image;
        }
        if (c == Container::TIFF) {
            ImageBitmap b;
            if (decodeTiffBilevel(data, 0, b, kMaxPixels) == 0 &&
                b.image.format() == QImage::Format_Mono) {
                const int k = std::max(1, std::max(b.width(), b.height()) / side);
                return blocchiGrigi(b.image, k);
            }
        }
        ImageControl controllo;
        controllo.setEnableMethodErrors(false);
        if (controllo.Load(file, 0, 1, 1) != 0)
            return QImage();
        return controllo.Bitmap().image;
    } catch (const std::exception &) {
        return QImage();
    }
}

} // namespace image
