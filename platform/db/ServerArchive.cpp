// What an archive on a server is allowed, in one place: its roles (the group every user of the
// archive is in, the owner role its structure belongs to), their rights, who owns what, the
// checks when a database is made ready for an archive and when an archive opens, the statements
// that make it ready or bring an archive of an earlier version over, the role a change of the
// structure runs as, and the statements given to the server's administrator. Every catalogue
// query is a named statement below.
//
// The rule (PostgreSQL's secure schema usage): nobody the archive does not trust may make
// anything where an archive's session looks names up (public, the files' schemas, its own work
// schema). The files' schemas, their tables and the kit belong to the owner role; the group
// (every user) may read and write rows and use the schemas, nothing more; each program's work
// schema is its own user's. A session works as the user who logged in; a change of the
// structure takes the owner role for its statements alone, for a user who holds it.
#include "platform/db/Dao.h"
#include "platform/db/Log.h"
#include "platform/db/PgDialect.h"
#include "platform/db/PgSession.h"
#include "platform/db/Servers.h"
#include "platform/db/SqlText.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QScopeGuard>

#include <libpq-fe.h>

#include <algorithm>
#include <numeric>

namespace db
{

namespace
{

// --- The catalogue queries ---
//
// Run with the search path on pg_catalog alone (every session starts so; the archive's own
// session sets it so for the query), so no function or operator of another role is reached.

// This user, the database and its two roles (on the maintenance database): $1 the database, $2
// the group, $3 the owner role.
const QString kRolesAndDatabase = QStringLiteral(
    "SELECT current_user::text, r.rolsuper, r.rolsuper OR r.rolcreatedb, "
    "r.rolsuper OR r.rolcreaterole, d.oid IS NOT NULL, "
    "d.oid IS NOT NULL AND (r.rolsuper OR pg_has_role(current_user, d.datdba, 'USAGE')), "
    "d.oid IS NOT NULL AND (has_database_privilege('public', d.oid, 'CONNECT') OR "
    "has_database_privilege('public', d.oid, 'TEMPORARY')), "
    "g.oid IS NOT NULL, g.oid IS NOT NULL AND pg_has_role(current_user, g.oid, 'MEMBER'), "
    "r.rolsuper OR r.rolcreaterole OR (g.oid IS NOT NULL AND "
    "pg_has_role(current_user, g.oid, 'MEMBER WITH ADMIN OPTION')), "
    "d.oid IS NOT NULL AND has_database_privilege(current_user, d.oid, 'CONNECT'), "
    "d.oid IS NOT NULL AND g.oid IS NOT NULL AND "
    "has_database_privilege(g.oid, d.oid, 'CONNECT') AND "
    "has_database_privilege(g.oid, d.oid, 'CREATE') AND "
    "has_database_privilege(g.oid, d.oid, 'TEMPORARY'), "
    "o.oid IS NOT NULL, o.oid IS NOT NULL AND pg_has_role(current_user, o.oid, 'MEMBER'), "
    "r.rolsuper OR r.rolcreaterole OR (o.oid IS NOT NULL AND "
    "pg_has_role(current_user, o.oid, 'MEMBER WITH ADMIN OPTION')), "
    "d.oid IS NOT NULL AND o.oid IS NOT NULL AND has_database_privilege(o.oid, d.oid, 'CREATE') "
    "FROM pg_roles r LEFT JOIN pg_database d ON d.datname = $1 "
    "LEFT JOIN pg_roles g ON g.rolname = $2 LEFT JOIN pg_roles o ON o.rolname = $3 "
    "WHERE r.rolname = current_user");

// Every grant of CONNECT or TEMPORARY on the database $1 (its default list while it has none:
// the owner's, and PUBLIC's from the owner) that lets in a role the archive's own rule keeps out
// (neither the group $2, nor one granted it, nor this user, nor a superuser). A grant is the
// grantor's: the owner takes back only those the owner gave.
const QString kOutsideGrants =
    QStringLiteral("SELECT coalesce(e.rolname::text, ''), pg_get_userbyid(a.grantor)::text, "
                   "a.grantor = d.datdba, bool_or(a.is_grantable) FROM pg_database d "
                   "CROSS JOIN LATERAL aclexplode(coalesce(d.datacl, acldefault('d', d.datdba))) a "
                   "LEFT JOIN pg_roles e ON e.oid = a.grantee "
                   "LEFT JOIN pg_roles g ON g.rolname = $2 "
                   "WHERE d.datname = $1 AND a.privilege_type IN ('CONNECT', 'TEMPORARY') AND "
                   "CASE WHEN a.grantee = 0 THEN a.grantor <> d.datdba "
                   "ELSE NOT e.rolsuper AND e.rolname <> current_user AND "
                   "(g.oid IS NULL OR NOT pg_has_role(e.oid, g.oid, 'MEMBER')) END "
                   "GROUP BY 1, 2, 3 ORDER BY 1, 2");

// The schemas of the files' names ($1) there already that the owner role ($2) does not own, and
// whether each holds anything.
const QString kForeignSchemas = QStringLiteral(
    "SELECT n.nspname::text, EXISTS (SELECT 1 FROM pg_depend x WHERE "
    "x.refclassid = 'pg_namespace'::regclass AND x.refobjid = n.oid) FROM "
    "pg_namespace n LEFT JOIN pg_roles o ON o.rolname = $2 "
    "WHERE n.nspname::text = ANY ($1::text[]) AND (o.oid IS NULL OR n.nspowner <> o.oid) "
    "ORDER BY 1");

// The kit's collation, and whether it is this user's to replace.
const QString kKitCollation =
    QStringLiteral("SELECT pg_has_role(collowner, 'USAGE') FROM pg_collation "
                   "WHERE collname = 'vmtext' AND collnamespace = 'public'::regnamespace");

// Whether the kit's collation compares as the kit's does: nondeterministic, case ignored, accents
// kept and ordered after the bare letter.
const QString kKitCollationCompares =
    QStringLiteral("SELECT NOT c.collisdeterministic AND "
                   "'Côte'::text = ('CÔTE'::text COLLATE public.vmtext) AND "
                   "'cote'::text <> ('côte'::text COLLATE public.vmtext) AND "
                   "'cote'::text < ('côte'::text COLLATE public.vmtext) AND "
                   "'côte'::text < ('coted'::text COLLATE public.vmtext) AND "
                   "'b'::text < ('C'::text COLLATE public.vmtext) "
                   "FROM pg_collation c WHERE c.collname = 'vmtext' AND c.collnamespace = "
                   "'public'::regnamespace");

// Whether PUBLIC may make objects in the schema public, and whether this user may take that away
// (its owner, the database's owner on servers from 15 on).
const QString kPublicOpen = QStringLiteral(
    "SELECT has_schema_privilege('public', n.oid, 'CREATE'), pg_has_role(n.nspowner, "
    "'USAGE') OR (SELECT rolsuper FROM pg_roles WHERE rolname = current_user) OR "
    "(SELECT rolname FROM pg_roles WHERE oid = n.nspowner) = 'pg_database_owner' "
    "FROM pg_namespace n WHERE n.nspname = 'public'");

// The kit's functions another role made, which this user's kit cannot replace ($1: an array of
// the signatures, which hold no quote nor backslash).
const QString kOthersKit =
    QStringLiteral("SELECT k.signature FROM unnest($1::text[]) k(signature) JOIN "
                   "pg_proc p ON p.oid = to_regprocedure(k.signature) WHERE NOT "
                   "pg_has_role(p.proowner, 'USAGE') ORDER BY 1");

// The roles the archive trusts in its database, the part every query about objects and rights
// begins with: $3 the roles named (the owner role, this user when it makes the database ready),
// $4 the owner role, whose holders are trusted as it is; a superuser, the database's owner and
// pg_database_owner (which stands for it) besides.
const QString kTrusted = QStringLiteral(
    "own AS (SELECT oid FROM pg_roles WHERE rolname = $4::text), "
    "trusted AS (SELECT r.oid FROM pg_roles r WHERE r.rolsuper OR r.rolname = "
    "'pg_database_owner' OR r.rolname = ANY ($3::text[]) OR r.oid = (SELECT datdba FROM "
    "pg_database WHERE datname = current_database()) OR EXISTS (SELECT 1 FROM own WHERE "
    "pg_has_role(r.oid, own.oid, 'MEMBER'))), ");

// Every object a role the archive does not trust made in the schemas its sessions look names up
// in ($1 by name, and those whose names begin with $2 when not empty), found by owner: the
// database's own objects that stand apart (not a part of another, nor an extension's member),
// a trigger there whose function is such a role's, and a cast whose type or function is. This
// part, after kTrusted, finds them: its last part (k) holds each object's class and oid, owner,
// identity and the word of its kind; `after` which of them depends on which (by the server's
// records of what depends on what, a part of an object standing for the object).
const QString kForeignObjectsFound = QStringLiteral(
    "s AS (SELECT oid FROM pg_namespace WHERE nspname = ANY ($1::text[]) "
    "OR ($2::text <> '' AND starts_with(nspname::text, $2::text))), o AS ("
    "SELECT 'pg_proc'::regclass AS cls, p.oid, p.proowner AS own FROM pg_proc p "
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
    "JOIN s ON s.oid = c.relnamespace WHERE c.relkind IN ('r','p','v','m','f','S') "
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
    "UNION ALL SELECT 'pg_trigger'::regclass, t.oid, p.proowner FROM pg_trigger t "
    "JOIN pg_class c ON c.oid = t.tgrelid JOIN s ON s.oid = c.relnamespace "
    "JOIN pg_proc p ON p.oid = t.tgfoid WHERE NOT t.tgisinternal "
    // A cast has no schema: it is the owner's of a type of those schemas that it converts, or
    // of its function.
    "UNION ALL SELECT 'pg_cast'::regclass, c.oid, t.typowner FROM pg_cast c "
    "JOIN pg_type t ON t.oid IN (c.castsource, c.casttarget) "
    "JOIN s ON s.oid = t.typnamespace "
    "UNION ALL SELECT 'pg_cast'::regclass, c.oid, p.proowner FROM pg_cast c "
    "JOIN pg_proc p ON p.oid = c.castfunc), "
    "u AS (SELECT DISTINCT ON (o.cls, o.oid) o.cls::oid AS cls, o.oid, r.rolname::text "
    "AS owner FROM o JOIN pg_roles r ON r.oid = o.own WHERE o.own NOT IN (SELECT oid FROM "
    "trusted) AND (o.cls = 'pg_trigger'::regclass OR NOT EXISTS (SELECT 1 FROM pg_depend x "
    "WHERE x.classid = o.cls AND x.objid = o.oid AND x.deptype IN ('i','a','e'))) "
    "ORDER BY o.cls, o.oid, r.rolname), "
    // Each object with its parts (a table's defaults, constraints, indexes and row type ...).
    "down(ucls, uoid, cls, oid) AS (SELECT u.cls, u.oid, u.cls, u.oid FROM u UNION "
    "SELECT d.ucls, d.uoid, x.classid, x.objid FROM down d JOIN pg_depend x ON "
    "x.refclassid = d.cls AND x.refobjid = d.oid AND x.deptype IN ('a','i')), "
    "after AS (SELECT DISTINCT a.ucls, a.uoid, b.ucls AS bcls, b.uoid AS boid FROM pg_depend "
    "x JOIN down a ON a.cls = x.refclassid AND a.oid = x.refobjid JOIN down b ON b.cls = "
    "x.classid AND b.oid = x.objid WHERE x.deptype = 'n' AND (a.ucls, a.uoid) <> "
    "(b.ucls, b.uoid)), "
    "i AS (SELECT u.*, (pg_identify_object(u.cls, u.oid, 0)).type AS kind, "
    "(pg_identify_object(u.cls, u.oid, 0)).identity AS identity FROM u), "
    "k AS (SELECT CASE WHEN i.cls = 'pg_type'::regclass AND EXISTS (SELECT 1 "
    "FROM pg_type t WHERE t.oid = i.oid AND t.typtype = 'd') THEN 'DOMAIN' "
    "WHEN i.kind = 'composite type' THEN 'TYPE' WHEN i.kind = "
    "'statistics object' THEN 'STATISTICS' ELSE upper(i.kind) END AS word, "
    "i.* FROM i) ");

// The rank of an object's kind among the statements that drop them, for objects that do not
// depend on each other: a cast or an operator before its function, a type last.
const QString kForeignRank = QStringLiteral(
    "CASE k.word WHEN 'TRIGGER' THEN 0 WHEN 'CAST' THEN 0 WHEN 'OPERATOR CLASS' THEN 1 "
    "WHEN 'OPERATOR FAMILY' THEN 2 WHEN 'OPERATOR' THEN 3 WHEN 'AGGREGATE' THEN 4 "
    "WHEN 'VIEW' THEN 5 WHEN 'MATERIALIZED VIEW' THEN 5 WHEN 'STATISTICS' THEN 5 "
    "WHEN 'FUNCTION' THEN 6 WHEN 'PROCEDURE' THEN 6 WHEN 'CONVERSION' THEN 7 "
    "WHEN 'TEXT SEARCH CONFIGURATION' THEN 7 WHEN 'TEXT SEARCH DICTIONARY' THEN 8 "
    "WHEN 'COLLATION' THEN 10 WHEN 'TYPE' THEN 11 WHEN 'DOMAIN' THEN 11 "
    "WHEN 'EXTENSION' THEN 12 ELSE 9 END");

// Each object: its identity, owner, the statement that drops it, its key and the keys of those
// dropped before it.
const QString kForeignObjectsColumns = QStringLiteral(
    "k.identity, k.owner, 'DROP ' || k.word || ' ' || k.identity || ';', "
    "k.cls::text || '.' || k.oid::text, coalesce((SELECT string_agg(e.bcls::text || '.' || "
    "e.boid::text, ',') FROM after e WHERE e.ucls = k.cls AND e.uoid = k.oid), ''), ");

const QString kForeignObjects = QStringLiteral("WITH RECURSIVE ") + kTrusted +
                                kForeignObjectsFound + QStringLiteral(" SELECT ") +
                                kForeignObjectsColumns + kForeignRank + QStringLiteral(" FROM k");

// What an archive's opening reads, in one query, before any statement of the archive runs: its
// state (one row of kind 's': the database's owner, whether this user may bring an archive of an
// earlier version over, the login roles holding the owner role, whether it is of an earlier
// version, whether the database's owner may make roles, this user), then, unless it is of an
// earlier version, every object its sessions could reach that a role it does not trust made
// (kind 'o', as kForeignObjects), and every right that lets such a role make one: a file's
// schema such a role owns ('w'), the right to make objects in public or a file's schema ('c')
// or triggers on a file's table ('t'), and the group holding the owner role ('m'). Every row:
// kind, then six texts, then a rank. $1 the files' schemas and public, $2 the work schemas'
// prefix, $3 the owner role (as a list), $4 the owner role, $5 the group, $6 the files' schemas.
const QString kArchiveCheck =
    QStringLiteral("WITH RECURSIVE ") + kTrusted + kForeignObjectsFound +
    QStringLiteral(
        ", "
        "grp AS (SELECT oid FROM pg_roles WHERE rolname = $5::text), "
        "me AS (SELECT oid, rolsuper, rolcreaterole FROM pg_roles WHERE rolname = session_user), "
        "db AS (SELECT oid, datdba FROM pg_database WHERE datname = current_database()), "
        "earlier AS (SELECT NOT EXISTS (SELECT 1 FROM own) OR EXISTS (SELECT 1 FROM pg_namespace n "
        "JOIN grp ON grp.oid = n.nspowner WHERE n.nspname = ANY ($6::text[])) AS yes), "
        "state AS (SELECT 's'::text AS kind, pg_get_userbyid(db.datdba)::text AS a, "
        "((me.rolsuper OR pg_has_role(me.oid, db.datdba, 'MEMBER')) AND "
        "(me.rolsuper OR EXISTS (SELECT 1 FROM grp WHERE pg_has_role(me.oid, grp.oid, 'MEMBER'))) "
        "AND (me.rolsuper OR me.rolcreaterole OR EXISTS (SELECT 1 FROM own WHERE "
        "pg_has_role(me.oid, own.oid, 'MEMBER'))))::text AS b, "
        "coalesce((SELECT string_agg(m.rolname::text, ',' ORDER BY m.rolname) FROM pg_auth_members "
        "x JOIN own ON own.oid = x.roleid JOIN pg_roles m ON m.oid = x.member WHERE "
        "m.rolcanlogin), '') AS c, (SELECT yes FROM earlier)::text AS d, "
        "(SELECT (r.rolsuper OR r.rolcreaterole)::text FROM pg_roles r WHERE r.oid = db.datdba) "
        "AS e, session_user::text AS f, 0 AS rank FROM me, db), "
        "objects AS (SELECT 'o'::text, ") +
    kForeignObjectsColumns + QStringLiteral("'', ") + kForeignRank +
    QStringLiteral(
        " FROM k), "
        "files AS (SELECT oid, nspname, nspowner, nspacl FROM pg_namespace WHERE nspname = ANY "
        "($6::text[]) OR nspname = 'public'), "
        "rights AS ("
        "SELECT 'w'::text, 'SCHEMA ' || ('\"' || replace(f.nspname, '\"', '\"\"') || '\"'), "
        "pg_get_userbyid(f.nspowner)::text, "
        "'ALTER SCHEMA ' || ('\"' || replace(f.nspname, '\"', '\"\"') || '\"') || ' OWNER TO ' || "
        "('\"' || replace($4::text, '\"', '\"\"') || '\"') || ';', "
        "'', '', '', 20 FROM files f WHERE f.nspname <> 'public' AND f.nspowner NOT IN (SELECT oid "
        "FROM trusted) "
        "UNION ALL SELECT 'c', 'CREATE ON SCHEMA ' || ('\"' || replace(f.nspname, '\"', '\"\"') || "
        "'\"'), coalesce(g.rolname::text, "
        "'PUBLIC'), CASE WHEN a.grantor = f.nspowner THEN '' ELSE 'SET ROLE ' || "
        "('\"' || replace(pg_get_userbyid(a.grantor), '\"', '\"\"') || '\"') || '; ' END || "
        "'REVOKE CREATE ON SCHEMA ' || "
        "('\"' || replace(f.nspname, '\"', '\"\"') || '\"') || ' FROM ' || coalesce(('\"' || "
        "replace(g.rolname, '\"', '\"\"') || '\"'), 'PUBLIC') || "
        "CASE WHEN a.is_grantable THEN ' CASCADE' ELSE '' END || ';' || CASE WHEN a.grantor = "
        "f.nspowner THEN '' ELSE ' RESET ROLE;' END, '', '', '', 21 FROM files f CROSS JOIN "
        "LATERAL aclexplode(coalesce(f.nspacl, acldefault('n', f.nspowner))) a LEFT JOIN pg_roles "
        "g ON g.oid = a.grantee WHERE a.privilege_type = 'CREATE' AND (a.grantee = 0 OR a.grantee "
        "NOT IN (SELECT oid FROM trusted)) "
        "UNION ALL SELECT 't', 'TRIGGER ON TABLE ' || ('\"' || replace(f.nspname, '\"', '\"\"') || "
        "'\"') || '.' || ('\"' || replace(c.relname, '\"', '\"\"') || '\"'), "
        "coalesce(g.rolname::text, 'PUBLIC'), CASE WHEN a.grantor = c.relowner THEN '' ELSE "
        "'SET ROLE ' || ('\"' || replace(pg_get_userbyid(a.grantor), '\"', '\"\"') || '\"') || '; "
        "' END || 'REVOKE TRIGGER "
        "ON TABLE ' || ('\"' || replace(f.nspname, '\"', '\"\"') || '\"') || '.' || ('\"' || "
        "replace(c.relname, '\"', '\"\"') || '\"') || ' FROM ' || "
        "coalesce(('\"' || replace(g.rolname, '\"', '\"\"') || '\"'), 'PUBLIC') || CASE WHEN "
        "a.is_grantable THEN ' CASCADE' "
        "ELSE '' END || ';' || CASE WHEN a.grantor = c.relowner THEN '' ELSE ' RESET ROLE;' END, "
        "'', '', '', 22 FROM files f JOIN pg_class c ON c.relnamespace = f.oid CROSS JOIN LATERAL "
        "aclexplode(c.relacl) a LEFT JOIN pg_roles g ON g.oid = a.grantee WHERE f.nspname <> "
        "'public' AND a.privilege_type = 'TRIGGER' AND (a.grantee = 0 OR a.grantee NOT IN "
        "(SELECT oid FROM trusted)) "
        "UNION ALL SELECT 'm', 'ROLE ' || ('\"' || replace($4::text, '\"', '\"\"') || '\"'), "
        "$5::text, 'REVOKE ' || "
        "('\"' || replace($4::text, '\"', '\"\"') || '\"') || ' FROM ' || ('\"' || "
        "replace($5::text, '\"', '\"\"') || '\"') || ';', '', '', '', 23 "
        "FROM own, grp WHERE pg_has_role(grp.oid, own.oid, 'MEMBER')) "
        "SELECT * FROM state "
        "UNION ALL SELECT * FROM objects WHERE NOT (SELECT yes FROM earlier) "
        "UNION ALL SELECT * FROM rights WHERE NOT (SELECT yes FROM earlier)");

// The objects of the roles $2 in the schemas $1 that stand apart (not a part of another),
// and, in public, the kit's ($3 its functions' names, with the operators over them and its
// collation) of the roles $4: each with the word of its kind and its identity, to be given to
// the owner role.
const QString kGivenObjects = QStringLiteral(
    "WITH s AS (SELECT oid, nspname FROM pg_namespace WHERE nspname = ANY ($1::text[])), "
    "pub AS (SELECT oid FROM pg_namespace WHERE nspname = 'public'), o AS ("
    "SELECT 'pg_proc'::regclass AS cls, p.oid, p.proowner AS own, p.pronamespace AS ns, "
    "p.proname::text IN (SELECT unnest($3::text[])) AS kit FROM pg_proc p "
    "UNION ALL SELECT 'pg_operator'::regclass, x.oid, x.oprowner, x.oprnamespace, x.oprcode "
    "IN (SELECT p.oid FROM pg_proc p JOIN pub ON pub.oid = p.pronamespace WHERE p.proname::text "
    "IN (SELECT unnest($3::text[]))) FROM pg_operator x "
    "UNION ALL SELECT 'pg_type'::regclass, t.oid, t.typowner, t.typnamespace, false FROM "
    "pg_type t "
    "UNION ALL SELECT 'pg_collation'::regclass, c.oid, c.collowner, c.collnamespace, "
    "c.collname = 'vmtext' FROM pg_collation c "
    "UNION ALL SELECT 'pg_conversion'::regclass, c.oid, c.conowner, c.connamespace, false "
    "FROM pg_conversion c "
    "UNION ALL SELECT 'pg_class'::regclass, c.oid, c.relowner, c.relnamespace, false FROM "
    "pg_class c WHERE c.relkind IN ('r','p','v','m','f','S') "
    "UNION ALL SELECT 'pg_statistic_ext'::regclass, x.oid, x.stxowner, x.stxnamespace, false "
    "FROM pg_statistic_ext x), "
    "u AS (SELECT o.cls, o.oid FROM o WHERE ((o.ns IN (SELECT oid FROM s) AND o.own IN (SELECT "
    "oid FROM pg_roles WHERE rolname = ANY ($2::text[]))) OR (o.ns IN (SELECT oid FROM pub) AND "
    "o.kit AND o.own IN (SELECT oid FROM pg_roles WHERE rolname = ANY ($4::text[])))) AND NOT "
    "EXISTS (SELECT 1 FROM pg_depend x WHERE x.classid = o.cls AND x.objid = o.oid AND "
    "x.deptype IN ('i','a','e'))), "
    "i AS (SELECT u.cls, u.oid, (pg_identify_object(u.cls, u.oid, 0)).* FROM u) "
    "SELECT CASE WHEN i.cls = 'pg_type'::regclass AND EXISTS (SELECT 1 FROM pg_type t WHERE "
    "t.oid = i.oid AND t.typtype = 'd') THEN 'DOMAIN' WHEN i.type = 'composite type' THEN "
    "'TYPE' WHEN i.type = 'statistics object' THEN 'STATISTICS' WHEN i.type = 'index' THEN '' "
    "ELSE upper(i.type) END, i.identity FROM i ORDER BY 1, 2");

// The file's schemas ($1) as they stand, with their owners.
const QString kSchemaOwners =
    QStringLiteral("SELECT n.nspname::text, pg_get_userbyid(n.nspowner)::text FROM pg_namespace n "
                   "WHERE n.nspname = ANY ($1::text[]) ORDER BY 1");

// The owner of the schema $1, whether it is the session's user, whether that user holds it or
// is a superuser, and the login roles that hold it.
const QString kSchemaOwner = QStringLiteral(
    "SELECT r.rolname::text, r.rolname = session_user, pg_has_role(session_user, r.oid, "
    "'MEMBER'), (SELECT rolsuper FROM pg_roles WHERE rolname = session_user), "
    "coalesce((SELECT string_agg(m.rolname::text, ',' ORDER BY m.rolname) FROM "
    "pg_auth_members a JOIN pg_roles m ON m.oid = a.member WHERE a.roleid = r.oid AND "
    "m.rolcanlogin), '') FROM pg_namespace n JOIN pg_roles r ON r.oid = n.nspowner "
    "WHERE n.nspname = $1");

// Whether the role $1 is there, whether the session's user holds it or is a superuser, and
// the login roles that hold it.
const QString kRoleHeld = QStringLiteral(
    "SELECT pg_has_role(session_user, r.oid, 'MEMBER'), (SELECT rolsuper FROM pg_roles WHERE "
    "rolname = session_user), coalesce((SELECT string_agg(m.rolname::text, ',' ORDER BY "
    "m.rolname) FROM pg_auth_members a JOIN pg_roles m ON m.oid = a.member WHERE a.roleid = "
    "r.oid AND m.rolcanlogin), '') FROM pg_roles r WHERE r.rolname = $1");

// --- Roles' names ---

// The name of one of the archive's roles: the database's name with `tail` after it, cut to the
// server's 63 bytes between characters, with a hash of the whole, when longer.
QString archiveRole(const QString &database, const QString &tail)
{
    // Kept as the database is spelled (two databases differing in case get two roles).
    const QString name = database + tail;
    const QByteArray utf8 = name.toUtf8();
    constexpr qsizetype kMost = 63;
    if (utf8.size() <= kMost)
        return name;
    const QByteArray hash =
        QCryptographicHash::hash(utf8, QCryptographicHash::Sha1).toHex().left(8);
    const QByteArray end = "_" + hash + tail.toUtf8();
    qsizetype keep = kMost - end.size();
    while (keep > 0 && (uchar(utf8[keep]) & 0xC0) == 0x80)
        --keep;
    return QString::fromUtf8(utf8.left(keep) + end);
}

// An array of names as a literal the server reads as text[]: each element quoted, its quotes and
// backslashes escaped.
QString textArray(const QStringList &items)
{
    QStringList quoted;
    for (QString item : items) {
        item.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        item.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        quoted << QLatin1Char('"') + item + QLatin1Char('"');
    }
    return QLatin1Char('{') + quoted.join(QLatin1Char(',')) + QLatin1Char('}');
}

QStringList splitNames(const QString &list)
{
    return list.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// --- Sessions of this user itself ---

// Runs `body` on a session of this user itself on the server's maintenance database, or on the
// database `n` names itself; the server's check asked for `link` (empty: a name given outright).
void asUser(const detail::ServerName &n, bool maintenance,
            const std::function<void(detail::PgSession &)> &body, const QString &link = {})
{
    detail::ServerName where = n;
    if (maintenance)
        where.database = QStringLiteral("postgres");
    const ServerTrust trust = detail::checkServer(n, link);
    auto ws = std::make_shared<detail::WorkspaceImpl>();
    auto closeWs = qScopeGuard([&] { ws->close(); });
    ws->servers.emplace_back(new detail::PgSession(ws.get(), where, trust));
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

// --- The kit ---

// The signatures of the kit's functions ("public.vm_lower(text)"), their arguments' names left
// out, and their names ("vm_lower").
struct KitFunctions {
    QStringList signatures;
    QStringList names;
};

const KitFunctions &kitFunctions()
{
    static const KitFunctions kit = [] {
        static const QRegularExpression function(
            QStringLiteral("^CREATE OR REPLACE FUNCTION public\\.(\\w+)\\(([^)]*)\\)"));
        KitFunctions out;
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
            out.signatures << QStringLiteral("public.%1(%2)")
                                  .arg(m.captured(1), types.join(QStringLiteral(", ")));
            if (!out.names.contains(m.captured(1)))
                out.names << m.captured(1);
        }
        return out;
    }();
    return kit;
}

// Gives the owner role `owner` what the roles `from` own in the schemas `schemas` (apart from
// their parts, which go with them), and the kit's objects in public that the roles `kitFrom` own.
void giveToOwner(detail::PgSession &s, const QStringList &schemas, const QStringList &from,
                 const QStringList &kitFrom, const QString &owner)
{
    const detail::PgRows given =
        s.read(kGivenObjects, {textArray(schemas), textArray(from), textArray(kitFunctions().names),
                               textArray(kitFrom)});
    for (const QVector<QVariant> &o : given.rows) {
        const QString word = o[0].toString();
        if (word.isEmpty() || word == QLatin1String("TRIGGER") || word == QLatin1String("CAST"))
            continue;
        s.exec(QStringLiteral("ALTER %1 %2 OWNER TO %3")
                   .arg(word, o[1].toString(), detail::quoteName(owner)));
    }
}

// The rights the group keeps in the file's schema `schema` owned by the owner role: the schema
// looked into, every row read and written, every sequence used; and so for what the owner role
// makes there from now on. Nobody but the owner role makes anything there.
void grantDailyWork(detail::PgSession &s, const QString &schema, const QString &group,
                    const QString &owner)
{
    const QString n = detail::quoteName(schema), g = detail::quoteName(group),
                  o = detail::quoteName(owner);
    s.exec(QStringLiteral("REVOKE ALL ON SCHEMA %1 FROM PUBLIC").arg(n));
    s.exec(QStringLiteral("REVOKE ALL ON SCHEMA %1 FROM %2").arg(n, g));
    s.exec(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(n, g));
    s.exec(QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA %1 FROM %2").arg(n, g));
    s.exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %1 TO %2")
               .arg(n, g));
    s.exec(QStringLiteral("GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %1 TO %2")
               .arg(n, g));
    s.exec(QStringLiteral("ALTER DEFAULT PRIVILEGES FOR ROLE %3 IN SCHEMA %1 GRANT SELECT, "
                          "INSERT, UPDATE, DELETE ON TABLES TO %2")
               .arg(n, g, o));
    s.exec(QStringLiteral("ALTER DEFAULT PRIVILEGES FOR ROLE %3 IN SCHEMA %1 GRANT USAGE, "
                          "SELECT, UPDATE ON SEQUENCES TO %2")
               .arg(n, g, o));
}

// Orders objects so that each comes after those that depend on it (`before`: their keys),
// taking among the ready ones the first in `items`' own order; a circle (which the server's
// records never make among objects that stand apart) keeps that order.
template <typename T>
QList<T> dependentsFirst(QList<T> items, const QList<QString> &keys,
                         const QList<QStringList> &before)
{
    QList<T> out;
    QSet<QString> done;
    QList<int> left;
    for (int i = 0; i < items.size(); ++i)
        left << i;
    while (!left.isEmpty()) {
        int pick = -1;
        for (int k = 0; k < left.size() && pick < 0; ++k) {
            bool ready = true;
            for (const QString &b : before[left[k]])
                if (!done.contains(b) && keys.contains(b))
                    ready = false;
            if (ready)
                pick = k;
        }
        if (pick < 0)
            pick = 0;
        const int i = left.takeAt(pick);
        done.insert(keys[i]);
        out << items[i];
    }
    return out;
}

// Reads the foreign objects query's rows into objects, each in the order its statement runs.
// `from`: the column of the identity, `rankAt` the column of the rank.
QList<ServerDatabaseState::Object> foreignObjectsOf(const detail::PgRows &rows, int from,
                                                    int rankAt)
{
    struct Row {
        ServerDatabaseState::Object object;
        int rank;
    };
    QList<Row> sorted;
    QList<QString> keys;
    QList<QStringList> before;
    for (const QVector<QVariant> &o : rows.rows)
        sorted.append({{o[from].toString(), o[from + 1].toString(), o[from + 2].toString()},
                       o[rankAt].toInt()});
    QList<int> order(sorted.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (sorted[a].rank != sorted[b].rank)
            return sorted[a].rank < sorted[b].rank;
        return sorted[a].object.identity < sorted[b].object.identity;
    });
    QList<ServerDatabaseState::Object> items;
    for (int i : order) {
        items << sorted[i].object;
        keys << rows.rows[i][from + 3].toString();
        before << splitNames(rows.rows[i][from + 4].toString());
    }
    return dependentsFirst(items, keys, before);
}

} // namespace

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

namespace
{

// The refusal of a change of the structure of a file of the archive to a user who does not hold
// the role that owns it: the role, and the users who do.
[[noreturn]] void refuseStructure(const QString &role, const QString &holders)
{
    QString who = admin::quoted(role);
    if (!holders.isEmpty()) {
        QStringList names;
        for (const QString &h : splitNames(holders))
            names << admin::quoted(h);
        who += QStringLiteral(" (%1)").arg(names.join(QStringLiteral(", ")));
    }
    raise(err::NotPermitted, who);
}

} // namespace

QString structureRole(PgSession &s, const QString &schema)
{
    const PgRows r = s.read(kSchemaOwner, {schema});
    if (r.rows.isEmpty())
        return QString(); // no such schema: the statement itself tells
    const QVector<QVariant> &v = r.rows[0];
    const QString owner = v[0].toString();
    if (v[1].toInt() == 1)
        return QString(); // the user's own
    // Only the archive's own roles are ever taken: a role that granted itself to this user
    // owns nothing this user's statements change.
    const bool archives =
        owner == ServerOwnerRole(s.server.database) || owner == ServerGroupRole(s.server.database);
    if (archives && v[2].toInt() == 1)
        return owner;
    if (v[3].toInt() == 1)
        return QString(); // a superuser changes anything as itself
    refuseStructure(owner, v[4].toString());
}

QString newFileRole(PgSession &s, const ServerName &file)
{
    // A program's own work schema is its user's; a file of the archive is the owner role's where
    // the database has one, the group's in a database of an earlier version, else this user's.
    if (!file.schema_.isEmpty())
        return QString();
    for (const QString &role :
         {ServerOwnerRole(s.server.database), ServerGroupRole(s.server.database)}) {
        const PgRows r = s.read(kRoleHeld, {role});
        if (r.rows.isEmpty())
            continue;
        if (r.rows[0][0].toInt() == 1)
            return role;
        if (r.rows[0][1].toInt() == 1)
            return QString();
        refuseStructure(role, r.rows[0][2].toString());
    }
    return QString();
}

void grantFileToGroup(PgSession &s, const QString &schema, const QString &owner)
{
    if (owner != ServerOwnerRole(s.server.database))
        return;
    const QString group = ServerGroupRole(s.server.database);
    if (s.read(QStringLiteral("SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = $1"), {group})
            .rows.isEmpty())
        return;
    grantDailyWork(s, schema, group, owner);
}

ActingRole::ActingRole(PgSession &s, const QString &role) : s_(s), on_(!role.isEmpty())
{
    if (on_)
        s_.read(QStringLiteral("SELECT pg_catalog.set_config('role', $1, false)"), {role});
}

ActingRole::~ActingRole()
{
    if (!on_)
        return;
    // A transaction that failed takes the role back with its rollback, as it was set in it.
    if (s_.conn && PQtransactionStatus(s_.conn) == PQTRANS_INERROR)
        return;
    KeepErrors keep;
    try {
        s_.read(QStringLiteral("SELECT pg_catalog.set_config('role', 'none', false)"));
    } catch (const Error &) {
        // Only a lost connection fails it, and a new one starts as the user.
        s_.saidGoodbye();
    }
}

} // namespace detail

// --- The settings every session pins ---

namespace
{

// What a session of an archive sets at its start, whatever the server's configuration, the
// database's (ALTER DATABASE ... SET) or the role's (ALTER ROLE ... SET) say: each one changes
// what the program promises (a commit told done is on disk, a lock held stays held, a session
// idle between two statements is not ended, a write is not refused as read-only) or how its
// statements read and write (date, number and text formats, the time zone, the encoding, how a
// literal or NULL is read, where new tables go). A setting the server does not know (an older
// server) is left out.
struct Pinned {
    const char *name;
    const char *value;
};
constexpr Pinned kPinned[] = {
    {"synchronous_commit", "on"},
    {"idle_session_timeout", "0"},
    {"statement_timeout", "0"},
    {"transaction_timeout", "0"},
    {"exit_on_error", "off"},
    {"default_transaction_read_only", "off"},
    {"default_transaction_isolation", "read committed"},
    {"default_transaction_deferrable", "off"},
    {"DateStyle", "ISO, MDY"},
    {"IntervalStyle", "postgres"},
    {"TimeZone", "UTC"},
    {"extra_float_digits", "1"},
    {"lc_monetary", "C"},
    {"lc_numeric", "C"},
    {"lc_time", "C"},
    {"client_encoding", "UTF8"},
    {"bytea_output", "hex"},
    {"standard_conforming_strings", "on"},
    {"array_nulls", "on"},
    {"transform_null_equals", "off"},
    {"quote_all_identifiers", "off"},
    {"gin_fuzzy_search_limit", "0"},
    {"row_security", "on"},
    {"check_function_bodies", "on"},
    {"default_tablespace", ""},
    {"temp_tablespaces", ""},
    {"default_table_access_method", "heap"},
};

// What only a superuser may set, so a session cannot set it back: where the configuration gives
// another value, the archive is not worked on. Each would make the server skip what it promises
// (the triggers and the checks of references, a damaged page read as an empty one).
constexpr Pinned kHeld[] = {
    {"session_replication_role", "origin"},
    {"zero_damaged_pages", "off"},
    {"ignore_checksum_failure", "off"},
};

QByteArray literal(const QByteArray &text)
{
    QByteArray quoted = text;
    quoted.replace('\'', "''");
    return '\'' + quoted + '\'';
}

QByteArray valuesOf(const QList<QPair<QByteArray, QByteArray>> &list)
{
    QList<QByteArray> rows;
    for (const auto &p : list)
        rows << "(" + literal(p.first) + ", " + literal(p.second) + ")";
    return rows.join(", ");
}

} // namespace

namespace detail
{

QByteArray sessionStart(int lockWaitMs)
{
    QList<QPair<QByteArray, QByteArray>> set;
    for (const Pinned &p : kPinned)
        set.append(qMakePair(QByteArray(p.name), QByteArray(p.value)));
    // The layer's own waits: for another's lock, and the server's watch over a session that
    // stops talking (idle inside a transaction, or gone with the network).
    set.append(qMakePair(QByteArray("lock_timeout"), QByteArray::number(qMax(1, lockWaitMs))));
    set.append(qMakePair(QByteArray("idle_in_transaction_session_timeout"),
                         QByteArray::number(kIdleInTransactionMs)));
    set.append(qMakePair(QByteArray("tcp_keepalives_idle"), QByteArray::number(kDeadPeerIdle)));
    set.append(
        qMakePair(QByteArray("tcp_keepalives_interval"), QByteArray::number(kDeadPeerInterval)));
    set.append(qMakePair(QByteArray("tcp_keepalives_count"), QByteArray::number(kDeadPeerCount)));
    set.append(qMakePair(QByteArray("tcp_user_timeout"), QByteArray::number(kDeadPeerMs)));
    QList<QPair<QByteArray, QByteArray>> held;
    for (const Pinned &p : kHeld)
        held.append(qMakePair(QByteArray(p.name), QByteArray(p.value)));
    // The path first, as a command (nothing in it is looked up), so the names of the query after
    // it are the server's own whatever path the configuration gave; then the role the user
    // logged in as, whatever role the configuration takes at the start. One round trip: the
    // server's time, which the session's process started before, the session's process as the
    // server names it (a pooler in between gives the connection an id of its own), the server's
    // start, and the held settings that are not as the program needs them.
    return "SET search_path = pg_catalog, pg_temp; SET ROLE NONE; "
           "SELECT (extract(epoch FROM now()) * 1000000)::bigint, pg_backend_pid(), "
           "(extract(epoch FROM pg_postmaster_start_time()) * 1000000)::bigint, "
           "(SELECT count(set_config(p.name, p.value, false)) FROM (VALUES " +
           valuesOf(set) +
           ") p(name, value) WHERE EXISTS (SELECT 1 FROM pg_settings s WHERE lower(s.name) = "
           "lower(p.name))), "
           "(SELECT string_agg(s.name || ' = ' || s.setting, ', ' ORDER BY s.name) FROM "
           "pg_settings s JOIN (VALUES " +
           valuesOf(held) + ") h(name, value) ON s.name = h.name WHERE s.setting <> h.value)";
}

} // namespace detail

QString ServerGroupRole(const QString &database)
{
    return archiveRole(database, QStringLiteral("_users"));
}

QString ServerOwnerRole(const QString &database)
{
    return archiveRole(database, QStringLiteral("_owner"));
}

ServerDatabaseState ReadServerDatabase(const QString &server, const ServerArchiveSchemas &which)
{
    const detail::ServerName n = detail::databaseOf(server);
    ServerDatabaseState st;
    st.database = n.database;
    st.group = ServerGroupRole(n.database);
    st.owner = ServerOwnerRole(n.database);
    asUser(n, true, [&](detail::PgSession &s) {
        const detail::PgRows r = s.run(kRolesAndDatabase, {n.database, st.group, st.owner});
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
        st.ownerMade = yes(v[12]);
        st.holdsOwner = yes(v[13]);
        st.mayGrantOwner = yes(v[14]);
        st.ownerAdmitted = yes(v[15]);
        if (!st.exists)
            return;
        const detail::PgRows grants = s.run(kOutsideGrants, {n.database, st.group});
        for (const QVector<QVariant> &g : grants.rows)
            st.outsideGrants.append({g[0].toString(), g[1].toString(), yes(g[2]), yes(g[3])});
    });
    if (!st.reachable)
        return st;
    QStringList schemas;
    for (const QString &file : which.files) {
        detail::ServerName f = n;
        f.file = file;
        schemas << f.schema();
    }
    asUser(n, false, [&](detail::PgSession &s) {
        if (!schemas.isEmpty()) {
            const detail::PgRows foreign = s.run(kForeignSchemas, {textArray(schemas), st.owner});
            for (const QVector<QVariant> &f : foreign.rows) {
                st.foreignSchemas << f[0].toString();
                if (f[1].toInt() == 1)
                    st.foreignSchemasHolding << f[0].toString();
            }
        }
        // The catalogue collation, and whose it is: the kit makes it only where it is
        // missing, so another role's would be taken as it stands (a case-sensitive one among
        // them), and could be dropped from under the archive's columns by that role.
        const detail::PgRows collation = s.run(kKitCollation);
        st.kit = !collation.rows.isEmpty();
        if (st.kit && collation.rows[0][0].toInt() != 1)
            st.othersCollations << QStringLiteral("public.vmtext");
        if (st.kit) {
            bool same = false;
            try {
                const detail::PgRows r = s.run(kKitCollationCompares);
                same = !r.rows.isEmpty() && r.rows[0][0].toInt() == 1;
            } catch (const Error &) {
                // A collation the server cannot compare texts of this database with (one for
                // another encoding): not the kit's.
                detail::logFailure("comparing with the database's catalogue collation");
            }
            st.collationDiffers = !same;
        }
        // A schema of a file's name that is not the archive's is told apart, with whatever it
        // holds.
        QStringList looked = {QStringLiteral("public")};
        for (const QString &schema : std::as_const(schemas))
            if (!st.foreignSchemas.contains(schema))
                looked << schema;
        st.foreignObjects =
            foreignObjectsOf(s.run(kForeignObjects, {textArray(looked), which.workPrefix,
                                                     textArray({st.user}), st.owner}),
                             0, 5);
        const detail::PgRows open = s.run(kPublicOpen);
        if (!open.rows.isEmpty()) {
            st.publicOpen = open.rows[0][0].toInt() == 1;
            st.mayClosePublic = open.rows[0][1].toInt() == 1;
        }
        const detail::PgRows others = s.run(kOthersKit, {textArray(kitFunctions().signatures)});
        for (const QVector<QVariant> &o : others.rows)
            st.othersKit << o[0].toString();
    });
    return st;
}

void MakeServerDatabase(const QString &server)
{
    const detail::ServerName n = detail::databaseOf(server);
    asUser(n, true, [&](detail::PgSession &s) {
        s.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'")
                   .arg(detail::quoteName(n.database)));
    });
}

void MakeServerRole(const QString &server, const QString &role)
{
    asUser(detail::databaseOf(server), true, [&](detail::PgSession &s) {
        s.exec(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(detail::quoteName(role)));
    });
}

void GrantServerRole(const QString &server, const QString &role, const QString &member)
{
    // A grant of a role is the server's, not the database's: made from the maintenance database,
    // as this user itself.
    const detail::ServerName n = detail::databaseOf(server);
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
    const detail::ServerName n = detail::databaseOf(server);
    const QString database = detail::quoteName(n.database);
    const QString owner = ServerOwnerRole(n.database);
    bool ownerMade = false;
    // No role outside the archive makes anything in the schema public from now on, where this
    // user may say so (a session such a role opened before the closing keeps its connection);
    // the owner role makes its kit there.
    asUser(n, false, [&](detail::PgSession &s) {
        ownerMade = !s.run(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = $1"), {owner})
                         .rows.isEmpty();
        const detail::PgRows open = s.run(QStringLiteral(
            "SELECT has_schema_privilege('public', n.oid, 'CREATE') FROM pg_namespace n WHERE "
            "n.nspname = 'public' AND (pg_has_role(n.nspowner, 'USAGE') OR (SELECT rolsuper "
            "FROM pg_roles WHERE rolname = current_user))"));
        if (!open.rows.isEmpty() && open.rows[0][0].toInt() == 1)
            againIfRowChanged(s, n.database, [&] {
                s.exec(QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC"));
            });
        if (ownerMade && !open.rows.isEmpty())
            againIfRowChanged(s, n.database, [&] {
                s.exec(QStringLiteral("GRANT CREATE ON SCHEMA public TO %1")
                           .arg(detail::quoteName(owner)));
            });
    });
    asUser(n, true, [&](detail::PgSession &s) {
        againIfRowChanged(s, n.database, [&] {
            detail::runAsOne(s, [&] {
                s.exec(QStringLiteral("REVOKE ALL ON DATABASE %1 FROM PUBLIC").arg(database));
                s.exec(QStringLiteral("GRANT CONNECT, TEMPORARY, CREATE ON DATABASE %1 TO %2")
                           .arg(database, detail::quoteName(role)));
                if (ownerMade)
                    s.exec(QStringLiteral("GRANT CREATE ON DATABASE %1 TO %2")
                               .arg(database, detail::quoteName(owner)));
            });
        });
    });
}

void MakeServerKit(const QString &server)
{
    const detail::ServerName n = detail::databaseOf(server);
    const QString owner = ServerOwnerRole(n.database);
    asUser(n, false, [&](detail::PgSession &s) {
        // Made by this user (who owns the database, or holds the owner role of a kit made
        // before, and so may replace it), then given to the owner role where this user holds
        // it, so no user of the archive replaces it.
        for (const QString &statement : detail::pgServerKit())
            againIfRowChanged(s, n.database, [&] { s.exec(statement); });
        const detail::PgRows held = s.read(kRoleHeld, {owner});
        if (held.rows.isEmpty() || held.rows[0][0].toInt() != 1)
            return;
        const QString me =
            s.read(QStringLiteral("SELECT session_user::text")).rows[0][0].toString();
        againIfRowChanged(s, n.database, [&] {
            detail::runAsOne(s, [&] { giveToOwner(s, {}, {}, {me}, owner); });
        });
    });
}

void AddServerUser(const QString &server, const QString &user)
{
    const detail::ServerName n = detail::databaseOf(server);
    const QString role = user.trimmed();
    if (role.isEmpty())
        raise(err::InvalidPath, user);
    GrantServerRole(server, ServerGroupRole(n.database), role);
}

ServerArchiveState CheckServerArchive(const Database &d, const ServerArchiveSchemas &which)
{
    ServerArchiveState st;
    detail::DatabaseImpl &impl = d.impl();
    impl.checkOpen();
    if (!impl.pg)
        return st;
    detail::PgSession &s = *impl.pg;
    st.database = s.server.database;
    st.group = ServerGroupRole(st.database);
    st.owner = ServerOwnerRole(st.database);
    QStringList files;
    for (const QString &file : which.files) {
        detail::ServerName f = s.server;
        f.file = file;
        f.schema_.clear();
        files << f.schema();
    }
    const detail::PgRows rows = s.readInCatalogue(
        kArchiveCheck, {textArray(files + QStringList{QStringLiteral("public")}), which.workPrefix,
                        textArray({st.owner}), st.owner, st.group, textArray(files)});
    detail::PgRows objects;
    for (const QVector<QVariant> &r : rows.rows) {
        const QString kind = r[0].toString();
        if (kind == QLatin1String("s")) {
            st.dbOwner = r[1].toString();
            st.mayBringOver = r[2].toString() == QLatin1String("true");
            st.holders = splitNames(r[3].toString());
            st.earlier = r[4].toString() == QLatin1String("true");
            st.dbOwnerMayMakeRoles = r[5].toString() == QLatin1String("true");
            st.user = r[6].toString();
        } else if (kind == QLatin1String("o")) {
            objects.rows << r;
        } else {
            st.findings.append({r[1].toString(), r[2].toString(), r[3].toString()});
        }
    }
    QList<ServerArchiveState::Finding> first;
    for (const ServerDatabaseState::Object &o : foreignObjectsOf(objects, 1, 7))
        first.append({o.identity, o.owner, o.drop});
    st.findings = first + st.findings;
    return st;
}

void BringOverServerArchive(const Database &d, const ServerArchiveSchemas &which)
{
    detail::DatabaseImpl &impl = d.impl();
    impl.checkOpen();
    if (!impl.pg)
        return;
    const detail::ServerName n = impl.pg->server;
    const QString group = ServerGroupRole(n.database), owner = ServerOwnerRole(n.database);
    QStringList files;
    for (const QString &file : which.files) {
        detail::ServerName f = n;
        f.file = file;
        f.schema_.clear();
        files << f.schema();
    }
    // A session of this user's own, where no name is looked up but in pg_catalog, all in one
    // transaction: a role made is made with the rest, or not at all.
    asUser(
        n, false,
        [&](detail::PgSession &s) {
            againIfRowChanged(s, n.database, [&] {
                detail::runAsOne(s, [&] {
                    const QString o = detail::quoteName(owner);
                    if (s.read(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = $1"), {owner})
                            .rows.isEmpty())
                        s.exec(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(o));
                    if (s.read(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = $1 AND "
                                              "pg_has_role(session_user, oid, 'MEMBER')"),
                               {owner})
                            .rows.isEmpty())
                        s.exec(QStringLiteral("GRANT %1 TO SESSION_USER").arg(o));
                    s.exec(QStringLiteral("GRANT CREATE ON DATABASE %1 TO %2")
                               .arg(detail::quoteName(n.database), o));
                    s.exec(QStringLiteral("GRANT CREATE ON SCHEMA public TO %1").arg(o));
                    const detail::PgRows schemas = s.read(kSchemaOwners, {textArray(files)});
                    for (const QVector<QVariant> &sc : schemas.rows)
                        if (sc[1].toString() != owner)
                            s.exec(QStringLiteral("ALTER SCHEMA %1 OWNER TO %2")
                                       .arg(detail::quoteName(sc[0].toString()), o));
                    const QString me =
                        s.read(QStringLiteral("SELECT session_user::text")).rows[0][0].toString();
                    giveToOwner(s, files, {group}, {group, me}, owner);
                    for (const QVector<QVariant> &sc : schemas.rows)
                        grantDailyWork(s, sc[0].toString(), group, owner);
                });
            });
        },
        impl.path);
}

namespace admin
{

QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

QString connectTo(const QString &database)
{
    return QStringLiteral("\\connect ") + quoted(database);
}

QString createDatabase(const QString &database, const QString &owner)
{
    return QStringLiteral("CREATE DATABASE %1 OWNER %2 TEMPLATE template0 ENCODING 'UTF8';")
        .arg(quoted(database), quoted(owner));
}

QString databaseOwner(const QString &database, const QString &role)
{
    return QStringLiteral("ALTER DATABASE %1 OWNER TO %2;").arg(quoted(database), quoted(role));
}

QString createRole(const QString &role)
{
    return QStringLiteral("CREATE ROLE %1 NOLOGIN;").arg(quoted(role));
}

QString grantRole(const QString &role, const QString &member, bool withAdmin)
{
    return QStringLiteral("GRANT %1 TO %2%3;")
        .arg(quoted(role), quoted(member),
             withAdmin ? QStringLiteral(" WITH ADMIN OPTION") : QString());
}

QString dropSchema(const QString &schema)
{
    return QStringLiteral("DROP SCHEMA %1;").arg(quoted(schema));
}

QString dropFunction(const QString &signature)
{
    return QStringLiteral("DROP FUNCTION %1;").arg(signature);
}

QString dropCollation(const QString &name)
{
    return QStringLiteral("DROP COLLATION %1;").arg(name);
}

QString publicOwner(const QString &role)
{
    return QStringLiteral("ALTER SCHEMA public OWNER TO %1;").arg(quoted(role));
}

QString closePublic()
{
    return QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC;");
}

QString revokeDatabase(const QString &database, const QString &role, const QString &grantor,
                       bool cascade)
{
    const QString revoke =
        QStringLiteral("REVOKE CONNECT, TEMPORARY ON DATABASE %1 FROM %2%3;")
            .arg(quoted(database), role.isEmpty() ? QStringLiteral("PUBLIC") : quoted(role),
                 cascade ? QStringLiteral(" CASCADE") : QString());
    return grantor.isEmpty()
               ? revoke
               : QStringLiteral("SET ROLE %1; %2 RESET ROLE;").arg(quoted(grantor), revoke);
}

} // namespace admin

} // namespace db
