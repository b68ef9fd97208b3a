// A page decoded at a reduced size for a thumbnail: per format, the thumbnail made from the
// reduced decode against the one made from the whole page; the file's own reduced image; damaged
// files falling back to the whole decode.

#include "platform/image/Reduced.h"
#include "platform/image/ImageControl.h"
#include "platform/image/JpegReduced.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <functional>

using namespace image;

namespace
{

// A scanned-looking page of odd size (so no block, strip or tile grid fits it exactly): lines of
// text, coloured boxes and a photograph-like gradient.
QImage page()
{
    QImage img(1237, 1753, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    QFont f = p.font();
    f.setPixelSize(22);
    p.setFont(f);
    for (int y = 90; y < 1100; y += 31)
        p.drawText(80, y, QStringLiteral("Fattura %1 - una riga di testo della pagina").arg(y));
    p.fillRect(900, 120, 250, 160, QColor(200, 40, 40));
    p.fillRect(60, 1150, 300, 80, QColor(30, 60, 190));
    for (int y = 1250; y < 1700; ++y)
        for (int x = 400; x < 1180; ++x)
            img.setPixel(x, y, qRgb((x * 7) % 256, (y * 3) % 256, ((x + y) / 4) % 256));
    return img;
}

// The thumbnail archiving stores: 100 pixels on the longer side, scaled smoothly. A reduced page
// rounds its sides up, so its thumbnail may come out a pixel narrower than the whole page's;
// `size` gives both thumbnails one size for the comparison.
QImage thumb(const QImage &img, QSize size = QSize())
{
    if (!size.isValid()) {
        const double r = double(img.width()) / img.height();
        size = QSize(r > 1 ? 100 : std::clamp(int(std::lround(100 * r)), 1, 100),
                     r > 1 ? std::clamp(int(std::lround(100 / r)), 1, 100) : 100);
    }
    return img.convertToFormat(QImage::Format_RGB32)
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage imageOfSize(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 4, y * 5, 128));
    return img;
}

// Mean absolute difference of two images of one size, over the three channels.
double meanDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 1e9;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

struct TiffPage {
    QImage image;
    quint16 photometric = PHOTOMETRIC_RGB;
    quint16 compression = COMPRESSION_LZW;
    quint32 rowsPerStrip = 0; // 0: libtiff's default (about 8 KB a strip)
    quint32 tile = 0;         // tiles of this side instead of strips
    quint32 subfile = 0;
};

// Pages written by libtiff as other programs write them: RGB or grey, strips or tiles, each page
// a directory of its own.
void writeTiff(const QString &file, const QList<TiffPage> &pages)
{
    TIFF *t = TIFFOpen(QFile::encodeName(file).constData(), "w");
    ASSERT_TRUE(t);
    for (const TiffPage &pg : pages) {
        const bool grey =
            pg.photometric == PHOTOMETRIC_MINISBLACK || pg.photometric == PHOTOMETRIC_MINISWHITE;
        QImage src =
            pg.image.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
        if (pg.photometric == PHOTOMETRIC_MINISWHITE)
            src.invertPixels();
        const quint32 w = quint32(src.width()), h = quint32(src.height()), spp = grey ? 1 : 3;
        TIFFSetField(t, TIFFTAG_SUBFILETYPE, pg.subfile);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, spp);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_COMPRESSION, pg.compression);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, pg.photometric);
        if (pg.compression == COMPRESSION_JPEG) {
            TIFFSetField(t, TIFFTAG_JPEGQUALITY, 75);
            if (pg.photometric == PHOTOMETRIC_YCBCR)
                TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        } else if (pg.compression == COMPRESSION_LZW) {
            TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        }
        if (pg.tile) {
            TIFFSetField(t, TIFFTAG_TILEWIDTH, pg.tile);
            TIFFSetField(t, TIFFTAG_TILELENGTH, pg.tile);
            std::vector<uchar> buf(size_t(TIFFTileSize(t)));
            for (quint32 y = 0; y < h; y += pg.tile)
                for (quint32 x = 0; x < w; x += pg.tile) {
                    std::fill(buf.begin(), buf.end(), 0);
                    for (quint32 r = 0; r < pg.tile && y + r < h; ++r)
                        std::memcpy(buf.data() + size_t(r) * pg.tile * spp,
                                    src.constScanLine(int(y + r)) + size_t(x) * spp,
                                    size_t(std::min(pg.tile, w - x)) * spp);
                    ASSERT_GE(TIFFWriteTile(t, buf.data(), x, y, 0, 0), 0);
                }
        } else {
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP,
                         pg.rowsPerStrip ? pg.rowsPerStrip : TIFFDefaultStripSize(t, 0));
            for (quint32 y = 0; y < h; ++y)
                ASSERT_EQ(
                    TIFFWriteScanline(t, const_cast<uchar *>(src.constScanLine(int(y))), y, 0), 1);
        }
        ASSERT_TRUE(TIFFWriteDirectory(t));
    }
    TIFFClose(t);
}

class Reduced : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    // The page as the imaging control decodes it whole: the road the reduced decode replaces.
    QImage whole(const QString &name)
    {
        ImageControl c;
        c.setEnableMethodErrors(false);
        return c.Load(path(name), 0, 1, 1) == 0 ? c.Bitmap().image : QImage();
    }
    QTemporaryDir dir;
};

} // namespace

// Every format with a reduced road gives, at thumbnail size, the picture the whole decode gives:
// the mean difference of the two thumbnails stays under a bound per format (0-255 a channel),
// and the page really was decoded small (under half its size).
TEST_F(Reduced, EachFormatsThumbnailMatchesTheWholeDecode)
{
    const QImage src = page();
    auto control = [&](int code, int bits) {
        return [=, this](const QString &file) {
            ImageControl c;
            c.setEnableMethodErrors(false);
            c.SetBitmap(ImageBitmap{src, 24});
            if (bits == 8 && code == 3) {
                ASSERT_EQ(c.ColorRes(8, PaletteOptimized, DitherNone, 256), 0);
            } else if (bits == 8) {
                ASSERT_EQ(c.ColorRes(8, PaletteFixed, DitherNone), 0); // grey for JPEG
            } else if (bits == 1) {
                ASSERT_EQ(c.ColorRes(1, PaletteFixed, DitherNone), 0);
            }
            ASSERT_EQ(c.Save(path(file), code, bits, 20), 0);
        };
    };
    auto libtiff = [&](TiffPage pg) {
        return [=, this](const QString &file) {
            TiffPage withImage = pg;
            withImage.image = src;
            writeTiff(path(file), {withImage});
        };
    };
    // The bounds are for this page, which is hard on thumbnails: small text and a colour pattern
    // that changes every few pixels. A JPEG page at 1/8 is its blocks' mean values, then scaled
    // once more; a strip page is averaged straight to the thumbnail from 4 rows in every band; a
    // bilevel page is read in grey blocks of 16, then scaled.
    const struct {
        const char *file;
        std::function<void(const QString &)> make;
        double bound;
    } cases[] = {
        {"colour.jpg", control(10, 24), 6.0},
        {"grey.jpg", control(10, 8), 6.0},
        {"jpeg-ycc.tif", control(22, 24), 6.0},
        {"jpeg-grey.tif", control(11, 8), 6.0},
        {"jpeg-tiles.tif", libtiff({{}, PHOTOMETRIC_YCBCR, COMPRESSION_JPEG, 0, 256}), 7.5},
        {"lzw-rgb.tif", libtiff({{}, PHOTOMETRIC_RGB, COMPRESSION_LZW}), 3.5},
        {"lzw-white.tif", libtiff({{}, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW, 16}), 3.5},
        {"raw-rgb.tif", control(3, 24), 3.5},
        {"palette.tif", control(3, 8), 3.5},
        {"fax.tif", control(29, 1), 12.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        c.make(QString::fromLatin1(c.file));
        const QImage full = whole(QString::fromLatin1(c.file));
        ASSERT_FALSE(full.isNull());
        const QImage reduced = loadReduced(path(QString::fromLatin1(c.file)), 100);
        ASSERT_FALSE(reduced.isNull());
        EXPECT_GE(std::max(reduced.width(), reduced.height()), 100);
        EXPECT_LT(std::max(reduced.width(), reduced.height()), 1753 / 2);
        const QImage expected = thumb(full);
        EXPECT_LE((thumb(reduced).size() - expected.size()).width(), 1);
        const double mad = meanDifference(thumb(reduced, expected.size()), expected);
        EXPECT_LT(mad, c.bound);
    }
}

// A TIFF that carries its own reduced image of the page gives that image when it is at least as
// large as asked (a flat green here, so the road shows), and the page itself when it is smaller.
TEST_F(Reduced, AFilesOwnReducedImageIsUsedWhenLargeEnough)
{
    const QImage src = page();
    QImage tinted = src.scaled(155, 219, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    tinted.fill(qRgb(20, 200, 20));
    const struct {
        const char *file;
        QSize reducedSize;
        bool used;
    } cases[] = {
        {"own-150.tif", QSize(155, 219), true},
        {"own-60.tif", QSize(60, 85), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        writeTiff(path(QString::fromLatin1(c.file)),
                  {TiffPage{src, PHOTOMETRIC_RGB, COMPRESSION_LZW},
                   TiffPage{tinted.scaled(c.reducedSize), PHOTOMETRIC_RGB, COMPRESSION_NONE, 0, 0,
                            FILETYPE_REDUCEDIMAGE}});
        const QImage r = loadReduced(path(QString::fromLatin1(c.file)), 100);
        ASSERT_FALSE(r.isNull());
        EXPECT_EQ(r.pixel(r.width() / 2, r.height() / 2) == qRgb(20, 200, 20), c.used);
        EXPECT_GE(std::max(r.width(), r.height()), 100);
    }
}

// A damaged page on a reduced road is never lost where the whole decode reads it, and never
// invented where it does not: cut short, or with a strip's bytes overwritten.
TEST_F(Reduced, ADamagedPageFallsBackToTheWholeDecode)
{
    const QImage src = page();
    {
        ImageControl c;
        c.setEnableMethodErrors(false);
        c.SetBitmap(ImageBitmap{src, 24});
        ASSERT_EQ(c.Save(path("jpeg.tif"), 22, 24, 20), 0);
        ASSERT_EQ(c.Save(path("colour.jpg"), 10, 24, 20), 0);
    }
    writeTiff(path("lzw.tif"), {TiffPage{src, PHOTOMETRIC_RGB, COMPRESSION_LZW}});
    for (const char *name : {"jpeg.tif", "colour.jpg", "lzw.tif"}) {
        QFile f(path(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        QByteArray scribbled = data;
        for (qsizetype i = data.size() / 3; i < data.size() / 3 + 4000; ++i)
            scribbled[i] = char(i * 37);
        const std::pair<const char *, QByteArray> damaged[] = {
            {"cut", data.left(data.size() * 2 / 5)},
            {"scribbled", scribbled},
        };
        for (const auto &[how, bytes] : damaged) {
            SCOPED_TRACE(testing::Message() << name << " " << how);
            const QString file = QStringLiteral("%1-%2").arg(how, name);
            QFile out(path(file));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
            out.close();
            const QImage full = whole(file);
            const QImage r = loadReduced(path(file), 100);
            EXPECT_EQ(r.isNull(), full.isNull());
            if (!r.isNull()) {
                EXPECT_NEAR(double(r.width()) / r.height(), 1237.0 / 1753, 0.02);
            }
        }
    }
}

// A JPEG header claiming a huge page is refused by the thumbnail decode before it allocates: past
// the control's pixel limit at once, and a progressive page (which keeps every coefficient) past
// the decode's memory bound; the same streams with their true size decode.
TEST(ReducedJpeg, AHugeClaimedPageIsRefusedBeforeItIsAllocated)
{
    auto stream = [](bool progressive, int width, int height) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter w(&buffer, "jpeg");
        w.setProgressiveScanWrite(progressive);
        EXPECT_TRUE(w.write(imageOfSize(64, 48)));
        // The frame header: marker, length, precision, then height and width.
        const char sof = progressive ? char(0xc2) : char(0xc0);
        const qsizetype at = bytes.indexOf(QByteArray("\xff") + sof);
        EXPECT_GT(at, 0);
        if (width > 0) {
            bytes[at + 5] = char(height >> 8);
            bytes[at + 6] = char(height & 0xff);
            bytes[at + 7] = char(width >> 8);
            bytes[at + 8] = char(width & 0xff);
        }
        return bytes;
    };
    const struct {
        bool progressive;
        int width, height;
        bool decodes;
    } cases[] = {
        {false, 0, 0, true},
        {true, 0, 0, true},
        {false, 20000, 20000, false},
        {true, 12000, 12000, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.progressive << " " << c.width);
        const QByteArray b = stream(c.progressive, c.width, c.height);
        const QImage r = decodeJpegThumbnail(reinterpret_cast<const uchar *>(b.constData()),
                                             size_t(b.size()), 8);
        EXPECT_EQ(!r.isNull(), c.decodes);
        if (c.decodes) {
            EXPECT_EQ(r.size(), QSize(8, 6));
        }
    }
}
