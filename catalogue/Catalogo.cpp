#include "catalogue/Catalogo.h"

#include "database/EventiArchivio.h"
#include "database/MainDb.h"
#include "database/Riprova.h"

namespace Catalogo
{

Esito InTransazione(const std::function<bool()> &Passi, db::ErrorInfo *Errore)
{
    for (;;) {
        db::ErrorInfo errore;
        try {
            db::Transaction t(MainDb::SpazioLavoro);
            if (!Passi())
                return Esito::Rifiutato;
            t.commit();
            return Esito::Fatto;
        } catch (const std::exception &e) {
            errore = db::errorInfo(e);
        }
        // The transaction is gone by now: the question waits with nothing held.
        if (Generiche::RiprovaSeBloccato(errore.number))
            continue;
        if (Errore)
            *Errore = errore;
        return Esito::Errore;
    }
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
    return MainDb::DbArchivio.RecordsAffected();
}

void CatalogoCambiato()
{
    Q_EMIT EventiArchivio::istanza().catalogoCambiato();
}

} // namespace Catalogo
