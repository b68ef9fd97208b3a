// FrmHistory: the recently opened documents, from which one can be viewed or printed again.
#pragma once

#include "platform/ui/Forms.h"

class QListWidget;
class QPushButton;

class FrmHistory : public ui::Form
{
    Q_OBJECT
public:
    FrmHistory();

    QListWidget *LstHistory = nullptr;
    QPushButton *CmdVisualizza = nullptr;
    QPushButton *CmdStampa = nullptr;
    QPushButton *CmdEsci = nullptr;

    // Fills the list with the titles of the recent documents.
    void AttivaForm();

    void CmdVisualizza_Click();
    void CmdStampa_Click();
    void LstHistory_DblClick();
    void CmdEsci_Click();

protected:
    void Form_Load() override;

private:
    // The slot of the selected row, -1 when no usable row is selected.
    int slotScelto() const;
};
