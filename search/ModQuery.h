// ModQuery procedures of the document search that the main window calls. The document search
// issue completes them; MostraTutti opens a result window without its result table until then.
#pragma once

#include <QString>

#include <cstdint>

namespace ModQuery
{

// Lists every document (Generiche::ModoRisultati 3: the pre-mastering list; 4: the burnt
// documents) in a result window; message 435 when there is none.
void MostraTutti();
// The number of records of a table name or SELECT text in the work database; 0 on any error.
std::int32_t ContaRecord(const QString &Sorgente);

} // namespace ModQuery
