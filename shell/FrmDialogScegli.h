// FrmDialogScegli: the five-way question of batch operations: yes, yes to all, no, no to all,
// cancel. One shared window, hidden between questions.
#pragma once

#include "platform/ui/Forms.h"

#include <cstdint>

class QLabel;
class QPushButton;

class FrmDialogScegli : public ui::Form
{
    Q_OBJECT
public:
    FrmDialogScegli();

    QLabel *LblMessaggio = nullptr;
    QPushButton *CmdSi = nullptr;
    QPushButton *CmdSiTutti = nullptr;
    QPushButton *CmdNo = nullptr;
    QPushButton *CmdNoTutti = nullptr;
    QPushButton *CmdAnnulla = nullptr;

    // Asks `Messaggio` under the caption `Titolo` and returns the button pressed: 0 CmdSi,
    // 1 CmdSiTutti, 2 CmdNo, 3 CmdNoTutti, 4 CmdAnnulla. A caller may disable buttons before it
    // asks; every button is enabled again once the answer is in, so the next caller starts with
    // all five.
    std::int16_t Message(const QString &Titolo, const QString &Messaggio);

    void CmdSi_Click();
    void CmdSiTutti_Click();
    void CmdNo_Click();
    void CmdNoTutti_Click();
    void CmdAnnulla_Click();

protected:
    void Form_Load() override;
    void Form_QueryUnload(int &Cancel, int UnloadMode) override;

private:
    void risposta(std::int16_t codice);
    std::int16_t risultato_ = 0;
};
