// Message box, input box, folder browser and the hook for custom dialogs. All of them go through
// the interaction seam (Interaction.h).
#pragma once

#include "platform/ui/Constants.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace ui
{

// The product name: the title of every message and input box that has none of its own.
inline const QString ProductName = QStringLiteral("Velmora");

// Shows a message box and returns the answer (vbOK ... vbNo). `buttons` adds up the buttons, the
// icon and the default button (vbYesNo + vbQuestion + vbDefaultButton2). An empty title gives
// the product name. With vbMsgBoxHelpButton a Help button shows `helpFile` at `context`.
int MsgBox(const QString &prompt, int buttons = vbOKOnly, const QString &title = QString(),
           const QString &helpFile = QString(), int context = 0);

// Asks for a text. Returns what the user typed, or the empty text on Cancel. An empty title
// gives the product name; xpos and ypos are in twips from the screen's top left, -1 centred.
QString InputBox(const QString &prompt, const QString &title = QString(),
                 const QString &defaultText = QString(), int xpos = -1, int ypos = -1);

// Lets the user choose a folder. Returns its path, or the empty text on Cancel.
QString BrowseForFolder(const QString &title, const QString &initDir = QString());

// A custom dialog through the seam: `show` shows it for real and returns its result; tests
// script the result by `name`.
QVariant AskCustom(const QString &name, const QString &title, const QString &text,
                   std::function<QVariant()> show);

// The answer a dialog of these buttons gives when it is dismissed without a choice: Cancel
// where there is one, else No, Abort, or OK.
int cancelAnswerFor(int buttons);

} // namespace ui
