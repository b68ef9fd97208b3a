#include "platform/db/Internal.h"
#include "platform/db/PgSession.h"
#include "platform/db/SqlText.h"

#include <QFileInfo>
#include <QScopeGuard>

namespace db
{

namespace detail
{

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

namespace
{

// A single table name ("t", "[t]", "alias.t"), not SQL.
bool isTableName(const QString &source, QString &alias, QString &table)
{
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

} // namespace

DatabaseImpl::~DatabaseImpl()
{
    try {
        close();
    } catch (...) {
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
    const auto rsList = recordsets;
    for (const auto &w : rsList)
        if (auto r = w.lock())
            r->close();
    recordsets.clear();
    if (pg) {
        pgDropLinkViews(*this);
        links.clear();
        closeServerDatabase(*this);
    }
    if (ws && !ws->closed && conn) {
        for (Attachment *a : std::as_const(explicitAttachments))
            conn->release(a);
        explicitAttachments.clear();
        for (const Link &l : std::as_const(links)) {
            if (l.view) {
                const QByteArray drop =
                    QStringLiteral("DROP VIEW IF EXISTS temp.%1").arg(quoteName(l.name)).toUtf8();
                sqlite3_exec(conn->db, drop.constData(), nullptr, nullptr, nullptr);
            }
            if (l.att)
                conn->release(l.att);
        }
        links.clear();
        conn->release(att);
        ws->dropConnectionIfUnused(conn);
    }
    att = nullptr;
    conn = nullptr;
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
    if (pg) {
        TableRef ref = pgFindTable(*this, name);
        if (!ref.info)
            if (Link *l = findLink(name))
                ref = pgLinkedTable(*this, *l);
        return ref;
    }
    TableRef ref;
    QString alias, table;
    if (!isTableName(name, alias, table))
        return ref;
    if (!alias.isEmpty()) {
        Attachment *a = explicitAttachments.value(alias.toLower());
        if (!a && alias.compare(att->alias, Qt::CaseInsensitive) == 0)
            a = att;
        if (a) {
            ref.att = a;
            ref.info = a->table(table);
        }
    } else if (auto info = att->table(table)) {
        ref.att = att;
        ref.info = info;
    } else if (Link *l = findLink(table)) {
        if (!l->att)
            raise(err::FileNotFound, l->file);
        ref.att = l->att;
        ref.info = l->att->table(l->source);
        if (!ref.info)
            raise(err::ObjectNotFound, l->source);
    }
    if (ref.info)
        ref.qualified = quoteName(ref.att->alias) + QLatin1Char('.') + quoteName(ref.info->name);
    return ref;
}

void DatabaseImpl::loadLinks()
{
    if (pg)
        return pgLoadLinks(*this);
    if (!att->table(QStringLiteral("vm_links")))
        return;
    QList<Link> stored;
    {
        Statement s = conn->prepare(
            QStringLiteral("SELECT name, connect, source FROM %1.vm_links ORDER BY rowid")
                .arg(quoteName(att->alias)));
        while (sqlite3_step(s) == SQLITE_ROW) {
            Link l;
            l.name = columnValue(s, 0).toString();
            l.connect = columnValue(s, 1).toString();
            l.source = columnValue(s, 2).toString();
            l.file = connectFile(l.connect);
            stored << l;
        }
    }
    for (Link l : stored) {
        // A link whose file is missing stays listed; using it fails with 3024.
        KeepErrors keep;
        try {
            const QString file = resolveExisting(l.file);
            if (!file.isEmpty())
                l.att = conn->attach(file, false, false, false);
            if (l.att) {
                auto info = l.att->table(l.source);
                if (info && l.name.compare(info->name, Qt::CaseInsensitive) != 0) {
                    conn->exec(
                        QStringLiteral("CREATE TEMP VIEW IF NOT EXISTS %1 AS SELECT * FROM %2.%3")
                            .arg(quoteName(l.name), quoteName(l.att->alias),
                                 quoteName(info->name)));
                    l.view = true;
                }
            }
        } catch (const Error &) {
            l.att = nullptr;
        }
        links << l;
    }
}

void DatabaseImpl::appendLink(const QString &name, const QString &connectText,
                              const QString &source)
{
    checkOpen();
    if (pg)
        return pgAppendLink(*this, name, connectText, source);
    if (name.isEmpty() || source.isEmpty())
        raise(err::InvalidArgument);
    if (att->table(name) || findLink(name))
        raise(err::TableExists, name);
    const QString given = connectFile(connectText);
    if (given.isEmpty())
        raise(err::InvalidArgument);
    const QString file = requireExisting(given);
    Attachment *la = conn->attach(file, false, false, false);
    auto cleanup = qScopeGuard([&] { conn->release(la); });
    auto info = la->table(source);
    if (!info)
        raise(err::ObjectNotFound, source);
    Link l;
    l.name = name;
    l.connect = connectText;
    l.source = source;
    l.file = given;
    l.att = la;
    conn->sync();
    if (name.compare(info->name, Qt::CaseInsensitive) != 0) {
        conn->exec(QStringLiteral("CREATE TEMP VIEW %1 AS SELECT * FROM %2.%3")
                       .arg(quoteName(name), quoteName(la->alias), quoteName(info->name)));
        l.view = true;
    }
    const QString q = quoteName(att->alias);
    conn->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1.vm_links (name TEXT NOT NULL "
                              "COLLATE NOCASE PRIMARY KEY, connect TEXT, source TEXT)")
                   .arg(q));
    att->invalidate();
    Statement s = conn->prepare(
        QStringLiteral(
            "INSERT OR REPLACE INTO %1.vm_links (name, connect, source) VALUES (?1, ?2, ?3)")
            .arg(q));
    bindValue(s, 1, name);
    bindValue(s, 2, connectText);
    bindValue(s, 3, source);
    stepToEnd(s);
    cleanup.dismiss();
    links << l;
}

void DatabaseImpl::removeLink(const QString &name)
{
    checkOpen();
    if (pg)
        return pgRemoveLink(*this, name);
    Link *l = findLink(name);
    if (!l)
        raise(err::NoSuchTable, name);
    conn->sync();
    {
        Statement s = conn->prepare(
            QStringLiteral("DELETE FROM %1.vm_links WHERE name = ?1").arg(quoteName(att->alias)));
        bindValue(s, 1, l->name);
        stepToEnd(s);
    }
    if (l->view)
        conn->exec(QStringLiteral("DROP VIEW IF EXISTS temp.%1").arg(quoteName(l->name)));
    Attachment *la = l->att;
    links.removeIf([&](const Link &x) { return x.name.compare(name, Qt::CaseInsensitive) == 0; });
    conn->schemaSerial++;
    if (la)
        conn->release(la);
}

namespace
{

TranslateContext translateContext(DatabaseImpl &d, bool failOnError)
{
    TranslateContext ctx;
    ctx.schema = d.att->alias;
    ctx.failOnError = failOnError;
    ctx.isLink = [&d](const QString &n) { return d.findLink(n) != nullptr; };
    ctx.sqliteIndexOf = [&d](const QString &index) {
        QString found;
        for (const QString &t : d.att->tableNames()) {
            if (auto info = d.att->table(t)) {
                const int i = info->indexOf(index);
                if (i >= 0) {
                    if (!found.isEmpty())
                        return QString(); // ambiguous: the SQLite name must be given
                    found = info->indexes[i].sqliteName;
                }
            }
        }
        return found;
    };
    return ctx;
}

} // namespace

Translation DatabaseImpl::translationOf(const QString &sql, bool failOnError)
{
    if (translationsSerial != conn->schemaSerial) {
        for (auto &kept : translations)
            kept.clear();
        translationsSerial = conn->schemaSerial;
    }
    QHash<QString, Translation> &kept = translations[failOnError ? 1 : 0];
    if (const auto it = kept.constFind(sql); it != kept.cend())
        return *it;
    Translation tr = translate(sql, translateContext(*this, failOnError));
    // Only what the text and the flag alone decide is kept; a serial that moved while the
    // statement was translated (a catalogue read again) keeps nothing either.
    if (!tr.schemaChange && tr.dropLink.isEmpty() && tr.externalFile.isEmpty() &&
        translationsSerial == conn->schemaSerial) {
        if (kept.size() >= kKeptTranslations)
            kept.clear();
        kept.insert(sql, tr);
    }
    return tr;
}

void DatabaseImpl::execute(const QString &sql, const QVariantList &params, int options)
{
    checkOpen();
    if (pg)
        return pgExecute(*this, sql, params, options);
    const bool failOnError = (options & dbFailOnError) != 0;
    Translation tr = translationOf(sql, failOnError);
    if (tr.isSelect)
        raise(err::CannotExecuteSelect);
    if (!tr.dropLink.isEmpty()) {
        removeLink(tr.dropLink);
        recordsAffected = 0;
        return;
    }
    Attachment *external = nullptr;
    if (!tr.externalFile.isEmpty()) {
        const QString file = requireExisting(tr.externalFile);
        if (Attachment *existing = conn->find(file)) {
            TranslateContext ctx = translateContext(*this, failOnError);
            ctx.externalAlias = existing->alias;
            tr = translate(sql, ctx);
            existing->refs++;
            external = existing;
        } else {
            external = conn->attach(file, false, false, false, tr.externalAlias);
        }
    }
    auto releaseExternal = qScopeGuard([&] {
        if (external)
            conn->release(external);
    });
    conn->sync();
    const bool several = tr.statements.size() > 1;
    if (several)
        conn->exec(QStringLiteral("SAVEPOINT vm_statement"));
    int changes = 0;
    try {
        for (const QString &text : std::as_const(tr.statements)) {
            Statement s = conn->prepare(text);
            const int wanted = sqlite3_bind_parameter_count(s);
            if (wanted > params.size())
                raise(err::TooFewParameters, QString::number(wanted - params.size()));
            for (int k = 1; k <= wanted; ++k)
                bindValue(s, k, params[k - 1]);
            stepToEnd(s, sql);
            if (!tr.schemaChange)
                changes += sqlite3_changes(conn->db);
        }
        if (several)
            conn->exec(QStringLiteral("RELEASE vm_statement"));
    } catch (...) {
        if (several)
            sqlite3_exec(conn->db, "ROLLBACK TO vm_statement; RELEASE vm_statement", nullptr,
                         nullptr, nullptr);
        if (tr.schemaChange)
            for (auto &a : conn->attachments)
                a->invalidate();
        throw;
    }
    if (tr.schemaChange)
        for (auto &a : conn->attachments)
            a->invalidate();
    recordsAffected = changes;
}

std::shared_ptr<TableInfo> TableDefImpl::info() const
{
    db->checkOpen();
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
    if (d.readOnly || !d.att) // a server keeps its own flushes
        return;
    d.conn->exec(QStringLiteral("PRAGMA %1.synchronous = OFF").arg(quoteName(d.att->alias)));
}

void Database::Close()
{
    if (!d_)
        raise(err::ObjectNotSet);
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
    for (const QString &name : d.pg ? d.pg->tableNames(d.schema) : d.att->tableNames()) {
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
    if (d.pg) // the other files of a server archive are schemas its statements reach as they are
        raise(err::NotSupported);
    if (alias.isEmpty() || d.conn->findAlias(alias))
        raise(err::InvalidArgument);
    const QString file = requireExisting(path);
    Attachment *a = d.conn->attach(file, false, readOnly, false, alias);
    d.explicitAttachments.insert(alias.toLower(), a);
}

void Database::DetachDatabase(const QString &alias)
{
    DatabaseImpl &d = impl();
    if (d.pg)
        raise(err::NotSupported);
    Attachment *a = d.explicitAttachments.take(alias.toLower());
    if (!a)
        raise(err::ItemNotFound);
    d.conn->release(a);
}

Workspace Database::Parent() const
{
    return Workspace(impl().ws);
}

// --- TableDef ---

namespace
{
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
    const TableRef ref = d.db->findTable(d.name);
    if (!ref.info)
        raise(err::NoSuchTable, d.name);
    if (PgSession *s = d.db->pg) {
        s->sync();
        return s->run(QStringLiteral("SELECT count(*) FROM ") + ref.qualified).rows[0][0].toInt();
    }
    Connection *c = ref.att->conn;
    c->sync();
    Statement s = c->prepare(QStringLiteral("SELECT count(*) FROM ") + ref.qualified);
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW)
        c->fail(rc);
    return sqlite3_column_int(s, 0);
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
    db_->appendLink(d.name, d.connect, d.source);
    d.appended = true;
    TableDef added;
    added.d_ = def.d_;
    defs_ << added;
}

void TableDefCollection::Delete(const QString &name)
{
    if (!db_)
        raise(err::ObjectNotSet);
    db_->checkOpen();
    if (db_->findLink(name))
        db_->removeLink(name);
    else
        db_->execute(QStringLiteral("DROP TABLE ") + quoteName(name), QVariantList(),
                     dbFailOnError);
    defs_.removeIf(
        [&](const TableDef &d) { return d.d_->name.compare(name, Qt::CaseInsensitive) == 0; });
}

} // namespace db
