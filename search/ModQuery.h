// ModQuery: the search engine. A search runs its stages (catalogue keys, protocol register,
// keywords, full text); each stage stores only its own documents in a result table Temp<n> of the
// work database, and the search builds the table it shows from those tables by the dialog's two
// operators. The module also shows all, burnt or pre-mastering documents and a document's linked
// documents in the same result windows, and counts rows of the work database for others.
#pragma once

#include "search/Criteri.h"

#include <QString>
#include <QVariantList>

#include <cstdint>

namespace ModQuery
{

// Number of the last result table Temp<n> made (raised before each is made), the current result
// table's number and name, and whether the next search may run within the last result.
extern std::int16_t ContatoreTemp;
extern std::int16_t NumTempCorrente;
extern QString TempCorrente;
extern bool SubRicercaAttiva;

// Runs a search: a result window, or text 420 and the search dialog again.
void EseguiRicerca(const CriteriRicerca &Criteri);
// Stores the coddocumento column (and Hits, when the statement delivers it) of a SELECT, its
// values bound from Parametri, in a new result table, or with Accoda in the last one made; rows
// whose code the table holds already are skipped. The number of rows stored; a table that
// receives rows becomes the current one. A failure shows its text and gives the rows stored.
std::int32_t InserisciInTemp(const QString &Istruzione, const QVariantList &Parametri = {},
                             bool Accoda = false);
// Opens a result window on the current result table with Conteggio documents.
void MostraRisultati(std::int32_t Conteggio);
// The parent ("O") or the linked copies ("L") of one document in a result window.
void MostraCollegati(std::int32_t CodDocumento, const QString &Lettera);

// Lists every document (Generiche::ModoRisultati 3: the pre-mastering list; 4: the burnt
// documents) in a result window; message 435 when there is none.
void MostraTutti();
// The FROM clause of a result window's query: the documents of result table `Tabella` (a name
// of the work database), each with its row of Tdocumenti; the joins of the fields follow it.
QString DaRisultato(const QString &Tabella);
// The number of records of a table name or SELECT text in the work database; 0 on any error.
std::int32_t ContaRecord(const QString &Sorgente);

// --- The stages ---
// Each stores only its own documents, in a table of its own, and answers with that table and
// their number; the number is -1 when the stage had no criterion (nothing stored, no table).
struct EsitoStadio {
    std::int32_t conteggio = -1;
    QString tabella; // "Temp<n>"; empty when nothing was stored
};

// Catalogue keys: folder (code and kind, or a typed name prefix), subfolder, document type,
// author, document date and storage unit; linked copies only with `collegati`.
EsitoStadio RicercaCatalogo(const CriteriRicerca &Criteri);
// Protocol entry (number and series, year) and additional data (document number, issue and
// receipt dates, sender, addressee).
EsitoStadio RicercaProtocollo(const CriteriRicerca &Criteri);
// The free words, each looked up in the keyword index into a table of its own, chained by their
// connectors from left to right.
EsitoStadio RicercaParoleChiave(const CriteriRicerca &Criteri);
// The full-text criterion, handed to the full-text engine: each document it finds with its number
// of hits. A failure of the engine (no index, a criterion it refuses) or of the work database is
// thrown: it ends the search.
EsitoStadio RicercaFullText(const CriteriRicerca &Criteri);

// The pattern for SQL `LIKE ? ESCAPE '\'` that matches a typed text: "*" any run of characters,
// "?" one character, every other character (a typed "%" or "_" included) itself. The database's
// LIKE ignores case, accented letters included, so a text without "*" or "?" compared this way
// is an equality that ignores case.
QString ModelloLike(const QString &Testo);
// True when the typed text holds "*" or "?".
bool HaJolly(const QString &Testo);

} // namespace ModQuery
