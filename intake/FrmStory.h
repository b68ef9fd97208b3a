// FrmStory: the documents archived through a visible archiving window while this window is open,
// as a tree: folder, subfolder, document type, document. A small tool window above the others
// that never takes the focus. A double click on a document opens it for editing; a document
// dragged onto the explorer's folder tree is linked there.
//
// Node keys, each ending in ";": root "R"; folder "C" + folder code; subfolder "S" + subfolder
// code followed by its folder's key, so documents without subfolder in different folders never
// share a node; document type "T" + type code followed by the folder key and the subfolder's own
// part; document "D" + document code. An add whose key exists joins the existing node.
#pragma once

#include "platform/ui/Forms.h"

#include <QHash>
#include <QPoint>
#include <QString>

#include <cstdint>

class QMimeData;
class QTreeWidget;
class QTreeWidgetItem;

class FrmStory : public ui::Form
{
    Q_OBJECT
public:
    FrmStory();

    QTreeWidget *Tv = nullptr;

    // Adds one document under its folder, subfolder and type (texts "DEFAULT" when empty, as the
    // caller passes them).
    void InsInTree(const QString &DCar, const QString &CCar, const QString &DScar,
                   std::int32_t CSCar, const QString &DTDoc, std::int32_t CTdoc,
                   const QString &DTit, std::int32_t CTit);
    // The node of a key, nullptr when none.
    QTreeWidgetItem *Nodo(const QString &chiave) const;
    static QString Chiave(const QTreeWidgetItem *nodo);

    // Places the window at top 0 and left 6000 twips above the other windows, without taking
    // the focus, and shows it.
    void MostraInAlto();

    void Tv_DblClick();
    // What a drag of the selected node carries: the document's code (nullptr for another node).
    QMimeData *DatiTrascinamento() const;
    // Starts a drag of the selected document node (the explorer's tree links it on a drop).
    void IniziaTrascinamento();

protected:
    void Form_Load() override;
    void Form_Resize() override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    QTreeWidgetItem *NodoCorrente = nullptr;
    bool TrascinamentoArmato = false;
    QPoint pressione_;
    QHash<QString, QTreeWidgetItem *> nodi_;

    // Adds a node under `padre` (by key); false when the key exists or the parent is missing.
    bool aggiungi(const QString &padre, const QString &chiave, const QString &testo, bool gruppo);
};
