// FrmPraxo: the import window of the management suite's print archive, a child window of the main
// window. The user picks the data file with CmdPercorso or types its path (its unit is examined
// then) and starts the import with OK; a run that returns true closes the window.
#pragma once

#include "platform/ui/CommonDialog.h"
#include "platform/ui/Forms.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class FrmPraxo : public ui::Form
{
    Q_OBJECT
public:
    FrmPraxo();

    QLabel *Label1 = nullptr;
    QLineEdit *TxtPercorso = nullptr;
    QPushButton *CmdPercorso = nullptr;
    QGroupBox *Frame1 = nullptr;
    QLabel *LblUnita = nullptr, *LblDsUnita = nullptr;
    QLabel *LblTipoDrv = nullptr, *LblDsTipoDrv = nullptr;
    QLabel *LblLabel = nullptr, *LblDsLabel = nullptr;
    QPushButton *cmdHelp = nullptr;
    QPushButton *CmdOk = nullptr;
    QPushButton *CmdAnnulla = nullptr;
    ui::CommonDialog CmdFile;

    void CmdPercorso_Click();
    // Leaving the path box with the keyboard examines the path typed, as Browse examines the
    // file it picks; a path that names no data file is refused and the box takes the focus back.
    void TxtPercorso_LostFocus();
    void CmdOk_Click();
    void cmdHelp_Click();
    void CmdAnnulla_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int &Cancel) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    bool EsaminaPercorso();
    void SvuotaUnita();
};
