// SQLite's side of a recordset: a table-type recordset reads its table a row at a time in the
// order of its index through statements it keeps (reading ahead on a forward walk, and only the
// fields the program reads once it has learnt them), a dynaset or snapshot reads its query's rows
// at opening; writes go by the row's rowid, with the file's write lock (pessimistic) or every
// field compared with the row as Edit read it (optimistic).
#include "platform/db/Internal.h"
#include "platform/db/Log.h"
#include "platform/db/SqlText.h"

#include <QVarLengthArray>

#include <climits>
#include <cstring>
#include <ctime>

namespace db::detail
{

namespace
{

// Statement kinds of a table-type recordset beyond the moves, part of their cache key.
enum Op : quint64 {
    // These values continue those of the moves because both share the five bits makeKey() gives
    // the operation; the last must stay below 32 or it would run into the index bits.
    OpNextNulls = OpPrevGroup + 1,
    OpPrevNulls,
    OpByRowid,
    OpCount,
    OpSeek,
    OpInsert,
    OpUpdate,
    OpDelete,
    OpLock,
    OpExists,
    OpNextRowid,
    OpPrevRowid,
    OpPageSame,
    OpPageGroup,
    OpPageRowid,
};

// A walk takes this many rows with every field before it chooses the fields its pages read.
constexpr int kLearningRows = 64;

// Key: op (5 bits), index + 1 (8 bits), key count or comparison (8 bits), a mask of up to 40
// columns. Wider masks do not fit: then the statement is cached by its text.
constexpr int kMaskBits = 40;

// Index -1 (rowid order) is stored as 0. Index 2, count 3 and mask binary 101 give 3<<5 = 96,
// 3<<13 = 24576 and 5<<21 = 10485760, so 10510432 plus the operation. The widest mask ends at bit
// 61, within the 64.
quint64 makeKey(quint64 op, int index, int n, quint64 mask)
{
    return op | (quint64(index + 1) & 0xff) << 5 | (quint64(n) & 0xff) << 13 | mask << 21;
}

} // namespace

// A field exists in up to two forms: `values` once it is converted (`ready`), else the raw cell.
// needColumn() comes before the raw cell is looked at, because a narrow read may have left that
// field out.
bool RecordsetImpl::nullAt(int col)
{
    if (ready[col])
        return !values[col].isValid();
    needColumn(col);
    return raw[col].type == SQLITE_NULL;
}

// Binds the current row's field in the storage type SQLite gave it, without a detour through
// QVariant when it was never converted. Moves use it for key values and updateRow() for the
// comparison with the row as read.
void RecordsetImpl::bindColumn(sqlite3_stmt *s, int param, int col)
{
    if (ready[col]) {
        bindValue(s, param, values[col]);
        return;
    }
    needColumn(col);
    const RawCell &c = raw[col];
    switch (c.type) {
    case SQLITE_INTEGER:
        sqlite3_bind_int64(s, param, c.i);
        return;
    case SQLITE_FLOAT:
        sqlite3_bind_double(s, param, c.d);
        return;
    case SQLITE_TEXT:
        // SQLite must take its own copy: the following fetch puts the new row into the same buffer
        // while the statement still has this parameter bound.
        sqlite3_bind_text(s, param, rawBytes.constData() + c.off, c.len, SQLITE_TRANSIENT);
        return;
    case SQLITE_BLOB:
        sqlite3_bind_blob(s, param, rawBytes.constData() + c.off, c.len, SQLITE_TRANSIENT);
        return;
    default:
        sqlite3_bind_null(s, param);
    }
}

// --- Table-type machinery ---

StatementPtr RecordsetImpl::stmtFor(quint64 key, const QString &sqlText)
{
    // A moved epoch means the kept statements belong to an earlier state of the connection, so
    // they are all dropped and prepared again as they are asked for.
    if (stmtEpoch != conn->epoch) {
        dropStatements();
        stmtEpoch = conn->epoch;
    }
    // Key 0 stands for "no compact key" and sends the lookup to the table keyed by SQL text. Two
    // different texts must never share a nonzero key, since the text is not compared on a hit.
    StatementPtr s = key ? stmts.value(key) : textStmts.value(sqlText);
    if (!s) {
        s = conn->prepareOwned(sqlText);
        if (key)
            stmts.insert(key, s);
        else
            textStmts.insert(sqlText, s);
    }
    return s;
}

void RecordsetImpl::dropStatements()
{
    // Statements in use live on until their handles go.
    stmts.clear();
    textStmts.clear();
    // The shortcut to the last statement goes as well, or the statement it holds would still be
    // found after the tables were emptied.
    lastStmtKey = 0;
    lastStmt.reset();
}

template <typename At>
void RecordsetImpl::readCells(sqlite3_stmt *s, int first, int k, At &&at, QByteArray &bytes,
                              int rowStart)
{
    // First each cell's type and number, or where its text or blob is and its length (the
    // statement keeps each column's value in place while the others are read); then the row's
    // texts and blobs copied in one growth of `bytes`.
    QVarLengthArray<const void *, 64> from(k);
    // Worked example: with 10 bytes in `bytes`, rowStart 10 and the texts "ab" and "cde", total is
    // 5, the offsets become 0 and 2, and `bytes` ends at 15.
    qsizetype total = 0;
    bool any = false;
    for (int j = 0; j < k; ++j) {
        // Through the column's value: one lock of the connection in place of one per call.
        sqlite3_value *v = sqlite3_column_value(s, first + j);
        RawCell &c = at(j);
        c.type = sqlite3_value_type(v);
        switch (c.type) {
        case SQLITE_INTEGER:
            c.i = sqlite3_value_int64(v);
            break;
        case SQLITE_FLOAT:
            c.d = sqlite3_value_double(v);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            // The text is asked for before its length: the call may convert the value to UTF-8,
            // and sqlite3_value_bytes() then measures that form.
            from[j] = c.type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_value_text(v))
                                            : sqlite3_value_blob(v);
            c.len = sqlite3_value_bytes(v);
            total += c.len;
            any = true;
            break;
        default:
            break;
        }
    }
    // A row of numbers and Nulls adds nothing to the buffer.
    if (!any)
        return;
    qsizetype pos = bytes.size();
    if (total) // grows by a share of what it holds, in place where it can
        bytes.resize(pos + total);
    // Taken after the resize, which may have moved the buffer.
    char *data = total ? bytes.data() : nullptr;
    for (int j = 0; j < k; ++j) {
        RawCell &c = at(j);
        if (c.type != SQLITE_TEXT && c.type != SQLITE_BLOB)
            continue;
        // Offsets count from the row's start, not the buffer's, so nextFromPage() can move a row's
        // cells and bytes elsewhere without adjusting them.
        c.off = int(pos) - rowStart;
        // An empty blob may come with a null pointer, which must not reach memcpy; its offset and
        // zero length are still set.
        if (c.len) {
            std::memcpy(data + pos, from[j], size_t(c.len));
            pos += c.len;
        }
    }
}

// Steps once and makes the row found the current one. False means there was no row, and the
// current row is then untouched; errors raise. The rowid is expected right after the last field
// selected.
bool RecordsetImpl::fetch(sqlite3_stmt *s, const QVector<int> *cols)
{
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        const int n = int(columns->cols.size());
        clearCurrent(n);
        RawCell *cells = raw.data();
        if (cols) {
            // Cells are marked missing first and the listed ones are then filled. With four fields
            // and a list of 0 and 2, cells 1 and 3 stay missing until something asks for them.
            for (int i = 0; i < n; ++i)
                cells[i].type = kMissing;
            const int k = int(cols->size());
            const int *list = cols->constData();
            readCells(
                s, 0, k, [&](int j) -> RawCell & { return cells[list[j]]; }, rawBytes, 0);
            rowid = sqlite3_column_int64(s, k);
            // `cols` must be seekList, in step with seekCols. The complement also sets bits beyond
            // the last field; it tells that something may be missing.
            missingCols = ~seekCols;
        } else {
            readCells(
                s, 0, n, [&](int j) -> RawCell & { return cells[j]; }, rawBytes, 0);
            rowid = sqlite3_column_int64(s, n);
            missingCols = 0;
        }
        onRow = true;
        deleted = false;
        // The change count and generation date the row: beginEdit() compares them with the present
        // ones to decide whether to read it again.
        fetchedChanges = quint64(sqlite3_total_changes64(conn->db));
        fetchedGeneration = db->ws->generation;
        return true;
    }
    if (rc != SQLITE_DONE)
        conn->fail(rc);
    return false;
}

// Rows are added behind those the page already holds, so moveTable() can fill one page from two
// statements. The return value is the number added, less than `max` when the rows ran out.
int RecordsetImpl::readRows(sqlite3_stmt *s, int max, const QVector<int> *cols)
{
    const int n = int(columns->cols.size());
    const int k = cols ? int(cols->size()) : n;
    int got = 0;
    while (got < max) {
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            conn->fail(rc);
        // `start` has one entry more than there are rows, so row k's bytes run from start[k] to
        // start[k + 1]. Rows of 5 and 7 bytes give 0, 5, 12.
        if (page.start.isEmpty())
            page.start.append(int(page.bytes.size()));
        const int base = int(page.cells.size());
        // reserve() alone would grow to just the size asked for at every row; doubling keeps the
        // number of copies small.
        if (page.cells.capacity() < base + n)
            page.cells.reserve(qMax(qsizetype(base + n), 2 * page.cells.capacity()));
        page.cells.resize(base + n);
        const int rowStart = int(page.bytes.size());
        RawCell *cells = page.cells.data() + base;
        if (cols) {
            for (int i = 0; i < n; ++i)
                cells[i].type = kMissing;
            const int *list = cols->constData();
            readCells(
                s, 0, k, [&](int j) -> RawCell & { return cells[list[j]]; }, page.bytes, rowStart);
        } else {
            readCells(
                s, 0, n, [&](int j) -> RawCell & { return cells[j]; }, page.bytes, rowStart);
        }
        // With a list the rowid follows its k columns; without one, k equals the number of fields.
        page.rowids.append(sqlite3_column_int64(s, k));
        page.start.append(int(page.bytes.size()));
        ++got;
    }
    return got;
}

// Makes the page's next row current without touching the database. `fresh` is for a page read just
// now, where the checks below are needless; false leaves the current row alone and tells the
// caller to read.
bool RecordsetImpl::nextFromPage(bool fresh)
{
    if (page.next >= page.count())
        return false;
    if (!fresh) {
        // The page continues the walk only from the row it handed out last, in the same index,
        // with no write by this connection and no new generation since it was read. A Seek, an
        // edit or a deletion in between makes the walk read again.
        if (page.index != index || page.after != rowid || !onRow || deleted ||
            page.generation != db->ws->generation ||
            page.changes != quint64(sqlite3_total_changes64(conn->db)))
            return false;
        // Outside a transaction another program can commit at any moment, so a page also ages;
        // inside one its age is not tested.
        if (!conn->inTransaction() && steadyMs() - page.readAt > kPageLifetimeMs)
            return false;
    }
    const int n = int(columns->cols.size());
    const int k = page.next++;
    missingCols = page.cols ? ~page.cols : 0;
    // Counts rows handed out with every field. The 64th makes the choice; the rest of this page
    // keeps its full rows, and the next page read uses the shorter list.
    if (!page.cols && !colsChosen && ++fullPageRows >= kLearningRows)
        chooseSeekColumns();
    clearCurrent(n);
    std::copy(page.cells.cbegin() + k * n, page.cells.cbegin() + (k + 1) * n, raw.begin());
    const int from = std::as_const(page.start)[k];
    // Into the buffer the row had (no new allocation at every step).
    rawBytes.append(page.bytes.constData() + from, std::as_const(page.start)[k + 1] - from);
    rowid = std::as_const(page.rowids)[k];
    page.after = rowid;
    onRow = true;
    deleted = false;
    bof = eof = false;
    // The row is as old as its page, not as this step. Taking over the page's stamps lets
    // beginEdit() notice a change made since the page was read.
    fetchedChanges = page.changes;
    fetchedGeneration = page.generation;
    return true;
}

namespace
{

// Writes the SQL for the recordset's current index. Key column k has parameter ?k+1; a Null key is
// written as IS NULL and uses no parameter, but the others keep their numbers, so the binding code
// skips the same positions.
struct Sql {
    const RecordsetImpl &r;
    QString col(int c) const { return quoteName(r.columns->cols[c].name); }
    const IndexInfo *ix() const { return r.index >= 0 ? &r.table.info->indexes[r.index] : nullptr; }
    QString select() const
    {
        return QStringLiteral("SELECT ") + r.table.info->selectList + QStringLiteral(" FROM ") +
               r.table.qualified;
    }
    // The columns listed (then rowid), in place of all of them.
    QString select(const QVector<int> &cols) const
    {
        QString list;
        for (int c : cols)
            list += col(c) + QLatin1Char(',');
        return QStringLiteral("SELECT ") + list + QStringLiteral("rowid FROM ") + r.table.qualified;
    }
    // The fields chosen for reads (then rowid), or all of them before the choice.
    QString selectRead() const { return r.seekCols ? select(r.seekList) : select(); }
    // The rowid comes last to settle equal keys, so the order has no ties and a walk neither skips
    // nor repeats a row. Columns a, b backwards give ORDER BY a DESC, b DESC, rowid DESC. Without
    // an index the rowid is the whole order.
    QString order(bool desc, const QString &limit = QStringLiteral("1")) const
    {
        QStringList parts;
        if (const IndexInfo *i = ix())
            for (int c : i->columns)
                parts << col(c) + (desc ? QStringLiteral(" DESC") : QString());
        parts << (desc ? QStringLiteral("rowid DESC") : QStringLiteral("rowid"));
        return QStringLiteral(" ORDER BY ") + parts.join(QLatin1Char(',')) +
               QStringLiteral(" LIMIT ") + limit;
    }
    // Key column k equals parameter ?k+1 (or is Null).
    QString eq(int k, quint64 nulls) const
    {
        const QString c = col(ix()->columns[k]);
        return (nulls >> k & 1) ? c + QStringLiteral(" IS NULL")
                                : c + QStringLiteral(" = ?%1").arg(k + 1);
    }
    // SQLite sorts Null before every value, so what follows a Null key is everything that is not
    // Null.
    QString gt(int k, quint64 nulls) const
    {
        const QString c = col(ix()->columns[k]);
        return (nulls >> k & 1) ? c + QStringLiteral(" IS NOT NULL")
                                : c + QStringLiteral(" > ?%1").arg(k + 1);
    }
    // Nothing sorts before Null, hence the constant 0. Before a value come smaller values and also
    // the Nulls, which a plain `<` would leave out; a required column has none and keeps the
    // simple form.
    QString lt(int k, quint64 nulls) const
    {
        const int column = ix()->columns[k];
        const QString c = col(column);
        if (nulls >> k & 1)
            return QStringLiteral("0");
        if (!r.columns->cols[column].required)
            return QStringLiteral("(%1 < ?%2 OR %1 IS NULL)").arg(c).arg(k + 1);
        return c + QStringLiteral(" < ?%1").arg(k + 1);
    }
    QString allEq(int n, quint64 nulls) const
    {
        QStringList p;
        for (int k = 0; k < n; ++k)
            p << eq(k, nulls);
        return p.join(QStringLiteral(" AND "));
    }
    // Rows after (greater) or before (less) the first n key values, one term per column.
    QString expanded(int n, bool greater, quint64 nulls) const
    {
        QStringList terms;
        // For columns a, b going forward this gives (a > ?1) OR (a = ?1 AND b > ?2). With a Null
        // in a, it becomes (a IS NOT NULL) OR (a IS NULL AND b > ?2).
        for (int i = 0; i < n; ++i) {
            QStringList conj;
            for (int j = 0; j < i; ++j)
                conj << eq(j, nulls);
            conj << (greater ? gt(i, nulls) : lt(i, nulls));
            terms << QLatin1Char('(') + conj.join(QStringLiteral(" AND ")) + QLatin1Char(')');
        }
        return QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    // SQLite compares row values from left to right, as the index sorts them. A Null met in the
    // comparison makes the result Null and drops the row, so callers use this only where Nulls
    // cannot matter.
    QString rowValue(int n, const char *op) const
    {
        QStringList cols, params;
        for (int k = 0; k < n; ++k) {
            cols << col(ix()->columns[k]);
            params << QStringLiteral("?%1").arg(k + 1);
        }
        if (n == 1)
            return cols[0] + QLatin1Char(' ') + QLatin1String(op) + QLatin1Char(' ') + params[0];
        return QStringLiteral("(%1) %2 (%3)")
            .arg(cols.join(QLatin1Char(',')), QLatin1String(op), params.join(QLatin1Char(',')));
    }
};

} // namespace

// Moves on a table-type recordset: first, last, next or previous in the current index's order,
// starting from the current row's key (which stays valid when that row is gone).
void RecordsetImpl::moveTable(int op)
{
    conn->sync();
    Sql q{*this};
    const IndexInfo *ix = q.ix();
    auto atEnd = [&](bool forward) {
        onRow = false;
        deleted = false;
        eof = forward;
        bof = !forward;
    };
    // First and last are the same query with the order turned round. An empty table sets bof and
    // eof together, which the stepping below takes as having no record to go to.
    if (op == OpFirst || op == OpLast) {
        const bool first = op == OpFirst;
        Statement s = stmt(makeKey(op, index, 0, 0), [&] { return q.select() + q.order(!first); });
        if (fetch(s)) {
            bof = eof = false;
        } else {
            onRow = false;
            deleted = false;
            bof = eof = true;
        }
        return;
    }
    const bool forward = op == OpNextGroup;
    // From before the first row a step forward lands on the first, and from behind the last a step
    // back lands on the last. Any other place without a row raises.
    if (!onRow) {
        if (forward && bof && !eof)
            return moveTable(OpFirst);
        if (!forward && eof && !bof)
            return moveTable(OpLast);
        raise(err::NoCurrentRecord);
    }
    // A forward walk takes its rows from the page read ahead, and reads the next page when
    // that is spent.
    if (forward && nextFromPage())
        return;
    const bool paged = forward && (!ix || ix->columns.size() <= kMaskBits);
    if (paged) {
        // Has to be worked out before the page is cleared. A walk that used up its page and stands
        // on its last row gets one twice as large, up to kLargestPage; any other start begins at
        // kFirstPage, so a single step does not read far ahead.
        const bool goingOn = page.index == index && page.after == rowid && page.size > 0 &&
                             page.next >= page.count() && page.count() > 0;
        page.clear();
        page.size = goingOn ? qMin(page.size * 2, kLargestPage) : kFirstPage;
        page.index = index;
        page.after = rowid;
        // The stamps are taken before the rows are read, so that a later change shows as a
        // difference from them.
        page.changes = quint64(sqlite3_total_changes64(conn->db));
        page.generation = db->ws->generation;
        page.readAt = steadyMs();
        // The next step binds its key values from the current row, so the page must contain them.
        // The call can change seekCols, which is why page.cols is copied only afterwards.
        readKeysToo();
        page.cols = seekCols;
    }
    const QVector<int> *readList = paged && seekCols ? &seekList : nullptr;
    if (!ix && paged) {
        {
            Statement s = stmt(makeKey(OpPageRowid, -1, 0, 0), [&] {
                return q.selectRead() + QStringLiteral(" WHERE rowid > ?1") +
                       q.order(false, QStringLiteral("?2"));
            });
            sqlite3_bind_int64(s, 1, rowid);
            sqlite3_bind_int(s, 2, page.size);
            readRows(s, page.size, readList);
        }
        if (!nextFromPage(true))
            atEnd(true);
        return;
    }
    if (!ix) {
        const quint64 o = forward ? OpNextRowid : OpPrevRowid;
        Statement s = stmt(makeKey(o, -1, 0, 0), [&] {
            return q.select() +
                   (forward ? QStringLiteral(" WHERE rowid > ?1")
                            : QStringLiteral(" WHERE rowid < ?1")) +
                   q.order(!forward);
        });
        sqlite3_bind_int64(s, 1, rowid);
        if (!fetch(s))
            atEnd(forward);
        else
            bof = eof = false;
        return;
    }
    const int n = int(ix->columns.size());
    quint64 nulls = 0;
    // One bit per key column that is Null in the current row. nullAt() fetches a key field the row
    // does not have yet.
    for (int k = 0; k < n; ++k)
        if (nullAt(ix->columns[k]))
            nulls |= quint64(1) << k;
    auto bindKeys = [&](sqlite3_stmt *s) {
        for (int k = 0; k < n; ++k)
            if (!(nulls >> k & 1))
                bindColumn(s, k + 1, ix->columns[k]);
    };
    // Row values serve when the key has no Null and none can lie in the direction of the walk.
    // Nulls sort first, so going forward they are already behind; going back over a nullable index
    // they are still ahead and need the longer form.
    const bool plain = nulls == 0 && (forward || !ix->nullable) && n <= kMaskBits;
    if (plain && paged) {
        int got = 0;
        // A unique index cannot hold a second row with this key when no part of it is Null, so the
        // first of the two statements is left out.
        if (!ix->unique) {
            // Rows with the same key come in rowid order, then the keys after it.
            Statement s = stmt(makeKey(OpPageSame, index, n, 0), [&] {
                return q.selectRead() + QStringLiteral(" WHERE ") + q.allEq(n, 0) +
                       QStringLiteral(" AND rowid > ?%1").arg(n + 1) +
                       q.order(false, QStringLiteral("?%1").arg(n + 2));
            });
            bindKeys(s);
            sqlite3_bind_int64(s, n + 1, rowid);
            sqlite3_bind_int(s, n + 2, page.size);
            got = readRows(s, page.size, readList);
        }
        // The second statement asks only for what is missing: with a page of 8 and 3 rows sharing
        // the key, it reads up to 5 rows with greater keys.
        if (got < page.size) {
            Statement s = stmt(makeKey(OpPageGroup, index, n, 0), [&] {
                return q.selectRead() + QStringLiteral(" WHERE ") + q.rowValue(n, ">") +
                       q.order(false, QStringLiteral("?%1").arg(n + 1));
            });
            bindKeys(s);
            sqlite3_bind_int(s, n + 1, page.size - got);
            readRows(s, page.size - got, readList);
        }
        if (!nextFromPage(true))
            atEnd(true);
        return;
    }
    // Only backward moves get here: a forward move that is plain was also paged and has returned
    // above.
    if (plain) {
        if (!ix->unique) {
            // Rows with the same key come in rowid order.
            const quint64 o = forward ? OpNextSame : OpPrevSame;
            Statement s = stmt(makeKey(o, index, n, 0), [&] {
                return q.select() + QStringLiteral(" WHERE ") + q.allEq(n, 0) +
                       QStringLiteral(" AND rowid %1 ?%2")
                           .arg(forward ? QLatin1Char('>') : QLatin1Char('<'))
                           .arg(n + 1) +
                       q.order(!forward);
            });
            bindKeys(s);
            sqlite3_bind_int64(s, n + 1, rowid);
            if (fetch(s)) {
                bof = eof = false;
                return;
            }
        }
        // No row with the same key is left on this side, so the nearest neighbouring key is taken.
        const quint64 o = forward ? OpNextGroup : OpPrevGroup;
        Statement s = stmt(makeKey(o, index, n, 0), [&] {
            return q.select() + QStringLiteral(" WHERE ") + q.rowValue(n, forward ? ">" : "<") +
                   q.order(!forward);
        });
        bindKeys(s);
        if (fetch(s))
            bof = eof = false;
        else
            atEnd(forward);
        return;
    }
    // A key with Null in it, or Nulls to take into account going backwards.
    const quint64 o = forward ? OpNextNulls : OpPrevNulls;
    // Forward from key (Null, 5) this gives (a IS NULL AND b = ?2 AND rowid > ?3) OR ((a IS NOT
    // NULL) OR (a IS NULL AND b > ?2)). The text depends on which keys are Null, so that mask is
    // part of the cache key.
    auto build = [&] {
        return q.select() + QStringLiteral(" WHERE (") + q.allEq(n, nulls) +
               QStringLiteral(" AND rowid %1 ?%2) OR ")
                   .arg(forward ? QLatin1Char('>') : QLatin1Char('<'))
                   .arg(n + 1) +
               q.expanded(n, forward, nulls) + q.order(!forward);
    };
    Statement s = stmt(n <= kMaskBits ? makeKey(o, index, n, nulls) : 0, build);
    bindKeys(s);
    sqlite3_bind_int64(s, n + 1, rowid);
    if (fetch(s))
        bof = eof = false;
    else
        atEnd(forward);
}

void RecordsetImpl::refreshCurrent()
{
    conn->sync();
    Sql q{*this};
    Statement s = stmt(makeKey(OpByRowid, -1, 0, 0),
                       [&] { return q.select() + QStringLiteral(" WHERE rowid = ?1"); });
    sqlite3_bind_int64(s, 1, rowid);
    // fetch() leaves the cells alone when it finds nothing, so the key is still there and moves
    // can go on from the place the row had.
    if (!fetch(s)) { // the row as it was stays, marked deleted
        onRow = true;
        deleted = true;
    }
}

namespace
{
// A Seek reads every field this many times before the recordset chooses the fields it reads.
constexpr int kLearningSeeks = 16;
} // namespace

// Takes the fields used so far and the index's key columns. With six fields, field 1 used and the
// key in field 0, seekCols becomes binary 11 and seekList 0, 1. A seekCols of 0 means that reads
// fetch every field.
void RecordsetImpl::chooseSeekColumns()
{
    // Set before the early returns: a decision to keep reading every field counts as made and
    // nextFromPage() does not repeat it.
    colsChosen = true;
    const int n = int(columns->cols.size());
    if (n > 63)
        return; // a mask of its columns does not fit
    quint64 want = usedCols;
    if (index >= 0)
        for (int c : table.info->indexes[index].columns)
            want |= quint64(1) << c;
    const quint64 all = (quint64(1) << n) - 1;
    want &= all;
    // Every field is wanted, so a list would save nothing.
    if (want == all)
        return;
    seekCols = want;
    seekList.clear();
    for (int c = 0; c < n; ++c)
        if (want >> c & 1)
            seekList << c;
    // The cache keys do not say which fields a statement selects. A statement kept from before
    // would return its columns in the old order and fill the wrong cells.
    dropStatements();
}

// The index may have changed since the fields were chosen. Without its key columns in the list,
// each step would have to fetch them separately for the current row.
void RecordsetImpl::readKeysToo()
{
    if (!seekCols || index < 0)
        return;
    quint64 keys = 0;
    for (int c : table.info->indexes[index].columns)
        keys |= quint64(1) << c;
    if ((seekCols & keys) == keys)
        return;
    seekCols |= keys;
    seekList.clear();
    for (int c = 0; c < int(columns->cols.size()); ++c)
        if (seekCols >> c & 1)
            seekList << c;
    dropStatements();
}

// Reads the current row again by rowid and fills only the cells still missing; fields already read
// keep their values. `asked` is the field that caused this, or -1 when the whole row is wanted and
// no field should be added to the list.
void RecordsetImpl::fillMissing(int asked)
{
    conn->sync();
    Sql q{*this};
    // refreshCurrent() and fetchRowid() use the same key, so all three must build exactly this
    // text. It selects every field, hence column i of the statement is field i.
    Statement s = stmt(makeKey(OpByRowid, -1, 0, 0),
                       [&] { return q.select() + QStringLiteral(" WHERE rowid = ?1"); });
    sqlite3_bind_int64(s, 1, rowid);
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE)
            conn->fail(rc);
        // Gone since it was read (another program deleted it): as a read after a change finds.
        onRow = true;
        deleted = true;
        raise(err::RecordDeleted);
    }
    for (int i = 0; i < raw.size(); ++i)
        if (!ready[i] && raw[i].type == kMissing)
            readCells(
                s, i, 1, [&](int) -> RawCell & { return raw[i]; }, rawBytes, 0);
    missingCols = 0;
    // The field asked for is one the program reads: the Seek reads it from now on.
    if (asked >= 0 && seekCols && !(seekCols >> asked & 1)) {
        // A nonzero seekCols implies at most 63 fields, so the shift stays within the mask.
        seekCols |= quint64(1) << asked;
        seekList.clear();
        for (int c = 0; c < int(columns->cols.size()); ++c)
            if (seekCols >> c & 1)
                seekList << c;
        dropStatements();
    }
}

// Makes sure this connection holds the write lock of the table's file, in a transaction begun here
// if none is open. Recordsets editing at the same time share that transaction and are counted.
void RecordsetImpl::takeEditLock(Attachment *a, const QString &qualifiedTable,
                                 const QString &anyColumn)
{
    conn->sync();
    bool begun = false;
    // An open transaction may so far have only read, or written to another file, so the empty
    // UPDATE below is needed in either case.
    if (!conn->inTransaction()) {
        conn->exec(QStringLiteral("BEGIN IMMEDIATE"));
        // Marks the transaction as one that exists for the lock, so it is not taken for one the
        // program began.
        conn->editLock = true;
        conn->editLockRelease = false;
        begun = true;
    }
    try {
        // A write that changes nothing takes the file's write lock.
        Statement s = stmt(makeKey(OpLock, -1, 0, 0), [&] {
            return QStringLiteral("UPDATE %1 SET %2 = %2 WHERE 0")
                .arg(qualifiedTable, quoteName(anyColumn));
        });
        stepToEnd(s);
    } catch (...) {
        // Only a transaction begun in this call is rolled back. The serial moves with its end, so
        // updateRow() no longer relies on a lock noted under the old one.
        if (begun) {
            sqlite3_exec(conn->db, "ROLLBACK", nullptr, nullptr, nullptr);
            conn->editLock = false;
            conn->txnSerial++;
        }
        throw;
    }
    Q_UNUSED(a);
    // Inside the program's own transaction nothing is counted: the lock lasts until that
    // transaction ends, and there is nothing for endEditLock() to undo.
    if (conn->editLock) {
        conn->editLockUsers++;
        holdsEditLock = true;
    }
}

// Runs the query to its end and keeps all rows in one run of cells and one of bytes. On the way it
// decides whether the rows can be edited, for which they must come from a single table and carry
// its rowid.
void RecordsetImpl::runQuery()
{
    conn->sync();
    rows.clear();
    rowCells.clear();
    rowBytes.clear();
    rowStart.clear();
    valuesPos = -1;
    rowids.clear();
    rowDeleted.clear();
    pos = -1;
    updatable = false;
    // The recordset keeps its statements (for Requery) and finalizes them when it closes.
    const StatementPtr s = stmtFor(0, sql);
    // A statement without columns returns no rows to open a recordset on.
    const int ncols = sqlite3_column_count(s.get());
    if (ncols == 0)
        raise(err::InvalidOperation);

    // Which table do the columns come from?
    QString schema, tableName;
    // Only a writable dynaset is worth the search; for anything else the rows are taken as not
    // editable from the start.
    bool single = type == dbOpenDynaset && !(options & dbReadOnly) && !db->readOnly;
    QStringList origins;
    for (int i = 0; i < ncols && single; ++i) {
        const char *d = sqlite3_column_database_name(s.get(), i);
        const char *t = sqlite3_column_table_name(s.get(), i);
        const char *o = sqlite3_column_origin_name(s.get(), i);
        // A computed column has no table behind it, and one is enough to make the whole result
        // read-only.
        if (!d || !t || !o) {
            single = false;
            break;
        }
        const QString ds = QString::fromUtf8(d), ts = QString::fromUtf8(t);
        if (i == 0) {
            schema = ds;
            tableName = ts;
        } else if (ds != schema || ts.compare(tableName, Qt::CaseInsensitive) != 0) {
            single = false;
        }
        origins << QString::fromUtf8(o);
    }
    QStringList names, decls;
    for (int i = 0; i < ncols; ++i) {
        names << QString::fromUtf8(sqlite3_column_name(s.get(), i));
        const char *decl = sqlite3_column_decltype(s.get(), i);
        decls << (decl ? QString::fromUtf8(decl) : QString());
    }
    StatementPtr chosen = s;
    QString afterSelect;
    // For SELECT name FROM T the text tried first is SELECT "T".rowid AS vm_rowid, name FROM T. If
    // T goes by another name in the query that does not prepare, and the bare rowid is tried.
    if (single && plainSelect(sql, afterSelect)) {
        Attachment *a = conn->findAlias(schema);
        auto info = a ? a->table(tableName) : nullptr;
        if (info && !info->isView) {
            // The same query with each row's rowid in front.
            for (const QString &ref :
                 {quoteName(tableName) + QStringLiteral(".rowid"), QStringLiteral("rowid")}) {
                KeepErrors keep;
                try {
                    const StatementPtr withRowid =
                        stmtFor(0, QStringLiteral("SELECT ") + ref +
                                       QStringLiteral(" AS vm_rowid, ") + afterSelect);
                    // Column 1, the first after the added rowid, must still come from the same
                    // table; otherwise the rewritten query is not used.
                    const char *t0 = sqlite3_column_table_name(withRowid.get(), 1);
                    if (t0 && QString::fromUtf8(t0).compare(tableName, Qt::CaseInsensitive) == 0) {
                        chosen = withRowid;
                        updatable = true;
                        source.att = a;
                        source.info = info;
                        source.qualified =
                            quoteName(a->alias) + QLatin1Char('.') + quoteName(info->name);
                        break;
                    }
                } catch (const Error &) {
                    // A query that cannot carry the row's id (a grouping, a union ...): it runs
                    // as written, and its rows cannot be edited.
                }
            }
        }
    }
    // The fields are described at the first run only; a Requery keeps the set the program already
    // knows and replaces just the rows.
    if (!columns) {
        columns = std::make_shared<ColumnSet>();
        sourceCol.clear();
        for (int i = 0; i < ncols; ++i) {
            ColumnInfo c;
            c.name = names[i];
            c.decl = decls[i];
            const FieldKind k = fieldKindFromDecl(c.decl);
            c.type = k.type;
            c.size = k.size;
            // -1 marks a field without a column in the source table. The reread and the optimistic
            // comparison pass over such fields.
            int sc = -1;
            if (updatable) {
                sc = source.info->columns->indexOf(origins[i]);
                if (sc >= 0) {
                    const ColumnInfo &orig = source.info->columns->cols[sc];
                    // The table's catalogue knows more than the query's declared type, such as
                    // whether a value is required, so it takes precedence.
                    c.type = orig.type;
                    c.size = orig.size;
                    c.required = orig.required;
                    c.decl = orig.decl;
                }
            }
            sourceCol << sc;
            columns->add(c);
        }
    }
    const Statement run(chosen);
    for (int k = 1; k <= sqlite3_bind_parameter_count(run); ++k) {
        if (k > params.size())
            raise(err::TooFewParameters,
                  QString::number(sqlite3_bind_parameter_count(run) - params.size()));
        bindValue(run, k, params[k - 1]);
    }
    // The rowid in front, when there is one, shifts the query's own columns by one.
    const int first = chosen == s ? 0 : 1;
    for (;;) {
        const int rc = sqlite3_step(run);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            conn->fail(rc, sql);
        const int base = int(rowCells.size());
        const int rowStartAt = int(rowBytes.size());
        // Each row takes exactly ncols cells, so row p begins at p * ncols. The pointer is taken
        // after the resize because that may move the cells.
        rowCells.resize(base + ncols); // grows by a share of what it holds, in place where it can
        RawCell *cells = rowCells.data() + base;
        readCells(
            run, first, ncols, [&](int j) -> RawCell & { return cells[j]; }, rowBytes, rowStartAt);
        rowStart << rowStartAt;
        if (first)
            rowids << sqlite3_column_int64(run, 0);
    }
    // Every row as read: no values of its own, not deleted (and without a rowid when the query
    // gives none), set at once.
    const qsizetype count = rowStart.size();
    rows.resize(count);
    rowDeleted.fill(false, count);
    if (!first)
        rowids.fill(0, count);
}

namespace
{

// Where the current record lives: the table, and for each recordset column the table's column.
struct Target {
    // The references point into the recordset, so a Target serves within one call and must not be
    // kept while the recordset's table or columns are replaced.
    Attachment *att;
    const QString &qualified;
    const TableInfo &info;
    const QVector<int> &map;
};

// Hides the difference between the two sorts of recordset from the write methods. For a query the
// source must have been set, which runQuery() does only for an updatable one.
Target target(RecordsetImpl &r)
{
    if (r.isTable())
        return {r.table.att, r.table.qualified, *r.table.info, r.identity};
    return {r.source.att, r.source.qualified, *r.source.info, r.sourceCol};
}

class SqliteRecordset final : public RecordsetEngine
{
public:
    explicit SqliteRecordset(RecordsetImpl &r) : RecordsetEngine(r)
    {
        // A table-type recordset works on the connection its table's file is attached to, taken
        // from the attachment; a query runs on the database's.
        r.conn = r.isTable() ? r.table.att->conn : r.db->conn;
    }

    bool tableReadOnly() const override { return r.table.att->readOnly; }

    void lockTable(bool deny) override
    {
        Attachment *a = r.table.att;
        // An attachment without a lock object has no table locks to take, and the request passes
        // silently.
        if (!a->lock)
            return;
        if (!a->lock->lockTable(r.table.info->name, deny))
            raise(err::TableLocked, r.table.info->name);
        (deny ? r.tableLockExclusive : r.tableLockShared) = true;
    }

    // Gives back exactly the table locks the flags record and clears them, so a second call finds
    // nothing to unlock.
    void close() override
    {
        r.dropStatements();
        if (r.table.att && r.table.att->lock && r.table.info) {
            if (r.tableLockShared)
                r.table.att->lock->unlockTable(r.table.info->name, false);
            if (r.tableLockExclusive)
                r.table.att->lock->unlockTable(r.table.info->name, true);
        }
        r.tableLockShared = r.tableLockExclusive = false;
    }

    void sync() override { r.conn->sync(); }

    void moveTable(int op) override { r.moveTable(op); }

    void refreshCurrent() override { r.refreshCurrent(); }

    bool fetchRowid(qint64 id) override
    {
        r.conn->sync();
        Sql q{r};
        Statement s = r.stmt(makeKey(OpByRowid, -1, 0, 0),
                             [&] { return q.select() + QStringLiteral(" WHERE rowid = ?1"); });
        sqlite3_bind_int64(s, 1, id);
        // If no row has this id, the current row stays as it was.
        return r.fetch(s);
    }

    bool seek(int cmp, const QVariant *keys, int n) override;

    int recordCount() override
    {
        r.conn->sync();
        Statement s = r.stmt(makeKey(OpCount, -1, 0, 0), [&] {
            return QStringLiteral("SELECT count(*) FROM ") + r.table.qualified;
        });
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_ROW)
            r.conn->fail(rc);
        return sqlite3_column_int(s, 0);
    }

    bool readTableAgain(const QString &name) override
    {
        // Another program may have made the index since the table was read.
        r.table.att->invalidate();
        auto fresh = r.table.att->table(r.table.info->name);
        // Nothing of the recordset has been changed yet, so a missing index leaves it working with
        // the table as it knew it.
        if (!fresh || fresh->indexOf(name) < 0)
            return false;
        // The current row's fields a Seek left out are read while its columns are known.
        if (r.missingCols && r.onRow && !r.deleted) {
            KeepErrors keep;
            try {
                r.fillMissing(-1);
            } catch (const Error &) {
                // Read as Null below, as a row gone meanwhile gives them.
                logFailure("reading the fields a Seek left out");
            }
        }
        if (r.missingCols) { // no row to read them from
            for (RecordsetImpl::RawCell &c : r.raw)
                if (c.type == RecordsetImpl::kMissing)
                    c.type = SQLITE_NULL;
            // What is missing is described by the old columns' numbers, so it has to be settled
            // before the new ones are adopted.
            r.missingCols = 0;
        }
        r.adoptColumns(fresh);
        // The fields a Seek reads are chosen again among the new columns.
        r.seekCols = r.usedCols = 0;
        r.seekList.clear();
        r.fullSeeks = 0;
        r.fullPageRows = 0;
        r.colsChosen = false;
        return true;
    }

    quint64 changes() const override { return quint64(sqlite3_total_changes64(r.conn->db)); }

    void runQuery() override { r.runQuery(); }

    // Brings one row of a query up to date and returns false when it is gone. Fields without a
    // table column keep the value the query gave them.
    bool rereadRow(int p) override
    {
        r.conn->sync();
        const Target t = target(r);
        QStringList cols;
        QList<int> which;
        // `which` remembers the field for each selected column: a map of 2, -1, 0 selects table
        // columns 2 and 0 and puts them into fields 0 and 2.
        for (int i = 0; i < t.map.size(); ++i)
            if (t.map[i] >= 0) {
                cols << quoteName(t.info.columns->cols[t.map[i]].name);
                which << i;
            }
        Statement s = r.stmt(0, [&] {
            return QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1")
                .arg(cols.join(QLatin1Char(',')), t.qualified);
        });
        sqlite3_bind_int64(s, 1, r.rowids[p]);
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            for (int k = 0; k < which.size(); ++k)
                r.rowForWrite(p)[which[k]] = columnValue(s, k);
            return true;
        }
        if (rc != SQLITE_DONE)
            r.conn->fail(rc);
        return false;
    }

    // Returns false when the record no longer exists. The lock is taken first and the row read
    // after it, so with pessimistic locking nobody can change the row between that read and the
    // update.
    bool beginEdit() override
    {
        const Target t = target(r);
        if (r.lockEdits && !r.holdsEditLock) {
            const QString anyColumn = t.info.columns->cols.value(0).name;
            r.takeEditLock(t.att, t.qualified, anyColumn);
        }
        // Edit works on the record as it is now.
        const bool stale = !r.isTable() || r.lockEdits || r.fetchedChanges != changes() ||
                           r.fetchedGeneration != r.db->ws->generation;
        if (stale) {
            if (r.isTable()) {
                r.refreshCurrent();
                if (r.deleted)
                    return false;
            } else if (!rereadRow(r.pos)) {
                return false;
            }
        }
        // Asked for the table's own file, because a transaction can hold the write lock of one
        // attached file and not of another.
        const bool writeLocked =
            sqlite3_txn_state(r.conn->db, t.att->aliasUtf8.constData()) == SQLITE_TXN_WRITE;
        // Without the write lock, Update compares every field with the record as Edit found it:
        // the fields a Seek left out are read now.
        if (r.isTable() && r.missingCols && !writeLocked)
            r.fillMissing(-1);
        // updateRow() leaves out the comparison only if the lock was held now and the serial is
        // still the same then, which means the same transaction.
        r.lockedAtEdit = writeLocked;
        r.serialAtEdit = r.conn->txnSerial;
        return true;
    }

    qint64 insertRow(const ChangedColumns &changed) override
    {
        const Target t = target(r);
        Connection &c = *r.conn;
        const bool narrow = r.columns->cols.size() <= kMaskBits;
        // The text depends only on which fields are set, so that mask identifies the statement;
        // with more than 40 fields it is found by its text.
        Statement s = r.stmt(narrow ? makeKey(OpInsert, -1, 0, maskOf(changed)) : 0, [&] {
            // SQL does not allow an empty column list, so a record with no field set takes this
            // form.
            if (changed.isEmpty())
                return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(t.qualified);
            QStringList names, params;
            for (int k = 0; k < changed.size(); ++k) {
                names << colName(t, changed[k]);
                params << QStringLiteral("?%1").arg(k + 1);
            }
            return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(t.qualified, names.join(QLatin1Char(',')), params.join(QLatin1Char(',')));
        });
        for (int k = 0; k < changed.size(); ++k)
            bindValue(s, k + 1, r.buffer[changed[k]]);
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE) {
            // The low byte is the basic code: SQLITE_BUSY_SNAPSHOT, 517, gives 5, which is
            // SQLITE_BUSY.
            if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
                raise(err::CouldNotSave);
            c.fail(rc);
        }
        return sqlite3_last_insert_rowid(c.db);
    }

    // False means the UPDATE matched no row: it was deleted, or under the optimistic check one of
    // its fields no longer holds what was read. rowExists() can tell the two apart.
    bool updateRow(const ChangedColumns &changed, qint64 id) override
    {
        const Target t = target(r);
        Connection &c = *r.conn;
        // Optimistic check: the row must still hold what Edit read, unless this connection has
        // held the file's write lock since then.
        const bool locked =
            r.holdsEditLock ||
            (r.lockedAtEdit && c.txnSerial == r.serialAtEdit &&
             sqlite3_txn_state(c.db, t.att->aliasUtf8.constData()) == SQLITE_TXN_WRITE);
        QVarLengthArray<int, 64> compared;
        if (!locked)
            for (int i = 0; i < t.map.size(); ++i)
                if (t.map[i] >= 0)
                    compared << i;
        const int nChanged = int(changed.size());
        const bool narrow = r.columns->cols.size() <= kMaskBits;
        Statement s =
            r.stmt(narrow ? makeKey(OpUpdate, locked ? 1 : 0, 0, maskOf(changed)) : 0, [&] {
                QStringList sets, checks;
                for (int k = 0; k < nChanged; ++k)
                    sets << QStringLiteral("%1 = ?%2").arg(colName(t, changed[k])).arg(k + 1);
                // IS, unlike =, finds Null equal to Null. With 2 fields set and 3 compared, the
                // values are ?1 and ?2, the rowid ?3 and the comparisons ?4 to ?6.
                for (int k = 0; k < compared.size(); ++k)
                    checks << QStringLiteral(" AND %1 IS ?%2")
                                  .arg(colName(t, compared[k]))
                                  .arg(nChanged + 2 + k);
                return QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3%4")
                    .arg(t.qualified, sets.join(QLatin1Char(',')))
                    .arg(nChanged + 1)
                    .arg(checks.join(QString()));
            });
        for (int k = 0; k < nChanged; ++k)
            bindValue(s, k + 1, r.buffer[changed[k]]);
        sqlite3_bind_int64(s, nChanged + 1, id);
        for (int k = 0; k < compared.size(); ++k) {
            // These are the values as read, not those in `buffer`, which holds what the program
            // wants to write.
            if (r.isTable())
                r.bindColumn(s, nChanged + 2 + k, compared[k]);
            else
                bindValue(s, nChanged + 2 + k, r.rowValue(r.pos, compared[k]));
        }
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE)
            c.fail(rc);
        // SQLite counts each row the WHERE clause matched, even if its new values equal the old,
        // so saving without a real change still reports success.
        return sqlite3_changes(c.db) != 0;
    }

    bool rowExists(qint64 id) override
    {
        const Target t = target(r);
        Statement e = r.stmt(makeKey(OpExists, -1, 0, 0), [&] {
            return QStringLiteral("SELECT 1 FROM %1 WHERE rowid = ?1").arg(t.qualified);
        });
        sqlite3_bind_int64(e, 1, id);
        return sqlite3_step(e) == SQLITE_ROW;
    }

    // False means the row was already gone when the delete ran; a failing statement raises
    // instead.
    bool deleteRow(qint64 id) override
    {
        const Target t = target(r);
        {
            Statement s = r.stmt(makeKey(OpDelete, -1, 0, 0), [&] {
                return QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(t.qualified);
            });
            sqlite3_bind_int64(s, 1, id);
            const int rc = sqlite3_step(s);
            if (rc != SQLITE_DONE)
                r.conn->fail(rc);
        }
        return sqlite3_changes(r.conn->db) != 0;
    }

    void endEditLock() override
    {
        Connection *conn = r.conn;
        // The counterpart of takeEditLock(): the transaction may end only when the last recordset
        // using it lets go. The count is kept from falling below zero.
        if (--conn->editLockUsers <= 0) {
            conn->editLockUsers = 0;
            conn->editLockRelease = true;
            conn->finishEditLock();
        }
    }

private:
    // Fields 0 and 3 give 9. Callers ask for it only when the recordset has at most 40 fields, so
    // the shift and makeKey() both have room.
    static quint64 maskOf(const ChangedColumns &changed)
    {
        quint64 mask = 0;
        for (int i : changed)
            mask |= quint64(1) << i;
        return mask;
    }
    static QString colName(const Target &t, int i)
    {
        return quoteName(t.info.columns->cols[t.map[i]].name);
    }
};

// Finds the first row that meets the comparison with the first `n` columns of the index, which may
// be fewer than it has. For less and less-or-equal the order is reversed, so the row nearest the
// key is the one returned.
bool SqliteRecordset::seek(int cmp, const QVariant *keys, int n)
{
    r.conn->sync();
    const IndexInfo &ix = std::as_const(r.table.info->indexes)[r.index];
    const QList<ColumnInfo> &cols = std::as_const(r.columns->cols);
    quint64 nulls = 0;
    bool nullable = false;
    for (int k = 0; k < n; ++k) {
        if (!keys[k].isValid())
            nulls |= quint64(1) << k;
        if (!cols[ix.columns[k]].required)
            nullable = true;
    }
    Sql q{r};
    auto build = [&] {
        QString where;
        switch (cmp) {
        case CmpEq:
            where = q.allEq(n, nulls);
            break;
        case CmpGe:
        case CmpGt:
            // Row values cannot express a Null key. The expanded form gives the rows strictly
            // after the key, and greater-or-equal adds the rows equal to it.
            if (nulls == 0)
                where = q.rowValue(n, cmp == CmpGe ? ">=" : ">");
            else if (cmp == CmpGt)
                where = q.expanded(n, true, nulls);
            else
                where = q.expanded(n, true, nulls) + QStringLiteral(" OR (") + q.allEq(n, nulls) +
                        QLatin1Char(')');
            break;
        default:
            // Even a key without Null needs the expanded form on a nullable column, because rows
            // with Null there sort before it and have to be found.
            if (nulls == 0 && !nullable)
                where = q.rowValue(n, cmp == CmpLe ? "<=" : "<");
            else if (cmp == CmpLt)
                where = q.expanded(n, false, nulls);
            else
                where = q.expanded(n, false, nulls) + QStringLiteral(" OR (") + q.allEq(n, nulls) +
                        QLatin1Char(')');
            break;
        }
        return q.select() + QStringLiteral(" WHERE ") + where +
               q.order(cmp == CmpLe || cmp == CmpLt);
    };
    // The 16th Seek chooses before it builds its statement, so it is already the first to read the
    // shorter list.
    if (!r.seekCols && r.fullSeeks < kLearningSeeks && ++r.fullSeeks == kLearningSeeks)
        r.chooseSeekColumns();
    // The statement reads the chosen fields (its key, too, is made again whenever they change).
    const bool some = r.seekCols != 0;
    // Comparison and count share eight bits of the key, with five for the count: comparison 2 with
    // 3 keys gives 67. From 32 keys on the count would not fit, and the statement is found by its
    // text.
    Statement s = r.stmt(n <= 31 ? makeKey(OpSeek, r.index, cmp * 32 + n, nulls) : 0, [&] {
        QString text = build();
        // The text begins with exactly what q.select() returns, so that length can be exchanged
        // for the short list while the conditions stay as built.
        if (some)
            text.replace(0, q.select().size(), q.select(r.seekList));
        return text;
    });
    for (int k = 0; k < n; ++k)
        if (!(nulls >> k & 1))
            bindValue(s, k + 1, keys[k]);
    return r.fetch(s, some ? &r.seekList : nullptr);
}

} // namespace

std::unique_ptr<RecordsetEngine> sqliteRecordsetEngine(RecordsetImpl &r)
{
    return std::make_unique<SqliteRecordset>(r);
}

} // namespace db::detail
