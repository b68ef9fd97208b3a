// The file plumbing of the library: a source read in blocks, an output written to a temporary
// file beside its target and renamed over it only when complete, and the progress reports.
#pragma once

#include "platform/crypt/Velmora32.h"

#include <QString>

#include <sys/types.h>

namespace Velmora32::detail
{

// The local path of a routine's file argument: cut at a NUL, trimmed, network names resolved.
// Empty when there is none (or a network name cannot be resolved).
QString localPath(const QString &argument);

class Input
{
public:
    Input() = default;
    Input(const Input &) = delete;
    Input &operator=(const Input &) = delete;
    ~Input();

    // 0 or the errno of the failure; a folder is refused (EISDIR).
    int open(const QString &path);
    qint64 size() const { return size_; }
    mode_t mode() const { return mode_; }
    dev_t device() const { return device_; }
    ino_t inode() const { return inode_; }
    // Fills the buffer up to n bytes; fewer only at the end of the file; -1 on a read error.
    qint64 read(void *buffer, qint64 n);
    bool rewind();

private:
    int fd_ = -1;
    qint64 size_ = 0;
    mode_t mode_ = 0;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

// Written to a temporary file in the target's folder; commit() syncs it and renames it over the
// target. Until then the target is untouched, and the temporary file is removed when the object
// goes without a commit.
class AtomicOutput
{
public:
    AtomicOutput() = default;
    AtomicOutput(const AtomicOutput &) = delete;
    AtomicOutput &operator=(const AtomicOutput &) = delete;
    ~AtomicOutput();

    bool create(const QString &target, mode_t mode);
    bool write(const void *data, qint64 n);
    bool writeAt(qint64 offset, const void *data, qint64 n);
    bool commit();
    void discard();

private:
    int fd_ = -1;
    QByteArray tempName_;
    QByteArray targetName_;
};

// The target of a routine: the destination, or the source itself (through its links) when the
// destination is empty or names the same file. *inPlace tells which.
QString targetPath(const QString &sourceLocal, const Input &source, const QString &destination,
                   bool *inPlace);

// True when the file may be rewritten in place by this user (a read-only file is refused, as
// the program always did).
bool mayRewrite(const QString &path);

// Reports the percentage done and reads the stop word.
class Progress
{
public:
    Progress(const ProgressRoutine &routine, qint64 total) : routine_(routine), total_(total) {}
    // False when the caller asked to stop.
    bool step(qint64 done);
    bool finish();

private:
    bool report(qint32 percent);
    const ProgressRoutine &routine_;
    qint64 total_;
    qint32 last_ = -1;
    qint32 stop_ = 0;
};

} // namespace Velmora32::detail
