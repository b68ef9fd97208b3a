#include "database/CartellaPrivata.h"

#include "common/MainDbOpzioni.h"
#include "database/ArchivioServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <stdexcept>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace MainDb
{

namespace
{

const QString kLockName = QStringLiteral("lock");
const QString kPrefix = QStringLiteral("run-");

// An exclusive open-file-description lock on the whole file; false when another holds it.
bool lockFile(int fd)
{
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

struct Stato {
    QString appo;   // the work folder the folder was made in
    QString folder; // the private folder, empty when none
    int fd = -1;    // the held lock file
};

Stato &stato()
{
    static Stato s;
    return s;
}

QString senzaBarraFinale(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

int PulisciCartelleAbbandonate(const QString &cartellaAppo)
{
    const QDir dir(cartellaAppo);
    int removed = 0;
    const QStringList names =
        dir.entryList({kPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QString folder = dir.filePath(name);
        if (folder == stato().folder)
            continue;
        const QByteArray lock = QFile::encodeName(folder + QLatin1Char('/') + kLockName);
        const int fd = ::open(lock.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue; // no lock file: being made, or not ours to judge
        if (lockFile(fd)) {
            // Nobody holds it: its program is gone. Remove the folder while holding the lock, so
            // a second cleaner waits out; on a server archive its work schema is dropped first.
            EliminaLavoroServer(folder + QStringLiteral("/APPO.MDB"));
            QDir(folder).removeRecursively();
            ++removed;
        }
        ::close(fd);
    }
    return removed;
}

QString CartellaPrivata()
{
    Stato &s = stato();
    const QString appo = senzaBarraFinale(QDir::cleanPath(CartellaAppo));
    if (!s.folder.isEmpty() && s.appo == appo && QDir(s.folder).exists())
        return s.folder;
    RimuoviCartellaPrivata();

    if (appo.isEmpty() || !QDir().mkpath(appo))
        throw std::runtime_error("the work folder cannot be made: " + appo.toStdString());
    PulisciCartelleAbbandonate(appo);

    const QString pid = QString::number(QCoreApplication::applicationPid());
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QString name = kPrefix + pid + QLatin1Char('-') +
                             QString::number(QRandomGenerator::global()->generate(), 36);
        const QString folder = appo + QLatin1Char('/') + name;
        if (!QDir(appo).mkdir(name))
            continue; // taken: try another name
        // The lock file is made under another name and locked before it takes its own name, so
        // a cleaner never sees an unheld lock file in a folder that is still in use.
        const QByteArray temp = QFile::encodeName(folder + QStringLiteral("/lock.new"));
        const int fd = ::open(temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 || !lockFile(fd) ||
            ::rename(temp.constData(),
                     QFile::encodeName(folder + QLatin1Char('/') + kLockName).constData()) != 0) {
            const int error = errno;
            if (fd >= 0)
                ::close(fd);
            QDir(folder).removeRecursively();
            throw std::runtime_error("the private work folder cannot be locked: " +
                                     std::string(strerror(error)));
        }
        s.appo = appo;
        s.folder = folder;
        s.fd = fd;
        return folder;
    }
    throw std::runtime_error("no private work folder can be made in " + appo.toStdString());
}

void RimuoviCartellaPrivata()
{
    Stato &s = stato();
    if (!s.folder.isEmpty()) {
        EliminaLavoroServer(s.folder + QStringLiteral("/APPO.MDB"));
        QDir(s.folder).removeRecursively();
    }
    if (s.fd >= 0)
        ::close(s.fd);
    s = Stato();
}

} // namespace MainDb
