// FrmTOpz: the folder-check question of the printout import: use one of the listed folders ("OK"),
// make a new one ("NUOVO") or skip the group ("SALTA", also the window's close box).
#pragma once

#include "platform/ui/Forms.h"

class QLabel;
class QListWidget;
class QPushButton;

class FrmTOpz : public ui::Form
{
    Q_OBJECT
public:
    FrmTOpz();

    QLabel *LblSit = nullptr;
    QListWidget *FrmStory = nullptr;
    QPushButton *CmdOk = nullptr;
    QPushButton *CmdNuovo = nullptr;
    QPushButton *CmdAnnulla = nullptr;
    QString LastCommand;

    void CmdOk_Click();
    void CmdNuovo_Click();
    void CmdAnnulla_Click();

protected:
    void Form_Load() override;
};
