// FrmQueryTv: the result tree, a child window of the main window, one per result. It shows the
// documents of one result table of the work database (or of the pre-mastering list EXPORT) as a
// tree grouped level by level by the fields of the setting Tree: every field but the last makes a
// level of group nodes, the last labels the documents; a document without a value at a level
// (no subfolder) has no group there and hangs under the level above. Nodes keep their keys in
// Qt::UserRole of column 0: "ROOT", a level letter and a running number for a group ("A2", "B3"
// ...), "D" and the document code for a document. A double click views a document; a right click
// pops up the main window's document menu (the pre-mastering one in the pre-mastering list); a
// document node dragged onto the explorer's folders is linked there.
#pragma once

#include "common/Comandi.h"
#include "platform/ui/Forms.h"

#include <QPoint>

#include <cstdint>

class QLabel;
class QMimeData;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class FrmQueryTv : public ui::Form, public RisultatoRicerca
{
    Q_OBJECT
public:
    FrmQueryTv();

    QString numero;          // the result's number ("" for the pre-mastering list)
    QString temp;            // the result table shown ("Temp<n>", or "EXPORT")
    std::int32_t TotRec = 0; // the number of documents shown
    bool PerCdrom = false;   // it shows the pre-mastering list
    QString Annotazione;     // the full-text criterion of the search that made it
    QString CriterioRisultato() const override { return Annotazione; }

    // Builds the tree from temp, grouped by the levels of MainDb::CampiAlbero, with the progress
    // window on show, and closes the wait box. Any failure shows text 420 and ends the filling: the
    // nodes made so far stay.
    void AttivaForm();

    // The size the window opens at, once filled: 3800 twips each way at least, and wide enough
    // for its caption and the status text on one line (the main window's area bounds it as the
    // window shows).
    void MisuraIniziale();

    // The grouped query of the last AttivaForm.
    const QString &Query() const { return query_; }

    // The key of a node (empty for none).
    static QString Chiave(const QTreeWidgetItem *nodo);
    // The node whose key is `chiave`, nullptr when there is none.
    QTreeWidgetItem *Nodo(const QString &chiave) const;

    void cmdHelp_Click();
    void Tree_NodeClick(QTreeWidgetItem *nodo);
    void Tree_DblClick();
    void Tree_Expand(QTreeWidgetItem *nodo);
    void Tree_Collapse(QTreeWidgetItem *nodo);
    void Tree_MouseDown(Qt::MouseButton tasto, const QPoint &punto);
    void Tree_MouseMove(Qt::MouseButtons tasti, const QPoint &punto);
    void Tree_MouseUp();
    // What dragging the selected document node carries (nullptr when no document node is
    // selected): its code, as the explorer's folders take documents.
    QMimeData *DatiTrascinamento() const;

    QToolButton *cmdHelp = nullptr;
    QTreeWidget *Tree = nullptr;
    QLabel *PnlStatus = nullptr; // the status bar's first panel

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int &Cancel) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Adds one grouping field to the query under construction: its column, its join and its
    // order, and its caption to the status panel.
    void AttivaForm2(QString &SqlString, QString &Joins, QString &orderstring,
                     const QString &Indice, int &Elem);
    QPoint pressione_;
    QString query_;
    QList<int> campi_; // the field of each level, in order
};
