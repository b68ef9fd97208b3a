// FrmBookMark: the bookmarks of the open archive with each document's title and folder: adds a
// bookmark for the current document, removes the selected one, views or prints its document.
// The list joins documents and folders with outer joins, so a bookmark left behind by a deleted
// document is still listed and can be removed.
#pragma once

#include "platform/db/RecordsetModel.h"
#include "platform/ui/Forms.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

class FrmBookMark : public ui::Form
{
    Q_OBJECT
public:
    FrmBookMark();

    QLabel *LblBookMark = nullptr;
    QLineEdit *TxtBookMark = nullptr;
    QTableView *DbGridBook = nullptr;
    db::RecordsetModel *DbBook = nullptr;
    QPushButton *CmdAggiungi = nullptr;
    QPushButton *CmdRimuovi = nullptr;
    QPushButton *CmdVisualizza = nullptr;
    QPushButton *CmdStampa = nullptr;
    QPushButton *CmdEsci = nullptr;

    // Binds the bookmark grid to the open archive (once per load).
    void AttivaForm();

    void CmdAggiungi_Click();
    void CmdRimuovi_Click();
    void CmdVisualizza_Click() { accedi(QStringLiteral("W")); }
    void CmdStampa_Click() { accedi(QStringLiteral("S")); }
    void CmdEsci_Click() { Unload(); }

protected:
    void Form_Load() override;

private:
    void apri();
    void accedi(const QString &azione);
    bool legato_ = false;
};
