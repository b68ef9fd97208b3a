// Recordsets of a server database: table-type recordsets read a row at a time in the order of
// their index (keyset moves: the next row is the first one after the current row's key, so a
// large table is never read whole), dynasets and snapshots read their rows at opening; writes go
// by the row's rowid, with the row locked (pessimistic) or its version checked (optimistic).
#include "platform/db/Internal.h"
#include "platform/db/PgSession.h"
#include "platform/db/SqlText.h"

#include <QScopeGuard>

namespace db::detail
{

namespace
{

// A statement's text and its parameters, built together.
struct Built {
    QString text;
    QVariantList params;
    QString param(const QVariant &v)
    {
        params << v;
        return QLatin1Char('$') + QString::number(params.size());
    }
};

// Comparisons in the order the layer keeps on both engines: Null before every value.
struct Keys {
    QStringList cols;     // the key's columns as the server names them, then rowid
    QList<bool> nullable; // per column
    QVariantList values;  // the values compared with
    QString eq(Built &b, int k) const
    {
        return values[k].isValid() ? cols[k] + QStringLiteral(" = ") + b.param(values[k])
                                   : cols[k] + QStringLiteral(" IS NULL");
    }
    QString gt(Built &b, int k) const
    {
        return values[k].isValid() ? cols[k] + QStringLiteral(" > ") + b.param(values[k])
                                   : cols[k] + QStringLiteral(" IS NOT NULL");
    }
    QString lt(Built &b, int k) const
    {
        if (!values[k].isValid())
            return QStringLiteral("false");
        if (nullable[k])
            return QStringLiteral("(%1 < %2 OR %1 IS NULL)").arg(cols[k], b.param(values[k]));
        return cols[k] + QStringLiteral(" < ") + b.param(values[k]);
    }
    QString allEq(Built &b, int n) const
    {
        QStringList p;
        for (int k = 0; k < n; ++k)
            p << eq(b, k);
        return p.join(QStringLiteral(" AND "));
    }
    // Rows whose first n key values come after (or before) the values.
    QString beyond(Built &b, int n, bool greater) const
    {
        // Without Nulls the server compares the row value at once, with its index.
        bool plain = true;
        for (int k = 0; k < n; ++k)
            if (!values[k].isValid() || (!greater && nullable[k]))
                plain = false;
        if (plain) {
            const QString op = greater ? QStringLiteral(" > ") : QStringLiteral(" < ");
            QStringList ps;
            for (int k = 0; k < n; ++k)
                ps << b.param(values[k]);
            if (n == 1)
                return cols[0] + op + ps[0];
            return QLatin1Char('(') + cols.mid(0, n).join(QLatin1Char(',')) + QLatin1Char(')') +
                   op + QLatin1Char('(') + ps.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        QStringList terms;
        for (int i = 0; i < n; ++i) {
            QStringList conj;
            for (int j = 0; j < i; ++j)
                conj << eq(b, j);
            conj << (greater ? gt(b, i) : lt(b, i));
            terms << QLatin1Char('(') + conj.join(QStringLiteral(" AND ")) + QLatin1Char(')');
        }
        return QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
};

const IndexInfo *currentIndex(const RecordsetImpl &r)
{
    return r.index >= 0 ? &r.table.info->indexes[r.index] : nullptr;
}

QString selectRow(const RecordsetImpl &r)
{
    return QStringLiteral("SELECT ") + r.table.info->selectList +
           QStringLiteral(", xmin::text FROM ") + r.table.qualified;
}

QString orderBy(const RecordsetImpl &r, bool desc, int limit = 1)
{
    QStringList parts;
    if (const IndexInfo *ix = currentIndex(r))
        for (int c : ix->columns)
            parts << serverName(r.columns->cols[c].name) + (desc
                                                                ? QStringLiteral(" DESC NULLS LAST")
                                                                : QStringLiteral(" NULLS FIRST"));
    parts << (desc ? QStringLiteral("rowid DESC") : QStringLiteral("rowid"));
    return QStringLiteral(" ORDER BY ") + parts.join(QLatin1Char(',')) + QStringLiteral(" LIMIT ") +
           QString::number(limit);
}

// The current index's key (with the rowid last) for comparisons.
Keys keysOf(const RecordsetImpl &r)
{
    Keys k;
    if (const IndexInfo *ix = currentIndex(r))
        for (int c : ix->columns) {
            k.cols << serverName(r.columns->cols[c].name);
            k.nullable << !r.columns->cols[c].required;
        }
    k.cols << QStringLiteral("rowid");
    k.nullable << false;
    return k;
}

// A row as selectRow reads it (the columns, the rowid, the row version) as the current one.
void takeRow(RecordsetImpl &r, QVector<QVariant> &row)
{
    const int n = int(r.columns->cols.size());
    r.rowid = row[n].toLongLong();
    r.rowVersion = row[n + 1].toString();
    row.resize(n);
    r.setValues(row);
    r.onRow = true;
    r.deleted = false;
}

// Reads the first row of `b` as the current one. False when there is none.
bool fetchRow(RecordsetImpl &r, const Built &b)
{
    PgSession &s = *r.pg;
    PgRows got = s.read(b.text, b.params);
    r.fetchedChanges = s.changes;
    r.fetchedGeneration = r.db->ws->generation;
    if (got.rows.isEmpty())
        return false;
    takeRow(r, got.rows[0]);
    return true;
}

// The next row of the page a forward walk read ahead, as the current one; `fresh`: the page was
// just read for this move. The page serves while nothing was written or rolled back in the
// session, the index is the same, the current row is the one the page follows, and for a short
// while only: another workstation may commit rows meanwhile, even inside this one's
// transaction.
bool nextFromPage(RecordsetImpl &r, bool fresh)
{
    RecordsetImpl::ServerPage &p = r.serverPage;
    if (p.next >= p.rows.size())
        return false;
    if (!fresh && (p.index != r.index || p.after != r.rowid || !r.onRow || r.deleted ||
                   p.generation != r.db->ws->generation || p.changes != r.pg->changes ||
                   steadyMs() - p.readAt > kPageLifetimeMs ||
                   p.rows[p.next].size() != r.columns->cols.size() + 2)) // columns read anew
        return false;
    takeRow(r, p.rows[p.next++]);
    p.after = r.rowid;
    r.bof = r.eof = false;
    r.fetchedChanges = p.changes;
    r.fetchedGeneration = p.generation;
    return true;
}

// A Seek's key value as the column compares it; invalid when no row can hold it.
bool seekValue(const ColumnInfo &c, const QVariant &v, QVariant *out)
{
    if (!v.isValid()) {
        *out = QVariant();
        return true;
    }
    if (c.type == dbText || c.type == dbMemo || c.type == 0) {
        *out = v.typeId() == QMetaType::QString ? v : QVariant(v.toString());
        return true;
    }
    KeepErrors keep;
    try {
        *out = storeValue(c, v);
        return true;
    } catch (const Error &) {
        return false; // no value of the column's type: no row holds it
    }
}

// Where the current record lives: its table, and each recordset column's column there.
struct Target {
    const QString &qualified;
    const TableInfo &info;
    const QVector<int> &map;
};

Target targetOf(RecordsetImpl &r)
{
    if (r.isTable())
        return {r.table.qualified, *r.table.info, r.identity};
    return {r.source.qualified, *r.source.info, r.sourceCol};
}

qint64 currentRowid(const RecordsetImpl &r)
{
    return r.isTable() ? r.rowid : r.rowids[r.pos];
}

// Reads a dynaset's current row again from its table (the columns that come from it) with its
// version. False when it is gone.
bool rereadRow(RecordsetImpl &r, const Target &t, int p)
{
    QStringList cols;
    QList<int> which;
    for (int i = 0; i < t.map.size(); ++i)
        if (t.map[i] >= 0) {
            cols << serverName(t.info.columns->cols[t.map[i]].name);
            which << i;
        }
    cols << QStringLiteral("xmin::text");
    const PgRows got = r.pg->read(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = $1")
                                      .arg(cols.join(QLatin1Char(',')), t.qualified),
                                  {qlonglong(r.rowids[p])});
    if (got.rows.isEmpty())
        return false;
    QVector<QVariant> &row = r.rowForWrite(p);
    for (int k = 0; k < which.size(); ++k)
        row[which[k]] = got.rows[0][k];
    r.rowVersions[p] = got.rows[0].last().toString();
    return true;
}

// --- Opening ---

void pgLockTable(RecordsetImpl &r, bool deny)
{
    // Denying others the writing of the table: an advisory lock every workstation's opening of
    // the table for writing tests at once.
    if (!r.pg->takeLock("velmora-table", r.table.qualified, deny))
        raise(err::TableLocked, r.table.info->name);
    (deny ? r.tableLockExclusive : r.tableLockShared) = true;
}

void pgUnlockTable(RecordsetImpl &r)
{
    if (!r.tableLockShared && !r.tableLockExclusive)
        return;
    r.pg->dropLock("velmora-table", r.table.qualified, r.tableLockExclusive);
    r.tableLockShared = r.tableLockExclusive = false;
}

// --- Table-type moves ---

void pgMoveTable(RecordsetImpl &r, int op)
{
    r.pg->sync();
    auto atEnd = [&](bool forward) {
        r.onRow = false;
        r.deleted = false;
        r.eof = forward;
        r.bof = !forward;
    };
    if (op == OpFirst || op == OpLast) {
        Built b{selectRow(r) + orderBy(r, op == OpLast), {}};
        if (fetchRow(r, b)) {
            r.bof = r.eof = false;
        } else {
            r.onRow = false;
            r.deleted = false;
            r.bof = r.eof = true;
        }
        return;
    }
    const bool forward = op == OpNextGroup;
    if (!r.onRow) {
        if (forward && r.bof && !r.eof)
            return pgMoveTable(r, OpFirst);
        if (!forward && r.eof && !r.bof)
            return pgMoveTable(r, OpLast);
        raise(err::NoCurrentRecord);
    }
    // A forward walk takes its rows from the page read ahead.
    if (forward && nextFromPage(r, false))
        return;
    // The row after (before) the current row's key, which holds even when that row is gone.
    Keys k = keysOf(r);
    if (const IndexInfo *ix = currentIndex(r))
        for (int c : ix->columns)
            k.values << r.valueAt(c);
    k.values << QVariant(qlonglong(r.rowid));
    Built b;
    const QString where = k.beyond(b, int(k.cols.size()), forward);
    if (forward) {
        // The next rows at once, more at each read as the walk goes on.
        PgSession &s = *r.pg;
        RecordsetImpl::ServerPage &p = r.serverPage;
        const bool goingOn = p.index == r.index && p.after == r.rowid && p.size > 0 &&
                             !p.rows.isEmpty() && p.next >= p.rows.size();
        p.size = goingOn ? qMin(p.size * 2, kLargestPage) : kFirstPage;
        b.text = selectRow(r) + QStringLiteral(" WHERE ") + where + orderBy(r, false, p.size);
        p.rows = s.read(b.text, b.params).rows;
        p.next = 0;
        p.index = r.index;
        p.after = r.rowid;
        p.changes = s.changes;
        p.generation = r.db->ws->generation;
        p.readAt = steadyMs();
        if (!nextFromPage(r, true))
            atEnd(true);
        return;
    }
    b.text = selectRow(r) + QStringLiteral(" WHERE ") + where + orderBy(r, true);
    if (fetchRow(r, b))
        r.bof = r.eof = false;
    else
        atEnd(forward);
}

void pgRefreshCurrent(RecordsetImpl &r)
{
    r.pg->sync();
    Built b{selectRow(r) + QStringLiteral(" WHERE rowid = $1"), {qlonglong(r.rowid)}};
    if (!fetchRow(r, b)) { // the row as it was stays, marked deleted
        r.onRow = true;
        r.deleted = true;
    }
}

bool pgFetchRowid(RecordsetImpl &r, qint64 rowid)
{
    r.pg->sync();
    Built b{selectRow(r) + QStringLiteral(" WHERE rowid = $1"), {qlonglong(rowid)}};
    return fetchRow(r, b);
}

bool pgSeek(RecordsetImpl &r, int cmp, const QVariant *keys, int n)
{
    r.pg->sync();
    const IndexInfo &ix = r.table.info->indexes[r.index];
    Keys k = keysOf(r);
    bool possible = true;
    for (int i = 0; i < n; ++i) {
        QVariant v;
        possible = seekValue(r.columns->cols[ix.columns[i]], keys[i], &v) && possible;
        k.values << v;
    }
    bool found = false;
    if (possible) {
        Built b;
        QString where;
        switch (cmp) {
        case CmpEq:
            where = k.allEq(b, n);
            break;
        case CmpGt:
        case CmpLt:
            where = k.beyond(b, n, cmp == CmpGt);
            break;
        default:
            where = k.beyond(b, n, cmp == CmpGe) + QStringLiteral(" OR (") + k.allEq(b, n) +
                    QLatin1Char(')');
            break;
        }
        b.text = selectRow(r) + QStringLiteral(" WHERE ") + where +
                 orderBy(r, cmp == CmpLe || cmp == CmpLt);
        found = fetchRow(r, b);
    }
    return found;
}

int pgRecordCount(RecordsetImpl &r)
{
    r.pg->sync();
    return r.pg->read(QStringLiteral("SELECT count(*) FROM ") + r.table.qualified)
        .rows[0][0]
        .toInt();
}

// --- Dynasets and snapshots ---

void pgRunQuery(RecordsetImpl &r)
{
    PgSession &s = *r.pg;
    s.sync();
    r.rows.clear();
    r.rowCells.clear();
    r.rowBytes.clear();
    r.rowStart.clear();
    r.valuesPos = -1;
    r.rowids.clear();
    r.rowDeleted.clear();
    r.rowVersions.clear();
    r.pos = -1;
    r.updatable = false;
    int wanted = 0;
    const QString text = pgCallerStatement(r.sql, &wanted);
    if (wanted > r.params.size())
        raise(err::TooFewParameters, QString::number(wanted - r.params.size()));
    const QVariantList params = r.params.mid(0, wanted);

    // An updatable dynaset reads each row's rowid and version with it.
    QString chosen = text;
    QString afterSelect;
    unsigned sourceOid = 0;
    if (r.type == dbOpenDynaset && !(r.options & dbReadOnly) && !r.db->readOnly &&
        plainSelect(text, afterSelect)) {
        const QString withRowid =
            QStringLiteral("SELECT rowid AS vm_rowid, xmin::text AS vm_xmin,") + afterSelect;
        KeepErrors keep;
        try {
            const PgRows d = s.describe(withRowid, wanted);
            bool single = d.names.size() > 2 && d.tables[2] != 0;
            for (int i = 2; i < d.names.size() && single; ++i)
                single = d.tables[i] == d.tables[2];
            if (single) {
                const PgSession::TableOf t = s.tableOf(d.tables[2]);
                if (t.info && !t.info->isView) {
                    chosen = withRowid;
                    sourceOid = d.tables[2];
                    r.updatable = true;
                    r.source.info = t.info;
                    r.source.qualified =
                        quoteName(t.schema) + QLatin1Char('.') + serverName(t.info->name);
                }
            }
        } catch (const Error &) {
            // A query that cannot carry the row's id (a grouping, a union ...): it runs as
            // written, and its rows cannot be edited.
        }
    }
    PgRows got = s.run(chosen, params, ServerSite::Statement, r.sql);
    const int first = r.updatable ? 2 : 0;
    // The result's columns: a table's hidden rowid (that "*" gives on the server) is left out
    // unless the query names it, as SQLite's "*" leaves it out.
    // A link's view gives its source's row version as `xmin`, left out the same way.
    // A name the server keeps otherwise (a long one) reads as the query wrote it.
    bool namesRowid = false, namesXmin = false;
    QHash<QString, QString> written;
    QString onServer;
    for (const Token &t : tokenize(r.sql)) {
        if (t.is("ROWID"))
            namesRowid = true;
        else if (t.is("XMIN"))
            namesXmin = true;
        else if (pgNameOnServer(t, &onServer))
            written.insert(serverIdentifier(t.text), t.text);
    }
    QVector<int> shown;
    for (int at = first; at < got.names.size(); ++at) {
        const bool hidden = (!namesRowid && got.names[at] == QLatin1String("rowid")) ||
                            (!namesXmin && got.names[at] == QLatin1String("xmin"));
        if (hidden && got.tables[at] && !s.columnOf(got.tables[at], got.tableColumns[at]))
            continue;
        shown << at;
    }
    const int ncols = int(shown.size());
    if (ncols <= 0)
        raise(err::InvalidOperation);
    if (!r.columns) {
        r.columns = std::make_shared<ColumnSet>();
        r.sourceCol.clear();
        for (int i = 0; i < ncols; ++i) {
            const int at = shown[i];
            ColumnInfo c;
            c.name = got.names[at];
            int sc = -1;
            if (const ColumnInfo *orig = s.columnOf(got.tables[at], got.tableColumns[at])) {
                // A column of a table: its declared name (unless the query named it anew) and
                // type.
                c.name = serverIdentifier(orig->name) == c.name ? orig->name
                                                                : written.value(c.name, c.name);
                c.type = orig->type;
                c.size = orig->size;
                c.required = orig->required;
                c.decl = orig->decl;
                if (r.updatable && got.tables[at] == sourceOid)
                    sc = int(orig - r.source.info->columns->cols.constData());
            } else {
                c.name = written.value(c.name, c.name);
                if (got.types[at] == 1114 || got.types[at] == 1082 || got.types[at] == 1184)
                    c.type = dbDate;
            }
            r.sourceCol << sc;
            r.columns->add(c);
        }
    }
    const qsizetype count = got.rows.size();
    r.rows.reserve(count);
    const bool asGiven = ncols == got.names.size();
    for (QVector<QVariant> &row : got.rows) {
        if (first) {
            r.rowids << row[0].toLongLong();
            r.rowVersions << row[1].toString();
        }
        if (asGiven) {
            r.rows << std::move(row);
            continue;
        }
        QVector<QVariant> values(ncols);
        for (int i = 0; i < ncols; ++i)
            values[i] = std::move(row[shown[i]]);
        r.rows << std::move(values);
    }
    r.rowDeleted.fill(false, count);
    if (!first) {
        r.rowids.fill(0, count);
        for (qsizetype i = 0; i < count; ++i)
            r.rowVersions << QString();
    }
}

// --- Editing ---

bool pgBeginEdit(RecordsetImpl &r)
{
    PgSession &s = *r.pg;
    s.sync();
    const Target t = targetOf(r);
    if (r.lockEdits && !r.holdsEditLock) {
        // The row is locked now, waiting as long as the lock wait for another workstation that
        // holds it; when the wait runs out the edit fails: another workstation edits it.
        bool begun = false;
        if (!s.inTransaction()) {
            s.beginEditLock();
            begun = true;
        }
        try {
            s.run(QStringLiteral("SELECT 1 FROM %1 WHERE rowid = $1 FOR UPDATE").arg(t.qualified),
                  {qlonglong(currentRowid(r))}, ServerSite::LockRow);
        } catch (...) {
            if (begun) {
                s.editLock = false;
                KeepErrors keep;
                try {
                    s.control("ROLLBACK");
                } catch (const Error &) {
                    // The lock's failure is the one told; a rollback fails only with the
                    // connection, which ends the transaction on the server.
                }
            }
            throw;
        }
        if (s.editLock) {
            s.editLockUsers++;
            r.holdsEditLock = true;
        }
    } else if (!r.lockEdits && !r.holdsEditLock && s.inTransaction() && !s.editLock) {
        // Inside a transaction a folder archive's writer holds the whole file, so the row it
        // edits cannot change before its Update; here the row is locked (waiting as above) and
        // read again, so another workstation's commit in between is seen, not refused as a
        // changed row. The lock ends with the transaction.
        s.run(QStringLiteral("SELECT 1 FROM %1 WHERE rowid = $1 FOR UPDATE").arg(t.qualified),
              {qlonglong(currentRowid(r))}, ServerSite::LockRow);
    }
    // Edit works on the record as it is now.
    return r.isTable() ? (pgRefreshCurrent(r), !r.deleted) : rereadRow(r, t, r.pos);
}

qint64 pgInsertRow(RecordsetImpl &r, const ChangedColumns &changed)
{
    PgSession &s = *r.pg;
    const Target t = targetOf(r);
    Built b;
    if (changed.isEmpty()) {
        b.text = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(t.qualified);
    } else {
        QStringList names, values;
        for (int i : changed) {
            names << serverName(t.info.columns->cols[t.map[i]].name);
            values << b.param(r.buffer[i]);
        }
        b.text = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(t.qualified, names.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
    }
    b.text += QStringLiteral(" RETURNING rowid, xmin::text");
    const PgRows got = s.run(b.text, b.params, ServerSite::SaveRow);
    // A dynaset's new row (added after this) starts with the version the server gave it.
    if (!r.isTable())
        r.rowVersions << got.rows[0][1].toString();
    return got.rows[0][0].toLongLong();
}

bool pgUpdateRow(RecordsetImpl &r, const ChangedColumns &changed, qint64 id)
{
    PgSession &s = *r.pg;
    const Target t = targetOf(r);
    // Optimistic: the row must still be the version Edit read. A row this edit holds locked
    // cannot have changed.
    const bool checked = !r.holdsEditLock;
    Built b;
    QStringList sets;
    for (int i : changed)
        sets << serverName(t.info.columns->cols[t.map[i]].name) + QStringLiteral(" = ") +
                    b.param(r.buffer[i]);
    b.text = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = %3")
                 .arg(t.qualified, sets.join(QLatin1Char(',')), b.param(qlonglong(id)));
    if (checked)
        b.text += QStringLiteral(" AND xmin::text = ") +
                  b.param(r.isTable() ? r.rowVersion : r.rowVersions[r.pos]);
    b.text += QStringLiteral(" RETURNING xmin::text");
    // Another workstation's lock on the row that outlasts the wait is 3260, as a locked file is
    // on SQLite.
    const PgRows got = s.run(b.text, b.params, ServerSite::LockRow);
    if (got.rows.isEmpty())
        return false;
    (r.isTable() ? r.rowVersion : r.rowVersions[r.pos]) = got.rows[0][0].toString();
    return true;
}

class ServerRecordset final : public RecordsetEngine
{
public:
    explicit ServerRecordset(RecordsetImpl &r) : RecordsetEngine(r) { r.pg = r.db->pg; }

    bool tableReadOnly() const override { return false; }
    void lockTable(bool deny) override { pgLockTable(r, deny); }
    void close() override { pgUnlockTable(r); }
    void sync() override { r.pg->sync(); }
    void moveTable(int op) override { pgMoveTable(r, op); }
    void refreshCurrent() override { pgRefreshCurrent(r); }
    bool fetchRowid(qint64 rowid) override { return pgFetchRowid(r, rowid); }
    bool seek(int cmp, const QVariant *keys, int n) override { return pgSeek(r, cmp, keys, n); }
    int recordCount() override { return pgRecordCount(r); }

    bool readTableAgain(const QString &name) override
    {
        // Another workstation may have made the index since the table was read.
        r.pg->invalidate();
        auto fresh = r.pg->table(r.db->schema, r.table.info->name);
        if (!fresh || fresh->indexOf(name) < 0)
            return false;
        r.adoptColumns(fresh);
        return true;
    }

    quint64 changes() const override { return r.pg->changes; }
    void runQuery() override { pgRunQuery(r); }
    bool rereadRow(int p) override { return detail::rereadRow(r, targetOf(r), p); }
    bool beginEdit() override { return pgBeginEdit(r); }
    qint64 insertRow(const ChangedColumns &changed) override { return pgInsertRow(r, changed); }
    bool updateRow(const ChangedColumns &changed, qint64 id) override
    {
        return pgUpdateRow(r, changed, id);
    }

    bool rowExists(qint64 id) override
    {
        return !r.pg->read(QStringLiteral("SELECT 1 FROM %1 WHERE rowid = $1")
                               .arg(targetOf(r).qualified),
                           {qlonglong(id)})
                    .rows.isEmpty();
    }

    bool deleteRow(qint64 id) override
    {
        const PgRows got =
            r.pg->run(QStringLiteral("DELETE FROM %1 WHERE rowid = $1").arg(targetOf(r).qualified),
                      {qlonglong(id)}, ServerSite::LockRow);
        return got.affected != 0;
    }

    void endEditLock() override
    {
        PgSession *pg = r.pg;
        if (--pg->editLockUsers <= 0) {
            pg->editLockUsers = 0;
            pg->endEditLock();
        }
    }
};

} // namespace

std::unique_ptr<RecordsetEngine> serverRecordsetEngine(RecordsetImpl &r)
{
    return std::make_unique<ServerRecordset>(r);
}

} // namespace db::detail
