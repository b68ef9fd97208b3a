// FrmOpzVis: the result-view options. Two pairs of lists: the fields the result grid shows as its
// columns (setting Griglia), and the fields by which the result tree groups its documents, level
// by level, the last one labelling the documents (setting Tree). Each pair offers the fields not
// chosen on the left and the chosen ones, in order, on the right. Result windows opened later use
// the new choice.
#pragma once

#include "platform/ui/Forms.h"

class QLabel;
class QListWidget;
class QPushButton;

class FrmOpzVis : public ui::Form
{
    Q_OBJECT
public:
    FrmOpzVis();

    // Fill one pair: with tipo "T" as the setting has it, with any other value every field
    // offered and none chosen. carica2 fills the tree pair, Carica the grid pair.
    void carica2(const QString &tipo);
    void Carica(const QString &tipo);

    void CmdAgg_Click();
    void CmdTogli_Click();
    void CmdTogliTutto_Click();
    void cmdAggTutto_Click();
    void CmdAgg2_Click();
    void CmdTogli2_Click();
    void CmdTogliTutto2_Click();
    void CmdAggTutto2_Click();
    void CmdOk_Click();
    void CmdAnnulla_Click();

    QLabel *SSPanel1 = nullptr, *SSPanel2 = nullptr;
    QListWidget *FrmLst1 = nullptr, *FrmLstVis = nullptr, *FrmLst2 = nullptr, *FrmLstOrd = nullptr;
    QPushButton *CmdAgg = nullptr, *CmdTogli = nullptr, *CmdTogliTutto = nullptr,
                *cmdAggTutto = nullptr;
    QPushButton *CmdAgg2 = nullptr, *CmdTogli2 = nullptr, *CmdTogliTutto2 = nullptr,
                *CmdAggTutto2 = nullptr;
    QPushButton *CmdOk = nullptr, *CmdAnnulla = nullptr;

protected:
    void Form_Load() override;
};
