// The test support's private PostgreSQL cluster: it starts, takes connections over its socket and
// its port, and leaves nothing behind when stopped; a later call starts a fresh one.
#include "tests/support/PgCluster.h"

#include <QDir>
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
