// Pages stored at 8 bits or fewer with transparency, and GIF files of several frames.
#include "platform/image/ImageControl.h"
#include "platform/image/MagickRuntime.h"

#include <Magick++.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

using namespace image;

namespace
{

// A 20 x 10 image: red with its left half transparent.
Magick::Image mezzaTrasparente(const char *sfondo = "red")
{
    Magick::Image img(Magick::Geometry(20, 10), Magick::Color(sfondo));
    // With the matte channel on, a pixel's opacity counts as part of the image; with it off, the
    // image is treated as opaque.
    img.matte(true);
    // Columns 0 to 9 turn clear and 10 to 19 keep sfondo, so the test below probes (2, 2) for the
    // clear half and (15, 5) for the coloured one.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            img.pixelColor(size_t(x), size_t(y), Magick::Color("none"));
    return img;
}

} // namespace

TEST(FileTrasparenti, TransparencyAtEightBitsOrFewerLoadsAtTheStoredDepthOnWhite)
{
    ASSERT_TRUE(ensureMagick()); // before the test's own use of the library
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A GIF with a transparent colour.
    const QString gif = dir.filePath(QStringLiteral("t.gif"));
    Magick::Image g = mezzaTrasparente();
    g.write(gif.toStdString());
    // A palette PNG with a transparency chunk.
    const QString png = dir.filePath(QStringLiteral("p.png"));
    QImage idx(20, 10, QImage::Format_Indexed8);
    // Index 0 is transparent black: a loader that ignored its alpha would give black, not white.
    idx.setColorTable({qRgba(0, 0, 0, 0), qRgb(255, 0, 0)});
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            idx.setPixel(x, y, x < 10 ? 0 : 1);
    ASSERT_TRUE(idx.save(png, "PNG"));
    // A grey PNG with alpha.
    const QString grigio = dir.filePath(QStringLiteral("g.png"));
    Magick::Image ga = mezzaTrasparente("gray30");
    ga.type(Magick::GrayscaleMatteType);
    // PNG colour type 4 is grey with alpha, so the encoder does not choose a palette or RGBA form.
    ga.defineValue("png", "color-type", "4");
    ga.write(grigio.toStdString());

    for (const QString &f : {gif, png, grigio}) {
        ImageControl c;
        // A failed ASSERT ends the whole test, so the message names the file being tried.
        ASSERT_EQ(c.GetFileInfo(f), 0) << qPrintable(f);
        ASSERT_LE(c.InfoBits(), 8) << qPrintable(f);
        ASSERT_EQ(c.Load(f), 0) << qPrintable(f);
        EXPECT_EQ(c.BitmapBits(), c.InfoBits()) << qPrintable(f);
        // RGB32 carries no alpha, so both probes compare plain colours whatever format the bitmap
        // has.
        const QImage rgb = c.Bitmap().image.convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(QColor(rgb.pixel(2, 2)), QColor(Qt::white)) << qPrintable(f);
        // An entirely white page would pass the check above but fails here.
        EXPECT_NE(QColor(rgb.pixel(15, 5)), QColor(Qt::white)) << qPrintable(f);
    }
}

TEST(FileTrasparenti, AGifOfSeveralFramesHasAPageForEachFrame)
{
    ASSERT_TRUE(ensureMagick());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString gif = dir.filePath(QStringLiteral("a.gif"));
    std::list<Magick::Image> frames;
    for (const char *colore : {"red", "green", "blue"}) {
        frames.emplace_back(Magick::Geometry(16, 8), Magick::Color(colore));
        frames.back().animationDelay(10);
    }
    // The final true joins the frames in one file instead of writing one file per frame.
    Magick::writeImages(frames.begin(), frames.end(), gif.toStdString(), true);

    ImageControl c;
    // 32000 is far past the last frame, and page 3 is expected back.
    ASSERT_EQ(c.GetFileInfo(gif, 32000), 0);
    EXPECT_EQ(c.InfoTotalPages(), 3);
    EXPECT_EQ(c.InfoPage(), 3);
    // Pages count from 1, so page 3 is the blue frame.
    ASSERT_EQ(c.Load(gif, 0, 3), 0);
    EXPECT_EQ(QColor(c.Bitmap().image.pixel(4, 4)), QColor(Qt::blue));
}
