// Processing members on tiny images, dithering, stopping an operation, clipboard, combining,
// drawing and the view.

#include "platform/image/ImageControl.h"
#include "platform/image/ImageErrors.h"
#include "platform/image/ImageView.h"
#include "platform/image/tests/ImageTestUtil.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QTest>

using namespace image;
using namespace imagetest;

namespace
{

// Drives the image control through its public calls and checks the pixels, depths and return codes
// that come back, where 0 means success. A typical test gives a control a small synthetic bitmap,
// runs one operation and reads the result through helpers that convert it to RGB32, so one
// comparison serves palette, one-bit and 24-bit images. The bitmap built here has eight distinct
// colours in two rows, so the colour found at a corner tells which source pixel moved there. Other
// tests hand a bitmap from one control to another, or paint the control's bitmap onto a sheet and
// into a scrolling view.
ImageBitmap fourByTwo()
{
    QImage img(4, 2, QImage::Format_RGB32);
    const QRgb px[8] = {qRgb(255, 0, 0),     qRgb(0, 255, 0),     qRgb(0, 0, 255),
                        qRgb(10, 20, 30),    qRgb(100, 100, 100), qRgb(200, 200, 200),
                        qRgb(255, 255, 255), qRgb(0, 0, 0)};
    for (int i = 0; i < 8; ++i)
        img.setPixel(i % 4, i / 4, px[i]);
    ImageBitmap b;
    b.bits = 24;
    b.image = img;
    return b;
}

// The alpha byte is forced to 0xff because qRgb() yields opaque values; without it a pixel of the
// right colour could still compare unequal.
QRgb at(const ImageControl &c, int x, int y)
{
    return c.Bitmap().image.convertToFormat(QImage::Format_RGB32).pixel(x, y) | 0xff000000u;
}

// Counts the colours that pixels really show, not the palette's entries: an unused entry adds
// nothing, and two entries of one colour count once.
int colourCount(const QImage &img)
{
    QSet<QRgb> s;
    const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            s.insert(rgb.pixel(x, y));
    return int(s.size());
}

} // namespace

TEST(Operations, EachChangesThePixelsAsItShould)
{
    // One row of the table: the operation returns the control's code, and the check runs only when
    // that code is 0.
    struct Case {
        const char *name;
        std::function<int(ImageControl &)> op;
        std::function<void(const ImageControl &)> check;
    };
    // Expected values follow from the 4x2 source, whose top row is red, green, blue, (10,20,30)
    // and whose bottom row is grey 100, grey 200, white, black. Flip swaps the rows, so grey 100
    // reaches the top-left; Reverse mirrors each row, so (10,20,30) does. Angles are in hundredths
    // of a degree: 9000 is a quarter turn.
    const Case cases[] = {
        {"flip", [](ImageControl &c) { return c.Flip(); },
         [](const ImageControl &c) { EXPECT_EQ(at(c, 0, 0), qRgb(100, 100, 100)); }},
        {"reverse", [](ImageControl &c) { return c.Reverse(); },
         [](const ImageControl &c) { EXPECT_EQ(at(c, 0, 0), qRgb(10, 20, 30)); }},
        {"rotate 90", [](ImageControl &c) { return c.Rotate(9000, true); },
         [](const ImageControl &c) {
             EXPECT_EQ(c.BitmapWidth(), 2);
             EXPECT_EQ(c.BitmapHeight(), 4);
             EXPECT_EQ(at(c, 0, 0),
                       qRgb(100, 100, 100)); // clockwise: the bottom-left comes to the top-left
         }},
        {"rotate 180", [](ImageControl &c) { return c.Rotate(18000, true); },
         [](const ImageControl &c) { EXPECT_EQ(at(c, 0, 0), qRgb(0, 0, 0)); }},
        {"rotate 45 resized", [](ImageControl &c) { return c.Rotate(4500, true); },
         [](const ImageControl &c) { EXPECT_GT(c.BitmapWidth(), 4); }},
        {"rotate 45 kept", [](ImageControl &c) { return c.Rotate(4500, false); },
         [](const ImageControl &c) { EXPECT_EQ(c.Bitmap().image.size(), QSize(4, 2)); }},
        {"shear", [](ImageControl &c) { return c.Shear(2000, true); },
         [](const ImageControl &c) { EXPECT_GT(c.BitmapWidth(), 4); }},
        {"size", [](ImageControl &c) { return c.Size(8, 4, 0); },
         [](const ImageControl &c) {
             // Doubling both sides turns each source pixel into a 2x2 block, so (1,1) still
             // belongs to the red pixel at (0,0).
             EXPECT_EQ(c.BitmapWidth(), 8);
             EXPECT_EQ(at(c, 1, 1), qRgb(255, 0, 0));
         }},
        {"invert", [](ImageControl &c) { return c.Invert(); },
         [](const ImageControl &c) { EXPECT_EQ(at(c, 0, 0), qRgb(0, 255, 255)); }},
        {"grayscale", [](ImageControl &c) { return c.Grayscale(8); },
         [](const ImageControl &c) {
             // Red has unequal channels before the call, so equal red and green show that the
             // colour is gone, whatever grey level was chosen.
             EXPECT_EQ(c.BitmapBits(), 8);
             EXPECT_EQ(qRed(at(c, 0, 0)), qGreen(at(c, 0, 0)));
         }},
        {"brightest", [](ImageControl &c) { return c.Intensity(1000); },
         [](const ImageControl &c) { EXPECT_EQ(at(c, 3, 1), qRgb(255, 255, 255)); }},
        {"darkest", [](ImageControl &c) { return c.Intensity(-1000); },
         [](const ImageControl &c) { EXPECT_EQ(at(c, 2, 1), qRgb(0, 0, 0)); }},
        {"no contrast", [](ImageControl &c) { return c.Contrast(-1000); },
         [](const ImageControl &c) { EXPECT_EQ(at(c, 0, 0), at(c, 3, 1)); }},
        {"gamma 1", [](ImageControl &c) { return c.GammaCorrect(100); },
         [](const ImageControl &c) { EXPECT_EQ(at(c, 3, 0), qRgb(10, 20, 30)); }},
        {"gamma 2", [](ImageControl &c) { return c.GammaCorrect(200); },
         [](const ImageControl &c) { EXPECT_GT(qRed(at(c, 0, 1)), 100); }},
        {"hue", [](ImageControl &c) { return c.Hue(120); },
         [](const ImageControl &c) { EXPECT_EQ(at(c, 0, 0), qRgb(0, 255, 0)); }},
        {"saturation", [](ImageControl &c) { return c.Saturation(-1000); },
         [](const ImageControl &c) { EXPECT_EQ(qRed(at(c, 0, 0)), qBlue(at(c, 0, 0))); }},
        {"stretch", [](ImageControl &c) { return c.StretchIntensity(); },
         [](const ImageControl &c) { EXPECT_EQ(at(c, 0, 0), qRgb(255, 0, 0)); }},
        {"detect", [](ImageControl &c) { return c.IntensityDetect(0, 127); },
         [](const ImageControl &c) {
             // Black, at (3,1), lies inside the range 0 to 127 and comes out white; white, at
             // (2,1), lies outside and comes out black.
             EXPECT_EQ(at(c, 3, 1), qRgb(255, 255, 255));
             EXPECT_EQ(at(c, 2, 1), qRgb(0, 0, 0));
         }},
        {"fill", [](ImageControl &c) { return c.Fill(Qt::blue); },
         [](const ImageControl &c) { EXPECT_EQ(at(c, 1, 1), qRgb(0, 0, 255)); }},
        {"deskew", [](ImageControl &c) { return c.Deskew(); },
         [](const ImageControl &c) { EXPECT_EQ(c.Bitmap().image.size(), QSize(4, 2)); }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh control and bitmap for each case, so that no operation sees the result of the
        // one before.
        ImageControl c;
        c.setEnableMethodErrors(false);
        c.SetBitmap(fourByTwo());
        // A non-zero code ends the whole test here, so the cases after it are not run; a wrong
        // pixel in a check lets them continue.
        ASSERT_EQ(k.op(c), 0);
        k.check(c);
    }
}

TEST(Operations, ATurnWithoutResizingKeepsThePicturesSizeAndFillsWhatItUncovers)
{
    // Left half red, right half blue; turned about the middle, unresized, on green.
    auto halves = [](int w, int h) {
        QImage img(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.setPixel(x, y, x < w / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
        ImageBitmap b;
        b.bits = 24;
        b.image = img;
        return b;
    };
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), green = qRgb(0, 255, 0);
    // Points are chosen well away from edges, so smoothing cannot change them. In the first case
    // the turned picture is 100 wide and 200 high about the centre (100,50): it covers x from 50
    // to 150, which leaves x = 10 and x = 190 to the fill colour. Row 25 shows source column 75,
    // red, and row 75 shows column 125, blue.
    const struct {
        int w, h, hundredths;
        QList<std::tuple<int, int, QRgb>> pixels; // where, and the colour found there
    } cases[] = {
        // The left half comes to the top: the middle keeps red over blue, the sides uncovered.
        {200, 100, 9000, {{100, 25, red}, {100, 75, blue}, {10, 50, green}, {190, 50, green}}},
        {100, 200, 27000, {{50, 10, green}, {50, 190, green}, {50, 75, blue}, {50, 125, red}}},
        // A free angle: the middle stays, the corners are uncovered.
        {200, 100, 4500, {{60, 50, red}, {140, 50, blue}, {0, 0, green}, {199, 99, green}}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.hundredths);
        ImageControl c;
        c.setEnableMethodErrors(false);
        c.SetBitmap(halves(k.w, k.h));
        // The third argument is the colour for the uncovered parts; green occurs nowhere in the
        // source, so finding it proves that the pixel was filled.
        ASSERT_EQ(c.Rotate(k.hundredths, false, Qt::green), 0);
        EXPECT_EQ(c.Bitmap().image.size(), QSize(k.w, k.h));
        for (const auto &[x, y, colore] : k.pixels)
            EXPECT_EQ(at(c, x, y), colore) << x << "," << y;
    }
    // A one-bit page keeps its size and depth.
    ImageControl c;
    c.setEnableMethodErrors(false);
    c.SetBitmap(bilevel(64, 40));
    ASSERT_EQ(c.Rotate(9000, false), 0);
    EXPECT_EQ(c.Bitmap().image.size(), QSize(64, 40));
    EXPECT_EQ(c.BitmapBits(), 1);
}

TEST(Operations, PaletteImagesKeepTheirDepth)
{
    // The 8-bit case uses 200 colours, so a palette that does not fill all 256 entries is covered
    // too.
    for (int bits : {1, 4, 8}) {
        SCOPED_TRACE(bits);
        ImageControl c;
        c.setEnableMethodErrors(false);
        c.SetBitmap(bits == 1 ? bilevel() : paletted(bits, bits == 4 ? 16 : 200));
        // The operations run one after another on the same control, each on the result of the
        // last, so the depth has to survive the whole chain. The unary plus turns each lambda into
        // a plain function pointer, giving the list a single element type.
        for (auto op : {+[](ImageControl &x) { return x.Rotate(9000, true); },
                        +[](ImageControl &x) { return x.Rotate(1500, true); },
                        +[](ImageControl &x) { return x.Intensity(300); },
                        +[](ImageControl &x) { return x.Size(20, 10, 1); },
                        +[](ImageControl &x) { return x.Invert(); }}) {
            ASSERT_EQ(op(c), 0);
            EXPECT_EQ(c.BitmapBits(), bits);
        }
    }
}

TEST(Operations, ReducingAOneBitImageKeepsEveryDarkDetail)
{
    // Speckles on odd-sized pages, black on white and white on black (palette order swapped).
    for (bool swapped : {false, true}) {
        // Neither 157 nor 93 is a multiple of the target sides above 1, so reduced pixels cover
        // source areas of uneven size.
        const int sw = 157, sh = 93;
        QImage idx(sw, sh, QImage::Format_Indexed8);
        const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
        idx.setColorTable(swapped ? QList<QRgb>{white, black} : QList<QRgb>{black, white});
        // With the table swapped, index 1 is black; a reduction that took index 0 for dark would
        // fail that half of the test.
        const uint darkIndex = swapped ? 1 : 0;
        quint32 seed = 12345;
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x) {
                // A fixed seed and unsigned arithmetic that wraps at 32 bits give the same
                // speckles on every run. About one pixel in 97 is dark, sparse enough for plain
                // sampling to miss many.
                seed = seed * 1103515245u + 12345u;
                idx.setPixel(x, y, (seed >> 16) % 97 == 0 ? darkIndex : 1 - darkIndex);
            }
        const ImageBitmap page = makeBitmap(idx, 1);
        for (const QSize &to : {QSize(10, 7), QSize(33, 20), QSize(1, 1), QSize(156, 1),
                                QSize(1, 92), QSize(78, 46)}) {
            SCOPED_TRACE(testing::Message() << swapped << " " << to.width() << "x" << to.height());
            ImageControl c;
            c.setEnableMethodErrors(false);
            c.SetBitmap(page);
            ASSERT_EQ(c.Size(to.width(), to.height(), 1), 0);
            ASSERT_EQ(c.BitmapBits(), 1);
            const QImage got = c.Bitmap().image;
            ASSERT_EQ(got.size(), to);
            // The palette must come back in the same order, not merely with the same two colours.
            EXPECT_EQ(got.colorTable(), idx.colorTable());
            for (int y = 0; y < to.height(); ++y)
                for (int x = 0; x < to.width(); ++x) {
                    // The source columns behind one output pixel, x1 excluded. At width 10, pixel
                    // 0 covers columns 0 to 14 and pixel 1 covers 15 to 30; each range starts
                    // where the last ended, so no column is skipped or counted twice. Targets must
                    // not exceed the page, or a range could be empty.
                    const int x0 = x * sw / to.width(), x1 = (x + 1) * sw / to.width();
                    const int y0 = y * sh / to.height(), y1 = (y + 1) * sh / to.height();
                    bool dark = false;
                    for (int yy = y0; yy < y1; ++yy)
                        for (int xx = x0; xx < x1; ++xx)
                            dark = dark || idx.pixelIndex(xx, yy) == int(darkIndex);
                    // One dark source pixel is enough to make the output pixel dark. The alpha
                    // byte is masked off on both sides, so only colour counts.
                    ASSERT_EQ(got.pixel(x, y) & 0xffffff, (dark ? black : white) & 0xffffff)
                        << x << "," << y;
                }
        }
    }
}

TEST(Operations, EveryDitheringMethodReducesColours)
{
    for (int method = 0; method <= 7; ++method) {
        for (int bits : {1, 4, 8}) {
            SCOPED_TRACE(testing::Message() << "method " << method << " bits " << bits);
            ImageControl c;
            c.setEnableMethodErrors(false);
            c.SetBitmap(colour(64, 64));
            // The last argument is the number of colours asked for: 2, 16 or 256. Only the 8-bit
            // case uses an optimized palette.
            ASSERT_EQ(
                c.ColorRes(bits, bits == 8 ? PaletteOptimized : PaletteFixed, method, 1 << bits),
                0);
            EXPECT_EQ(c.BitmapBits(), bits);
            EXPECT_LE(colourCount(c.Bitmap().image), 1 << bits);
        }
    }
    // A flat mid grey becomes a mix of black and white with dithering, one colour without.
    QImage grey(32, 32, QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    for (int method = 0; method <= 7; ++method) {
        ImageControl c;
        c.setEnableMethodErrors(false);
        c.SetBitmap(makeBitmap(grey, 24));
        // Grey 128 is in neither end of a black and white palette, so two colours can only come
        // from dithering; method 0 must choose one of them for the whole area.
        ASSERT_EQ(c.ColorRes(1, PaletteFixed, method), 0);
        EXPECT_EQ(colourCount(c.Bitmap().image), method == 0 ? 1 : 2) << method;
    }
}

TEST(Operations, AStoppedOperationLeavesTheImageAsItWas)
{
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        ImageControl c;
        c.setEnableMethodErrors(false);
        c.SetBitmap(colour(700, 700));
        // QImage shares its data until one copy is written to, so this keeps the old pixels even
        // if the control later changes its own image.
        const QImage before = c.Bitmap().image;
        c.setEnableProgressEvent(true);
        int events = 0;
        // The handler runs inside the operation, on the same thread. It lets an event at 0 percent
        // pass and switches events off at the first one above it, so the stop arrives when work is
        // already under way.
        QObject::connect(&c, &ImageControl::ProgressStatus, [&](int percent) {
            ++events;
            if (percent > 0)
                c.setEnableProgressEvent(false); // as Esc does
        });
        const int code = which == 0   ? c.ColorRes(4, PaletteFixed, DitherStucki)
                         : which == 1 ? c.Rotate(3000, true)
                                      : c.Hue(90);
        // An operation that ran to its end would return 0, so this also shows that the stop was
        // noticed in time.
        EXPECT_EQ(code, ErrUserAbort);
        EXPECT_GT(events, 0);
        EXPECT_EQ(c.Bitmap().image, before);
        EXPECT_EQ(c.BitmapBits(), 24);
    }
}

TEST(Operations, ArgumentsOutOfRangeGiveCodes)
{
    ImageControl c;
    c.setEnableMethodErrors(false);
    // This has to come before a bitmap is created: the control is still empty, and that is the
    // error expected.
    EXPECT_EQ(c.Flip(), ErrInvalidBitmap);
    EXPECT_EQ(c.CreateBitmap(0, 10, 8), ErrInvalidSize);
    EXPECT_EQ(c.CreateBitmap(10, 10, 7), ErrInvalidBits);
    // From here the control holds a valid bitmap, so the codes below come from the arguments and
    // not from a missing image.
    ASSERT_EQ(c.CreateBitmap(10, 10, 8), 0);
    EXPECT_EQ(c.BitmapBits(), 8);
    // Just past 45 degrees, in hundredths.
    EXPECT_EQ(c.Shear(4501, true), ErrInvalidParameter);
    EXPECT_EQ(c.ColorRes(3, 1, 0), ErrInvalidBits);
    EXPECT_EQ(c.Size(0, 5), ErrInvalidSize);
    EXPECT_EQ(c.Grayscale(12), ErrInvalidBits);
}

TEST(Operations, ColourPlanes)
{
    ImageControl c;
    c.setEnableMethodErrors(false);
    c.SetBitmap(fourByTwo());
    // Mode 0 splits into blue, green and red order; the pure blue pixel at (2,0) and the pure red
    // one at (0,0) must therefore reach 255 in their own planes.
    ASSERT_EQ(c.ColorSeparate(0), 0);
    EXPECT_EQ(c.ColorPlanes(0).bits, 8);
    EXPECT_EQ(qGray(c.ColorPlanes(0).image.pixel(2, 0)), 255); // plane 0 is blue
    EXPECT_EQ(qGray(c.ColorPlanes(2).image.pixel(0, 0)), 255); // plane 2 is red
    ASSERT_EQ(c.ColorSeparate(1), 0);
    // After mode 1 there is a fourth plane, index 3, and it can be loaded into another control as
    // an ordinary 8-bit image.
    EXPECT_FALSE(c.ColorPlanes(3).isNull());
    ImageControl plane;
    plane.SetBitmap(c.ColorPlanes(3));
    EXPECT_EQ(plane.BitmapBits(), 8);
}

TEST(Operations, CopyPasteAndCombineKeepDepthAndPalette)
{
    ImageControl a, b;
    a.setEnableMethodErrors(false);
    b.setEnableMethodErrors(false);
    a.SetBitmap(paletted(8, 256));
    ASSERT_EQ(a.Copy(11), 0);
    // A paste that fails must leave the receiving control empty, and must not spoil the paste that
    // follows.
    EXPECT_NE(b.Paste(16384), 0);
    EXPECT_FALSE(b.HasBitmap());
    ASSERT_EQ(b.Paste(0), 0);
    EXPECT_EQ(b.BitmapBits(), 8);
    EXPECT_EQ(b.Bitmap().image.colorTable(), a.Bitmap().image.colorTable());

    // Copying a rectangle as the editor does: a blank image of the same depth and palette, and the
    // source added to it.
    ImageControl part;
    part.setEnableMethodErrors(false);
    ASSERT_EQ(part.CreateBitmap(10, 6, 8), 0);
    // The palette is copied entry by entry before combining, so that the same index means the same
    // colour in both images.
    for (int i = 0; i < 256; ++i)
        part.SetBitmapPalette(i, a.BitmapPalette(i));
    ASSERT_EQ(part.Combine(0, 0, 10, 6, a.Bitmap(), 5, 3, 0x300), 0);
    // The rectangle starts at (5,3) in the source and lands at (0,0). A difference of 0 allows no
    // rounding, and maxDiff() returns 1000 when the pixel counts differ.
    EXPECT_EQ(maxDiff(part.Bitmap().image, a.Bitmap().image.copy(5, 3, 10, 6)), 0);
    // Replacing: the destination takes the source.
    ImageControl white;
    white.setEnableMethodErrors(false);
    // This control holds the colour gradient, whose first pixel is (0,0,40). The destination
    // starts with red there, so the replacement is visible.
    white.SetBitmap(colour(20, 20));
    ImageControl dst;
    dst.setEnableMethodErrors(false);
    dst.SetBitmap(fourByTwo());
    ASSERT_EQ(dst.Combine(0, 0, 2, 2, white.Bitmap(), 0, 0, 0x320), 0);
    EXPECT_EQ(at(dst, 0, 0), white.Bitmap().image.pixel(0, 0) | 0xff000000u);
}

TEST(Operations, DrawingRenderingAndTheView)
{
    ImageControl c;
    c.setEnableMethodErrors(false);
    c.SetBitmap(bilevel(40, 20));
    QPainter *p = c.GetBitmapDC();
    ASSERT_TRUE(p);
    // Covers x from 10 to 14 and y from 5 to 9. The point checked below, (12,7), was white before:
    // the page's diagonal crosses row 7 at x = 14.
    p->fillRect(10, 5, 5, 5, Qt::black);
    ASSERT_EQ(c.ReleaseBitmapDC(), 0);
    EXPECT_EQ(c.BitmapBits(), 1);
    EXPECT_EQ(at(c, 12, 7), qRgb(0, 0, 0));

    QImage sheet(80, 40, QImage::Format_RGB32);
    // Red occurs nowhere in the page, so any part that Render() left unpainted would show.
    sheet.fill(Qt::red);
    QPainter sp(&sheet);
    ASSERT_EQ(c.Render(&sp, 0, 0, 80, 40), 0);
    sp.end();
    // The page is drawn at twice its size, so (24,14) on the sheet is (12,7) on the page, inside
    // the black box; (70,10) is (35,5), plain white.
    EXPECT_EQ(sheet.pixel(24, 14) | 0xff000000u, qRgb(0, 0, 0));
    EXPECT_EQ(sheet.pixel(70, 10) | 0xff000000u, qRgb(255, 255, 255));

    ImageView view;
    // Much smaller than the 400x300 image, so the view has something to scroll.
    view.resize(100, 80);
    view.control()->SetBitmap(colour(400, 300));
    view.show();
    double x = 0, y = 0;
    int button = 0;
    QObject::connect(&view, &ImageView::MouseDown, [&](int b, int, double tx, double ty) {
        button = b;
        x = tx;
        y = ty;
    });
    // The click goes to the viewport, the child widget that receives mouse events in a scroll
    // area. The signal reports the position in twips, hence the multiplication by twips per pixel
    // below.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(10, 20));
    EXPECT_EQ(button, 1);
    EXPECT_DOUBLE_EQ(x, 10 * view.twipsPerPixelX());
    EXPECT_DOUBLE_EQ(y, 20 * view.twipsPerPixelY());
    // Scrolling moves the destination rectangle to negative offsets.
    view.horizontalScrollBar()->setValue(50);
    EXPECT_DOUBLE_EQ(view.control()->DstLeft(), -50);
    // Grown to hold the whole destination, the view drops the bars its smaller size showed.
    view.horizontalScrollBar()->setValue(0);
    view.resize(400, 300);
    // Lets pending resize and layout events run before the bars are examined.
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.horizontalScrollBar()->isVisible());
    EXPECT_FALSE(view.verticalScrollBar()->isVisible());
    // An exact fit is the hard case: a bar left visible takes space from the viewport, which would
    // then be too small for the image and seem to need the other bar as well.
    EXPECT_EQ(view.viewport()->size(), QSize(400, 300));
}
