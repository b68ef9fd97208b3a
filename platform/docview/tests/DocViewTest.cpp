// Our viewer layer: the text is the full-text engine's text, every character has its place, find
// with its options, highlights and stepping, and files it cannot show.
#include "platform/docview/DocumentView.h"
#include "platform/fulltext/PdfText.h"
#include "platform/fulltext/TextExtractor.h"

#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <poppler-qt6.h>

using namespace docview;

namespace
{

class DocViewTest : public ::testing::Test
{
protected:
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir_.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    QString pdf(const QStringList &pages)
    {
        const QString path = dir_.filePath(QStringLiteral("d.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        QPainter p(&printer);
        for (int i = 0; i < pages.size(); ++i) {
            if (i) {
                printer.newPage();
            }
            p.drawText(QRect(200, 200, 4000, 3000), Qt::TextWordWrap, pages[i]);
        }
        return path;
    }
    QTemporaryDir dir_;
    DocumentView view_;
};

} // namespace

TEST_F(DocViewTest, TextIsTheEnginesAndEveryCharacterHasAPlace)
{
    const QString path = pdf({QStringLiteral("Prima pagina, parole."), QStringLiteral("Seconda.")});
    ASSERT_TRUE(view_.openFile(path));
    EXPECT_EQ(view_.pageCount(), 2);
    EXPECT_EQ(view_.text(), velmora::fulltext::extractText(path).text);
    const qsizetype second = view_.text().indexOf(QStringLiteral("Seconda"));
    int page = -1;
    QRectF r;
    ASSERT_TRUE(view_.characterPlace(second, page, r));
    EXPECT_EQ(page, 1);
    EXPECT_GT(r.width(), 0);
    ASSERT_TRUE(view_.characterPlace(0, page, r));
    EXPECT_EQ(page, 0);
    EXPECT_FALSE(view_.characterPlace(view_.text().size(), page, r));

    const QString text = write(QStringLiteral("t.txt"), "caf\xE8\r\nseconda riga");
    ASSERT_TRUE(view_.openFile(text));
    EXPECT_EQ(view_.text(), velmora::fulltext::extractText(text).text);
    EXPECT_TRUE(view_.text().startsWith(QStringLiteral("caf\u00E8")));
    ASSERT_TRUE(view_.characterPlace(view_.text().indexOf(QStringLiteral("riga")), page, r));
}

// A PDF's text and its characters' places come from one reading of each page: every character of
// every word box is where Poppler puts it, on its own page, and the blank after a box is a line of
// no width at the box's right edge.
TEST_F(DocViewTest, PdfCharacterPlacesAreThePagesBoxes)
{
    const QString path = pdf({QStringLiteral("Prima pagina, parole.\nSeconda riga qui."), QString(),
                              QStringLiteral("Terza: l'ultima pagina.")});
    // Read a little at a time, as a marking reads it, the text is the whole text read at once.
    DocumentView piecewise;
    ASSERT_TRUE(piecewise.openFile(path));
    QString pieces;
    int lastPage = -1;
    for (QStringView piece = piecewise.readText(0, 7); !piece.isEmpty();
         piece = piecewise.readText(pieces.size(), 7)) {
        pieces += piece;
        QRectF r;
        ASSERT_TRUE(piecewise.characterPlace(pieces.size() - 1, lastPage, r));
    }
    EXPECT_EQ(lastPage, 2);
    EXPECT_EQ(pieces, velmora::fulltext::extractText(path).text);

    ASSERT_TRUE(view_.openFile(path));
    ASSERT_EQ(view_.pageCount(), 3);
    auto doc = Poppler::Document::load(path);
    qsizetype pageStart = 0, emptyPage = -1;
    int checked = 0;
    for (int i = 0; i < doc->numPages(); ++i) {
        const velmora::fulltext::PdfTextBoxes boxes = doc->page(i)->textList();
        QList<qsizetype> starts;
        const QString pageText = velmora::fulltext::pdfBoxesText(boxes, &starts);
        if (boxes.empty()) {
            emptyPage = pageStart;
        }
        ASSERT_EQ(view_.text().mid(pageStart, pageText.size()), pageText) << "page " << i;
        for (size_t b = 0; b < boxes.size(); ++b) {
            const Poppler::TextBox &box = *boxes[b];
            for (int k = 0; k <= box.text().size(); ++k) {
                const qsizetype at = pageStart + starts[qsizetype(b)] + k;
                const bool touching =
                    b + 1 < boxes.size() && starts[qsizetype(b + 1)] == starts[qsizetype(b)] + k;
                if (k == box.text().size() && touching) {
                    continue; // the next box's first character
                }
                int page = -1;
                QRectF r;
                ASSERT_TRUE(view_.characterPlace(at, page, r)) << at;
                EXPECT_EQ(page, i) << at;
                const QRectF want = k < box.text().size()
                                        ? box.charBoundingBox(k)
                                        : QRectF(box.boundingBox().right(), box.boundingBox().top(),
                                                 0, box.boundingBox().height());
                EXPECT_NEAR(r.x(), want.x(), 1e-3) << at;
                EXPECT_NEAR(r.y(), want.y(), 1e-3) << at;
                EXPECT_NEAR(r.width(), want.width(), 1e-3) << at;
                EXPECT_NEAR(r.height(), want.height(), 1e-3) << at;
                ++checked;
            }
        }
        pageStart += pageText.size();
    }
    EXPECT_EQ(pageStart, view_.text().size());
    EXPECT_GT(checked, 60);
    // The empty page is one line break, placed at its corner.
    ASSERT_GE(emptyPage, 0);
    EXPECT_EQ(view_.text().at(emptyPage), QLatin1Char('\n'));
    int page = -1;
    QRectF r;
    ASSERT_TRUE(view_.characterPlace(emptyPage, page, r));
    EXPECT_EQ(page, 1);
    EXPECT_EQ(r, QRectF(0, 0, 1, 1));
}

TEST_F(DocViewTest, FindWithCaseOriginAndDirection)
{
    ASSERT_TRUE(view_.openFile(write(QStringLiteral("t.txt"), "Alfa beta ALFA gamma alfa")));
    EXPECT_TRUE(
        view_.find({QStringLiteral("alfa"), Case::Ignore, Origin::Start, Direction::Forward}));
    EXPECT_EQ(view_.selectionStart(), 0);
    EXPECT_TRUE(view_.findNext());
    EXPECT_EQ(view_.selectionStart(), 10);
    EXPECT_TRUE(
        view_.find({QStringLiteral("alfa"), Case::Match, Origin::Current, Direction::Forward}));
    EXPECT_EQ(view_.selectionStart(), 21);
    EXPECT_FALSE(view_.findNext());
    EXPECT_TRUE(
        view_.find({QStringLiteral("ALFA"), Case::Match, Origin::End, Direction::Backward}));
    EXPECT_EQ(view_.selectionStart(), 10);
    EXPECT_FALSE(view_.find({QString(), Case::Ignore, Origin::Start, Direction::Forward}));
    view_.selectAll();
    EXPECT_TRUE(view_.canCopy());
    EXPECT_EQ(view_.selectedText(), view_.text());
}

TEST_F(DocViewTest, HighlightsStepByMarkAndSayNoneThatWay)
{
    ASSERT_TRUE(view_.openFile(write(QStringLiteral("t.txt"), "uno due tre quattro")));
    view_.addHighlight(8, 11, 7);
    view_.addHighlight(0, 3, 7);
    view_.addHighlight(4, 7, 9); // another mark
    EXPECT_EQ(view_.highlightCount(7), 2);
    ASSERT_TRUE(view_.gotoHighlight(Goto::First, 7));
    EXPECT_EQ(view_.currentHighlight().first, 0);
    ASSERT_TRUE(view_.gotoHighlight(Goto::Next, 7));
    EXPECT_EQ(view_.currentHighlight().first, 8);
    EXPECT_FALSE(view_.gotoHighlight(Goto::Next, 7));
    ASSERT_TRUE(view_.gotoHighlight(Goto::Last, 7));
    view_.clearHighlights(7);
    EXPECT_EQ(view_.highlightCount(7), 0);
    EXPECT_EQ(view_.highlightCount(9), 1);
}

// A highlight added to a view on the screen is drawn where its word is, without another repaint.
TEST_F(DocViewTest, AHighlightAddedInViewIsDrawnOverItsWord)
{
    ASSERT_TRUE(view_.openFile(write(QStringLiteral("t.txt"), "uno due tre quattro")));
    view_.resize(1000, 400); // wider than the page: the page stands off the left edge
    view_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    auto shown = [this] {
        QCoreApplication::processEvents();
        return view_.screen()
            ->grabWindow(view_.winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const QImage before = shown();
    view_.addHighlight(4, 7, 7); // "due"
    const QImage after = shown();
    ASSERT_EQ(before.size(), after.size());
    QRect changed;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y)) {
                changed |= QRect(x, y, 1, 1);
            }
        }
    }
    ASSERT_FALSE(changed.isEmpty()) << "the highlight is not drawn";
    // The word's place, as the view lays it out: the change covers it and not the other words.
    const QColor middle = after.pixelColor(changed.center());
    EXPECT_GT(middle.red(), middle.blue()) << "yellow over the word";
    int page = -1;
    QRectF first, last, next;
    ASSERT_TRUE(view_.characterPlace(4, page, first));
    ASSERT_TRUE(view_.characterPlace(6, page, last));
    ASSERT_TRUE(view_.characterPlace(8, page, next));
    const double scale = view_.zoom();
    EXPECT_NEAR(changed.width(), (last.right() - first.left()) * scale, 4);
    EXPECT_LT(changed.right(), changed.left() + (next.left() - first.left()) * scale);
}

// A page wider than the view is shown whole in width, and follows the view's width; a page
// narrower than the view keeps its actual size; once the user zooms, the zoom stays.
TEST_F(DocViewTest, APageWiderThanTheViewIsFittedToItsWidthUntilTheUserZooms)
{
    const double actual = 96.0 / 72.0;
    ASSERT_TRUE(view_.openFile(pdf({QStringLiteral("Una pagina A4.")})));
    view_.resize(500, 400);
    view_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    EXPECT_LT(view_.zoom(), actual);
    EXPECT_EQ(view_.horizontalScrollBar()->maximum(), 0) << "the page's whole width in view";
    view_.resize(1400, 400);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(view_.zoom(), actual) << "never larger than its actual size";
    view_.menuCommand(view_.menuBase() + ZoomIn);
    const double zoomed = view_.zoom();
    view_.resize(500, 400);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(view_.zoom(), zoomed);
    EXPECT_GT(view_.horizontalScrollBar()->maximum(), 0);
}

TEST_F(DocViewTest, FilesItCannotShowLeaveTheViewEmpty)
{
    EXPECT_FALSE(view_.openFile(dir_.filePath(QStringLiteral("missing.pdf"))));
    EXPECT_FALSE(view_.openFile(write(QStringLiteral("bad.pdf"), "%PDF-1.4 nonsense")));
    EXPECT_FALSE(view_.openFile(write(QStringLiteral("bad.tif"), "II*\0garbage")));
    EXPECT_FALSE(view_.isOpen());
    EXPECT_EQ(view_.displayMenu(), nullptr);
    ASSERT_TRUE(view_.openFile(write(QStringLiteral("t.txt"), "testo")));
    ASSERT_TRUE(view_.displayMenu());
    EXPECT_EQ(view_.displayMenu()->actions().first()->data().toInt(), 36000);
}
