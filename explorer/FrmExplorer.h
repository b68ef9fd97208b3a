// FrmExplorer: the archive explorer, a child window of the main window. Its tree, list and
// commands come with the explorer.
//
// The main window's menus follow it: its activation brings the explorer's menu PopUpDue into the
// menu bar, its deactivation and unload take it away. The main window's pop-up commands call its
// commands directly (ControllaMenu, AggiungiCartella ...) and its list commands through
// ComandiElenco. The folder tree TreeView1 keeps each node's key ("MASTER", "C<kind><code>",
// "S<code>") in Qt::UserRole of column 0, and the node that documents were dropped on in its
// property "DropHighlight" (QTreeWidgetItem *). It reads its tree again whenever the archive's
// catalogue changes.
#pragma once

#include "common/Comandi.h"
#include "common/Menu.h"
#include "platform/ui/Forms.h"

class QTreeWidget;
class QTreeWidgetItem;

class FrmExplorer : public ui::Form, public StatoMenu, public ComandiElenco
{
    Q_OBJECT
public:
    FrmExplorer();

    QTreeWidget *TreeView1 = nullptr; // the folders and subfolders
    QTreeWidget *ListView1 = nullptr; // the documents: title, type, author, date

    // Rebuilds the folder tree of the open archive and empties the document list.
    void AttivaExplorer();

    // --- Commands of the main window's pop-up menus ---
    void ControllaMenu();
    void AggiungiCartella();
    void AggiungiSCartella();
    void InserisciNewDoc();
    void SuperAcquisizione();
    void InsertDaInternet();
    void AggiornaThumb();
    // After a drop: "S" move, "C" link, "A" cancel.
    void PopUpAzione(const QString &Azione);
    // Copies the dropped documents to the folder they were dropped on; true when done.
    bool CopiaFile();
    void TreeView1_NodeClick(QTreeWidgetItem *Node);

    // --- ComandiElenco ---
    void Selezionatutti() override;
    void SelezionaInversa() override;
    void CambiaVista(int Tipo) override;
    void Aggiorna() override;
    std::int32_t DocumentoCorrente() const override;

    // The explorer's menu PopUpDue is in the menu bar while it is active (any mode but "D"); the
    // image menu is hidden.
    void ImpostaMenu(FinestraPrincipale &principale, const QString &Modo) override;

protected:
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_Unload(int &Cancel) override;
};
