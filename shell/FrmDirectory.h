// FrmDirectory: asks the name of a new directory below a starting path. The caller fills
// TxtPathIni, shows the dialog modal, reads LastCommand ("OK" or "ANNULLA") and TxtPercorso, and
// unloads it; checking the name is the caller's task.
#pragma once

#include "platform/ui/Forms.h"

class QLabel;
class QLineEdit;
class QPushButton;

class FrmDirectory : public ui::Form
{
    Q_OBJECT
public:
    FrmDirectory();

    QLabel *LblPercorso = nullptr;
    QLineEdit *TxtPathIni = nullptr;
    QLineEdit *TxtPercorso = nullptr;
    QPushButton *CmdAnnulla = nullptr;
    QPushButton *CmdOk = nullptr;
    QString LastCommand;

    void CmdOk_Click();
    void CmdAnnulla_Click();

protected:
    void Form_Load() override;
};
