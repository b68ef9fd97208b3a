// PassWord: the password dialog of document protection. For decryption the verification box
// and its label are hidden.
#pragma once

#include "platform/ui/Forms.h"

class QLabel;
class QLineEdit;
class QPushButton;

class PassWord : public ui::Form
{
    Q_OBJECT
public:
    PassWord();

    QLabel *LblPassword = nullptr;
    QLabel *LblVerificaPassword = nullptr;
    QLineEdit *TxtPassword = nullptr;
    QLineEdit *TxtVerifica = nullptr;
    QLabel *LblInfo = nullptr;
    QPushButton *CmdAiuto = nullptr;
    QPushButton *CmdAnnulla = nullptr;
    QPushButton *CmdOk = nullptr;
    QString LastCommand;

    void CmdOk_Click();
    void CmdAnnulla_Click();
    void CmdAiuto_Click();

protected:
    void Form_Load() override;
};
