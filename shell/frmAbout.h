// frmAbout: the about box: title, version, credits, the licence notice (GPL-3.0-or-later), and
// the System Info button that starts the workstation's system information program; every text
// in the program's language.
#pragma once

#include "platform/ui/Forms.h"

class QFrame;
class QLabel;
class QPushButton;

class frmAbout : public ui::Form
{
    Q_OBJECT
public:
    frmAbout();

    QLabel *picIcon = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblDescription = nullptr;
    QFrame *Line1_1 = nullptr; // Line1(1), the grey line of the etched separator
    QFrame *Line1_0 = nullptr; // Line1(0), the white one
    QLabel *lblDisclaimer = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdSysInfo = nullptr;

    // The system information program: a fixed path, started with no arguments.
    static QString ProgrammaSysInfo;

    void CmdOk_Click();
    void cmdSysInfo_Click();

protected:
    void Form_Load() override;

private:
    void StartSysInfo();
};
