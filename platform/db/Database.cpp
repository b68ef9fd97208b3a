/*
 * Puts the callers' handles for databases and table definitions on top of the state and engine
 * behind them. A call on a Database passes impl(), which raises on an empty handle or a closed
 * database, then reads DatabaseImpl's fields or hands the work to its engine. OpenRecordset sorts
 * its source into a table name or SQL and picks the kind of recordset from that. TableDefs() lists
 * tables and links as they are at the call; Append and Delete change the database first and that
 * list after.
 */
#include "platform/db/Internal.h"
#include "platform/db/Log.h"
#include "platform/db/SqlText.h"

#include <QFileInfo>
#include <QScopeGuard>

namespace db
{

namespace detail
{

// Splits at the first `=` only, so a path may hold one itself: ";DATABASE=/a/b=c.db" gives
// "/a/b=c.db". Keys compare without case, the first DATABASE part wins, and without one the result
// is a null string.
QString connectFile(const QString &connect)
{
    for (const QString &part : connect.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq > 0 &&
            part.left(eq).trimmed().compare(QLatin1String("DATABASE"), Qt::CaseInsensitive) == 0)
            return part.mid(eq + 1).trimmed();
    }
    return QString();
}

// A single table name ("t", "[t]", "alias.t"), not SQL.
bool isTableName(const QString &source, QString &alias, QString &table)
{
    // The sizes count one token beyond the name itself, the end of the list: `t` gives 2 and
    // `alias.t` gives 4. `alias` is left untouched for a bare name, and any other shape is taken
    // as SQL by OpenRecordset.
    const QList<Token> t = tokenize(source);
    if (t.size() == 2 && t[0].isName()) {
        table = t[0].text;
        return true;
    }
    if (t.size() == 4 && t[0].isName() && t[1].isPunct('.') && t[2].isName()) {
        alias = t[0].text;
        table = t[2].text;
        return true;
    }
    return false;
}

DatabaseImpl::~DatabaseImpl()
{
    try {
        close();
    } catch (...) {
        // A destructor throws nothing: the log keeps it.
        logFailure("closing a database no longer referred to");
    }
}

void DatabaseImpl::checkOpen() const
{
    if (closed || !ws || ws->closed)
        raise(err::ObjectInvalid);
}

void DatabaseImpl::close()
{
    if (closed)
        return;
    // The loop runs over a copy, so it stays valid if closing a recordset changes `recordsets`.
    // The entries are weak: a recordset already gone is skipped.
    const auto rsList = recordsets;
    for (const auto &w : rsList)
        if (auto r = w.lock())
            r->close();
    recordsets.clear();
    if (engine)
        engine->close();
    // Set last, so checkOpen() still passes while recordsets and engine close, and a close that
    // threw can be called again.
    closed = true;
}

Link *DatabaseImpl::findLink(const QString &name)
{
    for (Link &l : links)
        if (l.name.compare(name, Qt::CaseInsensitive) == 0)
            return &l;
    return nullptr;
}

TableRef DatabaseImpl::findTable(const QString &name)
{
    return engine->findTable(name);
}

void DatabaseImpl::loadLinks()
{
    engine->loadLinks();
}

void DatabaseImpl::appendLink(const QString &name, const QString &connectText,
                              const QString &source)
{
    checkOpen();
    engine->appendLink(name, connectText, source);
}

void DatabaseImpl::removeLink(const QString &name)
{
    checkOpen();
    engine->removeLink(name);
}

void DatabaseImpl::execute(const QString &sql, const QVariantList &params, int options)
{
    checkOpen();
    engine->execute(sql, params, options);
}

std::shared_ptr<TableInfo> TableDefImpl::info() const
{
    db->checkOpen();
    // A link not appended yet has no table in the database to describe: null tells Fields(),
    // Indexes() and HasIndex() to answer as empty. Everything else is looked up by name.
    if (!connect.isEmpty() && !appended)
        return nullptr;
    const TableRef ref = db->findTable(name);
    if (!ref.info)
        raise(err::NoSuchTable, name);
    return ref.info;
}

} // namespace detail

using namespace detail;

// --- Database ---

DatabaseImpl &Database::impl() const
{
    if (!d_)
        raise(err::ObjectNotSet);
    d_->checkOpen();
    return *d_;
}

QString Database::Name() const
{
    return impl().path;
}

QString Database::Connect() const
{
    return impl().connect;
}

bool Database::Exclusive() const
{
    return impl().exclusive;
}

bool Database::ReadOnly() const
{
    return impl().readOnly;
}

void Database::setScratch()
{
    DatabaseImpl &d = impl();
    d.checkOpen();
    d.scratch = true;
    d.engine->setScratch();
}

void Database::Close()
{
    if (!d_)
        raise(err::ObjectNotSet);
    // A second Close raises, while DatabaseImpl::close() would simply return; the destructor
    // relies on that.
    if (d_->closed)
        raise(err::ObjectInvalid);
    d_->close();
}

void Database::Execute(const QString &sql, int options)
{
    impl().execute(sql, QVariantList(), options);
}

void Database::Execute(const QString &sql, const QVariantList &params, int options)
{
    impl().execute(sql, params, options);
}

int Database::RecordsAffected() const
{
    return impl().recordsAffected;
}

Recordset Database::OpenRecordset(const QString &source, int type, int options, int lockEdit)
{
    DatabaseImpl &d = impl();
    QString alias, table;
    if (isTableName(source, alias, table)) {
        const TableRef ref = d.findTable(source);
        if (!ref.info)
            raise(err::NoSuchTable, table);
        // Type 0 leaves the choice to the source: a table opens as dbOpenTable, a view, which
        // cannot be opened that way, as a dynaset.
        if (type == 0)
            type = ref.info->isView ? dbOpenDynaset : dbOpenTable;
        if (type == dbOpenTable) {
            if (ref.info->isView)
                raise(err::InvalidOperation);
            return Recordset(openTableRecordset(d_, ref, options, lockEdit));
        }
        auto r = openQueryRecordset(d_, QStringLiteral("SELECT * FROM ") + ref.qualified,
                                    QVariantList(), type, options);
        r->lockEdits = lockEdit == dbPessimistic;
        return Recordset(r);
    }
    // Only SQL gets this far, and a table-type recordset needs a table by name. With type 0,
    // "SELECT * FROM t" opens as a dynaset, though plain "t" opens as a table.
    if (type == dbOpenTable)
        raise(err::InvalidOperation);
    auto r =
        openQueryRecordset(d_, source, QVariantList(), type == 0 ? dbOpenDynaset : type, options);
    r->lockEdits = lockEdit == dbPessimistic;
    return Recordset(r);
}

Recordset Database::OpenRecordset(const QString &sql, const QVariantList &params, int type,
                                  int options)
{
    impl();
    if (type == dbOpenTable)
        raise(err::InvalidOperation);
    return Recordset(
        openQueryRecordset(d_, sql, params, type == 0 ? dbOpenDynaset : type, options));
}

TableDefCollection Database::TableDefs() const
{
    DatabaseImpl &d = impl();
    TableDefCollection c;
    c.db_ = d_;
    // Marked appended, since they exist already: the setters then refuse changes and Append
    // refuses to add them twice. A table's `connect` stays empty, which tells it from a link.
    for (const QString &name : d.engine->tableNames()) {
        TableDef def;
        def.d_ = std::make_shared<TableDefImpl>();
        def.d_->db = d_;
        def.d_->name = name;
        def.d_->appended = true;
        c.defs_ << def;
    }
    for (const Link &l : std::as_const(d.links)) {
        TableDef def;
        def.d_ = std::make_shared<TableDefImpl>();
        def.d_->db = d_;
        def.d_->name = l.name;
        def.d_->connect = l.connect;
        def.d_->source = l.source;
        def.d_->appended = true;
        c.defs_ << def;
    }
    return c;
}

TableDef Database::CreateTableDef(const QString &name, const QString &connect,
                                  const QString &sourceTableName)
{
    // The definition lives in memory until TableDefCollection::Append() stores it as a link;
    // nothing is written here.
    impl();
    TableDef def;
    def.d_ = std::make_shared<TableDefImpl>();
    def.d_->db = d_;
    def.d_->name = name;
    def.d_->connect = connect;
    def.d_->source = sourceTableName;
    return def;
}

void Database::AttachDatabase(const QString &path, const QString &alias, bool readOnly)
{
    DatabaseImpl &d = impl();
    d.engine->attachDatabase(path, alias, readOnly);
}

void Database::DetachDatabase(const QString &alias)
{
    DatabaseImpl &d = impl();
    d.engine->detachDatabase(alias);
}

Workspace Database::Parent() const
{
    return Workspace(impl().ws);
}

// --- TableDef ---

namespace
{
// Checks the handle only, not that the database is open, so a name or connect text can still be
// read after Close; info() makes the open check.
TableDefImpl &defImpl(const std::shared_ptr<TableDefImpl> &d)
{
    if (!d)
        raise(err::ObjectNotSet);
    return *d;
}
} // namespace

QString TableDef::Name() const
{
    return defImpl(d_).name;
}

QString TableDef::Connect() const
{
    return defImpl(d_).connect;
}

void TableDef::setConnect(const QString &connect)
{
    TableDefImpl &d = defImpl(d_);
    // An appended definition describes something the database already holds; a change here would
    // not reach it, so it is refused.
    if (d.appended)
        raise(err::InvalidOperation);
    d.connect = connect;
}

QString TableDef::SourceTableName() const
{
    return defImpl(d_).source;
}

void TableDef::setSourceTableName(const QString &name)
{
    TableDefImpl &d = defImpl(d_);
    if (d.appended)
        raise(err::InvalidOperation);
    d.source = name;
}

FieldCollection TableDef::Fields() const
{
    auto info = defImpl(d_).info();
    FieldCollection c;
    if (!info)
        return c;
    for (int i = 0; i < info->columns->cols.size(); ++i) {
        Field f;
        f.columns_ = info->columns;
        f.index_ = i;
        c.fields_.push_back(f);
    }
    return c;
}

QList<IndexDef> TableDef::Indexes() const
{
    auto info = defImpl(d_).info();
    QList<IndexDef> list;
    if (!info)
        return list;
    for (const IndexInfo &ix : info->indexes) {
        IndexDef def;
        def.Name = ix.name;
        def.Unique = ix.unique;
        // An index keeps column positions: {2, 0} gives the third column's name, then the first's.
        for (int c : ix.columns)
            def.Fields << info->columns->cols[c].name;
        list << def;
    }
    return list;
}

bool TableDef::HasIndex(const QString &name) const
{
    auto info = defImpl(d_).info();
    return info && info->indexOf(name) >= 0;
}

int TableDef::RecordCount() const
{
    TableDefImpl &d = defImpl(d_);
    // Skips info(), so a link not appended yet is looked up by name too and raises NoSuchTable
    // when the database has no such table, where Fields() would return an empty list.
    const TableRef ref = d.db->findTable(d.name);
    if (!ref.info)
        raise(err::NoSuchTable, d.name);
    return d.db->engine->countRows(ref);
}

TableDef TableDefCollection::Item(int index) const
{
    if (index < 0 || index >= defs_.size())
        raise(err::ItemNotFound);
    return defs_[index];
}

TableDef TableDefCollection::Item(const QString &name) const
{
    for (const TableDef &d : defs_)
        if (d.d_->name.compare(name, Qt::CaseInsensitive) == 0)
            return d;
    raise(err::ItemNotFound);
}

bool TableDefCollection::Exists(const QString &name) const
{
    for (const TableDef &d : defs_)
        if (d.d_->name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TableDefCollection::Append(const TableDef &def)
{
    if (!db_)
        raise(err::ObjectNotSet);
    TableDefImpl &d = defImpl(def.d_);
    if (d.appended)
        raise(err::TableExists, d.name);
    if (d.connect.isEmpty())
        raise(err::InvalidArgument); // tables are made with CREATE TABLE
    // May throw, so the definition is marked and listed only after it.
    db_->appendLink(d.name, d.connect, d.source);
    d.appended = true;
    // Shares the caller's state instead of copying it: the caller's own handle is now appended
    // too, and its setters raise.
    TableDef added;
    added.d_ = def.d_;
    defs_ << added;
}

void TableDefCollection::Delete(const QString &name)
{
    if (!db_)
        raise(err::ObjectNotSet);
    db_->checkOpen();
    // Links are tried first: only a name that is no link is dropped as a table, so removing a link
    // never turns into DROP TABLE.
    if (db_->findLink(name))
        db_->removeLink(name);
    else
        db_->execute(QStringLiteral("DROP TABLE ") + quoteName(name), QVariantList(),
                     dbFailOnError);
    // Reached only when the database change went through. Other collections from earlier
    // TableDefs() calls keep their entry.
    defs_.removeIf(
        [&](const TableDef &d) { return d.d_->name.compare(name, Qt::CaseInsensitive) == 0; });
}

} // namespace db
