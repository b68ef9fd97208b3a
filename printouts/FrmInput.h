// FrmInput: a new folder (kind "M") for the printout import. OK adds the Tnomi row in a short
// transaction of its own; a refused row shows why and keeps the dialog open.
#pragma once

#include "platform/ui/Forms.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class FrmInput : public ui::Form
{
    Q_OBJECT
public:
    FrmInput();

    QLabel *LblCodice = nullptr;
    QLabel *LblDescrizione = nullptr;
    QLineEdit *TxtCodice = nullptr;
    QPlainTextEdit *TxtDescrizione = nullptr;
    QPushButton *CmdOk = nullptr;
    QPushButton *CmdAnnulla = nullptr;
    QString LastCommand;

    void CmdOk_Click();
    void CmdAnnulla_Click();

protected:
    void Form_Load() override;
};
