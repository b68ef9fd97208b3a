// FrmCambioDev: the document's file lies at the same path on another unit; offers to move the
// stored unit (and every document on it) to the new one.
#pragma once

#include "platform/ui/Forms.h"

class QGroupBox;
class QLabel;
class QPushButton;

class FrmCambioDev : public ui::Form
{
    Q_OBJECT
public:
    FrmCambioDev();

    // Element 0 the stored unit (SSFrame2), element 1 the one examined now (SSFrame1).
    QGroupBox *SSFrame1 = nullptr;
    QGroupBox *SSFrame2 = nullptr;
    QLabel *LblUnita[2] = {};
    QLabel *LblDsUnita[2] = {};
    QLabel *LblLabel[2] = {};
    QLabel *LblDsLabel[2] = {};
    QLabel *LblTipoDrv[2] = {};
    QLabel *LblDsTipoDrv[2] = {};
    QLabel *Label1 = nullptr;
    QPushButton *CmdOk = nullptr;
    QPushButton *CmdAnnulla = nullptr;
    // "OK" or "ANNULLA"; closing the window counts as cancel.
    QString LastCommand;

    void CmdOk_Click();
    void CmdAnnulla_Click();

protected:
    void Form_Load() override;
};
