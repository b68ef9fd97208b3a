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

    // The situation that LblSit shows for the folder check's case 1 (the record's code names
    // another folder and its name is a third one's), 2 (the code names another folder) or 3
    // (another code has the name): the record read, then what each button does.
    static QString Situazione(int caso, const QString &codice, const QString &descrizione);

    void CmdOk_Click();
    void CmdNuovo_Click();
    void CmdAnnulla_Click();

protected:
    void Form_Load() override;
};
