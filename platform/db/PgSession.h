// The server engine behind the layer's objects: one session (a libpq connection) per server and
// workspace, the statements it runs, its transaction levels, and what the layer knows of the
// tables in each schema. ENGINES.md tells how it sits beside SQLite's connection.
#pragma once

#include "platform/db/Internal.h"
#include "platform/db/ServerName.h"
#include "platform/db/Servers.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;
typedef unsigned int Oid;

namespace db::detail
{

// A statement's result as the layer keeps values (SQLite's storage forms: int or qlonglong,
// double, QString, QByteArray, dates as text, invalid for Null).
struct PgRows {
    QStringList names;
    QVector<unsigned> types;   // the columns' type oids
    QVector<unsigned> tables;  // the table each column comes from (0: an expression)
    QVector<int> tableColumns; // ... and its attribute number there
    QList<QVector<QVariant>> rows;
    qint64 affected = 0; // rows written by an INSERT, UPDATE or DELETE
};

// Connects to `server` as `trust` says (TLS, the root certificate), refusing a server that asks
// for the password in clear over a connection without TLS before libpq can answer it (3029).
// Waits at most `waitMs` for the server (0: one try). Throws 3151 when the server cannot be
// reached (or is starting or stopping, or closes the connection before it answers), 3051 with the
// server's message when it refuses the connection (no such role or database, a wrong or missing
// password, no CONNECT).
PGconn *connectServer(const ServerName &server, const ServerTrust &trust, int waitMs);
// For tests: called, when set, with the socket of a connection being made right before each of
// libpq's reads of the server's reply, after the layer's own look at it. Returns the call it
// replaces.
using BeforeConnectRead = std::function<void(int socket)>;
BeforeConnectRead setBeforeConnectRead(BeforeConnectRead call);
// The check the program installed, asked for `server` reached through `link`; 3032 when it
// refuses the server.
ServerTrust checkServer(const ServerName &server, const QString &link);

// A session's process on the server: its id, the server's time at the session's first statement
// (the process started no later), and the time the server itself started. The server's start
// tells it from a process of the same id on another server that a pooler or a failover puts
// behind the same address, or on the same server after a restart.
struct ServerProcess {
    int pid = 0;
    qint64 since = 0;       // microseconds since the epoch, by the server's clock
    qint64 serverStart = 0; // pg_postmaster_start_time, likewise
};
// Ends `process` where the server that `conn` reaches still has it: the same server (started at
// the same time), a process of that id started no later than `since`. Waits up to `waitMs` for it
// to end (a server older than 14 does not wait). Logs what came of it; true when it was ended.
bool endServerProcess(PGconn *conn, const ServerProcess &process, int waitMs);

// How long the server lets a session of the program sit idle inside a transaction before it
// ends it and its locks: far longer than the program ever pauses inside one (it never holds one
// while the user is asked anything), so only a session whose program is gone or stuck meets it.
constexpr int kIdleInTransactionMs = 10 * 60 * 1000;

class PgSession
{
public:
    // The session works as the user who logged in; a change of an archive's structure takes the
    // role that owns it for its own statements alone (ActingRole).
    PgSession(WorkspaceImpl *ws, const ServerName &server, const ServerTrust &trust);
    ~PgSession();
    PgSession(const PgSession &) = delete;
    PgSession &operator=(const PgSession &) = delete;

    bool sameServer(const ServerName &n) const;

    // Runs one statement with `params` bound to $1... (values as the layer keeps them, untyped:
    // the server infers each one's type from its place). `site` tells the lock errors apart.
    // Inside a transaction a failing statement is undone alone, the transaction goes on.
    PgRows run(const QString &sql, const QVariantList &params = {},
               ServerSite site = ServerSite::Statement, const QString &context = QString());
    // A read the layer wrote itself (a row by its key, the catalogue), which fails only with
    // the connection: run without a savepoint of its own.
    PgRows read(const QString &sql, const QVariantList &params = {});
    void exec(const QString &sql) { run(sql); }
    // A read of the server's catalogue that looks names up in pg_catalog alone, whatever schemas
    // the session has open, so no function or operator another role made there is reached: in
    // a transaction (or a savepoint) of its own whose search path is pg_catalog's.
    PgRows readInCatalogue(const QString &sql, const QVariantList &params = {});
    // A statement that begins or ends a transaction or a savepoint, run as it stands.
    void control(const char *sql);
    void control(const QString &sql) { control(sql.toUtf8().constData()); }
    // The columns a query gives (names, types, the tables they come from), without running it.
    PgRows describe(const QString &sql, int paramCount);

    // Transaction levels of the workspace, applied when a statement needs them.
    void sync();
    void commitLevel(int level);
    void rollbackLevel(int level);
    bool inTransaction() const { return applied > 0 || editLock; }
    // A transaction of a pessimistic edit outside the workspace's transactions.
    void beginEditLock();
    void endEditLock();

    void setLockTimeout(int ms);

    // A connection the server dropped is made again here, outside a transaction (waiting at
    // most the lock wait for the server), first ending the old session where the server still
    // has it (a dropped network), with everything the session had: the lock wait, the
    // group role, the schemas open, the advisory locks it held, the links' views, and a lost
    // work schema of a database made afresh at every opening. Inside a transaction a dropped
    // connection fails the statement (3151); the transaction is gone with it, and the next
    // statement after its rollback connects again. Every statement calls it first: outside a
    // transaction it costs one look at the socket.
    void ensureConnected();
    // True once the connection is known to be gone (until it is made again).
    bool lost() const;
    // The server said it ends the connection (a FATAL message outside a result).
    void saidGoodbye() { lost_ = true; }

    // Advisory locks of the session (a file open, a table denied to writers), by a space and a
    // key: taken now (false when another session's lock is in the way), counted, and taken
    // again after the connection is made again.
    bool takeLock(const char *space, const QString &key, bool exclusive);
    void dropLock(const char *space, const QString &key, bool exclusive);

    // The catalogue of schema `schema`.
    std::shared_ptr<TableInfo> table(const QString &schema, const QString &name);
    QStringList tableNames(const QString &schema);
    void invalidate();
    // The layer's column for a result column that comes from a table.
    const ColumnInfo *columnOf(unsigned tableOid, int attnum);
    // A table's schema, name and catalogue by its oid.
    struct TableOf {
        QString schema;
        std::shared_ptr<TableInfo> info;
    };
    TableOf tableOf(unsigned tableOid);

    // Schemas open in the session, in the order they were opened: a plain table name finds its
    // table in the first that has it, as attached files do on SQLite.
    void addSchema(const QString &schema);
    void removeSchema(const QString &schema);
    bool hasSchemas() const { return !schemas_.isEmpty(); }

    // Links: the temporary view named after a link stands for its source table (`schema`.
    // `source`) wherever the layer asks which table a result's column comes from.
    void addLinkView(const QString &name, const QString &schema, const QString &source);
    void removeLinkView(const QString &name);
    bool hasLinkView(const QString &name) const
    {
        return linkViews_.contains(serverIdentifier(name));
    }

    [[noreturn]] void fail(const QString &context = QString());
    // Raises the layer's error for a failed result, marking the connection lost when it is.
    [[noreturn]] void failWith(const PGresult *r, ServerSite site, const QString &context);

    WorkspaceImpl *ws = nullptr;
    ServerName server;
    PGconn *conn = nullptr;
    int applied = 0;
    bool editLock = false;
    int editLockUsers = 0;
    quint64 changes = 0; // counts the statements that wrote (a table-type row is read again)
    // What the server said of the last statement of the session that failed (failWith): its code
    // (SQLSTATE) and its primary message, both empty when it said nothing. A caller that reads
    // it after a failure empties it before the statements it reads it for.
    struct Refusal {
        QByteArray state;
        QString message;
    } refused;

private:
    ServerTrust trust_;
    bool lost_ = false;
    bool reconnecting_ = false;
    // The server's process of the session: the session a reconnection replaces is ended by it
    // (endPrevious).
    ServerProcess process_;
    void connect(int waitMs);
    void endPrevious();
    void reconnect();
    // 3024 for the file whose schema `schema` the server lacks, named by its link when open.
    [[noreturn]] void raiseFileMissing(const QString &schema);
    // The commit of the outermost level. A transaction that changed anything writes, in the
    // round trip that reads its id before the COMMIT, a proof of its own: the session's row of
    // kind 'P' (keyed by the session's random key) in the catalogue of a schema open, made to
    // hold a random token of the commit. A reply lost on the way is settled by that row: holding
    // the token, the commit went through; not holding it once the server's record says the
    // transaction is no longer in progress, it did not (3151); not read, or no proof written,
    // not known (3146) unless the record says aborted (3151).
    struct Proof {
        QString schema; // whose catalogue holds it
        QString token;  // empty: none written
    };
    QString proofKey_;
    QSet<QString> swept_;   // schemas where the session's proof has swept the old ones away
    QSet<QString> noProof_; // schemas whose catalogue cannot take a proof in this session
    QString proofSchema() const;
    void commitTop();
    void settle(qint64 xid, const Proof &proof);
    struct HeldLock {
        QByteArray space;
        QString key;
        bool exclusive = false;
        int count = 0;
    };
    QList<HeldLock> locks_;
    struct Known {
        QHash<QString, std::shared_ptr<TableInfo>> tables; // by lower-case name
        QString catalogue; // the schema's catalogue table, or an empty stand-in
    };
    QHash<QString, Known> catalogue_; // by schema
    QHash<unsigned, TableOf> byOid_;
    QHash<unsigned, QHash<int, int>> attnumToColumn_; // table oid -> attnum -> column
    QStringList schemas_;
    struct LinkSource {
        QString schema;
        QString source;
    };
    QHash<QString, LinkSource> linkViews_; // by the view's name on the server
    PgRows runGuarded(const QString &sql, const QVariantList &params, ServerSite site,
                      const QString &context, bool guard);
    void applySearchPath();

    // Statements prepared by the session, by their text: a text met a second time is prepared
    // under a name of its own (never used again in the session, so forgetting one is always
    // safe) and run by that name from then on, parsed and planned once. At most kMostPrepared
    // are kept, the least recently used given up; a text the server cannot type without its
    // values is never prepared. Forgotten when the schemas change (data definition, links,
    // the schemas open); a new session has none.
    static constexpr int kMostPrepared = 256;
    static constexpr int kMostSeen = 1024;
    struct Prepared {
        QByteArray name; // empty while met once
        quint64 lastUse = 0;
        bool never = false; // its parameters need types from their values
    };
    QHash<QByteArray, Prepared> prepared_;
    int preparedCount_ = 0;
    quint64 preparedSerial_ = 0;
    quint64 useTick_ = 0;
    QList<QByteArray> unused_; // names given up, to be deallocated on the server
    Prepared *preparedFor(const QByteArray &text);
    void giveUpOldest();
    void deallocateUnused();
    void forgetPrepared();
    // Sends `text` (by its prepared name when it has one, prepared first when `prepare`) under
    // the statement's savepoint when `guarded`, in one round trip; the statement's result, or
    // the first that failed; `madePrepared`: the preparation asked for went through.
    PGresult *send(const QByteArray &text, const QByteArray &name, bool prepare, int n,
                   const Oid *types, const char *const *values, const int *lengths,
                   const int *formats, bool guarded, bool *madePrepared);
};

// Runs the statements `body` runs on `s` as one: all of them or none (a transaction, or a
// savepoint inside one).
void runAsOne(PgSession &s, const std::function<void()> &body);

// Who changes the structure of an archive on a server (ServerArchive.cpp).
// The role a change of the structure of schema `schema` runs as: empty for the session's own
// user (its own schema, a superuser, a schema that is not there); the archive's owner role (or,
// in an archive of an earlier version, its group) for a user who holds it. Throws NotPermitted,
// naming the role and who holds it, for a user who does not, before anything changes.
QString structureRole(PgSession &s, const QString &schema);
// The role a new file's schema is made as: empty for a program's own work schema (named
// outright) and for a database without the archive's roles; the owner role, for a user who holds
// it (NotPermitted otherwise).
QString newFileRole(PgSession &s, const ServerName &file);
// After the owner role made the file's schema `schema`: the group may look into it and read and
// write the rows of every table the owner role makes there. Nothing for another role.
void grantFileToGroup(PgSession &s, const QString &schema, const QString &role);
// What a new session sends first (ServerArchive.cpp): the settings it pins whatever the
// configuration of the server, the database or the role says, `lockWaitMs` the wait for another's
// lock among them; its one row gives the server's time, the session's process, the server's start,
// the number of settings set and the settings a session cannot set back that are not as the
// program needs them (empty when none).
QByteArray sessionStart(int lockWaitMs);
// The session works as `role` (nothing for an empty one) until the end of the scope.
class ActingRole
{
public:
    ActingRole(PgSession &s, const QString &role);
    ~ActingRole();
    ActingRole(const ActingRole &) = delete;
    ActingRole &operator=(const ActingRole &) = delete;

private:
    PgSession &s_;
    bool on_;
};

// After a connection was made again: each schema of a database made afresh at every opening
// (setScratch: a work database) that the server lost is made again, empty, with its links.
void pgRemakeLostSchemas(PgSession &s);

// Values to and from the server.
QByteArray pgText(const QVariant &v, bool *isNull, bool *binary);
QVariant pgValue(const char *text, int len, unsigned typeOid);

// True when `path` names a database on a server (a server link file, or a server name itself):
// then `out` names it, with the file's name.
bool serverNameOf(const QString &path, ServerName *out);
// The server name `server` without its file, for the database itself; 3044 for a bad name.
ServerName databaseOf(const QString &server);
// A file's mark (or a copy's token) as it may stand in a literal: ASCII letters, digits, spaces,
// '-' and '_' alone; 3001 for any other character.
void checkMark(const QString &mark);
std::shared_ptr<DatabaseImpl> openServerDatabase(WorkspaceImpl &ws,
                                                 const std::shared_ptr<WorkspaceImpl> &handle,
                                                 const ServerName &server, const QString &path,
                                                 bool exclusive, bool readOnly, bool create);
void closeServerDatabase(DatabaseImpl &d);
// Compaction of a server file: the server's own maintenance of its schema (3045 while open).
void pgCompact(const ServerName &server, const QString &link);
// Drops a server file's schema with everything in it (with `markedWith`, only when its mark
// begins with it); false, dropping nothing, while it is open.
bool pgDropFile(const ServerName &server, const QString &link, const QString &markedWith);
// Sets the mark (the schema's comment) of the server file open as `d`, in the workspace's
// transaction; an empty mark takes it away.
void pgMarkFile(DatabaseImpl &d, const QString &mark);
// The mark of the server's schema `schema`, empty when it has none.
QString pgMarkOf(PgSession &s, const QString &schema);
// The schemas of the server's database whose names begin with `prefix`.
QStringList pgFileNames(const ServerName &server, const QString &prefix);

// The database operations of a server database (its DatabaseEngine, at the end of
// PgDatabase.cpp, calls them).
void pgExecute(DatabaseImpl &d, const QString &sql, const QVariantList &params, int options);
TableRef pgFindTable(DatabaseImpl &d, const QString &name);
// Links to tables of other files on the same server (other schemas of the same database).
void pgLoadLinks(DatabaseImpl &d);
void pgAppendLink(DatabaseImpl &d, const QString &name, const QString &connect,
                  const QString &source);
void pgRemoveLink(DatabaseImpl &d, const QString &name);
// Closing the database: its links' views go, and their files' open locks.
void pgDropLinkViews(DatabaseImpl &d);
TableRef pgLinkedTable(DatabaseImpl &d, const Link &l);
// A name of a statement that the server would not find as written (longer than the server's
// identifiers, or unquoted with letters beyond ASCII, which the server does not fold): true, and
// `quoted` the name as the server keeps it.
bool pgNameOnServer(const Token &t, QString *quoted);
// The statement with every such name as the server keeps it.
QString pgServerNames(const QString &sql);
// The caller's statement as the server reads it, with its parameters numbered $1...
QString pgCallerStatement(const QString &sql);
QString pgCallerStatement(const QString &sql, int *paramCount);

} // namespace db::detail
