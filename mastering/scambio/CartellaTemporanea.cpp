/*
 * Gives the data root's tmp folder, creating it when missing and setting owner-only access again
 * at each call.
 */
#include "mastering/CartellaTemporanea.h"

#include "common/Folders.h"

#include <QDir>
#include <QFile>

namespace Master
{

QString CartellaTemporanea()
{
    const QString cartella = common::dataHome() + QStringLiteral("/tmp");
    QDir().mkpath(cartella);
    QFile::setPermissions(cartella, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return cartella;
}

} // namespace Master
