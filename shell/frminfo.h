// frminfo: a modal box for a short text that the caller puts into lblInformazioni.
#pragma once

#include "platform/ui/Forms.h"

class QLabel;
class QPushButton;

class frminfo : public ui::Form
{
    Q_OBJECT
public:
    frminfo();

    QLabel *lblInformazioni = nullptr;
    QPushButton *cmdOk = nullptr;

    void cmdOk_Click();

protected:
    void Form_Load() override;
};
