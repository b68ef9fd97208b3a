// FrmTrova: the find dialog of the text viewers, one shared window. It works on the main window's
// active child at the moment of the click, and does nothing when that is not a text viewer.
#pragma once

#include "platform/ui/Forms.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class frmBigFoot;

class FrmTrova : public ui::Form
{
    Q_OBJECT
public:
    FrmTrova();

    QLabel *LblTrova = nullptr;
    QLineEdit *TxtTrova = nullptr;
    QCheckBox *chkMaiusc = nullptr;
    QCheckBox *chkParolIntere = nullptr;
    QPushButton *CmdTrovaSuccessivo = nullptr;
    QPushButton *CmdAnnulla = nullptr;

    void CmdTrovaSuccessivo_Click();
    void CmdAnnulla_Click();
    void chkMaiusc_Click();
    void chkParolIntere_Click();

protected:
    void Form_Load() override;

private:
    static frmBigFoot *viewerAttivo();
    void impostaFlag(QCheckBox *casella, int flag);
};
