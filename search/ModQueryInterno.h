// What the search engine's files share and no one else uses.
#pragma once

#include "search/ModQuery.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <source_location>

namespace ModQuery::interno
{

// "Temp" + the number.
QString NomeTemp(std::int16_t numero);
// Makes the next result table Temp<n> in the work database (raising ContatoreTemp) and gives its
// name; throws when the 16-bit counter is full or the table cannot be made.
QString NuovaTemp();
// A failure's text in a message box with the product's title and no icon (Errori::Mostra), or,
// while a search holds its transaction, kept to be shown once it has ended.
void MostraORinvia(const std::exception &e,
                   std::source_location dove = std::source_location::current());
// Whether a statement stored by Inserisci delivers a Hits column: yes, no, or ask the statement.
enum class ConHits { Si, No, Guarda };
// InserisciInTemp's work, told whether the statement delivers Hits.
std::int32_t Inserisci(const QString &Istruzione, const QVariantList &Parametri, bool Accoda,
                       ConHits hits);
// A stage's result after storing `sql` in a new table: its count and the table, which is the
// last one made when the store got that far.
EsitoStadio Memorizza(const QString &sql, const QVariantList &parametri);
// The SELECT of a stage's documents (no row for a stage that stored nothing).
QString Codici(const EsitoStadio &esito);
// Joins two SELECTs of coddocumento by an operator (0 and, 1 or); an empty one leaves the other.
QString Unisci(const QString &a, int operatore, const QString &b);

} // namespace ModQuery::interno
