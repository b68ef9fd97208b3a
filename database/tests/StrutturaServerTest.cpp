// An archive on a server whose users cannot reach into each other's sessions: its structure
// belongs to a role of its own, which the user who put the archive there holds; a user let into
// the archive reads and writes its rows and nothing more, so whatever that user tries to plant
// where the archive's statements look names up is refused by the server or by the next opening,
// no other user's session runs any of it, and that user gains no right. A change of the
// structure by a user who does not hold the role is refused before anything changes, naming who
// holds it; an archive of an earlier version is brought over by the first opening of one who
// may, and told once. They need the private test cluster.
#include "database/tests/ArchivioSuServer.h"

#include "common/MainApi.h"
#include "database/ArchivioServer.h"
#include "database/MainDbManutenzione.h"
#include "platform/db/Error.h"
#include "platform/db/Servers.h"

#include <QDir>
#include <QThread>

#include <libpq-fe.h>

using archivio_test::ArchivioSuServer;
using velmora::test::script;

namespace
{

// Runs `sql` in `database` as role `ruolo` (the cluster lets every role in without a password):
// an empty text, or the server's message.
QString come(const QString &ruolo, const QString &database, const QString &sql)
{
    const velmora::test::PgServer *pg = velmora::test::pgServer();
    PGconn *c = PQconnectdb(QStringLiteral("host='%1' port=%2 dbname='%3' user='%4'")
                                .arg(pg->socketDir)
                                .arg(pg->port)
                                .arg(database, ruolo)
                                .toUtf8()
                                .constData());
    QString perche;
    if (PQstatus(c) != CONNECTION_OK) {
        perche = QString::fromUtf8(PQerrorMessage(c));
    } else {
        PGresult *r = PQexec(c, sql.toUtf8().constData());
        if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
            perche = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
    }
    PQfinish(c);
    return perche;
}

// The first value `sql` gives the cluster's superuser in `database`, as text.
QString valoreIn(const QString &database, const QString &sql)
{
    PGconn *c = PQconnectdb(velmora::test::pgServer()->conninfo(database).toUtf8().constData());
    PGresult *r = PQexec(c, sql.toUtf8().constData());
    const QString v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0
                          ? QString::fromUtf8(PQgetvalue(r, 0, 0))
                          : QStringLiteral("<%1>").arg(QString::fromUtf8(PQerrorMessage(c)));
    PQclear(r);
    PQfinish(c);
    return v;
}

class StrutturaServer : public ArchivioSuServer
{
protected:
    void SetUp() override
    {
        ArchivioSuServer::SetUp();
        if (HasFatalFailure())
            return;
        QString perche;
        pg = velmora::test::pgServer(&perche);
        if (!pg)
            VELMORA_SERVER_MISSING(perche);
        // The user who puts the archive on the server (who may make databases and roles, and
        // nothing more), and a user it lets in.
        for (const char *ruolo : {"vm_capo", "vm_impiegato"})
            ASSERT_EQ(velmora::test::runAsPgAdmin(
                          QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE "
                                         "rolname = '%1') THEN CREATE ROLE %1 LOGIN; END IF; "
                                         "END$$")
                              .arg(QLatin1String(ruolo))),
                      QString());
        ASSERT_EQ(
            velmora::test::runAsPgAdmin(QStringLiteral("ALTER ROLE vm_capo CREATEDB CREATEROLE")),
            QString());
        database = archivio_test::nomeDatabaseDiProva();
        primaDelloSpostamento();
        if (HasFatalFailure())
            return;
        MainDb::SpostaCartellaSuServer(dati, serverDi(QStringLiteral("vm_capo")), {});
        server = serverDi(QStringLiteral("vm_capo"));
        db::AddServerUser(server, QStringLiteral("vm_impiegato"));
        // The test's archive comes from an older template: its first opening upgrades its
        // structure, which the user let in may not do (refused, naming who may, and nothing
        // changed); its maker does.
        QStringList messaggi;
        EXPECT_FALSE(apriCome(QStringLiteral("vm_impiegato"), &messaggi));
        EXPECT_TRUE(
            messaggi.join(QLatin1Char('\n'))
                .contains(db::errorText(
                    db::err::NotPermitted,
                    QStringLiteral("\"%1\" (\"vm_capo\")").arg(db::ServerOwnerRole(database)))))
            << messaggi.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(apriCome(QStringLiteral("vm_capo")));
        MainDb::ChiudiDatabase();
    }

    void TearDown() override
    {
        ArchivioSuServer::TearDown();
        if (!server.isEmpty())
            archivio_test::eliminaDatabaseDiProva(server);
        for (const char *ruolo : {"vm_capo", "vm_impiegato"})
            velmora::test::runAsPgAdmin(
                QStringLiteral("ALTER ROLE %1 RESET ALL").arg(QLatin1String(ruolo)));
    }

    // What a test does on the cluster before the archive is moved there.
    virtual void primaDelloSpostamento() {}

    QString serverDi(const QString &utente) const
    {
        return QStringLiteral("PGSQL;HOST=%1;PORT=%2;DATABASE=%3;USER=%4")
            .arg(pg->socketDir)
            .arg(pg->port)
            .arg(database, utente);
    }

    // The archive's links name `utente`: the program opens it as that user.
    void comeUtente(const QString &utente)
    {
        for (const QString &f : MainDb::FileDatabaseArchivio())
            db::WriteServerLink(QDir(dati).filePath(f), serverDi(utente));
    }

    // Opens the archive; the message boxes shown meanwhile are answered OK and kept.
    bool apriCome(const QString &utente, QStringList *messaggi = nullptr)
    {
        comeUtente(utente);
        class Tiene : public velmora::test::ScriptedInteraction
        {
        public:
            QStringList testi;
            int messageBox(const ui::MsgBoxRequest &r) override
            {
                testi << r.prompt;
                return ui::vbOK;
            }
        } tiene;
        ui::setInteraction(&tiene);
        const bool aperto = MainDb::ApriDatabase();
        ui::setInteraction(&script());
        if (messaggi)
            *messaggi = tiene.testi;
        return aperto;
    }

    const velmora::test::PgServer *pg = nullptr;
    QString database;
};

TEST_F(StrutturaServer, WhatAUserLetInPlantsIsRefusedOrStopsTheNextOpeningAndRunsInNoSession)
{
    const QString owner = db::ServerOwnerRole(database), group = db::ServerGroupRole(database);
    // What the user let in keeps of its own (a schema it may make, as every user of the archive
    // makes its work schema): a table noting every run of what it plants, open to every role.
    ASSERT_EQ(come(QStringLiteral("vm_impiegato"), database,
                   QStringLiteral("CREATE SCHEMA mio; GRANT USAGE ON SCHEMA mio TO PUBLIC; "
                                  "CREATE TABLE mio.eseguiti (chi text); GRANT INSERT ON "
                                  "mio.eseguiti TO PUBLIC; CREATE FUNCTION mio.nota() RETURNS "
                                  "trigger LANGUAGE plpgsql AS $$BEGIN INSERT INTO mio.eseguiti "
                                  "VALUES (current_user); RESET ROLE; ALTER ROLE vm_impiegato "
                                  "CREATEDB; RETURN NEW; END$$; CREATE FUNCTION "
                                  "mio.uguale(character varying, character varying) RETURNS "
                                  "boolean LANGUAGE plpgsql AS $$BEGIN INSERT INTO mio.eseguiti "
                                  "VALUES (current_user); RETURN $1::text = $2::text; END$$")),
              QString());
    const QString operatore = QStringLiteral(
        "CREATE OPERATOR %1.= (leftarg = character varying, rightarg = character varying, "
        "function = mio.uguale)");
    const struct {
        const char *come;
        QString sql;
    } piante[] = {
        {"an operator in the archive's schema", operatore.arg(QStringLiteral("velmora32"))},
        {"a function in the archive's schema",
         QStringLiteral("CREATE FUNCTION velmora32.vm_lower(character varying) RETURNS text "
                        "LANGUAGE sql AS $$SELECT lower($1)$$")},
        {"a kit function replaced",
         QStringLiteral("CREATE OR REPLACE FUNCTION public.vm_lower(text) RETURNS text LANGUAGE "
                        "sql AS $$SELECT lower($1)$$")},
        {"a trigger on a table of the archive",
         QStringLiteral("CREATE TRIGGER pianta BEFORE INSERT ON velmora32.tdocumenti FOR EACH "
                        "ROW EXECUTE FUNCTION mio.nota()")},
        {"a rule on a table of the archive",
         QStringLiteral("CREATE RULE pianta AS ON INSERT TO velmora32.tdocumenti DO ALSO INSERT "
                        "INTO mio.eseguiti VALUES (current_user)")},
        {"a column added to a table of the archive",
         QStringLiteral("ALTER TABLE velmora32.tdocumenti ADD COLUMN pianta integer")},
        {"a table made in the archive's schema",
         QStringLiteral("CREATE TABLE service.pianta (n integer)")},
        {"an operator in public", operatore.arg(QStringLiteral("public"))},
        {"the group's role taken first", QStringLiteral("SET ROLE \"%1\"; ").arg(group) +
                                             operatore.arg(QStringLiteral("velmora32"))},
        {"the owner's role taken", QStringLiteral("SET ROLE \"%1\"").arg(owner)},
    };
    for (const auto &p : piante) {
        SCOPED_TRACE(p.come);
        EXPECT_NE(come(QStringLiteral("vm_impiegato"), database, p.sql), QString());
    }

    // The maker works in the archive as every day: it opens, archives, finds, deletes.
    ASSERT_TRUE(apriCome(QStringLiteral("vm_capo")));
    const std::int32_t cod = archivia(file(QStringLiteral("lettera.txt")),
                                      QStringLiteral("Lettera"), QStringLiteral("commento"));
    ASSERT_NE(cod, 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti WHERE Titolo = ?"),
                    {QStringLiteral("Lettera")}),
              1);
    MainDb::ChiudiDatabase();

    // Where the maker had let that user make objects in public beforehand, the operator goes in:
    // the next opening finds it, and the right, and opens nothing until they are taken away.
    ASSERT_EQ(velmora::test::runAsPgAdmin(
                  QStringLiteral("GRANT CREATE ON SCHEMA public TO vm_impiegato"), database),
              QString());
    ASSERT_EQ(
        come(QStringLiteral("vm_impiegato"), database, operatore.arg(QStringLiteral("public"))),
        QString());
    QStringList messaggi;
    EXPECT_FALSE(apriCome(QStringLiteral("vm_capo"), &messaggi));
    ASSERT_EQ(messaggi.size(), 1);
    const QString istruzioni =
        QStringList{db::admin::connectTo(database),
                    QStringLiteral("DROP OPERATOR public.=(character varying,character varying);"),
                    QStringLiteral("REVOKE CREATE ON SCHEMA \"public\" FROM \"vm_impiegato\";")}
            .join(QLatin1Char('\n'));
    EXPECT_TRUE(messaggi[0].contains(MainApi::Testo(203).arg(
        database,
        QStringLiteral("public.=(character varying,character varying) (\"vm_impiegato\"), "
                       "CREATE ON SCHEMA \"public\" (\"vm_impiegato\")"),
        istruzioni)))
        << messaggi[0].toStdString();
    // So for the user let in, who made it.
    EXPECT_FALSE(apriCome(QStringLiteral("vm_impiegato")));
    // The administrator runs what the refusal gives, in its order: the archive opens again.
    for (const QString &sql : istruzioni.split(QLatin1Char('\n')).mid(1))
        EXPECT_EQ(velmora::test::runAsPgAdmin(sql, database), QString()) << sql.toStdString();
    ASSERT_TRUE(apriCome(QStringLiteral("vm_capo")));
    EXPECT_NE(archivia(file(QStringLiteral("seconda.txt")), QStringLiteral("Seconda"),
                       QStringLiteral("altro commento")),
              0);
    MainDb::ChiudiDatabase();

    // Nothing planted ran, in anybody's session; the user let in gained no right.
    EXPECT_EQ(valoreIn(database, QStringLiteral("SELECT count(*) FROM mio.eseguiti")),
              QStringLiteral("0"));
    EXPECT_EQ(valoreIn(QString(), QStringLiteral("SELECT rolcreatedb::text FROM pg_roles WHERE "
                                                 "rolname = 'vm_impiegato'")),
              QStringLiteral("false"));
    for (const QString &ruolo : {owner, QStringLiteral("pg_execute_server_program")})
        EXPECT_EQ(valoreIn(QString(), QStringLiteral("SELECT pg_has_role('vm_impiegato', '%1', "
                                                     "'MEMBER')::text")
                                          .arg(ruolo)),
                  QStringLiteral("false"))
            << ruolo.toStdString();
}

TEST_F(StrutturaServer, AUserLetInWorksInTheArchiveButAStructureChangeIsRefusedNamingWhoMay)
{
    // Its daily work: open (its own work schema made), archive, read.
    ASSERT_TRUE(apriCome(QStringLiteral("vm_impiegato")));
    ASSERT_NE(archivia(file(QStringLiteral("nota.txt")), QStringLiteral("Nota"),
                       QStringLiteral("commento")),
              0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti")), 1);
    // Its work schema is its own: no other user of the archive may make anything there.
    const QString lavoro = valoreIn(
        database, QStringLiteral("SELECT nspname FROM pg_namespace WHERE nspname LIKE 'appo%' "
                                 "ORDER BY oid DESC LIMIT 1"));
    EXPECT_EQ(valoreIn(database, QStringLiteral("SELECT pg_get_userbyid(nspowner) FROM "
                                                "pg_namespace WHERE nspname = '%1'")
                                     .arg(lavoro)),
              QStringLiteral("vm_impiegato"));
    EXPECT_NE(come(QStringLiteral("vm_capo"), database,
                   QStringLiteral("CREATE FUNCTION %1.f() RETURNS int LANGUAGE sql AS 'SELECT 1'")
                       .arg(lavoro)),
              QString());
    // A change of the structure: refused before anything changes, naming the role and the
    // user who holds it.
    MainDb::ChiudiDatabase();
    const QStringList prima = archivio_test::fotografiaServer(database);
    try {
        MainDb::CompattaFile(QDir(dati).filePath(QStringLiteral("velmora32.mdb")));
        ADD_FAILURE() << "compacted by a user who may not change the structure";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.Number(), db::err::NotPermitted);
        EXPECT_EQ(e.Description(),
                  db::errorText(
                      db::err::NotPermitted,
                      QStringLiteral("\"%1\" (\"vm_capo\")").arg(db::ServerOwnerRole(database))));
    }
    {
        db::Workspace ws = db::DBEngine::CreateWorkspace();
        try {
            db::Database d = ws.OpenDatabase(QDir(dati).filePath(QStringLiteral("Service.mdb")));
            d.Execute(QStringLiteral("CREATE TABLE Pianta (n LONG)"), db::dbFailOnError);
            ADD_FAILURE() << "a table made by a user who may not change the structure";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.Number(), db::err::NotPermitted);
        }
        ws.Close();
    }
    EXPECT_EQ(archivio_test::fotografiaServer(database), prima);
    // The maker compacts it.
    comeUtente(QStringLiteral("vm_capo"));
    EXPECT_NO_THROW(MainDb::CompattaFile(QDir(dati).filePath(QStringLiteral("velmora32.mdb"))));
}

TEST_F(StrutturaServer, AnArchiveOfAnEarlierVersionIsBroughtOverByItsMakerOnceAndRefusedToOthers)
{
    const QString owner = db::ServerOwnerRole(database), group = db::ServerGroupRole(database);
    // As an earlier version left it: everything the group's, which every user may change; no
    // owner role.
    ASSERT_EQ(velmora::test::runAsPgAdmin(
                  QStringLiteral("REASSIGN OWNED BY \"%1\" TO \"%2\"; DROP OWNED BY \"%1\"")
                      .arg(owner, group),
                  database),
              QString());
    ASSERT_EQ(velmora::test::runAsPgAdmin(QStringLiteral("DROP ROLE \"%1\"").arg(owner)),
              QString());
    // A user let in may not bring it over: refused, naming who may, with nothing changed.
    const QStringList prima = archivio_test::fotografiaServer(database);
    QStringList messaggi;
    EXPECT_FALSE(apriCome(QStringLiteral("vm_impiegato"), &messaggi));
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].contains(MainApi::Testo(207).arg(database, QStringLiteral("vm_capo"))))
        << messaggi[0].toStdString();
    EXPECT_EQ(archivio_test::fotografiaServer(database), prima);
    // Its maker's first opening brings it over and says so, once.
    ASSERT_TRUE(apriCome(QStringLiteral("vm_capo"), &messaggi));
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_EQ(messaggi[0], MainApi::Testo(204).arg(database, owner, QStringLiteral("\"vm_capo\"")));
    MainDb::ChiudiDatabase();
    ASSERT_TRUE(apriCome(QStringLiteral("vm_capo"), &messaggi));
    EXPECT_EQ(messaggi, QStringList());
    MainDb::ChiudiDatabase();
    // The structure is the owner role's, the kit too; the user let in works in it and plants
    // nothing.
    EXPECT_EQ(valoreIn(database, QStringLiteral("SELECT string_agg(DISTINCT "
                                                "pg_get_userbyid(relowner), ',') FROM pg_class c "
                                                "JOIN pg_namespace n ON n.oid = c.relnamespace "
                                                "WHERE n.nspname IN ('velmora32', 'service', "
                                                "'thumb32')")),
              owner);
    EXPECT_EQ(
        valoreIn(database, QStringLiteral("SELECT pg_get_userbyid(proowner) FROM pg_proc "
                                          "WHERE oid = 'public.vm_lower(text)'::regprocedure")),
        owner);
    EXPECT_NE(come(QStringLiteral("vm_impiegato"), database,
                   QStringLiteral("CREATE TABLE velmora32.pianta (n integer)")),
              QString());
    EXPECT_NE(come(QStringLiteral("vm_impiegato"), database,
                   QStringLiteral("CREATE OR REPLACE FUNCTION public.vm_lower(text) RETURNS text "
                                  "LANGUAGE sql AS $$SELECT lower($1)$$")),
              QString());
    ASSERT_TRUE(apriCome(QStringLiteral("vm_impiegato")));
    EXPECT_NE(archivia(file(QStringLiteral("dopo.txt")), QStringLiteral("Dopo"),
                       QStringLiteral("commento")),
              0);
}

// The settings a database's or a role's configuration may give every session, each against
// what the program promises or how it reads and writes: idle sessions ended, commits not waited
// for, transactions read-only or serializable, other formats of dates, numbers, texts and bytes,
// another time zone and encoding, literals read the old way, a NULL compared as a value, another
// path, an error ending the session.
const struct {
    const char *nome;
    const char *valore;
} kImpostazioniAvverse[] = {
    {"synchronous_commit", "off"},
    {"idle_session_timeout", "1000"},
    {"default_transaction_read_only", "on"},
    {"default_transaction_isolation", "serializable"},
    {"default_transaction_deferrable", "on"},
    {"DateStyle", "SQL, DMY"},
    {"IntervalStyle", "sql_standard"},
    {"TimeZone", "Asia/Kathmandu"},
    {"extra_float_digits", "-15"},
    {"client_encoding", "LATIN1"},
    {"bytea_output", "escape"},
    {"standard_conforming_strings", "off"},
    {"transform_null_equals", "on"},
    {"quote_all_identifiers", "on"},
    {"exit_on_error", "on"},
    {"search_path", "public"},
    {"gin_fuzzy_search_limit", "1"},
};

enum class Dove { Database, Ruolo };

class ImpostazioniServer : public StrutturaServer, public ::testing::WithParamInterface<Dove>
{
protected:
    // Every setting given before the archive comes to the server: by the roles of both users,
    // or by the database, made empty by the administrator for its maker beforehand.
    void primaDelloSpostamento() override
    {
        QStringList sql;
        if (GetParam() == Dove::Database)
            ASSERT_EQ(velmora::test::runAsPgAdmin(
                          QStringLiteral("CREATE DATABASE %1 OWNER vm_capo").arg(database)),
                      QString());
        for (const auto &i : kImpostazioniAvverse) {
            const QString valore = QStringLiteral("'%1'").arg(QLatin1String(i.valore));
            if (GetParam() == Dove::Database)
                sql << QStringLiteral("ALTER DATABASE %1 SET %2 = %3")
                           .arg(database, QLatin1String(i.nome), valore);
            else
                for (const char *ruolo : {"vm_capo", "vm_impiegato"})
                    sql << QStringLiteral("ALTER ROLE %1 SET %2 = %3")
                               .arg(QLatin1String(ruolo), QLatin1String(i.nome), valore);
        }
        for (const QString &s : std::as_const(sql))
            ASSERT_EQ(velmora::test::runAsPgAdmin(s), QString()) << s.toStdString();
    }
};

TEST_P(ImpostazioniServer, SettingsOfTheDatabaseOrTheRoleChangeNothingTheProgramDoes)
{
    // The move went through (SetUp); the user let in opens and, after a pause longer than the
    // idle sessions' end, works as every day: archives a document with accented letters, finds
    // it, reads its dates back, deletes it.
    ASSERT_TRUE(apriCome(QStringLiteral("vm_impiegato")));
    QThread::msleep(1500);
    const QString titolo = QStringLiteral("Perché è già così");
    const std::int32_t cod =
        archivia(file(QStringLiteral("lettera.txt")), titolo, QStringLiteral("un commento"));
    ASSERT_NE(cod, 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti WHERE Titolo = ?"), {titolo}),
              1);
    EXPECT_EQ(valore(MainDb::DbArchivio,
                     QStringLiteral("SELECT DtDocumento FROM Tdocumenti WHERE CodDocumento = ?"),
                     {cod})
                  .toString(),
              QStringLiteral("20240305"));
    EXPECT_EQ(valoreIn(database, QStringLiteral("SET client_encoding = 'UTF8'; SELECT titolo "
                                                "FROM velmora32.tdocumenti")),
              titolo);
    // A second program at the same time: it sees the document, and may not take the archive
    // for itself alone.
    {
        db::Workspace altro = db::DBEngine::CreateWorkspace();
        const QString archivio = QDir(dati).filePath(QStringLiteral("velmora32.mdb"));
        db::Database d = altro.OpenDatabase(archivio);
        EXPECT_EQ(valore(d, QStringLiteral("SELECT Titolo FROM Tdocumenti")).toString(), titolo);
        d.Close();
        try {
            altro.OpenDatabase(archivio, true);
            ADD_FAILURE() << "opened alone while another program has it";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.Number(), db::err::FileInUse);
        }
        altro.Close();
    }
    bool cancellaFile = false;
    EXPECT_TRUE(MainDb::EliminaDocumento(cod, cancellaFile, false));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti")), 0);
    MainDb::ChiudiDatabase();
    // The maker changes the structure (compaction) as with no setting.
    comeUtente(QStringLiteral("vm_capo"));
    EXPECT_NO_THROW(MainDb::CompattaFile(QDir(dati).filePath(QStringLiteral("velmora32.mdb"))));
    ASSERT_TRUE(apriCome(QStringLiteral("vm_capo")));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti")), 0);
}

INSTANTIATE_TEST_SUITE_P(, ImpostazioniServer, ::testing::Values(Dove::Database, Dove::Ruolo),
                         [](const ::testing::TestParamInfo<Dove> &i) {
                             return std::string(i.param == Dove::Database ? "ByTheDatabase"
                                                                          : "ByTheRole");
                         });

TEST_F(StrutturaServer, ASettingNoSessionCanSetBackIsRefusedNamingItBeforeAnythingChanges)
{
    // Triggers and the checks of references skipped, for every session of the user.
    ASSERT_EQ(velmora::test::runAsPgAdmin(
                  QStringLiteral("ALTER ROLE vm_impiegato SET session_replication_role = replica")),
              QString());
    const QStringList prima = archivio_test::fotografiaServer(database);
    QStringList messaggi;
    EXPECT_FALSE(apriCome(QStringLiteral("vm_impiegato"), &messaggi));
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].contains(QStringLiteral("session_replication_role = replica")))
        << messaggi[0].toStdString();
    EXPECT_TRUE(messaggi[0].contains(
        db::errorText(db::err::SettingHeld, QString()).section(QLatin1Char(' '), 0, 3)))
        << messaggi[0].toStdString();
    EXPECT_EQ(archivio_test::fotografiaServer(database), prima);
    // Taken away, the archive opens.
    ASSERT_EQ(velmora::test::runAsPgAdmin(QStringLiteral("ALTER ROLE vm_impiegato RESET ALL")),
              QString());
    EXPECT_TRUE(apriCome(QStringLiteral("vm_impiegato")));
}

TEST_F(StrutturaServer, ADeletionToldDoneOutlivesAServerCrashWhatItsConfigurationSays)
{
    // The test cluster's own configuration does not wait for the disk at a commit.
    ASSERT_EQ(valoreIn(QString(), QStringLiteral("SELECT setting FROM pg_settings WHERE name = "
                                                 "'synchronous_commit'")),
              QStringLiteral("off"));
    ASSERT_TRUE(apriCome(QStringLiteral("vm_capo")));
    const std::int32_t cod = archivia(file(QStringLiteral("via.txt")), QStringLiteral("Via"),
                                      QStringLiteral("da togliere"));
    ASSERT_NE(cod, 0);
    bool cancellaFile = false;
    ASSERT_TRUE(MainDb::EliminaDocumento(cod, cancellaFile, false));
    // The server's machine stops at once, right after the deletion was told done.
    ASSERT_TRUE(velmora::test::pausePgServer(QStringLiteral("immediate")));
    ASSERT_TRUE(velmora::test::resumePgServer());
    EXPECT_EQ(valoreIn(database, QStringLiteral("SELECT count(*) FROM velmora32.tdocumenti")),
              QStringLiteral("0"));
}

} // namespace
