// SQLite's side of a database: a file attached to a connection of the workspace (Connection.cpp),
// its links to tables of other files attached to the same connection, statements translated from
// Jet's dialect and run there.
#include "platform/db/Internal.h"
#include "platform/db/Log.h"
#include "platform/db/SqlText.h"

#include <QScopeGuard>

namespace db::detail
{

namespace
{

// The lambdas hold `d` by reference, so a context must not outlive the database it was made from.
// Nothing is looked up here: links and indexes are consulted only when the translator calls back.
TranslateContext translateContext(DatabaseImpl &d, bool failOnError)
{
    TranslateContext ctx;
    ctx.schema = d.att->alias;
    ctx.failOnError = failOnError;
    ctx.isLink = [&d](const QString &n) { return d.findLink(n) != nullptr; };
    // An index name is matched against every table of the database's own file, because the caller
    // passes no table. One match gives its SQLite name; no match, or the same name on two tables,
    // gives an empty string.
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

// Translations are kept in two tables, one for each value of failOnError, since the flag can
// change the text produced. The result is returned by value, so a caller such as execute() may
// replace its copy without touching the kept one.
Translation DatabaseImpl::translationOf(const QString &sql, bool failOnError)
{
    // A translation depends on which links and indexes existed when it was made, so a moved serial
    // empties both tables before either is looked into.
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
        // A full table is emptied whole instead of giving up single entries; statements still in
        // use are simply translated again at their next run.
        if (kept.size() >= kKeptTranslations)
            kept.clear();
        kept.insert(sql, tr);
    }
    return tr;
}

namespace
{

class SqliteDatabase final : public DatabaseEngine
{
public:
    using DatabaseEngine::DatabaseEngine;

    // Each reference this database took is given back: explicit attachments, then links, then its
    // own file, and last the connection if nothing else uses it. When the workspace is already
    // closed, only the pointers are cleared.
    void close() override
    {
        if (d.ws && !d.ws->closed && d.conn) {
            for (Attachment *a : std::as_const(d.explicitAttachments))
                d.conn->release(a);
            d.explicitAttachments.clear();
            for (const Link &l : std::as_const(d.links)) {
                if (l.view) {
                    const QByteArray drop = QStringLiteral("DROP VIEW IF EXISTS temp.%1")
                                                .arg(quoteName(l.name))
                                                .toUtf8();
                    // Views go before their link's file is released, since they read from it. The
                    // result is ignored on purpose here: a view that cannot be dropped must not
                    // stop the rest of the closing.
                    sqlite3_exec(d.conn->db, drop.constData(), nullptr, nullptr, nullptr);
                }
                // A link whose file could not be reached has no attachment and so no reference to
                // give back.
                if (l.att)
                    d.conn->release(l.att);
            }
            d.links.clear();
            d.conn->release(d.att);
            d.ws->dropConnectionIfUnused(d.conn);
        }
        d.att = nullptr;
        d.conn = nullptr;
    }

    // A name without an alias is looked for among the file's own tables first and then among the
    // links, so an own table hides a link of the same name. An unknown name returns a reference
    // with null `info`; only a link that cannot be followed raises.
    TableRef findTable(const QString &name) override
    {
        TableRef ref;
        QString alias, table;
        if (!isTableName(name, alias, table))
            return ref;
        if (!alias.isEmpty()) {
            // Explicit aliases are stored in lower case, so the lookup ignores case; the
            // database's own alias is accepted as well.
            Attachment *a = d.explicitAttachments.value(alias.toLower());
            if (!a && alias.compare(d.att->alias, Qt::CaseInsensitive) == 0)
                a = d.att;
            if (a) {
                ref.att = a;
                // `info` stays null when the attached file has no such table, although `att` is
                // then set. Callers have to test `info`, not `att`.
                ref.info = a->table(table);
            }
        } else if (auto info = d.att->table(table)) {
            ref.att = d.att;
            ref.info = info;
        } else if (Link *l = d.findLink(table)) {
            if (!l->att)
                raise(err::FileNotFound, l->file);
            ref.att = l->att;
            ref.info = l->att->table(l->source);
            if (!ref.info)
                raise(err::ObjectNotFound, l->source);
        }
        if (ref.info)
            ref.qualified =
                quoteName(ref.att->alias) + QLatin1Char('.') + quoteName(ref.info->name);
        return ref;
    }
    QStringList tableNames() override { return d.att->tableNames(); }

    int countRows(const TableRef &ref) override
    {
        Connection *c = ref.att->conn;
        c->sync();
        Statement s = c->prepare(QStringLiteral("SELECT count(*) FROM ") + ref.qualified);
        // A count(*) query gives exactly one row even for an empty table, so any other result of
        // the step is a failure.
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_ROW)
            c->fail(rc);
        return sqlite3_column_int(s, 0);
    }

    // The stored links are collected first and followed afterwards: the statement reading vm_links
    // has gone out of scope before files are attached and views are created on the same
    // connection.
    void loadLinks() override
    {
        if (!d.att->table(QStringLiteral("vm_links")))
            return;
        QList<Link> stored;
        {
            Statement s = d.conn->prepare(
                QStringLiteral("SELECT name, connect, source FROM %1.vm_links ORDER BY rowid")
                    .arg(quoteName(d.att->alias)));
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
                    l.att = d.conn->attach(file, false, false, false);
                if (l.att) {
                    auto info = l.att->table(l.source);
                    // SQLite finds an unqualified table name in any attached database, so a link
                    // named like its source needs no view. A link Clients to a table Customers
                    // gets a temp view Clients that selects from Customers under the file's alias.
                    if (info && l.name.compare(info->name, Qt::CaseInsensitive) != 0) {
                        d.conn->exec(QStringLiteral(
                                         "CREATE TEMP VIEW IF NOT EXISTS %1 AS SELECT * FROM %2.%3")
                                         .arg(quoteName(l.name), quoteName(l.att->alias),
                                              quoteName(info->name)));
                        l.view = true;
                    }
                }
            } catch (const Error &) {
                // The link stays in the list; using it fails with the file's error.
                logFailure("reaching a linked table's file");
                l.att = nullptr;
            }
            d.links << l;
        }
    }
    // Everything that can be refused is checked before the link is recorded, and the link joins
    // `links` last, once its row in vm_links is written. A failure on the way raises and leaves
    // the list as it was.
    void appendLink(const QString &name, const QString &connectText, const QString &source) override
    {
        if (name.isEmpty() || source.isEmpty())
            raise(err::InvalidArgument);
        // findTable() takes an own table before a link, so a link with an own table's name could
        // never be reached by that name.
        if (d.att->table(name) || d.findLink(name))
            raise(err::TableExists, name);
        const QString given = connectFile(connectText);
        if (given.isEmpty())
            raise(err::InvalidArgument);
        const QString file = requireExisting(given);
        Attachment *la = d.conn->attach(file, false, false, false);
        // Until the row is stored the guard owns the attachment's reference; after dismiss() the
        // link in the list owns it, and close() or removeLink() gives it back.
        auto cleanup = qScopeGuard([&] { d.conn->release(la); });
        auto info = la->table(source);
        if (!info)
            raise(err::ObjectNotFound, source);
        Link l;
        l.name = name;
        l.connect = connectText;
        l.source = source;
        // The path is kept as the connect text gives it, not as resolved, which matches what
        // loadLinks() derives from the stored text at the next opening.
        l.file = given;
        l.att = la;
        d.conn->sync();
        if (name.compare(info->name, Qt::CaseInsensitive) != 0) {
            d.conn->exec(QStringLiteral("CREATE TEMP VIEW %1 AS SELECT * FROM %2.%3")
                             .arg(quoteName(name), quoteName(la->alias), quoteName(info->name)));
            l.view = true;
        }
        const QString q = quoteName(d.att->alias);
        // The table is made with the first link. Its NOCASE key treats names that differ only in
        // case as one link, as the comparison in removeLink() does.
        d.conn->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1.vm_links (name TEXT NOT NULL "
                                    "COLLATE NOCASE PRIMARY KEY, connect TEXT, source TEXT)")
                         .arg(q));
        // The catalogue held for this file may have been read before vm_links existed, so it has
        // to be read again.
        d.att->invalidate();
        Statement s = d.conn->prepare(
            QStringLiteral(
                "INSERT OR REPLACE INTO %1.vm_links (name, connect, source) VALUES (?1, ?2, ?3)")
                .arg(q));
        bindValue(s, 1, name);
        bindValue(s, 2, connectText);
        bindValue(s, 3, source);
        stepToEnd(s);
        cleanup.dismiss();
        d.links << l;
    }
    // The stored row goes first, then the view, the list entry and finally the file's reference.
    // The linked table itself and its rows are left alone.
    void removeLink(const QString &name) override
    {
        Link *l = d.findLink(name);
        if (!l)
            raise(err::NoSuchTable, name);
        d.conn->sync();
        {
            Statement s = d.conn->prepare(QStringLiteral("DELETE FROM %1.vm_links WHERE name = ?1")
                                              .arg(quoteName(d.att->alias)));
            bindValue(s, 1, l->name);
            stepToEnd(s);
        }
        if (l->view)
            d.conn->exec(QStringLiteral("DROP VIEW IF EXISTS temp.%1").arg(quoteName(l->name)));
        // `l` points into the list and is no longer valid after removeIf(), so the attachment is
        // taken out beforehand.
        Attachment *la = l->att;
        d.links.removeIf(
            [&](const Link &x) { return x.name.compare(name, Qt::CaseInsensitive) == 0; });
        // Kept translations may have been made while this name was a link; moving the serial makes
        // translationOf() drop them.
        d.conn->schemaSerial++;
        if (la)
            d.conn->release(la);
    }
    // The text is translated, an external file it names is attached for the length of the call,
    // and the resulting statements run in order with the same parameters. recordsAffected changes
    // only on success.
    void execute(const QString &sql, const QVariantList &params, int options) override
    {
        const bool failOnError = (options & dbFailOnError) != 0;
        Translation tr = d.translationOf(sql, failOnError);
        if (tr.isSelect)
            raise(err::CannotExecuteSelect);
        if (!tr.dropLink.isEmpty()) {
            d.removeLink(tr.dropLink);
            d.recordsAffected = 0;
            return;
        }
        Attachment *external = nullptr;
        if (!tr.externalFile.isEmpty()) {
            const QString file = requireExisting(tr.externalFile);
            // A file already attached keeps its present alias, so the text is translated again to
            // name that one instead of the alias first proposed. The reference is counted by hand
            // because attach() is not called, and the guard below releases it in both cases.
            if (Attachment *existing = d.conn->find(file)) {
                TranslateContext ctx = translateContext(d, failOnError);
                ctx.externalAlias = existing->alias;
                tr = translate(sql, ctx);
                existing->refs++;
                external = existing;
            } else {
                external = d.conn->attach(file, false, false, false, tr.externalAlias);
            }
        }
        auto releaseExternal = qScopeGuard([&] {
            if (external)
                d.conn->release(external);
        });
        d.conn->sync();
        // One SQLite statement undoes itself when it fails; several need a savepoint to succeed or
        // fail together. A savepoint, unlike BEGIN, also works inside a transaction that is
        // already open.
        const bool several = tr.statements.size() > 1;
        if (several)
            d.conn->exec(QStringLiteral("SAVEPOINT vm_statement"));
        int changes = 0;
        try {
            for (const QString &text : std::as_const(tr.statements)) {
                Statement s = d.conn->prepare(text);
                // The count is the highest parameter number in the statement. With 1 value given
                // and 3 wanted, the error reports 2 missing; values beyond those wanted are
                // ignored.
                const int wanted = sqlite3_bind_parameter_count(s);
                if (wanted > params.size())
                    raise(err::TooFewParameters, QString::number(wanted - params.size()));
                for (int k = 1; k <= wanted; ++k)
                    bindValue(s, k, params[k - 1]);
                stepToEnd(s, sql);
                // sqlite3_changes() still gives the count of the last INSERT, UPDATE or DELETE
                // after a schema statement, so adding it here would count old rows.
                if (!tr.schemaChange)
                    changes += sqlite3_changes(d.conn->db);
            }
            if (several)
                d.conn->exec(QStringLiteral("RELEASE vm_statement"));
        } catch (...) {
            // ROLLBACK TO undoes the work but leaves the savepoint open, hence the RELEASE after
            // it. Calling SQLite directly and ignoring its result lets the first error be the one
            // that is thrown on.
            if (several)
                sqlite3_exec(d.conn->db, "ROLLBACK TO vm_statement; RELEASE vm_statement", nullptr,
                             nullptr, nullptr);
            // A catalogue could have been read between two of the statements, so they are
            // forgotten after a failure too.
            if (tr.schemaChange)
                for (auto &a : d.conn->attachments)
                    a->invalidate();
            throw;
        }
        if (tr.schemaChange)
            for (auto &a : d.conn->attachments)
                a->invalidate();
        d.recordsAffected = changes;
    }
    // The alias must be free on the whole connection, which other databases of the workspace may
    // share. The reference stays with explicitAttachments until detachDatabase() or close().
    void attachDatabase(const QString &path, const QString &alias, bool readOnly) override
    {
        if (alias.isEmpty() || d.conn->findAlias(alias))
            raise(err::InvalidArgument);
        const QString file = requireExisting(path);
        Attachment *a = d.conn->attach(file, false, readOnly, false, alias);
        d.explicitAttachments.insert(alias.toLower(), a);
    }

    void detachDatabase(const QString &alias) override
    {
        // Only aliases given to attachDatabase() are in this map, so the database's own file and
        // the files of links cannot be detached here.
        Attachment *a = d.explicitAttachments.take(alias.toLower());
        if (!a)
            raise(err::ItemNotFound);
        d.conn->release(a);
    }

    void setScratch() override
    {
        if (d.readOnly)
            return;
        // SQLite then no longer waits for the disk, which is faster but can leave the file damaged
        // after a power failure. It suits files whose loss does not matter, and the setting
        // applies to this attachment alone.
        d.conn->exec(QStringLiteral("PRAGMA %1.synchronous = OFF").arg(quoteName(d.att->alias)));
    }

    std::unique_ptr<RecordsetEngine> recordsetEngine(RecordsetImpl &r) override
    {
        return sqliteRecordsetEngine(r);
    }
};

} // namespace

std::unique_ptr<DatabaseEngine> sqliteDatabaseEngine(DatabaseImpl &d)
{
    return std::make_unique<SqliteDatabase>(d);
}

} // namespace db::detail
