#include "platform/image/JpegReduced.h"

#include <QBuffer>
#include <QImageReader>

namespace image
{

ImageBitmap decodeJpegReduced(const QByteArray &data, int width, int height, int denominator)
{
    if (width <= 0 || height <= 0 || denominator < 1)
        return {};
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer, "jpeg");
    // The pixels as stored, as the imaging library gives them (no turning by the file's
    // orientation tag).
    reader.setAutoTransform(false);
    reader.setScaledSize(
        QSize((width + denominator - 1) / denominator, (height + denominator - 1) / denominator));
    const QImage img = reader.read();
    if (img.isNull())
        return {};
    ImageBitmap b;
    if (img.format() == QImage::Format_Grayscale8) {
        QImage idx(img.size(), QImage::Format_Indexed8);
        if (idx.isNull())
            return {};
        QList<QRgb> greys;
        for (int i = 0; i < 256; ++i)
            greys.append(qRgb(i, i, i));
        idx.setColorTable(greys);
        for (int y = 0; y < img.height(); ++y)
            memcpy(idx.scanLine(y), img.constScanLine(y), size_t(img.width()));
        idx.setDotsPerMeterX(img.dotsPerMeterX());
        idx.setDotsPerMeterY(img.dotsPerMeterY());
        b.image = idx;
        b.bits = 8;
    } else {
        b.image = img.convertToFormat(QImage::Format_RGB32);
        b.bits = 24;
    }
    return b.image.isNull() ? ImageBitmap() : b;
}

} // namespace image
