// FrmOpzStampa: the options of a text printout. A cancelled dialog stays loaded and hidden, so the
// next printout shows the options as they were left; a confirmed one is unloaded by its caller.
#pragma once

#include "platform/ui/Forms.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class FrmOpzStampa : public ui::Form
{
    Q_OBJECT
public:
    FrmOpzStampa();

    QGroupBox *FrmTipoStampa0 = nullptr; // FrmTipoStampa(0)
    QRadioButton *OptTipoStampa[2] = {};
    QLabel *LblNomeStampa = nullptr;
    QGroupBox *FrmFormato = nullptr;
    QRadioButton *OptFormato[2] = {};
    QPushButton *CmdEsci = nullptr;
    QPushButton *CmdOk = nullptr;
    QString LastCommand;

    void CmdOk_Click();
    void CmdEsci_Click();

protected:
    void Form_Load() override;
};
