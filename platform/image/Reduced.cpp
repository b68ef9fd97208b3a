#include "platform/image/Reduced.h"

#include "platform/image/ImageControl.h"
#include "platform/image/ImageFormats.h"
#include "platform/image/JpegReduced.h"
#include "platform/image/RasterReduced.h"
#include "platform/image/TiffCodec.h"

#include <QFile>

#include <algorithm>
#include <bit>
#include <cmath>
#include <exception>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace image
{

namespace
{

constexpr qint64 kMaxPixels = 160LL * 1000 * 1000;
// The bytes that tell a file's container.
constexpr qint64 kTesta = 4096;

// The JPEG library's scale (8, 4, 2 or 1) that keeps the page's longer side `lungo` no smaller
// than `side`.
int jpegDenominator(int lungo, int side)
{
    int d = 8;
    while (d > 1 && (lungo + d - 1) / d < side)
        d /= 2;
    return d;
}

// A bilevel page as grey: each block of k x k pixels (k a multiple of 8, so a block's row is whole
// bytes) becomes one grey pixel, its share of white, counted a byte at a time.
QImage blocchiGrigi(const QImage &mono, int k)
{
    const int w = mono.width(), h = mono.height();
    const int gw = (w + k - 1) / k, gh = (h + k - 1) / k;
    QImage grey(gw, gh, QImage::Format_Grayscale8);
    if (grey.isNull())
        return grey;
    const bool unoBianco = qGray(mono.color(1)) > qGray(mono.color(0));
    const int byteRiga = (w + 7) / 8, byteBlocco = k / 8;
    std::vector<int> bianchi(size_t(gw), 0);
    for (int gy = 0; gy < gh; ++gy) {
        std::fill(bianchi.begin(), bianchi.end(), 0);
        const int y0 = gy * k, y1 = std::min(h, y0 + k);
        for (int y = y0; y < y1; ++y) {
            const uchar *riga = mono.constScanLine(y);
            for (int b = 0; b < byteRiga; ++b) {
                // The padding bits past the last pixel count as white.
                int uni = std::popcount(unsigned(riga[b]));
                const int oltre = (b + 1) * 8 - w;
                if (oltre > 0)
                    uni = std::popcount(unsigned(riga[b]) >> oltre) + (unoBianco ? oltre : 0);
                bianchi[size_t(b / byteBlocco)] += unoBianco ? uni : 8 - uni;
            }
        }
        uchar *out = grey.scanLine(gy);
        for (int gx = 0; gx < gw; ++gx) {
            const int area = std::min(k, (byteRiga - gx * byteBlocco) * 8) * (y1 - y0);
            out[gx] = uchar(std::clamp(area ? 255 * bianchi[size_t(gx)] / area : 255, 0, 255));
        }
    }
    return grey;
}

} // namespace

namespace
{

// Whether a container's pages can take a quick road: only such a file is read whole by
// loadReducedQuick.
bool veloceSiPuo(Container c)
{
    return c == Container::JPEG || c == Container::TIFF || c == Container::PNG ||
           c == Container::BMP || c == Container::GIF;
}

// The page of `data` by the quick roads alone (the JPEG, TIFF and PNG libraries and our own BMP
// and GIF rows, on any thread); the image, null when a road failed for good; nothing when the
// imaging library must decide.
std::optional<QImage> ridottaVeloce(const QByteArray &data, Container c, const PageHeader &h,
                                    int side)
{
    const int lungo = h.known ? std::max(h.width, h.height) : 0;
    if (c == Container::JPEG && h.known && lungo > side) {
        const QImage veloce =
            decodeJpegThumbnail(reinterpret_cast<const uchar *>(data.constData()),
                                size_t(data.size()), jpegDenominator(lungo, side));
        if (!veloce.isNull())
            return veloce;
    }
    if (c == Container::TIFF) {
        ImageBitmap b;
        if (decodeTiffBilevel(data, 0, b, kMaxPixels) == 0 &&
            b.image.format() == QImage::Format_Mono) {
            const int k = std::max(8, std::max(b.width(), b.height()) / side / 8 * 8);
            return blocchiGrigi(b.image, k);
        }
        const QImage ridotta = decodeTiffThumbnail(data, side);
        if (!ridotta.isNull())
            return ridotta;
    }
    QImage righe;
    if (c == Container::PNG)
        righe = decodePngThumbnail(data, side, kMaxPixels);
    else if (c == Container::BMP)
        righe = decodeBmpThumbnail(data, side, kMaxPixels);
    else if (c == Container::GIF)
        righe = decodeGifThumbnail(data, side, kMaxPixels);
    if (!righe.isNull())
        return righe;
    return std::nullopt;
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
        if (const std::optional<QImage> veloce = ridottaVeloce(data, c, h, side))
            return *veloce;
        const int lungo = h.known ? std::max(h.width, h.height) : 0;
        if (c == Container::JPEG && h.known && lungo > side) {
            // Four-component pages and the like: scaled by the imaging library's own reader.
            const ImageBitmap b =
                decodeJpegReduced(data, h.width, h.height, jpegDenominator(lungo, side));
            if (!b.isNull())
                return b.image;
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

QImage loadReducedQuick(const QString &file, int side)
{
    try {
        // Opened without waiting (a named pipe would wait for a writer) and read only when it is
        // a regular file.
        const int fd =
            ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return QImage();
        struct stat st {
        };
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return QImage();
        }
        QFile f;
        if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return QImage();
        }
        // Only a file of a kind with a quick road is read whole: any other is left to the imaging
        // library.
        if (!veloceSiPuo(sniff(f.read(kTesta), file)))
            return QImage();
        if (!f.seek(0))
            return QImage();
        const QByteArray data = f.readAll();
        const Container c = sniff(data, file);
        return ridottaVeloce(data, c, pageHeader(c, data, 0), side).value_or(QImage());
    } catch (const std::exception &) {
        return QImage();
    }
}

} // namespace image
