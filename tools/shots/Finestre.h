// The windows of velmora32 for the window shots and for the check of their texts: how each one
// is opened as its callers open it, the small archive they show, and the start of the main
// window in a language. This file and Finestre.cpp are the only ones that know the program's
// windows and headers.
//
// Adding a window: include its header in Finestre.cpp and add one line to kWindows,
//     { "FrmNuova", load<FrmNuova> },
// and one more line for each further picture of the same window (a page, a state), naming it:
//     { "FrmNuova", [] { ...; return f; }, "FrmNuova-2" },
// or, for a window whose caller fills it before showing it, a lambda that loads and fills it.
// A picture of the window where it stands among the others in the main window's area adds true:
//     { "FrmNuova", [] { ...; return f; }, "FrmNuova-2", true },
#pragma once

#include "platform/ui/Interaction.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QDialog;

namespace ui
{
class FormBase;
}

namespace shots
{

struct Window {
    const char *name; // the class name, and the pictures' name (a view of a window that has
                      // several: the class name, "." and the view's name)
    std::function<ui::FormBase *()> open;
    const char *part = nullptr; // for several pictures of one window: added to the name
    bool inArea = false;        // the picture shows the main window's area around the window
};

// Every window, loaded (not shown) as its callers load it.
const std::vector<Window> &windows();

// Loads the window, shows it, hands it to `look` once it is laid out and painted, then unloads
// what it loaded; windows that the start-up loaded stay as it left them. False (and a line on
// the standard error) when the window did not load.
bool withWindow(const Window &window, const std::function<void(ui::FormBase &)> &look);

// Qt's own dialogs as the program shows them: a question in a message box, the file dialog.
struct QtDialog {
    const char *name;
    std::function<std::unique_ptr<QDialog>()> make;
};
const std::vector<QtDialog> &qtDialogs();

struct Language {
    const char *suffix;
    int base; // MainApi::BaseLingua
};
// Italian, then English.
const std::vector<Language> &languages();

// Makes the default archive in the data root and puts a folder, an author, a document type, a
// storage unit and three documents into it; they also become the recent documents. False when
// it cannot.
bool fillArchive();

// The data the windows show, as an Italian office's archive holds it (names, titles, comments,
// files): what a window shows of them is the user's, not a text of the program.
const QStringList &archiveData();

// Starts the main window as the program does, in the language of offset `base` stored as
// frmLingua stores it. False when the start-up did not take the language.
bool start(int base);
// Every window goes, as at the program's end, so the next start begins afresh.
void stop();

// Nobody is there to answer: every question is printed and gets the answer that does nothing
// (Cancel, No, or OK when that is the only button); a modal form returns at once.
class Unattended : public ui::Interaction
{
public:
    int messageBox(const ui::MsgBoxRequest &r) override;
    std::optional<QString> inputBox(const ui::InputBoxRequest &r) override;
    ui::FileDialogAnswer fileDialog(const ui::FileDialogRequest &r) override;
    ui::PrinterAnswer printerDialog(const ui::PrinterRequest &) override;
    ui::ColorAnswer colorDialog(const ui::ColorRequest &r) override;
    ui::FontAnswer fontDialog(const ui::FontRequest &r) override;
    void help(const ui::HelpRequest &r) override;
    QString browseForFolder(const ui::FolderRequest &r) override;
    void showModal(ui::FormBase &form) override;
    QVariant custom(const ui::CustomRequest &r) override;
};

} // namespace shots
