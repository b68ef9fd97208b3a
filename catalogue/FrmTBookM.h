// FrmTBookM: asks the text of a new bookmark. The caller shows it modal, reads LastCommand ("OK"
// or "ANNULLA") and the text of TxtBookMark, then unloads it.
#pragma once

#include "platform/ui/Forms.h"

class QLabel;
class QLineEdit;
class QPushButton;

class FrmTBookM : public ui::Form
{
    Q_OBJECT
public:
    FrmTBookM();

    QLabel *LblBookMark = nullptr;
    QLineEdit *TxtBookMark = nullptr;
    QPushButton *CmdOk = nullptr;
    QPushButton *CmdAnnulla = nullptr;
    QString LastCommand;

    void CmdOk_Click();
    void CmdAnnulla_Click();

protected:
    void Form_Load() override;
};
