// The schema upgrade: the seven tables that archives made from older templates lack, with their
// indexes. Every opening checks each table and each index of the upgrade list and runs only the
// statements whose object is missing, so a partly upgraded archive is completed at its next
// opening.
#include "database/MainDb.h"

#include "database/Registro.h"
#include "database/Schema.h"
#include "platform/db/Servers.h"

#include <QRegularExpression>

namespace MainDb
{

namespace
{

// The index a CREATE INDEX statement makes, empty for any other statement.
QString indiceCreato(const QString &sql)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*CREATE\\s+(?:UNIQUE\\s+)?INDEX\\s+(\\w+)\\s+ON\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(sql);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

bool AggiornaStruttura(bool forza, bool &modificato)
{
    bool creato = false;
    bool completo = true;
    QString versione;
    for (const Schema::UpgradeStatement &s : Schema::upgradeStatements()) {
        if (!s.creates) {
            versione = s.sql;
            continue;
        }
        try {
            const QString indice = indiceCreato(s.sql);
            const bool presente = indice.isEmpty()
                                      ? Schema::tableExists(DbArchivio, s.table)
                                      : Schema::indexExists(DbArchivio, s.table, indice);
            if (presente)
                continue;
            DbArchivio.Execute(s.sql, db::dbFailOnError);
            creato = true;
        } catch (const db::Error &e) {
            // On a server only the users holding the role that owns the archive's structure may
            // upgrade it: for any other the refusal, naming them, is the answer (nothing was
            // changed: it comes before the first statement).
            if (e.Number() == db::err::NotPermitted)
                throw;
            qCWarning(lcDatabase) << "upgrading the archive's structure, error" << e.Number();
            completo = false;
        }
    }
    if (creato || forza)
        modificato = creato;
    if (!completo)
        return false;
    // A version row records each run that completed the schema.
    if (creato || forza) {
        try {
            DbArchivio.Execute(versione, QVariantList{Schema::upgradeVersionValue().left(10)},
                               db::dbFailOnError);
        } catch (const db::Error &e) {
            qCWarning(lcDatabase) << "recording the structure's version, error" << e.Number();
            return false;
        }
    }
    return true;
}

} // namespace MainDb
