// The viewer's windows driven by their control and command names: find and its wrap questions,
// the enabling of the commands, stepping between highlights, Close, printing to a PDF file, File
// Open, the help notice, the display menu, the child window's smallest size, always on top and
// the profile.
#include "platform/ui/Constants.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"
#include "viewer/CChildFrame.h"
#include "viewer/CMainFrame.h"
#include "viewer/CVistoroDoc.h"
#include "viewer/CVistoroView.h"
#include "viewer/Dialoghi.h"
#include "viewer/VistoroTesti.h"
#include "viewer/tests/ViewerSupport.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMenuBar>
#include <QPointer>
#include <QPrinter>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

#include <poppler-qt6.h>

using namespace vistoro;
using namespace vistoro::test;
using velmora::test::script;

namespace
{

// Compared letter for letter: it is the whole of the message and the first line of both wrap
// questions.
const QString NonTrovato = QStringLiteral("Il testo specificato non é stato trovato.\n");

class WindowTest : public ::testing::Test, public ViewerFixture
{
protected:
    // Activating the document makes it the one that the main window's commands act on in the lines
    // that follow.
    CVistoroDoc *open(const QString &name, const QString &text)
    {
        makeText1252(file(name), text);
        CVistoroDoc *doc = app().newDocument(true);
        doc->putFileName(file(name));
        doc->activate();
        return doc;
    }
    CMainFrame &main() { return *app().mainFrame(); }
    // The enabled state is refreshed by updateCommands(), so reading the action without it could
    // give the state from before the last change.
    bool enabled(int id)
    {
        main().updateCommands();
        return main().action(id)->isEnabled();
    }
    // QAction::trigger() does nothing on a disabled action, so the states are brought up to date
    // first. A command that is rightly disabled then does not run here either.
    void trigger(int id)
    {
        main().updateCommands();
        main().action(id)->trigger();
    }
    // Queues the answer and opens nothing: it must come before the command that shows the find
    // dialog. Case is ignored in all these searches.
    void answerFind(const QString &text, bool fromStart = false, bool backward = false)
    {
        script().answerCustom(QStringLiteral("CFindDlg"),
                              QVariantMap{{QStringLiteral("text"), text},
                                          {QStringLiteral("ignoreCase"), true},
                                          {QStringLiteral("fromStart"), fromStart},
                                          {QStringLiteral("backward"), backward}});
    }
    // The menu-bar item that shows `menu`.
    bool inBar(QMenu *menu)
    {
        for (QAction *a : main().menuBar()->actions()) {
            // Separators have no menu, so a null `menu` would match them; the test for null keeps
            // that from counting as found.
            if (menu && a->menu() == menu) {
                return true;
            }
        }
        return false;
    }
};

} // namespace

TEST_F(WindowTest, FindCutsTheTextAndAsksToWrap)
{
    // The file holds "alfa beta ", 78 times x and " beta". The first "beta" is at 5, the x's run
    // from 10 to 87 and the second "beta" is at 89.
    const QString long100 = QString(100, QLatin1Char('x'));
    CVistoroDoc *doc =
        open(QStringLiteral("a.txt"),
             QStringLiteral("alfa beta ") + long100.left(78) + QStringLiteral(" beta"));
    EXPECT_FALSE(enabled(ID_EDIT_FIND_NEXT)) << "a new window";
    // The 100 letters asked for are not in the file, but the first 78 are, so the search succeeds
    // only if the text is cut.
    answerFind(long100);
    trigger(ID_EDIT_FIND);
    EXPECT_EQ(doc->view()->findBlock().text.size(), 78);
    EXPECT_TRUE(doc->view()->found());
    EXPECT_TRUE(enabled(ID_EDIT_FIND_NEXT));

    // From the current place forward: the wrap question; Yes searches from the start.
    answerFind(QStringLiteral("beta"));
    trigger(ID_EDIT_FIND);
    // The search goes on from the x's found before, so it reaches the "beta" at 89 and not the one
    // at 5.
    EXPECT_EQ(doc->view()->viewer()->selectionStart(), 89);
    // Nothing follows 89, so the question comes; Yes starts again from the top and lands on 5.
    script().answerMsgBox(ui::vbYes);
    trigger(ID_EDIT_FIND_NEXT);
    EXPECT_EQ(script().last().text,
              NonTrovato + QStringLiteral("Continuare a cercare dall'inizio?"));
    EXPECT_EQ(script().last().title, QStringLiteral("Attenzione"));
    EXPECT_EQ(doc->view()->viewer()->selectionStart(), 5);
    // Backward, the question names the end; No gives the message.
    answerFind(QStringLiteral("zeta"), false, true);
    // Two answers, used in order: No to the question and OK to the message that follows it.
    script().answerMsgBox(ui::vbNo).answerMsgBox(ui::vbOK);
    trigger(ID_EDIT_FIND);
    // The message is the last thing shown, so the question is the one before it.
    EXPECT_EQ(script().shown()[script().shown().size() - 2].text,
              NonTrovato + QStringLiteral("Continuare a cercare dalla fine?"));
    EXPECT_EQ(script().last().text, NonTrovato);
    EXPECT_FALSE(enabled(ID_EDIT_FIND_NEXT)) << "after a search that found nothing";

    // From the start: no question, only the message.
    answerFind(QStringLiteral("gamma"), true);
    // A single answer is queued because a search from the start covers the whole text, which
    // leaves nothing to wrap to.
    script().answerMsgBox(ui::vbOK);
    const auto before = script().shown().size();
    trigger(ID_EDIT_FIND);
    EXPECT_EQ(script().shown().size(), before + 2); // the find dialog and the message
    EXPECT_EQ(script().last().text, NonTrovato);
    // An empty text does nothing and shows nothing.
    answerFind(QString());
    trigger(ID_EDIT_FIND);
    // The count grows by one for the find dialog itself; no message follows it.
    EXPECT_EQ(script().shown().size(), before + 3);
}

TEST_F(WindowTest, AnnotationCommandsAndCtrlDownWrapping)
{
    // The words begin at 0, 4, 8 and 12, so entries 1 and 3 are "due" at 4 and "quattro" at 12.
    CVistoroDoc *doc = open(QStringLiteral("a.txt"), QStringLiteral("uno due tre quattro"));
    EXPECT_FALSE(enabled(ID_NEXT_ANNOTATION));
    doc->addAnnotation(500); // no such word: enabled all the same
    EXPECT_TRUE(enabled(ID_NEXT_ANNOTATION));
    EXPECT_TRUE(enabled(ID_PREV_ANNOTATION));
    EXPECT_TRUE(enabled(ID_CLEAR_ANNOTATIONS));
    // Clearing empties the list of entries too, not just the highlights, so the step commands are
    // disabled again.
    trigger(ID_CLEAR_ANNOTATIONS);
    EXPECT_FALSE(enabled(ID_NEXT_ANNOTATION));

    doc->addAnnotation(1);
    doc->addAnnotation(3);
    doc->ApplyAnnotations();
    docview::DocumentView *v = doc->view()->viewer();
    EXPECT_EQ(v->currentHighlight().first, 4); // "due", the first
    // Ctrl+Down works as a shortcut, and Qt matches shortcuts against the active window, so the
    // main window is made active before the key is sent.
    main().activateWindow();
    QApplication::setActiveWindow(&main());
    QTest::keyClick(&main(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(v->currentHighlight().first, 12); // "quattro"
    // The first press had a highlight to go to and asked nothing. The second starts from the last
    // one, at 12, and Yes takes it back to 4.
    script().answerMsgBox(ui::vbYes);
    QTest::keyClick(&main(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(
        script().last().text,
        QStringLiteral("Nessun'altra annotazione in questa direzione.\nRicominciare dalla prima?"));
    EXPECT_EQ(v->currentHighlight().first, 4);
    // Standing on the first highlight again, the step back has nowhere to go, and the question now
    // names the last one.
    script().answerMsgBox(ui::vbNo);
    trigger(ID_PREV_ANNOTATION);
    EXPECT_EQ(
        script().last().text,
        QStringLiteral("Nessun'altra annotazione in questa direzione.\nRicominciare dall'ultima?"));
    // Opening another file empties the list.
    makeText1252(file("b.txt"), QStringLiteral("altro"));
    // The same document takes the new file, so the entries of the old one must not stay behind and
    // mark words in it.
    doc->putFileName(file("b.txt"));
    EXPECT_FALSE(enabled(ID_CLEAR_ANNOTATIONS));
}

TEST_F(WindowTest, CloseAndPrintToAPdfFile)
{
    QString text;
    // Long enough for more than one page, which the page count further down relies on.
    for (int i = 0; i < 400; ++i) {
        text += QStringLiteral("riga %1 del documento\n").arg(i);
    }
    CVistoroDoc *doc = open(QStringLiteral("a.txt"), text);
    // The viewer's own printer is turned to a PDF file before the command, and the scripted answer
    // then accepts the print dialog with those settings.
    QPrinter &printer = doc->view()->viewer()->printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file("out.pdf"));
    script().answerPrinter();
    trigger(ID_FILE_PRINT);
    // The written file is read back with Poppler, so its pages are counted independently of the
    // viewer that printed them.
    auto pdf = Poppler::Document::load(file("out.pdf"));
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->numPages(), doc->view()->viewer()->pageCount());
    EXPECT_GT(pdf->numPages(), 1);

    // Closing deletes the document later, so the pointer is checked after the pending deletions
    // have been sent.
    QPointer<CVistoroDoc> alive(doc);
    trigger(ID_FILE_CLOSE);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
    EXPECT_TRUE(app().documents().isEmpty());
    // With no document left the bar is back to its four entries, without the display menu.
    EXPECT_EQ(main().menuBar()->actions().size(), 4) << "menu 128";
}

TEST_F(WindowTest, FileOpenFollowsTheHandshakeAndTheHelpNoticeAWindow)
{
    // Both commands start disabled: the program is not yet authorised and no window is open.
    EXPECT_FALSE(enabled(ID_FILE_OPEN));
    EXPECT_FALSE(enabled(ID_HELP_ADVANCED));
    app().setAuthorised(true);
    EXPECT_TRUE(enabled(ID_FILE_OPEN));
    makeText1252(file("a.txt"), QStringLiteral("testo"));
    // The scripted dialog returns this path, and the document is then opened by the command
    // itself, not by the fixture's open().
    script().answerOpen({file("a.txt")});
    trigger(ID_FILE_OPEN);
    ASSERT_EQ(app().documents().size(), 1);
    EXPECT_TRUE(app().documents().first()->view()->viewer()->isOpen());
    EXPECT_EQ(CVistoroApp::recentFiles().value(0), file("a.txt"));
    // The File menu's recent entries follow the list as it is written, enabled as File Open.
    const QList<QAction *> named =
        main().findChildren<QAction *>(QStringLiteral("ID_FILE_MRU_FILE1"));
    const auto entry = std::find_if(named.begin(), named.end(), [this](QAction *a) {
        return a->data().toString() == file(QStringLiteral("a.txt"));
    });
    ASSERT_NE(entry, named.end());
    EXPECT_EQ((*entry)->text(), QStringLiteral("&1 a.txt"));
    EXPECT_TRUE((*entry)->isVisible());
    EXPECT_TRUE((*entry)->isEnabled());
    // The action registered under the command's id is another one with the same name; it stays
    // hidden while the filled entry is shown.
    EXPECT_FALSE(main().action(ID_FILE_MRU_FILE1)->isVisible());
    app().setAuthorised(false);
    // No updateCommands() comes before this check: taking back the authorisation must reach the
    // recent entries by itself.
    EXPECT_FALSE((*entry)->isEnabled());
    app().setAuthorised(true);
    EXPECT_TRUE(enabled(ID_HELP_ADVANCED));
    script().answerCustom(QStringLiteral("CAdvancedHelpDlg"), 1);
    trigger(ID_HELP_ADVANCED);
    EXPECT_EQ(script().last().name, QStringLiteral("CAdvancedHelpDlg"));
    CAdvancedHelpDlg notice;
    // The interval is in milliseconds, so the notice's timer is set to 30 seconds.
    EXPECT_EQ(notice.timer()->interval(), 30000);
}

TEST_F(WindowTest, DisplayMenuSwapsBetweenWindows)
{
    CVistoroDoc *a = open(QStringLiteral("a.txt"), QStringLiteral("primo"));
    CVistoroDoc *b = open(QStringLiteral("b.txt"), QStringLiteral("secondo"));
    QMenu *ma = a->view()->viewer()->displayMenu();
    QMenu *mb = b->view()->viewer()->displayMenu();
    ASSERT_TRUE(ma && mb);
    // The document opened last is the active one, so the bar shows its display menu and not the
    // first one's.
    EXPECT_TRUE(inBar(mb));
    EXPECT_FALSE(inBar(ma));
    // The bar must follow the activation of a child window, not just the opening of a document.
    main().mdiArea()->setActiveSubWindow(a->frame());
    EXPECT_TRUE(inBar(ma));
    EXPECT_FALSE(inBar(mb));
    // The display menu sits after the first separator of menu 129.
    const QList<QAction *> items = main().menuBar()->actions();
    // Items 0 and 1 are menus, 2 is the separator and 3 the display menu of the active window.
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items[3]->menu(), ma);
    // Closing all windows must take the display menu out of the bar as well, so the count is taken
    // once the closed windows are deleted.
    trigger(ID_WINDOW_CLOSE_ALL);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main().menuBar()->actions().size(), 4) << "menu 128, no display menu";
}

TEST_F(WindowTest, ChildSizeOnTopAndTheProfile)
{
    CVistoroDoc *doc = open(QStringLiteral("a.txt"), QStringLiteral("testo"));
    const QSize screen = doc->frame()->screen()->size();
    // A quarter of the screen each way, rounded down: 1920 by 1080 gives 480 by 270.
    EXPECT_EQ(doc->frame()->minimumSize(), QSize(screen.width() / 4, screen.height() / 4));

    trigger(ID_WINDOW_ONTOP);
    QAction *top = main().action(ID_WINDOW_ONTOP);
    EXPECT_TRUE(top->isChecked());
    // Equal cache keys mean that both share the same image data, so the pinned picture is
    // recognised without comparing pixels.
    EXPECT_EQ(top->icon().cacheKey(), main().pinnedImage().cacheKey());
    EXPECT_TRUE(main().windowFlags() & Qt::WindowStaysOnTopHint);
    trigger(ID_WINDOW_ONTOP);
    EXPECT_FALSE(top->isChecked());
    EXPECT_EQ(top->icon().cacheKey(), main().normalImage().cacheKey());

    // Written on close, read at the next start.
    main().setGeometry(40, 50, 700, 500);
    main().close();
    // Closing the main window stores its rectangle, and it must be readable before a second
    // program starts.
    EXPECT_EQ(CVistoroApp::readWindowRect(), QRect(40, 50, 700, 500));
    // Set before the second start, so that what it registers goes to the test's own folder.
    qputenv("XDG_DATA_HOME", file(QStringLiteral("data")).toUtf8());
    CVistoroApp next;
    // False is the expected answer, since no switch is given. The main window exists all the same
    // and has taken the stored rectangle.
    ASSERT_FALSE(next.InitInstance({})); // no switch: registration only
    EXPECT_EQ(next.mainFrame()->geometry(), QRect(40, 50, 700, 500));
}

TEST_F(WindowTest, TheMainAndChildWindowsShowTheViewersOwnIcon)
{
    CVistoroDoc *doc = open(QStringLiteral("a.txt"), QStringLiteral("testo"));
    // The icons are compared as 32-pixel images, because equality of QImage looks at the pixels
    // and not at where they were loaded from.
    const QImage proprio = QIcon(velmora::test::programDir() + QStringLiteral("/icons/vistoro.png"))
                               .pixmap(32)
                               .toImage();
    // Without this stop a missing file would give an empty image, and windows without an icon
    // would compare equal to it.
    ASSERT_FALSE(proprio.isNull()) << "icons/vistoro.png is in the program folder";
    EXPECT_EQ(main().windowIcon().pixmap(32).toImage(), proprio);
    EXPECT_EQ(doc->frame()->windowIcon().pixmap(32).toImage(), proprio);
    // The child window's own: the icon its title bar and menu button draw is the one it had
    // when it was made, before it lay in the main window.
    EXPECT_TRUE(doc->frame()->testAttribute(Qt::WA_SetWindowIcon));
}
