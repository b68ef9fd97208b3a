/*
 * Places fcntl open-file-description locks on a small file beside the database. acquire() opens
 * the file, locks byte 0 and puts the descriptor into a SideLock; lockTable() and unlockTable()
 * then lock further bytes through that descriptor and count their users in tables_. Closing the
 * descriptor in the destructor drops whatever is still held.
 */
#include "platform/db/SideLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db::detail
{

namespace
{

QByteArray lockPath(const QString &databasePath)
{
    return QFile::encodeName(databasePath + QStringLiteral("-lock"));
}

// Does not wait: a conflict fails at once and leaves errno to the caller. A length of 0 reaches to
// the end of the file, and l_pid must be 0 for these commands.
bool setLock(int fd, short type, qint64 offset, qint64 length)
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = length;
    fl.l_pid = 0;
    for (;;) {
        if (fcntl(fd, F_OFD_SETLK, &fl) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

qint64 tableOffset(const QString &table)
{
    // FNV-1a over the lower-case name; bytes 1 .. 2^20.
    quint32 h = 2166136261u;
    for (QChar c : table.toLower()) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    // Starting at 1 keeps byte 0 for the open lock. Names with equal hashes share a byte and its
    // counts.
    return 1 + qint64(h % (1u << 20));
}

} // namespace

SideLock::Result SideLock::acquire(const QString &databasePath, bool exclusive,
                                   std::unique_ptr<SideLock> &out)
{
    const QByteArray path = lockPath(databasePath);
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return Unavailable;
        if (!setLock(fd, exclusive ? F_WRLCK : F_RDLCK, 0, 1)) {
            const int e = errno;
            if (e != EAGAIN && e != EACCES) {
                ::close(fd);
                return Unavailable;
            }
            // A last holder removing the file holds the whole file for a moment: when the file
            // goes away, start again on the new one.
            usleep(2000);
            struct stat a = {}, b = {};
            const bool same = fstat(fd, &a) == 0 && stat(path.constData(), &b) == 0 &&
                              a.st_ino == b.st_ino && a.st_dev == b.st_dev;
            ::close(fd);
            if (same)
                return Conflict;
            continue;
        }
        // The file may have been removed by its last holder between our open and our lock:
        // then lock the new one.
        struct stat a = {}, b = {};
        // A lock on an unlinked file would be invisible to later opens, so descriptor and path
        // must name the same inode.
        if (fstat(fd, &a) == 0 && stat(path.constData(), &b) == 0 && a.st_ino == b.st_ino &&
            a.st_dev == b.st_dev) {
            out.reset(new SideLock);
            out->fd_ = fd;
            out->path_ = QFile::decodeName(path);
            return Acquired;
        }
        ::close(fd);
    }
    return Unavailable;
}

SideLock::~SideLock()
{
    if (fd_ < 0)
        return;
    // The last holder removes the file: a lock on the whole file succeeds only then.
    if (setLock(fd_, F_WRLCK, 0, 0))
        ::unlink(QFile::encodeName(path_).constData());
    ::close(fd_);
}

bool SideLock::apply(qint64 offset, int lockType)
{
    return setLock(fd_, short(lockType), offset, 1);
}

bool SideLock::lockTable(const QString &table, bool exclusive)
{
    const qint64 off = tableOffset(table);
    Counts &c = tables_[off];
    const bool needExclusive = exclusive && c.exclusive == 0;
    const bool needShared = !exclusive && c.shared == 0 && c.exclusive == 0;
    // The system lock changes only for a first user: exclusive upgrades a shared byte, while
    // shared under exclusive is just counted. A failure leaves the counts as they were.
    if (needExclusive || needShared) {
        if (!apply(off, needExclusive ? F_WRLCK : F_RDLCK)) {
            if (c.shared == 0 && c.exclusive == 0)
                tables_.remove(off);
            return false;
        }
    }
    (exclusive ? c.exclusive : c.shared)++;
    return true;
}

void SideLock::unlockTable(const QString &table, bool exclusive)
{
    const qint64 off = tableOffset(table);
    auto it = tables_.find(off);
    if (it == tables_.end())
        return;
    // With one shared and one exclusive user, releasing the exclusive one turns the byte back into
    // a read lock; releasing the shared one first changes nothing.
    int &n = exclusive ? it->exclusive : it->shared;
    if (n > 0)
        --n;
    if (it->exclusive == 0 && it->shared == 0) {
        apply(off, F_UNLCK);
        tables_.erase(it);
    } else if (exclusive && it->exclusive == 0) {
        apply(off, F_RDLCK); // back to shared
    }
}

bool SideLock::heldElsewhere(const QString &databasePath)
{
    const QByteArray path = lockPath(databasePath);
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    // The kernel writes F_UNLCK when a write lock would succeed, so a shared holder counts as
    // well, even one in this process.
    const bool held = fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

} // namespace db::detail
