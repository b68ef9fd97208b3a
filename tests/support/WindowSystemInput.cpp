/*
 * Sends pointer, key, focus and close requests to the X server over one connection that all the
 * functions share, opened on first use. Clicks and keys go out as XTest events, focus as a direct
 * request, and closing as a client message. Without that connection the senders do nothing. Each
 * sender ends its work with XSync, so the server has handled the requests on return, but the
 * program's event loop must still run before its widgets react.
 */
#include "tests/support/WindowSystemInput.h"

#include <QGuiApplication>
#include <QKeyCombination>
#include <QWidget>

// Xlib's names (None, Bool, KeyPress ...) stay in this file.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <utility>

namespace velmora::test::x11
{

namespace
{

// A connection of our own to the program's X server: what it sends reaches the program as a
// user's input does.
Display *schermo()
{
    // Initialised once, and a null result is kept too, so the first call must come after the
    // application object has chosen its platform.
    static Display *d = [] {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return static_cast<Display *>(nullptr);
        Display *aperto = XOpenDisplay(nullptr);
        int evento = 0, errore = 0, maggiore = 0, minore = 0;
        if (aperto && !XTestQueryExtension(aperto, &evento, &errore, &maggiore, &minore)) {
            XCloseDisplay(aperto);
            aperto = nullptr;
        }
        return aperto;
    }();
    return d;
}

unsigned int pulsante(Qt::MouseButton b)
{
    switch (b) {
    case Qt::RightButton:
        return 3;
    case Qt::MiddleButton:
        return 2;
    default:
        return 1;
    }
}

KeySym simbolo(Qt::Key k)
{
    switch (k) {
    case Qt::Key_Return:
        return XK_Return;
    case Qt::Key_Escape:
        return XK_Escape;
    case Qt::Key_Space:
        return XK_space;
    case Qt::Key_Tab:
        return XK_Tab;
    case Qt::Key_Delete:
        return XK_Delete;
    case Qt::Key_Insert:
        return XK_Insert;
    default:
        if (k >= Qt::Key_F1 && k <= Qt::Key_F35)
            return XK_F1 + (k - Qt::Key_F1);
        // Letters map to the lower-case keysym, so Shift is never implied: Qt::Key_S gives XK_s,
        // and a capital needs chord with ShiftModifier.
        if (k >= Qt::Key_A && k <= Qt::Key_Z)
            return XK_a + (k - Qt::Key_A);
        if (k >= Qt::Key_0 && k <= Qt::Key_9)
            return XK_0 + (k - Qt::Key_0);
        return NoSymbol;
    }
}

} // namespace

bool available()
{
    return schermo() != nullptr;
}

void click(QWidget *w, QPoint at, Qt::MouseButton button)
{
    Display *d = schermo();
    if (!d || !w)
        return;
    // A negative x alone selects the middle, whatever y is.
    const QPoint punto = w->mapToGlobal(at.x() < 0 ? w->rect().center() : at);
    XTestFakeMotionEvent(d, -1, punto.x(), punto.y(), CurrentTime);
    XTestFakeButtonEvent(d, pulsante(button), True, CurrentTime);
    XTestFakeButtonEvent(d, pulsante(button), False, CurrentTime);
    XSync(d, False);
}

void key(Qt::Key k)
{
    Display *d = schermo();
    const KeySym s = simbolo(k);
    if (!d || s == NoSymbol)
        return;
    const KeyCode codice = XKeysymToKeycode(d, s);
    XTestFakeKeyEvent(d, codice, True, CurrentTime);
    XTestFakeKeyEvent(d, codice, False, CurrentTime);
    XSync(d, False);
}

bool chord(QKeyCombination combinazione)
{
    Display *d = schermo();
    const KeySym s = simbolo(combinazione.key());
    // Checked before any modifier goes down, so a refused chord leaves none held.
    if (!d || s == NoSymbol || XKeysymToKeycode(d, s) == 0)
        return false;
    const std::pair<Qt::KeyboardModifier, KeySym> modificatori[] = {
        {Qt::ControlModifier, XK_Control_L},
        {Qt::ShiftModifier, XK_Shift_L},
        {Qt::AltModifier, XK_Alt_L},
    };
    for (const auto &[m, k] : modificatori)
        if (combinazione.keyboardModifiers() & m)
            XTestFakeKeyEvent(d, XKeysymToKeycode(d, k), True, CurrentTime);
    const KeyCode codice = XKeysymToKeycode(d, s);
    XTestFakeKeyEvent(d, codice, True, CurrentTime);
    XTestFakeKeyEvent(d, codice, False, CurrentTime);
    // The server keeps a key down until its release arrives, so a modifier left out here would
    // colour all later input. Ctrl+S sends Control down, s down, s up, Control up.
    for (const auto &[m, k] : modificatori)
        if (combinazione.keyboardModifiers() & m)
            XTestFakeKeyEvent(d, XKeysymToKeycode(d, k), False, CurrentTime);
    XSync(d, False);
    return true;
}

void focus(QWidget *w)
{
    Display *d = schermo();
    if (!d || !w)
        return;
    // The window must already be viewable, or the server answers BadMatch.
    XSetInputFocus(d, Window(w->window()->winId()), RevertToParent, CurrentTime);
    XSync(d, False);
}

void close(QWidget *w)
{
    Display *d = schermo();
    if (!d || !w)
        return;
    const Window finestra = Window(w->window()->winId());
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = finestra;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the message to the client that created the
    // window, here the program's own Qt connection.
    XSendEvent(d, finestra, False, NoEventMask, &e);
    XSync(d, False);
}

} // namespace velmora::test::x11
