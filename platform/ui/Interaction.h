// The interaction seam: every dialog that asks the user something (message box, input box, the
// common dialog's file, printer, colour, font and help actions, the folder browser, modal forms
// and any custom dialog that wants it) passes through the one Interaction object installed here.
// The program uses the real one, which shows Qt dialogs; the tests install a scripted one that
// answers in order and records what was shown.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace ui
{

class FormBase;

struct MsgBoxRequest {
    QString prompt;
    int buttons = 0; // vbOKOnly + icon + default button ...
    QString title;   // never empty: the caller's title or the product name
    QString helpFile;
    int context = 0;
};

struct InputBoxRequest {
    QString prompt;
    QString title;
    QString defaultText;
    int xpos = -1; // twips from the screen's left, -1 centred
    int ypos = -1;
};

// Open or save. The filter is in the "Text (*.txt)|*.txt|All (*.*)|*.*" form, indexes count from 1.
struct FileDialogRequest {
    bool save = false;
    QString title;
    QString fileName;
    QString initDir;
    QString filter;
    int filterIndex = 1;
    QString defaultExt;
    long flags = 0;
};

struct FileDialogAnswer {
    bool accepted = false;
    QStringList files;     // full paths, one or more
    int filterIndex = 0;   // the filter chosen, 0 when unknown (the request's stays)
    bool readOnly = false; // the read-only box, where the dialog shows one
};

struct PrinterRequest {
    long flags = 0;
    int copies = 1;
    int orientation = 1; // cdlPortrait, cdlLandscape
    int fromPage = 0;
    int toPage = 0;
    int min = 0;
    int max = 0;
};

struct PrinterAnswer {
    bool accepted = false;
    int copies = 1;
    int orientation = 1;
    int fromPage = 0;
    int toPage = 0;
    bool pageRange = false; // pages fromPage..toPage were chosen
};

struct ColorRequest {
    long flags = 0;
    long color = 0; // RGB() form
    QString title;
};

struct ColorAnswer {
    bool accepted = false;
    long color = 0;
};

struct FontSpec {
    QString name;
    double size = 0; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethru = false;
    long color = 0;
};

struct FontRequest {
    long flags = 0;
    FontSpec font;
    int min = 0; // size limits, with cdlCFLimitSize
    int max = 0;
    QString title;
};

struct FontAnswer {
    bool accepted = false;
    FontSpec font;
};

struct HelpRequest {
    QString helpFile; // an HTML file
    int command = 0;  // cdlHelpContents, cdlHelpContext, cdlHelpKey, cdlHelpQuit ...
    long context = 0;
    QString key;
};

struct FolderRequest {
    QString title;
    QString initDir;
};

// A dialog of some window's own that lets itself be scripted: `show` shows it for real and
// gives its result; a script gives the result instead.
struct CustomRequest {
    QString name; // what the dialog is, e.g. "FrmDialogScegli"
    QString title;
    QString text;
    std::function<QVariant()> show;
};

class Interaction
{
public:
    virtual ~Interaction() = default;

    virtual int messageBox(const MsgBoxRequest &request) = 0;              // vbOK ... vbNo
    virtual std::optional<QString> inputBox(const InputBoxRequest &r) = 0; // nullopt: Cancel
    virtual FileDialogAnswer fileDialog(const FileDialogRequest &request) = 0;
    virtual PrinterAnswer printerDialog(const PrinterRequest &request) = 0;
    virtual ColorAnswer colorDialog(const ColorRequest &request) = 0;
    virtual FontAnswer fontDialog(const FontRequest &request) = 0;
    virtual void help(const HelpRequest &request) = 0;
    virtual QString browseForFolder(const FolderRequest &request) = 0; // empty: Cancel
    // Shows a form modal and returns when it is hidden or unloaded.
    virtual void showModal(FormBase &form) = 0;
    virtual QVariant custom(const CustomRequest &request) = 0;
};

// The interaction in use: the real one unless another was installed.
Interaction &interaction();
// Installs another interaction (not owned); nullptr puts the real one back.
void setInteraction(Interaction *replacement);

// The real interaction, for whoever needs to reach it past an installed one.
Interaction &realInteraction();

} // namespace ui
