// The seam between the layer's own objects and the engine below them. A database is given its
// engine when it opens (SQLite's for a file, the server's for a server link: Engine.cpp and
// PgDatabase.cpp make them), and each recordset of it gets its engine from the database's. The
// objects behind the handles (DatabaseImpl, RecordsetImpl) keep what is the layer's own (edit
// modes, the copy buffer, bookmarks, the current row after a write, the error numbers) and call
// their engine only for the engine's own work: reading rows, running statements, taking locks.
//
// SQLite's engine: SqliteDatabase.cpp, SqliteRecordset.cpp. The server's: PgDatabase.cpp,
// PgRecordset.cpp (over PgSession).
#pragma once

#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariant>

#include <memory>

namespace db::detail
{

struct DatabaseImpl;
struct RecordsetImpl;
struct TableRef;

// Moves of a recordset (the engines number their own statement kinds after these).
enum MoveOp { OpFirst = 1, OpLast, OpNextSame, OpNextGroup, OpPrevSame, OpPrevGroup };
// Seek's comparisons.
enum Cmp { CmpEq, CmpGe, CmpGt, CmpLe, CmpLt };

// The recordset's columns an Update writes (positions in the recordset).
using ChangedColumns = QVarLengthArray<int, 64>;

// What a recordset asks of its engine. `r` is the recordset the engine serves; the engine sets
// its position fields (onRow, bof, eof, deleted, rowid, the current row's values) as it reads.
class RecordsetEngine
{
public:
    explicit RecordsetEngine(RecordsetImpl &r) : r(r) {}
    virtual ~RecordsetEngine() = default;
    RecordsetEngine(const RecordsetEngine &) = delete;
    RecordsetEngine &operator=(const RecordsetEngine &) = delete;

    // --- Opening and closing ---
    // The table's file is open for reading only.
    virtual bool tableReadOnly() const = 0;
    // A table-type recordset open for writing: others may not deny writers (3262), `deny`: it
    // denies them.
    virtual void lockTable(bool deny) = 0;
    // Lets go of the table's lock and the recordset's statements.
    virtual void close() = 0;
    // Brings the connection to the workspace's transaction level before a write.
    virtual void sync() = 0;

    // --- Table-type ---
    virtual void moveTable(int op) = 0;
    // The current row read again (a rollback or another statement may have changed it); a row
    // gone stays, marked deleted.
    virtual void refreshCurrent() = 0;
    // The row `rowid` as the current one; false when there is none.
    virtual bool fetchRowid(qint64 rowid) = 0;
    // The first (or last) row of the current index that compares with the `n` values at `keys`
    // as `cmp` asks; false when none does.
    virtual bool seek(int cmp, const QVariant *keys, int n) = 0;
    virtual int recordCount() = 0;
    // The table's catalogue read again, for an index made since it was read: true when it has
    // `indexName` now (the recordset then took the table's columns anew).
    virtual bool readTableAgain(const QString &indexName) = 0;
    // Changes the engine counted on the recordset's connection: the current row is read again
    // when they moved since it was read.
    virtual quint64 changes() const = 0;

    // --- Dynaset and snapshot ---
    // Runs the query and reads its rows (columns, rowids, which table an updatable one writes).
    virtual void runQuery() = 0;
    // Row `p` of a dynaset read again from its table; false when it is gone.
    virtual bool rereadRow(int p) = 0;

    // --- Editing (the current row's table: the table, or an updatable dynaset's source) ---
    // Edit: takes the row's lock as the recordset's locking asks, and reads the row again when
    // it may have changed; false when it is gone.
    virtual bool beginEdit() = 0;
    // AddNew's Update: writes the buffer's `changed` fields as a new row; its rowid.
    virtual qint64 insertRow(const ChangedColumns &changed) = 0;
    // Edit's Update: writes the buffer's `changed` fields into row `rowid`, checking (when the
    // edit holds no lock on it) that the row is as Edit read it; false when no row was written.
    virtual bool updateRow(const ChangedColumns &changed, qint64 rowid) = 0;
    virtual bool rowExists(qint64 rowid) = 0;
    // Deletes row `rowid`; false when it was gone already.
    virtual bool deleteRow(qint64 rowid) = 0;
    // The edit that took a lock for itself (outside a transaction) ended.
    virtual void endEditLock() = 0;

protected:
    RecordsetImpl &r;
};

// What a database asks of its engine.
class DatabaseEngine
{
public:
    explicit DatabaseEngine(DatabaseImpl &d) : d(d) {}
    virtual ~DatabaseEngine() = default;
    DatabaseEngine(const DatabaseEngine &) = delete;
    DatabaseEngine &operator=(const DatabaseEngine &) = delete;

    // The database closes (its recordsets closed already): links, attachments, locks.
    virtual void close() = 0;
    // A table (or a link's source) by the name a caller gives; no info when there is none.
    virtual TableRef findTable(const QString &name) = 0;
    virtual QStringList tableNames() = 0;
    virtual int countRows(const TableRef &ref) = 0;
    virtual void loadLinks() = 0;
    virtual void appendLink(const QString &name, const QString &connect, const QString &source) = 0;
    virtual void removeLink(const QString &name) = 0;
    virtual void execute(const QString &sql, const QVariantList &params, int options) = 0;
    virtual void attachDatabase(const QString &path, const QString &alias, bool readOnly) = 0;
    virtual void detachDatabase(const QString &alias) = 0;
    virtual void setScratch() = 0;
    // The engine of a recordset of this database (its table or query already set in `r`).
    virtual std::unique_ptr<RecordsetEngine> recordsetEngine(RecordsetImpl &r) = 0;

protected:
    DatabaseImpl &d;
};

// The factories: a database's engine, chosen when it opens.
std::unique_ptr<DatabaseEngine> sqliteDatabaseEngine(DatabaseImpl &d);
std::unique_ptr<DatabaseEngine> serverDatabaseEngine(DatabaseImpl &d);

} // namespace db::detail
