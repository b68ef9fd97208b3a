// FrmAvvisa: the notice shown before a compressed or encrypted document opens: open a readable
// copy (ChkLettura ticked) or restore the stored file for good.
#pragma once

#include "platform/ui/Forms.h"

class QCheckBox;
class QLabel;
class QPushButton;

class FrmAvvisa : public ui::Form
{
    Q_OBJECT
public:
    FrmAvvisa();

    QLabel *LblDescrizione = nullptr;
    QCheckBox *ChkLettura = nullptr;
    QPushButton *cmdHelp = nullptr;
    QPushButton *CmdAnnulla = nullptr;
    QPushButton *CmdOk = nullptr;
    QString LastCommand;

    void CmdOk_Click();
    void CmdAnnulla_Click();
    void cmdHelp_Click();

protected:
    void Form_Load() override;
};
