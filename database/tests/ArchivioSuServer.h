// The test's archive on the private database cluster: the fixture's folder archive moved to a
// database of its own on the cluster, so that its folder holds server links in place of the
// database files. Tests that need it skip, saying why, where no cluster can run (and fail where the
// server tests must run).
//
// ArchivioSuMotore runs each test of a fixture derived from it on both engines (TEST_P, and
// ARCHIVIO_SU_ENTRAMBI(Fixture) once per fixture; the test names end in /Cartella and /Server):
// on the server the archive the fixture made is moved to a database of its own before the test
// starts, and that database is dropped after it. A fixture whose tests are about a folder
// archive's files themselves is instantiated with ARCHIVIO_SOLO_CARTELLA(Fixture), saying why.
#pragma once

#include "database/tests/ArchivioFixture.h"

#include "database/ArchivioServer.h"
#include "platform/db/Servers.h"
#include "tests/support/PgCluster.h"

#include <libpq-fe.h>

namespace archivio_test
{

// A name for a database of the test cluster that no other test of this process takes.
inline QString nomeDatabaseDiProva()
{
    static int progressivo = 0;
    return QStringLiteral("prova_%1").arg(++progressivo);
}

// The server name of a new database of the test cluster for one test (made ready for archives),
// or an empty text with the reason in `perche` where no cluster can run here.
inline QString databaseDiProva(QString *perche)
{
    const velmora::test::PgServer *pg = velmora::test::pgServer(perche);
    if (!pg)
        return QString();
    const QString server = QStringLiteral("PGSQL;HOST=%1;PORT=%2;DATABASE=%3;USER=%4")
                               .arg(pg->socketDir)
                               .arg(pg->port)
                               .arg(nomeDatabaseDiProva(), pg->user);
    MainDb::PreparaDatabaseServer(server);
    return server;
}

// Drops the test cluster's database that `server` names, cutting off any workspace a test left
// open, so that a whole run of the tests in one process does not pile up databases.
inline void eliminaDatabaseDiProva(const QString &server)
{
    const velmora::test::PgServer *pg = velmora::test::pgServer();
    const QString database =
        server.section(QStringLiteral("DATABASE="), 1).section(QLatin1Char(';'), 0, 0);
    if (!pg || database.isEmpty())
        return;
    PGconn *c = PQconnectdb(pg->conninfo().toUtf8().constData());
    if (PQstatus(c) == CONNECTION_OK) {
        const QByteArray sql = "DROP DATABASE IF EXISTS \"" + database.toUtf8() + "\" WITH (FORCE)";
        PQclear(PQexec(c, sql.constData()));
        // ... and its roles, which no other database uses.
        for (const QString &ruolo :
             {db::ServerGroupRole(database), db::ServerOwnerRole(database)}) {
            const QByteArray sql = "DROP ROLE IF EXISTS \"" + ruolo.toUtf8() + "\"";
            PQclear(PQexec(c, sql.constData()));
        }
    }
    PQfinish(c);
}

// What the test cluster holds that a preparation of the database `database` could change, as
// lines to compare before and after a refusal: the database (its owner and list of privileges),
// the cluster's roles (with what they may do) and their memberships, and inside the database its
// schemas, tables, collations and functions, each with its owner and privileges.
inline QStringList fotografiaServer(const QString &database)
{
    const velmora::test::PgServer *pg = velmora::test::pgServer();
    if (!pg)
        return {QStringLiteral("no cluster")};
    // Each query gives one text: its rows, one a line, in a fixed order.
    const auto leggi = [&](const QString &dove, const QStringList &domande) {
        QStringList righe;
        PGconn *c = PQconnectdb(pg->conninfo(dove).toUtf8().constData());
        const QByteArray nome = database.toUtf8();
        const char *valori[] = {nome.constData()};
        for (const QString &domanda : domande) {
            PGresult *r = PQexecParams(c, domanda.toUtf8().constData(),
                                       domanda.contains(QLatin1String("$1")) ? 1 : 0, nullptr,
                                       valori, nullptr, nullptr, 0);
            QString testo = PQresultStatus(r) == PGRES_TUPLES_OK
                                ? QString()
                                : QStringLiteral("<%1>").arg(QString::fromUtf8(PQerrorMessage(c)));
            for (int i = 0; i < PQntuples(r); ++i)
                testo += QString::fromUtf8(PQgetvalue(r, i, 0)) + QLatin1Char('\n');
            righe << testo;
            PQclear(r);
        }
        PQfinish(c);
        return righe;
    };
    QStringList foto = leggi(
        QString(),
        {QStringLiteral("SELECT format('%s %s', pg_get_userbyid(datdba), datacl) FROM pg_database "
                        "WHERE datname = $1"),
         QStringLiteral("SELECT format('%s super=%s createrole=%s createdb=%s login=%s', rolname, "
                        "rolsuper, rolcreaterole, rolcreatedb, rolcanlogin) FROM pg_roles WHERE "
                        "rolname !~ '^pg_' ORDER BY 1"),
         QStringLiteral("SELECT format('%s > %s admin=%s', pg_get_userbyid(roleid), "
                        "pg_get_userbyid(member), admin_option) FROM pg_auth_members ORDER BY 1")});
    if (foto.first().isEmpty())
        return foto; // no such database
    // Inside it: what is not the server's own.
    foto << leggi(
        database,
        {QStringLiteral("SELECT format('%s %s %s', nspname, pg_get_userbyid(nspowner), nspacl) "
                        "FROM pg_namespace WHERE nspname !~ '^pg_' AND nspname <> "
                        "'information_schema' ORDER BY 1"),
         QStringLiteral("SELECT format('%s.%s %s %s', n.nspname, c.relname, "
                        "pg_get_userbyid(c.relowner), c.relacl) FROM pg_class c JOIN "
                        "pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname !~ '^pg_' AND "
                        "n.nspname <> 'information_schema' ORDER BY 1"),
         QStringLiteral("SELECT format('%s.%s %s', n.nspname, c.collname, "
                        "pg_get_userbyid(c.collowner)) FROM pg_collation c JOIN pg_namespace n "
                        "ON n.oid = c.collnamespace WHERE n.nspname <> 'pg_catalog' ORDER BY 1"),
         QStringLiteral("SELECT format('%s.%s %s %s', n.nspname, p.oid::regprocedure, "
                        "pg_get_userbyid(p.proowner), p.proacl) FROM pg_proc p JOIN pg_namespace "
                        "n ON n.oid = p.pronamespace WHERE n.nspname NOT IN ('pg_catalog', "
                        "'information_schema') ORDER BY 1")});
    return foto;
}

// Makes the server of the archive `server` end the session that writes the counter of a kind in
// `tipi` (the kinds' letters, "P" for the keywords, "CAT" for folders, authors and types), as a
// server stopping at that moment does. Empty when done, else the server's refusal.
inline QString fermaAlContatore(const QString &server, const QString &tipi)
{
    const velmora::test::PgServer *pg = velmora::test::pgServer();
    if (!pg)
        return QStringLiteral("no cluster");
    const QString database =
        server.section(QStringLiteral("DATABASE="), 1).section(QLatin1Char(';'), 0, 0);
    QStringList lettere;
    for (const QChar c : tipi)
        lettere << QStringLiteral("'%1'").arg(c);
    const QByteArray sql =
        QStringLiteral(
            "CREATE FUNCTION public.vm_ferma_contatore() RETURNS trigger LANGUAGE plpgsql "
            "SECURITY DEFINER AS $$ BEGIN IF upper(NEW.tipo) IN (%1) THEN PERFORM "
            "pg_terminate_backend(pg_backend_pid()); END IF; RETURN NEW; END $$; "
            "DO $$ DECLARE t regclass; BEGIN SELECT c.oid INTO t FROM pg_class c WHERE "
            "lower(c.relname) = 'tprogressivi' AND c.relkind = 'r'; EXECUTE format('CREATE "
            "TRIGGER vm_ferma_contatore BEFORE INSERT OR UPDATE ON %s FOR EACH ROW EXECUTE "
            "FUNCTION public.vm_ferma_contatore()', t); END $$")
            .arg(lettere.join(QLatin1Char(',')))
            .toUtf8();
    PGconn *c = PQconnectdb(pg->conninfo(database).toUtf8().constData());
    PGresult *r = PQexec(c, sql.constData());
    const QString perche = PQresultStatus(r) == PGRES_COMMAND_OK
                               ? QString()
                               : QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    PQfinish(c);
    return perche;
}

class ArchivioSuServer : public Archivio
{
protected:
    // Moves the (closed) folder archive of the test to the cluster's database `database` and
    // sets `server`. Returns an empty text, or why the archive cannot be on a server here; with
    // `prova`, an archive that does not open there is such a reason too.
    QString portaSuServer(const QString &database, bool prova = true)
    {
        QString perche;
        const velmora::test::PgServer *pg = velmora::test::pgServer(&perche);
        if (!pg)
            return perche;
        server = QStringLiteral("PGSQL;HOST=%1;PORT=%2;DATABASE=%3;USER=%4")
                     .arg(pg->socketDir)
                     .arg(pg->port)
                     .arg(database.toLower(), pg->user);
        // The cluster runs: a move or an opening that fails there is the test's failure.
        try {
            MainDb::SpostaCartellaSuServer(dati, server, {}); // makes the database when missing
        } catch (const db::Error &e) {
            perche = QStringLiteral("the archive was not moved to the server: %1 %2")
                         .arg(e.Number())
                         .arg(e.Description());
            ADD_FAILURE() << qPrintable(perche);
            return perche;
        }
        if (!prova)
            return QString();
        // The archive must open on the server, as every test of it begins.
        Catturante messaggi;
        ui::setInteraction(&messaggi);
        const bool aperto = MainDb::ApriDatabase();
        ui::setInteraction(&script());
        MainDb::ChiudiDatabase();
        if (!aperto) {
            perche = QStringLiteral("the archive moved to the server does not open: ") +
                     messaggi.testi.join(QStringLiteral(" / "));
            ADD_FAILURE() << qPrintable(perche);
            return perche;
        }
        return QString();
    }

    QString server;

private:
    // Keeps every message and answers OK.
    class Catturante : public velmora::test::ScriptedInteraction
    {
    public:
        QStringList testi;
        int messageBox(const ui::MsgBoxRequest &request) override
        {
            testi << request.prompt;
            return ui::vbOK;
        }
    };
};

enum class Motore { Cartella, Server };

class ArchivioSuMotore : public ArchivioSuServer, public ::testing::WithParamInterface<Motore>
{
protected:
    void SetUp() override
    {
        ArchivioSuServer::SetUp();
        if (HasFatalFailure() || !suServer())
            return;
        const QString perche = portaSuServer(nomeDatabaseDiProva(), false);
        if (!perche.isEmpty())
            VELMORA_SERVER_MISSING(perche);
    }

    void TearDown() override
    {
        ArchivioSuServer::TearDown();
        if (!server.isEmpty())
            eliminaDatabaseDiProva(server);
    }

    bool suServer() const { return GetParam() == Motore::Server; }
};

inline std::string nomeMotore(const ::testing::TestParamInfo<Motore> &info)
{
    return info.param == Motore::Server ? "Server" : "Cartella";
}

} // namespace archivio_test

// Runs every test of `Fixture` (derived from ArchivioSuMotore) on a folder archive and on a
// server archive.
#define ARCHIVIO_SU_ENTRAMBI(Fixture)                                                              \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        , Fixture,                                                                                 \
        ::testing::Values(archivio_test::Motore::Cartella, archivio_test::Motore::Server),         \
        archivio_test::nomeMotore)

// Runs every test of `Fixture` on a folder archive alone: their subject is what only a folder
// archive has (say which beside the fixture).
#define ARCHIVIO_SOLO_CARTELLA(Fixture)                                                            \
    INSTANTIATE_TEST_SUITE_P(, Fixture, ::testing::Values(archivio_test::Motore::Cartella),        \
                             archivio_test::nomeMotore)

// Runs every test of `Fixture` on a server archive alone: their subject is what only a server
// archive has.
#define ARCHIVIO_SOLO_SERVER(Fixture)                                                              \
    INSTANTIATE_TEST_SUITE_P(, Fixture, ::testing::Values(archivio_test::Motore::Server),          \
                             archivio_test::nomeMotore)

// Puts the test's archive on the cluster (database `nome`); skips when it cannot run here.
#define ARCHIVIO_SU_SERVER(nome)                                                                   \
    do {                                                                                           \
        const QString perche = portaSuServer(QStringLiteral(nome));                                \
        if (!perche.isEmpty())                                                                     \
            VELMORA_SERVER_MISSING(perche);                                                        \
    } while (false)
