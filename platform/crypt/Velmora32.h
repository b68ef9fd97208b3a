// Velmora32: compression and encryption of stored files, and the unit information of a path.
//
// Protected files carry a header of our own (magic, kind, version), so an ordinary file - a
// user's own .gz or .zip included - is never taken for one of ours. Compressed files hold a zlib
// (deflate) stream; encrypted files a key stretched from the password with Argon2id (a salt per
// file, its limits in the header), a check of the password, and the data sealed in chunks with
// XChaCha20-Poly1305 secretstream ending with a final tag: a wrong password is always result 8,
// a damaged or truncated file always a failure, never garbage.
//
// Every routine streams (little memory whatever the size) and writes through a temporary file
// beside the target, synced and renamed over it at the end: a failure or a stop at any point
// leaves the original untouched and no temporary file behind. An empty destination means "in
// place". Paths may be network names ("//host/share/..."), resolved through the mount table.
#pragma once

#include <QString>

#include <functional>

namespace Velmora32
{

// Results of Encode and Decode: 1 to 9 are failures, 0 is success.
enum CodeResult : qint32 {
    CodeOk = 0,
    CodeSourceUnreadable = 1, // the file is missing or cannot be read
    CodeStopped = 2,          // the progress routine asked to stop; nothing was changed
    CodeDamaged = 3,          // the encrypted file is damaged or truncated
    CodeCannotWrite = 4,      // the file (or the destination) cannot be written
    CodeNoFileName = 5,       // no file name given
    CodeUnsupported = 6,      // a format version or limits this build does not know; no memory
    CodeNotEncrypted = 7,     // Decode of a file that is not encrypted
    CodeWrongPassword = 8,    // the password is not the one the file was encrypted with
    CodeAlreadyEncrypted = 9, // Encode of a file that is already encrypted
};

// Results of Zip and UnZip: 64 to 70 and 72 are failures, 0 is success.
enum ZipResult : qint32 {
    ZipOk = 0,
    ZipNoSourceName = 64,      // no file name given
    ZipSourceUnreadable = 65,  // the file is missing or cannot be read
    ZipAlreadyCompressed = 66, // Zip of a file that is already compressed
    ZipNotCompressed = 67,     // UnZip of a file that is not compressed
    ZipDamaged = 68,           // the compressed file is damaged or truncated
    ZipCannotWrite = 69,       // the file (or the destination) cannot be written
    ZipStopped = 70,           // the progress routine asked to stop; nothing was changed
    ZipUnsupported = 72,       // a format version this build does not know; no memory
};

// Called with the percentage done (0 first, 100 last, never going back) and the stop word,
// which starts at 0; setting it to anything else (the program writes its bitwise complement)
// stops the work: the routine then returns its "stopped" result and nothing is changed.
using ProgressRoutine = std::function<void(qint32 percent, qint32 &stop)>;

// Encrypts the file in place.
qint32 Encode(const QString &file, const QString &password, const ProgressRoutine &progress = {});

// Decrypts source into destination (empty: in place). A wrong password is found before any
// byte is written.
qint32 Decode(const QString &source, const QString &destination, const QString &password,
              const ProgressRoutine &progress = {});

// Compresses file into destination (empty: in place).
qint32 Zip(const QString &file, const QString &destination, const ProgressRoutine &progress = {});

// Decompresses source into destination (empty: in place).
qint32 UnZip(const QString &source, const QString &destination,
             const ProgressRoutine &progress = {});

// 1 when the file was compressed by Zip (encrypted by Encode), otherwise 0; only the outermost
// protection is seen (an encrypted file compressed afterwards is compressed, not encrypted).
qint32 IsZipped(const QString &file);
qint32 IsEncoded(const QString &file);

// The unit of a path: -1 when the path cannot be examined, otherwise its drive-type code
// (0 undetermined, 1 no such root, 2 removable, 3 fixed, 4 network, 5 CD-ROM, 6 RAM disk).
// unit: the mount point, or "//host/share" for a network share (also for this computer's own
// shares named that way); label: the file-system label, " " when none - for a path inside a
// folder this computer shares, on a fixed unit, the label, a colon and the share's name, so the
// text before the first colon is always the volume label; description: the file-system type;
// relativePath: the path inside the unit, without a leading "/". The outputs are whole texts
// (no buffer padding, no NUL).
qint32 GetExtendedFileInfo(const QString &path, QString &unit, QString &label, QString &description,
                           QString &relativePath);

} // namespace Velmora32
