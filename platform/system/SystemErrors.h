// System error codes of file operations, as the windows test for them: the classic Windows codes
// (2 file not found, 3 path not found, 5 access denied, 21 device not ready, 53 network path not
// found ...), mapped from errno in one table.
#pragma once

#include <QString>

namespace velmora::system
{

enum SystemError : int {
    ErrorSuccess = 0,
    ErrorInvalidFunction = 1,
    ErrorFileNotFound = 2,
    ErrorPathNotFound = 3,
    ErrorTooManyOpenFiles = 4,
    ErrorAccessDenied = 5,
    ErrorNotEnoughMemory = 8,
    ErrorWriteProtect = 19,
    ErrorNotReady = 21,
    ErrorCrc = 23,
    ErrorGenFailure = 31,
    ErrorSharingViolation = 32,
    ErrorLockViolation = 33,
    ErrorNotSameDevice = 17,
    ErrorBadNetPath = 53,
    ErrorDevNotExist = 55,
    ErrorUnexpNetErr = 59,
    ErrorNetNameDeleted = 64,
    ErrorNetworkAccessDenied = 65,
    ErrorBadNetName = 67,
    ErrorFileExists = 80,
    ErrorInvalidParameter = 87,
    ErrorDiskFull = 112,
    ErrorInvalidName = 123,
    ErrorFilenameTooLong = 206,
};

// The code for an errno value. ENOENT gives 2; the caller that knows the folder is missing uses
// 3 (fileExistenceCode does). Values not in the table give 31 (general failure).
int systemErrorFromErrno(int err);

// The existence test: opens the file for reading and closes it. 0 when it exists; otherwise the
// code of the failure (2 file missing, 3 folder missing, 5 no access or a folder, 21 no medium,
// 53 network share not reachable ...). "//host/share/..." names are resolved first.
int fileExistenceCode(const QString &path);

// The existence test of a stored document's file: looks at the file without opening it. 0 for a
// regular file; 2 for anything else (a folder, a device, a pipe) and for a missing file, 3 when
// its folder is missing, 5 when a folder on the way may not be searched, 53 for a share that is
// not mounted ...
int fileStatusCode(const QString &path);

} // namespace velmora::system
