// Input that comes through the window system, as a user's or a window manager's does, for the
// tests on the X11 platform (ctest's *.xcb entries): the pointer moved and clicked and keys pressed
// through the X server's testing extension (XTest), a window focused and a window asked to close
// (WM_DELETE_WINDOW) as a window manager does. The program then reads them from its connection to
// the X server like any other input; nothing is sent to a widget directly.
#pragma once

#include <QKeyCombination>
#include <QPoint>
#include <Qt>

class QWidget;

namespace velmora::test::x11
{

// True when the program runs on the X11 platform and the X server offers the testing extension.
bool available();

// A click of `button` at `at` in `w` (its middle when not given).
void click(QWidget *w, QPoint at = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton);

// `key` (Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space, Qt::Key_Tab) pressed and released, given
// to the window that has the window system's focus.
void key(Qt::Key key);

// A key with its modifiers (Ctrl+S, F6, Ctrl+F4 ...) pressed and released, the modifiers held
// around it, given to the window that has the window system's focus. False when the key has no
// key on the X server's keyboard.
bool chord(QKeyCombination combinazione);

// The top-level window holding `w` given the window system's focus.
void focus(QWidget *w);

// The top-level window holding `w` asked to close, as a window manager asks it (its close button).
void close(QWidget *w);

} // namespace velmora::test::x11
