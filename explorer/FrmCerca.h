// FrmCerca: the explorer's find dialog. It sets the explorer's options and start, then runs the
// explorer's TrovaDoc with its text and closes; an empty text does nothing.
#pragma once

#include "platform/ui/Forms.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class FrmExplorer;

class FrmCerca : public ui::Form
{
    Q_OBJECT
public:
    FrmCerca();

    QLabel *LblTrova = nullptr;
    QLineEdit *TxtCerca = nullptr;
    QCheckBox *chkParolIntere = nullptr;
    QCheckBox *ChkMaiuscole = nullptr;
    QPushButton *CmdTrovaSuccessivo = nullptr;
    QPushButton *CmdAnnulla = nullptr;

    QPointer<FrmExplorer> Explorer; // the window that runs the search

    void CmdTrovaSuccessivo_Click();
    void CmdAnnulla_Click();

protected:
    void Form_Load() override;
};
