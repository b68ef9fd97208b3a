/*
 * Watches the application's key presses and turns Enter and Esc inside one window into button
 * clicks, passing on whatever it does not handle.
 */
#include "common/TastiDialogo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

TastiDialogo::TastiDialogo(QWidget *finestra, QAbstractButton *predefinito,
                           QAbstractButton *annulla)
    : QObject(finestra), finestra_(finestra), predefinito_(predefinito), annulla_(annulla)
{
    // Key presses go to the focused child, so a filter on the window alone would miss them.
    qApp->installEventFilter(this);
}

bool TastiDialogo::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    if (w != finestra_ && !finestra_->isAncestorOf(w))
        return false;
    auto *tasto = static_cast<QKeyEvent *>(event);
    // Enter on the keypad carries KeypadModifier; with Shift, Ctrl or Alt the key passes through.
    if (tasto->modifiers() & ~(Qt::KeypadModifier))
        return false;
    if (tasto->key() == Qt::Key_Return || tasto->key() == Qt::Key_Enter) {
        auto *focus = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        // A focused button wins over the default one; focus in a text field gives the default.
        QAbstractButton *b = focus && finestra_->isAncestorOf(focus) ? focus : predefinito_;
        if (b && b->isEnabled() && b->isVisible()) {
            b->click();
            return true;
        }
        return false;
    }
    if (tasto->key() == Qt::Key_Escape && annulla_ && annulla_->isEnabled()) {
        annulla_->click();
        return true;
    }
    return false;
}
