// FrmExplorer: the archive explorer, a child window of the main window. Its tree, list and
// commands come with the explorer.
//
// The main window's menus follow it: its activation brings the explorer's menu PopUpDue into the
// menu bar, its deactivation and unload take it away. The main window's pop-up commands call
// these operations on it by name (so the explorer declares them Q_INVOKABLE): ControllaMenu,
// AggiungiCartella, AggiungiSCartella, InserisciNewDoc, SuperAcquisizione, InsertDaInternet,
// AggiornaThumb, Selezionatutti, SelezionaInversa, PopUpAzione(QString), CopiaFile() -> bool,
// CambiaVista(int) and TreeView1_NodeClick(QTreeWidgetItem *). The folder tree TreeView1 keeps
// each node's key ("MASTER", "C<kind><code>", "S<code>") in Qt::UserRole of column 0, and the
// node that documents were dropped on in its property "DropHighlight" (QTreeWidgetItem *).
#pragma once

#include "platform/ui/Forms.h"

class QTreeWidget;

class FrmExplorer : public ui::Form
{
    Q_OBJECT
public:
    FrmExplorer();

    QTreeWidget *TreeView1 = nullptr; // the folders and subfolders
    QTreeWidget *ListView1 = nullptr; // the documents: title, type, author, date

    // Rebuilds the folder tree of the open archive and empties the document list.
    void AttivaExplorer();

protected:
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_Unload(int &Cancel) override;
};
