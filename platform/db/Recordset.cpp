// The layer's own part of a recordset, the same on every engine: its position, the copy buffer
// and edit modes, bookmarks, the current row after Update, AddNew and Delete, and the error
// numbers. The engine's own work (reading rows, writing them, locks) is its RecordsetEngine's
// (SqliteRecordset.cpp, PgRecordset.cpp).
#include "platform/db/Internal.h"
#include "platform/db/Log.h"
#include "platform/db/SqlText.h"

#include <climits>

namespace db
{

namespace detail
{

namespace
{

// Blanks around the sign are dropped, so " >= " gives CmpGe; any other text, the empty one
// included, raises InvalidArgument.
int parseComparison(const QString &c)
{
    if (c.size() == 1 && c.front() == QLatin1Char('=')) // the usual one, without a copy
        return CmpEq;
    const QString t = c.trimmed();
    if (t == QLatin1String("="))
        return CmpEq;
    if (t == QLatin1String(">="))
        return CmpGe;
    if (t == QLatin1String(">"))
        return CmpGt;
    if (t == QLatin1String("<="))
        return CmpLe;
    if (t == QLatin1String("<"))
        return CmpLt;
    raise(err::InvalidArgument);
}

} // namespace

// --- Opening ---

std::shared_ptr<RecordsetImpl> openTableRecordset(const std::shared_ptr<DatabaseImpl> &db,
                                                  const TableRef &ref, int options, int lockEdit)
{
    auto r = std::make_shared<RecordsetImpl>();
    r->db = db;
    r->type = dbOpenTable;
    r->options = options;
    r->name = ref.info->name;
    r->table = ref;
    r->columns = ref.info->columns;
    // Column i of a table is its own source column i. With this map Update can treat a table like
    // a dynaset, whose map is sourceCol.
    r->identity.resize(r->columns->cols.size());
    for (int i = 0; i < r->identity.size(); ++i)
        r->identity[i] = i;
    r->lockEdits = lockEdit == dbPessimistic;
    r->engine = db->engine->recordsetEngine(*r);
    // The engine has to exist by now, since it is asked whether the table can be written. A
    // recordset that is not updatable asks for no table lock, even when dbDenyWrite or dbDenyRead
    // is among its options.
    r->updatable = !(options & dbReadOnly) && !db->readOnly && !r->engine->tableReadOnly();
    if (r->updatable)
        r->engine->lockTable(options & (dbDenyWrite | dbDenyRead));
    db->recordsets.append(r);
    r->engine->moveTable(OpFirst);
    return r;
}

std::shared_ptr<RecordsetImpl> openQueryRecordset(const std::shared_ptr<DatabaseImpl> &db,
                                                  const QString &sql, const QVariantList &params,
                                                  int type, int options)
{
    auto r = std::make_shared<RecordsetImpl>();
    r->db = db;
    r->type = type;
    r->options = options;
    r->name = sql;
    r->sql = sql;
    r->params = params;
    r->engine = db->engine->recordsetEngine(*r);
    // The query runs before moveRows, which walks the rows and their rowDeleted flags. It also
    // runs before the recordset is listed in the database, so a query that raises leaves no entry
    // there.
    r->engine->runQuery();
    db->recordsets.append(r);
    r->moveRows(OpFirst);
    return r;
}

// --- Lifetime ---

RecordsetImpl::~RecordsetImpl()
{
    try {
        close();
    } catch (...) {
        // A destructor throws nothing: the log keeps it.
        logFailure("closing a recordset no longer referred to");
    }
}

void RecordsetImpl::close()
{
    // A second call returns here, so the destructor does nothing after an explicit Close.
    if (closed)
        return;
    // Set before the work: if the engine raises while closing, the destructor does not start the
    // same work again.
    closed = true;
    try {
        if (editMode != dbEditNone) {
            editMode = dbEditNone;
            endEditLock();
        }
    } catch (...) {
        // The recordset closes all the same; the lock goes with its transaction.
        logFailure("ending a closing recordset's edit lock");
    }
    if (engine)
        engine->close();
    // Field and Recordset handles can keep this object alive long after closing, so the memory of
    // the rows is given back now.
    rows.clear();
    rowCells = QVector<RawCell>();
    rowBytes = QByteArray();
    rowStart = QVector<int>();
    page = Page();
}

namespace
{
// A cell as read made into the value the layer keeps (as columnValue does); `bytes`: the start of
// its row's texts and blobs.
QVariant cellValue(const RecordsetImpl::RawCell &c, const char *bytes)
{
    switch (c.type) {
    case SQLITE_INTEGER:
        // Whole numbers that fit become int, the others qlonglong: 2147483647 is given as int,
        // 2147483648 as qlonglong.
        return c.i >= INT_MIN && c.i <= INT_MAX ? QVariant(int(c.i)) : QVariant(qlonglong(c.i));
    case SQLITE_FLOAT:
        return QVariant(c.d);
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(bytes + c.off, c.len));
    case SQLITE_BLOB:
        // An empty blob is made from "" so that it is a non-null byte array whatever `bytes`
        // points to. Null is the invalid QVariant of the default case, and the two stay distinct.
        return QVariant(c.len ? QByteArray(bytes + c.off, c.len) : QByteArray(""));
    default:
        return QVariant();
    }
}
} // namespace

// Makes every value of the current row and returns the storage itself, not a copy. For a dynaset
// or snapshot this turns the row's cells into a kept row in `rows`; for a table it fills `values`.
const QVector<QVariant> &RecordsetImpl::current()
{
    if (!isTable())
        return rowForWrite(pos);
    for (int i = 0; i < values.size(); ++i)
        valueAt(i);
    return values;
}

// Makes a value on first use and keeps it. A query's row is taken from `rows` when it has been
// made whole there; otherwise `values` and `ready` serve as a cache for one row. The reference
// points into that storage, so it is good only until the position or the row changes.
const QVariant &RecordsetImpl::valueAt(int col)
{
    if (!isTable()) {
        if (!rows[pos].isEmpty())
            return rows[pos][col];
        const int n = int(columns->cols.size());
        // The cache belongs to row valuesPos. On another row the flags are cleared first, or a
        // value of the row left behind would be returned.
        if (valuesPos != pos) {
            values.resize(n);
            ready.fill(false, n);
            valuesPos = pos;
        }
        if (!ready[col]) {
            // Cells lie row after row: with 4 columns, column 3 of row 2 is cell 2 * 4 + 3 = 11,
            // and its text starts at rowStart[2] plus the cell's own offset.
            values[col] = cellValue(rowCells[pos * n + col], rowBytes.constData() + rowStart[pos]);
            ready[col] = true;
        }
        return values[col];
    }
    // The const access here and below keeps Qt's shared containers from checking for a detach at
    // each read.
    if (!std::as_const(ready)[col]) {
        needColumn(col);
        values[col] = cellValue(std::as_const(raw)[col], rawBytes.constData());
        ready[col] = true;
    }
    return std::as_const(values)[col];
}

// Like valueAt, but a value made here is not kept, which spares the cache for a single read.
// Values already in the cache win over the raw cells: after an Update only they hold the new
// contents.
inline QVariant RecordsetImpl::valueCopy(int col)
{
    if (!isTable())
        return rowValue(pos, col);
    if (std::as_const(ready)[col])
        return std::as_const(values)[col];
    needColumn(col);
    return cellValue(std::as_const(raw)[col], rawBytes.constData());
}

// Reads any row without touching the position or the cache, so the list model can call it while
// another record is current. An empty entry in `rows` means the row still exists only as raw
// cells.
QVariant RecordsetImpl::rowValue(int p, int col) const
{
    if (!rows[p].isEmpty())
        return rows[p][col];
    const int n = int(columns->cols.size());
    return cellValue(rowCells[p * n + col], rowBytes.constData() + rowStart[p]);
}

// Gives row p a vector of its own, made from its cells the first time. From then on the readers
// take that vector and ignore the cells, so a change written into it is what they see. Position p
// must be within the rows.
QVector<QVariant> &RecordsetImpl::rowForWrite(int p)
{
    if (rows[p].isEmpty()) {
        const int n = int(columns->cols.size());
        // Built aside and moved in at the end: rowValue reads the cells only while rows[p] is
        // empty, so filling it in place would read back its own blank values.
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i)
            row[i] = rowValue(p, i);
        rows[p] = std::move(row);
    }
    return rows[p];
}

// The short way to a value: the cell as read, with no QVariant made. Null means that the caller
// has to go through fieldValue, because an edit is open, the recordset is a table, the column
// needs converting or the row has been made whole. `bytes` is set only when a cell is returned.
const RecordsetImpl::RawCell *RecordsetImpl::storedCell(int col, const char *&bytes)
{
    if (isTable() || editMode != dbEditNone)
        return nullptr;
    requireRow();
    const int type = std::as_const(columns->cols)[col].type;
    if (type == dbDate || type == dbBoolean || !std::as_const(rows)[pos].isEmpty())
        return nullptr;
    const int n = int(columns->cols.size());
    bytes = rowBytes.constData() + std::as_const(rowStart)[pos];
    return &std::as_const(rowCells)[pos * n + col];
}

// While an edit is open the position is not checked, since AddNew needs no current record, and the
// record is not read again. Outside an edit a missing record raises before anything is read.
QVariant RecordsetImpl::fieldValue(int index)
{
    const ColumnInfo &col = std::as_const(columns->cols)[index];
    if (editMode != dbEditNone) [[unlikely]] {
        if (editMode == dbEditAdd) // a field given no value yet is Null in the new record
            return dirty[index] ? presentValue(col, buffer[index]) : QVariant();
        if (dirty[index])
            return presentValue(col, buffer[index]);
        return presentValue(col, valueAt(index)); // the record as Edit found it
    }
    requireRow();
    // A table-type recordset shows the record as it is now: after a rollback or a change made
    // by another statement of the program, read it again.
    if (isTable() &&
        (fetchedGeneration != db->ws->generation || fetchedChanges != engine->changes())) {
        engine->refreshCurrent();
        // Checked a second time because the position may have changed with the reread.
        requireRow();
    }
    // Text and numbers are given as kept; dates and truth values are made from their stored form.
    if (col.type != dbDate && col.type != dbBoolean)
        return valueCopy(index);
    return presentValue(col, valueCopy(index));
}

// Puts a finished row in place of the table's current one. With all flags set, valueAt and
// valueCopy answer from `values`, so `raw` is only brought to the same size and its cells are not
// read.
void RecordsetImpl::setValues(const QVector<QVariant> &v)
{
    values = v;
    ready.fill(true, v.size());
    raw.resize(v.size());
    missingCols = 0;
}

// Always raises. If the record is gone the edit ends and the position is marked deleted. If it is
// still there the edit stays open with its buffer, so the caller can call Update again or give up
// with CancelUpdate.
void RecordsetImpl::rowNotWritten(bool exists)
{
    if (!exists) {
        cancelEdit();
        deleted = true;
        raise(err::RecordDeleted);
    }
    raise(err::DataChanged);
}

// Does nothing outside an edit, so moves, Requery and Delete call it without asking. The buffer
// and its flags stay as they are; the next AddNew or Edit clears the flags.
void RecordsetImpl::cancelEdit()
{
    if (editMode == dbEditNone)
        return;
    editMode = dbEditNone;
    endEditLock();
}

void RecordsetImpl::endEditLock()
{
    if (!holdsEditLock)
        return;
    // Cleared before the engine is called, so a release that raises is not tried a second time.
    holdsEditLock = false;
    engine->endEditLock();
}

// The table's columns read again (an index or a column made meanwhile): the current row keeps
// its values, a new column is Null in it.
void RecordsetImpl::adoptColumns(const std::shared_ptr<TableInfo> &fresh)
{
    table.info = fresh;
    columns = fresh->columns;
    nameHits = {};
    nextNameHit = guessNameHit = 0;
    identity.resize(columns->cols.size());
    for (int k = 0; k < identity.size(); ++k)
        identity[k] = k;
    stmtEpoch = 0; // statements are made again for the new columns
    // The old values are all made before the row is widened. Going from 3 columns to 5 keeps
    // values 0 to 2 and leaves 3 and 4 invalid, which is Null; setValues then marks all five as
    // ready.
    QVector<QVariant> v = current();
    v.resize(columns->cols.size());
    setValues(v);
}

// --- Dynaset and snapshot machinery ---

// True when the query's rows map one to one onto rows of one table.
bool plainSelect(const QString &sql, QString &afterSelect)
{
    const QList<Token> t = tokenize(sql);
    if (t.isEmpty() || !t[0].is("SELECT"))
        return false;
    // DISTINCT merges rows. ALL is refused as well; either word would otherwise stand at the start
    // of afterSelect.
    if (t.size() > 1 && (t[1].is("DISTINCT") || t[1].is("ALL")))
        return false;
    // Only words outside parentheses count. In SELECT * FROM a WHERE id IN (SELECT id FROM b GROUP
    // BY id) the GROUP is met at depth 1, so the query still passes.
    int depth = 0;
    for (const Token &k : t) {
        if (k.isPunct('('))
            ++depth;
        else if (k.isPunct(')'))
            --depth;
        else if (depth == 0 && (k.is("UNION") || k.is("INTERSECT") || k.is("EXCEPT") ||
                                k.is("GROUP") || k.is("HAVING") || k.is("WINDOW")))
            return false;
    }
    // Set only on success: "SELECT a FROM t" gives " a FROM t", with its leading space.
    afterSelect = sql.mid(t[0].pos + t[0].len);
    return true;
}

// Moves over the rows held in memory. Deleted rows keep their place and are stepped over, so the
// positions handed out as bookmarks do not shift.
void RecordsetImpl::moveRows(int op)
{
    const int n = int(rows.size());
    auto land = [&](int p) {
        pos = p;
        onRow = true;
        deleted = false;
        bof = eof = false;
    };
    switch (op) {
    case OpFirst:
    case OpLast: {
        const bool first = op == OpFirst;
        // Looks inward from the chosen end. With rows 0 to 2 and row 0 deleted, OpFirst lands on 1
        // and OpLast on 2.
        for (int i = first ? 0 : n - 1; first ? i < n : i >= 0; i += first ? 1 : -1)
            if (!rowDeleted[i])
                return land(i);
        // No row is left: both ends are true at once, which is how an empty recordset is told from
        // one that has run off an end.
        pos = -1;
        onRow = false;
        deleted = false;
        bof = eof = true;
        return;
    }
    case OpNextGroup:
    case OpPrevGroup: {
        const bool forward = op == OpNextGroup;
        // Off the rows, only a step back towards them works: forward from the beginning, backward
        // from the end. A further step outward, or a step in an empty recordset, raises.
        if (!onRow) {
            if (forward && bof && !eof)
                return moveRows(OpFirst);
            if (!forward && eof && !bof)
                return moveRows(OpLast);
            raise(err::NoCurrentRecord);
        }
        // Starts from pos even if that row has been deleted. After deleting row 1 of 3, the next
        // step lands on row 2.
        for (int i = pos + (forward ? 1 : -1); i >= 0 && i < n; i += forward ? 1 : -1)
            if (!rowDeleted[i])
                return land(i);
        // Running off an end is no error in itself; the position rests just outside the rows, at n
        // or -1, with only that end's flag set.
        pos = forward ? n : -1;
        onRow = false;
        deleted = false;
        eof = forward;
        bof = !forward;
        return;
    }
    default:
        break;
    }
}

} // namespace detail

using namespace detail;

// Every call of a recordset asks for it: inline, here (only this file's members call it).
inline RecordsetImpl &Recordset::impl() const
{
    if (!d_) [[unlikely]]
        raise(err::ObjectNotSet);
    d_->checkOpen();
    return *d_;
}

// --- Recordset ---

int Recordset::Type() const
{
    return impl().type;
}

QString Recordset::Name() const
{
    return impl().name;
}

void Recordset::Close()
{
    if (!d_)
        raise(err::ObjectNotSet);
    // Closing twice is an error for the caller, while RecordsetImpl::close() lets a second call
    // pass for the destructor's sake.
    if (d_->closed)
        raise(err::ObjectInvalid);
    d_->close();
}

bool Recordset::Updatable() const
{
    return impl().updatable;
}

bool Recordset::BOF() const
{
    const RecordsetImpl &r = impl();
    // The flag counts only when there is no current row. After Delete the position still counts as
    // a row, so neither BOF nor EOF is true until the next move.
    return !r.onRow && r.bof;
}

bool Recordset::EOF_() const
{
    const RecordsetImpl &r = impl();
    return !r.onRow && r.eof;
}

bool Recordset::NoMatch() const
{
    return impl().noMatch;
}

namespace
{
// Each move drops an open edit without saving it; values not yet written by Update are lost.
void move(RecordsetImpl &r, int op)
{
    r.cancelEdit();
    if (r.isTable())
        r.engine->moveTable(op);
    else
        r.moveRows(op);
}
} // namespace

void Recordset::MoveFirst()
{
    move(impl(), OpFirst);
}

void Recordset::MoveLast()
{
    move(impl(), OpLast);
}

void Recordset::MoveNext()
{
    move(impl(), OpNextGroup);
}

void Recordset::MovePrevious()
{
    move(impl(), OpPrevGroup);
}

// Goes step by step, so deleted rows are not counted, and stops at the first step that leaves the
// rows. In a dynaset of 3 rows, Move(10) from row 0 passes 1 and 2, reaches the end and stops
// there, since one more step would raise. Move(0) does nothing and leaves an open edit alone.
void Recordset::Move(int rows)
{
    RecordsetImpl &r = impl();
    for (int i = 0; i < qAbs(rows); ++i) {
        move(r, rows > 0 ? OpNextGroup : OpPrevGroup);
        if (!r.onRow)
            break;
    }
}

int Recordset::RecordCount() const
{
    RecordsetImpl &r = impl();
    // The rows are all in memory, so the count is full without a MoveLast. It includes rows added
    // by Update and leaves out deleted ones.
    if (!r.isTable())
        return int(r.rowDeleted.count(false));
    return r.engine->recordCount();
}

QVariant Recordset::Bookmark() const
{
    RecordsetImpl &r = impl();
    r.requireRow();
    // A table's bookmark is the record's rowid, a dynaset's or snapshot's the position among its
    // rows. The two cannot be exchanged, and after Requery a position may stand for another
    // record.
    return r.isTable() ? QVariant(qlonglong(r.rowid)) : QVariant(r.pos);
}

void Recordset::setBookmark(const QVariant &bookmark)
{
    RecordsetImpl &r = impl();
    // Comes before the bookmark is checked, so even a bookmark that is refused ends an open edit.
    r.cancelEdit();
    if (r.isTable()) {
        bool ok = false;
        const qint64 id = bookmark.toLongLong(&ok);
        if (!ok)
            raise(err::InvalidArgument);
        if (!r.engine->fetchRowid(id))
            raise(err::NoCurrentRecord);
        r.bof = r.eof = false;
        return;
    }
    bool ok = false;
    const int p = bookmark.toInt(&ok);
    // A deleted row keeps its number but cannot be returned to. A refused bookmark leaves the
    // position as it was.
    if (!ok || p < 0 || p >= r.rows.size() || r.rowDeleted[p])
        raise(err::NoCurrentRecord);
    r.pos = p;
    r.onRow = true;
    r.deleted = false;
    r.bof = r.eof = false;
}

QVariant Recordset::LastModified() const
{
    const RecordsetImpl &r = impl();
    // Not valid until an Update has written something. Passing it to setBookmark is the way to a
    // record just added to a dynaset, as Update does not move there.
    if (!r.lastModified.isValid())
        raise(err::NoCurrentRecord);
    return r.lastModified;
}

void Recordset::Requery()
{
    RecordsetImpl &r = impl();
    r.cancelEdit();
    if (r.isTable()) {
        // A table-type recordset has no query to run again; it goes back to its first record.
        r.engine->moveTable(OpFirst);
        return;
    }
    r.engine->runQuery();
    r.moveRows(OpFirst);
}

QString Recordset::Index() const
{
    const RecordsetImpl &r = impl();
    return r.index >= 0 ? r.table.info->indexes[r.index].name : QString();
}

void Recordset::setIndex(const QString &name)
{
    RecordsetImpl &r = impl();
    if (!r.isTable())
        raise(err::NotSupported);
    r.cancelEdit();
    // An empty name takes the index away again, after which Seek raises NoCurrentIndex.
    if (name.isEmpty()) {
        r.index = -1;
        return;
    }
    int i = r.table.info->indexOf(name);
    // Another program may have made the index since the table was read.
    if (i < 0 && r.engine->readTableAgain(name))
        i = r.table.info->indexOf(name);
    if (i < 0)
        raise(err::NotAnIndex, name);
    r.index = i;
}

void Recordset::Seek(const QString &comparison, const QVariantList &keys)
{
    seekKeys(comparison, keys.constData(), int(keys.size()));
}

void Recordset::seekKeys(const QString &comparison, const QVariant *keys, int n)
{
    RecordsetImpl &r = impl();
    if (!r.isTable())
        raise(err::NotSupported);
    if (r.index < 0)
        raise(err::NoCurrentIndex);
    const int cmp = parseComparison(comparison);
    const IndexInfo &ix = std::as_const(r.table.info->indexes)[r.index];
    // Fewer keys than the index has columns are allowed: an index of 3 columns takes 1, 2 or 3
    // keys.
    if (n < 1 || n > ix.columns.size())
        raise(err::InvalidArgument);
    // Comes after the checks, so a call with wrong arguments leaves an open edit as it was.
    r.cancelEdit();
    const bool found = r.engine->seek(cmp, keys, n);
    r.noMatch = !found;
    if (found) {
        r.bof = r.eof = false;
    } else {
        // A failed Seek leaves no current record and counts as being at the end, so reading a
        // field raises until a move or another Seek finds one.
        r.onRow = false;
        r.deleted = false;
        r.bof = false;
        r.eof = true;
    }
}

bool Recordset::LockEdits() const
{
    return impl().lockEdits;
}

void Recordset::setLockEdits(bool pessimistic)
{
    impl().lockEdits = pessimistic;
}

int Recordset::EditMode() const
{
    return impl().editMode;
}

void Recordset::AddNew()
{
    RecordsetImpl &r = impl();
    if (!r.updatable)
        raise(err::ReadOnly);
    r.cancelEdit();
    const int n = int(r.columns->cols.size());
    // The new record's fields are those given values (dirty); the buffer's others are not read.
    r.buffer.resize(n);
    r.dirty.resize(n);
    // Resizing keeps the flags of an earlier edit, so they are cleared here. Otherwise old buffer
    // values would be written into the new record.
    std::fill(r.dirty.begin(), r.dirty.end(), false);
    r.editMode = dbEditAdd;
}

namespace
{
// Needs a current position: a dynaset's pos is used as an index into rowids without a check.
qint64 currentRowid(const RecordsetImpl &r)
{
    return r.isTable() ? r.rowid : r.rowids[r.pos];
}
} // namespace

void Recordset::Edit()
{
    RecordsetImpl &r = impl();
    if (!r.updatable)
        raise(err::ReadOnly);
    r.requireRow();
    // An AddNew under way is dropped. A second Edit of the same record starts afresh: the flags
    // are cleared below, so values given since the first one are lost.
    if (r.editMode == dbEditAdd)
        r.cancelEdit();
    if (!r.engine->beginEdit()) {
        // The record has gone meanwhile. The position stays on it, marked as deleted, and does not
        // turn into BOF or EOF. Any edit still open from an earlier call ends too.
        r.deleted = true;
        if (r.isTable())
            r.onRow = true;
        r.cancelEdit();
        raise(err::RecordDeleted);
    }
    // The copy buffer holds the fields given new values; the others read the record itself,
    // which stays as Edit found it until the edit ends.
    const int n = int(r.columns->cols.size());
    r.buffer.resize(n);
    r.dirty.resize(n);
    std::fill(r.dirty.begin(), r.dirty.end(), false);
    r.editMode = dbEditInProgress;
}

void Recordset::Update()
{
    RecordsetImpl &r = impl();
    if (r.editMode == dbEditNone)
        raise(err::UpdateWithoutEdit);
    r.engine->sync();
    // The fields given values that the record's table holds.
    const QVector<int> &map = r.isTable() ? r.identity : r.sourceCol;
    // With fields 0 and 2 given values and a sourceCol of {0, 1, -1}, only 0 goes in: field 2
    // comes from no column of the table.
    ChangedColumns changed;
    for (int i = 0; i < r.dirty.size(); ++i)
        if (r.dirty[i] && map[i] >= 0)
            changed << i;

    if (r.editMode == dbEditAdd) {
        // The list may be empty: AddNew followed at once by Update still inserts a record, whereas
        // an Edit without new values just ends.
        const qint64 newRowid = r.engine->insertRow(changed);
        if (r.isTable()) {
            r.lastModified = QVariant(qlonglong(newRowid));
        } else {
            // The new row joins the end of the dynaset, as its table holds it.
            QVector<QVariant> row(r.buffer.size());
            for (int i = 0; i < row.size(); ++i)
                if (r.dirty[i])
                    row[i] = r.buffer[i];
            // The three lists share one index and must grow together. The new row has no raw
            // cells; its entry in `rows` is what the readers find instead.
            r.rows << row;
            r.rowids << newRowid;
            r.rowDeleted << false;
            r.engine->rereadRow(int(r.rows.size()) - 1);
            // The current position does not move. With 3 rows before, the new one is at 3, and
            // that is its bookmark.
            r.lastModified = QVariant(int(r.rows.size()) - 1);
        }
        // Reached only when the insert worked. If it raised, the edit is still open with its
        // buffer, and the caller can correct a value and try again.
        r.editMode = dbEditNone;
        r.endEditLock();
        return;
    }

    if (changed.isEmpty()) {
        r.cancelEdit();
        return;
    }
    const qint64 id = currentRowid(r);
    // rowNotWritten does not return, so what follows runs only for a record that was written.
    if (!r.engine->updateRow(changed, id))
        r.rowNotWritten(r.engine->rowExists(id));
    if (r.isTable()) {
        for (int i : changed) {
            // The flag goes with the value: without it the next read would make the old value
            // again from the raw cell.
            r.values[i] = r.buffer[i];
            r.ready[i] = true;
        }
        // Takes over the count after this write, so that fieldValue does not read the record again
        // on account of the recordset's own change.
        r.fetchedChanges = r.engine->changes();
        r.lastModified = QVariant(qlonglong(id));
    } else {
        for (int i : changed)
            r.rowForWrite(r.pos)[i] = r.buffer[i];
        r.lastModified = QVariant(r.pos);
    }
    r.editMode = dbEditNone;
    r.endEditLock();
}

void Recordset::CancelUpdate()
{
    RecordsetImpl &r = impl();
    if (r.editMode == dbEditNone)
        raise(err::UpdateWithoutEdit);
    r.cancelEdit();
}

void Recordset::Delete()
{
    RecordsetImpl &r = impl();
    if (!r.updatable)
        raise(err::ReadOnly);
    r.requireRow();
    r.cancelEdit();
    r.engine->sync();
    // False from deleteRow means there was no such record any more. The row is marked deleted in
    // either case, and only then does the caller get the error.
    const bool gone = !r.engine->deleteRow(currentRowid(r));
    r.deleted = true;
    if (!r.isTable())
        r.rowDeleted[r.pos] = true;
    if (gone)
        raise(err::RecordDeleted);
}

FieldCollection Recordset::Fields() const
{
    RecordsetImpl &r = impl();
    FieldCollection c;
    for (int i = 0; i < r.columns->cols.size(); ++i) {
        Field f;
        // Each Field shares ownership of the recordset and holds just an index, so its value
        // follows the current record and is not fixed when the Field is made.
        f.rs_ = d_;
        f.index_ = i;
        c.fields_.push_back(f);
    }
    return c;
}

Field Recordset::Fields(const QString &name) const
{
    RecordsetImpl &r = impl();
    const int i = r.fieldIndex(name);
    if (i < 0)
        raise(err::ItemNotFound);
    Field f;
    f.rs_ = d_;
    f.index_ = i;
    return f;
}

Field Recordset::Fields(int index) const
{
    RecordsetImpl &r = impl();
    if (index < 0 || index >= r.columns->cols.size())
        raise(err::ItemNotFound);
    Field f;
    f.rs_ = d_;
    f.index_ = index;
    return f;
}

// The value read without a Field: no handle of the recordset is made and let go per value.
QVariant Recordset::value(const QString &name) const
{
    RecordsetImpl &r = impl();
    const int i = r.fieldIndex(name);
    if (i < 0)
        raise(err::ItemNotFound);
    return r.fieldValue(i);
}

QVariant Recordset::value(int index) const
{
    RecordsetImpl &r = impl();
    if (index < 0 || index >= r.columns->cols.size())
        raise(err::ItemNotFound);
    return r.fieldValue(index);
}

QByteArrayView Recordset::textUtf8(int index) const
{
    RecordsetImpl &r = impl();
    if (index < 0 || index >= r.columns->cols.size())
        raise(err::ItemNotFound);
    const char *bytes = nullptr;
    // No copy is made here: the view points into the recordset's row buffer and ends with it.
    if (const RecordsetImpl::RawCell *c = r.storedCell(index, bytes); c && c->type == SQLITE_TEXT)
        return QByteArrayView(bytes + c->off, c->len);
    if (r.madeTexts.size() != r.columns->cols.size())
        r.madeTexts.resize(r.columns->cols.size());
    // One buffer per column, so views of two columns can be used side by side. Asking for the same
    // column again replaces the text its earlier view points to. A number 42 gives "42", Null an
    // empty text.
    QByteArray &made = r.madeTexts[index];
    made = r.fieldValue(index).toString().toUtf8();
    return made;
}

// --- Field ---

namespace
{
// A recordset's field reads its column from the recordset; a table definition's from its own
// copy of the catalogue.
const ColumnInfo &columnOf(const std::shared_ptr<RecordsetImpl> &rs,
                           const std::shared_ptr<const ColumnSet> &cols, int index)
{
    if (rs)
        return rs->columns->cols[index];
    if (!cols)
        raise(err::ObjectNotSet);
    return cols->cols[index];
}
} // namespace

QString Field::Name() const
{
    return columnOf(rs_, columns_, index_).name;
}

int Field::Type() const
{
    return columnOf(rs_, columns_, index_).type;
}

int Field::Size() const
{
    return columnOf(rs_, columns_, index_).size;
}

bool Field::Required() const
{
    return columnOf(rs_, columns_, index_).required;
}

int Field::OrdinalPosition() const
{
    // Called only for its check, which raises ObjectNotSet for a field of nothing.
    columnOf(rs_, columns_, index_);
    return index_;
}

QVariant Field::Value() const
{
    if (!rs_) {
        columnOf(rs_, columns_, index_); // 91 for a field of nothing
        raise(err::InvalidOperation);    // a table definition's field holds no value
    }
    RecordsetImpl &r = *rs_;
    r.checkOpen();
    return r.fieldValue(index_);
}

void Field::setValue(const QVariant &value)
{
    const ColumnInfo &col = columnOf(rs_, columns_, index_);
    if (!rs_)
        raise(err::InvalidOperation);
    RecordsetImpl &r = *rs_;
    r.checkOpen();
    if (r.editMode == dbEditNone)
        raise(err::UpdateWithoutEdit);
    // A computed column has no source in the table and cannot be set; an index outside the list
    // counts as one.
    if (!r.isTable() && r.sourceCol.value(index_, -1) < 0)
        raise(err::ReadOnly);
    // Kept in stored form, which is why fieldValue passes it through presentValue when it is read
    // back before Update. The table is not touched until then.
    r.buffer[index_] = storeValue(col, value);
    r.dirty[index_] = true;
}

Field FieldCollection::Item(int index) const
{
    if (index < 0 || index >= int(fields_.size()))
        raise(err::ItemNotFound);
    return fields_[index];
}

Field FieldCollection::Item(const QString &name) const
{
    // Goes through the fields in order, so of two with the same name the first is returned.
    for (const Field &f : fields_)
        if (f.Name().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    raise(err::ItemNotFound);
}

bool FieldCollection::contains(const QString &name) const
{
    for (const Field &f : fields_)
        if (f.Name().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace db
