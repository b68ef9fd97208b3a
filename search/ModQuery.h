// ModQuery procedures of the document search that the main window calls. The document search
// issue completes them; MostraTutti opens a result window without its result table until then.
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
// Stores the coddocumento column of a SELECT (its values bound from Parametri) in a result table;
// the number of rows stored.
std::int32_t InserisciInTemp(const QString &Istruzione, const QVariantList &Parametri = {},
                             bool Accoda = false);
// Opens a result window on the current result table with Conteggio documents.
void MostraRisultati(std::int32_t Conteggio);
// The parent ("O") or the linked copies ("L") of one document in a result window.
void MostraCollegati(std::int32_t CodDocumento, const QString &Lettera);

// Lists every document (Generiche::ModoRisultati 3: the pre-mastering list; 4: the burnt
// documents) in a result window; message 435 when there is none.
void MostraTutti();
// The number of records of a table name or SELECT text in the work database; 0 on any error.
std::int32_t ContaRecord(const QString &Sorgente);

} // namespace ModQuery
