// FinestraElenco: the base of the catalogue list windows (folders, authors, document types,
// storage units): the members with which they are opened for management or as pickers, the grid
// and the caption of its sort. As a picker the window answers through the calling window's
// Ritorno.
//
// Windows hand each other a filter as data (field, operator, values), never as SQL text: the
// window that runs the query turns it into SQL with bound parameters and takes only the fields
// it knows.
#pragma once

#include "platform/ui/Forms.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

class QLabel;
class QTableView;

// One condition of a filter.
struct Condizione {
    enum Operatore {
        IniziaCon,    // the field begins with the text (case ignored; "%", "_" match themselves)
        Uguale,       // the field equals the value
        AlmenoNumero, // the field is at least the number
    };
    QString Campo;
    Operatore Op = IniziaCon;
    QVariant Valore;
};
// Conditions that must all hold; empty: every row.
using Filtro = QList<Condizione>;

// A window that opens a catalogue picker receives the choice here: the chosen entry's text
// ("" when the list was empty), the kind word ("CARTELLA", "AUTORE", "DOCUMENTO", "DEVICE",
// "SOTTOCARTELLA") and, only for a storage unit with a current row, its code (else invalid).
class RitornoScelta
{
public:
    virtual ~RitornoScelta() = default;
    virtual void Ritorno(const QString &Testo, const QString &Argomento,
                         const QVariant &Codice = QVariant()) = 0;
};

class FinestraElenco : public ui::Form
{
    Q_OBJECT
public:
    FinestraElenco();

    Filtro WhereClause;                      // the list's filter; a search replaces it
    QString Ordinamento;                     // the sort column
    ui::FormBase *FormProvenienza = nullptr; // the calling window; unset for management
    QTableView *DbNominativi = nullptr;      // the grid
    QLabel *PnlDesOrdinamento = nullptr;     // the sort's caption

    // Fills the grid from the query with the filter and the sort.
    virtual void AttivaForm() = 0;
};

namespace Generiche
{

// The caption of the window's sort panel PnlDesOrdinamento.
void ImpostaDesOrdinamento(const QString &Testo, QWidget *Finestra);
// Makes the current row of the window's grid DbNominativi its one highlighted row; errors ignored.
void SelezionaRigaGriglia(QWidget *Finestra);

// A filter "<Campo> begins with <Testo>" (trimmed); an empty filter for a blank text.
Filtro FiltroIniziaCon(const QString &Campo, const QString &Testo);
// The filter as SQL with "?" for each value, appended to `Parametri`; "" for an empty filter.
// A condition on a field outside `Campi` (compared without regard to case) makes the whole
// filter false ("0 = 1"), so nothing unknown ever reaches the SQL text.
QString SqlFiltro(const Filtro &Filtro, const QStringList &Campi, QVariantList &Parametri);

} // namespace Generiche
