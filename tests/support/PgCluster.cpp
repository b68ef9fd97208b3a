/*
 * Keeps at most one throwaway PostgreSQL cluster per test program, made when a test first asks for
 * it and held in one static State. pgServer drives the start: find the server programs, choose the
 * account, make a temporary folder, fill in the data files, then launch the postmaster and wait
 * until it answers. Pausing, resuming, TLS, extra access rules and the second root certificate act
 * on a cluster that pgServer has already started; they report failure when there is none.
 * stopPgServer drops everything, so that the next request starts anew. No lock guards the shared
 * state, so calls must not overlap between threads.
 */
#include "tests/support/PgCluster.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QVersionNumber>

#include <libpq-fe.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace velmora::test
{

// An empty `db` means the default database. The host is a folder, which libpq takes as the place
// of a Unix socket, and the port then only picks the socket's file name in it. Another server that
// happens to use the same TCP port can therefore not answer in this one's place.
QString PgServer::conninfo(const QString &db) const
{
    return QStringLiteral("host='%1' port=%2 user='%3' dbname='%4' connect_timeout=10")
        .arg(socketDir)
        .arg(port)
        .arg(user, db.isEmpty() ? database : db);
}

namespace
{

// The folder of the server programs: VELMORA_PG_BINDIR, else the newest
// /usr/lib/postgresql/<version>/bin, else wherever initdb is on the PATH.
QString serverBinDir()
{
    // Running a cluster takes all three programs, so a folder with just some of them counts as
    // having none.
    const auto has = [](const QString &dir) {
        return QFileInfo(dir + QStringLiteral("/initdb")).isExecutable() &&
               QFileInfo(dir + QStringLiteral("/postgres")).isExecutable() &&
               QFileInfo(dir + QStringLiteral("/pg_ctl")).isExecutable();
    };
    const QString env = qEnvironmentVariable("VELMORA_PG_BINDIR");
    // A folder named by the variable but lacking the programs ends the search: the tests then
    // report missing programs instead of quietly running against another version.
    if (!env.isEmpty())
        return has(env) ? env : QString();
    QDir lib(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Versions compare as numbers, newest first: 16 comes before 9.6, which a comparison as text
    // would put the other way round.
    std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) {
        return QVersionNumber::fromString(a) > QVersionNumber::fromString(b);
    });
    for (const QString &v : versions) {
        const QString dir = lib.filePath(v + QStringLiteral("/bin"));
        if (has(dir))
            return dir;
    }
    const QString initdb = QStandardPaths::findExecutable(QStringLiteral("initdb"));
    if (!initdb.isEmpty() && has(QFileInfo(initdb).absolutePath()))
        return QFileInfo(initdb).absolutePath();
    return QString();
}

// A TCP port of 127.0.0.1 that nobody listens on now.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    // The port stays 0 in the zeroed address, which asks the kernel for any free one; getsockname
    // then tells which it gave.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    // 0 when a call failed. The socket is closed by now, so another program may take the port
    // before the server binds it, which is why start tries more than once.
    return port;
}

// One server with its folder, account and settings. `postmaster_` is set while the server is
// started and null otherwise, and halt, resume and launch keep to that. start must fill `bin_`,
// the account, `dir_` and `server_` before any helper runs, because prepare and dataDir read them
// without a check.
class Cluster
{
public:
    // Also works for a start that failed half way: with no postmaster halt returns at once, and
    // resetting an empty `dir_` does nothing.
    ~Cluster() { stop(); }

    bool start(QString *why)
    {
        const QString bin = serverBinDir();
        if (bin.isEmpty()) {
            *why =
                QStringLiteral("the PostgreSQL server programs (initdb, pg_ctl, postgres) are not "
                               "installed; scripts/install-deps installs them");
            return false;
        }
        bin_ = bin;
        // The server refuses to run as root: under root it runs as the "postgres" account (or
        // "nobody"), which then owns the cluster's folder.
        if (::geteuid() == 0) {
            // The entry belongs to the C library and the next look-up may overwrite it, so the two
            // ids are copied out at once.
            const passwd *pw = ::getpwnam("postgres");
            if (!pw)
                pw = ::getpwnam("nobody");
            if (!pw) {
                *why = QStringLiteral("running as root and no account to run the server as");
                return false;
            }
            uid_ = pw->pw_uid;
            gid_ = pw->pw_gid;
        }
        // This folder also holds the server's socket, and Linux allows a socket path about 107
        // bytes, hence the short name directly under the temporary folder.
        dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vmpg-XXXXXX"));
        if (!dir_->isValid()) {
            *why = QStringLiteral("no temporary folder for the cluster");
            return false;
        }
        // QTemporaryDir opens the folder to its owner alone, so without the change of owner the
        // server's account could not enter it. Outside root `uid_` is 0 and nothing changes hands.
        if (uid_ && ::chown(QFile::encodeName(dir_->path()).constData(), uid_, gid_) != 0) {
            *why = QStringLiteral("cannot hand the cluster's folder to the server's account");
            return false;
        }
        // Set before makeData, since initdb names the superuser after `server_.user`. The
        // "postgres" database is one that initdb makes in every new cluster.
        server_.socketDir = dir_->path();
        server_.user = QStringLiteral("velmora");
        server_.database = QStringLiteral("postgres");

        if (!makeData(why))
            return false;
        // A port taken between the look-up and the server's bind: try another.
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (launch(why))
                return true;
        }
        return false;
    }

    void stop()
    {
        // The server must be down before its folder goes. The "fast" mode ends open sessions
        // instead of waiting for tests to close theirs.
        halt(QStringLiteral("fast"));
        dir_.reset();
    }

    // Stops the server (pg_ctl's mode), keeping its files, port and folder.
    void halt(const QString &mode)
    {
        if (!postmaster_)
            return;
        QProcess ctl;
        // pg_ctl refuses to run as root just as the server does, so it gets the server's account
        // too.
        prepare(ctl, false);
        ctl.start(bin_ + QStringLiteral("/pg_ctl"),
                  {QStringLiteral("stop"), QStringLiteral("-D"), dataDir(), QStringLiteral("-m"),
                   mode, QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("30")});
        // The 40 seconds outlast the 30 that pg_ctl itself waits, so pg_ctl gives up first. Its
        // result is not read: what counts is whether the postmaster, a child of this program, has
        // ended, and it is killed if it has not after 10 seconds more.
        ctl.waitForFinished(40000);
        if (!postmaster_->waitForFinished(10000)) {
            postmaster_->kill();
            postmaster_->waitForFinished(5000);
        }
        postmaster_.reset();
    }

    // Starts the server stopped by halt again, on the same port.
    bool resume(QString *why)
    {
        if (postmaster_)
            return true;
        // Keeping the port keeps connection strings that tests made earlier valid. There is one
        // attempt here, not three, because another port would break them.
        return launch(why, server_.port);
    }

    const PgServer &server() const { return server_; }

    // The cluster's own root certificate and the server certificate it signed, `ssl = on`.
    QString enableTls(QString *why)
    {
        if (tlsOn_)
            return tlsRoot_;
        // The files outlive disableTls, so switching TLS on again reuses the same root and clients
        // that trust it need no change.
        if (tlsRoot_.isEmpty() && !makeTlsFiles(why))
            return QString();
        const QStringList settings = {QStringLiteral("ALTER SYSTEM SET ssl_cert_file = '%1'")
                                          .arg(dir_->filePath(QStringLiteral("tls-server.crt"))),
                                      QStringLiteral("ALTER SYSTEM SET ssl_key_file = '%1'")
                                          .arg(dir_->filePath(QStringLiteral("tls-server.key"))),
                                      QStringLiteral("ALTER SYSTEM SET ssl = on")};
        // The server takes up its ssl settings on a reload, so sessions that are open stay open
        // and no restart is needed.
        if (!run(settings, why) || !reload(why))
            return QString();
        // A TLS connection works.
        const QByteArray tls = QStringLiteral("host=127.0.0.1 port=%1 user='%2' dbname=postgres "
                                              "sslmode=require connect_timeout=10")
                                   .arg(server_.port)
                                   .arg(server_.user)
                                   .toUtf8();
        // Over TCP on purpose: libpq does not use TLS on a Unix socket, so `conninfo` would prove
        // nothing here.
        PGconn *c = PQconnectdb(tls.constData());
        tlsOn_ = PQstatus(c) == CONNECTION_OK && PQsslInUse(c);
        if (!tlsOn_)
            *why = QStringLiteral("the cluster does not take TLS: ") +
                   QString::fromUtf8(PQerrorMessage(c));
        PQfinish(c);
        return tlsOn_ ? tlsRoot_ : QString();
    }

    void disableTls()
    {
        QString why;
        // `tlsOn_` is cleared after both steps worked; after a failure it stays set and a later
        // call tries again.
        if (tlsOn_ && run({QStringLiteral("ALTER SYSTEM SET ssl = off")}, &why) && reload(&why))
            tlsOn_ = false;
    }

    // The root certificate and the server's certificate and key it signed, in the cluster's
    // folder.
    bool makeTlsFiles(QString *why)
    {
        // The name matters: the signing step below reads tls-root.crt and tls-root.key, which
        // makeRoot derives from it.
        const QString root = makeRoot(QStringLiteral("tls-root"), why);
        if (root.isEmpty())
            return false;
        // The server's key and a request, signed by the root for the names the tests connect to.
        const QString ext = dir_->filePath(QStringLiteral("tls-server.ext"));
        QFile f(ext);
        // Clients that check the host name look in this list, so the certificate holds for a
        // connection to localhost as well as to 127.0.0.1.
        if (!f.open(QIODevice::WriteOnly) ||
            f.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n") < 0) {
            *why = QStringLiteral("cannot write ") + ext;
            return false;
        }
        f.close();
        // openssl runs inside the cluster's folder, so plain file names are enough. The -nodes
        // option leaves the key without a passphrase, which nobody would be there to type when the
        // server loads it.
        if (!openssl({QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-newkey"),
                      QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                      QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                      QStringLiteral("-keyout"), QStringLiteral("tls-server.key"),
                      QStringLiteral("-out"), QStringLiteral("tls-server.csr"),
                      QStringLiteral("-subj"), QStringLiteral("/CN=localhost")},
                     why) ||
            !openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                      QStringLiteral("tls-server.csr"), QStringLiteral("-CA"),
                      QStringLiteral("tls-root.crt"), QStringLiteral("-CAkey"),
                      QStringLiteral("tls-root.key"), QStringLiteral("-CAcreateserial"),
                      QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-extfile"),
                      QStringLiteral("tls-server.ext"), QStringLiteral("-out"),
                      QStringLiteral("tls-server.crt")},
                     why))
            return false;
        // The server reads its key only when nobody else may.
        QFile::setPermissions(dir_->filePath(QStringLiteral("tls-server.key")),
                              QFile::ReadOwner | QFile::WriteOwner);
        // Set last, so a failure part way leaves it empty and the next enableTls makes the files
        // again.
        tlsRoot_ = root;
        return true;
    }

    // A root certificate that signed nothing of the cluster's.
    QString otherRoot(QString *why)
    {
        // A client told to trust this root must refuse the server's certificate. It is made once
        // per cluster; a failure leaves it empty and is tried again on the next call.
        if (otherRoot_.isEmpty())
            otherRoot_ = makeRoot(QStringLiteral("other-root"), why);
        return otherRoot_;
    }

    // The new lines go above the old ones because the server obeys the first line that matches a
    // connection. Below initdb's "trust" lines, a stricter rule for the same connections would
    // never be reached. Lines from several calls add up, the latest on top. They must still let
    // the cluster's own user in over the socket, or reload cannot connect and fails.
    bool addHbaLines(const QStringList &lines, QString *why)
    {
        QFile f(dataDir() + QStringLiteral("/pg_hba.conf"));
        if (!f.open(QIODevice::ReadWrite)) {
            *why = QStringLiteral("cannot open ") + f.fileName();
            return false;
        }
        const QByteArray old = f.readAll();
        // Rewritten in place, so the file keeps its owner and mode; a new file made under root
        // would belong to root.
        f.resize(0);
        f.seek(0);
        if (f.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n' + old) < 0) {
            *why = QStringLiteral("cannot write ") + f.fileName();
            return false;
        }
        // Closing writes out what QFile still buffers, which has to happen before the server reads
        // the file.
        f.close();
        return reload(why);
    }

private:
    // Has the server read its configuration files again, and waits until a new connection
    // works under what they say now.
    bool reload(QString *why)
    {
        // pg_reload_conf merely sends a signal and returns. A new session takes its load time from
        // the postmaster, so once a fresh connection shows another time than before, the
        // postmaster has read the files and later connections follow them.
        const QString before = value("SELECT pg_conf_load_time()::text", why);
        if (before.isEmpty() || !run({QStringLiteral("SELECT pg_reload_conf()")}, why))
            return false;
        // 200 rounds with a pause of 25 ms give the server at least 5 seconds. A round whose
        // connection fails counts as not ready yet.
        for (int i = 0; i < 200; ++i) {
            const QString now = value("SELECT pg_conf_load_time()::text", why);
            if (!now.isEmpty() && now != before)
                return true;
            QThread::msleep(25);
        }
        *why = QStringLiteral("the server did not read its configuration again");
        return false;
    }

    // The one value `sql` gives on a new connection, or an empty text with the reason.
    QString value(const char *sql, QString *why)
    {
        PGconn *c = PQconnectdb(server_.conninfo().toUtf8().constData());
        QString out;
        if (PQstatus(c) == CONNECTION_OK) {
            PGresult *r = PQexec(c, sql);
            // A Null or empty value also comes back as an empty text, but then `why` is left as it
            // was.
            if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
                out = QString::fromUtf8(PQgetvalue(r, 0, 0));
            else
                *why = QString::fromUtf8(PQresultErrorMessage(r));
            PQclear(r);
        } else {
            *why = QString::fromUtf8(PQerrorMessage(c));
        }
        PQfinish(c);
        return out;
    }

    // Runs `statements` as the cluster's superuser; false with the first error.
    bool run(const QStringList &statements, QString *why)
    {
        PGconn *c = PQconnectdb(server_.conninfo().toUtf8().constData());
        bool ok = PQstatus(c) == CONNECTION_OK;
        if (!ok)
            *why = QString::fromUtf8(PQerrorMessage(c));
        // Each statement is sent by itself: ALTER SYSTEM is refused inside a transaction, and
        // several statements in one PQexec would share one. Those that ran before a failure stay
        // in force.
        for (const QString &sql : statements) {
            if (!ok)
                break;
            PGresult *r = PQexec(c, sql.toUtf8().constData());
            ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
            if (!ok)
                *why = sql + QStringLiteral(": ") + QString::fromUtf8(PQresultErrorMessage(r));
            PQclear(r);
        }
        PQfinish(c);
        return ok;
    }

    // openssl with `arguments`, in the cluster's folder as the server's account.
    bool openssl(const QStringList &arguments, QString *why)
    {
        QProcess p;
        // Running as the server's account makes the files its own, so the server can read its key.
        prepare(p, false);
        p.start(QStringLiteral("openssl"), arguments);
        // waitForFinished is also false when openssl is not installed, so that case ends here too,
        // with the reason from errorString.
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0) {
            *why = QStringLiteral("openssl %1 failed: %2")
                       .arg(arguments.value(0), p.errorString() + QLatin1Char(' ') +
                                                    QString::fromLocal8Bit(p.readAll()));
            return false;
        }
        return true;
    }

    // A root certificate `<name>.crt` with its key `<name>.key` in the cluster's folder.
    QString makeRoot(const QString &name, QString *why)
    {
        // Self-signed, with the CA flag and the right to sign certificates; without them a
        // verifying client would not accept it as the issuer of the server's certificate.
        if (!openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                      QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                      QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                      QStringLiteral("-keyout"), name + QStringLiteral(".key"),
                      QStringLiteral("-out"), name + QStringLiteral(".crt"),
                      QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"),
                      QStringLiteral("/CN=Velmora test ") + name, QStringLiteral("-addext"),
                      QStringLiteral("basicConstraints=critical,CA:TRUE"),
                      QStringLiteral("-addext"),
                      QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                     why))
            return QString();
        return dir_->filePath(name + QStringLiteral(".crt"));
    }

    // A folder of its own below `dir_`, because initdb wants an empty one while the socket, log
    // and certificates lie beside it.
    QString dataDir() const { return dir_->filePath(QStringLiteral("data")); }

    // initdb's files of a new cluster in `dir`.
    bool initdb(const QString &dir, QString *why)
    {
        QProcess initdb;
        prepare(initdb, false);
        // The encoding and locale are fixed, so sorting and text handling do not depend on the
        // machine's settings. Trust means no password is asked until a test adds stricter lines.
        initdb.start(bin_ + QStringLiteral("/initdb"),
                     {QStringLiteral("-D"), dir, QStringLiteral("-U"), server_.user,
                      QStringLiteral("--auth=trust"), QStringLiteral("--encoding=UTF8"),
                      QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")});
        if (!initdb.waitForFinished(120000) || initdb.exitStatus() != QProcess::NormalExit ||
            initdb.exitCode() != 0) {
            *why = QStringLiteral("initdb failed: ") + QString::fromLocal8Bit(initdb.readAll());
            return false;
        }
        return true;
    }

    // The cluster's files: a copy of a cluster that initdb made once for every test program of
    // this machine and these server programs (initdb takes a second, a copy a tenth of it), else
    // initdb's own. The shared one is made under a name of its own and renamed into place whole,
    // so no test program copies half of one; of two made at once, the first renamed stays.
    bool makeData(QString *why)
    {
        // The account is in the name because the server must own its data files, and the hash of
        // the program folder because data files fit one major version of the server. qHash without
        // a seed gives the same number in every run, so test programs agree on the name.
        const QString shared =
            QDir::tempPath() +
            QStringLiteral("/vmpg-initdb1-%1-%2").arg(uid_).arg(qHash(bin_), 0, 16);
        if (!QFileInfo::exists(shared + QStringLiteral("/PG_VERSION"))) {
            const QString made = shared + QStringLiteral(".") + QString::number(::getpid());
            // An earlier process with the same id may have left a half-made folder here.
            QDir(made).removeRecursively();
            // The rename fails when another program's is in place first: this one goes.
            if (initdb(made, why))
                ::rename(QFile::encodeName(made).constData(),
                         QFile::encodeName(shared).constData());
            QDir(made).removeRecursively();
        }
        // Looked at again instead of relying on the rename, since another program's folder may
        // have taken the place meanwhile.
        if (QFileInfo::exists(shared + QStringLiteral("/PG_VERSION"))) {
            QProcess copy;
            prepare(copy, false);
            // The -a option keeps owner and modes, which the server checks before it uses a data
            // folder. The target must not exist yet, or cp would put the copy inside it.
            copy.start(QStringLiteral("cp"), {QStringLiteral("-a"), shared, dataDir()});
            if (copy.waitForFinished(60000) && copy.exitStatus() == QProcess::NormalExit &&
                copy.exitCode() == 0)
                return true;
            // What a failed copy left would make initdb refuse the folder.
            QDir(dataDir()).removeRecursively();
        }
        return initdb(dataDir(), why);
    }

    // The server's programs run under the server's account, and the postmaster ends (by
    // SIGKILL, which no start-up phase of the server can hold off; its backends follow it) when the
    // test program dies, so no cluster outlives a killed test.
    void prepare(QProcess &p, bool postmaster)
    {
        // With both outputs in one channel, readAll in the callers' messages includes what the
        // program wrote as errors.
        p.setProcessChannelMode(QProcess::MergedChannels);
        const uid_t uid = uid_;
        const gid_t gid = gid_;
        // Runs in the child between fork and exec, so it holds plain copies of the ids and makes
        // bare system calls.
        p.setChildProcessModifier([uid, gid, postmaster] {
            if (uid) {
                // The group goes first: once the user is no longer root, the process may not
                // change its group.
                if (::setgid(gid) != 0 || ::setuid(uid) != 0)
                    ::_exit(126);
            }
            // Must follow setuid, because Linux clears this setting when the user changes. The
            // signal comes when the thread that started the server ends, so the thread that first
            // calls pgServer has to outlive its use.
            if (postmaster)
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        });
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A PGDATA from the developer's shell would point to some other cluster.
        env.remove(QStringLiteral("PGDATA"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir_->path());
    }

    bool launch(QString *why, int port = 0)
    {
        server_.port = port ? port : freePort();
        postmaster_ = std::make_unique<QProcess>();
        prepare(*postmaster_, true);
        // The file takes the error output too and begins empty at each launch, so after a failure
        // it tells about this attempt alone.
        postmaster_->setStandardOutputFile(dir_->filePath(QStringLiteral("server.log")));
        postmaster_->start(bin_ + QStringLiteral("/postgres"),
                           {QStringLiteral("-D"), dataDir(), QStringLiteral("-p"),
                            QString::number(server_.port), QStringLiteral("-k"), server_.socketDir,
                            QStringLiteral("-c"), QStringLiteral("listen_addresses=127.0.0.1"),
                            // A test cluster: speed over durability of the test data.
                            QStringLiteral("-c"), QStringLiteral("fsync=off"), QStringLiteral("-c"),
                            QStringLiteral("full_page_writes=off"), QStringLiteral("-c"),
                            QStringLiteral("synchronous_commit=off"), QStringLiteral("-c"),
                            QStringLiteral("shared_buffers=16MB"), QStringLiteral("-c"),
                            QStringLiteral("max_connections=60")});
        if (!postmaster_->waitForStarted(10000)) {
            *why = QStringLiteral("the server did not start: ") + postmaster_->errorString();
            postmaster_.reset();
            return false;
        }
        const QByteArray info = server_.conninfo().toUtf8();
        // 300 rounds of 100 ms make about 30 seconds. waitForFinished is both the pause and the
        // check for a server that ended early, which saves waiting out the rest.
        for (int i = 0; i < 300; ++i) {
            if (PQping(info.constData()) == PQPING_OK)
                return true;
            if (postmaster_->waitForFinished(100))
                break; // it ended: the port was taken, or worse
        }
        QFile log(dir_->filePath(QStringLiteral("server.log")));
        log.open(QIODevice::ReadOnly);
        *why = QStringLiteral("the server did not accept connections: ") +
               QString::fromLocal8Bit(log.readAll().right(2000));
        if (postmaster_->state() != QProcess::NotRunning) {
            postmaster_->kill();
            postmaster_->waitForFinished(5000);
        }
        // Null again, so that halt has nothing to stop and the next attempt begins afresh.
        postmaster_.reset();
        return false;
    }

    QString bin_;
    // 0 means the test program is not root and its children keep its own account.
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QProcess> postmaster_;
    PgServer server_;
    QString tlsRoot_, otherRoot_;
    bool tlsOn_ = false;
};

// `tried` remembers failures as well: on a machine without the server programs, later tests get
// the stored reason at once instead of another attempt.
struct State {
    bool tried = false;
    QString why;
    std::unique_ptr<Cluster> cluster;
};

// Made on first use and destroyed at a normal exit, when the Cluster's destructor stops the server
// and removes its folder.
State &state()
{
    static State s;
    return s;
}

} // namespace

// The pointer leads into the Cluster and holds through pause and resume, until stopPgServer or the
// program's end. A cluster that failed to start is destroyed here, and its folder with it.
const PgServer *pgServer(QString *whyNot)
{
    State &s = state();
    if (!s.tried) {
        s.tried = true;
        auto c = std::make_unique<Cluster>();
        if (c->start(&s.why))
            s.cluster = std::move(c);
    }
    if (!s.cluster) {
        if (whyNot)
            *whyNot = s.why;
        return nullptr;
    }
    return &s.cluster->server();
}

// `mode` goes to pg_ctl as it is: "smart", "fast" or "immediate", the last stopping without a
// checkpoint so that the next start has to recover. pgServer still returns its pointer while the
// server is down.
bool pausePgServer(const QString &mode)
{
    State &s = state();
    if (!s.cluster)
        return false;
    s.cluster->halt(mode);
    return true;
}

bool resumePgServer(QString *whyNot)
{
    State &s = state();
    QString why;
    const bool ok = s.cluster && s.cluster->resume(&why);
    if (!ok && whyNot)
        *whyNot = why;
    return ok;
}

// An empty text means success. Starts the cluster if need be. Several statements in one `sql` run
// as one transaction, so one that refuses a transaction, such as CREATE DATABASE, must come alone.
QString runAsPgAdmin(const QString &sql, const QString &database)
{
    const PgServer *pg = pgServer();
    if (!pg)
        return QStringLiteral("no cluster");
    PGconn *c = PQconnectdb(pg->conninfo(database).toUtf8().constData());
    QString error;
    if (PQstatus(c) != CONNECTION_OK) {
        error = QString::fromUtf8(PQerrorMessage(c));
    } else {
        PGresult *r = PQexec(c, sql.toUtf8().constData());
        if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
            error = sql + QStringLiteral(": ") + QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
    }
    PQfinish(c);
    return error;
}

// With synchronous_commit off, a commit returns before its log is written, and the log writer does
// that at its next waking. A delay of 10 seconds leaves time to kill the server while such commits
// exist in memory alone. The reload is asked for, not waited for.
QString keepPgLogInMemory(bool on)
{
    const QString set =
        runAsPgAdmin(on ? QStringLiteral("ALTER SYSTEM SET wal_writer_delay = '10s'")
                        : QStringLiteral("ALTER SYSTEM RESET wal_writer_delay"));
    return set.isEmpty() ? runAsPgAdmin(QStringLiteral("SELECT pg_reload_conf()")) : set;
}

// Kills the one other session of `database` whose transaction has an id, which a transaction gets
// with its first write, and returns that id once the server is up again. None or several such
// sessions is a failure and nothing is killed.
QString crashPgSessionInTransaction(const QString &database, QString *whyNot)
{
    const PgServer *pg = pgServer(whyNot);
    if (!pg)
        return QString();
    const auto failed = [&](const QString &why) {
        if (whyNot)
            *whyNot = why;
        return QString();
    };
    const QByteArray info = pg->conninfo(database).toUtf8();
    PGconn *c = PQconnectdb(info.constData());
    PQsetNoticeProcessor(
        c, [](void *, const char *) {}, nullptr); // the crash's warning
    PGresult *r = PQexec(c, "SELECT pid, backend_xid::text FROM pg_stat_activity WHERE datname = "
                            "current_database() AND backend_xid IS NOT NULL AND pid <> "
                            "pg_backend_pid()");
    // Covers a failed connection too: PQexec then gives no result, which libpq reports as an error
    // status.
    const bool one = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
    const pid_t pid = one ? pid_t(QByteArray(PQgetvalue(r, 0, 0)).toInt()) : 0;
    const QString xid = one ? QString::fromLatin1(PQgetvalue(r, 0, 1)) : QString();
    PQclear(r);
    if (!one) {
        PQfinish(c);
        return failed(
            QStringLiteral("not one session of %1 holds a transaction's id").arg(database));
    }
    // The postmaster answers a killed backend by ending all sessions and recovering, but itself
    // keeps running, so no resume is needed.
    if (::kill(pid, SIGKILL) != 0) {
        PQfinish(c);
        return failed(QStringLiteral("the server's process %1 could not be killed").arg(pid));
    }
    // The server ends this session too once it has seen the process die; then it starts again.
    // Both are waited for however long they take (the test's own limit is ctest's).
    for (;;) {
        // Without this wait, the loop below could connect before the postmaster noticed the death
        // and return too early.
        r = PQexec(c, "SELECT 1");
        const bool alive = PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        if (!alive)
            break;
        QThread::msleep(20);
    }
    PQfinish(c);
    for (;;) {
        c = PQconnectdb(info.constData());
        const bool back = PQstatus(c) == CONNECTION_OK;
        PQfinish(c);
        if (back)
            return xid;
        QThread::msleep(20);
    }
}

bool serverTestsRequired()
{
    return qEnvironmentVariable("VELMORA_SERVER_TESTS") == QLatin1String("required");
}

// Does not start a cluster by itself: without an earlier pgServer call it gives an empty text and
// "no cluster".
QString enablePgTls(QString *whyNot)
{
    QString why;
    State &s = state();
    const QString root = s.cluster ? s.cluster->enableTls(&why) : QString();
    if (root.isEmpty() && whyNot)
        *whyNot = s.cluster ? why : QStringLiteral("no cluster");
    return root;
}

void disablePgTls()
{
    State &s = state();
    if (s.cluster)
        s.cluster->disableTls();
}

QString otherRootCertificate(QString *whyNot)
{
    QString why;
    State &s = state();
    const QString root = s.cluster ? s.cluster->otherRoot(&why) : QString();
    if (root.isEmpty() && whyNot)
        *whyNot = s.cluster ? why : QStringLiteral("no cluster");
    return root;
}

bool addPgHbaLines(const QStringList &lines, QString *whyNot)
{
    QString why;
    State &s = state();
    const bool ok = s.cluster && s.cluster->addHbaLines(lines, &why);
    if (!ok && whyNot)
        *whyNot = s.cluster ? why : QStringLiteral("no cluster");
    return ok;
}

void stopPgServer()
{
    State &s = state();
    if (s.cluster)
        s.cluster->stop();
    s.cluster.reset();
    // Lets the next pgServer call start a new cluster, with another folder and port; pointers
    // handed out before are no longer valid.
    s.tried = false;
}

} // namespace velmora::test
