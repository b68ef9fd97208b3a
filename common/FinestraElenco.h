// FinestraElenco: the base of the catalogue list windows (folders, authors, document types,
// storage units): the members with which they are opened for management or as pickers, the grid
// and the caption of its sort. As a picker the window answers through the calling window's
// Ritorno.
#pragma once

#include "platform/ui/Forms.h"

#include <QVariantList>

class QLabel;
class QTableView;

class FinestraElenco : public ui::Form
{
    Q_OBJECT
public:
    FinestraElenco();

    // A condition for the list's query ("" for none): SQL with "?" for each value of
    // WhereParametri, which are bound in order.
    QString WhereClause;
    QVariantList WhereParametri;
    QString Ordinamento;                     // the sort column
    ui::FormBase *FormProvenienza = nullptr; // the calling window; unset for management
    QTableView *DbNominativi = nullptr;      // the grid
    QLabel *PnlDesOrdinamento = nullptr;     // the sort's caption

    // Fills the grid from the query with the condition and the sort.
    virtual void AttivaForm();

protected:
    void Form_Load() override;
};

namespace Generiche
{

// The caption of the window's sort panel PnlDesOrdinamento.
void ImpostaDesOrdinamento(const QString &Testo, QWidget *Finestra);
// Makes the current row of the window's grid DbNominativi its one highlighted row; errors ignored.
void SelezionaRigaGriglia(QWidget *Finestra);

} // namespace Generiche
