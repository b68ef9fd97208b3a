// Server databases: opening a file's schema, statements, and the server's own maintenance (the
// statements that make a database ready for archives are in PgAdmin.cpp).
#include "platform/db/Log.h"
#include "platform/db/PgDialect.h"
#include "platform/db/PgSession.h"
#include "platform/db/Servers.h"
#include "platform/db/SqlText.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <libpq-fe.h>

namespace db::detail
{

namespace
{

// The advisory lock that stands for a file of a server archive being open: shared by every
// workstation that has it open, exclusive for one that reopened it for itself alone. Only the
// archive's roles can connect to its database, so no other role can take it first.
constexpr char kOpenLock[] = "velmora";

// Takes the open lock of file `schema`: shared, as every ordinary opening (and every link to the
// file) holds it, or exclusive, for a workstation that has the file for itself alone. False when
// another workstation's lock is in the way.
bool takeOpenLock(PgSession &s, const QString &schema, bool exclusive)
{
    return s.takeLock(kOpenLock, schema, exclusive);
}

void dropOpenLock(PgSession &s, const QString &schema, bool exclusive)
{
    s.dropLock(kOpenLock, schema, exclusive);
}

} // namespace

PgSession &WorkspaceImpl::serverSession(const ServerName &server, const QString &link)
{
    for (const auto &s : servers)
        if (s->sameServer(server))
            return *s;
    servers.emplace_back(new PgSession(this, server, checkServer(server, link)));
    return *servers.back();
}

void WorkspaceImpl::dropServerIfUnused(PgSession *s)
{
    if (!s || s->inTransaction() || s->hasSchemas())
        return;
    for (auto it = servers.begin(); it != servers.end(); ++it)
        if (it->get() == s) {
            servers.erase(it);
            return;
        }
}

void WorkspaceImpl::dropUnusedServers()
{
    std::vector<PgSession *> all;
    for (const auto &s : servers)
        all.push_back(s.get());
    for (PgSession *s : all)
        dropServerIfUnused(s);
}

// A file's schema on the server and the layer's catalogue in it, at once: a file of an archive
// made as the role that owns the archive's structure (its users given what daily work needs),
// a program's own work schema as its user.
void makeFileSchema(PgSession &s, const ServerName &file)
{
    const QString schema = file.schema();
    const QString role = newFileRole(s, file);
    ActingRole acting(s, role);
    s.run(QStringLiteral("CREATE SCHEMA %1").arg(quoteName(schema)));
    grantFileToGroup(s, schema, role);
    s.run(QStringLiteral("CREATE TABLE %1 (tbl text COLLATE \"C\" NOT NULL, kind char(1) "
                         "NOT NULL, key text COLLATE \"C\" NOT NULL, name text NOT NULL, "
                         "decl text, PRIMARY KEY (tbl, kind, key))")
              .arg(serverCatalogueTable(schema)));
}

bool serverNameOf(const QString &path, ServerName *out)
{
    if (path.startsWith(QLatin1String("PGSQL;"), Qt::CaseInsensitive))
        return parseServerName(path, out);
    const QString file = resolveExisting(path);
    if (file.isEmpty())
        return false;
    const QString server = ServerOf(file);
    if (server.isEmpty())
        return false;
    parseServerName(server, out);
    out->file = QFileInfo(path).fileName();
    return true;
}

std::shared_ptr<DatabaseImpl> openServerDatabase(WorkspaceImpl &ws,
                                                 const std::shared_ptr<WorkspaceImpl> &handle,
                                                 const ServerName &server, const QString &path,
                                                 bool exclusive, bool readOnly, bool create)
{
    PgSession &s =
        ws.serverSession(server, path.startsWith(QLatin1String("PGSQL;"), Qt::CaseInsensitive)
                                     ? QString()
                                     : QFileInfo(path).absoluteFilePath());
    auto dropSession = qScopeGuard([&] { ws.dropServerIfUnused(&s); });
    const QString schema = server.schema();
    const bool exists =
        !s.run(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = $1"), {schema})
             .rows.isEmpty();
    if (create) {
        if (exists)
            raise(err::DatabaseExists);
        s.sync();
        // The schema, its rights and its catalogue come together or not at all.
        runAsOne(s, [&] { makeFileSchema(s, server); });
    } else if (!exists) {
        raise(err::FileNotFound, path);
    }
    // Open for this workstation alone, or shared: the server's advisory lock tells every other
    // workstation at once.
    if (!takeOpenLock(s, schema, exclusive))
        raise(exclusive ? err::FileInUse : err::CannotOpen, path);
    s.addSchema(schema);
    dropSession.dismiss();
    auto d = std::make_shared<DatabaseImpl>();
    d->ws = handle;
    d->engine = serverDatabaseEngine(*d);
    d->pg = &s;
    d->schema = schema;
    const QString file = resolveExisting(path);
    d->path = file.isEmpty() ? path : file;
    d->exclusive = exclusive;
    d->readOnly = readOnly;
    ws.databases.append(d);
    return d;
}

void closeServerDatabase(DatabaseImpl &d)
{
    PgSession *s = d.pg;
    if (!s)
        return;
    dropOpenLock(*s, d.schema, d.exclusive);
    s->removeSchema(d.schema);
    d.pg = nullptr;
    if (d.ws && !d.ws->closed)
        d.ws->dropServerIfUnused(s);
}

bool pgNameOnServer(const Token &t, QString *quoted)
{
    if (!t.isName())
        return false;
    bool beyondAscii = false;
    if (t.kind == Token::Word)
        for (const QChar c : t.text)
            if (c.unicode() > 0x7F) {
                beyondAscii = true;
                break;
            }
    if (!beyondAscii && t.text.size() * 3 <= 63) // three bytes of UTF-8 at most per UTF-16 unit
        return false;
    const QString id = serverIdentifier(t.text);
    if (!beyondAscii && id.compare(t.text, Qt::CaseInsensitive) == 0)
        return false; // the server reads it as it stands
    *quoted = quoteName(id);
    return true;
}

QString pgServerNames(const QString &sql)
{
    QString out;
    qsizetype done = 0;
    QString name;
    for (const Token &t : tokenize(sql))
        if (pgNameOnServer(t, &name)) {
            out += QStringView(sql).mid(done, t.pos - done);
            out += name;
            done = t.pos + t.len;
        }
    if (!done)
        return sql;
    out += QStringView(sql).mid(done);
    return out;
}

QString pgCallerStatement(const QString &sql, int *paramCount)
{
    const QString text = pgStatement(sql);
    const QList<Token> tokens = tokenize(text);
    QString out;
    qsizetype done = 0;
    int next = 0, most = 0;
    QHash<QString, int> named;
    const Token *prev = nullptr;
    QString name;
    for (const Token &t : tokens) {
        if (pgNameOnServer(t, &name)) {
            out += QStringView(text).mid(done, t.pos - done);
            out += name;
            done = t.pos + t.len;
        } else if (t.kind == Token::Param) {
            int number = 0;
            const QChar lead = t.text.front();
            const bool castColon = lead == QLatin1Char(':') &&
                                   (t.text.size() == 1 || (prev && prev->kind == Token::Param &&
                                                           prev->text == QLatin1String(":") &&
                                                           prev->pos + prev->len == t.pos));
            if (lead == QLatin1Char('?')) {
                bool ok = false;
                number = t.text.size() > 1 ? t.text.mid(1).toInt(&ok) : ++next;
                if (t.text.size() > 1 && (!ok || number < 1))
                    raise(err::SyntaxError, sql);
                next = qMax(next, number);
            } else if ((lead == QLatin1Char(':') && !castColon) || lead == QLatin1Char('@')) {
                number = named.value(t.text.mid(1));
                if (!number) {
                    number = ++next;
                    named.insert(t.text.mid(1), number);
                }
            }
            if (number) {
                out += QStringView(text).mid(done, t.pos - done);
                out += QLatin1Char('$') + QString::number(number);
                done = t.pos + t.len;
                most = qMax(most, number);
            } else if (lead == QLatin1Char('$')) {
                most = qMax(most, t.text.mid(1).toInt());
            }
        }
        prev = &t;
    }
    out += QStringView(text).mid(done);
    if (paramCount)
        *paramCount = most;
    return out;
}

QString pgCallerStatement(const QString &sql)
{
    return pgCallerStatement(sql, nullptr);
}

// Runs `statements` as one: all of them or none.
void runAsOne(PgSession &s, const std::function<void()> &body)
{
    s.ensureConnected();
    const bool outside = PQtransactionStatus(s.conn) == PQTRANS_IDLE;
    s.control(outside ? "BEGIN" : "SAVEPOINT vm_several");
    try {
        body();
    } catch (...) {
        KeepErrors keep;
        try {
            s.control(outside ? "ROLLBACK" : "ROLLBACK TO vm_several; RELEASE vm_several");
        } catch (const Error &) {
            // The body's failure is the one told; a rollback fails only with the connection,
            // which takes the statements with it on the server.
        }
        throw;
    }
    s.control(outside ? "COMMIT" : "RELEASE vm_several");
}

namespace
{

bool isUpdate(const QString &text)
{
    const QList<Token> t = tokenize(text);
    return t.size() > 2 && t[0].is("UPDATE");
}

bool isInsert(const QString &text)
{
    const QString lead = text.trimmed().left(7);
    return lead.size() == 7 && lead.startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive) &&
           lead[6].isSpace();
}

// A row that breaks a key or a rule (not a lock, nor a statement the server cannot read).
bool breaksARule(int number)
{
    return number == err::DuplicateKey || number == err::FieldTooSmall ||
           number == err::RequiredField || number == err::ValidationRule ||
           number == err::NumericOverflow;
}

// A statement written row by row: the statement for one row, and each row's values.
struct RowByRow {
    QString statement;
    QList<QVariantList> rows;
};

// An UPDATE's rows: UPDATE <table> [[AS] alias] SET ... [WHERE ...], each row by its rowid, in
// rowid order, as SQLite goes.
RowByRow updateRows(PgSession &s, const QString &text, const QVariantList &params,
                    const QString &context)
{
    const QList<Token> t = tokenize(text);
    qsizetype where = -1, set = -1;
    int depth = 0;
    for (qsizetype k = 1; k < t.size(); ++k) {
        if (t[k].isPunct('('))
            ++depth;
        else if (t[k].isPunct(')'))
            --depth;
        else if (depth == 0 && set < 0 && t[k].is("SET"))
            set = k;
        else if (depth == 0 && t[k].is("WHERE"))
            where = k;
    }
    if (set < 2)
        raise(err::SyntaxError, context);
    const QString target = text.mid(t[1].pos, t[set - 1].pos + t[set - 1].len - t[1].pos);
    const QString condition = where > 0 ? text.mid(t[where + 1].pos) : QString();
    const PgRows ids = s.run(
        QStringLiteral("SELECT rowid FROM %1%2 ORDER BY rowid")
            .arg(target, condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition),
        params, ServerSite::Statement, context);
    RowByRow plan;
    plan.statement = (where > 0 ? text.left(t[where].pos) + QStringLiteral("WHERE (") + condition +
                                      QStringLiteral(") AND ")
                                : text + QStringLiteral(" WHERE ")) +
                     QStringLiteral("rowid = $%1").arg(params.size() + 1);
    for (const QVector<QVariant> &id : ids.rows)
        plan.rows << (QVariantList(params) << id[0]);
    return plan;
}

// An INSERT's rows: INSERT INTO <table> [(columns)] {VALUES ... | SELECT ...} [ON CONFLICT ...].
// The rows are read first (a query, or the list of values), then each is written with the
// statement's own target and conflict clause. A single row given by value is the statement
// itself: it has nothing more to write.
RowByRow insertRows(PgSession &s, const QString &text, const QVariantList &params,
                    const QString &context)
{
    const QList<Token> t = tokenize(text);
    qsizetype k = 2;
    if (t.size() < 4 || !t[1].is("INTO") || !t[k].isName())
        raise(err::SyntaxError, context);
    ++k;
    if (t[k].isPunct('.') && t[k + 1].isName())
        k += 2;
    if (t[k].isPunct('(')) {
        for (int depth = 0; k < t.size() - 1; ++k) {
            if (t[k].isPunct('('))
                ++depth;
            else if (t[k].isPunct(')') && --depth == 0)
                break;
        }
        ++k;
    }
    const qsizetype from = k;
    qsizetype tail = t.size() - 1; // the End token
    int depth = 0, valueRows = 0;
    for (; k < t.size() - 1; ++k) {
        if (t[k].isPunct('(')) {
            if (depth++ == 0)
                ++valueRows;
        } else if (t[k].isPunct(')')) {
            --depth;
        } else if (depth == 0 && t[k].is("ON") && t[k + 1].is("CONFLICT")) {
            tail = k;
            break;
        }
    }
    RowByRow plan;
    if (t[from].is("DEFAULT") || (t[from].is("VALUES") && valueRows <= 1))
        return plan;
    const QString source = text.mid(t[from].pos, t[tail].pos - t[from].pos);
    const PgRows rows = s.run(source, params, ServerSite::Statement, context);
    QStringList marks;
    for (int c = 1; c <= rows.names.size(); ++c)
        marks << QStringLiteral("$%1").arg(c);
    plan.statement = text.left(t[from].pos) + QStringLiteral("VALUES (") +
                     marks.join(QLatin1Char(',')) + QStringLiteral(") ") + text.mid(t[tail].pos);
    for (const QVector<QVariant> &row : rows.rows)
        plan.rows << QVariantList(row.cbegin(), row.cend());
    return plan;
}

// An INSERT or UPDATE without fail-on-error, as Jet ran it: the rows that break a key or a rule
// (a width, a required field, a validation rule, a range) are left out or left as they were, the
// others written. The statement runs whole first; when a row breaks a rule, its rows are written
// one by one, each under a savepoint of its own, all of them as one statement.
qint64 runSkippingBadRows(PgSession &s, const QString &text, const QVariantList &params,
                          const QString &context, bool update)
{
    const ErrorCollection before = engineErrors();
    try {
        return s.run(text, params, ServerSite::Statement, context).affected;
    } catch (const Error &e) {
        if (!breaksARule(e.Number()))
            throw;
        engineErrors() = before; // rows skipped without fail-on-error are no error
    }
    qint64 written = 0;
    runAsOne(s, [&] {
        const RowByRow plan =
            update ? updateRows(s, text, params, context) : insertRows(s, text, params, context);
        for (const QVariantList &values : plan.rows) {
            try {
                written += s.run(plan.statement, values, ServerSite::Statement, context).affected;
            } catch (const Error &e) {
                if (!breaksARule(e.Number()))
                    throw;
                engineErrors() = before; // the row is skipped, as above
            }
        }
    });
    return written;
}

} // namespace

void pgExecute(DatabaseImpl &d, const QString &sql, const QVariantList &params, int options)
{
    d.checkOpen();
    PgSession &s = *d.pg;
    TranslateContext ctx;
    ctx.schema = d.schema;
    ctx.server = true;
    ctx.failOnError = (options & dbFailOnError) != 0;
    ctx.isLink = [&d](const QString &n) { return d.findLink(n) != nullptr; };
    ctx.sqliteIndexOf = [&](const QString &index) {
        QString found;
        for (const QString &t : s.tableNames(d.schema)) {
            if (auto info = s.table(d.schema, t)) {
                const int i = info->indexOf(index);
                if (i >= 0) {
                    if (!found.isEmpty())
                        return QString(); // ambiguous: the table must be named
                    found = info->indexes[i].sqliteName;
                }
            }
        }
        return found;
    };
    const Translation tr = translate(sql, ctx);
    if (tr.isSelect)
        raise(err::CannotExecuteSelect);
    if (!tr.dropLink.isEmpty()) {
        pgRemoveLink(d, tr.dropLink);
        d.recordsAffected = 0;
        return;
    }
    if (!tr.externalFile.isEmpty())
        raise(err::NotSupported); // INSERT ... IN 'file': the other files are schemas here
    s.sync();
    // A change of the file's structure runs as the role that owns it (refused before anything
    // changes for a user who does not hold it).
    const QString role = tr.schemaChange ? structureRole(s, d.schema) : QString();
    ActingRole acting(s, role);
    qint64 changes = 0;
    auto runAll = [&] {
        for (const QString &st : tr.statements) {
            if (tr.schemaChange) {
                s.run(pgServerNames(st), {}, ServerSite::Statement, sql);
                continue;
            }
            int wanted = 0;
            const QString text = pgCallerStatement(st, &wanted);
            if (wanted > params.size())
                raise(err::TooFewParameters, QString::number(wanted - params.size()));
            const QVariantList values = params.mid(0, wanted);
            const bool insert = !ctx.failOnError && isInsert(text);
            if (insert || (!ctx.failOnError && isUpdate(text))) {
                changes += runSkippingBadRows(s, text, values, sql, !insert);
                continue;
            }
            changes += s.run(text, values, ServerSite::Statement, sql).affected;
        }
    };
    auto refresh = qScopeGuard([&] {
        if (tr.schemaChange)
            s.invalidate();
    });
    if (tr.statements.size() > 1)
        runAsOne(s, runAll);
    else
        runAll();
    d.recordsAffected = int(changes);
}

TableRef pgFindTable(DatabaseImpl &d, const QString &name)
{
    TableRef ref;
    const QList<Token> t = tokenize(name);
    QString schema = d.schema, table;
    if (t.size() == 2 && t[0].isName()) {
        table = t[0].text;
    } else if (t.size() == 4 && t[0].isName() && t[1].isPunct('.') && t[2].isName()) {
        schema = t[0].text.toLower();
        table = t[2].text;
    } else {
        return ref;
    }
    ref.info = d.pg->table(schema, table);
    if (ref.info)
        ref.qualified = quoteName(schema) + QLatin1Char('.') + serverName(ref.info->name);
    return ref;
}

// --- Links ---
//
// A link of a server database reaches a table of another file of the same server database (a
// schema beside its own): the link is a row of the database's catalogue (kind 'L': the link's
// name, the source table's name as the key, the connect string as given), and while the
// database is open a temporary view of the link's name over the source stands for it in the
// session, so the caller's statements naming the link read and write the source's rows (the
// server updates a plain view itself). The layer's own reads and writes (a table-type recordset,
// an updatable dynaset) go to the source table at once, so a row's version is checked and a row
// locked as on any table; the view gives the source's `xmin` too, for the dynaset's reading.

namespace
{

// The schema of the file a link names, when that file is a server link to the same server as
// `d`; 3251 for a file of another server or an SQLite file.
QString linkedSchema(DatabaseImpl &d, const QString &file)
{
    ServerName n;
    if (!serverNameOf(file, &n) || !d.pg->sameServer(n))
        raise(err::NotSupported); // a file of another engine or server cannot be linked here
    return n.schema();
}

void makeLinkView(DatabaseImpl &d, Link &l, const TableInfo &source)
{
    PgSession &s = *d.pg;
    if (s.hasLinkView(l.name))
        s.run(QStringLiteral("DROP VIEW IF EXISTS pg_temp.%1").arg(serverName(l.name)));
    s.run(QStringLiteral("CREATE TEMP VIEW %1 AS SELECT *, xmin FROM %2.%3")
              .arg(serverName(l.name), quoteName(l.schema), serverName(source.name)));
    s.addLinkView(l.name, l.schema, source.name);
}

void writeLinkRow(DatabaseImpl &d, const Link &l)
{
    d.pg->run(QStringLiteral("INSERT INTO %1 (tbl, kind, key, name, decl) VALUES ($4, 'L', $2, "
                             "$1, $3)")
                  .arg(serverCatalogueTable(d.schema)),
              {l.name, l.source, l.connect, serverIdentifier(l.name)});
}

QString catalogueOf(DatabaseImpl &d)
{
    const QString cat = serverCatalogueTable(d.schema);
    return d.pg->read(QStringLiteral("SELECT to_regclass($1) IS NOT NULL"), {cat})
                   .rows[0][0]
                   .toInt()
               ? cat
               : QString();
}

} // namespace

void pgLoadLinks(DatabaseImpl &d)
{
    const QString cat = catalogueOf(d);
    if (cat.isEmpty())
        return;
    const PgRows stored = d.pg->read(
        QStringLiteral("SELECT name, decl, key FROM %1 WHERE kind = 'L' ORDER BY tbl").arg(cat));
    for (const QVector<QVariant> &row : stored.rows) {
        Link l;
        l.name = row[0].toString();
        l.connect = row[1].toString();
        l.source = row[2].toString();
        l.file = connectFile(l.connect);
        // A link whose file is missing (or no longer on this server) stays listed; using it
        // fails with 3024.
        KeepErrors keep;
        try {
            if (!resolveExisting(l.file).isEmpty()) {
                const QString schema = linkedSchema(d, l.file);
                // A file another workstation has for itself alone is out of reach, as it is
                // to an opening of the file.
                auto info = d.pg->table(schema, l.source);
                if (info && takeOpenLock(*d.pg, schema, false)) {
                    auto unlock = qScopeGuard([&] { dropOpenLock(*d.pg, schema, false); });
                    l.schema = schema;
                    makeLinkView(d, l, *info);
                    unlock.dismiss();
                    l.holdsSource = true;
                }
            }
        } catch (const Error &) {
            // The link stays in the list, its table out of reach until it is opened again.
            logFailure("reaching a linked table's file");
            l.schema.clear();
        }
        d.links << l;
    }
}

void pgAppendLink(DatabaseImpl &d, const QString &name, const QString &connect,
                  const QString &source)
{
    PgSession &s = *d.pg;
    if (name.isEmpty() || source.isEmpty())
        raise(err::InvalidArgument);
    if (s.table(d.schema, name) || d.findLink(name))
        raise(err::TableExists, name);
    const QString given = connectFile(connect);
    if (given.isEmpty())
        raise(err::InvalidArgument);
    const QString file = requireExisting(given);
    Link l;
    l.name = name;
    l.connect = connect;
    l.source = source;
    l.file = given;
    l.schema = linkedSchema(d, file);
    if (s.read(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = $1"), {l.schema})
            .rows.isEmpty())
        raise(err::FileNotFound, given); // a link file whose schema was never made
    auto info = s.table(l.schema, source);
    if (!info)
        raise(err::ObjectNotFound, source);
    s.sync();
    // The source's file is open while the link is, as an opening of the file holds it.
    if (!takeOpenLock(s, l.schema, false))
        raise(err::CannotOpen, given);
    l.holdsSource = true;
    auto unlock = qScopeGuard([&] { dropOpenLock(s, l.schema, false); });
    runAsOne(s, [&] {
        writeLinkRow(d, l);
        makeLinkView(d, l, *info);
    });
    unlock.dismiss();
    d.links << l;
}

void pgRemoveLink(DatabaseImpl &d, const QString &name)
{
    PgSession &s = *d.pg;
    Link *l = d.findLink(name);
    if (!l)
        raise(err::NoSuchTable, name);
    s.sync();
    const QString linkName = l->name;
    runAsOne(s, [&] {
        s.run(QStringLiteral("DELETE FROM %1 WHERE kind = 'L' AND tbl = $1")
                  .arg(serverCatalogueTable(d.schema)),
              {serverIdentifier(linkName)});
        s.run(QStringLiteral("DROP VIEW IF EXISTS pg_temp.%1").arg(serverName(linkName)));
    });
    s.removeLinkView(linkName);
    if (l->holdsSource)
        dropOpenLock(s, l->schema, false);
    d.links.removeIf(
        [&](const Link &x) { return x.name.compare(linkName, Qt::CaseInsensitive) == 0; });
}

void pgDropLinkViews(DatabaseImpl &d)
{
    PgSession *s = d.pg;
    if (!s)
        return;
    KeepErrors keep;
    // A view another open database of the session keeps a link of the same name in stays.
    auto sharedElsewhere = [&](const QString &name) {
        if (!d.ws)
            return false;
        for (const auto &w : std::as_const(d.ws->databases))
            if (auto other = w.lock())
                if (other.get() != &d && !other->closed && other->pg == s && other->findLink(name))
                    return true;
        return false;
    };
    for (const Link &l : std::as_const(d.links)) {
        if (l.holdsSource)
            dropOpenLock(*s, l.schema, false);
        if (l.schema.isEmpty() || sharedElsewhere(l.name))
            continue;
        // A temporary view goes with its connection: one lost has nothing to drop.
        if (!s->lost()) {
            try {
                s->run(QStringLiteral("DROP VIEW IF EXISTS pg_temp.%1").arg(serverName(l.name)));
            } catch (const Error &) {
                // The view goes with its session.
                logFailure("dropping a link's view");
            }
        }
        s->removeLinkView(l.name);
    }
}

void pgRemakeLostSchemas(PgSession &s)
{
    if (!s.ws)
        return;
    for (const auto &w : std::as_const(s.ws->databases)) {
        auto d = w.lock();
        if (!d || d->closed || d->pg != &s || !d->scratch)
            continue;
        if (!s.read(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = $1"), {d->schema})
                 .rows.isEmpty())
            continue;
        // Made afresh at every opening, it held nothing to keep: made again, with its links
        // (their views are made again with the session's).
        // A work database is its user's own schema.
        ServerName own = s.server;
        own.schema_ = d->schema;
        runAsOne(s, [&] {
            makeFileSchema(s, own);
            for (const Link &l : std::as_const(d->links))
                if (!l.schema.isEmpty())
                    writeLinkRow(*d, l);
        });
    }
}

TableRef pgLinkedTable(DatabaseImpl &d, const Link &l)
{
    if (l.schema.isEmpty())
        raise(err::FileNotFound, l.file);
    TableRef ref;
    ref.info = d.pg->table(l.schema, l.source);
    if (!ref.info)
        raise(err::ObjectNotFound, l.source);
    ref.qualified = quoteName(l.schema) + QLatin1Char('.') + serverName(ref.info->name);
    return ref;
}

void pgCompact(const ServerName &server, const QString &link)
{
    // The server's own maintenance: the file's tables vacuumed and their statistics renewed.
    auto ws = std::make_shared<WorkspaceImpl>();
    PgSession &s = ws->serverSession(server, link);
    const QString schema = server.schema();
    // The server's maintenance is its tables' owner's: a user who may not change the file's
    // structure is told so before the file is taken.
    const QString role = structureRole(s, schema);
    if (!takeOpenLock(s, schema, true))
        raise(err::FileInUse, server.toString());
    QStringList tables = s.tableNames(schema);
    tables << QStringLiteral("vm_catalog");
    {
        ActingRole acting(s, role);
        for (const QString &t : std::as_const(tables))
            s.control(QStringLiteral("VACUUM ANALYZE %1.%2").arg(quoteName(schema), serverName(t)));
    }
    dropOpenLock(s, schema, true);
    ws->close();
}

bool pgDropFile(const ServerName &server, const QString &link, const QString &markedWith)
{
    // Dropped while this session holds the file for itself alone: nobody has it open, and nobody
    // opens it (or marks it) meanwhile.
    auto ws = std::make_shared<WorkspaceImpl>();
    auto closeWs = qScopeGuard([&] { ws->close(); });
    PgSession &s = ws->serverSession(server, link);
    const QString schema = server.schema();
    // A file without the mark asked for is left as it is, whoever has it open: only the one who
    // marked it (and holds it while marking) gives it that mark.
    if (!markedWith.isEmpty() && !pgMarkOf(s, schema).startsWith(markedWith))
        return true;
    const QString role = structureRole(s, schema);
    if (!takeOpenLock(s, schema, true))
        return false;
    if (markedWith.isEmpty() || pgMarkOf(s, schema).startsWith(markedWith)) {
        ActingRole acting(s, role);
        s.run(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(quoteName(schema)));
    }
    dropOpenLock(s, schema, true);
    return true;
}

QString pgMarkOf(PgSession &s, const QString &schema)
{
    const PgRows r = s.read(QStringLiteral("SELECT obj_description(oid, 'pg_namespace') FROM "
                                           "pg_namespace WHERE nspname = $1"),
                            {schema});
    return r.rows.isEmpty() ? QString() : r.rows[0][0].toString();
}

void pgMarkFile(DatabaseImpl &d, const QString &mark)
{
    // A comment takes no parameter: the mark is written as a literal, of the characters
    // MarkServerFile lets through alone.
    d.pg->sync();
    ActingRole acting(*d.pg, structureRole(*d.pg, d.schema));
    d.pg->run(QStringLiteral("COMMENT ON SCHEMA %1 IS %2")
                  .arg(quoteName(d.schema), mark.isEmpty()
                                                ? QStringLiteral("NULL")
                                                : QLatin1Char('\'') + mark + QLatin1Char('\'')));
}

QStringList pgFileNames(const ServerName &server, const QString &prefix)
{
    auto ws = std::make_shared<WorkspaceImpl>();
    auto closeWs = qScopeGuard([&] { ws->close(); });
    PgSession &s = ws->serverSession(server, QString());
    QStringList names;
    const PgRows rows = s.run(
        QStringLiteral("SELECT nspname::text FROM pg_namespace WHERE starts_with(nspname, $1) "
                       "ORDER BY 1"),
        {prefix});
    for (const QVector<QVariant> &row : rows.rows)
        names << row[0].toString();
    return names;
}

namespace
{

// The server's side of a database: a schema of the workspace's session on that server.
class ServerDatabase final : public DatabaseEngine
{
public:
    using DatabaseEngine::DatabaseEngine;

    void close() override
    {
        pgDropLinkViews(d);
        d.links.clear();
        closeServerDatabase(d);
    }

    TableRef findTable(const QString &name) override
    {
        TableRef ref = pgFindTable(d, name);
        if (!ref.info)
            if (Link *l = d.findLink(name))
                ref = pgLinkedTable(d, *l);
        return ref;
    }

    QStringList tableNames() override { return d.pg->tableNames(d.schema); }

    int countRows(const TableRef &ref) override
    {
        d.pg->sync();
        return d.pg->run(QStringLiteral("SELECT count(*) FROM ") + ref.qualified)
            .rows[0][0]
            .toInt();
    }

    void loadLinks() override { pgLoadLinks(d); }

    void appendLink(const QString &name, const QString &connect, const QString &source) override
    {
        pgAppendLink(d, name, connect, source);
    }

    void removeLink(const QString &name) override { pgRemoveLink(d, name); }

    void execute(const QString &sql, const QVariantList &params, int options) override
    {
        pgExecute(d, sql, params, options);
    }

    // The other files of a server archive are schemas its statements reach as they are.
    void attachDatabase(const QString &, const QString &, bool) override
    {
        raise(err::NotSupported);
    }
    void detachDatabase(const QString &) override { raise(err::NotSupported); }

    // A server keeps its own flushes.
    void setScratch() override {}

    std::unique_ptr<RecordsetEngine> recordsetEngine(RecordsetImpl &r) override
    {
        return serverRecordsetEngine(r);
    }
};

} // namespace

std::unique_ptr<DatabaseEngine> serverDatabaseEngine(DatabaseImpl &d)
{
    return std::make_unique<ServerDatabase>(d);
}

} // namespace db::detail

namespace db
{

ServerFileContents InspectServerFile(const QString &file, const QString &counted)
{
    const bool named = file.startsWith(QLatin1String("PGSQL;"), Qt::CaseInsensitive);
    detail::ServerName n;
    if (!detail::serverNameOf(file, &n))
        raise(err::InvalidPath, named ? detail::safeServerText(file) : file);
    ServerFileContents out;
    auto ws = std::make_shared<detail::WorkspaceImpl>();
    auto closeWs = qScopeGuard([&] { ws->close(); });
    detail::PgSession &s =
        ws->serverSession(n, named ? QString() : QFileInfo(file).absoluteFilePath());
    const QString schema = n.schema();
    // Read from the server's catalogue, so a file another workstation holds for itself alone
    // is looked into all the same; a table this user may not read is counted as there.
    const detail::PgRows tables = s.run(
        QStringLiteral("SELECT c.relname::text, has_schema_privilege(s.oid, 'USAGE') AND "
                       "has_table_privilege(c.oid, 'SELECT') FROM pg_class c JOIN pg_namespace "
                       "s ON s.oid = c.relnamespace WHERE s.nspname = $1 AND c.relkind IN "
                       "('r','p') AND c.relname NOT LIKE 'vm\\_%'"),
        {schema});
    out.name = schema;
    out.tables = int(tables.rows.size());
    out.mark = detail::pgMarkOf(s, schema);
    if (counted.isEmpty())
        return out;
    const QString relation = detail::serverIdentifier(counted);
    for (const QVector<QVariant> &t : tables.rows)
        if (t[0].toString() == relation) {
            if (t[1].toInt() != 1)
                break;
            out.rows = s.run(QStringLiteral("SELECT count(*) FROM %1.%2")
                                 .arg(detail::quoteName(schema), detail::quoteName(relation)))
                           .rows[0][0]
                           .toLongLong();
            break;
        }
    return out;
}

} // namespace db
