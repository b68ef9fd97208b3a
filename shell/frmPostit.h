// frmPostit: a small yellow note with an archive's name and folder, on top of the other windows
// without taking the focus; a click closes it. Each call makes a new one.
#pragma once

#include "platform/ui/Forms.h"

class QLabel;

class frmPostit : public ui::Form
{
    Q_OBJECT
public:
    frmPostit();

    QLabel *Testo = nullptr;

    static frmPostit *Mostra(const QString &titolo, const QString &testo, const QPoint &dove);

protected:
    void mousePressEvent(QMouseEvent *e) override;
};
