// FrmSelUnita: asks on which unit a missing CD or removable volume is now: one of the
// workstation's units of the volume's kind, or a network mount.
#pragma once

#include "platform/ui/Forms.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class FrmSelUnita : public ui::Form
{
    Q_OBJECT
public:
    FrmSelUnita();

    QGroupBox *FrmUnita = nullptr;
    QRadioButton *OptUnita[2] = {nullptr, nullptr};
    QLabel *LblLocale = nullptr;
    QComboBox *LstLocale = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *LstRete = nullptr; // each entry's data is the mount point
    QLabel *LblTitolo = nullptr;
    QPushButton *CmdOk = nullptr;
    QPushButton *CmdAnnulla = nullptr;
    // "OK" or "ANNULLA"; closing the window counts as cancel.
    QString LastCommand;

    void OptUnita_Click(int Index);
    void CmdOk_Click();
    void CmdAnnulla_Click();

protected:
    void Form_Load() override;
};
