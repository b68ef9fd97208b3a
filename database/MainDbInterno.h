// Helpers shared by the source files of MainDb; not for other subsystems.
#pragma once

#include "platform/db/Dao.h"
#include "platform/db/Transaction.h"

#include <QString>

#include <exception>

namespace MainDb::detail
{

// The data folder of the current archive with "/" separators and no final "/".
QString cartellaDati();
// The file `nome` in `cartella`, found without regard to case; empty when there is none.
QString trovaFile(const QString &cartella, const QString &nome);
// Drops a pending AddNew or Edit of the recordset, quietly.
void annullaModifica(db::Recordset &rs);
// Whether the open archive's tables are on a server (its velmora32.mdb a link to one), looked up
// once for each archive file.
bool archivioSuServer();

// The parts of a server name as a link holds it ("PGSQL;HOST=..;PORT=..;DATABASE=..;USER=.."),
// read for showing (the port empty when the name has none).
struct PartiServer {
    QString host, porta, database, utente;
};
PartiServer partiServer(const QString &server);

} // namespace MainDb::detail
