/*
 * Puts the program's questions to the user through Qt dialogs and turns the answers back into
 * plain request and answer values. Callers go through interaction(), which gives the installed
 * replacement or else the Qt implementation. Dialogs are parented on dialogOwner(), so they stack
 * over the window in use. The file dialog and message box are built by separate functions that do
 * not run them; message box buttons carry their answer as a property, which links building the box
 * to reading the click.
 */
#include "platform/ui/Interaction.h"

#include "platform/ui/CommonDialog.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/QtDialogs.h"
#include "platform/ui/Screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTreeView>

#include <algorithm>

namespace ui
{

namespace
{

// The file dialogs' "Type" column in Qt's language: Qt names a folder's type in a context that
// its Italian translation lacks, while the file dialog's own context has the word.
class TipiInLingua : public QFileIconProvider
{
public:
    QString type(const QFileInfo &info) const override
    {
        // Roots are left to the base class, so a drive is not called a folder.
        if (info.isDir() && !info.isRoot())
            return QCoreApplication::translate("QFileDialog", "Folder");
        return QFileIconProvider::type(info);
    }
};

QFileIconProvider &tipiInLingua()
{
    // Kept to the end of the process: the dialogs of a closing program may still ask it.
    static auto *provider = new TipiInLingua;
    return *provider;
}

} // namespace

namespace
{

// makeMessageBox stores each button's answer under this property and answerOf reads it back.
const char *const AnswerProperty = "vbAnswer";

// Red sits in the lowest byte: 0xFF8040 gives red 0x40, green 0x80 and blue 0xFF. Bits above the
// lowest 24 are ignored.
QColor toQColor(long c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

long fromQColor(const QColor &c)
{
    return RGB(c.red(), c.green(), c.blue());
}

// Ends a modal loop when its window is hidden or destroyed.
class ModalWatcher : public QObject
{
public:
    ModalWatcher(QWidget *window, QEventLoop *loop) : window_(window), loop_(loop)
    {
        window->installEventFilter(this);
        // A window deleted while the loop runs must end it too, or the caller would wait for ever.
        connect(window, &QObject::destroyed, loop, &QEventLoop::quit);
    }
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // Minimising can also send a Hide event while the window still counts as visible; the
        // second test keeps the loop running then.
        if (watched == window_ && e->type() == QEvent::Hide && !window_->isVisible())
            loop_->quit();
        // The event is only observed, so the window still handles it.
        return false;
    }

private:
    QPointer<QWidget> window_;
    QEventLoop *loop_;
};

class QtInteraction : public Interaction
{
public:
    int messageBox(const MsgBoxRequest &request) override
    {
        std::unique_ptr<QMessageBox> box = makeMessageBox(request, dialogOwner());
        for (;;) {
            box->exec();
            const QAbstractButton *clicked = box->clickedButton();
            // A box closed without a clicked button answers as a cancel for its button set.
            if (!clicked)
                return cancelAnswerFor(request.buttons);
            const int answer = answerOf(clicked);
            // Zero marks the Help button, so the loop runs the same box again after showing the
            // help.
            if (answer)
                return answer;
            // The Help button shows the help and leaves the question open.
            HelpWindow::showHelp(request.helpFile,
                                 request.context ? cdlHelpContext : cdlHelpContents,
                                 request.context);
        }
    }

    // Returns nullopt on cancel, which keeps it apart from an empty text that the user accepted.
    std::optional<QString> inputBox(const InputBoxRequest &request) override
    {
        QInputDialog dialog(dialogOwner());
        dialog.setWindowTitle(request.title);
        dialog.setLabelText(request.prompt);
        dialog.setTextValue(request.defaultText);
        // The position counts only when both coordinates are given as zero or more; otherwise Qt
        // places the dialog.
        if (request.xpos >= 0 && request.ypos >= 0)
            dialog.move(toPixels(request.xpos), toPixels(request.ypos));
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    }

    FileDialogAnswer fileDialog(const FileDialogRequest &request) override
    {
        std::unique_ptr<QFileDialog> box = makeFileDialog(request, dialogOwner());
        QFileDialog &dialog = *box;
        // Built by the same function as the list in makeFileDialog, so the chosen filter's text
        // can be looked up here.
        const QStringList filters = qtNameFilters(request.filter);
        FileDialogAnswer a;
        if (dialog.exec() != QDialog::Accepted)
            return a;
        a.accepted = true;
        a.files = dialog.selectedFiles();
        const int chosen = int(filters.indexOf(dialog.selectedNameFilter()));
        // Filter numbers start at 1: the second filter is found at 1 and reported as 2. Zero means
        // that no filter matched; of two identical filters the first is reported.
        a.filterIndex = chosen >= 0 ? chosen + 1 : 0;
        return a;
    }

    PrinterAnswer printerDialog(const PrinterRequest &request) override
    {
        // The dialogs edit this printer object directly, so the request's values go in before they
        // run and the answer is read back from it afterwards.
        QPrinter &p = printer();
        p.setCopyCount(qMax(1, request.copies));
        p.setPageOrientation(request.orientation == cdlLandscape ? QPageLayout::Landscape
                                                                 : QPageLayout::Portrait);
        PrinterAnswer a;
        if (request.flags & cdlPDPrintSetup) {
            QPageSetupDialog dialog(&p, dialogOwner());
            if (dialog.exec() != QDialog::Accepted)
                return a;
        } else {
            QPrintDialog dialog(&p, dialogOwner());
            QAbstractPrintDialog::PrintDialogOptions options = dialog.options();
            // Selection and page range are offered unless a flag turns them off, while printing to
            // file is only ever removed from Qt's own options.
            if (request.flags & cdlPDNoSelection)
                options &= ~QAbstractPrintDialog::PrintSelection;
            else
                options |= QAbstractPrintDialog::PrintSelection;
            if (request.flags & cdlPDNoPageNums)
                options &= ~QAbstractPrintDialog::PrintPageRange;
            else
                options |= QAbstractPrintDialog::PrintPageRange;
            if (request.flags & (cdlPDDisablePrintToFile | cdlPDHidePrintToFile))
                options &= ~QAbstractPrintDialog::PrintToFile;
            dialog.setOptions(options);
            if (request.max > 0)
                dialog.setMinMax(qMax(1, request.min), request.max);
            // An unset or reversed range, such as 3 to 2, is not passed on.
            if (request.fromPage > 0 && request.toPage >= request.fromPage)
                p.setFromTo(request.fromPage, request.toPage);
            if (dialog.exec() != QDialog::Accepted)
                return a;
        }
        a.accepted = true;
        a.copies = p.copyCount();
        a.orientation =
            p.pageLayout().orientation() == QPageLayout::Landscape ? cdlLandscape : cdlPortrait;
        a.pageRange = p.printRange() == QPrinter::PageRange;
        a.fromPage = p.fromPage();
        a.toPage = p.toPage();
        return a;
    }

    ColorAnswer colorDialog(const ColorRequest &request) override
    {
        // The requested colour counts only with cdlCCRGBInit; without it the dialog starts on
        // black.
        const QColor initial =
            (request.flags & cdlCCRGBInit) ? toQColor(request.color) : QColor(Qt::black);
        const QColor c = QColorDialog::getColor(initial, dialogOwner(), request.title);
        // Qt reports a cancelled colour dialog as an invalid colour.
        if (!c.isValid())
            return {};
        return ColorAnswer{true, fromQColor(c)};
    }

    FontAnswer fontDialog(const FontRequest &request) override
    {
        // An empty name or a size of zero keeps the application font's value; the four style
        // settings are taken from the request as they are.
        QFont initial = QApplication::font();
        if (!request.font.name.isEmpty())
            initial.setFamily(request.font.name);
        if (request.font.size > 0)
            initial.setPointSizeF(request.font.size);
        initial.setBold(request.font.bold);
        initial.setItalic(request.font.italic);
        initial.setUnderline(request.font.underline);
        initial.setStrikeOut(request.font.strikethru);
        QFontDialog::FontDialogOptions options;
        if (request.flags & cdlCFScalableOnly)
            options |= QFontDialog::ScalableFonts;
        if (request.flags & cdlCFFixedPitchOnly)
            options |= QFontDialog::MonospacedFonts;
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, initial, dialogOwner(), request.title, options);
        if (!ok)
            return {};
        FontAnswer a;
        a.accepted = true;
        // The Qt dialog returns no colour, so the request's colour passes through unchanged.
        a.font = FontSpec{f.family(),    f.pointSizeF(), f.bold(),          f.italic(),
                          f.underline(), f.strikeOut(),  request.font.color};
        // The limit is applied after the choice: with 8 to 72, a chosen 96 comes back as 72.
        if (request.flags & cdlCFLimitSize && request.max > 0)
            a.font.size = qBound(double(request.min), a.font.size, double(request.max));
        return a;
    }

    void help(const HelpRequest &request) override
    {
        HelpWindow::showHelp(request.helpFile, request.command, request.context, request.key);
    }

    // Returns an empty string when the user cancels.
    QString browseForFolder(const FolderRequest &request) override
    {
        QFileDialog dialog(dialogOwner(), request.title, request.initDir);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setIconProvider(&tipiInLingua());
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    }

    void showModal(FormBase &form) override
    {
        // Handlers may delete the window while it shows or while the loop runs, so it is held by a
        // guarded pointer and the form is not used again after the loop.
        QPointer<QWidget> w = form.outerWindow();
        // Set before show(), because Qt does not apply a modality change to a window that is
        // already visible.
        w->setWindowModality(Qt::ApplicationModal);
        QEventLoop loop;
        ModalWatcher watcher(w, &loop);
        w->show();
        w->raise();
        w->activateWindow();
        // If a handler hid the window during show(), the watcher's quit() came before exec() and
        // had no effect; entering the loop then would wait for a hide that has already happened.
        if (w && w->isVisible())
            loop.exec(QEventLoop::DialogExec);
        // Reset so that a later modeless show of the same window does not block the others.
        if (w)
            w->setWindowModality(Qt::NonModal);
    }

    QVariant custom(const CustomRequest &request) override
    {
        // A request without a show function gives an invalid QVariant.
        return request.show ? request.show() : QVariant();
    }
};

// Returns a reference to the pointer, so setInteraction can assign through it.
Interaction *&installed()
{
    static Interaction *i = nullptr;
    return i;
}

} // namespace

Interaction &realInteraction()
{
    static QtInteraction real;
    return real;
}

Interaction &interaction()
{
    Interaction *i = installed();
    return i ? *i : realInteraction();
}

// nullptr brings the Qt implementation back. Only the pointer is kept and nothing is deleted here,
// so the replacement must outlive its use.
void setInteraction(Interaction *replacement)
{
    installed() = replacement;
}

// An active modal window comes first, so that a dialog opened from another dialog belongs to that
// one. With no active window the main form is used, which may be nullptr.
QWidget *dialogOwner()
{
    if (QWidget *w = QApplication::activeModalWidget())
        return w;
    if (QWidget *w = QApplication::activeWindow())
        return w;
    return Forms::mainForm();
}

// A null button or one without the property gives 0, the same value as Help.
int answerOf(const QAbstractButton *button)
{
    return button ? button->property(AnswerProperty).toInt() : 0;
}

std::unique_ptr<QFileDialog> makeFileDialog(const FileDialogRequest &request, QWidget *parent)
{
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setIconProvider(&tipiInLingua());
    if (!request.title.isEmpty())
        dialog->setWindowTitle(request.title);
    const QStringList filters = qtNameFilters(request.filter);
    if (!filters.isEmpty()) {
        // "*.dcx" also lists SCAN.DCX: extensions match without regard to case.
        dialog->setFilter(dialog->filter() & ~QDir::CaseSensitive);
        dialog->setNameFilters(filters);
        // The requested number starts at 1 and is held within the list: with three filters, 0
        // selects the first and 9 the third.
        const int index = qBound(1, request.filterIndex, int(filters.size()));
        dialog->selectNameFilter(filters[index - 1]);
    }
    QString dir = request.initDir;
    const QFileInfo proposed(request.fileName);
    // An explicit initDir wins. Without one, an absolute proposed name such as /scans/a.dcx opens
    // /scans and proposes a.dcx; a relative name leaves the folder to Qt.
    if (dir.isEmpty() && !request.fileName.isEmpty() && proposed.isAbsolute())
        dir = proposed.absolutePath();
    if (!dir.isEmpty())
        dialog->setDirectory(dir);
    if (!request.fileName.isEmpty())
        dialog->selectFile(proposed.fileName());
    QString ext = request.defaultExt;
    // One leading dot is dropped, so ".dcx" and "dcx" give the same suffix.
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    dialog->setDefaultSuffix(ext);
    if (request.save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        // Qt asks before overwriting by default, so the question is switched off unless the caller
        // wanted it.
        if (!(request.flags & cdlOFNOverwritePrompt))
            dialog->setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        // Multiple selection is tested first, so it wins when both flags are set; that mode also
        // accepts existing files only.
        if (request.flags & cdlOFNAllowMultiselect)
            dialog->setFileMode(QFileDialog::ExistingFiles);
        else if (request.flags & cdlOFNFileMustExist)
            dialog->setFileMode(QFileDialog::ExistingFile);
        else
            dialog->setFileMode(QFileDialog::AnyFile);
    }
    // Room for the columns' names in either language (Italian's are longer) and for the dates.
    dialog->resize(std::max(dialog->width(), 820), std::max(dialog->height(), 480));
    // The view is looked up by the name Qt's own widget dialog gives it; when there is none, the
    // columns are left alone.
    if (auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = view->header();
        // Column 0, the file name, is skipped. The others only grow: column 2 at 100 with a hint
        // of 90 becomes 150.
        for (int i = 1; i < header->count(); ++i)
            header->resizeSection(i, std::max({header->sectionSize(i), header->sectionSizeHint(i),
                                               i == 2   ? 150
                                               : i == 3 ? 170
                                                        : 0}));
    }
    return dialog;
}

std::unique_ptr<QMessageBox> makeMessageBox(const MsgBoxRequest &request, QWidget *parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(request.title);
    box->setText(request.prompt);
    // Markup in a prompt is shown as typed, not interpreted.
    box->setTextFormat(Qt::PlainText);

    // The request packs several choices into one number: these bits pick the icon, the lowest
    // three the button set, and 0x300 the default button.
    switch (request.buttons & 0x70) {
    case vbCritical:
        box->setIcon(QMessageBox::Critical);
        break;
    case vbQuestion:
        box->setIcon(QMessageBox::Question);
        break;
    case vbExclamation:
        box->setIcon(QMessageBox::Warning);
        break;
    case vbInformation:
        box->setIcon(QMessageBox::Information);
        break;
    default:
        box->setIcon(QMessageBox::NoIcon);
        break;
    }

    struct Choice {
        QMessageBox::StandardButton button;
        int answer;
    };
    QList<Choice> choices;
    switch (request.buttons & 7) {
    case vbOKCancel:
        choices = {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}};
        break;
    case vbAbortRetryIgnore:
        choices = {{QMessageBox::Abort, vbAbort},
                   {QMessageBox::Retry, vbRetry},
                   {QMessageBox::Ignore, vbIgnore}};
        break;
    case vbYesNoCancel:
        choices = {
            {QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
        break;
    case vbYesNo:
        choices = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}};
        break;
    case vbRetryCancel:
        choices = {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}};
        break;
    // A plain OK box, also used for any button set not listed above.
    default:
        choices = {{QMessageBox::Ok, vbOK}};
        break;
    }
    // Holds the answering buttons in order, without Help, so the default and escape choices below
    // cannot fall on Help.
    QList<QAbstractButton *> buttons;
    for (const Choice &c : choices) {
        QAbstractButton *b = box->addButton(c.button);
        b->setProperty(AnswerProperty, c.answer);
        buttons.append(b);
    }
    if (request.buttons & vbMsgBoxHelpButton)
        box->addButton(QMessageBox::Help)->setProperty(AnswerProperty, 0);

    // The default is capped at the last answering button: 0x200 on a Yes/No box asks for index 2
    // and gets 1, No.
    const int defaultIndex = qMin(int((request.buttons & 0x300) >> 8), int(buttons.size()) - 1);
    box->setDefaultButton(static_cast<QPushButton *>(buttons[defaultIndex]));
    // Esc (and the close box) answer as a cancel does.
    const int escape = cancelAnswerFor(request.buttons);
    // When no button carries the cancel answer, the escape button is left for Qt to choose.
    for (QAbstractButton *b : buttons)
        if (answerOf(b) == escape)
            box->setEscapeButton(b);
    return box;
}

} // namespace ui
