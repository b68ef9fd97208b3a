// The marking of full-text hits on files the test makes: the edge cases as one table, the
// progress bar, a window closed and a quit asked during the marking, and the word numbers of the
// full-text engine's text marking exactly the words they name.
#include "platform/fulltext/TextExtractor.h"
#include "platform/fulltext/Tokenizer.h"
#include "viewer/CChildFrame.h"
#include "viewer/CMainFrame.h"
#include "viewer/CVistoroDoc.h"
#include "viewer/CVistoroView.h"
#include "viewer/tests/ViewerSupport.h"

#include <QApplication>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vistoro;
using namespace vistoro::test;

namespace
{

// Googletest builds a new fixture for each test, so the tests share no program, bus or folder. The
// default language applies, which is Italian.
class MarkingTest : public ::testing::Test, public ViewerFixture
{
protected:
    // EXPECT is used because ASSERT cannot stand in a function that returns a value; a file that
    // fails to open is reported and the document is returned all the same.
    CVistoroDoc *open(const QString &path)
    {
        CVistoroDoc *doc = app().newDocument(true);
        doc->putFileName(path);
        EXPECT_TRUE(doc->view()->viewer()->isOpen()) << path.toStdString();
        return doc;
    }
    // The texts of the highlights, first to last.
    static QStringList marked(CVistoroDoc *doc)
    {
        // The walk moves the viewer's current highlight and leaves it moved. It ends because
        // stepping past the last highlight answers false instead of wrapping; with no highlights
        // the first step already does, and the list is empty.
        docview::DocumentView *v = doc->view()->viewer();
        QStringList out;
        for (bool go = v->gotoHighlight(docview::Goto::First, MarcaAnnotazioni); go;
             go = v->gotoHighlight(docview::Goto::Next, MarcaAnnotazioni)) {
            const auto [s, e] = v->currentHighlight();
            // The pair is a start and an end just past the last letter, so the length is their
            // difference.
            out.append(v->text().mid(s, e - s));
        }
        return out;
    }
    // Null while no bar is in the status bar, which is what the tests check. The cast is needed
    // because app() is not const.
    QProgressBar *progress() const
    {
        return const_cast<MarkingTest *>(this)
            ->app()
            .mainFrame()
            ->statusBar()
            ->findChild<QProgressBar *>(QStringLiteral("1"));
    }
};

} // namespace

TEST_F(MarkingTest, EdgeCasesOfTheList)
{
    const QString a255(255, QLatin1Char('a')), a45(45, QLatin1Char('a'));
    // Word 0 is the first run of letters whatever precedes it; a run of 300 letters is two words.
    makeText1252(file("t.txt"),
                 QStringLiteral("«¡ zero, uno due\ntre quattro perché sei sette otto nove ") +
                     a255 + a45 + QStringLiteral(" fine."));
    struct Case {
        const char *name;
        QList<qint32> list;
        QStringList expected;
    };
    // The expected texts stand in document order, not list order: {3, 1} gives "uno" before "tre".
    // A number that names no word is passed over without stopping the rest, so {-1, 12} still
    // marks "fine".
    const QList<Case> cases = {
        {"empty list", {}, {}},
        {"a number twice", {2, 2}, {QStringLiteral("due")}},
        {"out of order", {3, 1}, {QStringLiteral("uno"), QStringLiteral("tre")}},
        {"past the last word", {13, 50}, {}},
        {"word 0", {0}, {QStringLiteral("zero")}},
        {"accented word", {5}, {QStringLiteral("perché")}},
        {"a 300-letter word", {10, 11}, {a255, a45}},
        {"negative is past the end", {-1, 12}, {QStringLiteral("fine")}},
    };
    for (const Case &c : cases) {
        // Each case opens the file anew, so no list or highlight carries over from the case
        // before.
        CVistoroDoc *doc = open(file("t.txt"));
        for (qint32 w : c.list) {
            doc->addAnnotation(w);
        }
        doc->ApplyAnnotations();
        EXPECT_EQ(marked(doc), c.expected) << c.name;
        EXPECT_TRUE(doc->frame()->isVisible()) << c.name << ": the window is shown";
        EXPECT_FALSE(progress()) << c.name;
        doc->OnCloseDocument();
    }
}

TEST_F(MarkingTest, ProgressBarFrom101Entries)
{
    QString text;
    // 150 words, more than the longest list below, so every number in it names a word.
    for (int i = 0; i < 150; ++i) {
        text += QStringLiteral("w%1 ").arg(i);
    }
    makeText1252(file("t.txt"), text);
    for (int n : {100, 101}) {
        CVistoroDoc *doc = open(file("t.txt"));
        for (int i = 0; i < n; ++i) {
            doc->addAnnotation(i);
        }
        bool seen = false;
        // The timer can fire during the call only if the marking processes events while it runs.
        // It then looks for the bar at that moment, since the bar is gone again when
        // ApplyAnnotations returns.
        QTimer::singleShot(0, doc, [&] { seen = progress() != nullptr; });
        doc->ApplyAnnotations();
        // The limit lies between the two runs: 100 entries show no bar, 101 do.
        EXPECT_EQ(seen, n > 100) << n;
        EXPECT_FALSE(progress()) << n << ": removed at the end";
        EXPECT_EQ(doc->view()->viewer()->highlightCount(MarcaAnnotazioni), n);
        doc->OnCloseDocument();
    }
}

TEST_F(MarkingTest, WindowClosedDuringTheMarkingClosesAfterIt)
{
    QString text;
    for (int i = 0; i < 300; ++i) {
        text += QStringLiteral("w%1 ").arg(i);
    }
    makeText1252(file("t.txt"), text);
    CVistoroDoc *doc = open(file("t.txt"));
    // QPointer turns null when the document is deleted, so it can be asked afterwards where the
    // plain pointer cannot.
    QPointer<CVistoroDoc> alive(doc);
    for (int i = 0; i < 300; ++i) {
        doc->addAnnotation(i);
    }
    // Stays -1 if the second timer finds the document gone or never fires, and the check for at
    // least 1 then fails.
    int marked = -1;
    // The close is asked for first and the count is taken a millisecond later, both from inside
    // the marking. Highlights counted at that point show that the close was put off.
    QTimer::singleShot(0, doc, [&] { doc->frame()->close(); });
    QTimer::singleShot(1, doc, [&] {
        if (alive) {
            marked = doc->view()->viewer()->highlightCount(MarcaAnnotazioni);
        }
    });
    doc->ApplyAnnotations();
    // No event loop runs here to carry out deleteLater(), so the pending deletions are sent by
    // hand before the pointer is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
    EXPECT_GE(marked, 1) << "the window stayed while the marking ran";
    EXPECT_TRUE(app().documents().isEmpty());
}

TEST_F(MarkingTest, QuitDuringTheMarkingStopsItThenQuits)
{
    QString text;
    for (int i = 0; i < 300; ++i) {
        text += QStringLiteral("w%1 ").arg(i);
    }
    makeText1252(file("t.txt"), text);
    CVistoroDoc *doc = open(file("t.txt"));
    for (int i = 0; i < 300; ++i) {
        doc->addAnnotation(i);
    }
    QPointer<CVistoroDoc> alive(doc);
    bool ended = false;
    // The marking starts from a timer so that it runs inside exec(), where quit() has a loop to
    // end. The inner timer is set before the marking begins and fires while the marking processes
    // events.
    QTimer::singleShot(0, doc, [&] {
        QTimer::singleShot(0, doc, [&] {
            QCoreApplication::quit();
            EXPECT_TRUE(alive) << "the marking holds the document while quitting";
        });
        doc->ApplyAnnotations();
        // Reached when ApplyAnnotations returns normally, so it shows that the marking came to its
        // end before exec() did.
        ended = true;
    });
    // If the quit is lost, the loop ends after 10 seconds with code 3, and the check for 0 fails
    // instead of the test hanging.
    QTimer guard;
    guard.callOnTimeout([] { QCoreApplication::exit(3); });
    guard.start(10000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(ended) << "the marking ended before the program quit";
    EXPECT_FALSE(app().quitRequested());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive) << "quitting closed the windows after the marking";
}

TEST_F(MarkingTest, EngineWordNumbersMarkTheQueriedWordsInAPdf)
{
    makePdf(file("d.pdf"),
            {QStringLiteral("Il contratto di locazione. Il locatore cede il contratto."),
             QStringLiteral("Pagina due: nessun termine qui, solo parole."),
             QStringLiteral("Fine: il CONTRATTO è firmato; contratto-tipo allegato.")});
    // The word numbers of "contratto" as the index counts them in the engine's text.
    const auto x = velmora::fulltext::extractText(file("d.pdf"));
    ASSERT_TRUE(x.ok);
    QList<qint32> hits;
    // The engine numbers the words of its own text and the viewer those of the text it shows. The
    // two counts must agree over page breaks too, which is why the third page holds hits and the
    // second none.
    velmora::fulltext::forEachWord(
        x.text, [&](qint64 n, QStringView w, velmora::fulltext::WordSpan) {
            // Folding evens out the case, so "CONTRATTO" counts as a hit.
            if (velmora::fulltext::foldWord(w) == QStringLiteral("contratto")) {
                hits.append(qint32(n));
            }
        });
    // Three stand alone in the text; the one in "contratto-tipo" adds a fourth if the tokenizer
    // splits at the hyphen, so the exact number is left open.
    ASSERT_GE(hits.size(), 3);
    CVistoroDoc *doc = open(file("d.pdf"));
    for (qint32 h : hits) {
        doc->addAnnotation(h);
    }
    doc->ApplyAnnotations();
    const QStringList words = marked(doc);
    ASSERT_EQ(words.size(), hits.size());
    for (const QString &w : words) {
        // The highlights give the text as the page has it, capitals included.
        EXPECT_EQ(w.toLower(), QStringLiteral("contratto"));
    }
}

TEST_F(MarkingTest, ImagesShowAllTheirPagesAndMarkNothing)
{
    makeTiff(file("p.tif"), 3);
    CVistoroDoc *doc = open(file("p.tif"));
    EXPECT_EQ(doc->view()->viewer()->pageCount(), 3);
    // An image has no words, so even word 0 names nothing: the entry is accepted and the marking
    // ends with no highlight.
    doc->addAnnotation(0);
    doc->ApplyAnnotations();
    EXPECT_EQ(doc->view()->viewer()->highlightCount(MarcaAnnotazioni), 0);
}
