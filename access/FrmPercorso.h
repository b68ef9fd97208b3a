// FrmPercorso: a document's file was not found; says why, and lets the user browse for the file
// where it lies now.
#pragma once

#include "platform/ui/CommonDialog.h"
#include "platform/ui/Forms.h"

class QLabel;
class QLineEdit;
class QPushButton;

class FrmPercorso : public ui::Form
{
    Q_OBJECT
public:
    FrmPercorso();

    QLineEdit *LblDocumento = nullptr;
    QLabel *LblWarning = nullptr;
    QLabel *LblUnita = nullptr;
    QLabel *LblDsUnita = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *LblDescrizione = nullptr;
    QLabel *LblLabel = nullptr;
    QLabel *LblDsLabel = nullptr;
    QLabel *LblTipoDrv = nullptr;
    QLabel *LblDsTipoDrv = nullptr;
    QPushButton *CmdSfoglia = nullptr;
    QPushButton *CmdOk = nullptr;
    QPushButton *CmdAnnulla = nullptr;
    ui::CommonDialog Cmdfile;
    // "OK" or "ANNULLA"; closing the window counts as cancel.
    QString LastCommand;
    // The document's path inside its unit; the browse starts from it.
    QString Path;

    // Browses for the file: the chosen file is examined (MainApi::LeggiInfoUnita) and OK is
    // enabled when it exists, else text 172.
    void CmdSfoglia_Click();
    void CmdOk_Click();
    void CmdAnnulla_Click();

protected:
    void Form_Load() override;
};
