// FrmEstens: adds a file type of the user's (three-character extension and description) to the
// settings form's list CmbExt; the settings form's OK stores the list.
#pragma once

#include "platform/ui/Forms.h"

class QLabel;
class QLineEdit;
class QPushButton;

class FrmEstens : public ui::Form
{
    Q_OBJECT
public:
    FrmEstens();

    QLabel *Label1 = nullptr;
    QLineEdit *TxtEstensione = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *TxtDesEstensione = nullptr;
    QPushButton *CmdOk = nullptr;
    QPushButton *CmdEsci = nullptr;

    void CmdOk_Click();
    void CmdEsci_Click();

protected:
    void Form_Load() override;
};
