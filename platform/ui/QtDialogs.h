// How the real interaction builds its Qt dialogs; apart so that the tests can check the mapping
// from the message box constants to Qt, and the dialogs' texts, without showing anything.
#pragma once

#include "platform/ui/Interaction.h"

#include <memory>

class QAbstractButton;
class QFileDialog;
class QMessageBox;
class QWidget;

namespace ui
{

// A message box for the request: buttons, icon, default and escape button. Each button carries
// its answer (vbYes ...) in the property "vbAnswer".
std::unique_ptr<QMessageBox> makeMessageBox(const MsgBoxRequest &request, QWidget *parent);
// An open or save dialog for the request: title, filters, folder, proposed file, mode.
std::unique_ptr<QFileDialog> makeFileDialog(const FileDialogRequest &request, QWidget *parent);
// The answer of a message box button, or 0 for one without (the Help button).
int answerOf(const QAbstractButton *button);

// The window that a dialog shown now belongs to: the active modal window, else the active
// window, else the main window.
QWidget *dialogOwner();

} // namespace ui
