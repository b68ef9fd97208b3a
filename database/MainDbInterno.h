// Helpers shared by the source files of MainDb; not for other subsystems.
#pragma once

#include "platform/db/Dao.h"

#include <QString>

#include <exception>

namespace MainDb::detail
{

// The data folder of the current archive with "/" separators and no final "/".
QString cartellaDati();
// The file `nome` in `cartella`, found without regard to case; empty when there is none.
QString trovaFile(const QString &cartella, const QString &nome);
// The description and the number (0 for an error that is not the engine's) of a failure.
QString descrizione(const std::exception &e);
int numero(const std::exception &e);
// Drops a pending AddNew or Edit of the recordset, quietly.
void annullaModifica(db::Recordset &rs);
// Rolls back the innermost transaction of SpazioLavoro when `iniziata`, quietly.
void annullaTransazione(bool iniziata);

} // namespace MainDb::detail
