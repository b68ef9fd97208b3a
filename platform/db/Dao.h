// The database engine of the program: DBEngine, Workspace, Database, Recordset, Field and
// TableDef, with the members the program was written against, over SQLite.
//
// Objects are handles, like object variables: copies share one object; a default-constructed
// handle is "Nothing" (isNothing()), and using it throws run-time error 91; using an object after
// Close throws 3420. A database or recordset closes when its last handle goes away, or with
// Close. Values are QVariant: Null is an invalid QVariant (QVariant()), distinct from the empty
// string. The layer runs on the program's one thread.
//
// Files and connections. Each database file is an SQLite file. A workspace has one SQLite
// connection: every database opened in it is attached to that connection under a schema name of
// its own, so one transaction spans them all and SQL run on any of them reaches the tables of
// all (a table's plain name finds it in whichever attached file holds it, the files attached
// first winning). A file whose table names clash with a file already open in the workspace is
// opened on a connection of its own (still within the workspace's transactions). Linked tables
// (TableDef with Connect ";Database=<file>" and SourceTableName) attach their file to the same
// connection; links are kept in the database file (table vm_links) and come back when it is
// opened again. A file that does not exist is looked up without regard to the case of its name.
//
// Transactions. Workspace::BeginTrans nests: the outermost level is the real SQLite transaction
// (rollback journal, synchronous FULL, atomic across attached files), inner levels are
// savepoints, and a rollback of an outer level undoes what inner levels committed. The real
// transaction begins at the first statement after BeginTrans and takes the files' write lock
// then (BEGIN IMMEDIATE), so a conflict with another program shows before any change. SQLite
// locks whole files: a writer waits up to DBEngine::busyTimeout() for another program's lock and
// then fails with 3260 (3186 when adding a row), which the program's retry question handles. A
// commit that meets another program's read waits the same time for it to end and then fails
// with 3260, the transaction still open. Reads outside a transaction hold no lock between calls.
//
// A transaction begun with TransactionLocks::AsUsed (BeginTrans(AsUsed), or a db::Transaction
// made so) begins DEFERRED instead: each file is locked only when the transaction first uses it,
// for reading (shared) or writing (the file's write lock). Meant for work that writes only a
// scratch file of its own while it reads the archive: the archive stays free for other programs'
// writers meanwhile (their commit still waits for the reads to end, as with any reader), and the
// commit syncs only the files written, so one written file commits alone, without a super-journal.
// What it reads stays current to its end: while it holds a file's shared lock no other program can
// commit into that file. A first write into a file it has not read waits for another program's
// lock like any writer; a write into a file it has already read fails at once with 3260 while
// another program holds that file's write lock (waiting could deadlock both), the statement
// undone and the transaction still open: roll it back and try again. The kind belongs to the
// outermost level; inner levels are savepoints of it whatever kind they ask for. On a server both
// kinds are the same: rows are locked as they are written.
//
// Opening. Shared opens take a shared lock on the file's lock file ("<file>-lock"); an exclusive
// open takes it exclusively and also SQLite's exclusive lock, so it fails (3045) while anyone has
// the file open and keeps every other program out until it is closed; a shared open fails (3051)
// while another has the file exclusively. A missing file is 3024, a missing folder 3044, a file
// that is no database 3343.
//
// SQL. Statements are SQLite's dialect with bound parameters (?, ?NNN); Jet data definition is
// translated (see SqlText.h): Text(n), LONG, SHORT, MEMO, DATE ..., CONSTRAINT ... PRIMARY KEY,
// CREATE [UNIQUE] INDEX ... WITH PRIMARY, DROP INDEX i ON t, ALTER TABLE ADD/DROP. Indexes are
// named per table, as Jet named them ("PrimaryKey" on many tables). Text(n) widths are enforced
// (3163), Long/Integer/Byte ranges too (3349), NOT NULL fields give 3314, unique indexes 3022,
// a missing table 3376. Without dbFailOnError, INSERT and UPDATE skip the rows that break a key or
// a rule and report no error (RecordsAffected counts the rows written), as Jet did; a lock
// conflict always fails.
#pragma once

#include "platform/db/Constants.h"
#include "platform/db/Error.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace db
{

namespace detail
{
struct WorkspaceImpl;
struct DatabaseImpl;
struct RecordsetImpl;
struct TableDefImpl;
struct ColumnSet;
} // namespace detail

class Database;
class Recordset;
class Workspace;
struct ServerArchiveState;
struct ServerArchiveSchemas;

// When the outermost level of a transaction takes the files' locks (see "Transactions" above).
enum class TransactionLocks {
    AtBegin, // every file's write lock at its first statement (BEGIN IMMEDIATE)
    AsUsed,  // each file's lock when the transaction first reads or writes it (BEGIN DEFERRED)
};

// A field of a recordset (with its value) or of a table definition (without one).
class Field
{
public:
    Field() = default;

    QString Name() const;
    int Type() const;      // dbLong, dbText ... (0: not declared)
    int Size() const;      // Text(n): n; other types 0
    bool Required() const; // NOT NULL
    int OrdinalPosition() const;

    // The current record's value: Null as an invalid QVariant; Date fields as QDateTime;
    // Boolean fields as bool; Long/Integer/Byte as int; text as QString; Long Binary as QByteArray.
    QVariant Value() const;
    // Sets the value in the copy buffer (after AddNew or Edit). The value is converted to the
    // field's type: a text longer than Text(n) fails with 3163, a number out of range with 3349,
    // a value that cannot be converted with 3421.
    void setValue(const QVariant &value);
    Field &operator=(const QVariant &value)
    {
        setValue(value);
        return *this;
    }
    // rs("a") = rs("b") must copy a value, not the handle: write rs("a") = rs("b").Value().
    Field(const Field &) = default;
    Field &operator=(const Field &) = delete;
    operator QVariant() const { return Value(); }
    bool isNull() const { return !Value().isValid(); }

private:
    friend class Recordset;
    friend class TableDef;
    friend class FieldCollection;
    std::shared_ptr<detail::RecordsetImpl> rs_;
    std::shared_ptr<const detail::ColumnSet> columns_;
    int index_ = -1;
};

class FieldCollection
{
public:
    int Count() const { return int(fields_.size()); }
    Field Item(int index) const;
    Field Item(const QString &name) const; // 3265 when missing
    Field operator[](int index) const { return Item(index); }
    Field operator()(const QString &name) const { return Item(name); }
    bool contains(const QString &name) const;
    std::vector<Field>::const_iterator begin() const { return fields_.begin(); }
    std::vector<Field>::const_iterator end() const { return fields_.end(); }

private:
    friend class Recordset;
    friend class TableDef;
    std::vector<Field> fields_;
};

// An index of a table, as the layer's catalogue knows it.
struct IndexDef {
    QString Name;       // "PrimaryKey", "Index1" ...
    QStringList Fields; // the key columns in order
    bool Unique = false;
};

class TableDef
{
public:
    TableDef() = default;
    bool isNothing() const { return !d_; }

    QString Name() const;
    // Linked tables: ";Database=<file>" and the table's name in that file. Empty for a table of
    // the database itself.
    QString Connect() const;
    void setConnect(const QString &connect);
    QString SourceTableName() const;
    void setSourceTableName(const QString &name);
    bool IsLinked() const { return !Connect().isEmpty(); }

    FieldCollection Fields() const;
    QList<IndexDef> Indexes() const;
    bool HasIndex(const QString &name) const;
    int RecordCount() const;

private:
    friend class Database;
    friend class TableDefCollection;
    std::shared_ptr<detail::TableDefImpl> d_;
};

class TableDefCollection
{
public:
    int Count() const { return int(defs_.size()); }
    TableDef Item(int index) const;
    TableDef Item(const QString &name) const; // 3265 when missing
    TableDef operator[](int index) const { return Item(index); }
    TableDef operator()(const QString &name) const { return Item(name); }
    bool Exists(const QString &name) const;
    // Links a table (a TableDef from Database::CreateTableDef with Connect and SourceTableName):
    // 3024 when the file is missing, 3011 when it has no such table, 3010 when the name is taken.
    void Append(const TableDef &def);
    // Drops a table, or removes a link.
    void Delete(const QString &name);
    QList<TableDef>::const_iterator begin() const { return defs_.begin(); }
    QList<TableDef>::const_iterator end() const { return defs_.end(); }

private:
    friend class Database;
    std::shared_ptr<detail::DatabaseImpl> db_;
    QList<TableDef> defs_;
};

class Recordset
{
public:
    Recordset() = default;
    bool isNothing() const { return !d_; }
    explicit operator bool() const { return !isNothing(); }

    int Type() const; // dbOpenTable, dbOpenDynaset, dbOpenSnapshot, dbOpenForwardOnly
    QString Name() const;
    void Close();
    bool Updatable() const;

    // --- Position ---
    bool BOF() const;
    // EOF is a macro of the C library: the member is EOF_.
    bool EOF_() const;
    bool NoMatch() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(int rows);
    // Table-type: the rows of the table (counted now); others: the rows of the result.
    int RecordCount() const;
    // A value that names the current record; setBookmark moves back to it (3021 when that
    // record no longer exists).
    QVariant Bookmark() const;
    void setBookmark(const QVariant &bookmark);
    // The bookmark of the record last added or changed.
    QVariant LastModified() const;
    // Runs a dynaset or snapshot's query again; a table-type recordset moves to its first row.
    void Requery();

    // --- Table-type recordsets ---
    // The current index by its name in the table ("PrimaryKey", "Index1" ...; case does not
    // matter); empty: no index, rows in their stored order. 3800 for an unknown name.
    QString Index() const;
    void setIndex(const QString &name);
    // Seek with "=", ">=", ">", "<=", "<" and one value per key column (fewer than the index has
    // are allowed: the rest of the key is free). "=", ">=", ">" land on the first row in index
    // order that satisfies the comparison, "<=" and "<" on the last; NoMatch tells when none
    // does. Text keys compare in the catalogue order (TextCompare.h) unless the column compares
    // exactly.
    void Seek(const QString &comparison, const QVariantList &keys);
    template <typename... K> void Seek(const QString &comparison, const K &...keys)
    {
        // The keys on the stack: a Seek makes no list of them.
        if constexpr (sizeof...(K) == 0) {
            seekKeys(comparison, nullptr, 0);
        } else {
            const QVariant k[] = {QVariant(keys)...};
            seekKeys(comparison, k, int(sizeof...(K)));
        }
    }

    // --- Changing data ---
    // Pessimistic locking (true): Edit takes the write lock of the table's file and holds it
    // until the edit ends, or, inside a transaction, to the end of the transaction. Optimistic
    // (false, the default): Update fails with 3197 when another program changed the row since
    // Edit read it.
    bool LockEdits() const;
    void setLockEdits(bool pessimistic);
    int EditMode() const;
    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate();
    void Delete();

    // --- Fields ---
    FieldCollection Fields() const;
    Field Fields(const QString &name) const;
    Field Fields(int index) const;
    Field operator()(const QString &name) const { return Fields(name); }
    Field operator()(int index) const { return Fields(index); }
    // The value of a field of the current record (a shortcut for Fields(name).Value()).
    QVariant value(const QString &name) const;
    QVariant value(int index) const;
    // The text of a field of the current record in UTF-8 (value(index).toString() as UTF-8),
    // without making a value of it. A field the file keeps as text gives the bytes as the
    // recordset read them: a view valid until the recordset moves, changes a row or closes. Any
    // other (Null, a number, a date, a truth value, a field an edit or a change through the
    // recordset holds) gives its value's text, kept in the recordset until that field is read so
    // again. Meant for reading many rows of which few texts are kept whole.
    QByteArrayView textUtf8(int index) const;

private:
    friend class Database;
    friend class Field;
    friend class RecordsetModel;
    explicit Recordset(std::shared_ptr<detail::RecordsetImpl> d) : d_(std::move(d)) {}
    detail::RecordsetImpl &impl() const;
    // Seek with `n` keys at `keys`.
    void seekKeys(const QString &comparison, const QVariant *keys, int n);
    std::shared_ptr<detail::RecordsetImpl> d_;
};

class Database
{
public:
    Database() = default;
    bool isNothing() const { return !d_; }
    explicit operator bool() const { return !isNothing(); }

    QString Name() const; // the file's path
    QString Connect() const;
    bool Exclusive() const;
    bool ReadOnly() const;
    void Close();
    // A scratch file, made anew from its template whenever it is opened: its commits are handed
    // to the system without waiting for the disk. A program killed keeps them; a power cut can
    // leave the file damaged, and the next opening replaces it anyway. The files of a commit
    // over several files keep their own flushes.
    void setScratch();

    // Runs one statement that returns no rows; `params` are bound to ?, ?1 ... in order. Options:
    // dbFailOnError. A SELECT fails with 3065.
    void Execute(const QString &sql, int options = 0);
    void Execute(const QString &sql, const QVariantList &params, int options = 0);
    int RecordsAffected() const;

    // A table's name opens a table-type recordset (by default) or a dynaset of its rows; SQL text
    // opens a dynaset (updatable when its columns come from one table) or a snapshot.
    // lockEdit: dbPessimistic or dbOptimistic (0: optimistic). Options: dbDenyWrite (other
    // programs, and other workspaces, cannot open the table for writing while it is open: 3262),
    // dbReadOnly.
    Recordset OpenRecordset(const QString &source, int type = 0, int options = 0, int lockEdit = 0);
    Recordset OpenRecordset(const QString &sql, const QVariantList &params,
                            int type = dbOpenDynaset, int options = 0);

    TableDefCollection TableDefs() const;
    TableDef CreateTableDef(const QString &name, const QString &connect = QString(),
                            const QString &sourceTableName = QString());

    // Attaches another file to this database's connection under `alias` for SQL that reads or
    // writes its tables as alias.table (Jet's "IN 'file'"); outside a transaction.
    void AttachDatabase(const QString &path, const QString &alias, bool readOnly = false);
    void DetachDatabase(const QString &alias);

    Workspace Parent() const;

private:
    friend class Workspace;
    friend class TableDefCollection;
    friend class RecordsetModel;
    friend void MarkServerFile(const Database &d, const QString &mark);
    friend QString ServerFileMark(const Database &d);
    friend ServerArchiveState CheckServerArchive(const Database &d, const ServerArchiveSchemas &s);
    friend void BringOverServerArchive(const Database &d, const ServerArchiveSchemas &s);
    explicit Database(std::shared_ptr<detail::DatabaseImpl> d) : d_(std::move(d)) {}
    detail::DatabaseImpl &impl() const;
    std::shared_ptr<detail::DatabaseImpl> d_;
};

class Workspace
{
public:
    Workspace() = default;
    bool isNothing() const { return !d_; }
    explicit operator bool() const { return !isNothing(); }

    // Opens a database file. 3024 missing, 3044 bad folder, 3045 exclusive refused while others
    // have it open, 3051 shared refused while another has it exclusively, 3343 not a database.
    // `connect` is accepted (";" or empty) and kept.
    Database OpenDatabase(const QString &path, bool exclusive = false, bool readOnly = false,
                          const QString &connect = QString());
    // Opens a database file that comes from outside the program (a volume's catalogue) for
    // reading, on a connection of its own with SQLite's defensive settings: its schema runs no
    // function, view or trigger, its links are not followed, limits keep a crafted file from
    // taking time or memory, and it is checked whole first (3049 when damaged). Nothing is
    // written into its folder but the lock file (none on a read-only medium).
    Database OpenForeignDatabase(const QString &path, bool exclusive = false);
    // Makes a new, empty database file and opens it shared (3204 when the file exists).
    Database CreateDatabase(const QString &path);

    void BeginTrans(TransactionLocks locks = TransactionLocks::AtBegin);
    void CommitTrans();
    void Rollback();
    int TransactionLevel() const;

    // Closes every database of the workspace (rolling back an open transaction).
    void Close();
    QList<Database> Databases() const;

private:
    friend class DBEngine;
    friend class Database;
    explicit Workspace(std::shared_ptr<detail::WorkspaceImpl> d) : d_(std::move(d)) {}
    detail::WorkspaceImpl &impl() const;
    std::shared_ptr<detail::WorkspaceImpl> d_;
};

class DBEngine
{
public:
    // Workspaces(0) is the default workspace; it is made again after it was closed.
    static Workspace Workspaces(int index = 0);
    // A workspace of its own: its own connection and its own transactions.
    static Workspace CreateWorkspace();
    // On the default workspace.
    static Database OpenDatabase(const QString &path, bool exclusive = false, bool readOnly = false,
                                 const QString &connect = QString());
    static Database CreateDatabase(const QString &path);
    // Copies `source` (which nobody may have open: 3045) into the new file `target` (3204 when
    // it exists) with every row, rebuilt and checked; the caller puts it in place. `locale` is
    // accepted and ignored.
    static void CompactDatabase(const QString &source, const QString &target,
                                const QString &locale = QString());
    // The engine's version text (SQLite's).
    static QString Version();
    static const ErrorCollection &Errors();
    // Kept for the program's calls (dbFreeLocks): SQLite keeps no read locks between statements.
    static void Idle(int options = 0);

    // How long a statement waits for another program's lock before failing with 3260 (ms,
    // default kDefaultBusyTimeout). The program sets it from its settings when it opens an
    // archive.
    static constexpr int kDefaultBusyTimeout = 5000;
    static void setBusyTimeout(int milliseconds);
    static int busyTimeout();
};

} // namespace db
