// Loading, saving and describing files: every save format, depths kept, multi-page files,
// corrupt input and the imaging policy.

#include "platform/image/ImageControl.h"
#include "platform/image/ImageErrors.h"
#include "platform/image/ImageOps.h"
#include "platform/image/MagickBridge.h"
#include "platform/image/MagickRuntime.h"
#include "platform/image/PcxWriter.h"
#include "platform/image/Reduced.h"
#include "platform/image/tests/ImageTestUtil.h"

#include <Magick++.h>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <tiffio.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace image;
using namespace imagetest;

namespace
{

// Fixture of the file tests. GoogleTest builds a fresh object for each TEST_F, so a test starts
// with an empty directory and an empty control, and no file or bitmap passes from one test to the
// next.
class Files : public ::testing::Test
{
protected:
    // With this switch off a failing method returns its code, which the tests compare; with it on
    // the failure is thrown as an ImageError. Further controls made inside the tests need the same
    // call.
    void SetUp() override { ctl.setEnableMethodErrors(false); }
    QString path(const QString &name) const { return dir.filePath(name); }
    // The assertion needs a function returning void, and on failure it leaves only this helper,
    // not the test that called it. The file is closed when `f` goes out of scope, so the bytes are
    // on disk before the caller loads them.
    void write(const QString &name, const QByteArray &data)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    QTemporaryDir dir;
    ImageControl ctl;
};

// One row of the save table. What is read back may differ from what was asked for: code 26 is
// reported as 29, code 5 as 10, and 16 bits come back as 24.
struct FormatCase {
    int code;
    int bits;       // depth saved
    int infoFormat; // format reported when the file is read back
    int loadedBits; // depth after loading it back
    // Also read as a flag: any value above 0 marks a lossy row, which is saved with quality factor
    // 2 in place of 0.
    int tolerance;  // largest colour difference allowed (0: lossless)
};

} // namespace

TEST_F(Files, EverySaveFormatRoundTripsOrIsRefused)
{
    const FormatCase cases[] = {
        {1, 1, 1, 1, 0},      {1, 4, 1, 4, 0},      {1, 8, 1, 8, 0},       {1, 24, 1, 24, 0},
        {2, 8, 2, 8, 0},      {3, 1, 3, 1, 0},      {3, 4, 3, 4, 0},       {3, 8, 3, 8, 0},
        {3, 24, 3, 24, 0},    {4, 8, 4, 8, 0},      {4, 24, 4, 24, 0},     {6, 1, 6, 1, 0},
        {6, 4, 6, 4, 0},      {6, 8, 6, 8, 0},      {6, 24, 6, 24, 0},     {14, 8, 14, 8, 0},
        {14, 24, 14, 24, 0},  {10, 24, 10, 24, 40}, {21, 24, 21, 24, 110}, {23, 24, 23, 24, 110},
        {10, 8, 10, 8, 40},   {11, 24, 11, 24, 40}, {22, 24, 22, 24, 110}, {24, 24, 24, 24, 110},
        {11, 8, 11, 8, 40},   {3, 16, 3, 24, 8},    {25, 1, 25, 1, 0},     {5, 24, 10, 24, 40},
        {20, 24, 10, 24, 40}, {26, 1, 29, 1, 0},    {27, 1, 27, 1, 0},     {28, 1, 28, 1, 0},
        {29, 1, 29, 1, 0},    {50, 1, 50, 1, 0},    {55, 8, 55, 8, 0},     {55, 24, 55, 24, 0},
        {56, 8, 56, 24, 0},   {56, 24, 56, 24, 0},  {75, 1, 75, 1, 0},     {75, 4, 75, 8, 0},
        {75, 8, 75, 8, 0},    {75, 24, 75, 24, 0},  {76, 8, 76, 24, 0},    {76, 24, 76, 24, 0},
    };
    for (const FormatCase &c : cases) {
        // All rows fail at the same source lines, so the trace is what tells which format and
        // depth went wrong.
        SCOPED_TRACE(testing::Message() << "format " << c.code << " at " << c.bits << " bits");

        // The picture has to fit the depth saved, or a lossless row could not come back equal: 4
        // bits get 16 colours, 8 bits get 200, and 16 and 24 bits both start from the full-colour
        // image.
        const ImageBitmap src = c.bits == 1   ? bilevel()
                                : c.bits <= 8 ? paletted(c.bits, c.bits == 4 ? 16 : 200)
                                              : colour();
        ctl.SetBitmap(src);
        // Code and depth are both in the name, so no row overwrites another. Codes 4 and 56 get an
        // extension of their own; the rest are called .img, a name that gives the reader no hint,
        // so the format must be found from the content.
        const QString file = path(QStringLiteral("f%1_%2.%3")
                                      .arg(c.code)
                                      .arg(c.bits)
                                      .arg(c.code == 4    ? "tga"
                                           : c.code == 56 ? "pct"
                                                          : "img"));
        ASSERT_EQ(ctl.Save(file, c.code, c.bits, c.tolerance ? 2 : 0), 0);
        ASSERT_EQ(ctl.GetFileInfo(file, 1), 0);
        EXPECT_EQ(ctl.InfoFormat(), c.infoFormat);
        EXPECT_EQ(ctl.InfoWidth(), src.width());
        EXPECT_EQ(ctl.InfoHeight(), src.height());
        // A second control does the reading, so the pixels compared come from the file and not
        // from the bitmap `ctl` still holds.
        ImageControl back;
        back.setEnableMethodErrors(false);
        ASSERT_EQ(back.Load(file), 0);
        EXPECT_EQ(back.BitmapBits(), c.loadedBits);
        // True for the 8-bit rows of codes 10 and 11. JPEG has no palette, so the paletted source
        // comes back as grey and must be compared with its grey version.
        const bool greyJpeg = c.tolerance && c.bits == 8;
        const ImageBitmap expected = greyJpeg ? ops::grayscale(src, {}) : src;
        EXPECT_LE(maxDiff(back.Bitmap().image, expected.image), c.tolerance);
    }
}

TEST_F(Files, FormatsWithoutACoderFailWithInvalidFormat)
{
    ctl.SetBitmap(colour());
    // Bits 0 lets the format choose the depth, so a refusal here can only concern the code. The
    // refusal must also leave no empty file behind.
    for (int code : {15, 16, 51, 52, 53, 54, 57, 66, 67, 68, 69, 70, 71, 72, 73, 999}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(ctl.Save(path(QStringLiteral("x%1").arg(code)), code, 0, 0), ErrInvalidFormat);
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("x%1").arg(code))));
    }
}

TEST_F(Files, BitsOutsideTheFormatAreRefused)
{
    ctl.SetBitmap(colour());
    // Each of the three calls has one argument out of range for its format: 24 bits for the
    // one-bit code 29, 2 bits for JPEG, and a quality factor of 256.
    EXPECT_EQ(ctl.Save(path("a.tif"), 29, 24, 0), ErrInvalidBits);
    EXPECT_EQ(ctl.Save(path("a.jpg"), 10, 2, 2), ErrInvalidBits);
    EXPECT_EQ(ctl.Save(path("a.jpg"), 10, 24, 256), ErrInvalidQFactor);
    // Bits 0 takes what the format can hold: a colour image saved as G4 becomes one bit.
    ASSERT_EQ(ctl.Save(path("g4.tif"), 29, 0, 0), 0);
    ASSERT_EQ(ctl.Load(path("g4.tif")), 0);
    EXPECT_EQ(ctl.BitmapBits(), 1);
}

namespace
{

// A group 4 page as other programs write it: 0 black, bits of each byte from the lowest, several
// strips.
QByteArray foreignG4Page(int w, int h, bool bigEndian = false)
{
    // libtiff writes to a named file here, which is read back and removed before returning. The
    // process id keeps test programs running side by side from sharing the name.
    const QString name = QDir::temp().filePath(QStringLiteral("velmora-g4-%1.tif").arg(getpid()));
    // The second letter sets the byte order of the file: b for big-endian, l for little-endian,
    // whatever the machine's own order is.
    TIFF *t = TIFFOpen(QFile::encodeName(name).constData(), bigEndian ? "wb" : "wl");
    if (!t)
        return {};
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    // A 0 bit is black under this setting, so a row filled with 0xff is white and a pixel is drawn
    // by clearing its bit.
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    // This reverses the bits of the coded bytes in the file only. The rows passed to libtiff below
    // still hold the leftmost pixel in the highest bit.
    TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    // With 80 rows this gives 12 strips: eleven full ones covering 77 rows and a last one of 3, so
    // a reader must cope with a short final strip.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 7);
    // The two resolutions differ on purpose of the checks: a reader that swapped the axes or used
    // one value for both would be caught.
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 200.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 100.0f);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // Rows are padded to whole bytes: a width of 120 takes 15 bytes, and 121 would take 16.
    QByteArray row((w + 7) / 8, char(0xff));
    for (int y = 0; y < h; ++y) {
        row.fill(char(0xff));
        // Runs from column 0 in the first row to w - 1 in the last, so `h` must be at least 2. On
        // a 120 x 80 page, row 13 gives 13 * 119 / 79 = 19, which is byte 2 and mask 0x10.
        const int x = y * (w - 1) / (h - 1); // a black diagonal on white
        row[x / 8] = char(uchar(row[x / 8]) & ~(0x80 >> (x % 8)));
        TIFFWriteScanline(t, row.data(), quint32(y), 0);
    }
    // Closing flushes the last strip and writes the page directory; read before this, the file
    // would be incomplete.
    TIFFClose(t);
    QFile f(name);
    f.open(QIODevice::ReadOnly);
    const QByteArray data = f.readAll();
    f.remove();
    return data;
}

} // namespace

TEST_F(Files, OneBitG4TiffStaysOneBit)
{
    write("page.tif", foreignG4Page(120, 80));
    ASSERT_EQ(ctl.GetFileInfo(path("page.tif")), 0);
    EXPECT_EQ(ctl.InfoFormat(), 29);
    EXPECT_EQ(ctl.InfoBits(), 1);
    ASSERT_EQ(ctl.Load(path("page.tif")), 0);
    EXPECT_EQ(ctl.BitmapBits(), 1);
    // The pixel format and the order of the palette are both fixed: index 0 is black and index 1
    // white, as decodeTiffBilevel promises.
    EXPECT_EQ(ctl.Bitmap().image.format(), QImage::Format_Mono);
    EXPECT_EQ(ctl.Bitmap().image.colorTable(), QList<QRgb>({qRgb(0, 0, 0), qRgb(255, 255, 255)}));
    // QImage keeps whole dots per metre, so 200 dots per inch is held as 7874, and 7874 * 0.0254 =
    // 199.9996. Rounding is needed to get back to 200.
    EXPECT_EQ(qRound(ctl.Bitmap().image.dotsPerMeterX() * 0.0254), 200);
    EXPECT_EQ(qRound(ctl.Bitmap().image.dotsPerMeterY() * 0.0254), 100);
    // Kept as the reference for the two comparisons below, because `ctl` is loaded again with the
    // re-saved file.
    const QImage before = ctl.Bitmap().image;
    for (int y = 0; y < 80; y += 13) {
        SCOPED_TRACE(y);
        // The same formula as in foreignG4Page, with w - 1 = 119 and h - 1 = 79. The pixel 60
        // columns further on, wrapped round the row, is off the diagonal and must be white, which
        // also catches an inverted page.
        const int x = y * 119 / 79;
        EXPECT_EQ(before.pixel(x, y) & 0xffffff, 0u);
        EXPECT_EQ(before.pixel((x + 60) % 120, y) & 0xffffff, 0xffffffu);
    }
    // The imaging library reads the same page the same way.
    ImageBitmap viaLibrary;
    // decodeImage takes a 0-based page index, while the control's Load counts pages from 1.
    ASSERT_EQ(decodeImage(foreignG4Page(120, 80), "TIFF", 0, viaLibrary, {}), 0);
    EXPECT_EQ(maxDiff(viaLibrary.image, before), 0);

    ASSERT_EQ(ctl.Save(path("again.tif"), 29, 1, 0), 0);
    ASSERT_EQ(ctl.Load(path("again.tif")), 0);
    EXPECT_EQ(ctl.BitmapBits(), 1);
    EXPECT_EQ(maxDiff(ctl.Bitmap().image, before), 0);
    EXPECT_EQ(qRound(ctl.Bitmap().image.dotsPerMeterX() * 0.0254), 200);
}

TEST_F(Files, ThreePageTiffKeepsEachPagesDepth)
{
    // The pages are 30, 31 and 32 pixels wide, so the width alone tells which page was loaded: 29
    // + page.
    std::list<Magick::Image> pages;
    Magick::Image p1(Magick::Geometry(30, 20), Magick::Color("white"));
    p1.colorSpace(Magick::GRAYColorspace);
    p1.depth(1);
    // A mid grey cannot be held in black and white, so this page needs its 8 bits.
    Magick::Image p2(Magick::Geometry(31, 21), Magick::Color("gray50"));
    p2.colorSpace(Magick::GRAYColorspace);
    p2.depth(8);
    Magick::Image p3 = toMagick(colour(32, 22));
    pages = {p1, p2, p3};
    // The last argument asks for all images in one file; without it the library may write a file
    // for each.
    Magick::writeImages(pages.begin(), pages.end(), path("three.tif").toStdString(), true);

    // 32000 lies far beyond the last page. The control then describes the last page and still
    // gives the total, which is how the tests in this file count pages.
    ASSERT_EQ(ctl.GetFileInfo(path("three.tif"), 32000), 0);
    EXPECT_EQ(ctl.InfoPage(), 3);
    EXPECT_EQ(ctl.InfoTotalPages(), 3);
    const int bits[] = {1, 8, 24};
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        ASSERT_EQ(ctl.Load(path("three.tif"), 0, page), 0);
        EXPECT_EQ(ctl.BitmapBits(), bits[page - 1]);
        EXPECT_EQ(ctl.BitmapWidth(), 29 + page);
    }
    // Load does not fall back to the last page as GetFileInfo does: a page number past the end is
    // an error.
    EXPECT_EQ(ctl.Load(path("three.tif"), 0, 4), ErrInvalidParameter);
}

TEST_F(Files, PcxWithAppendBuildsADcxWhosePagesKeepTheirDepth)
{
    // One page for each PCX depth: 1, 4, 8 and 24 bits. The first save with append finds no file
    // and has to create it.
    const ImageBitmap pages[] = {bilevel(), paletted(4, 16), paletted(8, 256), colour()};
    for (const ImageBitmap &p : pages) {
        ctl.SetBitmap(p);
        ASSERT_EQ(ctl.Save(path("scan.dcx"), 1, p.bits, 0, true), 0);
    }
    ASSERT_EQ(ctl.GetFileInfo(path("scan.dcx"), 32000), 0);
    EXPECT_EQ(ctl.InfoTotalPages(), 4);
    EXPECT_EQ(ctl.InfoPage(), 4);
    // A DCX is reported under the same code as a single PCX, so only the page count sets the two
    // apart.
    EXPECT_EQ(ctl.InfoFormat(), 1);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(ctl.Load(path("scan.dcx"), 0, i + 1), 0);
        EXPECT_EQ(ctl.BitmapBits(), pages[i].bits);
        EXPECT_EQ(maxDiff(ctl.Bitmap().image, pages[i].image), 0);
    }
    // A single PCX file given a page with append becomes a two-page DCX.
    ctl.SetBitmap(bilevel());
    ASSERT_EQ(ctl.Save(path("one.pcx"), 1, 1, 0), 0);
    ASSERT_EQ(ctl.Save(path("one.pcx"), 1, 1, 0, true), 0);
    ASSERT_EQ(ctl.GetFileInfo(path("one.pcx"), 32000), 0);
    EXPECT_EQ(ctl.InfoTotalPages(), 2);
}

TEST(PcxPages, PagesOfADcxHoldTheirOwnBytesAfterTheFileDataIsGone)
{
    // Widths 11 and 12 make the pages distinguishable, and the loop below expects 11 + i.
    const QList<QByteArray> written = {encodePcx(blankBitmap(11, 8, 8)),
                                       encodePcx(blankBitmap(12, 8, 8))};
    QList<QByteArray> pages;
    {
        // The file's data is written over in place, then freed, while the pages live on.
        QByteArray data = buildDcx(written);
        // The assertion stops the test if the split fails, as the comparisons after it would then
        // say nothing about who owns the bytes.
        ASSERT_TRUE(splitPcxPages(data, pages));
        // `data` is the only owner of its buffer, so the fill happens in place. A page that merely
        // pointed into that buffer would turn to zeros here, which shows the error reliably
        // instead of depending on what the allocator does with freed memory.
        data.fill('\0');
    }
    EXPECT_EQ(pages, written);
    // The joined file is a temporary this time and is gone at the end of the statement, before the
    // pages are decoded.
    ASSERT_TRUE(splitPcxPages(buildDcx(written), pages));
    ASSERT_EQ(pages, written);
    for (int i = 0; i < 2; ++i) {
        ImageBitmap b;
        EXPECT_EQ(decodePcx(pages[i], b), 0);
        EXPECT_EQ(b.width(), 11 + i);
    }
    // One page at a time, as a page is loaded.
    QByteArray data = buildDcx(written);
    // The index is 0-based, so 1 is the second page. The source is zeroed before the comparison
    // for the same reason as above.
    const QByteArray second = dcxPage(data, 1);
    data.fill('\0');
    EXPECT_EQ(second, written[1]);
    // An index just past the last page gives an empty array, not the last page.
    EXPECT_TRUE(dcxPage(buildDcx(written), 2).isEmpty());
}

TEST_F(Files, TiffAppendAddsPagesAndOtherFormatsRefuseToLoseAFile)
{
    ctl.SetBitmap(bilevel());
    ASSERT_EQ(ctl.Save(path("multi.tif"), 29, 1, 0, true), 0);
    ctl.SetBitmap(colour());
    // A second page with another coding and depth must not change the first, which is checked
    // below to be still one bit.
    ASSERT_EQ(ctl.Save(path("multi.tif"), 3, 24, 0, true), 0);
    ASSERT_EQ(ctl.GetFileInfo(path("multi.tif"), 32000), 0);
    EXPECT_EQ(ctl.InfoTotalPages(), 2);
    ASSERT_EQ(ctl.Load(path("multi.tif"), 0, 1), 0);
    EXPECT_EQ(ctl.BitmapBits(), 1);
    ASSERT_EQ(ctl.Load(path("multi.tif"), 0, 2), 0);
    EXPECT_EQ(ctl.BitmapBits(), 24);

    ASSERT_EQ(ctl.Save(path("p.bmp"), 6, 24, 0), 0);
    // A BMP holds one picture, so adding to it could only replace what is there; the call is
    // refused instead.
    EXPECT_EQ(ctl.Save(path("p.bmp"), 6, 24, 0, true), ErrInvalidParameter);
}

TEST_F(Files, TiffPagesAreAppendedWithTheirOwnCodesAndEarlierPagesUntouched)
{
    // A page of every TIFF flavour added one by one to a file another program wrote (big-endian).
    write("scan.tif", foreignG4Page(120, 80, true));
    // The foreign page is read before anything is added, to have its pixels for the comparison at
    // the end.
    ImageControl first;
    first.setEnableMethodErrors(false);
    ASSERT_EQ(first.Load(path("scan.tif")), 0);
    const QImage page1 = first.Bitmap().image;
    // A page to add and what must be read back: `info` is the format reported, and `tolerance` is
    // above 0 only for the JPEG row.
    struct Added {
        ImageBitmap image;
        int code, bits, info, tolerance;
    };
    const Added added[] = {
        {bilevel(), 28, 1, 28, 0},       {bilevel(50, 30), 27, 1, 27, 0},
        {bilevel(33, 17), 25, 1, 25, 0}, {paletted(4, 16), 3, 4, 3, 0},
        {paletted(8, 200), 3, 8, 3, 0},  {colour(), 3, 24, 3, 0},
        {colour(), 22, 24, 22, 110},     {bilevel(70, 44), 26, 1, 29, 0},
    };
    for (const Added &a : added) {
        ctl.SetBitmap(a.image);
        // Quality 20 is passed for every row, including the lossless ones, which must still come
        // back exactly equal.
        ASSERT_EQ(ctl.Save(path("scan.tif"), a.code, a.bits, 20, true), 0) << a.code;
    }
    ASSERT_EQ(ctl.GetFileInfo(path("scan.tif"), 32000), 0);
    // The foreign page plus the eight added ones.
    EXPECT_EQ(ctl.InfoTotalPages(), 9);
    ASSERT_EQ(ctl.Load(path("scan.tif"), 0, 1), 0);
    EXPECT_EQ(maxDiff(ctl.Bitmap().image, page1), 0);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(added[i].code);
        // Pages count from 1 and the foreign page is the first, so added[0] is page 2.
        ASSERT_EQ(ctl.GetFileInfo(path("scan.tif"), i + 2), 0);
        EXPECT_EQ(ctl.InfoFormat(), added[i].info);
        EXPECT_EQ(ctl.InfoWidth(), added[i].image.width());
        ASSERT_EQ(ctl.Load(path("scan.tif"), 0, i + 2), 0);
        EXPECT_EQ(ctl.BitmapBits(), added[i].bits);
        EXPECT_LE(maxDiff(ctl.Bitmap().image, added[i].image.image), added[i].tolerance);
    }

    // A TIFF page is never added to a file of another format, which stays as it was.
    ctl.SetBitmap(colour());
    ASSERT_EQ(ctl.Save(path("pic.png"), 75, 24, 0), 0);
    QFile png(path("pic.png"));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    const QByteArray before = png.readAll();
    png.close();
    ctl.SetBitmap(bilevel());
    // The file's own format decides here: the same code 29 with append succeeds on a TIFF but is
    // refused on a PNG.
    EXPECT_EQ(ctl.Save(path("pic.png"), 29, 1, 0, true), ErrInvalidFormat);
    // Opening again starts at the first byte, so this reads what is on disk now, for a comparison
    // of the whole content.
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    EXPECT_EQ(png.readAll(), before);
}

TEST_F(Files, MemoryRoundTripsAsTheThumbnailStoreUsesIt)
{
    QByteArray mem;
    ctl.SetBitmap(bilevel());
    // The same settings as the thumbnail path of the fuzz target: code 26 at one bit, and code 5
    // at 24 bits, both with a factor of -4.
    ASSERT_EQ(ctl.SaveMemory(mem, 26, 1, -4), 0);
    ImageControl back;
    back.setEnableMethodErrors(false);
    ASSERT_EQ(back.LoadMemory(mem), 0);
    EXPECT_EQ(back.BitmapBits(), 1);
    EXPECT_EQ(maxDiff(back.Bitmap().image, bilevel().image), 0);

    ctl.SetBitmap(colour());
    // `mem` still holds the bilevel file. Without append it is replaced, as the 24-bit first page
    // read back shows.
    ASSERT_EQ(ctl.SaveMemory(mem, 5, 24, -4), 0);
    ASSERT_EQ(back.LoadMemory(mem), 0);
    EXPECT_EQ(back.BitmapBits(), 24);
    EXPECT_LE(maxDiff(back.Bitmap().image, colour().image), 60);
    EXPECT_EQ(back.LoadMemory(QByteArray()), ErrInvalidParameter);
}

TEST_F(Files, ThumbnailsOfLargeJpegPagesMatchThoseOfTheWholePage)
{
    // Pages large enough to be held undecoded until their pixels are needed: a landscape colour
    // page and a portrait grey one.
    const struct {
        // Size and depth of the page; 8 bits is saved as a grey JPEG.
        int w, h, bits;
    } pages[] = {{1240, 880, 24}, {880, 1240, 8}};
    for (const auto &pg : pages) {
        SCOPED_TRACE(pg.bits);
        ctl.SetBitmap(colour(pg.w, pg.h));
        ASSERT_EQ(ctl.Save(path("page.jpg"), 10, pg.bits, 20), 0);
        QFile f(path("page.jpg"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        ImageBitmap decoded;
        // The reference for the rest of the loop: the page decoded whole by the library, without
        // the control.
        ASSERT_EQ(decodeImage(bytes, "JPEG", 0, decoded, {}), 0);

        // As the thumbnail store makes them: Load, Size to 100 on the longer side, SaveMemory.
        auto thumbnail = [&](bool wholeFirst, QByteArray &mem) {
            // A new control for each run, so that the fast run cannot profit from pixels decoded
            // by the other.
            ImageControl c;
            c.setEnableMethodErrors(false);
            EXPECT_EQ(c.Load(path("page.jpg"), 0, 1, 1), 0);
            // Size and depth must be known right after Load, without the pixels being asked for.
            EXPECT_EQ(c.BitmapWidth(), pg.w);
            EXPECT_EQ(c.BitmapHeight(), pg.h);
            EXPECT_EQ(c.BitmapBits(), pg.bits);
            if (wholeFirst) { // reading the image decodes the whole page, as the library gives it
                EXPECT_EQ(maxDiff(c.Bitmap().image, decoded.image), 0);
            }
            // The longer side becomes 100 and the other keeps the shape. For 1240 x 880, r is
            // 1.409 and the height 100 / r = 70.97, which comes out as 71; the portrait page gives
            // 71 x 100.
            const double r = double(c.BitmapWidth()) / c.BitmapHeight();
            EXPECT_EQ(c.Size(r > 1 ? 100 : 100 * r, r > 1 ? 100 / r : 100, 1), 0);
            EXPECT_EQ(c.BitmapBits(), pg.bits);
            EXPECT_EQ(c.SaveMemory(mem, 5, 24, -4), 0);
            return c.Bitmap();
        };
        QByteArray fastMem, wholeMem;
        const ImageBitmap fast = thumbnail(false, fastMem), whole = thumbnail(true, wholeMem);
        EXPECT_EQ(fast.image.size(), pg.w > pg.h ? QSize(100, 71) : QSize(71, 100));
        EXPECT_EQ(fast.image.size(), whole.image.size());
        // The two roads reduce the page in different steps, so small differences are allowed, but
        // a shift or a wrong scale would exceed 6.
        EXPECT_LE(maxDiff(fast.image, whole.image), 6);
        EXPECT_FALSE(fastMem.isEmpty());

        // A stopped shrink leaves the page as it was; a plain one (repeating pixels) works on the
        // whole page.
        ImageControl c;
        c.setEnableMethodErrors(false);
        ASSERT_EQ(c.Load(path("page.jpg")), 0);
        c.setEnableProgressEvent(true);
        // Switching progress events off from inside the handler is how a caller stops the work:
        // Size then returns ErrUserAbort. The switch stays off, and the later calls on `c`, which
        // must succeed, run that way.
        QObject::connect(&c, &ImageControl::ProgressStatus, &c, [&c](int percent) {
            if (percent > 0)
                c.setEnableProgressEvent(false);
        });
        EXPECT_EQ(c.Size(50, 50, 1), ErrUserAbort);
        // The width must still be that of the full page, and the pixels must be obtainable
        // afterwards, so a stopped Size may not leave a half-reduced page behind.
        EXPECT_EQ(c.BitmapWidth(), pg.w);
        EXPECT_EQ(maxDiff(c.Bitmap().image, decoded.image), 0);
        ASSERT_EQ(c.Load(path("page.jpg")), 0);
        ASSERT_EQ(c.Size(pg.w / 10, pg.h / 10, 0), 0);
        ImageControl w;
        w.setEnableMethodErrors(false);
        // This control gets pixels already decoded, so its result shows what Size gives on the
        // whole page; the match must be exact.
        w.SetBitmap(decoded);
        ASSERT_EQ(w.Size(pg.w / 10, pg.h / 10, 0), 0);
        EXPECT_EQ(maxDiff(c.Bitmap().image, w.Bitmap().image), 0);

        // Damaged pages load, or fail, as when decoded whole.
        const QByteArray variants[] = {bytes.left(bytes.size() / 3), bytes.left(700), [&] {
                                           QByteArray b = bytes;
                                           // The first 700 bytes stay intact, then every 301st
                                           // byte is changed. XOR with a non-zero value alters the
                                           // byte whatever it was.
                                           for (qsizetype i = 700; i < b.size(); i += 301)
                                               b[i] = char(b[i] ^ 0x5A);
                                           return b;
                                       }()};
        for (const QByteArray &bad : variants) {
            ImageBitmap out;
            const int direct = decodeImage(bad, "JPEG", 0, out, {});
            const int loaded = c.LoadMemory(bad);
            // Only success or failure has to agree, since the two roads may report different
            // codes.
            EXPECT_EQ(loaded == 0, direct == 0) << loaded << " " << direct;
            if (loaded == 0) {
                EXPECT_EQ(c.BitmapWidth(), pg.w);
                // Bitmap() on the left runs first and may be what decodes the page. If the damage
                // shows only then, the control must end up without a bitmap, so HasBitmap is asked
                // afterwards.
                EXPECT_TRUE(c.Bitmap().image.size() == QSize(pg.w, pg.h) || !c.HasBitmap());
            }
        }
    }
}

TEST_F(Files, FileInformationAndLoadErrors)
{
    EXPECT_EQ(ctl.GetFileInfo(path("missing.tif")), ErrFileNotFound);
    EXPECT_EQ(ctl.Load(path("missing.tif")), ErrFileNotFound);
    EXPECT_EQ(ctl.Load(QString()), ErrInvalidFilename);
    // A directory exists, so this is not "file not found", but it cannot be opened as a file.
    EXPECT_EQ(ctl.Load(dir.path()), ErrCannotOpen);
    write("text.txt", "just some words, not an image");
    EXPECT_EQ(ctl.GetFileInfo(path("text.txt")), ErrInvalidFormat);
    EXPECT_EQ(ctl.Load(path("text.txt")), ErrInvalidFormat);
    // None of the failed loads above may leave a bitmap behind.
    EXPECT_FALSE(ctl.HasBitmap());

    ctl.SetBitmap(paletted(8, 256, 100, 50));
    ASSERT_EQ(ctl.Save(path("p.pcx"), 1, 8, 0), 0);
    ASSERT_EQ(ctl.GetFileInfo(path("p.pcx"), 32000), 0);
    EXPECT_EQ(ctl.InfoPage(), 1);
    EXPECT_EQ(ctl.InfoTotalPages(), 1);
    EXPECT_EQ(ctl.InfoBits(), 8);
    // One byte a pixel makes 5,000; the palette is not counted.
    EXPECT_EQ(ctl.InfoSizeMem(), 100 * 50);
    EXPECT_EQ(ctl.InfoSizeDisk(), QFileInfo(path("p.pcx")).size());

    // With the method-error switch on, failures are raised.
    ctl.setEnableMethodErrors(true);
    try {
        // Must throw: the line after it is reached only if Load returns, and then fails the test.
        ctl.Load(path("missing.tif"));
        FAIL() << "no error raised";
    } catch (const ImageError &e) {
        EXPECT_EQ(e.code(), ErrFileNotFound);
    }
}

TEST_F(Files, CorruptFilesGiveACodeAndNoCrash)
{
    ctl.SetBitmap(colour(200, 150));
    ASSERT_EQ(ctl.Save(path("ok.tif"), 3, 24, 0), 0);
    ASSERT_EQ(ctl.Save(path("ok.jpg"), 10, 24, 20), 0);
    ASSERT_EQ(ctl.Save(path("ok.pcx"), 1, 24, 0), 0);
    ASSERT_EQ(ctl.Save(path("ok.png"), 75, 24, 0), 0);
    ctl.SetBitmap(bilevel(300, 200));
    ASSERT_EQ(ctl.Save(path("ok.g4"), 29, 1, 0), 0);
    // One file for each kind of decoder, so the damage below reaches different reading code.
    for (const char *name : {"ok.tif", "ok.jpg", "ok.pcx", "ok.png", "ok.g4"}) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray good = f.readAll();
        const QByteArray variants[] = {good.left(good.size() / 3), good.left(40), [&] {
                                           QByteArray b = good;
                                           // The first 8 bytes are kept, so the file still begins
                                           // like its format and the damage gets as far as the
                                           // decoder. From there every seventh byte is changed.
                                           for (qsizetype i = 8; i < b.size(); i += 7)
                                               b[i] = char(b[i] ^ 0x5A);
                                           return b;
                                       }()};
        for (const QByteArray &bad : variants) {
            SCOPED_TRACE(name);
            write("bad", bad);
            ImageControl c;
            c.setEnableMethodErrors(false);
            const int code = c.Load(path("bad"));
            // A damaged file may still load. If it does not, the code must lie in the control's
            // own range, 20000 to 20090, so that no raw library value or kTiffNotHandled gets out.
            EXPECT_TRUE(code == 0 || (code >= 20000 && code <= 20090)) << code;
            // Asked for separately, because the file information can be wanted for a file that
            // does not load; 32000 makes it walk all pages.
            const int info = c.GetFileInfo(path("bad"), 32000);
            EXPECT_TRUE(info == 0 || (info >= 20000 && info <= 20090)) << info;
        }
    }
}

namespace
{

// Stores the low 16 bits, low byte first: 14709 is 0x3975 and becomes 75 39. The array must
// already reach past `at` + 1, as nothing is appended.
void put16(QByteArray &d, int at, quint32 v)
{
    d[at] = char(v & 0xFF);
    d[at + 1] = char((v >> 8) & 0xFF);
}
// Low half first, which together with put16 gives a little-endian value of four bytes.
void put32(QByteArray &d, int at, quint32 v)
{
    put16(d, at, v & 0xFFFF);
    put16(d, at + 2, v >> 16);
}

// A 1,816-byte PCX file whose header declares a 14709 x 9574 page of four one-bit planes of
// 14709 bytes a line.
QByteArray damagedPcx()
{
    QByteArray d(1816, '\0');
    d[0] = 0x0A;
    d[1] = 5;
    d[2] = 1;
    d[3] = 1;
    // The header holds the last column and row, not the size, and the first ones are left at 0:
    // 14708 means a width of 14709.
    put16(d, 8, 14708);
    put16(d, 10, 9573);
    d[65] = 4;
    // Far more than the 1,839 bytes a one-bit line needs. Taken at its word the header asks for
    // 14709 * 4 * 9574 bytes, about 563 MB, from a file of 1,816.
    put16(d, 66, 14709);
    return d;
}

// A bilevel TIFF whose header declares an uncoded 14709 x 9574 page in one strip of 1,600 bytes.
QByteArray damagedTiff()
{
    // Each row is tag, type (3 is a 16-bit value, 4 a 32-bit one) and value, in the ascending tag
    // order TIFF asks for. An uncoded row takes 1,839 bytes, so the declared 1,600 do not even
    // fill one.
    const quint16 tags[][3] = {{256, 4, 14709}, {257, 4, 9574}, {258, 3, 1},
                               {259, 3, 1},     {262, 3, 0},    {273, 4, 0},
                               {277, 3, 1},     {278, 4, 9574}, {279, 4, 1600}};
    // Header 8, entry count 2, nine entries of 12 and the link to the next page 4: the strip
    // starts at byte 122.
    const int n = int(std::size(tags)), data = 8 + 2 + n * 12 + 4;
    QByteArray d(data + 1600, '\0');
    // The little-endian mark, which matches the byte order put16 and put32 write.
    std::memcpy(d.data(), "II*\0", 4);
    put32(d, 4, 8);
    put16(d, 8, quint32(n));
    for (int i = 0; i < n; ++i) {
        const int at = 10 + i * 12;
        put16(d, at, tags[i][0]);
        put16(d, at + 2, tags[i][1]);
        put32(d, at + 4, 1);
        // The strip's position is known only from the length of the table, so tag 273 holds 0
        // there and is filled in here. Writing a 16-bit value as 32 bits is right too, since in
        // this byte order its low half comes first.
        put32(d, at + 8, tags[i][0] == 273 ? quint32(data) : tags[i][2]);
    }
    return d;
}

// Leaves the process `extra` bytes of address space beyond what it holds now.
void limitAddressSpace(qint64 extra)
{
    // The first number in statm is the size of the whole address space in pages. If the file
    // cannot be opened the count is 0 and the limit is `extra` alone.
    QFile statm(QStringLiteral("/proc/self/statm"));
    const qint64 pages =
        statm.open(QIODevice::ReadOnly) ? statm.readAll().split(' ').value(0).toLongLong() : 0;
    const rlim_t limit = rlim_t(pages * sysconf(_SC_PAGESIZE) + extra);
    const rlimit r{limit, limit};
    // Soft and hard limit are lowered together, and an ordinary process cannot raise the hard one
    // again. Call this only in a process about to end.
    setrlimit(RLIMIT_AS, &r);
}

} // namespace

TEST_F(Files, ADamagedHeaderThatDeclaresMoreThanTheFileHoldsIsRefusedBeforeAnythingIsAllocated)
{
    // In this style the child is a plain fork that goes on from here. It sees the files written
    // below under the same paths, and its memory is that of this process.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The DCX header in 12 bytes: the mark, the position of the single page (12, just behind the
    // header), and a zero that ends the list.
    QByteArray dcx(12, '\0');
    put32(dcx, 0, 0x3ADE68B1u);
    put32(dcx, 4, 12);
    dcx += damagedPcx();
    ctl.SetBitmap(paletted(8, 256, 100, 50));
    ASSERT_EQ(ctl.Save(path("ok.pcx"), 1, 8, 0), 0);
    // A sound file loads under the same limit: the limit leaves room for ordinary work.
    ASSERT_EQ(ctl.Load(path("ok.pcx")), 0);
    write("bad.pcx", damagedPcx());
    write("bad.dcx", dcx);
    write("bad.tif", damagedTiff());
    // The sound file is expected to give 0, which proves that the limit alone does not make a load
    // fail.
    const struct {
        const char *file;
        int code;
    } cases[] = {{"ok.pcx", 0}, {"bad.pcx", ErrRead}, {"bad.dcx", ErrRead}, {"bad.tif", ErrRead}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.file);
        const QString file = path(QString::fromLatin1(k.file));
        // Within 16 MB more than the process holds, in a child process of its own.
        EXPECT_EXIT(
            {
                limitAddressSpace(16 << 20);
                ImageControl c;
                c.setEnableMethodErrors(false);
                std::_Exit(c.Load(file) == k.code ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
        // Loaded again without the limit: the same ErrRead shows that the refusal comes from the
        // header and the file size, not from an allocation that failed.
        EXPECT_EQ(ctl.Load(file), k.code);
    }
}

TEST(ImagePolicy, OnlyRasterCodersAreAllowedAndScriptsAreRefused)
{
    // Everything below depends on the policy, so the test stops here if it is not in force.
    ASSERT_TRUE(policyInForce());
    for (const char *c :
         {"MVG", "MSL", "SVG", "TXT", "PS", "EPS", "PDF", "URL", "HTTPS", "LABEL", "TEXT"})
        EXPECT_FALSE(coderReadable(c)) << c;
    for (const char *c : {"PCX", "DCX", "TIFF", "JPEG", "PNG", "BMP", "GIF"})
        EXPECT_TRUE(coderReadable(c)) << c;

    // No time limit: the library's own one would end the whole program after so many seconds.
    EXPECT_GT(MagickCore::GetMagickResourceLimit(MagickCore::TimeResource), 1ULL << 40);

    // Even when the library is asked by name, a vector or script coder does not run.
    const QByteArray mvg = "push graphic-context\nviewbox 0 0 10 10\nfill red\nrectangle 0,0 "
                           "10,10\npop graphic-context\n";
    ImageBitmap out;
    EXPECT_EQ(decodeImage(mvg, "MVG", 0, out, {}), ErrInvalidFormat);
    EXPECT_EQ(decodeImage("text to render", "TXT", 0, out, {}), ErrInvalidFormat);
    EXPECT_EQ(decodeImage("%!PS\n0 0 moveto showpage\n", "PS", 0, out, {}), ErrInvalidFormat);
    // Three refused calls shared this bitmap, and none may have put anything in it.
    EXPECT_TRUE(out.isNull());

    // A script disguised under an image extension is not an image to the control.
    QTemporaryDir dir;
    for (const char *name : {"evil.tga", "evil.pcx", "evil.tif", "evil.mvg", "evil.svg"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(mvg);
        // Closed before loading, so that the whole script is on disk and the refusal is not due to
        // an empty file.
        f.close();
        ImageControl c;
        c.setEnableMethodErrors(false);
        // Which code comes back is left open, as it may depend on the extension; only success is
        // ruled out.
        EXPECT_NE(c.Load(dir.filePath(name)), 0) << name;
        EXPECT_FALSE(c.HasBitmap());
    }
}

TEST(ImageErrorTexts, TableByCode)
{
    // Texts are compared letter for letter. Several codes share one text, and codes in the middle
    // of the range (20010, 20066, 20069) as well as those outside it give an empty string.
    const std::pair<long long, const char *> cases[] = {
        {20000, "General failure"},
        {20001, "Not enough memory available"},
        {20003, "Not enough memory available"},
        {20009, "Invalid file format"},
        {20013, "Invalid parmameter passed"},
        {20029, "Escape key pressed"},
        {20030, "Internal Error - Call LEAD"},
        {20047, "Internal Error - Call LEAD"},
        {20062, "Internal Error - Call LEAD"},
        {20063, "Fixed palette data not found"},
        {20064, "Fixed palette data not found"},
        {20065, "Stamp not found"},
        {20066, ""},
        {20069, ""},
        {20070, "Invalid group 3 code"},
        {20074, "Premature end-of-line code"},
        {20077, "Premature end-of-line code"},
        {20079, "Twain source manager not found"},
        {20090, "Twain operation was cancelled"},
        {20010, ""},
        {20091, ""},
        {0, ""},
        {-1, ""},
    };
    for (const auto &[code, text] : cases)
        EXPECT_EQ(errorText(code), QString::fromLatin1(text)) << code;
    // The overload for text converts the number first; text that is no number gives an empty
    // string, like an unknown code.
    EXPECT_EQ(errorText(QStringLiteral("20006")), QStringLiteral("File not present - abort"));
    EXPECT_EQ(errorText(QStringLiteral("abc")), QString());
}

// A palette of a full 256 colours (an 8-bit page reduced from colour) saves as PNG, and as an
// added page of a file held in memory, and reads back the same.
TEST_F(Files, AFullPaletteSavesAsPngAndPagesAddInMemory)
{
    // Two gradients and a pattern of 30-pixel squares in blue give far more than 256 colours, so
    // the reduction has enough to fill the palette.
    QImage img(420, 300, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y,
                         qRgb(x * 255 / 419, y * 255 / 299, (x / 30 + y / 30) % 2 ? 220 : 60));
    ImageControl c;
    c.setEnableMethodErrors(false);
    c.SetBitmap(ImageBitmap{img, 24});
    ASSERT_EQ(c.ColorRes(8, PaletteOptimized, DitherNone, 256), 0);
    ASSERT_EQ(c.Save(path("piena.png"), 75, 8, 0), 0);
    ImageControl r;
    r.setEnableMethodErrors(false);
    ASSERT_EQ(r.Load(path("piena.png")), 0);
    EXPECT_EQ(r.BitmapBits(), 8);
    // Compared as plain colours, because the order of the palette may change on the way through
    // the file.
    EXPECT_EQ(r.Bitmap().image.convertToFormat(QImage::Format_RGB32),
              c.Bitmap().image.convertToFormat(QImage::Format_RGB32));

    // Starts empty, so the first call with append creates the file and the next two add to it.
    QByteArray file;
    for (int pagina = 0; pagina < 3; ++pagina)
        ASSERT_EQ(c.SaveMemory(file, 1, 0, 0, true), 0) << pagina;
    ASSERT_EQ(r.GetMemoryInfo(file, 32000), 0);
    EXPECT_EQ(r.InfoTotalPages(), 3);
    // A page of a kind that holds one page is not added: the file in memory stays as it was.
    const QByteArray prima = file;
    EXPECT_NE(c.SaveMemory(file, 75, 8, 0, true), 0);
    EXPECT_EQ(file, prima);
}

// A page decoded at a reduced size for a thumbnail keeps its picture: a bilevel page read in grey
// blocks, a JPEG page scaled while it is decoded; neither smaller than asked.
TEST_F(Files, APageDecodedReducedKeepsItsPictureAndIsNoSmallerThanAsked)
{
    // The left 827 of 1654 columns are black, exactly half, so a reduced page can be checked at
    // two points.
    QImage pagina(1654, 2339, QImage::Format_RGB32);
    pagina.fill(Qt::white);
    for (int y = 0; y < pagina.height(); ++y)
        for (int x = 0; x < 827; ++x)
            pagina.setPixel(x, y, qRgb(0, 0, 0));
    ImageControl c;
    c.setEnableMethodErrors(false);
    c.SetBitmap(ImageBitmap{pagina, 24});
    // The JPEG must be saved first: ColorRes turns the control's own bitmap into one bit, and the
    // fax page is saved from that.
    ASSERT_EQ(c.Save(path("colori.jpg"), 10, 24, 20), 0);
    ASSERT_EQ(c.ColorRes(1, PaletteFixed, DitherNone), 0);
    ASSERT_EQ(c.Save(path("fax.tif"), 29, 1, 0), 0);
    for (const char *nome : {"fax.tif", "colori.jpg"}) {
        const QImage r = loadReduced(path(nome), 100);
        ASSERT_FALSE(r.isNull()) << nome;
        EXPECT_GE(std::max(r.width(), r.height()), 100) << nome;
        // The longer side was 2339, so a result under 600 proves that the page really was reduced.
        EXPECT_LT(std::max(r.width(), r.height()), 600) << nome;
        EXPECT_NEAR(double(r.width()) / r.height(), 1654.0 / 2339, 0.02) << nome;
        // Sampled at a quarter and three quarters of the width, away from the edge in the middle
        // where blocks may mix to grey. The limits 40 and 215 leave room for JPEG loss.
        EXPECT_LT(qGray(r.pixel(r.width() / 4, r.height() / 2)), 40) << nome;
        EXPECT_GT(qGray(r.pixel(r.width() * 3 / 4, r.height() / 2)), 215) << nome;
    }
    EXPECT_TRUE(loadReduced(path("missing.tif"), 100).isNull());
}
