#include "platform/db/Internal.h"
#include "platform/db/Log.h"
#include "platform/db/SqlText.h"
#include "platform/db/TextCompare.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

#include <QRandomGenerator>
#include <QStringEncoder>

#include <cerrno>
#include <climits>
#include <cmath>
#include <fcntl.h>
#include <limits>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

namespace db::detail
{

namespace
{

QList<Connection *> &liveConnections()
{
    // Never destroyed: connections of workspaces held in static variables close at exit, after
    // other statics are gone.
    static auto *list = new QList<Connection *>;
    return *list;
}

QString uriFor(const QString &path, const char *mode)
{
    return QStringLiteral("file:") +
           QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/")) +
           QStringLiteral("?mode=") + QLatin1String(mode);
}

// The tables and views of a file (`schema` is its alias, with its dot) that the program made:
// neither SQLite's own nor the layer's.
QString userTablesSql(const QString &schema)
{
    return QStringLiteral("SELECT name FROM %1sqlite_master WHERE type IN ('table','view') "
                          "AND name NOT LIKE 'sqlite%' AND name NOT LIKE 'vm\\_%' ESCAPE '\\'")
        .arg(schema);
}

// The hidden folder beside an archive that holds the scratch main files of the programs that
// have it open, and so the super-journals of their commits: on the archive's own file system,
// where a reboot keeps them and every program opening the archive finds them.
const QString kJournalFolder = QStringLiteral(".velmora-journal");
const QString kScratchPrefix = QStringLiteral("scratch-");
// A scratch file is made under this prefix, locked, then renamed: a file of this name whose lock
// is free belongs to a program killed before its rename.
const QString kNewPrefix = QStringLiteral("new-");

// The owner lock on byte 0 of a scratch file: SQLite's own locks lie far beyond it.
bool lockOwner(int fd, short type = F_WRLCK)
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &fl) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// True when the owner of a scratch file is gone: its lock is free. A read lock probes it, so
// that another user's program, which may only read our file, tells a live owner too.
bool ownerGone(const QString &scratch)
{
    const int fd = ::open(QFile::encodeName(scratch).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    const bool gone = lockOwner(fd, F_RDLCK);
    ::close(fd);
    return gone;
}

// True when a journal names `superJournal` and still holds a transaction to roll back, as SQLite
// reads one: it begins with the journal's magic (a journal whose header was never synced is not
// hot) and ends with the super-journal's name. The journals of scratch main files are passed
// over: a scratch file is never written, and nobody opens it again to roll its journal back.
bool namedByHotJournal(const QString &superJournal)
{
    static const QByteArray magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    QFile f(superJournal);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray superName = QFile::encodeName(superJournal);
    const QString folder = QFileInfo(superJournal).absolutePath();
    const QList<QByteArray> children = f.readAll().split('\0');
    for (const QByteArray &child : children) {
        if (child.isEmpty())
            continue;
        const QString path = QFile::decodeName(child);
        if (QFileInfo(path).absolutePath() == folder &&
            QFileInfo(path).fileName().startsWith(kScratchPrefix))
            continue;
        QFile j(path);
        if (!j.open(QIODevice::ReadOnly) || j.size() < 28 || j.read(8) != magic)
            continue;
        // The tail: the name, its length (4 bytes, big-endian), a checksum (4), the magic (8).
        if (!j.seek(j.size() - 16))
            continue;
        const QByteArray tail = j.read(16);
        if (tail.size() != 16 || tail.mid(8) != magic)
            continue; // it names no super-journal
        const quint32 len = quint32(quint8(tail[0])) << 24 | quint32(quint8(tail[1])) << 16 |
                            quint32(quint8(tail[2])) << 8 | quint32(quint8(tail[3]));
        if (len == 0 || qint64(len) + 16 > j.size() || !j.seek(j.size() - 16 - len))
            continue;
        QByteArray named = j.read(len);
        if (const qsizetype nul = named.indexOf('\0'); nul >= 0)
            named.truncate(nul);
        if (named == superName)
            return true;
    }
    return false;
}

// Removes the scratch files, journals and super-journals of programs that are gone. Runs after
// the file beside them was read, so SQLite has rolled its hot journal back; a super-journal that
// a hot journal of a file not yet opened still names stays until SQLite rolls that one back.
void removeLeftovers(const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return;
    QStringList ours;
    for (Connection *c : liveConnections())
        ours << c->scratchPath();
    // Scratch files never renamed. A live owner holds the lock from just after making the file;
    // one caught in between finds its file gone at the rename and makes another.
    for (const QString &name : dir.entryList({kNewPrefix + QStringLiteral("*")},
                                             QDir::Files | QDir::Hidden | QDir::System))
        if (ownerGone(dir.filePath(name)))
            QFile::remove(dir.filePath(name));
    const QStringList names = dir.entryList({kScratchPrefix + QStringLiteral("*")},
                                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QString base = name.section(QLatin1Char('-'), 0, 2); // scratch-<pid>-<random>
        const QString scratch = dir.filePath(base);
        if (ours.contains(scratch))
            continue;
        if (!ownerGone(scratch))
            continue;
        const QString path = dir.filePath(name);
        if (name.startsWith(base + QStringLiteral("-mj")) && namedByHotJournal(path))
            continue;
        if (name != base)
            QFile::remove(path);
    }
    // The scratch files last: while one is there, its super-journals are recognised as its.
    for (const QString &name : names) {
        if (name.count(QLatin1Char('-')) != 2)
            continue;
        const QString scratch = dir.filePath(name);
        if (ours.contains(scratch))
            continue;
        bool kept = false;
        for (const QString &other : dir.entryList({name + QStringLiteral("-*")},
                                                  QDir::Files | QDir::Hidden | QDir::System))
            kept = kept || QFileInfo::exists(dir.filePath(other));
        if (kept)
            continue;
        if (ownerGone(scratch))
            QFile::remove(scratch);
    }
}

// A query's rows, SQLite's sorter and a page of a walk take large blocks for a short while. The
// C library's allocator gives blocks of some megabytes back to the system when they are freed,
// so the next query faults the same memory in again page by page, which costs more than reading
// the rows. Once, when the first file opens, the allocator is told to take blocks up to 32 MiB
// from its heap and to keep up to 64 MiB of freed memory there. This holds for the whole
// program: it is the program's memory the layer uses.
bool keepFreedMemory()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
    return true;
}

// A savepoint's copies of the pages it changes (its statement journal) stay in memory up to
// 1 MiB before they go to a temporary file: a batch's per-document savepoints inside a group
// transaction otherwise write every changed page to that file, tens of writes a document, where a
// document changes a few dozen pages. SQLite keeps such a journal in blocks of that size, so it is
// kept small: one block a savepoint. The copies only serve to roll a savepoint back in this
// process; recovery after a crash reads the database's own journal, which this does not touch. It
// must be set before SQLite starts: where something else started it first, the default stays.
bool keepStatementJournalsInMemory()
{
    return sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, 1024 * 1024) == SQLITE_OK;
}

} // namespace

// --- SQLite handles ---

DatabaseHandle openHandle(const QString &name, int flags)
{
    static const bool tuned = keepFreedMemory();
    (void)tuned;
    static const bool journalsInMemory = keepStatementJournalsInMemory();
    (void)journalsInMemory;
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(name).constData(), &raw, flags, nullptr);
    DatabaseHandle db(raw);
    if (rc != SQLITE_OK)
        raise(err::CannotOpen, name);
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, currentBusyTimeout());
    registerTextFunctions(raw);
    return db;
}

StatementPtr prepareStatement(sqlite3 *db, const QString &sql, unsigned flags,
                              const QString &context)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *s = nullptr;
    const int rc = sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), flags, &s, nullptr);
    if (rc != SQLITE_OK)
        raiseSqlite(db, rc, context.isEmpty() ? sql : context);
    if (!s)
        raise(err::SyntaxError, sql);
    return StatementPtr(s, sqlite3_finalize);
}

// --- Connection ---

namespace
{

// The scratch main file is never written, so its own syncing is off. Every file of the
// connection is in a write transaction from BEGIN IMMEDIATE on (a transaction that locks files as
// it uses them has only the files it wrote in one), and SQLite commits through a
// super-journal (made, synced, then deleted with its folder synced) whenever two of them sync: with
// the scratch file counted, that was every commit. Now a commit whose only syncing file is the
// archive (the work file never syncs) commits that file alone, as atomic as before; a commit over
// two syncing files still goes through the super-journal.
void scratchUnsynced(sqlite3 *scratch)
{
    sqlite3_exec(scratch, "PRAGMA main.synchronous = OFF", nullptr, nullptr, nullptr);
}

} // namespace

Connection::Connection(WorkspaceImpl *w) : ws(w)
{
    // The scratch main database: an empty file of our own, never written. SQLite makes a
    // commit that spans several attached files atomic only when the main database is a file.
    QByteArray tmpl = QFile::encodeName(QDir::tempPath() + QStringLiteral("/velmora-db-XXXXXX"));
    const int fd = mkstemp(tmpl.data());
    if (fd < 0)
        raise(err::DiskError);
    ::close(fd);
    scratch_ = QFile::decodeName(tmpl);
    try {
        db = openHandle(scratch_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI |
                                      SQLITE_OPEN_NOMUTEX)
                 .release();
        scratchUnsynced(db);
    } catch (...) {
        QFile::remove(scratch_);
        throw;
    }
    liveConnections().append(this);
}

void Connection::placeScratch(const QString &databasePath)
{
    if (scratchPlaced_ || !attachments.empty() || inTransaction())
        return;
    scratchPlaced_ = true;
    const QString folder = QFileInfo(databasePath).absoluteDir().filePath(kJournalFolder);
    QDir().mkpath(folder);
    // Made under another name, locked, then given its name: a file with the scratch name is
    // always either held or its owner's leftover.
    int fd = -1;
    QString name;
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        QByteArray tmpl = QFile::encodeName(folder + QLatin1Char('/') + kNewPrefix +
                                            QStringLiteral("%1-XXXXXX").arg(::getpid()));
        const int made = mkostemp(tmpl.data(), O_CLOEXEC);
        if (made < 0)
            return; // a read-only folder: the temporary folder's scratch file stays
        name =
            folder + QStringLiteral("/%1%2-%3")
                         .arg(kScratchPrefix)
                         .arg(::getpid())
                         .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
        ::fchmod(made, 0644); // readable to other users' programs, which probe its lock
        if (lockOwner(made) &&
            ::rename(tmpl.constData(), QFile::encodeName(name).constData()) == 0) {
            fd = made;
            break;
        }
        // Another program's opening took the file for a dead one's before it was locked.
        const bool taken = errno == ENOENT;
        ::close(made);
        ::unlink(tmpl.constData());
        if (!taken)
            return;
    }
    if (fd < 0)
        return;
    sqlite3 *fresh = nullptr;
    try {
        fresh = openHandle(name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI |
                                     SQLITE_OPEN_NOMUTEX)
                    .release();
    } catch (...) {
        // The work file stays in the temporary folder, where it was.
        logFailure("opening the work file beside the database");
    }
    flushCache();
    if (!fresh || sqlite3_close(db) != SQLITE_OK) {
        if (fresh)
            sqlite3_close(fresh);
        QFile::remove(name);
        ::close(fd);
        return;
    }
    QFile::remove(scratch_);
    QFile::remove(scratch_ + QStringLiteral("-journal"));
    scratchUnsynced(fresh);
    db = fresh;
    scratch_ = name;
    scratchLock_ = fd;
    epoch++;
    schemaSerial++;
}

Connection::~Connection()
{
    liveConnections().removeAll(this);
    flushCache();
    if (db) {
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        for (auto &a : attachments) {
            sqlite3_exec(db,
                         QStringLiteral("DETACH %1").arg(quoteName(a->alias)).toUtf8().constData(),
                         nullptr, nullptr, nullptr);
        }
        sqlite3_close_v2(db);
    }
    attachments.clear(); // releases the side locks
    QFile::remove(scratch_ + QStringLiteral("-journal"));
    QFile::remove(scratch_);
    if (scratchLock_ >= 0)
        ::close(scratchLock_);
}

void Connection::harden()
{
    foreign = true;
    scratchPlaced_ = true; // nothing of ours goes beside a file from outside
    // SQLite's settings for a database file that may have been made to do harm: no writing
    // through its schema's back doors, no functions, views or triggers from its schema, cell
    // sizes checked, and limits that keep a crafted schema or row from taking time and memory.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1000000);
    sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, 100000);
    sqlite3_limit(db, SQLITE_LIMIT_COLUMN, 100);
    sqlite3_limit(db, SQLITE_LIMIT_EXPR_DEPTH, 100);
    sqlite3_limit(db, SQLITE_LIMIT_COMPOUND_SELECT, 3);
    sqlite3_limit(db, SQLITE_LIMIT_VDBE_OP, 25000);
    sqlite3_limit(db, SQLITE_LIMIT_FUNCTION_ARG, 8);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 1);
    sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 50);
    sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, 10);
    sqlite3_limit(db, SQLITE_LIMIT_TRIGGER_DEPTH, 10);
    exec(QStringLiteral("PRAGMA cell_size_check = ON"));
}

void Connection::setBusyTimeout(int ms)
{
    sqlite3_busy_timeout(db, ms);
}

void setBusyTimeoutAll(int ms)
{
    for (Connection *c : liveConnections())
        c->setBusyTimeout(ms);
}

Statement Connection::prepare(const QString &sql)
{
    if (const auto it = cache_.constFind(sql); it != cache_.cend())
        return Statement(*it);
    if (cache_.size() >= 200)
        flushCache();
    StatementPtr s = prepareOwned(sql);
    cache_.insert(sql, s);
    return Statement(std::move(s));
}

StatementPtr Connection::prepareOwned(const QString &sql)
{
    return prepareStatement(db, sql, SQLITE_PREPARE_PERSISTENT);
}

void Connection::flushCache()
{
    cache_.clear(); // statements still in use live on until their handles go
}

void Connection::exec(const QString &sql)
{
    stepToEnd(prepare(sql), sql);
}

Attachment *Connection::find(const QString &path) const
{
    for (const auto &a : attachments)
        if (a->path == path)
            return a.get();
    return nullptr;
}

Attachment *Connection::findAlias(const QString &alias) const
{
    for (const auto &a : attachments)
        if (a->alias.compare(alias, Qt::CaseInsensitive) == 0)
            return a.get();
    return nullptr;
}

Attachment *Connection::attach(const QString &path, bool exclusive, bool readOnly, bool create,
                               const QString &alias)
{
    if (Attachment *a = find(path)) {
        if (exclusive && !a->exclusive)
            raise(err::FileInUse, path); // already open shared in this workspace
        if (!alias.isEmpty() && a->alias.compare(alias, Qt::CaseInsensitive) != 0)
            raise(err::FileInUse, path);
        a->refs++;
        a->pendingDetach = false;
        return a;
    }
    if (inTransaction())
        raiseText(err::CannotOpen,
                  errorText(err::CannotOpen, path) +
                      QStringLiteral(" (a file cannot be opened inside a transaction)"));
    placeScratch(path);
    auto a = std::make_unique<Attachment>();
    a->conn = this;
    a->path = path;
    a->exclusive = exclusive;
    a->readOnly = readOnly;
    a->alias = alias.isEmpty() ? QStringLiteral("f%1").arg(nextAlias_++) : alias;
    a->aliasUtf8 = a->alias.toUtf8();

    switch (SideLock::acquire(path, exclusive, a->lock)) {
    case SideLock::Conflict:
        raise(exclusive ? err::FileInUse : err::CannotOpen, path);
    case SideLock::Acquired:
    case SideLock::Unavailable:
        break;
    }

    flushCache();
    epoch++;
    schemaSerial++;
    {
        Statement s(prepareOwned(QStringLiteral("ATTACH ?1 AS ?2")));
        bindValue(s, 1, uriFor(path, readOnly ? "ro" : (create ? "rwc" : "rw")));
        bindValue(s, 2, a->alias);
        stepToEnd(s, path);
    }
    Attachment *raw = a.get();
    attachments.push_back(std::move(a));
    raw->refs = 1;
    try {
        const QString q = quoteName(raw->alias);
        // Reading the schema tells a database from any other file.
        exec(QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(q));
        if (foreign) {
            // A file from outside is read whole once: damage shows now, as a damaged file,
            // rather than half-way through its use; and no memory map reaches into it.
            exec(QStringLiteral("PRAGMA %1.mmap_size = 0").arg(q));
            Statement s = prepare(QStringLiteral("PRAGMA %1.quick_check(1)").arg(q));
            const int rc = sqlite3_step(s);
            if (rc != SQLITE_ROW)
                fail(rc, path);
            if (columnValue(s, 0).toString() != QLatin1String("ok"))
                raise(err::Corrupt, path);
        } else {
            // The file's hot journal is rolled back now: leftovers of programs gone may go.
            removeLeftovers(QFileInfo(path).absoluteDir().filePath(kJournalFolder));
        }
        // A page cache that holds a large archive's indexes. Pages are read into it through the
        // file, not through a memory map (SQLite's default, kept on purpose): an archive opened
        // again finds its pages in the system's file cache either way, and reading them through a
        // map was measured slower (a first listing of 20,000 documents took 1.3 to 1.8 times as
        // long: a page fault for each page costs more than copying it), took the mapped pages into
        // the resident size, and would turn a read error (a network share gone, a medium
        // pulled out) into a signal that ends the program instead of an error code.
        exec(QStringLiteral("PRAGMA %1.cache_size = -32768").arg(q));
        if (!readOnly) {
            exec(QStringLiteral("PRAGMA %1.synchronous = FULL").arg(q));
            if (create)
                exec(QStringLiteral("PRAGMA %1.journal_mode = DELETE").arg(q));
        }
        if (exclusive) {
            // Keep every other program out: SQLite's exclusive locking mode, and the lock
            // taken now (a write for a writable file, a read for a read-only one).
            exec(QStringLiteral("PRAGMA %1.locking_mode = EXCLUSIVE").arg(q));
            if (readOnly) {
                exec(QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(q));
            } else {
                int version = 0;
                {
                    Statement s = prepare(QStringLiteral("PRAGMA %1.user_version").arg(q));
                    if (sqlite3_step(s) == SQLITE_ROW)
                        version = sqlite3_column_int(s, 0);
                }
                exec(QStringLiteral("PRAGMA %1.user_version = %2").arg(q).arg(version));
            }
        }
    } catch (const Error &e) {
        raw->refs = 0;
        detachNow(raw);
        if (e.Number() == err::UnrecognizedFormat || e.Number() == err::Corrupt)
            raise(e.Number(), path);
        if (e.Number() == err::Locked)
            raise(exclusive ? err::FileInUse : err::CannotOpen, path);
        throw;
    }
    return raw;
}

void Connection::release(Attachment *a)
{
    if (!a || --a->refs > 0)
        return;
    if (inTransaction()) {
        a->pendingDetach = true;
        return;
    }
    detachNow(a);
}

void Connection::detachNow(Attachment *a)
{
    flushCache();
    epoch++;
    schemaSerial++;
    if (a->exclusive) {
        // Give the file's lock back before it is detached.
        const QByteArray normal =
            QStringLiteral("PRAGMA %1.locking_mode = NORMAL").arg(quoteName(a->alias)).toUtf8();
        sqlite3_exec(db, normal.constData(), nullptr, nullptr, nullptr);
    }
    const QByteArray detach = QStringLiteral("DETACH %1").arg(quoteName(a->alias)).toUtf8();
    sqlite3_exec(db, detach.constData(), nullptr, nullptr, nullptr);
    for (auto it = attachments.begin(); it != attachments.end(); ++it) {
        if (it->get() == a) {
            attachments.erase(it);
            break;
        }
    }
}

bool Connection::clashes(const QString &path) const
{
    if (attachments.empty())
        return false;
    // Read the new file's table names with a connection of its own. A file that cannot be read
    // has none here: attaching it tells why.
    QStringList names;
    {
        KeepErrors keep;
        try {
            const DatabaseHandle probe =
                openHandle(uriFor(path, "ro"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
            Statement s(prepareStatement(probe.get(), userTablesSql(QString())));
            while (sqlite3_step(s) == SQLITE_ROW)
                names << columnValue(s, 0).toString();
        } catch (const Error &) {
            // No names: attaching the file tells why it cannot be read.
        }
    }
    for (const auto &a : attachments) {
        const QStringList existing = a->tableNames();
        for (const QString &n : names)
            for (const QString &e : existing)
                if (n.compare(e, Qt::CaseInsensitive) == 0)
                    return true;
    }
    return false;
}

// --- Transactions ---

void Connection::sync()
{
    while (applied < ws->level) {
        const int next = applied + 1;
        if (next == 1 && !editLock)
            // The write locks now, after the busy wait; or each file's lock as it is used.
            exec(ws->locks == TransactionLocks::AsUsed ? QStringLiteral("BEGIN DEFERRED")
                                                       : QStringLiteral("BEGIN IMMEDIATE"));
        else
            exec(QStringLiteral("SAVEPOINT vm%1").arg(next));
        applied = next;
    }
}

void Connection::commitLevel(int level)
{
    if (applied != level)
        return;
    if (level == 1 && !editLock) {
        exec(QStringLiteral("COMMIT")); // busy: throws, the transaction stays open
        applied = 0;
        txnSerial++;
        afterTransaction();
        return;
    }
    exec(QStringLiteral("RELEASE vm%1").arg(level));
    applied = level - 1;
    if (applied == 0 && editLock && editLockRelease)
        finishEditLock();
}

void Connection::rollbackLevel(int level)
{
    if (applied != level)
        return;
    if (sqlite3_get_autocommit(db)) {
        // SQLite already rolled the transaction back (after a failed write).
        applied = 0;
        editLock = false;
        editLockRelease = false;
        editLockUsers = 0;
        txnSerial++;
        afterTransaction();
        return;
    }
    if (level == 1 && !editLock) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        applied = 0;
        txnSerial++;
        afterTransaction();
        return;
    }
    const QByteArray undo = QStringLiteral("ROLLBACK TO vm%1; RELEASE vm%1").arg(level).toUtf8();
    sqlite3_exec(db, undo.constData(), nullptr, nullptr, nullptr);
    applied = level - 1;
    if (applied == 0 && editLock && editLockRelease)
        finishEditLock();
}

void Connection::finishEditLock()
{
    if (!editLock || applied > 0 || editLockUsers > 0)
        return;
    const int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // Another program keeps reading past the wait: nothing of the edit stays.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        editLock = false;
        editLockRelease = false;
        txnSerial++;
        ws->generation++;
        afterTransaction();
        raise(err::Locked);
    }
    editLock = false;
    editLockRelease = false;
    txnSerial++;
    afterTransaction();
}

void Connection::afterTransaction()
{
    if (inTransaction())
        return;
    std::vector<Attachment *> pending;
    for (auto &a : attachments)
        if (a->pendingDetach && a->refs <= 0)
            pending.push_back(a.get());
    for (Attachment *a : pending)
        detachNow(a);
}

// --- Errors ---

void raiseSqlite(sqlite3 *db, int rc, const QString &context)
{
    const int ext = sqlite3_extended_errcode(db);
    const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        raise(err::Locked);
    case SQLITE_CONSTRAINT: {
        const QString detail = msg.section(QStringLiteral(": "), 1);
        if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY)
            raise(err::DuplicateKey);
        if (ext == SQLITE_CONSTRAINT_NOTNULL)
            raise(err::RequiredField, detail.section(QLatin1Char('.'), -1));
        if (ext == SQLITE_CONSTRAINT_DATATYPE)
            raise(err::TypeMismatch);
        if (ext == SQLITE_CONSTRAINT_CHECK) {
            if (detail.startsWith(QLatin1String("width:")))
                raise(err::FieldTooSmall);
            if (detail.startsWith(QLatin1String("range:")))
                raise(err::NumericOverflow);
            if (detail.startsWith(QLatin1String("type:")))
                raise(err::TypeMismatch);
            raise(err::ValidationRule, detail);
        }
        raiseText(err::ValidationRule, msg);
    }
    case SQLITE_MISMATCH:
        raise(err::TypeMismatch);
    case SQLITE_READONLY:
        raise(err::ReadOnly);
    case SQLITE_FULL:
        raise(err::DiskFull);
    case SQLITE_IOERR:
        raise(err::DiskError);
    case SQLITE_NOMEM:
        raise(err::OutOfResources);
    case SQLITE_CANTOPEN:
        raise(err::CannotOpen, context);
    case SQLITE_NOTADB:
        raise(err::UnrecognizedFormat, context);
    case SQLITE_CORRUPT:
        raise(err::Corrupt, context);
    default:
        break;
    }
    if (msg.startsWith(QLatin1String("no such table: ")))
        raise(err::NoSuchTable, msg.mid(15).section(QLatin1Char('.'), -1));
    if (msg.startsWith(QLatin1String("no such column: ")))
        raiseText(err::TooFewParameters, errorText(err::TooFewParameters, QStringLiteral("1")) +
                                             QStringLiteral(" (%1)").arg(msg));
    if (msg.startsWith(QLatin1String("table ")) && msg.endsWith(QLatin1String("already exists")))
        raise(err::TableExists,
              msg.mid(6).section(QLatin1Char(' '), 0, 0).section(QLatin1Char('.'), -1));
    if (msg.startsWith(QLatin1String("index ")) && msg.endsWith(QLatin1String("already exists"))) {
        const QString name = msg.mid(6).section(QLatin1Char(' '), 0, 0);
        raise(err::IndexExists, name.section(QLatin1Char('$'), 0, 0) + QLatin1Char('\n') +
                                    name.section(QLatin1Char('$'), 1));
    }
    if (msg.startsWith(QLatin1String("no such index: ")))
        raise(err::NotAnIndex, msg.mid(15).section(QLatin1Char('$'), 1));
    if (msg.contains(QLatin1String("syntax error")) || msg.startsWith(QLatin1String("near ")))
        raiseText(err::SyntaxError,
                  errorText(err::SyntaxError, context.left(80)) + QStringLiteral(" (%1)").arg(msg));
    raiseText(3000, QStringLiteral("Reserved error (%1); %2").arg(rc).arg(msg));
}

void stepToEnd(sqlite3_stmt *s, const QString &context)
{
    for (;;) {
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE)
            return;
        if (rc != SQLITE_ROW)
            raiseSqlite(sqlite3_db_handle(s), rc, context);
    }
}

// --- The catalogue ---

void Attachment::invalidate()
{
    tables.clear();
    if (conn)
        conn->schemaSerial++;
}

std::shared_ptr<TableInfo> Attachment::table(const QString &name)
{
    const QString key = name.toLower();
    if (auto t = tables.value(key))
        return t;
    const QString q = quoteName(alias);
    auto info = std::make_shared<TableInfo>();
    {
        Statement s = conn->prepare(
            QStringLiteral("SELECT name, type FROM %1.sqlite_master WHERE type IN ('table','view') "
                           "AND name = ?1 COLLATE NOCASE")
                .arg(q));
        bindValue(s, 1, name);
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_ROW) {
            if (rc != SQLITE_DONE)
                conn->fail(rc);
            return nullptr; // not remembered: another program may make it
        }
        info->name = columnValue(s, 0).toString();
        info->isView = columnValue(s, 1).toString() == QLatin1String("view");
    }
    info->columns = std::make_shared<ColumnSet>();
    {
        Statement s = conn->prepare(
            QStringLiteral("SELECT name, type, \"notnull\" FROM pragma_table_info(?1, ?2)"));
        bindValue(s, 1, info->name);
        bindValue(s, 2, alias);
        QStringList select;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            ColumnInfo c;
            c.name = columnValue(s, 0).toString();
            c.decl = columnValue(s, 1).toString();
            const FieldKind k = fieldKindFromDecl(c.decl);
            c.type = k.type;
            c.size = k.size;
            c.required = sqlite3_column_int(s, 2) != 0;
            info->columns->add(c);
            select << quoteName(c.name);
        }
        // Another program's lock can stop the catalogue's read half way: no half catalogue.
        if (rc != SQLITE_DONE)
            conn->fail(rc);
        select << QStringLiteral("rowid");
        info->selectList = select.join(QLatin1Char(','));
    }
    if (!info->isView) {
        QList<QPair<QString, bool>> list;
        {
            Statement s = conn->prepare(
                QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list(?1, ?2) "
                               "ORDER BY seq DESC"));
            bindValue(s, 1, info->name);
            bindValue(s, 2, alias);
            int rc;
            while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
                const QString sqliteName = columnValue(s, 0).toString();
                const bool unique = sqlite3_column_int(s, 1) != 0;
                const QString origin = columnValue(s, 2).toString();
                IndexInfo ix;
                ix.sqliteName = sqliteName;
                ix.unique = unique;
                // "<table>$<index>"; a table renamed since keeps its indexes' names.
                const qsizetype dollar = sqliteName.indexOf(QLatin1Char('$'));
                if (dollar > 0)
                    ix.name = sqliteName.mid(dollar + 1);
                else if (origin == QLatin1String("pk"))
                    ix.name = QStringLiteral("PrimaryKey");
                else
                    ix.name = sqliteName;
                info->indexes.append(ix);
            }
            if (rc != SQLITE_DONE)
                conn->fail(rc);
        }
        for (IndexInfo &ix : info->indexes) {
            Statement s = conn->prepare(
                QStringLiteral("SELECT cid FROM pragma_index_info(?1, ?2) ORDER BY seqno"));
            bindValue(s, 1, ix.sqliteName);
            bindValue(s, 2, alias);
            int rc;
            while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
                const int cid = sqlite3_column_int(s, 0);
                if (cid < 0 || cid >= info->columns->cols.size()) {
                    ix.columns.clear();
                    break;
                }
                ix.columns.append(cid);
                if (!info->columns->cols[cid].required)
                    ix.nullable = true;
            }
            if (rc != SQLITE_DONE && rc != SQLITE_ROW)
                conn->fail(rc);
        }
        info->indexes.removeIf([](const IndexInfo &ix) { return ix.columns.isEmpty(); });
    }
    tables.insert(key, info);
    return info;
}

QStringList Attachment::tableNames()
{
    QStringList names;
    Statement s = conn->prepare(userTablesSql(quoteName(alias) + QLatin1Char('.')) +
                                QStringLiteral(" ORDER BY name"));
    while (sqlite3_step(s) == SQLITE_ROW)
        names << columnValue(s, 0).toString();
    return names;
}

// --- Values ---

QString dateText(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void bindValue(sqlite3_stmt *s, int index, const QVariant &v)
{
    // The common numbers first, read straight. A number can still be a typed null (what a
    // failed conversion leaves), which is bound as null below.
    const int type = v.typeId();
    const bool nullo = !v.isValid() || v.isNull();
    if (type == QMetaType::Int && !nullo) {
        sqlite3_bind_int(s, index, *static_cast<const int *>(v.constData()));
        return;
    }
    if (type == QMetaType::LongLong && !nullo) {
        sqlite3_bind_int64(s, index, *static_cast<const qlonglong *>(v.constData()));
        return;
    }
    if (nullo) {
        if (v.typeId() == QMetaType::QString) {
            sqlite3_bind_text(s, index, "", 0, SQLITE_STATIC);
            return;
        }
        if (v.typeId() == QMetaType::QByteArray) {
            sqlite3_bind_zeroblob(s, index, 0);
            return;
        }
        sqlite3_bind_null(s, index);
        return;
    }
    switch (type) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        sqlite3_bind_int(s, index, v.toInt());
        return;
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(s, index, v.toLongLong());
        return;
    case QMetaType::Bool:
        sqlite3_bind_int(s, index, v.toBool() ? 1 : 0);
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(s, index, v.toDouble());
        return;
    case QMetaType::QString: {
        // A short text (most of them) is made UTF-8 on the stack, which SQLite copies: no
        // buffer of its own to allocate and free for every value bound.
        const QString &str = *static_cast<const QString *>(v.constData());
        constexpr qsizetype kShort = 256;
        if (str.size() <= kShort) {
            char utf8[3 * kShort];
            QStringEncoder toUtf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
            const char *end = toUtf8.appendToBuffer(utf8, str);
            sqlite3_bind_text(s, index, utf8, int(end - utf8), SQLITE_TRANSIENT);
            return;
        }
        const QByteArray u = str.toUtf8();
        sqlite3_bind_text(s, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray &b = *static_cast<const QByteArray *>(v.constData());
        sqlite3_bind_blob(s, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDateTime:
        bindValue(s, index, dateText(v.toDateTime()));
        return;
    case QMetaType::QDate:
        bindValue(s, index, dateText(v.toDate().startOfDay()));
        return;
    case QMetaType::QTime:
        bindValue(s, index, v.toTime().toString(QStringLiteral("HH:mm:ss")));
        return;
    default:
        if (v.canConvert<QString>())
            bindValue(s, index, v.toString());
        else
            sqlite3_bind_null(s, index);
        return;
    }
}

QVariant columnValue(sqlite3_stmt *s, int col)
{
    switch (sqlite3_column_type(s, col)) {
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_column_int64(s, col);
        if (v >= INT_MIN && v <= INT_MAX)
            return QVariant(int(v));
        return QVariant(qlonglong(v));
    }
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(s, col));
    case SQLITE_TEXT: {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(s, col));
        return QVariant(QString::fromUtf8(t, sqlite3_column_bytes(s, col)));
    }
    case SQLITE_BLOB: {
        const auto *b = static_cast<const char *>(sqlite3_column_blob(s, col));
        const int n = sqlite3_column_bytes(s, col);
        return QVariant(n ? QByteArray(b, n) : QByteArray(""));
    }
    default:
        return QVariant();
    }
}

QVariant presentValue(const ColumnInfo &c, const QVariant &stored)
{
    if (!stored.isValid())
        return stored;
    switch (c.type) {
    case dbDate:
        if (stored.typeId() == QMetaType::QString) {
            const QString t = stored.toString();
            QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!dt.isValid())
                dt = QDateTime::fromString(t, Qt::ISODate);
            if (!dt.isValid()) {
                const QDate d = QDate::fromString(t, Qt::ISODate);
                if (d.isValid())
                    dt = d.startOfDay();
            }
            return dt.isValid() ? QVariant(dt) : stored;
        }
        return stored;
    case dbBoolean:
        if (stored.typeId() == QMetaType::Int || stored.typeId() == QMetaType::LongLong)
            return QVariant(stored.toLongLong() != 0);
        return stored;
    default:
        return stored;
    }
}

namespace
{

[[noreturn]] void conversionError()
{
    raise(err::ConversionError);
}

// The characters of a text as SQLite's length() counts them in its UTF-8 form: a pair of
// surrogates is one character, and so is a surrogate without its partner (stored as U+FFFD).
qsizetype characterCount(QStringView s)
{
    qsizetype n = s.size();
    for (qsizetype i = 1; i < s.size(); ++i)
        if (s[i].isLowSurrogate() && s[i - 1].isHighSurrogate())
            --n;
    return n;
}

// A number from a text as the program types it: blanks around it, '.' or the desktop locale's
// decimal separator.
double parseNumber(const QString &text, bool &ok)
{
    const QString t = text.trimmed();
    double v = t.toDouble(&ok);
    if (!ok)
        v = QLocale::system().toDouble(t, &ok);
    return v;
}

qint64 toInteger(const QVariant &v, qint64 lo, qint64 hi)
{
    double d = 0;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? -1 : 0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: {
        const qint64 n = v.toLongLong();
        if (n < lo || n > hi)
            raise(err::NumericOverflow);
        return n;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        d = v.toDouble();
        break;
    case QMetaType::QString: {
        bool ok = false;
        d = parseNumber(v.toString(), ok);
        if (!ok)
            conversionError();
        break;
    }
    default: {
        bool ok = false;
        d = v.toDouble(&ok);
        if (!ok)
            conversionError();
    }
    }
    if (!std::isfinite(d))
        raise(err::NumericOverflow);
    const double r = std::nearbyint(d); // halves to even, as the program's conversions do
    if (r < double(lo) || r > double(hi))
        raise(err::NumericOverflow);
    return qint64(r);
}

} // namespace

QVariant storeValue(const ColumnInfo &c, const QVariant &v)
{
    // The common cases first: a text that fits, a number in range.
    if (v.typeId() == QMetaType::QString &&
        (c.type == dbMemo || c.type == 0 ||
         (c.type == dbText && static_cast<const QString *>(v.constData())->size() <= c.size)))
        return v;
    if (v.typeId() == QMetaType::Int && (c.type == dbLong || c.type == dbBigInt || c.type == 0))
        return v;
    if (!v.isValid() ||
        (v.isNull() && v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QByteArray))
        return QVariant();
    switch (c.type) {
    case dbText:
    case dbMemo: {
        QString s;
        if (v.typeId() == QMetaType::QDateTime)
            s = dateText(v.toDateTime());
        else if (v.typeId() == QMetaType::Bool)
            s = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        else if (v.typeId() == QMetaType::QByteArray)
            s = QString::fromUtf8(v.toByteArray());
        else
            s = v.toString();
        if (c.type == dbText && s.size() > c.size && characterCount(s) > c.size)
            raise(err::FieldTooSmall);
        return QVariant(s);
    }
    case dbLong:
        return QVariant(int(toInteger(v, -2147483648LL, 2147483647LL)));
    case dbInteger:
        return QVariant(int(toInteger(v, -32768, 32767)));
    case dbByte:
        return QVariant(int(toInteger(v, 0, 255)));
    case dbBigInt: {
        const qint64 n =
            toInteger(v, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
        if (n >= INT_MIN && n <= INT_MAX)
            return QVariant(int(n));
        return QVariant(qlonglong(n));
    }
    case dbDouble:
    case dbSingle:
    case dbCurrency: {
        if (v.typeId() == QMetaType::Bool)
            return QVariant(v.toBool() ? -1.0 : 0.0);
        bool ok = false;
        const double d =
            v.typeId() == QMetaType::QString ? parseNumber(v.toString(), ok) : v.toDouble(&ok);
        if (!ok)
            conversionError();
        return QVariant(d);
    }
    case dbBoolean: {
        if (v.typeId() == QMetaType::QString) {
            const QString t = v.toString().trimmed();
            if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                return QVariant(1);
            if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                return QVariant(0);
            bool ok = false;
            const double d = parseNumber(t, ok);
            if (!ok)
                conversionError();
            return QVariant(d != 0 ? 1 : 0);
        }
        return QVariant(v.toBool() ? 1 : 0);
    }
    case dbDate: {
        QDateTime dt;
        if (v.typeId() == QMetaType::QDateTime)
            dt = v.toDateTime();
        else if (v.typeId() == QMetaType::QDate)
            dt = v.toDate().startOfDay();
        else if (v.typeId() == QMetaType::QString) {
            const QString t = v.toString().trimmed();
            dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!dt.isValid())
                dt = QDateTime::fromString(t, Qt::ISODate);
            if (!dt.isValid()) {
                const QDate d = QDate::fromString(t, Qt::ISODate);
                if (d.isValid())
                    dt = d.startOfDay();
            }
        }
        if (!dt.isValid())
            conversionError();
        return QVariant(dateText(dt));
    }
    case dbLongBinary:
        if (v.typeId() == QMetaType::QByteArray)
            return v;
        if (v.typeId() == QMetaType::QString)
            return QVariant(v.toString().toUtf8());
        conversionError();
    default:
        if (v.typeId() == QMetaType::QDateTime)
            return QVariant(dateText(v.toDateTime()));
        if (v.typeId() == QMetaType::QDate)
            return QVariant(dateText(v.toDate().startOfDay()));
        if (v.typeId() == QMetaType::Bool)
            return QVariant(v.toBool() ? 1 : 0);
        return v;
    }
}

} // namespace db::detail
