// The scripted interaction: the tests' stand-in for every dialog of platform/ui. A test queues the
// answers in the order its dialogs will come; each dialog takes the next answer, and everything
// shown is recorded (kind, title, text) for the test to check. A dialog that finds no answer, or
// an answer of another kind, fails the test with the dialog's text and is answered as a cancel
// (Cancel, No, the empty text), so the code under test goes on. Answers still queued when the
// test ends fail it too.
//
//   script().answerMsgBox(ui::vbYes).answerOpen({"/tmp/a.txt"});
//   code_under_test();
//   EXPECT_EQ(script().last().text, "Do you want to exit from Velmora?");
#pragma once

#include "platform/ui/Interaction.h"
#include "tests/support/QtPrinters.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace ui
{
class FormBase;
}

namespace velmora::test
{

enum class DialogKind {
    MsgBox,
    InputBox,
    Open,
    Save,
    Printer,
    Color,
    Font,
    Help,
    Folder,
    Modal,
    Custom
};

// The name of a kind, as the failure messages print it ("message box" ...).
QString kindName(DialogKind kind);

// One dialog as it was shown.
struct ShownDialog {
    DialogKind kind = DialogKind::MsgBox;
    QString title;       // the caption (a common dialog's DialogTitle; a form's caption)
    QString text;        // the prompt; a file dialog's proposed FileName; a folder browser's title;
                         // a custom dialog's text; a modal form's name; a help request's help file
    QString name;        // a modal form's class name, a custom dialog's name
    int buttons = 0;     // message box: buttons + icon + default button
    QString defaultText; // input box
    QString filter;      // file dialogs
    int filterIndex = 0;
    QString initDir; // file dialogs and folder browser
    long flags = 0;  // common dialog flags
    int helpCommand = 0;
    long helpContext = 0;
};

class ScriptedInteraction : public ui::Interaction
{
public:
    // The answers, queued in order. Each returns the script, so they chain.
    ScriptedInteraction &answerMsgBox(int answer); // vbOK ... vbNo
    ScriptedInteraction &answerInput(const QString &text);
    ScriptedInteraction &answerOpen(const QStringList &files, int filterIndex = 0);
    ScriptedInteraction &answerSave(const QString &file, int filterIndex = 0);
    ScriptedInteraction &answerPrinter(int copies = 1, int orientation = 1, int fromPage = 0,
                                       int toPage = 0);
    // The print dialog answered with printing to the PDF file `pdf` (the program's printer then
    // prints there).
    ScriptedInteraction &answerPrinterToFile(const QString &pdf);
    ScriptedInteraction &answerColor(long color);
    ScriptedInteraction &answerFont(const ui::FontSpec &font);
    ScriptedInteraction &expectHelp();
    ScriptedInteraction &answerFolder(const QString &path);
    // A form shown modal: the form is shown, `act` runs on it (clicks its buttons, fills its
    // boxes), and the form is hidden afterwards if `act` left it open. `formName` is its class
    // name in any case; empty matches any form.
    ScriptedInteraction &answerModal(const QString &formName,
                                     std::function<void(ui::FormBase &)> act);
    ScriptedInteraction &answerCustom(const QString &name, const QVariant &value);
    // The custom dialog is shown as the program shows it (its `show` runs), so the forms it
    // shows take the answers queued after this one.
    ScriptedInteraction &showCustom(const QString &name);
    // The next dialog, whatever its kind, is dismissed: Cancel (or No, Abort, OK where the
    // message box has no Cancel), the empty text, no file, no folder; a modal form is closed
    // with its close box.
    ScriptedInteraction &cancel();

    // Every dialog shown since the test began, oldest first.
    const QList<ShownDialog> &shown() const { return shown_; }
    // The last dialog shown (an empty record when none was).
    ShownDialog last() const { return shown_.isEmpty() ? ShownDialog() : shown_.last(); }
    // How many answers are still queued.
    int pending() const { return int(queue_.size()); }
    // Fails the test, naming every answer still queued, then forgets them.
    void verify();
    // Forgets the queued answers and the record, silently.
    void clear();

    int messageBox(const ui::MsgBoxRequest &request) override;
    std::optional<QString> inputBox(const ui::InputBoxRequest &request) override;
    ui::FileDialogAnswer fileDialog(const ui::FileDialogRequest &request) override;
    ui::PrinterAnswer printerDialog(const ui::PrinterRequest &request) override;
    ui::ColorAnswer colorDialog(const ui::ColorRequest &request) override;
    ui::FontAnswer fontDialog(const ui::FontRequest &request) override;
    void help(const ui::HelpRequest &request) override;
    QString browseForFolder(const ui::FolderRequest &request) override;
    void showModal(ui::FormBase &form) override;
    QVariant custom(const ui::CustomRequest &request) override;

private:
    struct Answer {
        DialogKind kind = DialogKind::MsgBox;
        bool cancel = false;
        int number = 0; // message box answer; printer copies
        int orientation = 1;
        int fromPage = 0;
        int toPage = 0;
        QString text;
        QStringList files;
        int filterIndex = 0;
        long color = 0;
        ui::FontSpec font;
        QString name;
        QVariant value;
        std::function<void(ui::FormBase &)> act;
        bool show = false; // a custom dialog shown for real
    };
    ScriptedInteraction &queue(Answer a);
    // The answer for a dialog just shown (already recorded), or nothing after a failure.
    std::optional<Answer> take(DialogKind kind, const QString &name = QString());
    QString describe(const ShownDialog &d) const;

    QList<Answer> queue_;
    QList<ShownDialog> shown_;
};

// The one scripted interaction of the test program (installed by installTestSupport).
ScriptedInteraction &script();

} // namespace velmora::test
