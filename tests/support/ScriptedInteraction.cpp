/*
 * Stands in for the user in tests: dialogs the program would open are answered from a first-in,
 * first-out queue the test fills beforehand. A dialog handler first appends what it was asked to
 * the list of shown dialogs, then calls take(), which describes the last entry of that list when
 * it has to complain. A missing or mismatched answer becomes a GoogleTest failure, and the handler
 * goes on as if the user had cancelled, so the program never blocks. After the run, verify()
 * reports answers that no dialog used up.
 */
#include "tests/support/ScriptedInteraction.h"

#include "platform/ui/CommonDialog.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

#include <QPointer>
#include <QPrinter>
#include <QWidget>

#include <gtest/gtest.h>

namespace velmora::test
{

namespace
{

QString answerName(int answer)
{
    switch (answer) {
    case ui::vbOK:
        return QStringLiteral("OK");
    case ui::vbCancel:
        return QStringLiteral("Cancel");
    case ui::vbAbort:
        return QStringLiteral("Abort");
    case ui::vbRetry:
        return QStringLiteral("Retry");
    case ui::vbIgnore:
        return QStringLiteral("Ignore");
    case ui::vbYes:
        return QStringLiteral("Yes");
    case ui::vbNo:
        return QStringLiteral("No");
    default:
        return QString::number(answer);
    }
}

// Only the low three bits choose the button set, so flags added above them don't matter: 36 (32 +
// 4) is looked up as 4. An unlisted set counts as a lone OK button.
QList<int> answersOf(int buttons)
{
    switch (buttons & 7) {
    case ui::vbOKCancel:
        return {ui::vbOK, ui::vbCancel};
    case ui::vbAbortRetryIgnore:
        return {ui::vbAbort, ui::vbRetry, ui::vbIgnore};
    case ui::vbYesNoCancel:
        return {ui::vbYes, ui::vbNo, ui::vbCancel};
    case ui::vbYesNo:
        return {ui::vbYes, ui::vbNo};
    case ui::vbRetryCancel:
        return {ui::vbRetry, ui::vbCancel};
    default:
        return {ui::vbOK};
    }
}

} // namespace

QString kindName(DialogKind kind)
{
    switch (kind) {
    case DialogKind::MsgBox:
        return QStringLiteral("message box");
    case DialogKind::InputBox:
        return QStringLiteral("input box");
    case DialogKind::Open:
        return QStringLiteral("open dialog");
    case DialogKind::Save:
        return QStringLiteral("save dialog");
    case DialogKind::Printer:
        return QStringLiteral("printer dialog");
    case DialogKind::Color:
        return QStringLiteral("colour dialog");
    case DialogKind::Font:
        return QStringLiteral("font dialog");
    case DialogKind::Help:
        return QStringLiteral("help");
    case DialogKind::Folder:
        return QStringLiteral("folder browser");
    case DialogKind::Modal:
        return QStringLiteral("modal form");
    case DialogKind::Custom:
        return QStringLiteral("custom dialog");
    }
    // Reached only by a value outside the enumerators; with no default above, the compiler can
    // warn when a new kind lacks its name.
    return QString();
}

// Built on the first call and shared by the whole process, so queued answers and recorded dialogs
// pass from one test to the next unless they are cleared.
ScriptedInteraction &script()
{
    static ScriptedInteraction s;
    return s;
}

// Returning the object lets calls be chained; the order of the calls is the order in which dialogs
// must come.
ScriptedInteraction &ScriptedInteraction::queue(Answer a)
{
    queue_.append(std::move(a));
    return *this;
}

ScriptedInteraction &ScriptedInteraction::answerMsgBox(int answer)
{
    Answer a;
    a.kind = DialogKind::MsgBox;
    a.number = answer;
    return queue(a);
}

ScriptedInteraction &ScriptedInteraction::answerInput(const QString &text)
{
    Answer a;
    a.kind = DialogKind::InputBox;
    a.text = text;
    return queue(a);
}

ScriptedInteraction &ScriptedInteraction::answerOpen(const QStringList &files, int filterIndex)
{
    Answer a;
    a.kind = DialogKind::Open;
    a.files = files;
    a.filterIndex = filterIndex;
    return queue(a);
}

ScriptedInteraction &ScriptedInteraction::answerSave(const QString &file, int filterIndex)
{
    Answer a;
    a.kind = DialogKind::Save;
    // A single file still goes in as a list, because fileDialog() hands back the same field for
    // opening and saving.
    a.files = QStringList{file};
    a.filterIndex = filterIndex;
    return queue(a);
}

ScriptedInteraction &ScriptedInteraction::answerPrinter(int copies, int orientation, int fromPage,
                                                        int toPage)
{
    Answer a;
    a.kind = DialogKind::Printer;
    a.number = copies;
    a.orientation = orientation;
    a.fromPage = fromPage;
    a.toPage = toPage;
    return queue(a);
}

// The path travels in the text field, whose being filled is what makes printerDialog() switch to
// PDF output. The number is the count of copies, here one.
ScriptedInteraction &ScriptedInteraction::answerPrinterToFile(const QString &pdf)
{
    Answer a;
    a.kind = DialogKind::Printer;
    a.number = 1;
    a.text = pdf;
    return queue(a);
}

ScriptedInteraction &ScriptedInteraction::answerColor(long color)
{
    Answer a;
    a.kind = DialogKind::Color;
    a.color = color;
    return queue(a);
}

ScriptedInteraction &ScriptedInteraction::answerFont(const ui::FontSpec &font)
{
    Answer a;
    a.kind = DialogKind::Font;
    a.font = font;
    return queue(a);
}

ScriptedInteraction &ScriptedInteraction::expectHelp()
{
    Answer a;
    a.kind = DialogKind::Help;
    return queue(a);
}

ScriptedInteraction &ScriptedInteraction::answerFolder(const QString &path)
{
    Answer a;
    a.kind = DialogKind::Folder;
    a.text = path;
    return queue(a);
}

// The callback plays the user: showModal() runs it while the form is on screen, and it must do its
// work before it returns.
ScriptedInteraction &ScriptedInteraction::answerModal(const QString &formName,
                                                      std::function<void(ui::FormBase &)> act)
{
    Answer a;
    a.kind = DialogKind::Modal;
    a.name = formName;
    a.act = std::move(act);
    return queue(a);
}

ScriptedInteraction &ScriptedInteraction::showCustom(const QString &name)
{
    Answer a;
    a.kind = DialogKind::Custom;
    a.name = name;
    // Makes custom() run the request's own show function, if it has one, and return that result in
    // place of a scripted value.
    a.show = true;
    return queue(a);
}

ScriptedInteraction &ScriptedInteraction::answerCustom(const QString &name, const QVariant &value)
{
    Answer a;
    a.kind = DialogKind::Custom;
    a.name = name;
    a.value = value;
    return queue(a);
}

// No kind or name is set, since take() skips both checks for a cancel: it fits whichever dialog
// comes next.
ScriptedInteraction &ScriptedInteraction::cancel()
{
    Answer a;
    a.cancel = true;
    return queue(a);
}

void ScriptedInteraction::verify()
{
    if (queue_.isEmpty())
        return;
    QStringList unused;
    for (const Answer &a : queue_) {
        // A cancel carries no meaningful kind, so it is listed by that word alone.
        QString what = a.cancel ? QStringLiteral("cancel") : kindName(a.kind);
        if (!a.name.isEmpty())
            what += QStringLiteral(" '") + a.name + QLatin1Char('\'');
        if (a.kind == DialogKind::MsgBox && !a.cancel)
            what += QStringLiteral(" answer ") + answerName(a.number);
        unused.append(what);
    }
    // Emptied before the failure is raised, so leftovers are reported once and can't answer
    // dialogs of a later test. The list of shown dialogs is kept.
    queue_.clear();
    ADD_FAILURE() << "Scripted answers never used: "
                  << unused.join(QStringLiteral(", ")).toStdString();
}

// Unlike verify(), this drops unused answers without a failure, and forgets the shown dialogs too.
void ScriptedInteraction::clear()
{
    queue_.clear();
    shown_.clear();
}

QString ScriptedInteraction::describe(const ShownDialog &d) const
{
    return kindName(d.kind) + QStringLiteral(" titled \"") + d.title +
           QStringLiteral("\" with text \"") + d.text + QLatin1Char('"');
}

// Callers must have appended the current dialog to the shown list first: the last entry is read
// unconditionally and names the dialog in failures. An empty result means the failure is already
// reported.
std::optional<ScriptedInteraction::Answer> ScriptedInteraction::take(DialogKind kind,
                                                                     const QString &name)
{
    const ShownDialog &d = shown_.last();
    if (queue_.isEmpty()) {
        ADD_FAILURE() << "Unexpected " << describe(d).toStdString() << " (no scripted answer left)";
        return std::nullopt;
    }
    const Answer &next = queue_.first();
    // An answer without a name fits any dialog of its kind; otherwise letter case is ignored, so
    // "frmMain" matches "FRMMAIN".
    const bool nameMatches =
        next.name.isEmpty() || next.name.compare(name, Qt::CaseInsensitive) == 0;
    if (!next.cancel && (next.kind != kind || !nameMatches)) {
        QString expected = kindName(next.kind);
        if (!next.name.isEmpty())
            expected += QStringLiteral(" '") + next.name + QLatin1Char('\'');
        ADD_FAILURE() << "Unexpected " << describe(d).toStdString() << " (the script expects a "
                      << expected.toStdString() << " next)";
        // The mismatched answer stays at the head of the queue. If an input answer is queued and a
        // message box comes first, the box fails here, yet a following input box still gets its
        // answer.
        return std::nullopt;
    }
    return queue_.takeFirst();
}

int ScriptedInteraction::messageBox(const ui::MsgBoxRequest &request)
{
    ShownDialog d;
    d.kind = DialogKind::MsgBox;
    d.title = request.title;
    d.text = request.prompt;
    d.buttons = request.buttons;
    shown_.append(d);
    // The result for a scripted cancel, and the fallback after a failure, depends on the buttons
    // the box has.
    const int dismissed = ui::cancelAnswerFor(request.buttons);
    std::optional<Answer> a = take(DialogKind::MsgBox);
    if (!a || a->cancel)
        return dismissed;
    // Catches a script that presses a button the box doesn't show: Yes for an OK/Cancel box fails
    // and counts as dismissed. The answer is already off the queue by then.
    if (!answersOf(request.buttons).contains(a->number)) {
        ADD_FAILURE() << "Scripted answer " << answerName(a->number).toStdString()
                      << " is no button of the " << describe(d).toStdString();
        return dismissed;
    }
    return a->number;
}

std::optional<QString> ScriptedInteraction::inputBox(const ui::InputBoxRequest &request)
{
    ShownDialog d;
    d.kind = DialogKind::InputBox;
    d.title = request.title;
    d.text = request.prompt;
    d.defaultText = request.defaultText;
    shown_.append(d);
    std::optional<Answer> a = take(DialogKind::InputBox);
    // No value means cancelled; a scripted empty text is still returned as an accepted answer.
    if (!a || a->cancel)
        return std::nullopt;
    return a->text;
}

ui::FileDialogAnswer ScriptedInteraction::fileDialog(const ui::FileDialogRequest &request)
{
    ShownDialog d;
    d.kind = request.save ? DialogKind::Save : DialogKind::Open;
    d.title = request.title;
    d.text = request.fileName;
    d.filter = request.filter;
    d.filterIndex = request.filterIndex;
    d.initDir = request.initDir;
    d.flags = request.flags;
    shown_.append(d);
    ui::FileDialogAnswer out;
    std::optional<Answer> a = take(d.kind);
    if (!a || a->cancel)
        return out;
    // Two or more files need the multi-select flag in the request; without it the script fails and
    // the untouched answer is returned, as after a cancel.
    if (a->files.size() > 1 && !(request.flags & ui::cdlOFNAllowMultiselect)) {
        ADD_FAILURE() << "Scripted answer of " << a->files.size() << " files for the "
                      << describe(d).toStdString() << ", which does not allow multi-select";
        return out;
    }
    out.accepted = true;
    out.files = a->files;
    out.filterIndex = a->filterIndex;
    return out;
}

ui::PrinterAnswer ScriptedInteraction::printerDialog(const ui::PrinterRequest &request)
{
    ShownDialog d;
    d.kind = DialogKind::Printer;
    d.flags = request.flags;
    shown_.append(d);
    ui::PrinterAnswer out;
    std::optional<Answer> a = take(DialogKind::Printer);
    if (!a || a->cancel)
        return out;
    out.accepted = true;
    // This changes the shared printer object itself rather than the answer, so the PDF format and
    // file name stay in force after the dialog returns.
    if (!a->text.isEmpty()) {
        QPrinter &p = ui::printer();
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(a->text);
    }
    out.copies = a->number;
    out.orientation = a->orientation;
    // A first page of 0 means no range: pages 3 to 5 turn the range on, while 0 to 5 leaves it off
    // although the last page is still passed along.
    out.pageRange = a->fromPage > 0;
    out.fromPage = a->fromPage;
    out.toPage = a->toPage;
    return out;
}

ui::ColorAnswer ScriptedInteraction::colorDialog(const ui::ColorRequest &request)
{
    ShownDialog d;
    d.kind = DialogKind::Color;
    d.title = request.title;
    d.flags = request.flags;
    shown_.append(d);
    std::optional<Answer> a = take(DialogKind::Color);
    if (!a || a->cancel)
        return {};
    return ui::ColorAnswer{true, a->color};
}

ui::FontAnswer ScriptedInteraction::fontDialog(const ui::FontRequest &request)
{
    ShownDialog d;
    d.kind = DialogKind::Font;
    d.title = request.title;
    d.text = request.font.name;
    d.flags = request.flags;
    shown_.append(d);
    std::optional<Answer> a = take(DialogKind::Font);
    if (!a || a->cancel)
        return {};
    return ui::FontAnswer{true, a->font};
}

void ScriptedInteraction::help(const ui::HelpRequest &request)
{
    ShownDialog d;
    d.kind = DialogKind::Help;
    d.text = request.helpFile;
    d.helpCommand = request.command;
    d.helpContext = request.context;
    shown_.append(d);
    // The result is dropped because help returns nothing; the call still checks that help was
    // expected and uses up that entry.
    take(DialogKind::Help);
}

QString ScriptedInteraction::browseForFolder(const ui::FolderRequest &request)
{
    ShownDialog d;
    d.kind = DialogKind::Folder;
    d.title = request.title;
    // The title doubles as the text, so it can be looked up in either field.
    d.text = request.title;
    d.initDir = request.initDir;
    shown_.append(d);
    std::optional<Answer> a = take(DialogKind::Folder);
    if (!a || a->cancel)
        return QString();
    return a->text;
}

// Shows the form without waiting in an event loop of its own: the scripted action or close runs at
// once, and the form is hidden again before this returns.
void ScriptedInteraction::showModal(ui::FormBase &form)
{
    ShownDialog d;
    d.kind = DialogKind::Modal;
    d.title = form.Caption();
    d.text = form.Name();
    d.name = form.Name();
    shown_.append(d);
    std::optional<Answer> a = take(DialogKind::Modal, form.Name());
    if (!a)
        return; // never shown: the caller goes on as after a cancel
    // The action or the close may destroy the window; the guarded pointer then turns null, which
    // the checks below rely on.
    QPointer<QWidget> w = form.outerWindow();
    // Set before showing, as Qt doesn't apply a change of modality to a window already visible.
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    if (a->cancel) {
        w->close(); // as the close box does: the form's unload handlers decide
    } else if (a->act) {
        a->act(form);
    }
    // Also ends a form whose handlers refused the close, or whose action left it open. Hiding
    // comes before the modality is reset, for the same reason it was set before showing.
    if (w && w->isVisible())
        w->hide();
    if (w)
        w->setWindowModality(Qt::NonModal);
}

QVariant ScriptedInteraction::custom(const ui::CustomRequest &request)
{
    ShownDialog d;
    d.kind = DialogKind::Custom;
    d.title = request.title;
    d.text = request.text;
    d.name = request.name;
    shown_.append(d);
    std::optional<Answer> a = take(DialogKind::Custom, request.name);
    if (!a || a->cancel)
        return QVariant();
    // When the request has no show function, a scripted show falls through to the answer's value.
    if (a->show && request.show)
        return request.show();
    return a->value;
}

} // namespace velmora::test
