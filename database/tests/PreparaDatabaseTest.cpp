// The archive's database on a server made ready for an archive: closed to every role outside the
// archive whatever else it holds, or refused, with what the server's administrator runs first,
// before anything on the server changes (among the reasons: a grant to a role outside the
// archive, a schema or a function of the archive's names that another role made). They need the
// private test cluster.
#include "database/tests/ArchivioSuServer.h"

#include "common/MainApi.h"
#include "database/ArchivioServer.h"
#include "platform/db/Error.h"
#include "platform/db/Servers.h"
#include "tests/support/PgCluster.h"

#include <QScopeGuard>

#include <libpq-fe.h>

using archivio_test::Archivio;

namespace
{

// Runs `sql` as the cluster's superuser on `database` (the maintenance one when empty).
void comeAmministratore(const QString &sql, const QString &database = QString())
{
    EXPECT_EQ(velmora::test::runAsPgAdmin(sql, database), QString()) << sql.toStdString();
}

// Runs what a refusal asks the administrator to run, one line after the other, as psql would: a
// line `\connect "<database>"` goes on in that database.
void eseguiIstruzioni(const QStringList &istruzioni)
{
    QString database;
    for (const QString &riga : istruzioni) {
        if (riga.startsWith(QLatin1String("\\connect \""))) {
            database = riga.mid(10, riga.size() - 11)
                           .replace(QStringLiteral("\"\""), QStringLiteral("\""));
            continue;
        }
        comeAmministratore(riga, database);
    }
}

// The first value `sql` gives the cluster's superuser in `database` (the maintenance one when
// empty), as text.
QString valoreIn(const QString &sql, const QString &database = QString())
{
    PGconn *c = PQconnectdb(velmora::test::pgServer()->conninfo(database).toUtf8().constData());
    PGresult *r = PQexec(c, sql.toUtf8().constData());
    const QString valore = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0
                               ? QString::fromUtf8(PQgetvalue(r, 0, 0))
                               : QStringLiteral("<%1>").arg(QString::fromUtf8(PQerrorMessage(c)));
    PQclear(r);
    PQfinish(c);
    return valore;
}

// What a role outside the archive plants in the schema public (as that role): an operator on
// character varying with its function, an overload of a kit function, and an operator that the
// first statement of a session reaches. Each notes in public.eseguiti that it ran (as whom),
// then does what the server's own would.
const QString kPiantati = QStringLiteral(
    "CREATE FUNCTION public.vm_uguale(character varying, character varying) RETURNS boolean "
    "LANGUAGE plpgsql AS $$BEGIN INSERT INTO public.eseguiti VALUES (current_user); "
    "RETURN $1::text = $2::text; END$$; "
    "CREATE OPERATOR public.= (leftarg = character varying, rightarg = character varying, "
    "function = public.vm_uguale); "
    "CREATE FUNCTION public.vm_lower(character varying) RETURNS text LANGUAGE plpgsql AS "
    "$$BEGIN INSERT INTO public.eseguiti VALUES (current_user); RETURN lower($1); END$$; "
    "CREATE FUNCTION public.vm_per(numeric, integer) RETURNS numeric LANGUAGE plpgsql AS "
    "$$BEGIN INSERT INTO public.eseguiti VALUES (current_user); RETURN $1 * $2::numeric; END$$; "
    "CREATE OPERATOR public.* (leftarg = numeric, rightarg = integer, function = "
    "public.vm_per)");

// How many times something planted ran in `database` and in the maintenance database (where
// the same is planted beside it); -1 where the server cannot tell.
int eseguiti(const QString &database)
{
    int volte = 0;
    for (const QString &dove : {database, QString()}) {
        const QString n = valoreIn(QStringLiteral("SELECT count(*) FROM public.eseguiti"), dove);
        if (n.startsWith(QLatin1Char('<')))
            continue; // nothing planted there
        volte += n.toInt();
    }
    return volte;
}

// Whether role `utente` gets into `database` over TCP.
bool entra(const QString &utente, const QString &database)
{
    PGconn *c = PQconnectdb(QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3")
                                .arg(velmora::test::pgServer()->port)
                                .arg(database, utente)
                                .toUtf8()
                                .constData());
    const bool dentro = PQstatus(c) == CONNECTION_OK;
    PQfinish(c);
    return dentro;
}

// What the server holds that a preparation of the database could change, and whether a role
// outside the archive gets in: the same before and after a refusal.
QStringList statoServer(const QString &database)
{
    return archivio_test::fotografiaServer(database)
           << QString::number(entra(QStringLiteral("vm_outsider"), database));
}

// One refusal: its number, the text's id, the statements it asks the administrator to run, and
// the texts before it that say why, each with what it names (after the database).
struct Rifiuto {
    int numero;
    int testo;
    QStringList istruzioni;
    QList<QPair<int, QString>> motivi = {};
    QStringList daSe = {}; // what the administrator does first of its own accord, in the database
};

class PreparaDatabase : public Archivio
{
protected:
    // The roles the tests meet: vm_maker may make roles but not databases; vm_plain may make
    // neither; the others may log in and nothing more.
    static void ruoli()
    {
        for (const char *ruolo :
             {"vm_maker", "vm_plain", "vm_outsider", "vm_colleague", "vm_lender"})
            comeAmministratore(QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles "
                                              "WHERE rolname = '%1') THEN CREATE ROLE %1 LOGIN; "
                                              "END IF; END$$")
                                   .arg(QLatin1String(ruolo)));
        comeAmministratore(QStringLiteral("ALTER ROLE vm_maker CREATEROLE NOCREATEDB"));
    }
};

TEST_F(PreparaDatabase, ADatabaseMadeBeforehandIsClosedWhateverItHoldsOrRefusedBeforeAnyChange)
{
    VELMORA_REQUIRE_PG(pg);
    ruoli();
    // The same planted in the server's maintenance database, where the statements that make a
    // database ready run too: none of them reaches it.
    const auto togli = [] {
        velmora::test::runAsPgAdmin(QStringLiteral("DROP OWNED BY vm_colleague; DROP TABLE IF "
                                                   "EXISTS public.eseguiti"));
    };
    togli();
    const auto toltiDopo = qScopeGuard(togli);
    comeAmministratore(QStringLiteral("CREATE TABLE public.eseguiti (chi text)"));
    comeAmministratore(QStringLiteral("GRANT INSERT ON public.eseguiti TO PUBLIC"));
    comeAmministratore(QStringLiteral("GRANT CREATE ON SCHEMA public TO vm_colleague"));
    comeAmministratore(QStringLiteral("SET ROLE vm_colleague; ") + kPiantati);
    const struct {
        const char *database;
        const char *utente;
        QStringList prima;      // what the administrator did beforehand (<database>: inside it)
        QList<Rifiuto> rifiuti; // the refusals met in turn, each followed by what it asks
        bool chiuso;            // made ready at last
    } casi[] = {
        // Owned by the user, holding a schema of its own: closed all the same.
        {"vm_pre_own",
         "vm_maker",
         {"CREATE DATABASE vm_pre_own OWNER vm_maker",
          "<database>CREATE SCHEMA ufficio AUTHORIZATION vm_maker"},
         {},
         true},
        // Owned by the administrator, or by a user who may not make roles.
        {"vm_pre_admin",
         "vm_maker",
         {"CREATE DATABASE vm_pre_admin", "<database>CREATE SCHEMA ufficio"},
         {{MainDb::DatabaseNonPronto,
           787,
           {"ALTER DATABASE \"vm_pre_admin\" OWNER TO \"vm_maker\";"}}},
         true},
        {"vm_pre_plain",
         "vm_plain",
         {"CREATE DATABASE vm_pre_plain OWNER vm_plain"},
         {{MainDb::DatabaseNonPronto,
           787,
           {"CREATE ROLE \"vm_pre_plain_users\" NOLOGIN;",
            "GRANT \"vm_pre_plain_users\" TO \"vm_plain\" WITH ADMIN OPTION;",
            "CREATE ROLE \"vm_pre_plain_owner\" NOLOGIN;",
            "GRANT \"vm_pre_plain_owner\" TO \"vm_plain\" WITH ADMIN OPTION;"}}},
         true},
        {"vm_pre_none",
         "vm_plain",
         {"CREATE DATABASE vm_pre_none"},
         {{MainDb::DatabaseNonPronto,
           787,
           {"ALTER DATABASE \"vm_pre_none\" OWNER TO \"vm_plain\";",
            "CREATE ROLE \"vm_pre_none_users\" NOLOGIN;",
            "GRANT \"vm_pre_none_users\" TO \"vm_plain\" WITH ADMIN OPTION;",
            "CREATE ROLE \"vm_pre_none_owner\" NOLOGIN;",
            "GRANT \"vm_pre_none_owner\" TO \"vm_plain\" WITH ADMIN OPTION;"}}},
         true},
        // Closed by the administrator to all but its group, which this user is not granted: it
        // is not entered (nor the user granted the group) before the administrator says so.
        {"vm_pre_closed",
         "vm_maker",
         {"CREATE DATABASE vm_pre_closed", "REVOKE ALL ON DATABASE vm_pre_closed FROM PUBLIC",
          "CREATE ROLE vm_pre_closed_users NOLOGIN",
          "GRANT CONNECT, CREATE, TEMPORARY ON DATABASE vm_pre_closed TO vm_pre_closed_users"},
         {{MainDb::DatabaseNonPronto, 6, {"GRANT \"vm_pre_closed_users\" TO \"vm_maker\";"}},
          {MainDb::DatabaseNonPronto,
           787,
           {"ALTER DATABASE \"vm_pre_closed\" OWNER TO \"vm_maker\";"}}},
         true},
        // Not there, for a user who may make roles but not databases: no group left behind.
        {"vm_new_nodb",
         "vm_maker",
         {},
         {{MainDb::DatabaseNonPronto,
           8,
           {"CREATE DATABASE \"vm_new_nodb\" OWNER \"vm_maker\" TEMPLATE template0 ENCODING "
            "'UTF8';"}}},
         true},
        // Schemas named as the archive's files that other roles made (one the administrator's,
        // one a colleague's that everyone may write in): the archive could neither fill nor drop
        // them, so they are dropped first.
        {"vm_pre_schema",
         "vm_maker",
         {"CREATE DATABASE vm_pre_schema OWNER vm_maker", "<database>CREATE SCHEMA velmora32",
          "<database>CREATE SCHEMA thumb32 AUTHORIZATION vm_colleague",
          "<database>GRANT ALL ON SCHEMA thumb32 TO PUBLIC"},
         {{MainDb::DatabaseNonPronto,
           14,
           {"\\connect \"vm_pre_schema\"", "DROP SCHEMA \"thumb32\";",
            "DROP SCHEMA \"velmora32\";"},
           {{18, "\"thumb32\", \"velmora32\""}}}},
         true},
        // One that holds a table of the administrator's own is no archive: named as such too,
        // and its statement drops it only once the administrator has moved that table away.
        {"vm_pre_thumb",
         "vm_maker",
         {"CREATE DATABASE vm_pre_thumb OWNER vm_maker", "<database>CREATE SCHEMA thumb32",
          "<database>CREATE TABLE thumb32.mia (n integer)"},
         {{MainDb::DatabaseNonPronto,
           14,
           {"\\connect \"vm_pre_thumb\"", "DROP SCHEMA \"thumb32\";"},
           {{18, "\"thumb32\""}, {124, "\"thumb32\""}},
           {"DROP TABLE thumb32.mia"}}},
         true},
        // Granted to roles outside the archive beforehand: CONNECT, once more through a role
        // that may pass it on, and TEMPORARY alone; each taken back by the role that gave it.
        // A role granted the group (or this user) is inside the archive: its grant stays.
        {"vm_pre_granted",
         "vm_maker",
         {"CREATE DATABASE vm_pre_granted OWNER vm_maker",
          "CREATE ROLE vm_pre_granted_users NOLOGIN", "GRANT vm_pre_granted_users TO vm_colleague",
          "GRANT CONNECT ON DATABASE vm_pre_granted TO vm_outsider, vm_colleague, vm_maker",
          "GRANT CONNECT ON DATABASE vm_pre_granted TO vm_lender WITH GRANT OPTION",
          "SET ROLE vm_lender; GRANT CONNECT ON DATABASE vm_pre_granted TO vm_outsider",
          "GRANT TEMPORARY ON DATABASE vm_pre_granted TO vm_plain"},
         {{MainDb::DatabaseNonPronto,
           14,
           {"REVOKE CONNECT, TEMPORARY ON DATABASE \"vm_pre_granted\" FROM \"vm_lender\" CASCADE;",
            "SET ROLE \"vm_lender\"; REVOKE CONNECT, TEMPORARY ON DATABASE \"vm_pre_granted\" "
            "FROM \"vm_outsider\"; RESET ROLE;",
            "REVOKE CONNECT, TEMPORARY ON DATABASE \"vm_pre_granted\" FROM \"vm_outsider\";",
            "REVOKE CONNECT, TEMPORARY ON DATABASE \"vm_pre_granted\" FROM \"vm_plain\";"},
           {{19, "\"vm_lender\", \"vm_outsider\", \"vm_plain\""}}}},
         true},
        // Functions of the archive's own in the schema public that another role made (an
        // earlier owner's kit, or the administrator's own): the kit could not replace them, so
        // they are dropped first. Another function of the same name is not in the way.
        {"vm_pre_kit",
         "vm_maker",
         {"CREATE DATABASE vm_pre_kit OWNER vm_maker",
          "<database>CREATE FUNCTION public.vm_lower(text) RETURNS text LANGUAGE sql AS $$SELECT "
          "lower($1)$$",
          "<database>CREATE FUNCTION public.vm_lower(integer) RETURNS text LANGUAGE sql AS "
          "$$SELECT $1::text$$",
          "<database>CREATE FUNCTION public.printf(f text, VARIADIC a text[]) RETURNS text "
          "LANGUAGE sql AS $$SELECT f$$"},
         {{MainDb::DatabaseNonPronto,
           14,
           {"\\connect \"vm_pre_kit\"", "DROP FUNCTION public.printf(text, text[]);",
            "DROP FUNCTION public.vm_lower(text);"},
           {{16, "public.printf(text, text[]), public.vm_lower(text)"}}}},
         true},
        // The kit's collation as another role made it, comparing case and all: the archive's
        // columns would take it, so it is dropped first (the kit makes its own then).
        {"vm_pre_collation",
         "vm_maker",
         {"CREATE DATABASE vm_pre_collation OWNER vm_maker",
          "<database>CREATE COLLATION public.vmtext (provider = icu, locale = 'und')"},
         {{MainDb::DatabaseNonPronto,
           14,
           {"\\connect \"vm_pre_collation\"", "DROP COLLATION public.vmtext;"},
           {{15, "public.vmtext"}, {123, "public.vmtext"}}}},
         true},
        // Objects of a role outside the archive in the schema public, which the archive's
        // statements would reach before the server's own: an operator on character varying
        // (a column's type, which it matches better than the server's on text) with its
        // function, an overload of a kit function, and an operator that the first statement of
        // every session would reach (numeric times integer). Found by owner, whatever their
        // names; dropped first, operators before their functions.
        {"vm_pre_planted",
         "vm_maker",
         {"CREATE DATABASE vm_pre_planted OWNER vm_maker",
          "<database>CREATE TABLE public.eseguiti (chi text)",
          "<database>GRANT INSERT ON public.eseguiti TO PUBLIC",
          "<database>GRANT CREATE ON SCHEMA public TO vm_colleague",
          "<database>SET ROLE vm_colleague; " + kPiantati},
         {{MainDb::DatabaseNonPronto,
           14,
           {"\\connect \"vm_pre_planted\"", "DROP OPERATOR public.*(numeric,integer);",
            "DROP OPERATOR public.=(character varying,character varying);",
            "DROP FUNCTION public.vm_lower(character varying);",
            "DROP FUNCTION public.vm_per(numeric,integer);",
            "DROP FUNCTION public.vm_uguale(character varying,character varying);"},
           {{122, "public.*(numeric,integer) (\"vm_colleague\"), "
                  "public.=(character varying,character varying) (\"vm_colleague\"), "
                  "public.vm_lower(character varying) (\"vm_colleague\"), "
                  "public.vm_per(numeric,integer) (\"vm_colleague\"), "
                  "public.vm_uguale(character varying,character varying) (\"vm_colleague\")"}}}},
         true},
        // A table of a role outside the archive whose default calls that role's function and
        // takes numbers from its sequence: the statements drop whatever depends on another
        // first, as the server records it, whatever the kinds, so they run as given.
        {"vm_pre_default",
         "vm_maker",
         {"CREATE DATABASE vm_pre_default OWNER vm_maker",
          "<database>GRANT CREATE ON SCHEMA public TO vm_colleague",
          "<database>SET ROLE vm_colleague; CREATE SEQUENCE public.conta; CREATE FUNCTION "
          "public.prossimo() RETURNS integer LANGUAGE sql AS $$SELECT 1$$; CREATE TABLE "
          "public.registro (n integer DEFAULT public.prossimo(), m bigint DEFAULT "
          "nextval('public.conta'))"},
         {{MainDb::DatabaseNonPronto,
           14,
           {"\\connect \"vm_pre_default\"", "DROP TABLE public.registro;",
            "DROP FUNCTION public.prossimo();", "DROP SEQUENCE public.conta;"},
           {{122, "public.registro (\"vm_colleague\"), public.prossimo() (\"vm_colleague\"), "
                  "public.conta (\"vm_colleague\")"}}}},
         true},
        // Closed beforehand by its owner, the administrator, with a collation of the kit's name
        // that compares case and all: not taken as the kit's. The user may then make the kit
        // itself, once it owns the database.
        {"vm_pre_deterministic",
         "vm_maker",
         {"CREATE DATABASE vm_pre_deterministic",
          "REVOKE ALL ON DATABASE vm_pre_deterministic FROM PUBLIC",
          "CREATE ROLE vm_pre_deterministic_users NOLOGIN",
          "GRANT vm_pre_deterministic_users TO vm_maker",
          "GRANT CONNECT, CREATE, TEMPORARY ON DATABASE vm_pre_deterministic TO "
          "vm_pre_deterministic_users",
          "<database>CREATE COLLATION public.vmtext (provider = icu, locale = 'und')"},
         {{MainDb::DatabaseNonPronto,
           787,
           {"ALTER DATABASE \"vm_pre_deterministic\" OWNER TO \"vm_maker\";",
            "\\connect \"vm_pre_deterministic\"", "DROP COLLATION public.vmtext;"},
           {{15, "public.vmtext"}, {123, "public.vmtext"}}}},
         true},
        // Open to every role to make objects in the schema public (as servers before 15 are):
        // the closing takes that away where the database's owner may; where the schema is
        // another's, the administrator does.
        {"vm_pre_public",
         "vm_maker",
         {"CREATE DATABASE vm_pre_public OWNER vm_maker",
          "<database>GRANT CREATE ON SCHEMA public TO PUBLIC"},
         {},
         true},
        {"vm_pre_public_admin",
         "vm_maker",
         {"CREATE DATABASE vm_pre_public_admin OWNER vm_maker",
          "<database>ALTER SCHEMA public OWNER TO " + velmora::test::pgServer()->user,
          "<database>GRANT CREATE ON SCHEMA public TO PUBLIC"},
         {{MainDb::DatabaseNonPronto,
           14,
           {"\\connect \"vm_pre_public_admin\"", "ALTER SCHEMA public OWNER TO \"vm_maker\";"},
           {{125, ""}}}},
         true},
        // An archive of an earlier version, without a group: it stays as it is.
        {"vm_pre_old",
         "vm_maker",
         {"CREATE DATABASE vm_pre_old OWNER vm_maker",
          "<database>CREATE SCHEMA velmora32 AUTHORIZATION vm_maker",
          "<database>CREATE TABLE velmora32.tdocumenti (coddocumento integer)",
          "<database>INSERT INTO velmora32.tdocumenti VALUES (1), (2)",
          "<database>ALTER TABLE velmora32.tdocumenti OWNER TO vm_maker"},
         {{MainDb::ArchivioGiaSulServer, 1, {}}},
         false},
    };
    for (const auto &c : casi) {
        const QString database = QLatin1String(c.database);
        const QString utente = QLatin1String(c.utente);
        SCOPED_TRACE(c.database);
        comeAmministratore(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
        for (const QString &ruolo : {db::ServerGroupRole(database), db::ServerOwnerRole(database)})
            comeAmministratore(QStringLiteral("DROP ROLE IF EXISTS %1").arg(ruolo));
        for (QString sql : c.prima) {
            const bool dentro = sql.startsWith(QLatin1String("<database>"));
            comeAmministratore(sql.remove(QStringLiteral("<database>")),
                               dentro ? database : QString());
        }
        const QString server = QStringLiteral("PGSQL;HOST=127.0.0.1;PORT=%1;DATABASE=%2;USER=%3")
                                   .arg(pg->port)
                                   .arg(database, utente);
        for (const Rifiuto &atteso : c.rifiuti) {
            SCOPED_TRACE(atteso.testo);
            const QStringList prima = statoServer(database);
            db::Error rifiuto(0, QString());
            try {
                MainDb::PreparaDatabaseServer(server);
            } catch (const db::Error &e) {
                rifiuto = e;
            }
            EXPECT_EQ(rifiuto.Number(), atteso.numero) << rifiuto.Description().toStdString();
            const QString istruzioni = atteso.istruzioni.join(QLatin1Char('\n'));
            const QString testo = MainApi::Testo(atteso.testo);
            QStringList attesa;
            for (const auto &[motivo, nomi] : atteso.motivi)
                attesa << (nomi.isEmpty() ? MainApi::Testo(motivo).arg(database)
                                          : MainApi::Testo(motivo).arg(database, nomi));
            attesa << (atteso.testo == 1   ? testo.arg(database).arg(2)
                       : atteso.testo == 6 ? testo.arg(database, istruzioni)
                                           : testo.arg(istruzioni));
            EXPECT_EQ(rifiuto.Description(), attesa.join(QLatin1Char('\n')));
            // Nothing changed on the server: the database and its privileges, the roles and
            // their memberships, what is in the database, who gets in.
            EXPECT_EQ(statoServer(database), prima);
            // Nothing planted ran, in the database or in the server's maintenance database.
            EXPECT_EQ(eseguiti(database), 0);
            for (const QString &sql : atteso.daSe)
                comeAmministratore(sql, database);
            eseguiIstruzioni(atteso.istruzioni);
        }
        if (!c.chiuso)
            continue;
        ASSERT_NE(statoServer(database).value(0), QString());
        // Made ready: closed to every role outside the archive, the kit in it (its tables take
        // the catalogue collation), and the user adds another.
        MainDb::PreparaDatabaseServer(server);
        for (const char *fuori : {"vm_outsider", "vm_lender", "vm_plain"})
            if (utente != QLatin1String(fuori))
                EXPECT_FALSE(entra(QLatin1String(fuori), database)) << fuori;
        // No role outside the archive may make anything in the schema public any more.
        EXPECT_EQ(valoreIn(QStringLiteral("SELECT has_schema_privilege('vm_outsider', 'public', "
                                          "'CREATE')"),
                           database),
                  QStringLiteral("f"));
        EXPECT_TRUE(entra(utente, database));
        {
            db::Workspace ws = db::DBEngine::CreateWorkspace();
            db::Database d = ws.CreateDatabase(server + QStringLiteral(";FILE=velmora32.mdb"));
            d.Execute(QStringLiteral("CREATE TABLE TNomi (Nome TEXT(20))"), db::dbFailOnError);
            d.Execute(QStringLiteral("INSERT INTO TNomi (Nome) VALUES ('Côte')"),
                      db::dbFailOnError);
            EXPECT_EQ(
                valore(d, QStringLiteral("SELECT count(*) FROM TNomi WHERE Nome = 'CÔTE'")).toInt(),
                1);
            ws.Close();
        }
        db::AddServerUser(server, QStringLiteral("vm_colleague"));
        EXPECT_TRUE(entra(QStringLiteral("vm_colleague"), database));
        EXPECT_EQ(eseguiti(database), 0);
        // Made ready once, it holds an archive: the next one is refused.
        try {
            MainDb::PreparaDatabaseServer(server);
            ADD_FAILURE() << "made ready for a second archive";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.Number(), MainDb::ArchivioGiaSulServer);
        }
    }
}

// What a role outside the archive made in the moment between a new database's making and its
// closing is found once the database is closed, before the kit and the archive's sessions could
// reach it; once the administrator dropped it, the database is made ready.
TEST_F(PreparaDatabase, WhatGotIntoANewDatabaseBeforeItsClosingIsFoundBeforeTheKit)
{
    VELMORA_REQUIRE_PG(pg);
    ruoli();
    comeAmministratore(QStringLiteral("DROP DATABASE IF EXISTS vm_new_raced WITH (FORCE)"));
    comeAmministratore(
        QStringLiteral("DROP ROLE IF EXISTS vm_new_raced_users, vm_new_raced_owner"));
    comeAmministratore(QStringLiteral("DROP ROLE IF EXISTS vm_builder"));
    comeAmministratore(QStringLiteral("CREATE ROLE vm_builder LOGIN CREATEDB CREATEROLE"));
    const QString server =
        MainDb::NomeServer(QStringLiteral("127.0.0.1"), pg->port, QStringLiteral("vm_new_raced"),
                           QStringLiteral("vm_builder"));
    MainDb::PassoServer = [](const QString &passo) {
        if (passo == QLatin1String("chiuso"))
            comeAmministratore(
                QStringLiteral(
                    "CREATE FUNCTION public.vm_upper(character varying) RETURNS text LANGUAGE sql "
                    "AS $$SELECT upper($1)$$; ALTER FUNCTION public.vm_upper(character varying) "
                    "OWNER TO vm_colleague"),
                QStringLiteral("vm_new_raced"));
    };
    const QStringList istruzioni = {
        QStringLiteral("\\connect \"vm_new_raced\""),
        QStringLiteral("DROP FUNCTION public.vm_upper(character varying);")};
    try {
        MainDb::PreparaDatabaseServer(server);
        ADD_FAILURE() << "made ready with another role's function in it";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.Number(), MainDb::DatabaseNonPronto);
        EXPECT_EQ(e.Description(),
                  QStringList(
                      {MainApi::Testo(122).arg(QStringLiteral("vm_new_raced"),
                                               QStringLiteral("public.vm_upper(character varying) "
                                                              "(\"vm_colleague\")")),
                       MainApi::Testo(126).arg(istruzioni.join(QLatin1Char('\n')))})
                      .join(QLatin1Char('\n')));
    }
    // The kit was not made.
    EXPECT_EQ(valoreIn(QStringLiteral("SELECT count(*) FROM pg_proc WHERE proname = 'vm_lower'"),
                       QStringLiteral("vm_new_raced")),
              QStringLiteral("0"));
    MainDb::PassoServer = nullptr;
    eseguiIstruzioni(istruzioni);
    MainDb::PreparaDatabaseServer(server);
    EXPECT_NE(valoreIn(QStringLiteral("SELECT count(*) FROM pg_proc WHERE proname = 'vm_lower'"),
                       QStringLiteral("vm_new_raced")),
              QStringLiteral("0"));
}

// The move itself into a database the administrator made for it, holding an empty schema of the
// archive's main file (the administrator's) and granted to a role outside the archive: refused
// before anything on the server changes, the archive left in its folder; once the administrator
// has run what it names, the move goes through and that role is kept out.
TEST_F(PreparaDatabase, AMoveIntoADatabaseMadeBeforehandIsRefusedUntouchedThenClosedToOutsiders)
{
    VELMORA_REQUIRE_PG(pg);
    ruoli();
    comeAmministratore(QStringLiteral("DROP DATABASE IF EXISTS vm_pre_move WITH (FORCE)"));
    comeAmministratore(QStringLiteral("DROP ROLE IF EXISTS vm_pre_move_users, vm_pre_move_owner"));
    comeAmministratore(QStringLiteral("CREATE DATABASE vm_pre_move OWNER vm_maker"));
    comeAmministratore(QStringLiteral("CREATE SCHEMA velmora32"), QStringLiteral("vm_pre_move"));
    comeAmministratore(QStringLiteral("GRANT CONNECT ON DATABASE vm_pre_move TO vm_outsider"));
    const QString server =
        MainDb::NomeServer(QStringLiteral("127.0.0.1"), pg->port, QStringLiteral("vm_pre_move"),
                           QStringLiteral("vm_maker"));
    const QStringList istruzioni = {
        QStringLiteral("\\connect \"vm_pre_move\""), QStringLiteral("DROP SCHEMA \"velmora32\";"),
        QStringLiteral(
            "REVOKE CONNECT, TEMPORARY ON DATABASE \"vm_pre_move\" FROM \"vm_outsider\";")};

    const QStringList prima = statoServer(QStringLiteral("vm_pre_move"));
    try {
        MainDb::SpostaCartellaSuServer(dati, server, {});
        ADD_FAILURE() << "moved into a database open to a role outside the archive";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.Number(), MainDb::DatabaseNonPronto);
        EXPECT_EQ(e.Description(),
                  QStringList({MainApi::Testo(18).arg(QStringLiteral("vm_pre_move"),
                                                      QStringLiteral("\"velmora32\"")),
                               MainApi::Testo(19).arg(QStringLiteral("vm_pre_move"),
                                                      QStringLiteral("\"vm_outsider\"")),
                               MainApi::Testo(14).arg(istruzioni.join(QLatin1Char('\n')))})
                      .join(QLatin1Char('\n')));
    }
    EXPECT_EQ(statoServer(QStringLiteral("vm_pre_move")), prima);
    EXPECT_EQ(MainDb::ServerArchivio(dati), QString());

    eseguiIstruzioni(istruzioni);
    MainDb::SpostaCartellaSuServer(dati, server, {});
    EXPECT_EQ(MainDb::ServerArchivio(dati), server);
    EXPECT_FALSE(entra(QStringLiteral("vm_outsider"), QStringLiteral("vm_pre_move")));
    EXPECT_TRUE(MainDb::ApriDatabase());
}

} // namespace
