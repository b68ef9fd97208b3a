// PassWord: the password dialog of document protection. For decryption the verification box
// and its label are hidden; choosing a password shows both.
#pragma once

#include "common/Utilita.h"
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

    // Choosing a password: the dialog modal with both boxes; whether OK was chosen and the two
    // boxes' texts. The program installs it as the password question's dialog at start-up.
    static Generiche::RispostaPassword ChiediNuova();

    void CmdOk_Click();
    void CmdAnnulla_Click();
    void CmdAiuto_Click();

protected:
    void Form_Load() override;
};
