// The server's own objects an archive's database is made ready with: what the server tells of a
// database and of this user there, and the statements that make the database, a role, a grant,
// the closing and the kit. Which of them run, and when, is the archive services' choice.
#include "platform/db/Log.h"
#include "platform/db/PgDialect.h"
#include "platform/db/PgSession.h"
#include "platform/db/Servers.h"
#include "platform/db/SqlText.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

namespace db
{

namespace detail
{

ServerName databaseOf(const QString &server)
{
    ServerName n;
    if (!parseServerName(server, &n))
        raise(err::InvalidPath, safeServerText(server));
    n.file.clear();
    n.schema_.clear();
    return n;
}

} // namespace detail

namespace
{

using detail::databaseOf;

// Runs `body` on a session of this user itself (acting as no group) on the server's maintenance
// database, or on the database `n` names itself.
void asUser(const detail::ServerName &n, bool maintenance,
            const std::function<void(detail::PgSession &)> &body)
{
    detail::ServerName where = n;
    if (maintenance)
        where.database = QStringLiteral("postgres");
    const ServerTrust trust = detail::checkServer(n, QString());
    auto ws = std::make_shared<detail::WorkspaceImpl>();
    auto closeWs = qScopeGuard([&] { ws->close(); });
    ws->servers.emplace_back(new detail::PgSession(ws.get(), where, trust, false));
    body(*ws->servers.back());
}

// A statement that rewrites a row of the server's catalogue (a database's privileges, a function
// replaced, a role's members) waits for another session that rewrites the same row and, once
// that one commits, is refused by the server: "tuple concurrently updated" (XX000). Two moves
// into one database meet it. The statements run here so are idempotent: run again, in a
// transaction of its own, `body` reads the row as the other session left it. A row rewritten
// under it every time is told as the database another user is taking meanwhile (3204, naming
// it), never as the server's refusal.
void againIfRowChanged(detail::PgSession &s, const QString &database,
                       const std::function<void()> &body)
{
    constexpr int kTries = 5;
    for (int tried = 1;; ++tried) {
        s.refused = {};
        try {
            body();
            return;
        } catch (const Error &) {
            if (s.refused.state != "XX000" ||
                s.refused.message != QLatin1String("tuple concurrently updated"))
                throw;
            qCInfo(lcDb) << "a row of the server's catalogue was changed by another session "
                            "meanwhile, try"
                         << tried;
            if (tried == kTries)
                raiseText(err::DatabaseExists,
                          errorText(err::DatabaseExists) +
                              QStringLiteral(" (%1)").arg(detail::quoteName(database)));
        }
    }
}

// The signatures of the kit's functions ("public.vm_lower(text)"), their arguments' names left out.
QStringList kitFunctions()
{
    static const QStringList signatures = [] {
        static const QRegularExpression function(
            QStringLiteral("^CREATE OR REPLACE FUNCTION (public\\.\\w+)\\(([^)]*)\\)"));
        QStringList out;
        for (const QString &statement : detail::pgServerKit()) {
            const QRegularExpressionMatch m = function.match(statement);
            if (!m.hasMatch())
                continue;
            QStringList types;
            for (QString argument : m.captured(2).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                argument = argument.trimmed();
                if (argument.startsWith(QLatin1String("VARIADIC ")))
                    argument = argument.mid(9);
                // A named argument: its name, then its type (every type of the kit is one word
                // but "double precision").
                if (argument.contains(QLatin1Char(' ')) &&
                    argument != QLatin1String("double precision"))
                    argument = argument.section(QLatin1Char(' '), 1);
                types << argument;
            }
            out << QStringLiteral("%1(%2)").arg(m.captured(1), types.join(QStringLiteral(", ")));
        }
        return out;
    }();
    return signatures;
}

} // namespace

ServerDatabaseState ReadServerDatabase(const QString &server, const QStringList &files)
{
    const detail::ServerName n = databaseOf(server);
    ServerDatabaseState st;
    st.database = n.database;
    st.group = ServerGroupRole(n.database);
    asUser(n, true, [&](detail::PgSession &s) {
        const detail::PgRows r = s.run(
            QStringLiteral(
                "SELECT current_user::text, r.rolsuper, r.rolsuper OR r.rolcreatedb, "
                "r.rolsuper OR r.rolcreaterole, d.oid IS NOT NULL, "
                "d.oid IS NOT NULL AND (r.rolsuper OR pg_has_role(current_user, d.datdba, "
                "'USAGE')), "
                "d.oid IS NOT NULL AND (has_database_privilege('public', d.oid, 'CONNECT') OR "
                "has_database_privilege('public', d.oid, 'TEMPORARY')), "
                "g.oid IS NOT NULL, g.oid IS NOT NULL AND pg_has_role(current_user, g.oid, "
                "'MEMBER'), "
                "r.rolsuper OR r.rolcreaterole OR (g.oid IS NOT NULL AND "
                "pg_has_role(current_user, g.oid, 'MEMBER WITH ADMIN OPTION')), "
                "d.oid IS NOT NULL AND has_database_privilege(current_user, d.oid, 'CONNECT'), "
                "d.oid IS NOT NULL AND g.oid IS NOT NULL AND "
                "has_database_privilege(g.oid, d.oid, 'CONNECT') AND "
                "has_database_privilege(g.oid, d.oid, 'CREATE') AND "
                "has_database_privilege(g.oid, d.oid, 'TEMPORARY') "
                "FROM pg_roles r LEFT JOIN pg_database d ON d.datname = $1 "
                "LEFT JOIN pg_roles g ON g.rolname = $2 WHERE r.rolname = current_user"),
            {n.database, st.group});
        if (r.rows.isEmpty())
            return;
        const QVector<QVariant> &v = r.rows[0];
        const auto yes = [](const QVariant &x) { return x.toInt() == 1; };
        st.user = v[0].toString();
        st.superuser = yes(v[1]);
        st.mayMakeDatabases = yes(v[2]);
        st.mayMakeRoles = yes(v[3]);
        st.exists = yes(v[4]);
        st.owns = yes(v[5]);
        st.open = yes(v[6]);
        st.grouped = yes(v[7]);
        st.member = yes(v[8]);
        st.mayGrantGroup = yes(v[9]);
        st.reachable = yes(v[10]);
        st.groupAdmitted = yes(v[11]);
        if (!st.exists)
            return;
        // Every grant of the database's list of privileges (its default one while it has none:
        // the owner's, and PUBLIC's from the owner) that lets in a role the archive's own rule
        // keeps out. A grant is the grantor's: the owner takes back only those the owner gave.
        const detail::PgRows grants = s.run(
            QStringLiteral(
                "SELECT coalesce(e.rolname::text, ''), pg_get_userbyid(a.grantor)::text, "
                "a.grantor = d.datdba, bool_or(a.is_grantable) FROM pg_database d "
                "CROSS JOIN LATERAL aclexplode(coalesce(d.datacl, acldefault('d', d.datdba))) a "
                "LEFT JOIN pg_roles e ON e.oid = a.grantee "
                "LEFT JOIN pg_roles g ON g.rolname = $2 "
                "WHERE d.datname = $1 AND a.privilege_type IN ('CONNECT', 'TEMPORARY') AND "
                "CASE WHEN a.grantee = 0 THEN a.grantor <> d.datdba "
                "ELSE NOT e.rolsuper AND e.rolname <> current_user AND "
                "(g.oid IS NULL OR NOT pg_has_role(e.oid, g.oid, 'MEMBER')) END "
                "GROUP BY 1, 2, 3 ORDER BY 1, 2"),
            {n.database, st.group});
        for (const QVector<QVariant> &g : grants.rows)
            st.outsideGrants.append({g[0].toString(), g[1].toString(), yes(g[2]), yes(g[3])});
    });
    if (st.reachable) {
        QStringList schemas;
        for (const QString &file : files) {
            detail::ServerName f = n;
            f.file = file;
            schemas << f.schema();
        }
        asUser(n, false, [&](detail::PgSession &s) {
            if (!schemas.isEmpty()) {
                // Schema names are letters, digits and "_": an array literal as they stand.
                const detail::PgRows foreign = s.run(
                    QStringLiteral(
                        "SELECT n.nspname::text, EXISTS (SELECT 1 FROM pg_depend x WHERE "
                        "x.refclassid = 'pg_namespace'::regclass AND x.refobjid = n.oid) FROM "
                        "pg_namespace n LEFT JOIN pg_roles g ON g.rolname = $2 "
                        "WHERE n.nspname::text = ANY ($1::text[]) AND (g.oid IS NULL OR "
                        "n.nspowner <> g.oid OR NOT has_schema_privilege(g.oid, n.oid, 'USAGE') OR "
                        "NOT has_schema_privilege(g.oid, n.oid, 'CREATE')) ORDER BY 1"),
                    {QStringLiteral("{%1}").arg(schemas.join(QLatin1Char(','))), st.group});
                for (const QVector<QVariant> &f : foreign.rows) {
                    st.foreignSchemas << f[0].toString();
                    if (f[1].toInt() == 1)
                        st.foreignSchemasHolding << f[0].toString();
                }
            }
            // The catalogue collation, and whose it is: the kit makes it only where it is
            // missing, so another role's would be taken as it stands (a case-sensitive one
            // among them), and could be dropped from under the archive's columns by that role.
            const detail::PgRows collation =
                s.run(QStringLiteral("SELECT pg_has_role(collowner, 'USAGE') FROM pg_collation "
                                     "WHERE collname = 'vmtext' AND collnamespace = "
                                     "'public'::regnamespace"));
            st.kit = !collation.rows.isEmpty();
            if (st.kit && collation.rows[0][0].toInt() != 1)
                st.othersCollations << QStringLiteral("public.vmtext");
            // The kit's collation counts as the kit's only where it compares as the kit's does:
            // nondeterministic, case ignored, accents kept and ordered after the bare letter.
            if (st.kit) {
                bool same = false;
                try {
                    const detail::PgRows r = s.run(QStringLiteral(
                        "SELECT NOT c.collisdeterministic AND "
                        "'Côte'::text = ('CÔTE'::text COLLATE public.vmtext) AND "
                        "'cote'::text <> ('côte'::text COLLATE public.vmtext) AND "
                        "'cote'::text < ('côte'::text COLLATE public.vmtext) AND "
                        "'côte'::text < ('coted'::text COLLATE public.vmtext) AND "
                        "'b'::text < ('C'::text COLLATE public.vmtext) "
                        "FROM pg_collation c WHERE c.collname = 'vmtext' AND c.collnamespace = "
                        "'public'::regnamespace"));
                    same = !r.rows.isEmpty() && r.rows[0][0].toInt() == 1;
                } catch (const Error &) {
                    // A collation the server cannot compare texts of this database with (one
                    // for another encoding): not the kit's.
                    detail::logFailure("comparing with the database's catalogue collation");
                }
                st.collationDiffers = !same;
            }
            // Every object a role the archive does not trust made in the schemas its sessions
            // look names up in, found by owner: the database's own objects that stand apart
            // (not a part of another, nor an extension's member), each with the statement that
            // drops it alone.
            {
                // A schema of a file's name that is not the archive's is told apart, with
                // whatever it holds.
                QStringList looked = {QStringLiteral("public")};
                for (const QString &schema : std::as_const(schemas))
                    if (!st.foreignSchemas.contains(schema))
                        looked << schema;
                const detail::PgRows objects = s.run(
                    QStringLiteral(
                        "WITH s AS (SELECT oid FROM pg_namespace WHERE nspname = ANY ($1::text[]) "
                        "OR nspname LIKE 'appo\\_%'), o AS ("
                        "SELECT 'pg_proc'::regclass AS cls, p.oid, p.proowner AS own FROM pg_proc "
                        "p "
                        "JOIN s ON s.oid = p.pronamespace "
                        "UNION ALL SELECT 'pg_operator'::regclass, x.oid, x.oprowner FROM "
                        "pg_operator x JOIN s ON s.oid = x.oprnamespace "
                        "UNION ALL SELECT 'pg_type'::regclass, t.oid, t.typowner FROM pg_type t "
                        "JOIN s ON s.oid = t.typnamespace "
                        "UNION ALL SELECT 'pg_collation'::regclass, c.oid, c.collowner FROM "
                        "pg_collation c JOIN s ON s.oid = c.collnamespace "
                        "UNION ALL SELECT 'pg_conversion'::regclass, c.oid, c.conowner FROM "
                        "pg_conversion c JOIN s ON s.oid = c.connamespace "
                        "UNION ALL SELECT 'pg_class'::regclass, c.oid, c.relowner FROM pg_class c "
                        "JOIN s ON s.oid = c.relnamespace WHERE c.relkind IN "
                        "('r','p','v','m','f','S') "
                        "UNION ALL SELECT 'pg_opclass'::regclass, c.oid, c.opcowner FROM "
                        "pg_opclass c JOIN s ON s.oid = c.opcnamespace "
                        "UNION ALL SELECT 'pg_opfamily'::regclass, f.oid, f.opfowner FROM "
                        "pg_opfamily f JOIN s ON s.oid = f.opfnamespace "
                        "UNION ALL SELECT 'pg_ts_config'::regclass, c.oid, c.cfgowner FROM "
                        "pg_ts_config c JOIN s ON s.oid = c.cfgnamespace "
                        "UNION ALL SELECT 'pg_ts_dict'::regclass, c.oid, c.dictowner FROM "
                        "pg_ts_dict c JOIN s ON s.oid = c.dictnamespace "
                        "UNION ALL SELECT 'pg_statistic_ext'::regclass, x.oid, x.stxowner FROM "
                        "pg_statistic_ext x JOIN s ON s.oid = x.stxnamespace "
                        "UNION ALL SELECT 'pg_extension'::regclass, e.oid, e.extowner FROM "
                        "pg_extension e JOIN s ON s.oid = e.extnamespace "
                        // A cast has no schema: it is the owner's of a type of those schemas
                        // that it converts, or of its function.
                        "UNION ALL SELECT 'pg_cast'::regclass, c.oid, t.typowner FROM pg_cast c "
                        "JOIN pg_type t ON t.oid IN (c.castsource, c.casttarget) "
                        "JOIN s ON s.oid = t.typnamespace "
                        "UNION ALL SELECT 'pg_cast'::regclass, c.oid, p.proowner FROM pg_cast c "
                        "JOIN pg_proc p ON p.oid = c.castfunc), "
                        "u AS (SELECT DISTINCT ON (o.cls, o.oid) o.cls, o.oid, r.rolname::text "
                        "AS owner FROM o JOIN pg_roles r ON r.oid = o.own "
                        "JOIN pg_database d ON d.datname = current_database() "
                        "WHERE NOT (r.rolsuper OR r.rolname = current_user OR r.rolname = $2 OR "
                        "r.oid = d.datdba) AND NOT EXISTS (SELECT 1 FROM pg_depend x WHERE "
                        "x.classid = o.cls AND x.objid = o.oid AND x.deptype IN ('i','a','e')) "
                        "ORDER BY o.cls, o.oid, r.rolname), "
                        "i AS (SELECT u.*, (pg_identify_object(u.cls, u.oid, 0)).type AS kind, "
                        "(pg_identify_object(u.cls, u.oid, 0)).identity AS identity FROM u), "
                        "k AS (SELECT CASE WHEN i.cls = 'pg_type'::regclass AND EXISTS (SELECT 1 "
                        "FROM pg_type t WHERE t.oid = i.oid AND t.typtype = 'd') THEN 'DOMAIN' "
                        "WHEN i.kind = 'composite type' THEN 'TYPE' WHEN i.kind = "
                        "'statistics object' THEN 'STATISTICS' ELSE upper(i.kind) END AS word, "
                        "i.* FROM i) "
                        "SELECT k.identity, k.owner, 'DROP ' || k.word || ' ' || k.identity || ';' "
                        "FROM k ORDER BY CASE k.word "
                        "WHEN 'CAST' THEN 0 WHEN 'OPERATOR CLASS' THEN 1 WHEN 'OPERATOR FAMILY' "
                        "THEN 2 WHEN 'OPERATOR' THEN 3 WHEN 'AGGREGATE' THEN 4 WHEN 'VIEW' THEN 5 "
                        "WHEN 'MATERIALIZED VIEW' THEN 5 WHEN 'STATISTICS' THEN 5 WHEN 'FUNCTION' "
                        "THEN 6 WHEN 'PROCEDURE' THEN 6 WHEN 'CONVERSION' THEN 7 "
                        "WHEN 'TEXT SEARCH CONFIGURATION' THEN 7 WHEN 'TEXT SEARCH DICTIONARY' "
                        "THEN "
                        "8 WHEN 'COLLATION' THEN 10 WHEN 'TYPE' THEN 11 WHEN 'DOMAIN' THEN 11 "
                        "WHEN 'EXTENSION' THEN 12 ELSE 9 END, k.identity"),
                    {QStringLiteral("{%1}").arg(looked.join(QLatin1Char(','))), st.group});
                for (const QVector<QVariant> &o : objects.rows)
                    st.foreignObjects.append({o[0].toString(), o[1].toString(), o[2].toString()});
            }
            // Whether PUBLIC may make objects in the schema public, and whether this user may
            // take that away (its owner, the database's owner on servers from 15 on).
            const detail::PgRows open = s.run(QStringLiteral(
                "SELECT has_schema_privilege('public', n.oid, 'CREATE'), pg_has_role(n.nspowner, "
                "'USAGE') OR (SELECT rolsuper FROM pg_roles WHERE rolname = current_user) OR "
                "(SELECT rolname FROM pg_roles WHERE oid = n.nspowner) = 'pg_database_owner' "
                "FROM pg_namespace n WHERE n.nspname = 'public'"));
            if (!open.rows.isEmpty()) {
                st.publicOpen = open.rows[0][0].toInt() == 1;
                st.mayClosePublic = open.rows[0][1].toInt() == 1;
            }
            // The kit's functions another role made, which this user's kit cannot replace (an
            // array literal of the signatures, which hold no quote nor backslash).
            const detail::PgRows others = s.run(
                QStringLiteral("SELECT k.signature FROM unnest($1::text[]) k(signature) JOIN "
                               "pg_proc p ON p.oid = to_regprocedure(k.signature) WHERE NOT "
                               "pg_has_role(p.proowner, 'USAGE') ORDER BY 1"),
                {QStringLiteral("{\"%1\"}").arg(kitFunctions().join(QStringLiteral("\",\"")))});
            for (const QVector<QVariant> &o : others.rows)
                st.othersKit << o[0].toString();
        });
    }
    return st;
}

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

void MakeServerDatabase(const QString &server)
{
    const detail::ServerName n = databaseOf(server);
    asUser(n, true, [&](detail::PgSession &s) {
        s.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'")
                   .arg(detail::quoteName(n.database)));
    });
}

void MakeServerRole(const QString &server, const QString &role)
{
    asUser(databaseOf(server), true, [&](detail::PgSession &s) {
        s.exec(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(detail::quoteName(role)));
    });
}

void GrantServerRole(const QString &server, const QString &role, const QString &member)
{
    // A grant of a role is the server's, not the database's: made from the maintenance database,
    // as this user itself (not as a group).
    const detail::ServerName n = databaseOf(server);
    asUser(n, true, [&](detail::PgSession &s) {
        const QString grant =
            QStringLiteral("GRANT %1 TO %2")
                .arg(detail::quoteName(role),
                     member.isEmpty() ? QStringLiteral("CURRENT_USER") : detail::quoteName(member));
        againIfRowChanged(s, n.database, [&] { s.exec(grant); });
    });
}

void CloseServerDatabase(const QString &server, const QString &role)
{
    const detail::ServerName n = databaseOf(server);
    const QString database = detail::quoteName(n.database);
    // No role outside the archive makes anything in the schema public from now on, where this
    // user may say so (a session such a role opened before the closing keeps its connection).
    asUser(n, false, [&](detail::PgSession &s) {
        const detail::PgRows open = s.run(QStringLiteral(
            "SELECT 1 FROM pg_namespace n WHERE n.nspname = 'public' AND "
            "has_schema_privilege('public', n.oid, 'CREATE') AND (pg_has_role(n.nspowner, "
            "'USAGE') OR (SELECT rolsuper FROM pg_roles WHERE rolname = current_user))"));
        if (!open.rows.isEmpty())
            againIfRowChanged(s, n.database, [&] {
                s.exec(QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC"));
            });
    });
    asUser(n, true, [&](detail::PgSession &s) {
        againIfRowChanged(s, n.database, [&] {
            detail::runAsOne(s, [&] {
                s.exec(QStringLiteral("REVOKE ALL ON DATABASE %1 FROM PUBLIC").arg(database));
                s.exec(QStringLiteral("GRANT CONNECT, TEMPORARY, CREATE ON DATABASE %1 TO %2")
                           .arg(database, detail::quoteName(role)));
            });
        });
    });
}

void MakeServerKit(const QString &server)
{
    const detail::ServerName n = databaseOf(server);
    asUser(n, false, [&](detail::PgSession &s) {
        for (const QString &statement : detail::pgServerKit())
            againIfRowChanged(s, n.database, [&] { s.exec(statement); });
    });
}

void AddServerUser(const QString &server, const QString &user)
{
    const detail::ServerName n = databaseOf(server);
    const QString role = user.trimmed();
    if (role.isEmpty())
        raise(err::InvalidPath, user);
    GrantServerRole(server, ServerGroupRole(n.database), role);
}

} // namespace db
