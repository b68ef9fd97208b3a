// The common dialog: file, printer, colour, font and help actions through the seam, the
// CancelError convention, multi-select, and the real Qt dialogs where they can run unattended.
#include "platform/ui/CommonDialog.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Interaction.h"
#include "tests/support/ScriptedInteraction.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace ui;
using velmora::test::DialogKind;
using velmora::test::script;

namespace
{
// A one-character string holding U+0000. It is built from a QChar because a null inside a plain C
// string would end it.
const QString Nul = QString(QChar(0));
}

TEST(CommonDialog, CancelWithCancelErrorRaisesError32755AndKeepsTheValues)
{
    CommonDialog dlg;
    dlg.FileName = QStringLiteral("/old/volume.mdb");
    dlg.Filter = QStringLiteral("Volumi (*.mdb)|*.mdb");
    dlg.CancelError = true;
    // Answers are queued before the dialog is asked for; the scripted interaction takes them when
    // the call comes.
    script().cancel();
    try {
        dlg.ShowOpen();
        // Without this, a ShowOpen that simply returned would skip the catch block and let the
        // test go on as if the error had come.
        FAIL() << "no error raised";
    } catch (const ui::CancelError &e) {
        EXPECT_EQ(e.Number, 32755);
        EXPECT_EQ(e.Number, cdlCancel);
    }
    // The name set before the call survives the raised error, so a caller that catches it can go
    // on with its earlier choice.
    EXPECT_EQ(dlg.FileName, QStringLiteral("/old/volume.mdb"));

    // Every action reports the cancel the same way, caught as the general error too.
    script().cancel().cancel().cancel().cancel();
    // Pointers to members let one loop run the four actions, each using up one of the four queued
    // cancels.
    for (auto show : {&CommonDialog::ShowSave, &CommonDialog::ShowPrinter, &CommonDialog::ShowColor,
                      &CommonDialog::ShowFont}) {
        try {
            (dlg.*show)();
            // ADD_FAILURE, unlike FAIL, does not leave the test, so the remaining actions are
            // still tried.
            ADD_FAILURE() << "no error raised";
        } catch (const VbError &e) {
            // Catching by the base type shows that a handler for VbError alone also sees a cancel.
            EXPECT_EQ(e.Number, 32755);
        }
    }
}

TEST(CommonDialog, CancelWithoutCancelErrorReturnsAndKeepsTheValues)
{
    // CancelError is left at its default here, so a cancel comes back as a false result instead of
    // an exception.
    CommonDialog dlg;
    dlg.FileName = QStringLiteral("report.txt");
    dlg.Color = RGB(1, 2, 3);
    // One cancel for each of the two dialogs below.
    script().cancel().cancel();
    EXPECT_FALSE(dlg.ShowSave());
    EXPECT_FALSE(dlg.ShowColor());
    EXPECT_EQ(dlg.FileName, QStringLiteral("report.txt"));
    EXPECT_EQ(dlg.Color, RGB(1, 2, 3));
}

TEST(CommonDialog, OpenGivesNameTitleAndFilterAndRecordsTheRequest)
{
    CommonDialog dlg;
    dlg.Filter = QStringLiteral("Text files (*.txt)|*.txt|All (*.*)|*.*");
    dlg.FilterIndex = 1;
    dlg.DialogTitle = QStringLiteral("Archivia documenti");
    dlg.InitDir = QStringLiteral("/home/anna");
    dlg.Flags = cdlOFNFileMustExist | cdlOFNHideReadOnly;
    // The 2 is the filter the user is taken to have switched to, while the dialog was asked to
    // start on filter 1.
    script().answerOpen({QStringLiteral("/home/anna/Lettera 1.doc")}, 2);
    EXPECT_TRUE(dlg.ShowOpen());
    EXPECT_EQ(dlg.FileName, QStringLiteral("/home/anna/Lettera 1.doc"));
    // FileTitle is the name without its folder.
    EXPECT_EQ(dlg.FileTitle, QStringLiteral("Lettera 1.doc"));
    EXPECT_EQ(dlg.FilterIndex, 2);
    EXPECT_EQ(dlg.FileNames(), QStringList{QStringLiteral("/home/anna/Lettera 1.doc")});

    // The record holds what was asked, not what was answered: its filterIndex is still 1 although
    // dlg.FilterIndex has become 2.
    const auto shown = script().last();
    EXPECT_EQ(shown.kind, DialogKind::Open);
    EXPECT_EQ(shown.title, QStringLiteral("Archivia documenti"));
    EXPECT_EQ(shown.filter, dlg.Filter);
    EXPECT_EQ(shown.filterIndex, 1);
    EXPECT_EQ(shown.initDir, QStringLiteral("/home/anna"));
    EXPECT_EQ(shown.flags, cdlOFNFileMustExist | cdlOFNHideReadOnly);
}

TEST(CommonDialog, MultiSelectGivesTheFolderThenTheNamesAfterNuls)
{
    CommonDialog dlg;
    dlg.Flags = cdlOFNAllowMultiselect | cdlOFNExplorer;
    // The limit covers the whole joined result, not one name, so a multi-select caller has to
    // leave room for many files.
    dlg.MaxFileSize = 32000;
    script().answerOpen({QStringLiteral("/doc/a.tif"), QStringLiteral("/doc/b c.pdf"),
                         QStringLiteral("/doc/d.txt")});
    ASSERT_TRUE(dlg.ShowOpen());
    // The folder stands once at the front and the files follow as bare names, so code that splits
    // on the null gets the folder as element 0. FileNames() joins them again into full paths.
    EXPECT_EQ(dlg.FileName, QStringLiteral("/doc") + Nul + QStringLiteral("a.tif") + Nul +
                                QStringLiteral("b c.pdf") + Nul + QStringLiteral("d.txt"));
    EXPECT_EQ(dlg.FileNames().size(), 3);
    EXPECT_EQ(dlg.FileNames()[1], QStringLiteral("/doc/b c.pdf"));
    // With several files there is no single name to give, so the title is empty.
    EXPECT_EQ(dlg.FileTitle, QString());

    // One file chosen in a multi-select dialog: its full name, as a single selection.
    script().answerOpen({QStringLiteral("/doc/a.tif")});
    // The flags are unchanged, so the shape of FileName depends on how many files were chosen.
    // Callers must handle both forms.
    ASSERT_TRUE(dlg.ShowOpen());
    EXPECT_EQ(dlg.FileName, QStringLiteral("/doc/a.tif"));
    EXPECT_EQ(dlg.FileTitle, QStringLiteral("a.tif"));
}

TEST(CommonDialog, NamesLongerThanMaxFileSizeRaiseError20476)
{
    CommonDialog dlg;
    dlg.Flags = cdlOFNAllowMultiselect;
    // The joined result would be "/doc", a null, "first-file.tif", a null and "second.tif": 4 + 1
    // + 14 + 1 + 10 = 30 characters, over the limit of 20.
    dlg.MaxFileSize = 20;
    dlg.FileName = QStringLiteral("before");
    script().answerOpen({QStringLiteral("/doc/first-file.tif"), QStringLiteral("/doc/second.tif")});
    try {
        dlg.ShowOpen();
        FAIL() << "no error raised";
    } catch (const VbError &e) {
        EXPECT_EQ(e.Number, cdlBufferTooSmall);
    }
    // The length is checked before anything is stored, so a result that is too long leaves the old
    // name whole.
    EXPECT_EQ(dlg.FileName, QStringLiteral("before"));
}

TEST(CommonDialog, SeveralFilesForASingleSelectionDialogFailTheTest)
{
    CommonDialog dlg;
    // No flag allows multi-select here, so two files are an answer that the dialog could not have
    // given.
    script().answerOpen({QStringLiteral("/a"), QStringLiteral("/b")});
    // Starts as true so that the false checked below can only come from ShowOpen.
    bool ok = true;
    // The macro catches the failure that the scripted interaction reports and fails only if that
    // text does not appear.
    EXPECT_NONFATAL_FAILURE(ok = dlg.ShowOpen(), "does not allow multi-select");
    EXPECT_FALSE(ok);
}

TEST(CommonDialog, SaveMarksAnExtensionOtherThanTheDefault)
{
    CommonDialog dlg;
    dlg.DefaultExt = QStringLiteral("txt");
    // cdlOFNExtensionDifferent is set on the way in to show that ShowSave writes it as a result
    // and does not just leave it alone.
    dlg.Flags = cdlOFNOverwritePrompt | cdlOFNExtensionDifferent;
    script().answerSave(QStringLiteral("/tmp/out.txt")).answerSave(QStringLiteral("/tmp/out.csv"));
    ASSERT_TRUE(dlg.ShowSave());
    // "out.txt" has the default extension, so the flag is taken off and the caller's other flag
    // stays.
    EXPECT_EQ(dlg.Flags, cdlOFNOverwritePrompt);
    ASSERT_TRUE(dlg.ShowSave());
    // "out.csv" differs from "txt", so the flag comes back on.
    EXPECT_EQ(dlg.Flags, cdlOFNOverwritePrompt | cdlOFNExtensionDifferent);
    EXPECT_EQ(script().last().kind, DialogKind::Save);
}

TEST(CommonDialog, VbFiltersBecomeQtNameFilters)
{
    // "*.*" turns into "*", because as a glob it would leave out names without a dot.
    EXPECT_EQ(qtNameFilters(QStringLiteral("Text files (*.txt)|*.txt|All (*.*)|*.*")),
              (QStringList{QStringLiteral("Text files (*.txt)"), QStringLiteral("All (*)")}));
    // Patterns are separated by semicolons in the VB form and by spaces in Qt's. A description
    // without a bracket gets one.
    EXPECT_EQ(qtNameFilters(QStringLiteral("Immagini|*.bmp;*.tif;*.pcx")),
              QStringList{QStringLiteral("Immagini (*.bmp *.tif *.pcx)")});
    // The description's own bracket is replaced by the real patterns.
    EXPECT_EQ(qtNameFilters(QStringLiteral("Volumi (*.mdb)|VOLUME.MDB")),
              QStringList{QStringLiteral("Volumi (VOLUME.MDB)")});
    // A description without patterns is ignored.
    EXPECT_EQ(qtNameFilters(QStringLiteral("Text|*.txt|Dangling")),
              QStringList{QStringLiteral("Text (*.txt)")});
    // An empty filter gives an empty list, not a list with one blank entry.
    EXPECT_TRUE(qtNameFilters(QString()).isEmpty());
}

TEST(CommonDialog, PrinterChoicesReachTheDialogAndThePrinter)
{
    CommonDialog dlg;
    dlg.Flags = cdlPDNoPageNums | cdlPDNoSelection;
    dlg.CancelError = true;
    script().answerPrinter(3, cdlLandscape);
    ASSERT_TRUE(dlg.ShowPrinter());
    // The choice goes to two places: the dialog's own properties, and the shared printer() checked
    // below, which later printing uses.
    EXPECT_EQ(dlg.Copies, 3);
    EXPECT_EQ(dlg.Orientation, cdlLandscape);
    EXPECT_EQ(script().last().kind, DialogKind::Printer);
    EXPECT_EQ(script().last().flags, cdlPDNoPageNums | cdlPDNoSelection);
    EXPECT_EQ(printer().copyCount(), 3);
    EXPECT_EQ(printer().pageLayout().orientation(), QPageLayout::Landscape);

    // The last two arguments are a page range, which the first answer left out.
    script().answerPrinter(1, cdlPortrait, 2, 5);
    // Starting from no flags, the cdlPDPageNums found below can only have been set by ShowPrinter,
    // to say that a range was chosen.
    dlg.Flags = 0;
    ASSERT_TRUE(dlg.ShowPrinter());
    EXPECT_EQ(dlg.FromPage, 2);
    EXPECT_EQ(dlg.ToPage, 5);
    EXPECT_TRUE(dlg.Flags & cdlPDPageNums);
}

TEST(CommonDialog, ColorAndFontResults)
{
    CommonDialog dlg;
    dlg.Flags = cdlCCPreventFullOpen;
    dlg.DialogTitle = QStringLiteral("Colore penna");
    script().answerColor(RGB(255, 0, 0));
    ASSERT_TRUE(dlg.ShowColor());
    // RGB() keeps red in the lowest byte, so pure red is 255 and not 0xFF0000.
    EXPECT_EQ(dlg.Color, 255);
    EXPECT_EQ(script().last().title, QStringLiteral("Colore penna"));

    dlg.Flags = 263171;
    dlg.FontName = QStringLiteral("Arial");
    // The fields go by position: name, size, bold, italic, underline, strikethru, color. Only bold
    // is on.
    script().answerFont(FontSpec{QStringLiteral("DejaVu Sans"), 14, true, false, false, false, 0});
    ASSERT_TRUE(dlg.ShowFont());
    EXPECT_EQ(dlg.FontName, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(dlg.FontSize, 14);
    EXPECT_TRUE(dlg.FontBold);
    EXPECT_FALSE(dlg.FontItalic);
    // The recorded text is the font proposed in the request; the chosen one is in dlg.FontName.
    EXPECT_EQ(script().last().text, QStringLiteral("Arial"));
}

TEST(CommonDialog, HelpContentsShowsTheHtmlHelpFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("VELMOUS.HLP"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><head><title>Velmora Help</title></head><body><h1>Contents</h1>"
            "<p>Archiving documents</p><a name=\"ctx20\"></a><p>Searching</p></body></html>");
    // Closing writes out the buffered text, so the help window below finds the full file on disk.
    f.close();

    CommonDialog dlg;
    dlg.HelpFile = file;
    dlg.HelpCommand = cdlHelpContents;
    // Help gives no answer, but the script must still be told to expect it.
    script().expectHelp();
    dlg.ShowHelp();
    EXPECT_EQ(script().last().kind, DialogKind::Help);
    EXPECT_EQ(script().last().text, file);
    EXPECT_EQ(script().last().helpCommand, 3);

    // The real help window reads the file as HTML whatever its extension.
    HelpWindow *w = HelpWindow::showHelp(file, cdlHelpContents);
    // This call goes straight to HelpWindow and past the scripted interaction, which only records
    // the request.
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Velmora Help"));
    EXPECT_TRUE(w->browser()->toPlainText().contains(QStringLiteral("Archiving documents")));
    EXPECT_FALSE(w->browser()->toPlainText().contains(QStringLiteral("<p>")));
    EXPECT_EQ(HelpWindow::showHelp(file, cdlHelpContext, 20), w); // one window for all
    EXPECT_EQ(HelpWindow::showHelp(file, cdlHelpQuit), nullptr);
    // Runs pending deferred deletions now, as no event loop is turning in the test; until then
    // current() could still give the window that was just quit.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(HelpWindow::current(), nullptr);
    // A file that does not exist gives no window at all.
    EXPECT_EQ(HelpWindow::showHelp(dir.filePath(QStringLiteral("missing.hlp")), cdlHelpContents),
              nullptr);
}

// The real open dialog, driven as a user would: several files and the second filter.
TEST(CommonDialog, RealOpenDialogReturnsTheChosenFilesAndFilter)
{
    QTemporaryDir dir;
    for (const char *name : {"a.txt", "b.txt"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        // Opening for writing creates the empty file; the dialog can only select files that exist.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Puts the real interaction in place for this one call, so ShowOpen builds and runs a Qt
    // dialog.
    setInteraction(nullptr);
    // Queued before ShowOpen because that call blocks: the timer fires inside the dialog's own
    // event loop, when the dialog is already the active modal widget.
    QTimer::singleShot(0, [&dir] {
        auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFiles);
        EXPECT_EQ(d->selectedNameFilter(), QStringLiteral("Text (*.txt)"));
        d->selectNameFilter(QStringLiteral("All (*)"));
        // The form a user would type for several files: each name in quotes, with a space between.
        d->selectFile(QStringLiteral("\"a.txt\" \"b.txt\""));
        // QFileDialog declares accept() protected, so it is called by name through the meta-object
        // system.
        QMetaObject::invokeMethod(d, "accept");
        Q_UNUSED(dir);
    });
    CommonDialog dlg;
    dlg.InitDir = dir.path();
    dlg.Filter = QStringLiteral("Text (*.txt)|*.txt|All (*.*)|*.*");
    dlg.Flags = cdlOFNAllowMultiselect | cdlOFNExplorer;
    dlg.MaxFileSize = 1000;
    const bool ok = dlg.ShowOpen();
    // The scripted interaction goes back before any ASSERT, since a failing one leaves the test at
    // once and later tests would then open real dialogs.
    setInteraction(&script());
    ASSERT_TRUE(ok);
    EXPECT_EQ(dlg.FileNames().size(), 2);
    // Qt returns full paths; the control turns them into the same folder-then-names form as a
    // scripted answer.
    EXPECT_EQ(dlg.FileName, QDir(dir.path()).absolutePath() + Nul + QStringLiteral("a.txt") + Nul +
                                QStringLiteral("b.txt"));
    // Matched back from the Qt filter "All (*)" to its place in the VB filter string, the second
    // pair.
    EXPECT_EQ(dlg.FilterIndex, 2);
}
