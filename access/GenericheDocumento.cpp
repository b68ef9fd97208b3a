// The full path of a document's file, from its row and its storage unit's row.
#include "access/Generiche.h"

#include "database/MainDb.h"

namespace Generiche
{

bool PercorsoDocumento(std::int32_t CodDocumento, QString &Percorso)
{
    Percorso.clear();
    // Both recordsets are on their primary key between uses.
    MainDb::RsDocumenti.Seek(QStringLiteral("="), CodDocumento);
    if (MainDb::RsDocumenti.NoMatch())
        return false;
    MainDb::RsDevice.Seek(QStringLiteral("="),
                          MainDb::RsDocumenti.Fields(QStringLiteral("cdunita")).Value());
    if (MainDb::RsDevice.NoMatch())
        return false;
    QString unita = MainDb::RsDevice.Fields(QStringLiteral("unita")).Value().toString().trimmed();
    const QString path =
        MainDb::RsDocumenti.Fields(QStringLiteral("path")).Value().toString().trimmed();
    // A unit at the root ("/") or given with its final "/" gets no second one.
    if (!unita.endsWith(QLatin1Char('/')))
        unita += QLatin1Char('/');
    Percorso = unita + (path.startsWith(QLatin1Char('/')) ? path.mid(1) : path);
    return true;
}

} // namespace Generiche
