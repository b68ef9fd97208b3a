// Copying a database whole, between any two of the layer's engines: a folder file to a server
// schema (moving an archive), a template into a server link (making one), or file to file. A
// table of the target named as one copied is refused, unless the caller asks to replace it. It
// speaks only through the layer's public classes (table definitions, fields, indexes, recordsets,
// statements with bound parameters), so each engine's own translation makes the tables its way.
#include "platform/db/Servers.h"

#include "platform/db/Dao.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"

#include <QFile>
#include <QFileInfo>

#include <vector>

namespace db
{

namespace
{

constexpr int kCancelled = 3059; // operation cancelled by the user

[[noreturn]] void cancelled()
{
    raiseText(kCancelled, QStringLiteral("Operation canceled by the user."));
}

QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

struct Column {
    QString name;
    int type = 0;
    int size = 0;
    bool required = false;
    bool exact = false; // a text compared exactly, not in the catalogue order
};

struct Table {
    QString name;
    std::vector<Column> columns;
    QList<IndexDef> indexes;
    qint64 rows = 0;
};

// Whether a text column of `table` compares exactly: two texts that differ only in case are
// kept apart by DISTINCT under its collation. Asked of the engine that holds it, so whatever
// collation the column carries there is read back the same way.
bool comparesExactly(Database &d, const QString &table, const QString &column)
{
    Recordset rs = d.OpenRecordset(
        QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT x FROM (SELECT %1 AS x FROM %2 "
                       "WHERE 1 = 0 UNION ALL SELECT 'a' UNION ALL SELECT 'A') u) v")
            .arg(quoted(column), quoted(table)),
        QVariantList{}, dbOpenSnapshot);
    return rs.value(0).toInt() == 2;
}

// The Jet type a field is declared with, as every engine's translation reads it.
QString declaredType(const Table &t, const Column &c)
{
    switch (c.type) {
    case dbBoolean:
        return QStringLiteral("YESNO");
    case dbByte:
        return QStringLiteral("BYTE");
    case dbInteger:
        return QStringLiteral("SHORT");
    case dbLong:
        return QStringLiteral("LONG");
    case dbCurrency:
        return QStringLiteral("CURRENCY");
    case dbSingle:
        return QStringLiteral("SINGLE");
    case dbDouble:
        return QStringLiteral("DOUBLE");
    case dbDate:
        return QStringLiteral("DATETIME");
    case dbText:
        return QStringLiteral("Text(%1)").arg(c.size > 0 ? c.size : 255);
    case dbLongBinary:
        return QStringLiteral("LONGBINARY");
    case dbMemo:
        return QStringLiteral("MEMO");
    case dbBigInt:
        return QStringLiteral("BIGINT");
    default:
        // A column declared without a type the layer knows cannot be made alike elsewhere:
        // refused rather than copied as something else.
        raiseText(err::FieldDefinition,
                  QStringLiteral("%1.%2: %3").arg(t.name, c.name, errorText(err::FieldDefinition)));
    }
}

QString createTable(const Table &t)
{
    QStringList defs;
    for (const Column &c : t.columns) {
        QString def = quoted(c.name) + QLatin1Char(' ') + declaredType(t, c);
        if (c.exact)
            def += QStringLiteral(" COLLATE BINARY");
        if (c.required)
            def += QStringLiteral(" NOT NULL");
        defs << def;
    }
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(quoted(t.name), defs.join(QStringLiteral(", ")));
}

QString createIndex(const Table &t, const IndexDef &ix)
{
    QStringList cols;
    for (const QString &f : ix.Fields)
        cols << quoted(f);
    // The table's primary index is the one Jet named PrimaryKey.
    const bool primary = ix.Name.compare(QLatin1String("PrimaryKey"), Qt::CaseInsensitive) == 0;
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)%5")
        .arg(ix.Unique || primary ? QStringLiteral("UNIQUE ") : QString(), quoted(ix.Name),
             quoted(t.name), cols.join(QStringLiteral(", ")),
             primary ? QStringLiteral(" WITH PRIMARY") : QString());
}

// What `from` holds: its own tables (not its links), each with its definition and row count.
std::vector<Table> readDefinitions(Database &d)
{
    std::vector<Table> tables;
    const TableDefCollection defs = d.TableDefs();
    for (const TableDef &def : defs) {
        if (def.IsLinked())
            continue;
        Table t;
        t.name = def.Name();
        for (const Field &f : def.Fields()) {
            Column c{f.Name(), f.Type(), f.Size(), f.Required(), false};
            t.columns.push_back(c);
        }
        for (Column &c : t.columns)
            if (c.type == dbText || c.type == dbMemo)
                c.exact = comparesExactly(d, t.name, c.name);
        t.indexes = def.Indexes();
        t.rows = def.RecordCount();
        tables.push_back(std::move(t));
    }
    return tables;
}

void copyRows(Database &from, Database &to, const Table &t, qint64 &done, qint64 total,
              const std::function<bool(qint64, qint64)> &progress)
{
    QStringList names, marks;
    for (const Column &c : t.columns) {
        names << quoted(c.name);
        marks << QStringLiteral("?");
    }
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(quoted(t.name), names.join(QStringLiteral(", ")),
                                    marks.join(QStringLiteral(", ")));
    Recordset rs = from.OpenRecordset(
        QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")), quoted(t.name)),
        QVariantList{}, dbOpenForwardOnly, dbReadOnly);
    const int n = int(t.columns.size());
    QVariantList values;
    values.reserve(n);
    for (; !rs.EOF_(); rs.MoveNext()) {
        values.clear();
        for (int i = 0; i < n; ++i)
            values << rs.value(i);
        to.Execute(insert, values, dbFailOnError);
        ++done;
        // Asked every so many rows and at each table's end, so a large table can be stopped.
        if (progress && (done % 256 == 0) && !progress(done, total))
            cancelled();
    }
    if (progress && !progress(done, total))
        cancelled();
}

void removeMadeFile(const QString &path)
{
    for (const QString &suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"),
                                  QStringLiteral("-shm"), QStringLiteral("-lock")})
        QFile::remove(path + suffix);
}

} // namespace

void CopyDatabase(const QString &from, const QString &to,
                  const std::function<bool(qint64 done, qint64 total)> &progress,
                  SameNamedTable same, const QString &mark)
{
    Workspace source = DBEngine::CreateWorkspace();
    Workspace target = DBEngine::CreateWorkspace();
    bool made = false;
    try {
        Database src = source.OpenDatabase(from, false, true);
        const std::vector<Table> tables = readDefinitions(src);
        qint64 total = 0;
        for (const Table &t : tables)
            total += t.rows;

        // A missing file is made; so is the schema a server link names, when the server has
        // none yet, inside the copy's transaction below (an empty schema that a copy of an
        // earlier version left is harmless: this copy fills it).
        made = !QFileInfo::exists(to);
        const bool onServer = !made && IsServerLink(to);
        Database dst;
        if (made)
            dst = target.CreateDatabase(to);
        else if (!onServer)
            dst = target.OpenDatabase(to);
        qint64 done = 0;
        if (progress && !progress(done, total))
            cancelled();
        {
            // Every change to the target in one transaction: a failure, a cancel or a killed
            // program leave it as it was.
            Transaction t(target);
            if (onServer) {
                try {
                    dst = target.OpenDatabase(to);
                } catch (const Error &e) {
                    if (e.Number() != err::FileNotFound)
                        throw;
                    dst = target.CreateDatabase(to);
                }
            }
            const TableDefCollection there = dst.TableDefs();
            // A table there that may not be replaced refuses the copy before any row is read (a
            // link is never replaced: its rows are another file's).
            for (const Table &table : tables)
                if (there.Exists(table.name) &&
                    (same == SameNamedTable::Refuse || there(table.name).IsLinked()))
                    raise(err::TableExists, table.name);
            if (!mark.isEmpty())
                MarkServerFile(dst, mark);
            for (const Table &table : tables) {
                if (there.Exists(table.name))
                    dst.Execute(QStringLiteral("DROP TABLE ") + quoted(table.name), dbFailOnError);
                dst.Execute(createTable(table), dbFailOnError);
                copyRows(src, dst, table, done, total, progress);
                // Indexes after the rows: each is built once, and a unique one still refuses
                // the copy when the rows break it.
                for (const IndexDef &ix : table.indexes)
                    dst.Execute(createIndex(table, ix), dbFailOnError);
            }
            t.commit();
        }
        dst.Close();
        src.Close();
    } catch (...) {
        target.Close();
        source.Close();
        if (made)
            removeMadeFile(to);
        throw;
    }
    target.Close();
    source.Close();
}

} // namespace db
