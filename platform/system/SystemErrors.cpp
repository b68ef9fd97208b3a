/*
 * Maps errno values to Windows-style codes and uses that mapping in two ways of probing a path.
 * Both probes run the name through resolvePath first and hand back its code when it fails, so an
 * unreachable network name ends in the same kind of number as a local failure. Each then makes a
 * system call on the local path and, for a missing name, takes a second look at the parent folder
 * to tell a missing file from a missing folder.
 */
#include "platform/system/SystemErrors.h"

#include "platform/system/Volumes.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::system
{

int systemErrorFromErrno(int err)
{
    switch (err) {
    case 0:
        return ErrorSuccess;
    case ENOENT:
        return ErrorFileNotFound;
    case ENOTDIR:
        return ErrorPathNotFound;
    case EMFILE:
    case ENFILE:
        return ErrorTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
        return ErrorAccessDenied;
    case ENOMEM:
        return ErrorNotEnoughMemory;
    case EXDEV:
        return ErrorNotSameDevice;
    case EROFS:
        return ErrorWriteProtect;
    case ENOMEDIUM:
    case ENXIO:
    case EMEDIUMTYPE:
        return ErrorNotReady;
    case EBADMSG:
    case EUCLEAN:
        return ErrorCrc;
    case EIO:
        return ErrorGenFailure;
    case EBUSY:
    case ETXTBSY:
        return ErrorSharingViolation;
    case EAGAIN:
    case EDEADLK:
        return ErrorLockViolation;
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ECONNREFUSED:
    case ENOTCONN:
        return ErrorBadNetPath;
    case ENODEV:
        return ErrorDevNotExist;
    case ENETDOWN:
    case EREMOTEIO:
    case ECOMM:
    case EPROTO:
        return ErrorUnexpNetErr;
    case ECONNRESET:
    case ECONNABORTED:
    case ESTALE:
    case ENOLINK:
        return ErrorNetNameDeleted;
    case EKEYREJECTED:
    case EKEYEXPIRED:
        return ErrorNetworkAccessDenied;
    case EEXIST:
        return ErrorFileExists;
    case EINVAL:
        return ErrorInvalidParameter;
    case ENOSPC:
    case EDQUOT:
        return ErrorDiskFull;
    case ELOOP:
    case EILSEQ:
        return ErrorInvalidName;
    case ENAMETOOLONG:
        return ErrorFilenameTooLong;
    default:
        return ErrorGenFailure;
    }
}

// O_NONBLOCK keeps the open from waiting on a pipe that has no writer, and O_NOCTTY keeps a
// terminal from becoming the process's controlling one.
int fileExistenceCode(const QString &path)
{
    if (path.trimmed().isEmpty())
        return ErrorFileNotFound;
    int code = 0;
    const QString local = resolvePath(path, &code);
    if (code != 0)
        return code;
    const QByteArray name = QFile::encodeName(local);
    // Opened for reading and closed, as an existence test does; a folder is no file.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        // Saved at once, because the stat of the parent may overwrite errno.
        const int err = errno;
        if (err == ENOENT) {
            const QString folder = QFileInfo(local).absolutePath();
            struct stat st;
            if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
                return ErrorPathNotFound;
        }
        return systemErrorFromErrno(err);
    }
    // Linux lets a folder be opened for reading, so a successful open alone does not mean a file;
    // the descriptor tells which it is.
    struct stat st;
    const bool isDir = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    ::close(fd);
    return isDir ? ErrorAccessDenied : ErrorSuccess;
}

int fileStatusCode(const QString &path)
{
    if (path.trimmed().isEmpty())
        return ErrorFileNotFound;
    int code = 0;
    const QString local = resolvePath(path, &code);
    if (code != 0)
        return code;
    struct stat st;
    if (::stat(QFile::encodeName(local).constData(), &st) != 0) {
        const int err = errno;
        // For "a.txt/below" stat fails with ENOTDIR; the parent is a.txt, no folder, so the answer
        // is 3. A missing name in an existing folder gives 2.
        if (err == ENOENT || err == ENOTDIR) {
            const QString folder = QFileInfo(local).absolutePath();
            if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
                return ErrorPathNotFound;
            return ErrorFileNotFound;
        }
        return systemErrorFromErrno(err);
    }
    // stat follows links, so a link to a regular file counts as a file.
    return S_ISREG(st.st_mode) ? ErrorSuccess : ErrorFileNotFound;
}

} // namespace velmora::system
