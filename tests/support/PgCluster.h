// A private PostgreSQL cluster for the tests of one test program: made with initdb in a temporary
// folder on the first call, listening on a free port of 127.0.0.1 and on a Unix socket in that
// folder, and stopped and removed when the tests end (or with the test program, should it die).
// When the server programs are not installed the tests that need it skip, saying why; where the
// server tests must run (`make test`, which CI runs), they fail instead.
#pragma once

#include <QString>
#include <QStringList>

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

// Runs `sql` as the cluster's superuser on `database` (the default one when empty): an empty
// text, or the server's message.
QString runAsPgAdmin(const QString &sql, const QString &database = QString());

// While on, the server writes its log out only when a commit that waits for it or a checkpoint
// asks (wal_writer_delay = 10 s; the cluster runs with synchronous_commit off): a transaction's
// log stays in the server's memory meanwhile, as on a busy server. Empty, or the server's message.
QString keepPgLogInMemory(bool on);

// Kills (SIGKILL, as the OOM killer does) the server process of the one session of `database`
// whose transaction holds an id: the server ends every session and starts its processes again,
// without the log it had not written out, so that id is handed out again. Returns the id once the
// server accepts connections again, however long that takes; empty, with the reason in `whyNot`,
// when no such session was found or its process could not be killed.
QString crashPgSessionInTransaction(const QString &database, QString *whyNot = nullptr);

// True where the server tests must run: the environment variable VELMORA_SERVER_TESTS is
// "required" (`make test` sets it). A test that cannot have its server then fails, saying why.
bool serverTestsRequired();

// TLS on the running cluster (`ssl = on`, kept through pausePgServer/resumePgServer): a root
// certificate made for this cluster signs its server certificate, which names "localhost" and
// 127.0.0.1. The root certificate's file, or an empty text with the reason in `whyNot`. A test
// that turns it on turns it off again (disablePgTls), so the tests after it meet the cluster
// without TLS (a relay reading the messages cannot read them through TLS).
QString enablePgTls(QString *whyNot = nullptr);
void disablePgTls();
// A root certificate of its own that signed nothing of the cluster's, made once per cluster.
QString otherRootCertificate(QString *whyNot = nullptr);

// Puts `lines` before the lines of the cluster's pg_hba.conf (the first line that matches a
// connection decides how it authenticates) and has the server read it again. False, with the
// reason, when it could not.
bool addPgHbaLines(const QStringList &lines, QString *whyNot = nullptr);

} // namespace velmora::test

// Ends the running test for want of its server: skipped with the reason, or failed where the
// server tests must run.
#define VELMORA_SERVER_MISSING(why)                                                                \
    do {                                                                                           \
        if (velmora::test::serverTestsRequired()) {                                                \
            GTEST_FAIL() << "the server tests must run here: " << qPrintable(why);                 \
        }                                                                                          \
        GTEST_SKIP() << qPrintable(why);                                                           \
    } while (false)

// Ends the running test, as VELMORA_SERVER_MISSING does, when no private cluster can run here.
#define VELMORA_REQUIRE_PG(server)                                                                 \
    QString server##WhyNot;                                                                        \
    const velmora::test::PgServer *server = velmora::test::pgServer(&server##WhyNot);              \
    if (!server)                                                                                   \
    VELMORA_SERVER_MISSING(server##WhyNot)
