// Attesa: the wait box shown while a search runs. The caller sets its caption and the text of
// LblDescrizione, shows it modeless and unloads it at the end; while it is shown its picture turns
// every 250 ms (Timer1, the program's one timer).
#pragma once

#include "platform/ui/Forms.h"

class QLabel;
class QTimer;

class Attesa : public ui::Form
{
    Q_OBJECT
public:
    Attesa();

    QLabel *Image1 = nullptr;
    QLabel *LblDescrizione = nullptr;
    QTimer *Timer1 = nullptr;
    // The picture's step, 0 to 7.
    int Fase() const { return fase_; }

    void Timer1_Timer();

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    void disegna();
    int fase_ = 0;
};
