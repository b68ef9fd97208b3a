/*
 * Mounts a network share by running "gio mount", or a replacement mounter when one is set, and
 * finds the folder under which GVfs shows it. Failures come back as numeric codes worked out from
 * the text gio prints. The replacement mounter and root folder are shared by the whole process
 * behind one mutex.
 */
#include "platform/system/ShareMount.h"

#include "platform/system/SystemErrors.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>

#include <unistd.h>

namespace velmora::system
{

namespace
{

QMutex mountMutex;
ShareMounter installedMounter;
QString installedRoot;

// The failure of "gio mount" by its message: GVfs reports through GIO error texts.
int codeOfGioFailure(const QString &message)
{
    // Access words are tested first, so a message that speaks of both a refused login and a
    // missing share counts as access denied.
    const QString m = message.toLower();
    if (m.contains(QLatin1String("password")) || m.contains(QLatin1String("permission denied")) ||
        m.contains(QLatin1String("login")) || m.contains(QLatin1String("access denied")))
        return ErrorAccessDenied;
    if (m.contains(QLatin1String("share")) &&
        (m.contains(QLatin1String("not exist")) || m.contains(QLatin1String("not found"))))
        return ErrorBadNetName;
    return 1200;
}

int gioMount(const QString &host, const QString &share)
{
    QProcess gio;
    // No terminal and no input: GVfs asks for nothing and takes the empty password.
    gio.setStandardInputFile(QProcess::nullDevice());
    gio.start(QStringLiteral("gio"),
              {QStringLiteral("mount"), QStringLiteral("smb://%1/%2").arg(host, share)});
    if (!gio.waitForStarted(5000))
        return 1200;
    // The caller is blocked meanwhile, at worst for about 36 seconds: 5 to start, 30 to finish and
    // 1 after the kill.
    if (!gio.waitForFinished(30000)) {
        gio.kill();
        gio.waitForFinished(1000);
        return 1200;
    }
    const QString message = QString::fromLocal8Bit(gio.readAllStandardError());
    if (gio.exitStatus() == QProcess::NormalExit && gio.exitCode() == 0)
        return ErrorSuccess;
    // Mounting a share that is mounted already is no failure.
    if (message.contains(QLatin1String("already mounted"), Qt::CaseInsensitive))
        return ErrorSuccess;
    return codeOfGioFailure(message);
}

} // namespace

int mountShare(const QString &unc)
{
    // "//nas/docs/2024" gives nas, docs and 2024, of which the first two are used; "//nas" gives
    // one part and is refused.
    const QStringList parts = unc.trimmed().mid(2).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!unc.trimmed().startsWith(QLatin1String("//")) || parts.size() < 2)
        return ErrorBadNetName;
    ShareMounter mounter;
    {
        // Copied under the lock but called outside it, so a slow mount does not hold up gvfsRoot()
        // or the setters.
        QMutexLocker lock(&mountMutex);
        mounter = installedMounter;
    }
    return mounter ? mounter(parts.at(0), parts.at(1)) : gioMount(parts.at(0), parts.at(1));
}

void setShareMounter(ShareMounter mounter)
{
    QMutexLocker lock(&mountMutex);
    installedMounter = std::move(mounter);
}

QString gvfsRoot()
{
    {
        QMutexLocker lock(&mountMutex);
        if (!installedRoot.isEmpty())
            return installedRoot;
    }
    // Without the variable, user 1000 gets /run/user/1000/gvfs.
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = QStringLiteral("/run/user/") + QString::number(::getuid());
    return runtime + QStringLiteral("/gvfs");
}

void setGvfsRoot(const QString &folder)
{
    QMutexLocker lock(&mountMutex);
    installedRoot = folder;
}

QString gvfsShareFolder(const QString &host, const QString &share)
{
    // GVfs names the folder "smb-share:server=<host>,share=<share>" in lower case.
    const QString name = QStringLiteral("smb-share:server=%1,share=%2").arg(host, share).toLower();
    // The result keeps the spelling found on disk. A missing root lists no entries and so ends in
    // the empty string.
    const QDir root(gvfsRoot());
    const QStringList entries = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return root.filePath(e);
    return QString();
}

} // namespace velmora::system
