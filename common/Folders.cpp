/*
 * Works out the program's folders from two environment variables, with defaults when these are
 * unset or empty. The paths are computed anew at each call, and only temporaryFolder creates
 * anything on disk.
 */
#include "common/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <stdexcept>

namespace common
{

namespace
{
QString withoutFinalSlash(QString path)
{
    // Stops at one character so that the root "/" survives; "/data//" becomes "/data".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}
} // namespace

QString programFolder()
{
    const QString fromEnv = qEnvironmentVariable("VELMORA_PROGRAM_DIR");
    return withoutFinalSlash(fromEnv.isEmpty() ? QCoreApplication::applicationDirPath() : fromEnv);
}

QString dataHome()
{
    const QString fromEnv = qEnvironmentVariable("VELMORA_DATA_HOME");
    if (!fromEnv.isEmpty())
        return withoutFinalSlash(fromEnv);
    return QDir::homePath() + QStringLiteral("/.local/share/Velmora");
}

QString defaultDatabaseFolder()
{
    return dataHome() + QStringLiteral("/DATABASE");
}

QString temporaryFolder()
{
    const QString folder = dataHome() + QStringLiteral("/tmp");
    const auto privata = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // Permissions are set at every call, so a folder that already exists with wider access is
    // narrowed again.
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, privata))
        throw std::runtime_error(
            QStringLiteral("Cannot make the folder %1").arg(folder).toStdString());
    return folder;
}

} // namespace common
