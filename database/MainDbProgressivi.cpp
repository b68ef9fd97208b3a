// The code counters of tprogressivi: one row per letter, the last code handed out. The counter row
// is changed inside the caller's transaction, so a rollback gives the code back. A row locked by
// another program ends the caller's unit of work, which rolls back and asks the retry question
// with nothing held.
#include "database/MainDb.h"
#include "database/RecordsetCondivisi.h"

#include "database/MainDbInterno.h"
#include "database/Riprova.h"
#include "platform/ui/Dialogs.h"

#include <limits>

namespace MainDb
{

std::int32_t ProssimoProgressivo(const QString &lettera, db::ErrorInfo *Errore)
{
    const QString l = lettera.toUpper();
    const QString kTipo = QStringLiteral("tipo");
    const QString kProgressivo = QStringLiteral("progressivo");
    try {
        RsProgressivi.setIndex(QStringLiteral("PrimaryKey"));
        RsProgressivi.Seek(QStringLiteral("="), l);
        if (RsProgressivi.NoMatch()) {
            try {
                RsProgressivi.AddNew();
                RsProgressivi(kTipo) = l;
                RsProgressivi(kProgressivo) = 0;
                RsProgressivi.Update();
            } catch (const db::Error &e) {
                // Another program made the row meanwhile: use it.
                if (e.Number() != db::err::DuplicateKey)
                    throw;
                detail::annullaModifica(RsProgressivi);
            }
            RsProgressivi.Seek(QStringLiteral("="), l);
            if (RsProgressivi.NoMatch())
                db::raise(db::err::NoCurrentRecord);
        }
        // Inside a transaction on a file archive the row just read is the row as it stands: the
        // transaction holds the archive's write lock. One prepared statement writes the new
        // value, without reading the row again as an edit would.
        if (SpazioLavoro.TransactionLevel() > 0 && !detail::archivioSuServer()) {
            const qint64 nuovo = RsProgressivi.value(kProgressivo).toLongLong() + 1;
            if (nuovo > std::numeric_limits<std::int32_t>::max())
                db::raise(db::err::NumericOverflow);
            DbArchivio.Execute(
                QStringLiteral("UPDATE tprogressivi SET progressivo = ? WHERE tipo = ?"),
                QVariantList{nuovo, l}, db::dbFailOnError);
            return std::int32_t(nuovo);
        }
        RsProgressivi.Edit();
        const qint64 nuovo = RsProgressivi.value(kProgressivo).toLongLong() + 1;
        if (nuovo > std::numeric_limits<std::int32_t>::max())
            db::raise(db::err::NumericOverflow);
        RsProgressivi(kProgressivo) = nuovo;
        RsProgressivi.Update();
        return std::int32_t(nuovo);
    } catch (const std::exception &e) {
        detail::annullaModifica(RsProgressivi);
        if (Generiche::ConflittoDellUnita(e))
            throw; // the unit rolls back, then asks
        Generiche::Avvisa(db::errorInfo(e).description, ui::vbExclamation, ui::ProductName,
                          db::errorInfo(e).number);
        if (Errore)
            *Errore = db::errorInfo(e);
        return 0;
    }
}

bool ImpostaProgressivo(std::int32_t valore, const QString &lettera)
{
    try {
        RsProgressivi.setIndex(QStringLiteral("PrimaryKey"));
        RsProgressivi.Seek(QStringLiteral("="), lettera);
        if (RsProgressivi.NoMatch())
            return false;
        RsProgressivi.Edit();
        if (valore <= RsProgressivi.value(QStringLiteral("progressivo")).toLongLong()) {
            RsProgressivi.CancelUpdate();
            return false;
        }
        RsProgressivi(QStringLiteral("progressivo")) = valore;
        RsProgressivi.Update();
        return true;
    } catch (const std::exception &e) {
        detail::annullaModifica(RsProgressivi);
        Generiche::Avvisa(db::errorInfo(e).description, ui::vbOKOnly, QString(),
                          db::errorInfo(e).number);
        return false;
    }
}

} // namespace MainDb
