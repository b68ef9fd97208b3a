// The archive's database on a server made ready for an archive: closed to every role outside the
// archive whatever else it holds, or refused, with what the server's administrator runs first,
// before anything on the server changes. They need the private test cluster.
#include "database/tests/ArchivioFixture.h"

#include "common/MainApi.h"
#include "database/ArchivioServer.h"
#include "platform/db/Error.h"
#include "platform/db/Servers.h"
#include "tests/support/PgCluster.h"

#include <libpq-fe.h>

using archivio_test::Archivio;

namespace
{

// Runs `sql` as the cluster's superuser on `database` (the maintenance one when empty).
void comeAmministratore(const QString &sql, const QString &database = QString())
{
    EXPECT_EQ(velmora::test::runAsPgAdmin(sql, database), QString()) << sql.toStdString();
}

// The first value `sql` gives the cluster's superuser, as text.
QString valoreAmministratore(const QString &sql)
{
    PGconn *c = PQconnectdb(velmora::test::pgServer()->conninfo().toUtf8().constData());
    PGresult *r = PQexec(c, sql.toUtf8().constData());
    const QString valore = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0
                               ? QString::fromUtf8(PQgetvalue(r, 0, 0))
                               : QStringLiteral("<%1>").arg(QString::fromUtf8(PQerrorMessage(c)));
    PQclear(r);
    PQfinish(c);
    return valore;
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

// What the server holds of the database and its group, and who gets in: the same before and after
// a refusal.
QStringList statoServer(const QString &database, const QString &utente)
{
    const QString gruppo = db::ServerGroupRole(database);
    return {
        valoreAmministratore(
            QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = '%1'").arg(database)),
        valoreAmministratore(
            QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = '%1'").arg(gruppo)),
        valoreAmministratore(QStringLiteral("SELECT count(*) FROM pg_auth_members m JOIN "
                                            "pg_roles g ON g.oid = m.roleid JOIN pg_roles u "
                                            "ON u.oid = m.member WHERE g.rolname = '%1' AND "
                                            "u.rolname = '%2'")
                                 .arg(gruppo, utente)),
        QString::number(entra(QStringLiteral("vm_outsider"), database))};
}

// One refusal: its number, the text's id, and the statements it asks the administrator to run.
struct Rifiuto {
    int numero;
    int testo;
    QStringList istruzioni;
};

class PreparaDatabase : public Archivio
{
};

TEST_F(PreparaDatabase, ADatabaseMadeBeforehandIsClosedWhateverItHoldsOrRefusedBeforeAnyChange)
{
    VELMORA_REQUIRE_PG(pg);
    // vm_maker may make roles but not databases; vm_plain may make neither.
    for (const char *ruolo : {"vm_maker", "vm_plain", "vm_outsider", "vm_colleague"})
        comeAmministratore(QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles "
                                          "WHERE rolname = '%1') THEN CREATE ROLE %1 LOGIN; "
                                          "END IF; END$$")
                               .arg(QLatin1String(ruolo)));
    comeAmministratore(QStringLiteral("ALTER ROLE vm_maker CREATEROLE NOCREATEDB"));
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
            "GRANT \"vm_pre_plain_users\" TO \"vm_plain\" WITH ADMIN OPTION;"}}},
         true},
        {"vm_pre_none",
         "vm_plain",
         {"CREATE DATABASE vm_pre_none"},
         {{MainDb::DatabaseNonPronto,
           787,
           {"ALTER DATABASE \"vm_pre_none\" OWNER TO \"vm_plain\";",
            "CREATE ROLE \"vm_pre_none_users\" NOLOGIN;",
            "GRANT \"vm_pre_none_users\" TO \"vm_plain\" WITH ADMIN OPTION;"}}},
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
        comeAmministratore(
            QStringLiteral("DROP ROLE IF EXISTS %1").arg(db::ServerGroupRole(database)));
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
            const QStringList prima = statoServer(database, utente);
            db::Error rifiuto(0, QString());
            try {
                MainDb::PreparaDatabaseServer(server);
            } catch (const db::Error &e) {
                rifiuto = e;
            }
            EXPECT_EQ(rifiuto.Number(), atteso.numero) << rifiuto.Description().toStdString();
            const QString istruzioni = atteso.istruzioni.join(QLatin1Char('\n'));
            const QString testo = MainApi::Testo(atteso.testo);
            EXPECT_EQ(rifiuto.Description(), atteso.testo == 1   ? testo.arg(database).arg(2)
                                             : atteso.testo == 6 ? testo.arg(database, istruzioni)
                                                                 : testo.arg(istruzioni));
            // Nothing changed on the server: the database, its group, the user's grant, who
            // gets in.
            EXPECT_EQ(statoServer(database, utente), prima);
            for (const QString &sql : atteso.istruzioni)
                comeAmministratore(sql);
        }
        if (!c.chiuso)
            continue;
        ASSERT_EQ(statoServer(database, utente).value(0), QStringLiteral("1"));
        // Made ready: closed to every role outside the archive, the kit in it (its tables take
        // the catalogue collation), and the user adds another.
        MainDb::PreparaDatabaseServer(server);
        EXPECT_FALSE(entra(QStringLiteral("vm_outsider"), database));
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
        // Made ready once, it holds an archive: the next one is refused.
        try {
            MainDb::PreparaDatabaseServer(server);
            ADD_FAILURE() << "made ready for a second archive";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.Number(), MainDb::ArchivioGiaSulServer);
        }
    }
}

} // namespace
