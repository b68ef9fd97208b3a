// A private PostgreSQL cluster for the tests of one test program: made with initdb in a temporary
// folder on the first call, listening on a free port of 127.0.0.1 and on a Unix socket in that
// folder, and stopped and removed when the tests end (or with the test program, should it die).
// When the server programs are not installed the tests that need it skip, saying why.
#pragma once

#include <QString>

namespace velmora::test
{

struct PgServer {
    QString socketDir; // the host to give libpq for the Unix socket
    int port = 0;
    QString user;     // the cluster's superuser; connections need no password
    QString database; // a database that always exists ("postgres")

    // A libpq connection string over the socket, to `db` (the default database when empty).
    QString conninfo(const QString &db = QString()) const;
};

// The cluster of this test program, started on first use; nullptr when it cannot run, with the
// reason in `whyNot`.
const PgServer *pgServer(QString *whyNot = nullptr);

// Stops the running cluster as pg_ctl's `mode` ("fast", "immediate") stops it, keeping its files,
// and starts it again on the same port: a server that restarts under the tests. False when
// there is no cluster, or it did not start again (with the reason).
bool pausePgServer(const QString &mode);
bool resumePgServer(QString *whyNot = nullptr);

// Stops the cluster and removes its folder; the test main calls it after the last test.
void stopPgServer();

} // namespace velmora::test

// Skips the running test, with the reason, when no private cluster can run here.
#define VELMORA_REQUIRE_PG(server)                                                                 \
    QString server##WhyNot;                                                                        \
    const velmora::test::PgServer *server = velmora::test::pgServer(&server##WhyNot);              \
    if (server) {                                                                                  \
    } else                                                                                         \
        GTEST_SKIP() << qPrintable(server##WhyNot)
