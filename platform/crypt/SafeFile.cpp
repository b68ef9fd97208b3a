/*
 * Does the reading and replacing of files with plain system calls. Input opens a regular file and
 * keeps its size, mode and identity; targetPath compares that identity with the destination to
 * tell whether the source itself will be replaced. AtomicOutput goes through create, writes and
 * commit, and any other way out ends in discard, which removes the temporary file. Progress turns
 * byte counts into percentages and carries the caller's wish to stop back to the loops.
 */
#include "platform/crypt/SafeFile.h"

#include "platform/system/Volumes.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velmora32::detail
{

QString localPath(const QString &argument)
{
    QString p = argument;
    const int nul = p.indexOf(QChar(0));
    if (nul >= 0)
        p.truncate(nul);
    p = p.trimmed();
    if (p.isEmpty())
        return {};
    return velmora::system::resolvePath(p);
}

Input::~Input()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// On a failure after the descriptor is open, it stays in fd_ and the destructor closes it. Call it
// once per object, as a second call would overwrite fd_.
int Input::open(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // Not blocking on a pipe or a device: only regular files are worked on.
    fd_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0)
        return errno;
    struct stat st;
    if (::fstat(fd_, &st) != 0)
        return errno;
    // Pipes, sockets and devices end here too, with the same code as a folder.
    if (!S_ISREG(st.st_mode))
        return EISDIR;
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    size_ = st.st_size;
    mode_ = st.st_mode & 07777;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    return 0;
}

// The system may deliver less than asked or be interrupted by a signal, so it loops until n bytes
// or the end. Callers rely on this: a count below n means the end of the file. An error gives -1
// even after some bytes arrived.
qint64 Input::read(void *buffer, qint64 n)
{
    auto *p = static_cast<char *>(buffer);
    qint64 got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd_, p + got, size_t(n - got));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (r == 0)
            break;
        got += r;
    }
    return got;
}

bool Input::rewind()
{
    return ::lseek(fd_, 0, SEEK_SET) == 0;
}

AtomicOutput::~AtomicOutput()
{
    discard();
}

bool AtomicOutput::create(const QString &target, mode_t mode)
{
    const QFileInfo info(target);
    targetName_ = QFile::encodeName(info.absoluteFilePath());
    // ".~<name>.XXXXXX" beside the target; a long name is shortened to stay within NAME_MAX.
    QByteArray base = QFile::encodeName(info.fileName()).left(160);
    // The temporary file must share the target's folder, because rename cannot cross file systems.
    // The name takes at most 2 + 160 + 7 = 169 bytes.
    tempName_ = QFile::encodeName(info.absolutePath()) + "/.~" + base + ".XXXXXX";
    // mkostemp replaces the X's inside tempName_, which from then on holds the real name.
    fd_ = ::mkostemp(tempName_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        tempName_.clear();
        return false;
    }
    ::fchmod(fd_, mode & 07777);
    return true;
}

bool AtomicOutput::write(const void *data, qint64 n)
{
    const auto *p = static_cast<const char *>(data);
    while (n > 0) {
        const ssize_t w = ::write(fd_, p, size_t(n));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= w;
    }
    return true;
}

// pwrite leaves the file position alone, so a header field can be filled in late without
// disturbing where write() goes on.
bool AtomicOutput::writeAt(qint64 offset, const void *data, qint64 n)
{
    const auto *p = static_cast<const char *>(data);
    while (n > 0) {
        const ssize_t w = ::pwrite(fd_, p, size_t(n), offset);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= w;
        offset += w;
    }
    return true;
}

bool AtomicOutput::commit()
{
    if (fd_ < 0)
        return false;
    // Data must be on disk before the rename; otherwise a crash could leave the target's name on
    // an incomplete file.
    const bool synced = ::fsync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
    // Cleared even when close failed, so that discard does not close the same number again.
    fd_ = -1;
    if (!synced || !closed || ::rename(tempName_.constData(), targetName_.constData()) != 0) {
        discard();
        return false;
    }
    // The temporary name is gone after the rename; clearing it keeps the destructor from unlinking
    // anything.
    tempName_.clear();
    // The rename itself is made durable by syncing the folder.
    const QByteArray folder =
        QFile::encodeName(QFileInfo(QFile::decodeName(targetName_)).absolutePath());
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The target is already replaced here, so failing to open or sync the folder does not turn the
    // result into a failure.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

// May be called repeatedly: each part is reset once released, and after a commit there is nothing
// left to do.
void AtomicOutput::discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempName_.isEmpty()) {
        ::unlink(tempName_.constData());
        tempName_.clear();
    }
}

QString targetPath(const QString &sourceLocal, const Input &source, const QString &destination,
                   bool *inPlace)
{
    if (!destination.isEmpty()) {
        struct stat st;
        // Comparing device and inode finds the same file behind another spelling, a symbolic link
        // or a hard link. A destination that does not exist fails stat and counts as different.
        const bool same = ::stat(QFile::encodeName(destination).constData(), &st) == 0 &&
                          st.st_dev == source.device() && st.st_ino == source.inode();
        if (!same) {
            *inPlace = false;
            return destination;
        }
    }
    *inPlace = true;
    // Rewriting through a link rewrites the file it points to, and leaves the link a link.
    char resolved[PATH_MAX];
    if (::realpath(QFile::encodeName(sourceLocal).constData(), resolved))
        return QFile::decodeName(resolved);
    return sourceLocal;
}

bool mayRewrite(const QString &path)
{
    // The rename needs rights on the folder only and would replace a read-only file, so the file's
    // own permission has to be asked for separately.
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

bool Progress::report(qint32 percent)
{
    // The reported figure never goes back, even if a caller passes a smaller count.
    if (percent < last_)
        percent = last_;
    last_ = percent;
    if (routine_)
        routine_(percent, stop_);
    // Without a routine stop_ stays 0 and the work runs through.
    return stop_ == 0;
}

bool Progress::step(qint64 done)
{
    qint32 percent = 0;
    // 512 of 2048 bytes give 25. The cap at 99 leaves 100 to finish(), and an empty file stays at
    // 0 until then.
    if (total_ > 0)
        percent = qint32(qMin<qint64>(99, done * 100 / total_));
    return report(percent);
}

bool Progress::finish()
{
    return report(100);
}

} // namespace Velmora32::detail
