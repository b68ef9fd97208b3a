// Reaching a server: the program's check of the server, the connection with TLS asked for, and
// the password kept from a server that would read it or could guess it as it goes.
//
// The password goes out by SCRAM (scram-sha-256) alone, or to a server that proved its name over
// TLS (verify-full, the user's root certificate): never in clear, nor as an MD5 hash (which a
// listener can guess offline), to a server that proved nothing. SCRAM keeps the password itself
// off the network, nothing more: to a server that proved nothing, an impostor in the server's
// place can pass the exchange on to the real server and have the session it opens, or keep the
// exchange and guess a weak password from it offline (it chooses how little work each guess
// costs). Only the root certificate closes that; the refusal's text says so.
//
// libpq answers whatever authentication the server asks for; libpq 16 can be told which it may
// answer (require_auth), the libpq this program is built on (15) cannot: its only switches are
// sslmode and channel_binding=require, which refuses every server that does not bind SCRAM to the
// TLS connection (one with trust, peer, certificate or Kerberos logins too, and any without TLS).
// So the connection is made step by step (PQconnectStartParams, PQconnectPoll), and while it waits
// for the server's authentication request the layer reads what the server sent before libpq
// does: on a connection without encryption from the socket (MSG_PEEK: the bytes stay for
// libpq), over TLS from the TLS session (SSL_peek: the record stays for libpq's SSL_read). A
// request for the password in clear or for its MD5 hash ends the connection there, and libpq
// never reads it, so nothing is sent. Over TLS libpq reads at most one record a step: the layer
// waits until the next record has come whole into the TLS session, reads its messages as the
// sequel of what came before (a message may be cut across records), and only then lets libpq
// read, so libpq reads nothing the layer has not seen. Without encryption libpq reads whatever
// has arrived, so a server must send a second request in the instant between the layer's look
// and libpq's read for libpq to answer it unseen (libpq 16's require_auth closes that). A
// GSS-encrypted connection is not looked into: Kerberos proved the server. Where the library has
// require_auth, it is set as well.
#include "platform/db/PgSession.h"

#include "platform/db/SqlText.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include <libpq-fe.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace db
{

namespace
{

ServerCheck &installedCheck()
{
    static ServerCheck check;
    return check;
}

} // namespace

ServerCheck SetServerCheck(ServerCheck check)
{
    ServerCheck previous = std::move(installedCheck());
    installedCheck() = std::move(check);
    return previous;
}

} // namespace db

namespace db::detail
{

ServerTrust checkServer(const ServerName &server, const QString &link)
{
    const ServerCheck &check = installedCheck();
    if (!check)
        return {};
    ServerName plain = server;
    plain.file.clear();
    plain.schema_.clear();
    const ServerTrust trust = check(plain.toString(), link);
    // A server this user did not accept is sent nothing.
    if (!trust.accepted)
        raise(err::ServerNotAccepted,
              QStringLiteral("%1:%2/%3").arg(server.host).arg(server.port).arg(server.database));
    return trust;
}

namespace
{

constexpr int kAuthCleartext = 3;          // AuthenticationCleartextPassword
constexpr int kAuthMd5 = 5;                // AuthenticationMD5Password
constexpr qsizetype kMostLookedAt = 65536; // a startup message longer than this is not read

quint32 be32(const unsigned char *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// The server's messages on a connection waiting for its authentication request, read as their
// bytes come, in their order, however the bytes are cut: a request's kind is known once its
// first nine bytes have come, before the rest of it.
class Watch
{
public:
    // The server's next bytes.
    void feed(const char *bytes, qsizetype n);
    // A request for the password in clear or for its MD5 hash has come.
    bool weak() const { return weak_; }
    // The last message has not come whole.
    bool incomplete() const { return !pending_.isEmpty(); }
    // The code of an error the server sent.
    const QByteArray &sqlState() const { return sqlState_; }

private:
    QByteArray pending_; // the message under way, from its type byte
    bool weak_ = false;
    bool lost_ = false; // a length no startup message has: libpq refuses it at once
    QByteArray sqlState_;
};

void Watch::feed(const char *bytes, qsizetype n)
{
    if (lost_ || n <= 0)
        return;
    pending_.append(bytes, n);
    const auto *b = reinterpret_cast<const unsigned char *>(pending_.constData());
    const qsizetype size = pending_.size();
    qsizetype at = 0;
    while (size - at >= 5) {
        const char type = char(b[at]);
        const quint32 length = be32(b + at + 1);
        if (length < 4 || length > quint32(kMostLookedAt)) {
            // Not a message the startup sends: libpq tells what is wrong, reading no further.
            lost_ = true;
            pending_.clear();
            return;
        }
        if (type == 'R' && length >= 8 && size - at >= 9) {
            const quint32 kind = be32(b + at + 5);
            if (kind == kAuthCleartext || kind == kAuthMd5)
                weak_ = true;
        }
        if (size - at < qsizetype(length) + 1)
            break;
        if (type == 'E') {
            // Fields: a code byte and a text ended by a zero, until a zero.
            qsizetype f = at + 5;
            const qsizetype end = at + 1 + qsizetype(length);
            while (f < end && b[f] != 0) {
                const char code = char(b[f++]);
                const qsizetype start = f;
                while (f < end && b[f] != 0)
                    ++f;
                if (code == 'C')
                    sqlState_ = QByteArray(reinterpret_cast<const char *>(b + start), f - start);
                ++f;
            }
        }
        at += qsizetype(length) + 1;
    }
    pending_.remove(0, at);
}

// Waits until `fd` is ready for `events` or the deadline passes; false when it passed.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const qint64 left = deadline.remainingTime();
        const int r = ::poll(&p, 1, left < 0 ? -1 : int(qMin<qint64>(left, 60000)));
        if (r > 0)
            return true;
        if (r < 0 && errno == EINTR)
            continue;
        if (r == 0 && (left < 0 || deadline.hasExpired()))
            return false;
        if (r < 0)
            return true; // let libpq meet the socket's error
    }
}

BeforeConnectRead &beforeConnectRead()
{
    static BeforeConnectRead call;
    return call;
}

bool libraryHasRequireAuth()
{
    static const bool has = [] {
        PQconninfoOption *options = PQconndefaults();
        bool found = false;
        for (PQconninfoOption *o = options; o && o->keyword; ++o)
            if (qstrcmp(o->keyword, "require_auth") == 0)
                found = true;
        PQconninfoFree(options);
        return found;
    }();
    return has;
}

// A failure to connect: why, in the server's words or libpq's.
struct Failure {
    enum Kind { Unreachable, Refused, Insecure, NotProved } kind = Unreachable;
    QString message;
};

// How much of the server's next record the TLS session has decrypted, into `buffer`, without
// taking it from libpq: all that libpq has not read of it, or 0 with SSL_get_error's code in
// `error` when no record has arrived whole (WANT_READ: a part of it, or a record of the
// session's own, such as a ticket, taken).
int peekTls(SSL *ssl, QByteArray &buffer, int *error)
{
    ERR_clear_error();
    const int n = SSL_peek(ssl, buffer.data(), int(buffer.size()));
    *error = n > 0 ? SSL_ERROR_NONE : SSL_get_error(ssl, n);
    // The session's error queue is left empty for libpq's own reads.
    ERR_clear_error();
    return qMax(n, 0);
}

// What a TLS handshake with a server asked to prove its name came to, as its messages tell it
// (libpq frees the session when the handshake fails, and tells a handshake cut under it as one
// that failed): whether it began, whether either end gave its verdict (an alert: a certificate
// refused, a protocol not agreed), and whether the server finished its part (libpq checks the
// server's name after that). One that began with neither was cut: the server went away.
struct TlsVerdict {
    bool began = false;
    bool said = false;
    bool finished = false;
};

void onTlsMessage(int written, int, int contentType, const void *buf, size_t len, SSL *, void *arg)
{
    auto *verdict = static_cast<TlsVerdict *>(arg);
    const auto *b = static_cast<const unsigned char *>(buf);
    if (contentType == SSL3_RT_ALERT && len >= 2 && b[1] != SSL_AD_CLOSE_NOTIFY &&
        b[1] != SSL_AD_USER_CANCELLED)
        verdict->said = true;
    if (!written && contentType == SSL3_RT_HANDSHAKE && len >= 1 && b[0] == SSL3_MT_FINISHED)
        verdict->finished = true;
}

// The verdict that a TLS session libpq makes on this thread now tells, if any. libpq makes its
// session and may finish or lose the handshake within one step, before the layer could look at
// the session: its messages are followed from the session's making on (OpenSSL calls the
// "new" function of every index of a session's own data as it makes the session).
thread_local TlsVerdict *followedVerdict = nullptr;

void followNewSession(void *parent, void *, CRYPTO_EX_DATA *, int, long, void *)
{
    TlsVerdict *verdict = followedVerdict;
    if (!verdict || !parent)
        return;
    SSL *ssl = static_cast<SSL *>(parent);
    verdict->began = true;
    SSL_set_msg_callback(ssl, onTlsMessage);
    SSL_set_msg_callback_arg(ssl, verdict);
}

// One step of libpq's connection; a TLS session it makes meanwhile tells `verdict` (when set).
PostgresPollingStatusType pollFollowing(PGconn *c, TlsVerdict *verdict)
{
    static const int index = SSL_get_ex_new_index(0, nullptr, followNewSession, nullptr, nullptr);
    Q_UNUSED(index);
    followedVerdict = verdict;
    const PostgresPollingStatusType st = PQconnectPoll(c);
    followedVerdict = nullptr;
    return st;
}

// True when a connection at `stage` has sent the server its startup message: past the TCP
// connection, the requests for TLS or GSS encryption and their handshakes, which a server
// refuses nothing in.
bool startupSent(ConnStatusType stage)
{
    switch (stage) {
    case CONNECTION_STARTED:
    case CONNECTION_MADE:
    case CONNECTION_NEEDED:
    case CONNECTION_SSL_STARTUP:
    case CONNECTION_GSS_STARTUP:
    case CONNECTION_BAD:
        return false;
    default:
        return true;
    }
}

// One attempt. The connection, or null and `failure`.
PGconn *attempt(const ServerName &server, const ServerTrust &trust, const QDeadlineTimer &deadline,
                Failure *failure)
{
    QList<QPair<QByteArray, QByteArray>> params = server.connectionParameters();
    const QByteArray asked = qgetenv("PGSSLMODE");
    // The server proves its name before anything is sent, or the connection fails.
    const bool proving = !trust.rootCertificate.isEmpty() || asked == "verify-full";
    if (trust.rootCertificate.isEmpty()) {
        // TLS where the server offers it, unless the user's environment asks for more.
        if (asked != "require" && asked != "verify-ca" && asked != "verify-full")
            params.append(qMakePair(QByteArray("sslmode"), QByteArray("prefer")));
        if (libraryHasRequireAuth() && !proving)
            params.append(qMakePair(QByteArray("require_auth"), QByteArray("!password,!md5")));
    } else {
        params.append(qMakePair(QByteArray("sslmode"), QByteArray("verify-full")));
        params.append(qMakePair(QByteArray("sslrootcert"), trust.rootCertificate.toLocal8Bit()));
    }
    QVector<const char *> keys, values;
    for (const auto &p : std::as_const(params)) {
        keys << p.first.constData();
        values << p.second.constData();
    }
    keys << nullptr;
    values << nullptr;
    PGconn *c = PQconnectStartParams(keys.constData(), values.constData(), 0);
    if (!c) {
        failure->message = QStringLiteral("out of memory");
        return nullptr;
    }
    auto fail = [&](Failure::Kind kind, const QString &message) -> PGconn * {
        failure->kind = kind;
        failure->message =
            message.isEmpty() ? QString::fromUtf8(PQerrorMessage(c)).trimmed() : message;
        PQfinish(c);
        return nullptr;
    };
    if (PQstatus(c) == CONNECTION_BAD)
        return fail(Failure::Unreachable, QString());
    QByteArray sqlState; // the code of an error the server sent, where it could be read
    PostgresPollingStatusType st = PGRES_POLLING_WRITING;
    ConnStatusType stage = PQstatus(c); // where the connection was before the last step
    QByteArray look(kMostLookedAt, Qt::Uninitialized);
    // Over TLS: the server's bytes the layer has seen, from the connection's startup on, and how
    // many bytes of the record libpq reads next the layer has seen already.
    Watch watch;
    const SSL *watched = nullptr;
    int seenAhead = 0;
    // Proving the server's name: what TLS's handshake came to.
    TlsVerdict verdict;
    for (;;) {
        if (st == PGRES_POLLING_OK) {
            // The session libpq keeps tells this attempt's verdict no more.
            if (SSL *ssl = static_cast<SSL *>(PQsslStruct(c, "OpenSSL")); ssl && proving)
                SSL_set_msg_callback(ssl, nullptr);
            return c;
        }
        if (st == PGRES_POLLING_FAILED) {
            // libpq keeps the connection of a server that answered, and drops one it found
            // closed where it awaited the server's answer (not one cut inside TLS's handshake).
            // A server that could not prove its name with the root certificate, or offered no
            // TLS to prove it with, failed while TLS was being set up; one that closed the
            // connection before it answered the request for TLS, or cut TLS's handshake before
            // its part was done with neither end saying why, is out of reach.
            const bool kept = PQsocket(c) >= 0;
            const bool cut = verdict.began && !verdict.said && !verdict.finished;
            if (proving && stage == CONNECTION_SSL_STARTUP && kept && !cut)
                return fail(Failure::NotProved, QString());
            // A server refuses a login once it has the startup message, and says so: its error,
            // or a request for a password libpq could not meet. A connection that ended before
            // (closed at once, or in TLS's handshake), or that the server closed with nothing
            // said, was never answered: the server is out of reach, as a stopped one is. So is
            // one that is starting or stopping (57P03) or has too many connections (53300), for
            // now.
            const bool answered = startupSent(stage) && kept;
            const bool busy = sqlState == "57P03" || sqlState == "53300";
            return fail(answered && !busy ? Failure::Refused : Failure::Unreachable, QString());
        }
        const int fd = PQsocket(c);
        if (fd < 0)
            return fail(Failure::Unreachable, QString());
        SSL *ssl = PQsslInUse(c) ? static_cast<SSL *>(PQsslStruct(c, "OpenSSL")) : nullptr;
        // libpq may start over on a new connection (without TLS, or to the next host): what the
        // layer saw of the last one is no part of it.
        if (PQstatus(c) != CONNECTION_AWAITING_RESPONSE || ssl != watched) {
            watch = Watch();
            watched = ssl;
            seenAhead = 0;
        }
        // What the TLS session has decrypted already is not on the socket any more.
        const bool buffered = st == PGRES_POLLING_READING && ssl && SSL_pending(ssl) > 0;
        if (!buffered && !waitFor(fd, st == PGRES_POLLING_READING ? POLLIN : POLLOUT, deadline))
            return fail(Failure::Unreachable, QStringLiteral("timeout expired"));
        // The server's reply read before libpq reads it, unless the server has proved its name
        // (or Kerberos did, on a GSS-encrypted connection).
        const bool verified = ssl && proving;
        if (st == PGRES_POLLING_READING && PQstatus(c) == CONNECTION_AWAITING_RESPONSE &&
            !verified && !PQgssEncInUse(c)) {
            if (ssl) {
                // libpq reads only bytes the layer has seen: a record not yet whole is awaited
                // here, not left for libpq's read to complete. libpq's read then takes from the
                // record the layer looked at, never beyond it.
                int n = 0;
                for (;;) {
                    int error = SSL_ERROR_NONE;
                    n = peekTls(ssl, look, &error);
                    if (n > 0 || (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE))
                        break; // a record, or the session ended or failed: libpq meets that
                    if (!waitFor(fd, error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline))
                        return fail(Failure::Unreachable, QStringLiteral("timeout expired"));
                }
                // What libpq left of the record last time was seen then.
                if (n > seenAhead)
                    watch.feed(look.constData() + seenAhead, n - seenAhead);
                seenAhead = n;
                if (!watch.sqlState().isEmpty())
                    sqlState = watch.sqlState();
                if (watch.weak())
                    return fail(Failure::Insecure, QStringLiteral("password request refused"));
            } else {
                // libpq reads whatever has arrived: it is let read once every message that has
                // arrived is whole, so each read ends where a message ends and the next look
                // begins at one.
                for (;;) {
                    const ssize_t n =
                        ::recv(fd, look.data(), size_t(look.size()), MSG_PEEK | MSG_DONTWAIT);
                    if (n <= 0)
                        break; // closed or an error: libpq meets it
                    Watch seen;
                    seen.feed(look.constData(), n);
                    if (!seen.sqlState().isEmpty())
                        sqlState = seen.sqlState();
                    if (seen.weak())
                        return fail(Failure::Insecure, QStringLiteral("password request refused"));
                    if (!seen.incomplete() || n >= look.size())
                        break;
                    if (!waitFor(fd, POLLIN, deadline))
                        return fail(Failure::Unreachable, QStringLiteral("timeout expired"));
                }
            }
        }
        stage = PQstatus(c);
        if (st == PGRES_POLLING_READING && beforeConnectRead())
            beforeConnectRead()(fd);
        st = pollFollowing(c, proving ? &verdict : nullptr);
        // What libpq left unread of the record, which the layer has seen (a session libpq ended
        // meanwhile is not asked).
        if (ssl && PQsslInUse(c) && PQsslStruct(c, "OpenSSL") == ssl)
            seenAhead = qMin(seenAhead, SSL_pending(ssl));
        else
            seenAhead = 0;
    }
}

} // namespace

BeforeConnectRead setBeforeConnectRead(BeforeConnectRead call)
{
    BeforeConnectRead previous = std::move(beforeConnectRead());
    beforeConnectRead() = std::move(call);
    return previous;
}

PGconn *connectServer(const ServerName &server, const ServerTrust &trust, int waitMs)
{
    // The server's name as a message may show it: no password can be in it (the name refuses
    // one), and libpq's messages never hold the password.
    const QString shown =
        QStringLiteral("%1:%2/%3").arg(server.host).arg(server.port).arg(server.database);
    // Each attempt may take 10 s for a slow network; a server out of reach (stopped,
    // restarting, refusing while it starts) is tried again until the wait is over.
    constexpr qint64 kAttempt = 10000;
    const QDeadlineTimer until(qMax(waitMs, 0));
    Failure failure;
    for (;;) {
        const QDeadlineTimer deadline(qMax(kAttempt, until.remainingTime()));
        if (PGconn *c = attempt(server, trust, deadline, &failure))
            return c;
        if (failure.kind == Failure::Insecure || failure.kind == Failure::NotProved ||
            until.hasExpired())
            break;
        QThread::msleep(quint64(qMin<qint64>(200, qMax<qint64>(1, until.remainingTime()))));
    }
    switch (failure.kind) {
    case Failure::Insecure:
        raise(err::InsecureLogin, shown);
    case Failure::NotProved:
        // libpq's reason: the certificate's chain or name, or no TLS offered.
        raiseText(err::ServerNotProved, errorText(err::ServerNotProved, shown) +
                                            QStringLiteral(" (%1)").arg(failure.message));
    case Failure::Refused:
        // No password, a wrong one, no such database or role, no right to connect: the
        // server's message says which.
        raiseText(err::CannotOpen, errorText(err::CannotOpen, server.toString()) +
                                       QStringLiteral(" (%1)").arg(failure.message));
    case Failure::Unreachable:
        break;
    }
    raiseText(err::ServerUnreachable, errorText(err::ServerUnreachable, shown) +
                                          QStringLiteral(" (%1)").arg(failure.message));
}

} // namespace db::detail
