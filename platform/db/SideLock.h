// The lock file beside a database file ("<file>-lock"), which tells programs that have the
// database open apart from each other, as the original engine's lock file did. SQLite itself
// keeps no lock while a shared connection is idle, so without it nobody could tell that another
// program has the archive open.
//
// Open-file-description locks (fcntl F_OFD_*) on byte ranges of the lock file:
// - byte 0: held shared by every open of the database and exclusively by an exclusive open, so an
//   exclusive open fails while anyone has the file open and every open fails while someone has it
//   exclusively;
// - one byte per table (from a hash of its name): held shared while a table-type recordset may
//   write the table and exclusively by a deny-write recordset.
// The locks belong to the open file description, so they work between two connections of one
// process as well as between processes, and they never touch SQLite's own locks on the database
// file. The last holder removes the lock file when it closes. When the lock file cannot be made
// (a read-only folder, a CD) the database opens without it.
#pragma once

#include <QHash>
#include <QString>

#include <memory>

namespace db::detail
{

class SideLock
{
public:
    enum Result { Acquired, Conflict, Unavailable };

    // Opens the lock file of `databasePath` and takes the open lock.
    static Result acquire(const QString &databasePath, bool exclusive,
                          std::unique_ptr<SideLock> &out);
    ~SideLock();

    // Table locks, counted: several users of one lock share it. False on a conflict with
    // another holder.
    bool lockTable(const QString &table, bool exclusive);
    void unlockTable(const QString &table, bool exclusive);

    // True while another holder has the database open (a probe; used in tests).
    static bool heldElsewhere(const QString &databasePath);

private:
    SideLock() = default;
    bool apply(qint64 offset, int lockType);

    int fd_ = -1;
    QString path_;
    struct Counts {
        int shared = 0;
        int exclusive = 0;
    };
    QHash<qint64, Counts> tables_;
};

} // namespace db::detail
