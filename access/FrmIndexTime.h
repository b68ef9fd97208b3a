// FrmIndexTime: the progress window around one call of the compression and encryption library:
// the file in its list, a status line, the bar, and Cancel, which asks the library to stop.
#pragma once

#include "platform/ui/Forms.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

class FrmIndexTime : public ui::Form
{
    Q_OBJECT
public:
    FrmIndexTime();

    QListWidget *List1 = nullptr;
    QLabel *LblStatus = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *LblDocumenti = nullptr;
    QProgressBar *PrgBDocumenti = nullptr;
    QPushButton *Command1 = nullptr;

    // True after Cancel; false whenever the window is opened.
    bool Cancella = false;

    void Command1_Click();
};
