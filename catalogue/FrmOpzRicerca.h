// FrmOpzRicerca: the search options of a catalogue list: the kind of search and its text. The
// list fills CmbRicerca, shows it modal and reads LastCommand ("OK" or "ANNULLA").
#pragma once

#include "platform/ui/Forms.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class FrmOpzRicerca : public ui::Form
{
    Q_OBJECT
public:
    FrmOpzRicerca();

    QString LastCommand;
    QLabel *Label1 = nullptr;
    QComboBox *CmbRicerca = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *TxtRicerca = nullptr;
    QPushButton *CmdOk = nullptr;
    QPushButton *CmdAnnulla = nullptr;

    void CmdOk_Click();
    void CmdAnnulla_Click();

protected:
    void Form_Load() override;
};
