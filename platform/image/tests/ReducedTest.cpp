// A page decoded at a reduced size for a thumbnail: per format, the thumbnail made from the
// reduced decode against the one made from the whole page; the file's own reduced image; damaged
// files falling back to the whole decode.

#include "platform/image/Reduced.h"
#include "platform/image/AreaReducer.h"
#include "platform/image/ImageControl.h"
#include "platform/image/JpegReduced.h"
#include "platform/image/MagickRuntime.h"

#include <Magick++.h>
#include <gtest/gtest.h>
#include <png.h>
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

// A PNG written by the PNG library itself, for the kinds Qt does not write: interlaced, grey with
// alpha, 16-bit grey. The samples are the page's (grey and alpha for the grey types).
void writePng(const QString &file, const QImage &page, int colourType, int depth, bool interlaced)
{
    FILE *out = std::fopen(QFile::encodeName(file).constData(), "wb");
    ASSERT_TRUE(out);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ASSERT_FALSE(setjmp(png_jmpbuf(png)));
    png_init_io(png, out);
    const int w = page.width(), h = page.height();
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int channels = png_get_channels(png, info), bytes = depth / 8;
    std::vector<std::vector<png_byte>> rows(size_t(h),
                                            std::vector<png_byte>(size_t(w) * channels * bytes));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb p = page.pixel(x, y);
            int v[4] = {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
            if (channels <= 2) {
                v[0] = qGray(p);
                v[1] = qAlpha(p);
            }
            for (int c = 0; c < channels; ++c) {
                png_byte *at = rows[size_t(y)].data() + (size_t(x) * channels + c) * bytes;
                if (bytes == 2) {
                    // Low bytes that differ from the high ones, so rounding to 8 bits shows.
                    at[0] = png_byte(v[c]);
                    at[1] = png_byte(v[c] ^ 0x5a);
                } else {
                    at[0] = png_byte(v[c]);
                }
            }
        }
    std::vector<png_bytep> pointers;
    for (auto &r : rows)
        pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
}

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

// PNG, BMP and GIF pages are averaged to the thumbnail as their rows are read, by our own roads
// (safe on the threads that make thumbnails ahead): the thumbnail has the size the whole page's
// has and its look up to rounding, with transparent parts on white as the control shows them, for
// every sample layout those files come in.
TEST_F(Reduced, PngBmpAndGifPagesGiveTheWholeDecodesThumbnail)
{
    QImage src = page();
    // A transparent band, half-transparent boxes, and a palette page's worth of colours.
    QImage alpha = src.convertToFormat(QImage::Format_ARGB32);
    for (int y = 300; y < 700; ++y)
        for (int x = 0; x < alpha.width(); ++x) {
            const QRgb p = alpha.pixel(x, y);
            alpha.setPixel(x, y, qRgba(qRed(p), qGreen(p), qBlue(p), x < 600 ? 0 : (x / 3) % 256));
        }
    auto qt = [&](QImage img, const char *format) {
        return [=, this](const QString &file) { ASSERT_TRUE(img.save(path(file), format)); };
    };
    auto control = [&](int code, int bits) {
        return [=, this](const QString &file) {
            ImageControl c;
            c.setEnableMethodErrors(false);
            c.SetBitmap(ImageBitmap{src, 24});
            if (bits < 24) {
                ASSERT_EQ(c.ColorRes(bits, PaletteOptimized, DitherNone, 1 << bits), 0);
            }
            ASSERT_EQ(c.Save(path(file), code, bits, 20), 0);
        };
    };
    auto libpng = [&](QImage img, int type, int depth, bool interlaced) {
        return
            [=, this](const QString &file) { writePng(path(file), img, type, depth, interlaced); };
    };
    // A GIF written by the imaging library itself: interlaced, or with a transparent colour.
    auto magickGif = [&](QImage img, bool interlaced) {
        return [=, this](const QString &file) {
            ASSERT_TRUE(ensureMagick());
            const QImage rgba = img.convertToFormat(QImage::Format_RGBA8888);
            Magick::Image m(size_t(rgba.width()), size_t(rgba.height()), "RGBA", Magick::CharPixel,
                            rgba.constBits());
            m.quantizeColors(256);
            m.quantize();
            if (interlaced)
                m.interlaceType(Magick::LineInterlace);
            m.write(QFile::encodeName(path(file)).toStdString());
        };
    };
    // A 24-bit BMP stored top-down (a negative height): the rows the other way round.
    auto topDown = [&](const QString &file) {
        QByteArray b;
        QBuffer buffer(&b);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(src.save(&buffer, "BMP"));
        const int w = src.width(), h = src.height(), stride = (w * 3 + 3) / 4 * 4;
        const int offset = int(uchar(b[10])) | int(uchar(b[11])) << 8;
        QByteArray flipped = b.left(offset);
        for (int y = h - 1; y >= 0; --y)
            flipped += b.mid(offset + qsizetype(y) * stride, stride);
        const qint32 negative = -h;
        std::memcpy(flipped.data() + 22, &negative, 4);
        QFile f(path(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(flipped);
    };
    const struct {
        const char *file;
        std::function<void(const QString &)> make;
    } cases[] = {
        {"rgb.png", qt(src, "PNG")},
        {"grey.png", qt(src.convertToFormat(QImage::Format_Grayscale8), "PNG")},
        {"palette.png", qt(src.convertToFormat(QImage::Format_Indexed8), "PNG")},
        {"mono.png", qt(src.convertToFormat(QImage::Format_Mono), "PNG")},
        {"alpha.png", qt(alpha, "PNG")},
        {"rgb16.png", qt(src.convertToFormat(QImage::Format_RGBX64), "PNG")},
        {"interlaced.png", libpng(src, PNG_COLOR_TYPE_RGB, 8, true)},
        {"grey-alpha.png", libpng(alpha, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false)},
        {"grey16.png", libpng(src, PNG_COLOR_TYPE_GRAY, 16, false)},
        {"rgb.bmp", qt(src, "BMP")},
        {"top-down.bmp", topDown},
        {"palette.bmp", control(6, 8)},
        {"16.bmp", control(6, 4)},
        {"mono.bmp", control(6, 1)},
        {"palette.gif", control(2, 8)},
        {"interlaced.gif", magickGif(src, true)},
        {"transparent.gif", magickGif(alpha, false)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = QString::fromLatin1(c.file);
        c.make(file);
        const QImage full = whole(file);
        ASSERT_FALSE(full.isNull());
        const QImage quick = loadReducedQuick(path(file), 100);
        ASSERT_FALSE(quick.isNull());
        const QImage expected = thumb(full);
        EXPECT_EQ(quick.size(), expected.size());
        EXPECT_EQ(loadReduced(path(file), 100), quick);
        EXPECT_LT(meanDifference(thumb(quick), expected), 0.6);
    }
}

// The thumbnail's pixels are the exact means of the page areas they cover, page pixels cut by an
// edge counted by their share: three columns to two, and three rows to two.
TEST(AreaReducer, EachPixelIsTheMeanOfTheAreaItCovers)
{
    const struct {
        QSize page, out;
        std::vector<uchar> samples; // row by row
        std::vector<int> expected;
    } cases[] = {
        // Each output column covers one page column and a half: (0 * 2 + 90) / 3 = 30,
        // (90 + 255 * 2) / 3 = 200.
        {{3, 1}, {2, 1}, {0, 90, 255}, {30, 200}},
        {{1, 3}, {1, 2}, {0, 90, 255}, {30, 200}},
        {{2, 2}, {1, 1}, {0, 100, 200, 255}, {139}},
        {{4, 1}, {4, 1}, {7, 8, 9, 10}, {7, 8, 9, 10}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.page.width() << "x" << c.page.height());
        AreaReducer grey(c.page.width(), c.page.height(), c.out, AreaReducer::Samples::Grey);
        AreaReducer rgb(c.page.width(), c.page.height(), c.out, AreaReducer::Samples::Rgb);
        AreaReducer bgr(c.page.width(), c.page.height(), c.out, AreaReducer::Samples::Bgr);
        ASSERT_TRUE(grey.isValid());
        for (int y = 0; y < c.page.height(); ++y) {
            const uchar *row = c.samples.data() + size_t(y) * c.page.width();
            std::vector<uchar> colour, reversed;
            for (int x = 0; x < c.page.width(); ++x) {
                colour.insert(colour.end(), {row[x], uchar(255 - row[x]), 0});
                reversed.insert(reversed.end(), {0, uchar(255 - row[x]), row[x]});
            }
            EXPECT_TRUE(grey.result().isNull());
            grey.addRow(row);
            rgb.addRow(colour.data());
            bgr.addRow(reversed.data());
        }
        const QImage g = grey.result();
        ASSERT_EQ(g.size(), c.out);
        for (const QImage &colour : {rgb.result(), bgr.result()})
            ASSERT_EQ(colour.size(), c.out);
        for (int i = 0; i < int(c.expected.size()); ++i) {
            const int x = i % c.out.width(), y = i / c.out.width();
            const int v = c.expected[size_t(i)];
            EXPECT_EQ(g.pixelColor(x, y).red(), v);
            EXPECT_EQ(rgb.result().pixel(x, y), qRgb(v, 255 - v, 0));
            EXPECT_EQ(bgr.result().pixel(x, y), qRgb(v, 255 - v, 0));
        }
    }
    // An output larger than the page is refused.
    EXPECT_FALSE(AreaReducer(10, 10, QSize(11, 5), AreaReducer::Samples::Grey).isValid());
}

// A PNG, BMP or GIF header claiming a page past the control's pixel limit is refused by the quick
// road at once (the control then refuses it too), as the JPEG and TIFF roads refuse theirs.
TEST_F(Reduced, AHugeClaimedRasterPageIsLeftToTheControl)
{
    QByteArray bytes;
    {
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        ASSERT_TRUE(imageOfSize(40, 30).save(&b, "PNG"));
    }
    // IHDR's width and height, then its CRC made again.
    QByteArray png = bytes;
    const quint32 side = 60000;
    for (int at : {16, 20})
        for (int i = 0; i < 4; ++i)
            png[at + i] = char(side >> (24 - 8 * i));
    quint32 crc = 0xffffffffu;
    for (int i = 12; i < 29; ++i) {
        crc ^= uchar(png[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    crc = ~crc;
    for (int i = 0; i < 4; ++i)
        png[29 + i] = char(crc >> (24 - 8 * i));
    QByteArray bmp;
    {
        QBuffer b(&bmp);
        b.open(QIODevice::WriteOnly);
        ASSERT_TRUE(imageOfSize(40, 30).save(&b, "BMP"));
    }
    for (int at : {18, 22})
        std::memcpy(bmp.data() + at, &side, 4);
    for (const auto &[name, data] : {std::pair{"huge.png", png}, std::pair{"huge.bmp", bmp}}) {
        SCOPED_TRACE(name);
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        f.close();
        EXPECT_TRUE(loadReducedQuick(path(name), 100).isNull());
        EXPECT_TRUE(whole(name).isNull());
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
        ASSERT_EQ(c.Save(path("colour.bmp"), 6, 24, 20), 0);
        ASSERT_EQ(c.ColorRes(8, PaletteOptimized, DitherNone, 256), 0);
        ASSERT_EQ(c.Save(path("palette.gif"), 2, 8, 20), 0);
    }
    writeTiff(path("lzw.tif"), {TiffPage{src, PHOTOMETRIC_RGB, COMPRESSION_LZW}});
    ASSERT_TRUE(src.save(path("colour.png"), "PNG"));
    for (const char *name :
         {"jpeg.tif", "colour.jpg", "lzw.tif", "colour.png", "colour.bmp", "palette.gif"}) {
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
