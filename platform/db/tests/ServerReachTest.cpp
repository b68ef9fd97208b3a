// Reaching a server safely, and again: no password in any message, none for a server that asks
// for it in clear, a server that closes the connection as it starts told as out of reach, no
// connection for a role outside the archive, the user's check before any connection, a database
// made ready while another session changes the same rows, a session that connects again after
// its server restarted, a commit whose reply was lost told done only when what it wrote is found
// (never by a transaction id the server may have handed out again), and a session lost with the
// network ended so its locks stop nobody.
#include "platform/db/tests/DbFixture.h"

#include "platform/db/Error.h"
#include "platform/db/PgDialect.h"
#include "platform/db/PgSession.h"
#include "platform/db/Transaction.h"
#include "tests/support/PgWire.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>

#include <libpq-fe.h>

using namespace db;

namespace
{

const QString kSecret = QStringLiteral("s3cr3tPw");

class ServerReach : public DbTest
{
protected:
    void TearDown() override
    {
        SetServerCheck({});
        detail::setBeforeConnectRead({});
        if (passfileSet_) {
            if (passfileBefore_.isEmpty())
                qunsetenv("PGPASSFILE");
            else
                qputenv("PGPASSFILE", passfileBefore_);
        }
        DbTest::TearDown();
    }

    // A password file holding `lines`, read by every connection of the test.
    void passwordFile(const QByteArray &lines)
    {
        const QString passfile = dir_.filePath(QStringLiteral("pgpass"));
        QFile f(passfile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        if (!passfileSet_)
            passfileBefore_ = qgetenv("PGPASSFILE");
        passfileSet_ = true;
        qputenv("PGPASSFILE", passfile.toUtf8());
    }

    // Runs `sql` as the cluster's superuser on `database` (the maintenance one when empty).
    void asAdmin(const QString &sql, const QString &database = QString())
    {
        EXPECT_EQ(velmora::test::runAsPgAdmin(sql, database), QString());
    }

    QString database() const
    {
        return server_.section(QStringLiteral("DATABASE="), 1).section(QLatin1Char(';'), 0, 0);
    }

    // The test's server reached as `user` over TCP at `port` (the cluster's own when 0).
    QString serverAs(const QString &user, int port = 0) const
    {
        const velmora::test::PgServer *pg = velmora::test::pgServer();
        return QStringLiteral("PGSQL;HOST=127.0.0.1;PORT=%1;DATABASE=%2;USER=%3")
            .arg(port ? port : pg->port)
            .arg(database(), user);
    }

    // A link in the test's folder to `server`'s file `file`.
    QString linkTo(const QString &server, const QString &name)
    {
        const QString p = dir_.filePath(name);
        WriteServerLink(p, server);
        return p;
    }

private:
    bool passfileSet_ = false;
    QByteArray passfileBefore_;
};

INSTANTIATE_TEST_SUITE_P(Engines, ServerReach, ::testing::Values(DbEngine::Server), engineName);

// Every message, and every line the program logs meanwhile.
struct Messages {
    QStringList texts;
    static Messages *current;
    QtMessageHandler previous = nullptr;
    Messages()
    {
        current = this;
        previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &m) { current->texts << m; });
    }
    ~Messages()
    {
        qInstallMessageHandler(previous);
        current = nullptr;
    }
    void add(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const Error &e) {
            texts << e.Description() << QString::fromUtf8(e.what()) << e.Source();
            const ErrorCollection &all = DBEngine::Errors();
            for (int i = 0; i < all.Count(); ++i)
                texts << all[i].Description();
        }
    }
};
Messages *Messages::current = nullptr;

TEST(ServerSecrets, NoMessageOfTheLayerHoldsAPasswordOfTheLink)
{
    QTemporaryDir dir;
    const QString sqlite = dir.filePath(QStringLiteral("plain.mdb"));
    {
        Workspace ws = DBEngine::CreateWorkspace();
        ws.CreateDatabase(sqlite).Execute(QStringLiteral("CREATE TABLE t (a LONG)"));
        ws.Close();
    }
    const QString names[] = {
        QStringLiteral("PGSQL;HOST=h;DATABASE=d;PASSWORD=%1"),
        QStringLiteral("pgsql; host=h ; database=d ; password = %1 ;user=u"),
        QStringLiteral("PGSQL;HOST=h;DATABASE=d;USER=u password=%1"),
        QStringLiteral("PGSQL;HOST=h password=%1;DATABASE=d"),
        QStringLiteral("PGSQL;HOST=h;DATABASE=d;%1"),
        QStringLiteral("PGSQL;HOST=h;DATABASE=d;sslpassword=%1;PORT=0"),
        QStringLiteral("PGSQL;HOST=h;DATABASE=d;PORT=%1"),
    };
    Messages seen;
    for (const QString &form : names) {
        const QString name = form.arg(kSecret);
        const QString link = dir.filePath(QStringLiteral("velmora32.mdb"));
        QFile f(link);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(name.toUtf8());
        f.close();
        const int before = int(seen.texts.size());
        seen.add([&] { ServerOf(link); });
        seen.add([&] { DBEngine::OpenDatabase(link); });
        seen.add([&] { DBEngine::OpenDatabase(name); });
        seen.add([&] { DBEngine::CreateDatabase(name); });
        seen.add([&] { WriteServerLink(dir.filePath(QStringLiteral("other.mdb")), name); });
        seen.add([&] { ReadServerDatabase(name); });
        seen.add([&] { AddServerUser(name, QStringLiteral("anna")); });
        seen.add([&] { CopyDatabase(sqlite, link); });
        seen.add([&] { DBEngine::CompactDatabase(link, dir.filePath(QStringLiteral("c.mdb"))); });
        // Each of them failed, and said so.
        EXPECT_GE(seen.texts.size() - before, 9 * 2) << name.toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("other.mdb"))));
    }
    for (const QString &t : std::as_const(seen.texts))
        EXPECT_FALSE(t.contains(kSecret)) << t.toStdString();
    // The refusal still says what was wrong: the key, without its value.
    EXPECT_TRUE(std::any_of(seen.texts.cbegin(), seen.texts.cend(), [](const QString &t) {
        return t.contains(QStringLiteral("PASSWORD=..."));
    }));
}

TEST_P(ServerReach, AServerAskingForThePasswordInClearOrItsMd5HashGetsNone)
{
    // A password file that gives the password to any server, as a careless one does.
    passwordFile(("*:*:*:*:" + kSecret + "\n").toUtf8());

    using Request = velmora::test::FakeCleartextServer::Request;
    using Delivery = velmora::test::FakeCleartextServer::Delivery;
    const struct {
        Request request;
        Delivery delivery;
        QByteArray answered; // what a client that answers sends back: the password or its hash
    } cases[] = {
        {Request::Cleartext, Delivery::Plain, kSecret.toUtf8()},
        {Request::Md5, Delivery::Plain, "md5"},
        {Request::SaslThenMd5, Delivery::Plain, "md5"},
        // Over TLS to a server that proved nothing, the request coming in pieces: a record whose
        // bytes arrive apart, and a request cut across two records (the second beginning inside
        // the SCRAM offer, so that on its own it reads as nothing).
        {Request::Md5, Delivery::TlsRecordInParts, "md5"},
        {Request::Cleartext, Delivery::TlsAcrossRecords, kSecret.toUtf8()},
        {Request::SaslThenMd5, Delivery::TlsAcrossRecords, "md5"},
        // ... and a record whose rest comes in the instant between the layer's look at what
        // arrived and libpq's read: libpq reads nothing the layer has not seen whole.
        {Request::Md5, Delivery::TlsRecordFinishedOnRead, "md5"},
        {Request::Cleartext, Delivery::TlsRecordFinishedOnRead, kSecret.toUtf8()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("request %1, delivery %2")
                         .arg(int(c.request))
                         .arg(int(c.delivery))
                         .toStdString());
        const bool tls = c.delivery != Delivery::Plain;
        // The fake server catches what a client that answers it sends.
        {
            velmora::test::FakeCleartextServer fake(c.request, c.delivery);
            PGconn *conn = PQconnectdb(QStringLiteral("host=127.0.0.1 port=%1 dbname=d user=u "
                                                      "sslmode=%2 connect_timeout=5")
                                           .arg(fake.port())
                                           .arg(QLatin1String(tls ? "require" : "disable"))
                                           .toUtf8()
                                           .constData());
            PQfinish(conn);
            // libpq may give up on the SCRAM it began without TLS; over TLS it answers the
            // request that follows.
            if (c.request != Request::SaslThenMd5 || tls) {
                ASSERT_TRUE(fake.afterRequest().contains(c.answered))
                    << "the fake server does not catch a password";
            }
        }

        // The layer's connection sends it nothing, and says why.
        velmora::test::FakeCleartextServer fake(c.request, c.delivery);
        detail::setBeforeConnectRead([&fake](int socket) {
            if (fake.finishRecord()) {
                pollfd arrived{socket, POLLIN, 0};
                ::poll(&arrived, 1, 5000);
            }
        });
        const auto unhook = qScopeGuard([] { detail::setBeforeConnectRead({}); });
        const QString link =
            linkTo(serverAs(QStringLiteral("u"), fake.port()), QStringLiteral("velmora32.mdb"));
        Error refused(0, QString());
        try {
            DBEngine::OpenDatabase(link);
        } catch (const Error &e) {
            refused = e;
        }
        EXPECT_EQ(refused.Number(), err::InsecureLogin) << refused.Description().toStdString();
        EXPECT_TRUE(refused.Description().contains(QStringLiteral("127.0.0.1:%1").arg(fake.port())))
            << refused.Description().toStdString();
        EXPECT_TRUE(refused.Description().contains(QStringLiteral("SCRAM")))
            << refused.Description().toStdString();
        EXPECT_EQ(fake.startups(), 1);
        EXPECT_FALSE(fake.afterRequest().contains(c.answered));
        EXPECT_FALSE(fake.afterRequest().startsWith('p'))
            << fake.afterRequest().toHex().toStdString();
    }

    // With a root certificate the server must prove its name first: one without TLS is not even
    // sent the startup, and the failure says the server did not prove itself.
    const QString ca = dir_.filePath(QStringLiteral("root.crt"));
    QFile(ca).open(QIODevice::WriteOnly);
    SetServerCheck([&](const QString &, const QString &) {
        ServerTrust t;
        t.rootCertificate = ca;
        return t;
    });
    velmora::test::FakeCleartextServer strict;
    const QString strictLink =
        linkTo(serverAs(QStringLiteral("u"), strict.port()), QStringLiteral("Service.mdb"));
    EXPECT_EQ(errorOf([&] { DBEngine::OpenDatabase(strictLink); }), err::ServerNotProved);
    EXPECT_EQ(strict.connections(), 1);
    EXPECT_EQ(strict.startups(), 0);
}

TEST_P(ServerReach, TheUsersCheckComesBeforeAnythingIsSent)
{
    velmora::test::FakeCleartextServer fake;
    const QString link =
        linkTo(serverAs(QStringLiteral("u"), fake.port()), QStringLiteral("velmora32.mdb"));
    QStringList asked;
    SetServerCheck([&](const QString &server, const QString &from) {
        asked << server + QLatin1Char('|') + from;
        ServerTrust t;
        t.accepted = false;
        return t;
    });
    EXPECT_EQ(errorOf([&] { DBEngine::OpenDatabase(link); }), err::ServerNotAccepted);
    EXPECT_EQ(errorOf([&] { ReadServerDatabase(serverAs(QStringLiteral("u"), fake.port())); }),
              err::ServerNotAccepted);
    EXPECT_EQ(fake.connections(), 0);
    ASSERT_EQ(asked.size(), 2);
    // The server without its file, and the link that led there.
    EXPECT_EQ(asked[0], serverAs(QStringLiteral("u"), fake.port()) + QLatin1Char('|') +
                            QFileInfo(link).absoluteFilePath());
    EXPECT_TRUE(asked[1].endsWith(QLatin1Char('|')));
    // A server out of reach is told as such, at once.
    SetServerCheck({});
    int closed = 0;
    {
        velmora::test::FakeCleartextServer gone;
        closed = gone.port();
    }
    EXPECT_EQ(errorOf([&] {
                  DBEngine::OpenDatabase(serverAs(QStringLiteral("u"), closed) +
                                         QStringLiteral(";FILE=x.mdb"));
              }),
              err::ServerUnreachable);
}

// A server that closes the connection before its first word (going down, or something else at
// its address) is out of reach, as a stopped one is: the user is told its address, never that
// the file is another user's or needs a permission, nor, when it cut TLS's handshake before any
// certificate came, that its certificate failed. A server that refuses the login says so.
TEST_P(ServerReach, AConnectionClosedAsItStartsIsAServerOutOfReachNotARefusal)
{
    using When = velmora::test::ClosingServer::When;
    velmora::test::ClosingServer atOnce(When::AtOnce), afterStartup(When::AfterStartup),
        inTls(When::InTlsHandshake);
    for (const char *role : {"vm_refused", "vm_rejected", "vm_outsider"})
        asAdmin(QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname "
                               "= '%1') THEN CREATE ROLE %1 LOGIN; END IF; END$$")
                    .arg(QLatin1String(role)));
    asAdmin(QStringLiteral("SET password_encryption = 'scram-sha-256'; ALTER ROLE vm_refused "
                           "PASSWORD 'right'"));
    QString why;
    ASSERT_TRUE(velmora::test::addPgHbaLines(
        {QStringLiteral("host all vm_refused 127.0.0.1/32 scram-sha-256"),
         QStringLiteral("host all vm_rejected 127.0.0.1/32 reject")},
        &why))
        << why.toStdString();
    passwordFile("*:*:*:vm_refused:wrong\n");
    const int cluster = velmora::test::pgServer()->port;
    const QByteArray sslmodeBefore = qgetenv("PGSSLMODE");
    const auto restore = qScopeGuard([&] {
        if (sslmodeBefore.isEmpty())
            qunsetenv("PGSSLMODE");
        else
            qputenv("PGSSLMODE", sslmodeBefore);
    });
    // A root certificate that would prove a server's name, were the handshake ever to reach it.
    const QString root = velmora::test::otherRootCertificate(&why);
    ASSERT_FALSE(root.isEmpty()) << why.toStdString();
    // What the user asks of the server beyond what the program does (TLS where offered).
    enum class Asks {
        Nothing,
        Tls,     // TLS or nothing (PGSSLMODE=require in the user's environment)
        ItsName, // its certificate proving its name (the root certificate in the settings)
    };
    const struct {
        const char *what;
        int port;
        const char *user;
        Asks asks;
        int error;
    } cases[] = {
        {"closed at once", atOnce.port(), "u", Asks::Nothing, err::ServerUnreachable},
        {"closed at once, asked to prove its name", atOnce.port(), "u", Asks::ItsName,
         err::ServerUnreachable},
        {"closed once the startup message came", afterStartup.port(), "u", Asks::Nothing,
         err::ServerUnreachable},
        {"closed in TLS's handshake", inTls.port(), "u", Asks::Nothing, err::ServerUnreachable},
        {"closed in TLS's handshake, TLS required", inTls.port(), "u", Asks::Tls,
         err::ServerUnreachable},
        {"closed in TLS's handshake, asked to prove its name", inTls.port(), "u", Asks::ItsName,
         err::ServerUnreachable},
        {"a password refused", cluster, "vm_refused", Asks::Nothing, err::CannotOpen},
        {"refused by the server's rules of who connects", cluster, "vm_rejected", Asks::Nothing,
         err::CannotOpen},
        {"no right to connect to the database", cluster, "vm_outsider", Asks::Nothing,
         err::CannotOpen},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.asks == Asks::Tls)
            qputenv("PGSSLMODE", "require");
        else
            qunsetenv("PGSSLMODE");
        SetServerCheck([&](const QString &, const QString &) {
            ServerTrust t;
            if (c.asks == Asks::ItsName)
                t.rootCertificate = root;
            return t;
        });
        const QString link =
            linkTo(serverAs(QLatin1String(c.user), c.port) + QStringLiteral(";SCHEMA=velmora32"),
                   QStringLiteral("closing%1.mdb").arg(++n));
        Error e(0, QString());
        try {
            DBEngine::OpenDatabase(link);
        } catch (const Error &x) {
            e = x;
        }
        EXPECT_EQ(e.Number(), c.error) << e.Description().toStdString();
        EXPECT_EQ(e.Description().startsWith(
                      errorText(err::ServerUnreachable,
                                QStringLiteral("127.0.0.1:%1/%2").arg(c.port).arg(database()))),
                  c.error == err::ServerUnreachable)
            << e.Description().toStdString();
    }
}

TEST_P(ServerReach, OnlyTheArchivesRolesConnect)
{
    const QString file = makeDatabase(QStringLiteral("velmora32.mdb"),
                                      {QStringLiteral("CREATE TABLE TDocumenti (Codice LONG)")});
    Q_UNUSED(file);
    for (const char *role : {"vm_outsider", "vm_colleague", "vm_second"})
        asAdmin(QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname "
                               "= '%1') THEN CREATE ROLE %1 LOGIN; END IF; END$$")
                    .arg(QLatin1String(role)));

    // A role granted nothing cannot even connect: it takes no lock, lists no schema.
    PGconn *c = PQconnectdb(QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=vm_outsider")
                                .arg(velmora::test::pgServer()->port)
                                .arg(database())
                                .toUtf8()
                                .constData());
    EXPECT_NE(PQstatus(c), CONNECTION_OK);
    PQfinish(c);
    const QString outsider =
        linkTo(serverAs(QStringLiteral("vm_outsider")) + QStringLiteral(";SCHEMA=velmora32"),
               QStringLiteral("outsider.mdb"));
    EXPECT_EQ(errorOf([&] { DBEngine::OpenDatabase(outsider); }), err::CannotOpen);

    // Granted the archive's group, a role opens the archive, reads, writes and makes tables that
    // another of the archive's roles may change.
    AddServerUser(server_, QStringLiteral("vm_colleague"));
    AddServerUser(server_, QStringLiteral("vm_second"));
    const QString colleague =
        linkTo(serverAs(QStringLiteral("vm_colleague")) + QStringLiteral(";SCHEMA=velmora32"),
               QStringLiteral("colleague.mdb"));
    {
        Workspace ws = DBEngine::CreateWorkspace();
        Database d = ws.OpenDatabase(colleague);
        d.Execute(QStringLiteral("INSERT INTO TDocumenti (Codice) VALUES (7)"), dbFailOnError);
        d.Execute(QStringLiteral("CREATE TABLE TNuova (Codice LONG)"), dbFailOnError);
        ws.Close();
    }
    const QString second =
        linkTo(serverAs(QStringLiteral("vm_second")) + QStringLiteral(";SCHEMA=velmora32"),
               QStringLiteral("second.mdb"));
    {
        Workspace ws = DBEngine::CreateWorkspace();
        Database d = ws.OpenDatabase(second);
        EXPECT_EQ(d.OpenRecordset(QStringLiteral("SELECT Codice FROM TDocumenti"))
                      .Fields()[0]
                      .Value()
                      .toInt(),
                  7);
        d.Execute(QStringLiteral("ALTER TABLE TNuova ADD COLUMN Nota TEXT(10)"), dbFailOnError);
        d.Execute(QStringLiteral("DROP TABLE TNuova"), dbFailOnError);
        ws.Close();
    }
    // A role the server does not have, or a name that would be a statement, is the server's
    // refusal, not a grant.
    EXPECT_NE(errorOf([&] { AddServerUser(server_, QStringLiteral("vm_nobody")); }), 0);
    EXPECT_NE(errorOf([&] {
                  AddServerUser(server_, QStringLiteral("vm_second; DROP ROLE vm_colleague"));
              }),
              0);
    EXPECT_EQ(errorOf([&] { AddServerUser(server_, QStringLiteral("  ")); }), err::InvalidPath);
    c = PQconnectdb(QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=vm_colleague")
                        .arg(velmora::test::pgServer()->port)
                        .arg(database())
                        .toUtf8()
                        .constData());
    EXPECT_EQ(PQstatus(c), CONNECTION_OK);
    PQfinish(c);
}

// The statements an archive's database is made ready with each do their own part and no more, and
// the reads see it; a file is looked into while a workstation holds it for itself alone.
TEST_P(ServerReach, TheStatementsThatMakeADatabaseReadyEachDoTheirOwnPart)
{
    for (const char *role : {"vm_steps_maker", "vm_steps_other", "vm_outsider"})
        asAdmin(QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname "
                               "= '%1') THEN CREATE ROLE %1 LOGIN; END IF; END$$")
                    .arg(QLatin1String(role)));
    asAdmin(QStringLiteral("ALTER ROLE vm_steps_maker CREATEDB CREATEROLE"));
    asAdmin(QStringLiteral("DROP DATABASE IF EXISTS vm_steps WITH (FORCE)"));
    asAdmin(
        QStringLiteral("DROP ROLE IF EXISTS %1").arg(ServerGroupRole(QStringLiteral("vm_steps"))));
    const QString server =
        QStringLiteral("PGSQL;HOST=127.0.0.1;PORT=%1;DATABASE=vm_steps;USER=vm_steps_maker")
            .arg(velmora::test::pgServer()->port);
    const auto outsiderGetsIn = [] {
        PGconn *c = PQconnectdb(QStringLiteral("host=127.0.0.1 port=%1 dbname=vm_steps "
                                               "user=vm_outsider")
                                    .arg(velmora::test::pgServer()->port)
                                    .toUtf8()
                                    .constData());
        const bool in = PQstatus(c) == CONNECTION_OK;
        PQfinish(c);
        return in;
    };
    // The state as a line: exists, owns, open, grouped, member, group admitted, reachable, kit.
    const auto state = [&] {
        const ServerDatabaseState st = ReadServerDatabase(server);
        EXPECT_EQ(st.user, QStringLiteral("vm_steps_maker"));
        EXPECT_EQ(st.group, ServerGroupRole(QStringLiteral("vm_steps")));
        EXPECT_TRUE(st.mayMakeDatabases && st.mayMakeRoles && st.mayGrantGroup);
        EXPECT_FALSE(st.superuser);
        QString line;
        for (const bool b : {st.exists, st.owns, st.open, st.grouped, st.member, st.groupAdmitted,
                             st.reachable, st.kit})
            line += b ? QLatin1Char('1') : QLatin1Char('0');
        return line;
    };
    // Made a second time, as by another workstation at the same moment: told as made already,
    // never as the server's refusal of the statement.
    const auto again = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const Error &e) {
            EXPECT_FALSE(e.Description().contains(QStringLiteral("CREATE")))
                << e.Description().toStdString();
            return e.Number();
        }
        return 0;
    };
    EXPECT_EQ(state(), QStringLiteral("00000000"));
    MakeServerDatabase(server);
    EXPECT_EQ(state(), QStringLiteral("11100010"));
    EXPECT_EQ(again([&] { MakeServerDatabase(server); }), err::DatabaseExists);
    EXPECT_TRUE(outsiderGetsIn());
    MakeServerRole(server, ServerGroupRole(QStringLiteral("vm_steps")));
    EXPECT_EQ(state(), QStringLiteral("11110010"));
    EXPECT_EQ(again([&] { MakeServerRole(server, ServerGroupRole(QStringLiteral("vm_steps"))); }),
              err::ObjectExists);
    GrantServerRole(server, ServerGroupRole(QStringLiteral("vm_steps")), QString());
    EXPECT_EQ(state(), QStringLiteral("11111010"));
    CloseServerDatabase(server, ServerGroupRole(QStringLiteral("vm_steps")));
    EXPECT_EQ(state(), QStringLiteral("11011110"));
    EXPECT_FALSE(outsiderGetsIn());
    MakeServerKit(server);
    EXPECT_EQ(state(), QStringLiteral("11011111"));
    // The kit's functions are the maker's: another of the archive's roles could not replace
    // them, and is told each of them.
    EXPECT_EQ(ReadServerDatabase(server).othersKit, QStringList());
    AddServerUser(server, QStringLiteral("vm_steps_other"));
    const QStringList othersKit =
        ReadServerDatabase(QString(server).replace(QStringLiteral("USER=vm_steps_maker"),
                                                   QStringLiteral("USER=vm_steps_other")))
            .othersKit;
    EXPECT_EQ(othersKit.size(),
              detail::pgServerKit().filter(QStringLiteral("CREATE OR REPLACE FUNCTION")).size())
        << othersKit.join(QLatin1Char(' ')).toStdString();

    // A file: none there, then its tables and one table's rows, with a workstation holding it.
    const QString link = linkTo(server, QStringLiteral("velmora32.mdb"));
    ServerFileContents none = InspectServerFile(link, QStringLiteral("TDocumenti"));
    EXPECT_EQ(none.tables, 0);
    EXPECT_EQ(none.rows, -1);
    Workspace ws = DBEngine::CreateWorkspace();
    ws.CreateDatabase(link).Close();
    Database held = ws.OpenDatabase(link, true);
    held.Execute(QStringLiteral("CREATE TABLE TDocumenti (Codice LONG)"), dbFailOnError);
    held.Execute(QStringLiteral("CREATE TABLE TAltra (Codice LONG)"), dbFailOnError);
    held.Execute(QStringLiteral("INSERT INTO TDocumenti (Codice) VALUES (1), (2), (3)"),
                 dbFailOnError);
    const ServerFileContents there = InspectServerFile(link, QStringLiteral("TDocumenti"));
    EXPECT_EQ(there.tables, 2);
    EXPECT_EQ(there.rows, 3);
    EXPECT_EQ(InspectServerFile(server + QStringLiteral(";FILE=velmora32.mdb"),
                                QStringLiteral("TNessuna"))
                  .rows,
              -1);
    ws.Close();
}

// The closing and the kit rewrite rows of the server's catalogue that another session may be
// rewriting at the same moment (another move into the same database): the server makes the
// second wait for the first and, once the first commits, refuses it ("tuple concurrently
// updated"). Each statement is idempotent, so the preparation goes on and does its part.
TEST_P(ServerReach, AStatementThatMakesADatabaseReadyOutlastsAnotherSessionsChangeOfItsRow)
{
    DBEngine::setBusyTimeout(60000); // the wait for the other session is the server's own
    asAdmin(QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname "
                           "= 'vm_race_maker') THEN CREATE ROLE vm_race_maker LOGIN CREATEDB "
                           "CREATEROLE; END IF; END$$"));
    const QString group = ServerGroupRole(QStringLiteral("vm_race"));
    const QString server =
        QStringLiteral("PGSQL;HOST=127.0.0.1;PORT=%1;DATABASE=vm_race;USER=vm_race_maker")
            .arg(velmora::test::pgServer()->port);
    const struct {
        const char *what;
        bool kit;      // the kit is there already: the other session, in the database, and the
                       // call replace its functions
        QString other; // the other session's change of the row
        std::function<void()> call;
    } cases[] = {
        {"the closing, while another session grants the database", false,
         QStringLiteral("GRANT CONNECT ON DATABASE vm_race TO %1").arg(group),
         [&] { CloseServerDatabase(server, group); }},
        {"the kit, while another session replaces one of its functions", true,
         detail::pgServerKit().filter(QStringLiteral("FUNCTION public.vm_lower(text)")).value(0),
         [&] { MakeServerKit(server); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        asAdmin(QStringLiteral("DROP DATABASE IF EXISTS vm_race WITH (FORCE)"));
        asAdmin(QStringLiteral("DROP ROLE IF EXISTS %1").arg(group));
        MakeServerDatabase(server);
        MakeServerRole(server, group);
        GrantServerRole(server, group, QString());
        if (c.kit) {
            CloseServerDatabase(server, group);
            MakeServerKit(server);
        }
        ASSERT_FALSE(c.other.isEmpty());
        // The other session changes the row and holds its transaction open.
        const velmora::test::PgServer *pg = velmora::test::pgServer();
        PGconn *other = PQconnectdb(
            pg->conninfo(c.kit ? QStringLiteral("vm_race") : QString()).toUtf8().constData());
        auto finish = qScopeGuard([&] { PQfinish(other); });
        ASSERT_EQ(PQstatus(other), CONNECTION_OK) << PQerrorMessage(other);
        const auto run = [&](const QString &sql) {
            PGresult *r = PQexec(other, sql.toUtf8().constData());
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
            return ok;
        };
        ASSERT_TRUE(run(QStringLiteral("BEGIN")));
        ASSERT_TRUE(run(c.other)) << PQerrorMessage(other);
        const QByteArray otherPid = QByteArray::number(PQbackendPID(other));

        // The statement waits for the other session ...
        std::atomic<bool> done{false};
        Error failed(0, QString());
        std::thread call([&] {
            try {
                c.call();
            } catch (const Error &e) {
                failed = e;
            }
            done = true;
        });
        PGconn *look = PQconnectdb(pg->conninfo().toUtf8().constData());
        bool waiting = false;
        while (!waiting && !done) {
            PGresult *r = PQexec(look, ("SELECT count(*) FROM pg_stat_activity WHERE " + otherPid +
                                        " = ANY (pg_blocking_pids(pid))")
                                           .constData());
            waiting =
                PQresultStatus(r) == PGRES_TUPLES_OK && QByteArray(PQgetvalue(r, 0, 0)) != "0";
            PQclear(r);
            if (!waiting)
                QThread::msleep(20);
        }
        PQfinish(look);
        EXPECT_TRUE(waiting) << "the statement did not wait for the other session";
        // ... which commits: the statement goes on, and does its part.
        EXPECT_TRUE(run(QStringLiteral("COMMIT")));
        call.join();
        EXPECT_EQ(failed.Number(), 0) << failed.Description().toStdString();
        const ServerDatabaseState st = ReadServerDatabase(server);
        EXPECT_FALSE(st.open);
        EXPECT_TRUE(st.groupAdmitted);
        if (c.kit) {
            EXPECT_TRUE(st.kit);
            EXPECT_EQ(st.othersKit, QStringList());
        }
    }
    asAdmin(QStringLiteral("DROP DATABASE IF EXISTS vm_race WITH (FORCE)"));
    asAdmin(QStringLiteral("DROP ROLE IF EXISTS %1").arg(group));
}

// The rows of table `table` of `d`.
int countOf(Database &d, const QString &table)
{
    return d
        .OpenRecordset(QStringLiteral("SELECT count(*) FROM ") + table, QVariantList{},
                       dbOpenSnapshot)
        .Fields()[0]
        .Value()
        .toInt();
}

// The cluster with TLS on while it lives, and its root certificate (empty after a failure).
struct TlsOn {
    QString root;
    TlsOn()
    {
        QString why;
        root = velmora::test::enablePgTls(&why);
        EXPECT_FALSE(root.isEmpty()) << why.toStdString();
    }
    ~TlsOn() { velmora::test::disablePgTls(); }
    TlsOn(const TlsOn &) = delete;
    TlsOn &operator=(const TlsOn &) = delete;
};

TEST_P(ServerReach, OverTlsThePasswordGoesOnlyByScramOrToAServerThatProvedItsName)
{
    const TlsOn tls;
    const QString &root = tls.root;
    ASSERT_FALSE(root.isEmpty());
    // Three roles whose logins over TLS ask for the password by SCRAM, as its MD5 hash, in clear.
    asAdmin(QStringLiteral("DROP ROLE IF EXISTS vm_scram, vm_md5, vm_clear"));
    asAdmin(QStringLiteral("SET password_encryption = 'scram-sha-256'; "
                           "CREATE ROLE vm_scram LOGIN PASSWORD 'pw-scram'; "
                           "CREATE ROLE vm_clear LOGIN PASSWORD 'pw-clear'; "
                           "SET password_encryption = 'md5'; "
                           "CREATE ROLE vm_md5 LOGIN PASSWORD 'pw-md5'"));
    QString why;
    ASSERT_TRUE(velmora::test::addPgHbaLines(
        {QStringLiteral("hostssl all vm_scram 127.0.0.1/32 scram-sha-256"),
         QStringLiteral("hostssl all vm_md5 127.0.0.1/32 md5"),
         QStringLiteral("hostssl all vm_clear 127.0.0.1/32 password")},
        &why))
        << why.toStdString();
    passwordFile("*:*:*:vm_scram:pw-scram\n*:*:*:vm_md5:pw-md5\n*:*:*:vm_clear:pw-clear\n");
    makeDatabase(QStringLiteral("velmora32.mdb"),
                 {QStringLiteral("CREATE TABLE TDocumenti (Codice LONG)")});
    for (const char *role : {"vm_scram", "vm_md5", "vm_clear"})
        AddServerUser(server_, QLatin1String(role));

    const struct {
        const char *role;
        bool proved; // the user's root certificate proves the server's name
        int error;
    } cases[] = {
        {"vm_scram", false, 0},
        {"vm_md5", false, err::InsecureLogin},
        {"vm_clear", false, err::InsecureLogin},
        {"vm_scram", true, 0},
        {"vm_md5", true, 0},
        {"vm_clear", true, 0},
    };
    for (const auto &c : cases) {
        const QString role = QLatin1String(c.role);
        SCOPED_TRACE(role.toStdString() + (c.proved ? " proved" : ""));
        // libpq alone answers each of them, over TLS to a server that proved nothing.
        PGconn *plain = PQconnectdb(QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3 "
                                                   "sslmode=require")
                                        .arg(velmora::test::pgServer()->port)
                                        .arg(database(), role)
                                        .toUtf8()
                                        .constData());
        EXPECT_EQ(PQstatus(plain), CONNECTION_OK) << PQerrorMessage(plain);
        EXPECT_TRUE(PQsslInUse(plain));
        EXPECT_TRUE(PQconnectionUsedPassword(plain));
        PQfinish(plain);
        // The layer's connection answers SCRAM alone, unless the server proved its name.
        SetServerCheck([&](const QString &, const QString &) {
            ServerTrust t;
            if (c.proved)
                t.rootCertificate = root;
            return t;
        });
        const QString link = linkTo(serverAs(role) + QStringLiteral(";SCHEMA=velmora32"),
                                    role + QStringLiteral(".mdb"));
        Error e(0, QString());
        try {
            Workspace ws = DBEngine::CreateWorkspace();
            Database d = ws.OpenDatabase(link);
            EXPECT_EQ(countOf(d, QStringLiteral("TDocumenti")), 0);
            ws.Close();
        } catch (const Error &x) {
            e = x;
        }
        EXPECT_EQ(e.Number(), c.error) << e.Description().toStdString();
        if (c.error) {
            EXPECT_TRUE(e.Description().contains(QStringLiteral("MD5")))
                << e.Description().toStdString();
        }
    }
}

TEST_P(ServerReach, ARootCertificateThatDoesNotMatchIsToldAsTheCertificateFailure)
{
    const TlsOn tls;
    const QString &root = tls.root;
    ASSERT_FALSE(root.isEmpty());
    QString why;
    const QString other = velmora::test::otherRootCertificate(&why);
    ASSERT_FALSE(other.isEmpty()) << why.toStdString();
    makeDatabase(QStringLiteral("velmora32.mdb"),
                 {QStringLiteral("CREATE TABLE TDocumenti (Codice LONG)")});
    const QString link =
        linkTo(serverAs(velmora::test::pgServer()->user) + QStringLiteral(";SCHEMA=velmora32"),
               QStringLiteral("tls.mdb"));
    const struct {
        QString certificate;
        int error;
        const char *reason; // libpq's, after the layer's text
    } cases[] = {
        {root, 0, ""},
        {other, err::ServerNotProved, "certificate verify failed"},
        {dir_.filePath(QStringLiteral("missing.crt")), err::ServerNotProved, "root certificate"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.certificate.toStdString());
        SetServerCheck([&](const QString &, const QString &) {
            ServerTrust t;
            t.rootCertificate = c.certificate;
            return t;
        });
        Error e(0, QString());
        try {
            Workspace ws = DBEngine::CreateWorkspace();
            ws.OpenDatabase(link);
            ws.Close();
        } catch (const Error &x) {
            e = x;
        }
        EXPECT_EQ(e.Number(), c.error) << e.Description().toStdString();
        EXPECT_TRUE(e.Description().contains(QLatin1String(c.reason)))
            << e.Description().toStdString();
        // Not told as a file opened by another user or without permission.
        EXPECT_FALSE(e.Description().contains(QStringLiteral("exclusively")))
            << e.Description().toStdString();
    }

    // A certificate that chains to the root certificate but names another host: the handshake
    // finishes, and the name does not match.
    velmora::test::FakeCleartextServer elsewhere(
        velmora::test::FakeCleartextServer::Request::Cleartext,
        velmora::test::FakeCleartextServer::Delivery::TlsRecordInParts);
    const QString itsOwn = dir_.filePath(QStringLiteral("localhost.crt"));
    QFile own(itsOwn);
    ASSERT_TRUE(own.open(QIODevice::WriteOnly) && own.write(elsewhere.certificate()) > 0);
    own.close();
    SetServerCheck([&](const QString &, const QString &) {
        ServerTrust t;
        t.rootCertificate = itsOwn;
        return t;
    });
    Error e(0, QString());
    try {
        DBEngine::OpenDatabase(linkTo(serverAs(QStringLiteral("u"), elsewhere.port()),
                                      QStringLiteral("elsewhere.mdb")));
    } catch (const Error &x) {
        e = x;
    }
    EXPECT_EQ(e.Number(), err::ServerNotProved) << e.Description().toStdString();
    EXPECT_TRUE(e.Description().contains(QStringLiteral("does not match host name")))
        << e.Description().toStdString();
    EXPECT_EQ(elsewhere.startups(), 0);
}

TEST_P(ServerReach, AfterTheServerRestartsTheNextStatementConnectsAgainWithWhatTheSessionHad)
{
    DBEngine::setBusyTimeout(30000); // the wait for the server to come back
    // A commit the server confirmed survives its stop without warning, though the test
    // cluster's configuration trades that for speed: every session waits for its commits.
    const QString archive = makeDatabase(QStringLiteral("velmora32.mdb"),
                                         {QStringLiteral("CREATE TABLE TDocumenti (Codice LONG)")});
    // A work database made afresh at every opening, linking the archive's table.
    const QString work =
        linkTo(server_ + QStringLiteral(";SCHEMA=appo_prova"), QStringLiteral("APPO.MDB"));
    Workspace ws = DBEngine::Workspaces(0);
    Database a = ws.OpenDatabase(archive); // shared with other workstations
    Database w = ws.CreateDatabase(work);
    w.setScratch();
    w.TableDefs().Append(w.CreateTableDef(QStringLiteral("TDocumenti"),
                                          QStringLiteral(";Database=") + archive,
                                          QStringLiteral("TDocumenti")));
    w.Execute(QStringLiteral("INSERT INTO TDocumenti (Codice) VALUES (1)"), dbFailOnError);

    // Restarted between two statements: the next one goes on, through the link's view.
    ASSERT_TRUE(velmora::test::pausePgServer(QStringLiteral("fast")));
    ASSERT_TRUE(velmora::test::resumePgServer());
    w.Execute(QStringLiteral("INSERT INTO TDocumenti (Codice) VALUES (2)"), dbFailOnError);
    EXPECT_EQ(countOf(w, QStringLiteral("TDocumenti")), 2);
    // ... still holding the archive: no other workstation takes it alone.
    {
        Workspace other = DBEngine::CreateWorkspace();
        EXPECT_EQ(errorOf([&] { other.OpenDatabase(archive, true); }), err::FileInUse);
        other.Close();
    }

    // Restarted inside a transaction: the transaction fails, saying the server cannot be
    // reached, and nothing of it stays; the next statement after the rollback goes on.
    ws.BeginTrans();
    a.Execute(QStringLiteral("INSERT INTO TDocumenti (Codice) VALUES (3)"), dbFailOnError);
    ASSERT_TRUE(velmora::test::pausePgServer(QStringLiteral("immediate")));
    ASSERT_TRUE(velmora::test::resumePgServer());
    Error lost(0, QString());
    try {
        a.Execute(QStringLiteral("INSERT INTO TDocumenti (Codice) VALUES (4)"), dbFailOnError);
    } catch (const Error &e) {
        lost = e;
    }
    EXPECT_EQ(lost.Number(), err::ServerUnreachable);
    EXPECT_EQ(errorOf([&] { ws.CommitTrans(); }), err::ServerUnreachable);
    ws.Rollback();
    EXPECT_EQ(countOf(a, QStringLiteral("TDocumenti")), 2);

    // The work schema the server lost is made again, empty, with its links.
    {
        const velmora::test::PgServer *pg = velmora::test::pgServer();
        PGconn *c = PQconnectdb(pg->conninfo(database()).toUtf8().constData());
        PQclear(PQexec(c, "SET client_min_messages = warning"));
        PQclear(PQexec(c, "DROP SCHEMA appo_prova CASCADE"));
        PQclear(PQexec(c, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                          "application_name = 'Velmora'"));
        // Ended, not only told to end: a statement sent meanwhile would meet the end itself.
        // Waited for however long it takes.
        for (;;) {
            PGresult *r = PQexec(c, "SELECT count(*) FROM pg_stat_activity WHERE "
                                    "application_name = 'Velmora'");
            const bool ended = QByteArray(PQgetvalue(r, 0, 0)) == "0";
            PQclear(r);
            if (ended)
                break;
            QThread::msleep(50);
        }
        QThread::msleep(100);
        PQfinish(c);
    }
    w.Execute(QStringLiteral("CREATE TABLE Temp1 (Codice LONG)"), dbFailOnError);
    EXPECT_EQ(countOf(w, QStringLiteral("TDocumenti")), 2);
    w.Close();
    a.Close();
}

TEST_P(ServerReach, AnArchiveHeldAloneWhenTheServerEndedItsSessionIsLostAndNothingMoreIsWritten)
{
    DBEngine::setBusyTimeout(30000); // the wait for the server to come back
    const QString archive = makeDatabase(QStringLiteral("velmora32.mdb"),
                                         {QStringLiteral("CREATE TABLE TDocumenti (Codice LONG)")});
    Workspace ws = DBEngine::Workspaces(0);
    Database a = ws.OpenDatabase(archive, true); // this workstation's alone
    a.Execute(QStringLiteral("INSERT INTO TDocumenti (Codice) VALUES (1)"), dbFailOnError);

    // The server restarts while this workstation is idle; another opens the archive alone
    // meanwhile, writes and closes it.
    ASSERT_TRUE(velmora::test::pausePgServer(QStringLiteral("fast")));
    ASSERT_TRUE(velmora::test::resumePgServer());
    {
        Workspace other = DBEngine::CreateWorkspace();
        Database b = other.OpenDatabase(archive, true);
        b.Execute(QStringLiteral("DELETE FROM TDocumenti"), dbFailOnError);
        b.Execute(QStringLiteral("INSERT INTO TDocumenti (Codice) VALUES (2)"), dbFailOnError);
        b.Close();
        other.Close();
    }
    // This one's next statements are refused, saying the archive was lost; none is written.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(errorOf([&] {
                      a.Execute(QStringLiteral("INSERT INTO TDocumenti (Codice) VALUES (3)"),
                                dbFailOnError);
                  }),
                  err::ArchiveLost);
    a.Close();
    // Opened again, it works on what the other left.
    Database again = ws.OpenDatabase(archive, true);
    EXPECT_EQ(countOf(again, QStringLiteral("TDocumenti")), 1);
    again.Execute(QStringLiteral("INSERT INTO TDocumenti (Codice) VALUES (4)"), dbFailOnError);
    EXPECT_EQ(countOf(again, QStringLiteral("TDocumenti")), 2);
    again.Close();
}

// The first value `sql` gives, run as the cluster's superuser on `database`; empty on a failure.
QString adminValue(const QString &database, const QString &sql)
{
    PGconn *c = PQconnectdb(velmora::test::pgServer()->conninfo(database).toUtf8().constData());
    PGresult *r = PQexec(c, sql.toUtf8().constData());
    const QString value = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0
                              ? QString::fromUtf8(PQgetvalue(r, 0, 0))
                              : QString();
    PQclear(r);
    PQfinish(c);
    return value;
}

TEST_P(ServerReach, ACommitWhoseReplyIsLostIsSettledByTheProofItWrote)
{
    DBEngine::setBusyTimeout(10000);
    makeDatabase(QStringLiteral("velmora32.mdb"),
                 {QStringLiteral("CREATE TABLE TDocumenti (Codice LONG)")});
    asAdmin(QStringLiteral("INSERT INTO velmora32.vm_catalog (tbl, kind, key, name, decl) "
                           "VALUES ('', 'P', 'today', '', to_char(timezone('UTC', now()), "
                           "'YYYY-MM-DD HH24:MI:SS')), ('', 'P', 'old', '', '2000-01-01 "
                           "00:00:00')"),
            database());
    velmora::test::CommitRelay relay(velmora::test::pgServer()->port);
    const QString link = linkTo(serverAs(velmora::test::pgServer()->user, relay.port()) +
                                    QStringLiteral(";SCHEMA=velmora32"),
                                QStringLiteral("relayed.mdb"));
    Workspace ws = DBEngine::Workspaces(0);
    Database d = ws.OpenDatabase(link);
    const auto add = [&](int code, velmora::test::CommitRelay::Cut cut) {
        return errorOf([&] {
            Transaction t(ws);
            d.Execute(QStringLiteral("INSERT INTO TDocumenti (Codice) VALUES (?)"),
                      QVariantList{code}, dbFailOnError);
            relay.cutNextCommit(cut);
            t.commit();
        });
    };
    using Cut = velmora::test::CommitRelay::Cut;
    // Committed, its reply lost: a success, the row there once.
    EXPECT_EQ(add(1, Cut::AfterCommit), 0);
    // The commit never reached the server: the failure it is, the row absent.
    EXPECT_EQ(add(2, Cut::BeforeCommit), err::ServerUnreachable);
    // A transaction that only read has nothing to lose: no id, and no proof written.
    EXPECT_EQ(errorOf([&] {
                  Transaction t(ws);
                  d.OpenRecordset(QStringLiteral("SELECT Codice FROM TDocumenti"), QVariantList{},
                                  dbOpenSnapshot)
                      .Close();
                  relay.cutNextCommit(Cut::BeforeCommit);
                  t.commit();
              }),
              0);
    EXPECT_EQ(add(3, Cut::None), 0);
    EXPECT_EQ(relay.cuts(), 3);
    // The proofs of commits: the session's own, and another session's of today; the one left a
    // day ago by a session that ended went with the session's first proof.
    EXPECT_EQ(adminValue(database(), QStringLiteral("SELECT string_agg(key, ',') FROM "
                                                    "velmora32.vm_catalog WHERE kind = 'P' AND "
                                                    "key IN ('today', 'old')")),
              QStringLiteral("today"));
    EXPECT_EQ(adminValue(database(), QStringLiteral("SELECT count(*) FROM velmora32.vm_catalog "
                                                    "WHERE kind = 'P'")),
              QStringLiteral("2"));
    QStringList rows;
    Recordset rs = d.OpenRecordset(QStringLiteral("SELECT Codice FROM TDocumenti ORDER BY 1"),
                                   QVariantList{}, dbOpenSnapshot);
    for (; !rs.EOF_(); rs.MoveNext())
        rows << rs.Fields()[0].Value().toString();
    EXPECT_EQ(rows, QStringList({QStringLiteral("1"), QStringLiteral("3")}));
    rs.Close();
    d.Close();
}

TEST_P(ServerReach, ACommitWhoseReplyIsLostIsToldDoneOnlyWhenWhatItWroteIsThere)
{
    DBEngine::setBusyTimeout(10000); // the wait for the server to come back
    const velmora::test::PgServer *pg = velmora::test::pgServer();
    // A transaction's log stays in the server's memory, so a process of it killed loses it.
    ASSERT_EQ(velmora::test::keepPgLogInMemory(true), QString());
    auto restore = qScopeGuard([] { velmora::test::keepPgLogInMemory(false); });
    makeDatabase(QStringLiteral("velmora32.mdb"),
                 {QStringLiteral("CREATE TABLE TDocumenti (Codice LONG)")});
    velmora::test::CommitRelay relay(pg->port);
    const QString server = serverAs(pg->user, relay.port());
    const QString relayed =
        linkTo(server + QStringLiteral(";SCHEMA=velmora32"), QStringLiteral("relayed.mdb"));
    enum class Then { IdNotHandedOut, IdToAnother, IdToOwnViews, CleanRestart };
    struct Case {
        const char *what;
        Then then;
        bool workDatabase; // a work database linking the archive's table is open too
        int error;
        int rows;
    };
    const Case cases[] = {
        {"killed with its log unwritten, its id not handed out again yet", Then::IdNotHandedOut,
         false, err::ServerUnreachable, 0},
        {"killed with its log unwritten, its id then committed by another session",
         Then::IdToAnother, false, err::ServerUnreachable, 0},
        {"killed with its log unwritten, its id then taken by the views the session makes again",
         Then::IdToOwnViews, true, err::ServerUnreachable, 0},
        {"committed, then the server stopped and started again cleanly", Then::CleanRestart, true,
         0, 1},
    };
    int code = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ++code;
        Workspace ws = DBEngine::Workspaces(0);
        Database d = ws.OpenDatabase(relayed);
        Database w;
        if (c.workDatabase) {
            w = ws.CreateDatabase(linkTo(server + QStringLiteral(";SCHEMA=appo_%1").arg(code),
                                         QStringLiteral("APPO%1.MDB").arg(code)));
            w.setScratch();
            w.TableDefs().Append(w.CreateTableDef(QStringLiteral("TDocumenti"),
                                                  QStringLiteral(";Database=") + relayed,
                                                  QStringLiteral("TDocumenti")));
        }
        asAdmin(QStringLiteral("CHECKPOINT")); // everything before is on disk
        using Cut = velmora::test::CommitRelay::Cut;
        relay.cutNextCommit(c.then == Then::CleanRestart ? Cut::AfterCommit : Cut::BeforeCommit,
                            true);
        std::atomic<int> error{-1};
        std::thread commit([&] {
            error = errorOf([&] {
                Transaction t(ws);
                d.Execute(QStringLiteral("INSERT INTO TDocumenti (Codice) VALUES (?)"),
                          QVariantList{code}, dbFailOnError);
                t.commit();
            });
        });
        // The held connection let go, and the commit's answer awaited (a failure on the way
        // too).
        const auto answer = [&] {
            relay.releaseHeld();
            if (commit.joinable())
                commit.join();
        };
        auto answered = qScopeGuard(answer);
        while (!relay.holding() && error == -1)
            QThread::msleep(5);
        ASSERT_TRUE(relay.holding()) << "the commit was never sent: " << error;
        QString xid;
        if (c.then == Then::CleanRestart) {
            ASSERT_TRUE(velmora::test::pausePgServer(QStringLiteral("fast")));
            ASSERT_TRUE(velmora::test::resumePgServer());
        } else {
            // The transaction's process killed, and its id handed out again.
            QString why;
            xid = velmora::test::crashPgSessionInTransaction(database(), &why);
            ASSERT_FALSE(xid.isEmpty()) << why.toStdString();
            if (c.then == Then::IdToAnother) {
                // Transactions of another session, one committed under the lost id.
                PGconn *a = PQconnectdb(pg->conninfo(database()).toUtf8().constData());
                bool taken = false;
                for (qlonglong got = 0; got < xid.toLongLong();) {
                    PGresult *r = PQexec(a, "SELECT txid_current()");
                    got = QByteArray(PQgetvalue(r, 0, 0)).toLongLong();
                    PQclear(r);
                    taken = taken || got == xid.toLongLong();
                }
                PQfinish(a);
                EXPECT_TRUE(taken);
            }
        }
        answer();
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(
            adminValue(database(), QStringLiteral("SELECT count(*) FROM velmora32.tdocumenti WHERE "
                                                  "codice = %1")
                                       .arg(code)),
            QString::number(c.rows));
        if (!xid.isEmpty()) {
            // The id was handed out again, to a transaction that committed (or, not yet, is a
            // transaction the server has no record of).
            EXPECT_EQ(adminValue(database(), QStringLiteral("SELECT txid_status(%1)").arg(xid)),
                      c.then == Then::IdNotHandedOut ? QString() : QStringLiteral("committed"));
            if (c.then == Then::IdToOwnViews) {
                EXPECT_EQ(adminValue(database(),
                                     QStringLiteral("SELECT count(*) FROM pg_class WHERE "
                                                    "relpersistence = 't' AND xmin::text = '%1'")
                                         .arg(xid)),
                          QStringLiteral("1"));
            }
        }
        if (c.workDatabase)
            w.Close();
        d.Close();
    }
    EXPECT_EQ(relay.cuts(), 4);
}

// The TCP connections of this process to `port`.
QList<int> socketsTo(int port)
{
    QList<int> out;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &name : fds.entryList(QDir::Files | QDir::System)) {
        const int fd = name.toInt();
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &len) == 0 &&
            peer.sin_family == AF_INET && ntohs(peer.sin_port) == port)
            out << fd;
    }
    return out;
}

int socketOption(int fd, int level, int option)
{
    int value = -1;
    socklen_t len = sizeof value;
    ::getsockopt(fd, level, option, &value, &len);
    return value;
}

TEST_P(ServerReach, BothEndsOfEveryConnectionNoticeWithinMinutesThatTheOtherIsGone)
{
    makeDatabase(QStringLiteral("velmora32.mdb"), {QStringLiteral("CREATE TABLE t (a LONG)")});
    const int port = velmora::test::pgServer()->port;
    Workspace ws = DBEngine::Workspaces(0);
    Database d = ws.OpenDatabase(
        linkTo(serverAs(velmora::test::pgServer()->user) + QStringLiteral(";SCHEMA=velmora32"),
               QStringLiteral("tcp.mdb")));
    // The program's end: probes after a silence, and data left unacknowledged, each end the
    // connection within two minutes (the system's defaults take hours).
    const QList<int> sockets = socketsTo(port);
    ASSERT_FALSE(sockets.isEmpty());
    for (const int fd : sockets) {
        EXPECT_EQ(socketOption(fd, SOL_SOCKET, SO_KEEPALIVE), 1);
        const int idle = socketOption(fd, IPPROTO_TCP, TCP_KEEPIDLE);
        const int interval = socketOption(fd, IPPROTO_TCP, TCP_KEEPINTVL);
        const int count = socketOption(fd, IPPROTO_TCP, TCP_KEEPCNT);
        EXPECT_GT(idle, 0);
        EXPECT_LE(idle + interval * count, 120) << idle << " " << interval << " " << count;
        const int unacknowledged = socketOption(fd, IPPROTO_TCP, TCP_USER_TIMEOUT);
        EXPECT_GT(unacknowledged, 0);
        EXPECT_LE(unacknowledged, 120000);
    }
    // The server's end of the session: the same watch, and a session idle inside a transaction
    // ended after minutes, far longer than the program pauses inside one.
    const auto setting = [&](const char *name) {
        return d
            .OpenRecordset(QStringLiteral("SELECT setting FROM pg_settings WHERE name = ?"),
                           QVariantList{QString::fromLatin1(name)}, dbOpenSnapshot)
            .Fields()[0]
            .Value()
            .toInt();
    };
    const int idle = setting("tcp_keepalives_idle");
    EXPECT_GT(idle, 0);
    EXPECT_LE(idle + setting("tcp_keepalives_interval") * setting("tcp_keepalives_count"), 120);
    EXPECT_GT(setting("tcp_user_timeout"), 0);
    EXPECT_LE(setting("tcp_user_timeout"), 120000);
    EXPECT_GE(setting("idle_in_transaction_session_timeout"), 5 * 60 * 1000);
    EXPECT_LE(setting("idle_in_transaction_session_timeout"), 30 * 60 * 1000);
    d.Close();
}

TEST_P(ServerReach, ASessionLostWithTheNetworkIsEndedSoItsLocksDoNotStopTheNextWrite)
{
    DBEngine::setBusyTimeout(2000);
    makeDatabase(QStringLiteral("velmora32.mdb"),
                 {QStringLiteral("CREATE TABLE TDocumenti (Codice LONG, Titolo TEXT(20))"),
                  QStringLiteral("INSERT INTO TDocumenti (Codice, Titolo) VALUES (1, 'a')")});
    // A user of the archive who is no administrator of the server.
    asAdmin(QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = "
                           "'vm_clerk') THEN CREATE ROLE vm_clerk LOGIN; END IF; END$$"));
    AddServerUser(server_, QStringLiteral("vm_clerk"));
    velmora::test::CommitRelay relay(velmora::test::pgServer()->port);
    const QString schema = QStringLiteral(";SCHEMA=velmora32");
    const auto process = [](Database &db) {
        return db
            .OpenRecordset(QStringLiteral("SELECT pg_backend_pid()"), QVariantList{},
                           dbOpenSnapshot)
            .Fields()[0]
            .Value()
            .toInt();
    };
    // Another program of the same user, whose session has nothing to do with the lost one.
    Workspace other = DBEngine::CreateWorkspace();
    Database o = other.OpenDatabase(
        linkTo(serverAs(QStringLiteral("vm_clerk")) + schema, QStringLiteral("other.mdb")));
    const int others = process(o);
    Workspace ws = DBEngine::Workspaces(0);
    Database d = ws.OpenDatabase(linkTo(serverAs(QStringLiteral("vm_clerk"), relay.port()) + schema,
                                        QStringLiteral("relayed.mdb")));
    const int lost = process(d);
    const QString write = QStringLiteral("UPDATE TDocumenti SET Titolo = ? WHERE Codice = 1");

    // The network goes while a transaction holds the row: the server keeps that session.
    ws.BeginTrans();
    d.Execute(write, QVariantList{QStringLiteral("b")}, dbFailOnError);
    relay.dropConnections();
    EXPECT_EQ(errorOf([&] { d.Execute(write, QVariantList{QStringLiteral("c")}, dbFailOnError); }),
              err::ServerUnreachable);
    ws.Rollback();

    // Connected again, the program writes the same row at once (its lost session ended, which
    // the log tells), and so does the other program, whose session is the one it had.
    Messages logged;
    EXPECT_EQ(errorOf([&] { d.Execute(write, QVariantList{QStringLiteral("c")}, dbFailOnError); }),
              0);
    EXPECT_TRUE(logged.texts.contains(
        QStringLiteral("the lost session's server process %1 was ended").arg(lost)))
        << logged.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(process(d), lost);
    EXPECT_EQ(process(o), others);
    const auto title = [](Database &db) {
        return db
            .OpenRecordset(QStringLiteral("SELECT Titolo FROM TDocumenti WHERE Codice = 1"),
                           QVariantList{}, dbOpenSnapshot)
            .Fields()[0]
            .Value()
            .toString();
    };
    EXPECT_EQ(title(o), QStringLiteral("c"));
    EXPECT_EQ(errorOf([&] { o.Execute(write, QVariantList{QStringLiteral("d")}, dbFailOnError); }),
              0);
    EXPECT_EQ(title(d), QStringLiteral("d"));
    d.Close();
    other.Close();
}

TEST_P(ServerReach, ALostSessionsProcessIsEndedOnlyOnItsServerAndNeverOneStartedSince)
{
    const velmora::test::PgServer *pg = velmora::test::pgServer();
    PGconn *other = PQconnectdb(pg->conninfo().toUtf8().constData());
    PGconn *ending = PQconnectdb(pg->conninfo().toUtf8().constData());
    auto finish = qScopeGuard([&] {
        PQfinish(other);
        PQfinish(ending);
    });
    ASSERT_EQ(PQstatus(other), CONNECTION_OK);
    ASSERT_EQ(PQstatus(ending), CONNECTION_OK);
    // A process of the server, as the lost session's would be named: its id, when it started,
    // when the server started.
    const auto value = [](PGconn *c, const char *sql) {
        PGresult *r = PQexec(c, sql);
        const QByteArray v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1
                                 ? QByteArray(PQgetvalue(r, 0, 0))
                                 : QByteArray();
        PQclear(r);
        return v;
    };
    const int pid = value(other, "SELECT pg_backend_pid()").toInt();
    const qint64 started = value(other, "SELECT (extract(epoch FROM backend_start) * 1000000)::"
                                        "bigint FROM pg_stat_activity WHERE pid = pg_backend_pid()")
                               .toLongLong();
    const qint64 serverStart =
        value(other, "SELECT (extract(epoch FROM pg_postmaster_start_time()) * 1000000)::bigint")
            .toLongLong();
    ASSERT_GT(pid, 0);
    ASSERT_GT(started, 0);
    ASSERT_GT(serverStart, 0);
    const struct {
        const char *what;
        detail::ServerProcess named;
        bool ended;
        QString logged;
    } cases[] = {
        {"a session whose first statement came before this process started",
         {pid, started - 1, serverStart},
         false,
         QStringLiteral("the lost session's server process %1 is gone already (or the id is "
                        "another's now)")
             .arg(pid)},
        {"a session of another server (or of this one before a restart)",
         {pid, started + 1000000, serverStart - 1},
         false,
         QStringLiteral("the lost session's server process %1 is gone already (or the id is "
                        "another's now)")
             .arg(pid)},
        {"the session itself",
         {pid, started, serverStart},
         true,
         QStringLiteral("the lost session's server process %1 was ended").arg(pid)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Messages logged;
        EXPECT_EQ(detail::endServerProcess(ending, c.named, 5000), c.ended);
        EXPECT_TRUE(logged.texts.contains(c.logged))
            << logged.texts.join(QLatin1Char('\n')).toStdString();
        // The process goes on, or is gone.
        EXPECT_EQ(value(other, "SELECT pg_backend_pid()").toInt(), c.ended ? 0 : pid);
    }
}

} // namespace
