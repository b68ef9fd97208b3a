/*
 * Turns a plain label into a toolbar button that shows a picture and signals clicks, pointer moves
 * and changes of its enabled state. A press sets pressed_, and the release decides whether it was
 * a click; disabled images report neither clicks nor moves.
 */
#include "shell/ImmagineToolbar.h"

#include <QMouseEvent>

ImmagineToolbar::ImmagineToolbar(QWidget *parent) : QLabel(parent)
{
    // Without tracking, moves would arrive only while a mouse button is held.
    setMouseTracking(true);
    setAlignment(Qt::AlignCenter);
}

void ImmagineToolbar::setPicture(const QPixmap &picture)
{
    picture_ = picture;
    if (picture.isNull())
        clear();
    else
        setPixmap(picture);
}

void ImmagineToolbar::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        pressed_ = true;
    QLabel::mousePressEvent(e);
}

void ImmagineToolbar::mouseReleaseEvent(QMouseEvent *e)
{
    // A click is a press and a release over the same image, as on a button.
    const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->pos());
    // Cleared on any release, so a press dragged off the image leaves nothing pending.
    pressed_ = false;
    QLabel::mouseReleaseEvent(e);
    if (click && isEnabled())
        Q_EMIT Click();
}

void ImmagineToolbar::mouseMoveEvent(QMouseEvent *e)
{
    QLabel::mouseMoveEvent(e);
    if (isEnabled())
        Q_EMIT MouseMove();
}

void ImmagineToolbar::enterEvent(QEnterEvent *e)
{
    QLabel::enterEvent(e);
    if (isEnabled())
        Q_EMIT MouseMove();
}

void ImmagineToolbar::changeEvent(QEvent *e)
{
    QLabel::changeEvent(e);
    if (e->type() == QEvent::EnabledChange)
        Q_EMIT AbilitazioneCambiata();
}
