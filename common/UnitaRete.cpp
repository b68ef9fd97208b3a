/*
 * Reduces the system's mount table to remote drives with a network name and adds those not yet
 * listed to the caller's map, keyed by that name.
 */
#include "common/UnitaRete.h"

#include "platform/system/Volumes.h"

namespace MainApi2
{

void ElencoUnitaRete(QMap<QString, QString> &Elenco)
{
    namespace sys = velmora::system;
    for (const sys::Volume &v : sys::volumes()) {
        if (v.driveType != sys::DriveRemote || !sys::isNetworkName(v.unit))
            continue;
        QString nome = v.unit;
        if (!v.pathInUnit.isEmpty())
            nome += QLatin1Char('/') + v.pathInUnit;
        if (!Elenco.contains(nome))
            Elenco.insert(nome, v.mountPoint);
    }
}

} // namespace MainApi2
