// One image of the main window's picture toolbar: a label that shows a picture (or none) and
// reports clicks and mouse moves over it. Each button is a pair of these stacked at one place,
// the frame (Toolbar1) above the icon (Toolbar0); only the frame takes the mouse.
#pragma once

#include <QLabel>
#include <QPixmap>

class ImmagineToolbar : public QLabel
{
    Q_OBJECT
public:
    explicit ImmagineToolbar(QWidget *parent = nullptr);

    // The picture shown; a null pixmap shows nothing.
    QPixmap Picture() const { return picture_; }
    void setPicture(const QPixmap &picture);

Q_SIGNALS:
    void Click();
    void MouseMove();
    // The image was enabled or disabled (itself or through its parent).
    void AbilitazioneCambiata();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    QPixmap picture_;
    bool pressed_ = false;
};
