// Enter and Esc in a small window of ours: Enter presses the button that has the focus, or the
// default button; Esc presses the cancel button (when the window has one).
#pragma once

#include <QObject>

class QAbstractButton;
class QWidget;

class TastiDialogo : public QObject
{
    Q_OBJECT
public:
    // Installs itself on `finestra` and its children; lives as long as the window.
    TastiDialogo(QWidget *finestra, QAbstractButton *predefinito, QAbstractButton *annulla);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *finestra_;
    QAbstractButton *predefinito_;
    QAbstractButton *annulla_;
};
