/*
 * Opens, creates and compacts databases and runs the workspace's nested transactions. A path that
 * names a server goes to the server's functions; otherwise it is resolved to a real file and
 * attached to a SQLite connection, the workspace's shared one where possible, else a private one.
 * A workspace keeps one transaction level for its connections and server sessions together, and
 * commit, rollback and close take them along level by level. DBEngine's own OpenDatabase and
 * CreateDatabase work on workspace 0, which is made on demand.
 */
#include "platform/db/Internal.h"
#include "platform/db/Log.h"
#include "platform/db/PgSession.h"
#include "platform/db/ServerName.h"
#include "platform/db/Servers.h"
#include "platform/db/SqlText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace db
{

namespace detail
{

namespace
{
int g_busyTimeout = DBEngine::kDefaultBusyTimeout;
std::shared_ptr<WorkspaceImpl> &defaultWorkspace()
{
    static std::shared_ptr<WorkspaceImpl> ws;
    return ws;
}
} // namespace

int currentBusyTimeout()
{
    return g_busyTimeout;
}

// Finds a path whatever the case of its letters: if it does not exist as given, it is walked from
// the root one part at a time. With /data/Sales.db on disk, /Data/sales.db finds `data`, then
// `Sales.db`. Empty when some part matches nothing.
QString resolveExisting(const QString &path)
{
    const QFileInfo fi(path);
    if (fi.exists())
        return fi.canonicalFilePath();
    const QString abs = QDir::cleanPath(fi.absoluteFilePath());
    const QStringList parts = abs.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = QStringLiteral("/");
    for (const QString &part : parts) {
        const QString exact = QDir(current).filePath(part);
        if (QFileInfo::exists(exact)) {
            current = exact;
            continue;
        }
        const QStringList entries = QDir(current).entryList(QDir::AllEntries | QDir::Hidden |
                                                            QDir::System | QDir::NoDotAndDotDot);
        QString match;
        for (const QString &e : entries)
            if (e.compare(part, Qt::CaseInsensitive) == 0) {
                match = e;
                break;
            }
        if (match.isEmpty())
            return QString();
        current = QDir(current).filePath(match);
    }
    // The canonical path gives one file one spelling, also through symbolic links; connections
    // look files up by it.
    return QFileInfo(current).canonicalFilePath();
}

// Returns a path or raises, and tells the cases apart: a folder gives CannotOpen, a missing file
// FileNotFound, and a file whose folder is missing InvalidPath, naming the folder.
QString requireExisting(const QString &path)
{
    const QString found = resolveExisting(path);
    if (!found.isEmpty()) {
        if (QFileInfo(found).isDir())
            raise(err::CannotOpen, path);
        return found;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (resolveExisting(folder).isEmpty())
        raise(err::InvalidPath, folder);
    raise(err::FileNotFound, path);
}

// --- WorkspaceImpl ---

WorkspaceImpl::~WorkspaceImpl()
{
    try {
        close();
    } catch (...) {
        // A destructor throws nothing: the log keeps it.
        logFailure("closing a workspace no longer referred to");
    }
}

void WorkspaceImpl::checkOpen() const
{
    if (closed)
        raise(err::ObjectInvalid);
}

Connection &WorkspaceImpl::sharedConnection()
{
    if (!shared)
        shared = std::make_unique<Connection>(this);
    return *shared;
}

Connection &WorkspaceImpl::newPrivateConnection()
{
    privates.push_back(std::make_unique<Connection>(this));
    return *privates.back();
}

void WorkspaceImpl::dropConnectionIfUnused(Connection *c)
{
    // The shared connection stays until the workspace closes, and a private one as long as it has
    // a file attached or a transaction running. `c` dangles after the erase.
    if (!c || c == shared.get() || !c->attachments.empty() || c->inTransaction())
        return;
    for (auto it = privates.begin(); it != privates.end(); ++it)
        if (it->get() == c) {
            privates.erase(it);
            return;
        }
}

QList<Connection *> WorkspaceImpl::connections() const
{
    // A list of its own, so callers may drop connections while they go through it.
    QList<Connection *> list;
    if (shared)
        list << shared.get();
    for (const auto &p : privates)
        list << p.get();
    return list;
}

// Only counts: no connection or server is touched here. The outermost call sets `locks` for the
// whole nest; begin(A) then begin(B) leaves level 2 with A.
void WorkspaceImpl::begin(TransactionLocks kind)
{
    checkOpen();
    if (level == 0)
        locks = kind;
    level++;
}

void WorkspaceImpl::commit()
{
    checkOpen();
    if (level == 0)
        raise(err::NoTransaction);
    // Level 2 is committed as 2 and then becomes 1. The level falls only after all have committed,
    // so a throw leaves it as it was.
    for (Connection *c : connections())
        c->commitLevel(level);
    for (const auto &s : servers)
        s->commitLevel(level);
    level--;
    // Connections whose last file was released during the transaction were kept for its sake and
    // can go now.
    if (level == 0) {
        for (Connection *c : connections())
            dropConnectionIfUnused(c);
        dropUnusedServers();
    }
}

void WorkspaceImpl::rollback()
{
    checkOpen();
    if (level == 0)
        raise(err::NoTransaction);
    for (Connection *c : connections())
        c->rollbackLevel(level);
    for (const auto &s : servers)
        s->rollbackLevel(level);
    level--;
    // Rises with a rollback or a close but not with a commit: a changed number says that earlier
    // writes may have been undone.
    generation++;
    if (level == 0) {
        for (Connection *c : connections())
            dropConnectionIfUnused(c);
        dropUnusedServers();
    }
}

void WorkspaceImpl::close()
{
    if (closed)
        return;
    while (level > 0) {
        for (Connection *c : connections())
            c->rollbackLevel(level);
        for (const auto &s : servers) {
            try {
                s->rollbackLevel(level);
            } catch (...) {
                // The session ends below, and its transaction with it on the server.
                logFailure("rolling a server's transaction back as its workspace closes");
            }
        }
        level--;
    }
    generation++;
    // Databases close before the connections go, since they point into them through `conn` and
    // `att`. `closed` is set last so that the workspace still counts as open meanwhile.
    const auto dbs = databases;
    for (const auto &w : dbs)
        if (auto d = w.lock())
            d->close();
    databases.clear();
    privates.clear();
    shared.reset();
    servers.clear();
    closed = true;
}

} // namespace detail

using namespace detail;

// --- Workspace ---

namespace
{

// The object behind a database handle, for a file just attached to `conn`.
std::shared_ptr<DatabaseImpl> newDatabase(WorkspaceImpl &ws,
                                          const std::shared_ptr<WorkspaceImpl> &handle,
                                          Connection *conn, Attachment *att, const QString &file,
                                          bool exclusive, bool readOnly)
{
    auto d = std::make_shared<DatabaseImpl>();
    d->ws = handle;
    d->engine = sqliteDatabaseEngine(*d);
    d->conn = conn;
    d->att = att;
    d->path = file;
    d->exclusive = exclusive;
    d->readOnly = readOnly;
    // The workspace holds the database weakly while the database holds its workspace strongly: the
    // workspace outlives its databases, and dropping the last reference closes a database.
    ws.databases.append(d);
    return d;
}

} // namespace

WorkspaceImpl &Workspace::impl() const
{
    if (!d_)
        raise(err::ObjectNotSet);
    d_->checkOpen();
    return *d_;
}

Database Workspace::OpenDatabase(const QString &path, bool exclusive, bool readOnly,
                                 const QString &connect)
{
    WorkspaceImpl &ws = impl();
    if (ServerName server; serverNameOf(path, &server)) {
        auto d = openServerDatabase(ws, d_, server, path, exclusive, readOnly, false);
        d->connect = connect;
        d->loadLinks();
        return Database(d);
    }
    const QString file = requireExisting(path);
    Connection *conn = &ws.sharedConnection();
    // A file already attached is used again, even within a transaction. A new one goes to a
    // private connection when the shared one is in a transaction or clashes() objects to the file.
    if (!conn->find(file) && (conn->inTransaction() || conn->clashes(file)))
        conn = &ws.newPrivateConnection();
    Attachment *att = nullptr;
    try {
        att = conn->attach(file, exclusive, readOnly, false);
    } catch (...) {
        ws.dropConnectionIfUnused(conn);
        throw;
    }
    auto d = newDatabase(ws, d_, conn, att, file, exclusive, readOnly);
    d->connect = connect;
    // If this throws, `d` is the last reference and its destructor closes the database again.
    d->loadLinks();
    return Database(d);
}

Database Workspace::OpenForeignDatabase(const QString &path, bool exclusive)
{
    WorkspaceImpl &ws = impl();
    const QString file = requireExisting(path);
    // Takes a new connection even when the shared one is free, so harden() acts on no other
    // database's connection. It runs before attach(), so it is done when the file is first read,
    // and the file is opened read-only whatever `exclusive` says.
    Connection *conn = &ws.newPrivateConnection();
    Attachment *att = nullptr;
    try {
        conn->harden();
        att = conn->attach(file, exclusive, true, false);
    } catch (...) {
        ws.dropConnectionIfUnused(conn);
        throw;
    }
    // Its stored links are not loaded.
    return Database(newDatabase(ws, d_, conn, att, file, exclusive, true));
}

Database Workspace::CreateDatabase(const QString &path)
{
    WorkspaceImpl &ws = impl();
    // A server link names a file's schema on the server: creating the file makes the schema.
    if (ServerName server; serverNameOf(path, &server))
        return Database(openServerDatabase(ws, d_, server, path, false, false, true));
    const QFileInfo fi(path);
    // Letter case does not make a new name: with `sales.db` there, creating `Sales.db` raises.
    if (!resolveExisting(path).isEmpty())
        raise(err::DatabaseExists);
    const QString folder = resolveExisting(fi.absolutePath());
    if (folder.isEmpty())
        raise(err::InvalidPath, fi.absolutePath());
    const QString file = QDir(folder).filePath(fi.fileName());
    Connection *conn = &ws.sharedConnection();
    if (conn->inTransaction())
        conn = &ws.newPrivateConnection();
    Attachment *att = conn->attach(file, false, false, true);
    try {
        // Writing the header makes the file a database at once.
        conn->exec(QStringLiteral("PRAGMA %1.user_version = 0").arg(quoteName(att->alias)));
    } catch (...) {
        // Released first, then removed: no half-made file stays behind to raise DatabaseExists
        // next time.
        conn->release(att);
        QFile::remove(file);
        throw;
    }
    auto d = std::make_shared<DatabaseImpl>();
    d->ws = d_;
    d->engine = sqliteDatabaseEngine(*d);
    d->conn = conn;
    d->att = att;
    // Only now does the file exist and have a canonical path. The attachment takes it too, so that
    // a later OpenDatabase, which searches by canonical path, can match it.
    d->path = QFileInfo(file).canonicalFilePath();
    att->path = d->path;
    ws.databases.append(d);
    return Database(d);
}

void Workspace::BeginTrans(TransactionLocks locks)
{
    impl().begin(locks);
}

void Workspace::CommitTrans()
{
    impl().commit();
}

void Workspace::Rollback()
{
    impl().rollback();
}

int Workspace::TransactionLevel() const
{
    return impl().level;
}

void Workspace::Close()
{
    if (!d_)
        raise(err::ObjectNotSet);
    d_->close();
}

QList<Database> Workspace::Databases() const
{
    QList<Database> list;
    for (const auto &w : impl().databases)
        if (auto d = w.lock(); d && !d->closed)
            list << Database(d);
    return list;
}

// --- DBEngine ---

Workspace DBEngine::Workspaces(int index)
{
    if (index != 0)
        raise(err::ItemNotFound);
    auto &ws = defaultWorkspace();
    // A closed default workspace is replaced by a new one, so opening works again after Close;
    // handles to the old one stay invalid.
    if (!ws || ws->closed)
        ws = std::make_shared<WorkspaceImpl>();
    return Workspace(ws);
}

Workspace DBEngine::CreateWorkspace()
{
    return Workspace(std::make_shared<WorkspaceImpl>());
}

Database DBEngine::OpenDatabase(const QString &path, bool exclusive, bool readOnly,
                                const QString &connect)
{
    return Workspaces(0).OpenDatabase(path, exclusive, readOnly, connect);
}

Database DBEngine::CreateDatabase(const QString &path)
{
    return Workspaces(0).CreateDatabase(path);
}

namespace
{

qint64 countRows(sqlite3 *db, const QString &table)
{
    Statement s(
        prepareStatement(db, QStringLiteral("SELECT count(*) FROM %1").arg(quoteName(table))));
    // -1 marks a count that failed; no real count equals it.
    return sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
}

// Copies the database `src` into the new file `dst` (removed again when anything fails) and
// checks the copy: sound, and every table with as many rows as the original.
void copyDatabase(const QString &src, const QString &dst, const QString &source,
                  const QString &target)
{
    const DatabaseHandle in = openHandle(src, SQLITE_OPEN_READONLY);
    QStringList tables;
    {
        // Reading the schema tells a database from any other file.
        Statement s(prepareStatement(
            in.get(), QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"), 0,
            source));
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            tables << columnValue(s, 0).toString();
        // Any end but SQLITE_DONE is a failure, so a half-read list of tables is never used for
        // the check below.
        if (rc != SQLITE_DONE)
            raiseSqlite(in.get(), rc, source);
    }
    // Armed only after the source proved readable. A throw from here on deletes the copy, the one
    // for a failed check included.
    auto removeCopy = qScopeGuard([&] { QFile::remove(dst); });
    {
        // VACUUM INTO writes the live content without free pages, and needs a target that is
        // absent or empty; CompactDatabase has checked for that.
        Statement s(prepareStatement(in.get(), QStringLiteral("VACUUM INTO ?1")));
        const QByteArray to = QFile::encodeName(dst);
        sqlite3_bind_text(s, 1, to.constData(), int(to.size()), SQLITE_TRANSIENT);
        stepToEnd(s, source);
    }
    QString problem;
    {
        const DatabaseHandle out = openHandle(dst, SQLITE_OPEN_READONLY);
        {
            Statement s(prepareStatement(out.get(), QStringLiteral("PRAGMA integrity_check")));
            if (sqlite3_step(s) != SQLITE_ROW ||
                qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)), "ok") != 0)
                problem = QStringLiteral("integrity check failed");
        }
        for (const QString &t : std::as_const(tables)) {
            if (problem.isEmpty() && countRows(in.get(), t) != countRows(out.get(), t))
                problem = QStringLiteral("rows of %1 differ").arg(t);
        }
    }
    if (!problem.isEmpty())
        raiseText(err::Corrupt,
                  errorText(err::Corrupt, target) + QStringLiteral(" (%1)").arg(problem));
    removeCopy.dismiss();
}

} // namespace

void DBEngine::CompactDatabase(const QString &source, const QString &target, const QString &)
{
    // A file on a server is compacted where it lies, by the server; there is no copy to make.
    if (ServerName server; serverNameOf(source, &server)) {
        if (!resolveExisting(target).isEmpty())
            raise(err::DatabaseExists);
        pgCompact(server, source.startsWith(QLatin1String("PGSQL;"), Qt::CaseInsensitive)
                              ? QString()
                              : QFileInfo(source).absoluteFilePath());
        // The target is a link to the same schema, so a caller that puts the "copy" in place
        // keeps the file.
        if (!source.startsWith(QLatin1String("PGSQL;"), Qt::CaseInsensitive)) {
            // The target must lead to the same schema from another path: the file is cleared and
            // the schema written out, taken from `server`, which still has its file.
            ServerName same = server;
            same.file.clear();
            same.schema_ = server.schema();
            WriteServerLink(target, same.toString());
        }
        return;
    }
    const QString src = requireExisting(source);
    if (!resolveExisting(target).isEmpty())
        raise(err::DatabaseExists);
    const QFileInfo ti(target);
    const QString folder = resolveExisting(ti.absolutePath());
    if (folder.isEmpty())
        raise(err::InvalidPath, ti.absolutePath());
    const QString dst = QDir(folder).filePath(ti.fileName());

    // Nobody may have the database open while it is copied.
    std::unique_ptr<SideLock> lock;
    // Held in `lock` until the function returns or throws, so it covers the copy and its checks.
    if (SideLock::acquire(src, true, lock) == SideLock::Conflict)
        raise(err::FileInUse, source);
    try {
        copyDatabase(src, dst, source, target);
    } catch (const Error &e) {
        // Another program's lock on the file: it is in use.
        if (e.Number() == err::Locked)
            raise(err::FileInUse, source);
        throw;
    }
}

QString DBEngine::Version()
{
    return QString::fromLatin1(sqlite3_libversion());
}

const ErrorCollection &DBEngine::Errors()
{
    return engineErrors();
}

void DBEngine::Idle(int) {}

void DBEngine::setBusyTimeout(int milliseconds)
{
    // A negative time counts as 0. The value is kept for currentBusyTimeout() and also handed on
    // at once by the two calls below.
    g_busyTimeout = qMax(0, milliseconds);
    setBusyTimeoutAll(g_busyTimeout);
    setServerLockTimeoutAll(g_busyTimeout);
}

int DBEngine::busyTimeout()
{
    return g_busyTimeout;
}

} // namespace db
