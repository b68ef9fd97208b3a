// The full path of a document's file, from its row and its storage unit's row.
#include "access/Generiche.h"

#include "database/Righe.h"

namespace Generiche
{

bool PercorsoDocumento(std::int32_t CodDocumento, QString &Percorso)
{
    Percorso.clear();
    const std::optional<MainDb::DatiDocumento> documento = MainDb::Documento(CodDocumento);
    if (!documento)
        return false;
    const std::optional<MainDb::DatiUnita> dispositivo = MainDb::Unita(documento->cdunita);
    if (!dispositivo)
        return false;
    QString unita = dispositivo->unita.trimmed();
    const QString path = documento->path.trimmed();
    // A unit at the root ("/") or given with its final "/" gets no second one.
    if (!unita.endsWith(QLatin1Char('/')))
        unita += QLatin1Char('/');
    Percorso = unita + (path.startsWith(QLatin1Char('/')) ? path.mid(1) : path);
    return true;
}

} // namespace Generiche
