// The test support's private PostgreSQL cluster: it starts, takes connections over its socket and
// its port, and leaves nothing behind when stopped; a later call starts a fresh one. Where the
// server tests must run, a cluster that cannot start fails them.
#include "tests/support/PgCluster.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

#include <libpq-fe.h>

namespace
{

// The one value of `sql` on `conninfo`, or the connection's error text.
QString queryOne(const QString &conninfo, const char *sql)
{
    PGconn *c = PQconnectdb(conninfo.toUtf8().constData());
    QString out;
    if (PQstatus(c) != CONNECTION_OK) {
        out = QStringLiteral("error: ") + QString::fromUtf8(PQerrorMessage(c));
    } else {
        PGresult *r = PQexec(c, sql);
        out = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1
                  ? QString::fromUtf8(PQgetvalue(r, 0, 0))
                  : QStringLiteral("error: ") + QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
    }
    PQfinish(c);
    return out;
}

} // namespace

TEST(PgCluster, StartsTakesConnectionsAndIsGoneWhenStopped)
{
    VELMORA_REQUIRE_PG(server);
    const QString socketDir = server->socketDir;
    const QString viaSocket = server->conninfo();
    EXPECT_EQ(queryOne(viaSocket, "SELECT current_user"), QStringLiteral("velmora"));
    EXPECT_EQ(queryOne(viaSocket, "SELECT 6 * 7"), QStringLiteral("42"));
    const QString viaTcp =
        QStringLiteral("host=127.0.0.1 port=%1 user=velmora dbname=postgres").arg(server->port);
    EXPECT_EQ(queryOne(viaTcp, "SELECT inet_server_port()::text"), QString::number(server->port));
    // The server speaks UTF-8 and can make the nondeterministic collations the catalogue needs.
    EXPECT_EQ(queryOne(viaSocket, "SELECT pg_encoding_to_char(encoding) FROM pg_database "
                                  "WHERE datname = current_database()"),
              QStringLiteral("UTF8"));
    EXPECT_EQ(queryOne(viaSocket, "SELECT (count(*) > 0)::text FROM pg_collation "
                                  "WHERE collprovider = 'i'"),
              QStringLiteral("true"));

    velmora::test::stopPgServer();
    EXPECT_EQ(PQping(viaSocket.toUtf8().constData()), PQPING_NO_RESPONSE);
    EXPECT_FALSE(QDir(socketDir).exists());

    // Tests after this one still have a cluster.
    const velmora::test::PgServer *again = velmora::test::pgServer();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(queryOne(again->conninfo(), "SELECT 1"), QStringLiteral("1"));
}

namespace
{

// This test program run again for the test below, where the cluster's programs cannot be found:
// its exit status and what it printed.
struct Corsa {
    int status = -1;
    QString output;
};

Corsa withoutServerPrograms(bool required)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMORA_PG_PROBE"), QStringLiteral("1"));
    env.insert(QStringLiteral("VELMORA_PG_BINDIR"), QStringLiteral("/nonexistent"));
    env.remove(QStringLiteral("VELMORA_SERVER_TESTS"));
    if (required)
        env.insert(QStringLiteral("VELMORA_SERVER_TESTS"), QStringLiteral("required"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("/proc/self/exe"),
            {QStringLiteral(
                "--gtest_filter=PgCluster.ThatCannotStartFailsTheServerTestsWhereTheyMustRun")});
    Corsa c;
    if (p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit)
        c.status = p.exitCode();
    c.output = QString::fromLocal8Bit(p.readAll());
    return c;
}

} // namespace

TEST(PgCluster, ThatCannotStartFailsTheServerTestsWhereTheyMustRun)
{
    if (qEnvironmentVariableIsSet("VELMORA_PG_PROBE")) {
        // The run above: a test that needs the cluster.
        VELMORA_REQUIRE_PG(server);
        FAIL() << "a cluster started without its programs";
    }
    // A developer's run: skipped, saying why.
    const Corsa skipped = withoutServerPrograms(false);
    EXPECT_EQ(skipped.status, 0) << skipped.output.toStdString();
    EXPECT_TRUE(skipped.output.contains(QStringLiteral("[  SKIPPED ]")))
        << skipped.output.toStdString();
    EXPECT_TRUE(skipped.output.contains(QStringLiteral("not installed")))
        << skipped.output.toStdString();
    // Where the server tests must run (make test, CI): failed, saying why.
    const Corsa failed = withoutServerPrograms(true);
    EXPECT_NE(failed.status, 0) << failed.output.toStdString();
    EXPECT_TRUE(failed.output.contains(QStringLiteral("[  FAILED  ]")))
        << failed.output.toStdString();
    EXPECT_TRUE(failed.output.contains(QStringLiteral("not installed")))
        << failed.output.toStdString();
}
