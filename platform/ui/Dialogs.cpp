/*
 * Packs each dialog call into a request for interaction() and hands its answer back, while
 * cancelAnswerFor works from the button bits alone.
 */
#include "platform/ui/Dialogs.h"

#include "platform/ui/Interaction.h"

namespace ui
{

int MsgBox(const QString &prompt, int buttons, const QString &title, const QString &helpFile,
           int context)
{
    MsgBoxRequest r;
    r.prompt = prompt;
    r.buttons = buttons;
    r.title = title.isEmpty() ? ProductName : title;
    r.helpFile = helpFile;
    r.context = context;
    return interaction().messageBox(r);
}

QString InputBox(const QString &prompt, const QString &title, const QString &defaultText, int xpos,
                 int ypos)
{
    InputBoxRequest r;
    r.prompt = prompt;
    r.title = title.isEmpty() ? ProductName : title;
    r.defaultText = defaultText;
    r.xpos = xpos;
    r.ypos = ypos;
    // An answer without a value becomes a null QString, so a caller testing isEmpty() cannot tell
    // Cancel from a confirmed empty text.
    return interaction().inputBox(r).value_or(QString());
}

QString BrowseForFolder(const QString &title, const QString &initDir)
{
    return interaction().browseForFolder(FolderRequest{title, initDir});
}

QVariant AskCustom(const QString &name, const QString &title, const QString &text,
                   std::function<QVariant()> show)
{
    return interaction().custom(CustomRequest{name, title, text, std::move(show)});
}

int cancelAnswerFor(int buttons)
{
    // The low three bits hold the button set: vbYesNo + vbQuestion + vbDefaultButton2 is 292, and
    // 292 & 7 is 4, which gives vbNo.
    switch (buttons & 7) {
    case vbOKCancel:
    case vbYesNoCancel:
    case vbRetryCancel:
        return vbCancel;
    case vbYesNo:
        return vbNo;
    case vbAbortRetryIgnore:
        return vbAbort;
    default:
        return vbOK;
    }
}

} // namespace ui
