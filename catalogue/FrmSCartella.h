// FrmSCartella: the tree of folders and their subfolders, for management (add, rename, delete
// subfolders) and as the subfolder picker. A pick answers "SOTTOCARTELLA" with the text
// "<kind>;<folder code>;<subfolder code>".
#pragma once

#include "common/FinestraElenco.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class FrmSCartella : public ui::Form
{
    Q_OBJECT
public:
    FrmSCartella();

    ui::FormBase *FormProvenienza = nullptr; // the calling window; unset for management
    QTreeWidget *TreeView1 = nullptr;
    QPushButton *CmdAggiungi = nullptr;
    QPushButton *CmdVaria = nullptr;
    QPushButton *CmdElimina = nullptr;
    QPushButton *CmdOk = nullptr;
    QPushButton *CmdAnnulla = nullptr;

    // Builds the tree from the folders and subfolders that `Filtro` lets through (fields
    // Tnomi.descrizione, Tnomi.cdprop, Tnomi.tipo, TSottoCartella.descrizione); false, after
    // message 434, when none does.
    bool AttivaForm(const Filtro &Filtro = {});
    Filtro WhereCommand() const { return where_; }
    // The node of a key ("M", "R<kind><code>", "S<code>"), nullptr when none.
    QTreeWidgetItem *Nodo(const QString &Chiave) const;

    void CmdAggiungi_Click();
    void CmdVaria_Click();
    void CmdElimina_Click();
    void CmdOk_Click();
    void CmdAnnulla_Click();
    void TreeView1_AfterLabelEdit(QTreeWidgetItem *Nodo, const QString &NuovoTesto);

protected:
    void Form_Load() override;

private:
    QTreeWidgetItem *nodo(const QString &chiave, const QString &testo, int figura,
                          QTreeWidgetItem *padre);
    QTreeWidgetItem *selezionato() const;
    Filtro where_;
    QString testoPrima_; // a label being edited, as it was
};
