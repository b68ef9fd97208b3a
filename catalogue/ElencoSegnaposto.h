// What the catalogue list windows (folders, authors, document types, storage units) offer to
// other windows while the catalogue's own issue has not filled them: the members with which they
// are opened for management or as pickers. As a picker the window answers through the calling
// window's Ritorno.
#pragma once

#include "shell/FinestraSegnaposto.h"

#include <QVariantList>

class QLabel;
class QTableView;

class ElencoSegnaposto : public FinestraSegnaposto
{
    Q_OBJECT
public:
    ElencoSegnaposto();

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
};
