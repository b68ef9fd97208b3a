/*
 * Runs the catalogue's SQL on the archive: Valore and Esiste read through snapshots, Esegui
 * changes rows, and InTransazione passes a group of such calls to Generiche::RiprovaSeBloccato and
 * turns its outcome into an Esito.
 */
#include "catalogue/Catalogo.h"

#include "database/EventiArchivio.h"
#include "database/MainDb.h"
#include "database/Riprova.h"

namespace Catalogo
{

// The steps can run more than once, so they must set their results afresh each time.
Esito InTransazione(const std::function<bool()> &Passi, db::ErrorInfo *Errore)
{
    switch (Generiche::RiprovaSeBloccato(Passi, Errore)) {
    case Generiche::EsitoUnita::Fatto:
        return Esito::Fatto;
    case Generiche::EsitoUnita::Rifiutato:
        return Esito::Rifiutato;
    case Generiche::EsitoUnita::Errore:
        break;
    }
    return Esito::Errore;
}

QVariant Valore(const QString &Sql, const QVariantList &Parametri)
{
    db::Recordset rs = MainDb::DbArchivio.OpenRecordset(Sql, Parametri, db::dbOpenSnapshot);
    return rs.EOF_() ? QVariant() : rs.value(0);
}

bool Esiste(const QString &Sql, const QVariantList &Parametri)
{
    return Esiste(MainDb::DbArchivio, Sql, Parametri);
}

bool Esiste(db::Database &Base, const QString &Sql, const QVariantList &Parametri)
{
    db::Recordset rs = Base.OpenRecordset(Sql, Parametri, db::dbOpenSnapshot);
    return !rs.EOF_();
}

int Esegui(const QString &Sql, const QVariantList &Parametri)
{
    MainDb::DbArchivio.Execute(Sql, Parametri, db::dbFailOnError);
    // Read straight after Execute, before another statement replaces the count.
    return MainDb::DbArchivio.RecordsAffected();
}

void CatalogoCambiato()
{
    Q_EMIT EventiArchivio::istanza().catalogoCambiato();
}

} // namespace Catalogo
