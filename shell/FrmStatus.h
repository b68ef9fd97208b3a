// FrmStatus: the progress window of long runs. The caller loads it, may set the range of Pbar,
// shows it, moves Pbar as the work goes on (letting window events run) and reads Cancella where it
// can stop; Command1 sets Cancella and leaves the window to its caller, which unloads it: clicked,
// or pressed with space, Return or Enter while it has the focus, or by Escape in the window. The
// window lives inside the main window's area and moves with it.
#pragma once

#include "platform/ui/Forms.h"

#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;

class FrmStatus : public ui::Form
{
    Q_OBJECT
public:
    FrmStatus();

    QProgressBar *Pbar = nullptr;
    QPushButton *Command1 = nullptr;
    // True (-1) once the user asked to stop; False (0) when the window loads.
    std::int16_t Cancella = 0;

    void Command1_Click();

protected:
    void Form_Load() override;
    void Form_Unload(int &Cancel) override;
    bool event(QEvent *e) override;

private:
    QLabel *titolo_ = nullptr;
};
