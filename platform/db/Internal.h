// Inner workings of the database layer, shared by its source files.
#pragma once

#include "platform/db/Dao.h"
#include "platform/db/Engines.h"
#include "platform/db/SideLock.h"
#include "platform/db/SqlText.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

#include <array>
#include <ctime>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <sqlite3.h>

namespace db::detail
{

ErrorCollection &engineErrors();

// Keeps the engine's error collection as it was across failures that the layer handles itself
// (a second way tried after a first one failed).
struct KeepErrors {
    ErrorCollection saved = engineErrors();
    ~KeepErrors() { engineErrors() = saved; }
};

// A forward walk of a table-type recordset reads ahead this many rows at first, twice as many
// at each following read, up to the most; a page read ahead serves for this long where another
// program may write meanwhile (on SQLite outside a transaction, on a server always).
constexpr int kFirstPage = 16;
constexpr int kLargestPage = 256;
constexpr qint64 kPageLifetimeMs = 500;

inline qint64 steadyMs()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

class PgSession;
struct ServerName;
struct ClosePgSession {
    void operator()(PgSession *s) const;
};

// --- SQLite handles ---

// How long a statement waits for another program's lock (DBEngine::busyTimeout), and the same
// wait set on every connection open now.
int currentBusyTimeout();
void setBusyTimeoutAll(int ms);
void setServerLockTimeoutAll(int ms);

struct CloseDatabase {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using DatabaseHandle = std::unique_ptr<sqlite3, CloseDatabase>;

// Opens an SQLite database (a file name, or a "file:" URI with SQLITE_OPEN_URI) the layer's way:
// extended result codes, the lock wait, the catalogue collation and text functions. Throws 3051
// when it cannot.
DatabaseHandle openHandle(const QString &name, int flags);

// The layer's error for an SQLite failure: `rc` is the result of the call that failed on `db`,
// whose message tells apart what the code does not; `context` names the file or the statement.
// Records the error and throws it.
[[noreturn]] void raiseSqlite(sqlite3 *db, int rc, const QString &context = QString());

// A prepared statement, finalized when its last owner lets it go.
using StatementPtr = std::shared_ptr<sqlite3_stmt>;
// Prepares one statement on `db` (flags: SQLITE_PREPARE_PERSISTENT for one that is kept); throws
// the layer's error, which names `context` (the statement itself when empty).
StatementPtr prepareStatement(sqlite3 *db, const QString &sql, unsigned flags = 0,
                              const QString &context = QString());

// A statement in use. It shares the statement with the cache or the recordset that lent it, so
// a flush of their statements (a full cache, an attach or a detach) cannot finalize it under the
// user's feet, and it resets the statement on every way out.
class Statement
{
public:
    explicit Statement(StatementPtr s) : s_(std::move(s)) {}
    Statement(Statement &&) = default;
    Statement &operator=(Statement &&) = delete;
    ~Statement()
    {
        if (s_)
            sqlite3_reset(s_.get());
    }
    operator sqlite3_stmt *() const { return s_.get(); }

private:
    StatementPtr s_;
};

// --- Files ---

// The file a path names: the path itself when it exists, else the entry whose name differs only
// in the case of its letters, folder by folder. Empty when there is none.
QString resolveExisting(const QString &path);
// A file that must exist: 3044 when its folder is missing, 3024 when the file is.
QString requireExisting(const QString &path);

// --- The catalogue: what the layer knows of a table ---

struct ColumnInfo {
    QString name;
    QString decl;
    int type = 0; // dbLong ...; 0: not declared
    int size = 0;
    bool required = false;
};

struct ColumnSet {
    QList<ColumnInfo> cols;
    QHash<QString, int> byLower;
    void add(const ColumnInfo &c)
    {
        byLower.insert(c.name.toLower(), int(cols.size()));
        cols.append(c);
    }
    int indexOf(const QString &name) const
    {
        // Fast path: exact spelling, then without regard to case.
        for (int i = 0; i < cols.size(); ++i)
            if (cols[i].name == name)
                return i;
        return byLower.value(name.toLower(), -1);
    }
};

struct IndexInfo {
    QString name;       // the index's name in its table ("PrimaryKey")
    QString sqliteName; // the SQLite index
    QList<int> columns; // column positions
    bool unique = false;
    bool nullable = false; // a key column accepts Null
};

struct TableInfo {
    QString name; // as stored
    bool isView = false;
    std::shared_ptr<ColumnSet> columns;
    QList<IndexInfo> indexes;
    QString selectList; // "c1", ..., "cn", rowid
    int indexOf(const QString &indexName) const
    {
        for (int i = 0; i < indexes.size(); ++i)
            if (indexes[i].name.compare(indexName, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
};

class Connection;

// A database file attached to a connection.
struct Attachment {
    Connection *conn = nullptr;
    QString alias;
    QByteArray aliasUtf8;
    QString path;
    int refs = 0;
    bool exclusive = false;
    bool readOnly = false;
    bool pendingDetach = false;
    std::unique_ptr<SideLock> lock;
    QHash<QString, std::shared_ptr<TableInfo>> tables; // by lower-case name

    std::shared_ptr<TableInfo> table(const QString &name);
    QStringList tableNames();
    // The file's schema changed (or may have): the catalogue is read again, and the connection's
    // translations made under the old schema are dropped.
    void invalidate();
};

struct WorkspaceImpl;

// One SQLite connection: a scratch main database (so that a commit across attached files is
// atomic), the attached files, a statement cache and the transaction levels applied to it.
class Connection
{
public:
    explicit Connection(WorkspaceImpl *ws);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    sqlite3 *db = nullptr;
    WorkspaceImpl *ws = nullptr;
    std::vector<std::unique_ptr<Attachment>> attachments;
    quint64 epoch = 1; // changes when prepared statements of recordsets must be made again
    // Changes whenever what a statement's translation may read changes: a table, index, view or
    // link made, dropped or altered, a file attached or detached. Translations kept by the
    // databases of the connection are valid only under the serial they were made under.
    quint64 schemaSerial = 1;

    // Transaction state.
    int applied = 0;              // workspace levels applied (BEGIN, then savepoints)
    bool editLock = false;        // a BEGIN made by a pessimistic edit outside any transaction
    bool editLockRelease = false; // ... whose edits have ended: commit it at level 0
    int editLockUsers = 0;        // pessimistic edits that need that transaction
    quint64 txnSerial = 1;        // changes whenever a real transaction ends

    // Statements.
    Statement prepare(const QString &sql);         // from the cache
    StatementPtr prepareOwned(const QString &sql); // not cached (a recordset keeps its own)
    void exec(const QString &sql);                 // runs a statement without rows
    void flushCache();

    // Files.
    Attachment *find(const QString &path) const;
    Attachment *findAlias(const QString &alias) const;
    // Attaches a file (or counts one more user of it). Throws db::Error.
    Attachment *attach(const QString &path, bool exclusive, bool readOnly, bool create,
                       const QString &alias = QString());
    void release(Attachment *a);
    bool clashes(const QString &path) const; // would its tables shadow or be shadowed?
    bool inTransaction() const { return applied > 0 || editLock; }

    // Brings the connection to the workspace's transaction level.
    void sync();
    void commitLevel(int level);
    void rollbackLevel(int level);
    void finishEditLock(); // commits a pessimistic edit's transaction when it is no longer needed
    void afterTransaction();

    [[noreturn]] void fail(int rc, const QString &context = QString()) const
    {
        raiseSqlite(db, rc, context);
    }
    void setBusyTimeout(int ms);
    const QString &scratchPath() const { return scratch_; }
    // Makes this connection fit for a file from outside (before anything is attached): SQLite's
    // defensive settings and tight limits; its scratch file stays in the temporary folder.
    void harden();
    bool foreign = false; // hardened: attach reads only, leaves nothing beside the file

private:
    QString scratch_;
    int scratchLock_ = -1; // holds the scratch file's owner lock while it lies in an archive folder
    bool scratchPlaced_ = false; // the first file opened has chosen the scratch file's folder
    void placeScratch(const QString &databasePath);
    QHash<QString, StatementPtr> cache_;
    int nextAlias_ = 1;
    void detachNow(Attachment *a);
};

// Values: SQLite's storage form in QVariant (int or qlonglong, double, QString, QByteArray,
// invalid for Null).
void bindValue(sqlite3_stmt *s, int index, const QVariant &v);
QVariant columnValue(sqlite3_stmt *s, int col);
// The value as the field's type gives it to the program (Date as QDateTime, Boolean as bool).
QVariant presentValue(const ColumnInfo &c, const QVariant &stored);
// The value converted for storing into a field of that type; throws 3163, 3349, 3421.
QVariant storeValue(const ColumnInfo &c, const QVariant &v);
QString dateText(const QDateTime &dt);

// Runs a statement to its end (its handle resets it); throws the layer's error.
void stepToEnd(sqlite3_stmt *s, const QString &context = QString());

// --- Objects behind the handles ---

struct DatabaseImpl;
struct RecordsetImpl;

struct WorkspaceImpl : std::enable_shared_from_this<WorkspaceImpl> {
    std::unique_ptr<Connection> shared;
    std::vector<std::unique_ptr<Connection>> privates;
    // The server engine: one session per server, shared by every database of the workspace on
    // it, so one transaction spans them.
    std::vector<std::unique_ptr<PgSession, ClosePgSession>> servers;
    // The session on `server`, made (after the program's check of the server, asked for the
    // link file `link` or for a server name given outright) when the workspace has none.
    PgSession &serverSession(const ServerName &server, const QString &link = QString());
    void dropServerIfUnused(PgSession *s);
    void dropUnusedServers();
    int level = 0;
    // How the outermost level takes the files' locks (set when it begins).
    TransactionLocks locks = TransactionLocks::AtBegin;
    quint64 generation = 1; // changes at every rollback: buffered rows may be stale
    bool closed = false;
    QList<std::weak_ptr<DatabaseImpl>> databases;

    ~WorkspaceImpl();
    void checkOpen() const;
    Connection &sharedConnection();
    Connection &newPrivateConnection();
    void dropConnectionIfUnused(Connection *c);
    QList<Connection *> connections() const;
    void begin(TransactionLocks kind);
    void commit();
    void rollback();
    void close();
};

struct Link {
    QString name;
    QString connect;
    QString source; // the table's name in its file
    QString file;
    Attachment *att = nullptr;
    bool view = false; // reached through a temporary view (name differs from the source)
    // A link of a server database: the schema of the source's file on the same server (empty
    // while the file is missing or names another server), its rows reached through a temporary
    // view of the link's name.
    QString schema;
    // ... and the shared open lock of that file, held while the linking database is open, so
    // another workstation cannot have the file for itself alone meanwhile.
    bool holdsSource = false;
};

// The file a link's connect string names (";Database=<file>").
QString connectFile(const QString &connect);
// A single table name ("t", "[t]", "alias.t"), not SQL.
bool isTableName(const QString &source, QString &alias, QString &table);

struct TableRef {
    Attachment *att = nullptr;
    std::shared_ptr<TableInfo> info;
    QString qualified; // "alias"."table"
};

struct DatabaseImpl : std::enable_shared_from_this<DatabaseImpl> {
    std::shared_ptr<WorkspaceImpl> ws;
    // The engine, chosen when the database opens: SQLite's (conn and att) or the server's (pg
    // and schema). Only the engine's own code reads these.
    std::unique_ptr<DatabaseEngine> engine;
    Connection *conn = nullptr;
    // A database on a server: its session and the schema that holds its tables (conn and att
    // stay null).
    PgSession *pg = nullptr;
    QString schema;
    Attachment *att = nullptr;
    QString path;
    QString connect;
    bool exclusive = false;
    bool readOnly = false;
    bool closed = false;
    bool scratch = false; // made afresh at every opening: holds nothing to keep
    int recordsAffected = 0;
    QList<Link> links;
    QHash<QString, Attachment *> explicitAttachments; // AttachDatabase, by lower-case alias
    QList<std::weak_ptr<RecordsetImpl>> recordsets;

    ~DatabaseImpl();
    void checkOpen() const;
    void close();
    TableRef findTable(const QString &name);
    Link *findLink(const QString &name);
    void loadLinks();
    void appendLink(const QString &name, const QString &connect, const QString &source);
    void removeLink(const QString &name);
    void execute(const QString &sql, const QVariantList &params, int options);

    // The translations of the statements run by execute, kept by their text and fail-on-error
    // choice (the schema name and the links are this database's own), made under the
    // connection's schema serial `translationsSerial`: a statement run again is not translated
    // again. A statement whose translation reads the schema or the attachments (data
    // definition, a link dropped, INSERT ... IN 'file') is never kept.
    static constexpr int kKeptTranslations = 256;
    std::array<QHash<QString, Translation>, 2> translations; // [0] skip rows, [1] fail on error
    quint64 translationsSerial = 0;
    Translation translationOf(const QString &sql, bool failOnError);
};

struct TableDefImpl {
    std::shared_ptr<DatabaseImpl> db;
    QString name;
    QString connect;
    QString source;
    bool appended = false;
    std::shared_ptr<TableInfo> info() const;
};

struct RecordsetImpl : std::enable_shared_from_this<RecordsetImpl> {
    std::shared_ptr<DatabaseImpl> db;
    // The engine, given by the database's when the recordset opens; conn (SQLite's) and pg (the
    // server's) are its own.
    std::unique_ptr<RecordsetEngine> engine;
    Connection *conn = nullptr;
    PgSession *pg = nullptr; // a recordset of a server database (conn stays null)
    // The server's row version of the current row (table-type) or of each row (dynaset), for
    // the optimistic check of Update.
    QString rowVersion;
    QStringList rowVersions;
    int type = dbOpenTable;
    int options = 0;
    QString name;
    bool closed = false;
    std::shared_ptr<ColumnSet> columns;

    // Position.
    bool onRow = false;
    bool bof = true;
    bool eof = true;
    bool noMatch = false;
    bool deleted = false; // the current record was deleted
    // The current row of a table-type recordset: SQLite's values as read (raw, texts and blobs
    // in rawBytes), made into QVariants (values) one column at a time when first asked for.
    // A cell holds one of its type's forms (16 bytes: a snapshot keeps every cell it read).
    struct RawCell {
        int type = SQLITE_NULL;
        int len = 0; // text and blob
        union {
            qint64 i = 0; // integer
            double d;     // float
            int off;      // text and blob: the first byte, from the row's start
        };
    };
    QVector<RawCell> raw;
    // Columns first .. first + k - 1 of the statement's row into the cells `at(j)` names for
    // column first + j; the row's texts and blobs are appended to `bytes` in one growth, each
    // cell's offset counted from `rowStart`.
    template <typename At>
    static void readCells(sqlite3_stmt *s, int first, int k, At &&at, QByteArray &bytes,
                          int rowStart);
    // The current row's cells made ready for a row read into them: every field unread.
    void clearCurrent(int n)
    {
        if (raw.size() != n)
            raw.resize(n);
        if (values.size() != n)
            values.resize(n);
        if (ready.size() != n)
            ready.resize(n);
        std::fill(ready.begin(), ready.end(), false);
        if (!rawBytes.isEmpty())
            rawBytes.resize(0);
    }
    QByteArray rawBytes;
    QVector<bool> ready;
    QVector<QVariant> values;
    qint64 rowid = 0;
    // A recordset sought again and again learns which fields the program reads, and its Seek then
    // reads only those and the index's keys: the other fields of the row come (in one read by
    // rowid) when first asked for, or when Edit begins outside a write lock.
    static constexpr int kMissing = -1; // RawCell::type of a field the last read left out
    quint64 usedCols = 0;               // fields read since the recordset opened (columns < 64)
    quint64 seekCols = 0;               // the fields a Seek reads; 0: all of them
    QVector<int> seekList;              // ... as column positions
    quint64 missingCols = 0;            // fields of the current row not read yet
    int fullSeeks = 0;                  // Seeks that read every field, before the choice
    // A forward walk learns the same way: after this many rows taken with every field, its
    // pages read the chosen fields and the index's keys.
    int fullPageRows = 0;
    bool colsChosen = false; // the choice was made (it may have kept every field)
    void chooseSeekColumns();
    void readKeysToo();          // the chosen fields take the current index's keys as well
    void fillMissing(int asked); // reads the fields left out; `asked` joins the Seek's
    void needColumn(int col)
    {
        if (col < 64)
            usedCols |= quint64(1) << col;
        if (missingCols && !std::as_const(ready)[col] && std::as_const(raw)[col].type == kMissing)
            fillMissing(col);
    }
    quint64 fetchedChanges = 0;
    quint64 fetchedGeneration = 0;

    // Editing.
    int editMode = dbEditNone;
    QVector<QVariant> buffer;
    QVector<bool> dirty;
    bool lockEdits = false;
    bool lockedAtEdit = false; // the file's write lock was held when Edit read the row
    quint64 serialAtEdit = 0;
    bool holdsEditLock = false; // this edit began the connection's edit-lock transaction
    QVariant lastModified;

    // Table-type.
    TableRef table;
    int index = -1;
    bool tableLockShared = false;
    bool tableLockExclusive = false;
    // The recordset's own statements, by key or by text; made again after an attach or a detach.
    QHash<quint64, StatementPtr> stmts;
    QHash<QString, StatementPtr> textStmts;
    quint64 stmtEpoch = 0;

    // Dynaset and snapshot. The result is read at opening as SQLite gave it: each row's cells
    // (ncols per row) with their texts and blobs in `rowBytes`, made into QVariants only for the
    // fields the program reads. A row written through the recordset, or added to it, holds its
    // values in `rows` instead (empty for a row as read).
    QString sql;
    QVariantList params;
    QList<QVector<QVariant>> rows;
    QVector<RawCell> rowCells;
    QByteArray rowBytes;
    QVector<int> rowStart; // per row as read: its first byte in rowBytes
    int valuesPos = -1;    // the row whose fields `values` holds, made as they were read
    QList<qint64> rowids;
    QList<bool> rowDeleted;
    int pos = -1;
    bool updatable = false;
    TableRef source;        // the table an updatable dynaset writes
    QVector<int> sourceCol; // per result column: the source table's column, or -1

    // The position of a field by its name. A program reads the same few fields by the same
    // names over and over (a literal, mostly), and in the same order row after row: the last
    // names asked for are kept in the order they came, the place after the last one found is
    // looked at first, and a name whose text is the very one kept (the copy held keeps it from
    // changing or going) is found without comparing (a text made with QString::fromRawData over
    // a buffer later changed is the one case this would miss; the program makes none).
    struct NameHit {
        QString name;
        int col = -1;
        bool is(const QString &n) const
        {
            return name.constData() == n.constData() && name.size() == n.size() && col >= 0 &&
                   !n.isEmpty();
        }
    };
    static constexpr int kNameHits = 16;
    std::array<NameHit, kNameHits> nameHits;
    int nextNameHit = 0;  // where the next name found by its text is kept
    int guessNameHit = 0; // where the next name asked for is likely kept
    int fieldIndex(const QString &name)
    {
        if (nameHits[guessNameHit].col < 0) // past the names kept: the order begins again
            guessNameHit = 0;
        if (nameHits[guessNameHit].is(name)) {
            const int col = nameHits[guessNameHit].col;
            guessNameHit = (guessNameHit + 1) % kNameHits;
            return col;
        }
        for (int i = 0; i < kNameHits; ++i)
            if (nameHits[i].is(name)) {
                guessNameHit = (i + 1) % kNameHits;
                return nameHits[i].col;
            }
        const int col = columns->indexOf(name);
        if (col >= 0) {
            nameHits[nextNameHit] = {name, col};
            nextNameHit = (nextNameHit + 1) % kNameHits;
            guessNameHit = nextNameHit;
        }
        return col;
    }

    ~RecordsetImpl();
    // Inline: every value read asks these.
    void checkOpen() const
    {
        if (closed || !db || db->closed) [[unlikely]]
            raise(err::ObjectInvalid);
    }
    void close();
    bool isTable() const { return type == dbOpenTable; }
    const QVector<QVariant> &current();
    const QVariant &valueAt(int col);
    // The same value as a copy, made from the row as read without keeping it (a program reads
    // a field of a row once, mostly).
    QVariant valueCopy(int col);
    // The value a field of the recordset gives the program (Field::Value): the copy buffer's
    // during an edit, else the current record's, presented as its type is (dates, truth values).
    QVariant fieldValue(int index);
    // Dynaset and snapshot: a field of row `p`, and the row's values to be written.
    QVariant rowValue(int p, int col) const;
    QVector<QVariant> &rowForWrite(int p);
    // Dynaset and snapshot, no edit under way: the current row's cell of a field as read, with
    // the bytes its offset counts from; nullptr where the field's value must be made (a row
    // held in `rows`, a table-type recordset, a date or a truth value).
    const RawCell *storedCell(int col, const char *&bytes);
    // Texts of fields read by Recordset::textUtf8 that were made from their values.
    QVector<QByteArray> madeTexts;
    bool nullAt(int col);
    void bindColumn(sqlite3_stmt *s, int param, int col);
    void setValues(const QVector<QVariant> &v);
    void requireRow() const
    {
        if (!onRow) [[unlikely]]
            raise(err::NoCurrentRecord);
        if (deleted) [[unlikely]]
            raise(err::RecordDeleted);
    }
    void cancelEdit();
    // An Update that wrote no row: 3167 when the row is gone, else 3197 (another changed it).
    [[noreturn]] void rowNotWritten(bool exists);

    // The table's columns read again (an index or a column made meanwhile): the current row
    // keeps its values, a new column is Null in it.
    void adoptColumns(const std::shared_ptr<TableInfo> &fresh);

    // SQLite's table-type machinery (SqliteRecordset.cpp).
    // A prepared statement of this recordset, made by `build` the first time.
    template <typename Build> Statement stmt(quint64 key, Build &&build)
    {
        if (key && stmtEpoch == conn->epoch) {
            // A Seek or a read by rowid asks for the same statement again and again.
            if (key == lastStmtKey && lastStmt)
                return Statement(lastStmt);
            if (const auto it = stmts.constFind(key); it != stmts.cend()) {
                lastStmtKey = key;
                lastStmt = *it;
                return Statement(*it);
            }
        }
        return Statement(stmtFor(key, build()));
    }
    quint64 lastStmtKey = 0; // the statement of `stmts` asked for last (dropped with them)
    StatementPtr lastStmt;
    StatementPtr stmtFor(quint64 key, const QString &sql);
    void dropStatements();
    QVector<int> identity; // table-type: column i is the table's column i
    // Reads the statement's next row as the current one; `cols`: the statement gives only these
    // columns (then rowid), the others are left out.
    bool fetch(sqlite3_stmt *s, const QVector<int> *cols = nullptr);
    // Rows after the current one in the index's order, read ahead by a forward walk in one short
    // read (the statement is reset at once: no read lock stays between calls). Valid while
    // nothing was written or rolled back on the connection, the index is the same, the current
    // row is the one the page follows, and, outside a transaction, for a short while (another
    // program may write meanwhile).
    struct Page {
        QVector<RawCell> cells; // ncols per row
        QByteArray bytes;
        QVector<int> start; // per row: its first byte in `bytes`, and one past the last row's
        QVector<qint64> rowids;
        int next = 0;
        int index = -2;
        qint64 after = 0; // the rowid of the row the page continues
        quint64 changes = 0;
        quint64 generation = 0;
        qint64 readAt = 0; // steady clock, ms
        int size = 0;      // rows asked for by the last read: grows as the walk goes on
        quint64 cols = 0;  // the fields the page holds (as seekCols); 0: all of them
        int count() const { return int(rowids.size()); }
        void clear()
        {
            cells.resize(0);
            bytes.resize(0);
            start.resize(0);
            rowids.resize(0);
            next = 0;
        }
    } page;
    // The same on a server: the rows as the session gives them, each with its rowid and row
    // version after the columns.
    struct ServerPage {
        QList<QVector<QVariant>> rows;
        int next = 0;
        int index = -2;
        qint64 after = 0;
        quint64 changes = 0;
        quint64 generation = 0;
        qint64 readAt = 0;
        int size = 0;
    } serverPage;
    // The page's next row as the current one; `fresh`: the page was just read for this move.
    bool nextFromPage(bool fresh = false);
    void readPage(sqlite3_stmt *s, int limitParam); // fills the page from a statement
    // Appends up to `max` rows to the page; `cols`: the statement gives only these columns (then
    // rowid), as fetch.
    int readRows(sqlite3_stmt *s, int max, const QVector<int> *cols = nullptr);
    void moveTable(int op);
    void refreshCurrent();
    void takeEditLock(Attachment *a, const QString &qualifiedTable, const QString &anyColumn);
    void endEditLock();
    // Dynaset machinery.
    void runQuery();
    void moveRows(int op);
};

// True when the query's rows map one to one onto rows of one table (a plain SELECT): then
// `afterSelect` is the query after its SELECT.
bool plainSelect(const QString &sql, QString &afterSelect);

// The recordset engines (made by their database's engine).
std::unique_ptr<RecordsetEngine> sqliteRecordsetEngine(RecordsetImpl &r);
std::unique_ptr<RecordsetEngine> serverRecordsetEngine(RecordsetImpl &r);

std::shared_ptr<RecordsetImpl> openTableRecordset(const std::shared_ptr<DatabaseImpl> &db,
                                                  const TableRef &ref, int options, int lockEdit);
std::shared_ptr<RecordsetImpl> openQueryRecordset(const std::shared_ptr<DatabaseImpl> &db,
                                                  const QString &sql, const QVariantList &params,
                                                  int type, int options);

} // namespace db::detail
