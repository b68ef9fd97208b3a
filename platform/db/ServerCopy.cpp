// A copy into a server's database under way, told from one that stopped: the lock the copy holds
// there while it runs, the marks it sets under that lock, and the statement that drops what a
// stopped copy left only while it is still that.
#include "platform/db/Servers.h"

#include "platform/db/Error.h"
#include "platform/db/PgDialect.h"
#include "platform/db/PgSession.h"
#include "platform/db/ServerName.h"
#include "platform/db/SqlText.h"

#include <QFileInfo>
#include <QScopeGuard>

namespace db
{

namespace
{

// The space of the copies' locks among the server's advisory locks (the open files' locks are
// in another), and the lock of one copy: the two halves of a lock of two keys, so the server's
// list of locks shows it as such (objsubid 2).
constexpr char kCopySpace[] = "velmora copia";
const QString kLockKeys = QStringLiteral("pg_catalog.hashtext($1), pg_catalog.hashtext($2)");

// The sessions holding the lock of copy `token` on the session's database, read from the server's
// list of locks (the look takes none); with `own`, the session `s` itself alone: a session the
// server ended and the layer made again holds none.
bool lockHeld(detail::PgSession &s, const QString &token, bool own)
{
    const detail::PgRows r = s.read(
        QStringLiteral("SELECT pg_catalog.count(*) FROM pg_catalog.pg_locks WHERE locktype = "
                       "'advisory' AND granted AND database = (SELECT oid FROM "
                       "pg_catalog.pg_database WHERE datname = pg_catalog.current_database()) "
                       "AND classid = pg_catalog.hashtext($1)::oid AND "
                       "objid = pg_catalog.hashtext($2)::oid AND objsubid = 2%1")
            .arg(own ? QStringLiteral(" AND pid = pg_catalog.pg_backend_pid()") : QString()),
        {QString::fromLatin1(kCopySpace), token});
    return !r.rows.isEmpty() && r.rows[0][0].toLongLong() > 0;
}

} // namespace

struct ServerCopyLock::State {
    std::shared_ptr<detail::WorkspaceImpl> ws;
    detail::PgSession *session = nullptr;
    detail::ServerName server;
    QString token;
};

ServerCopyLock::ServerCopyLock(const QString &server, const QString &token)
    : d_(std::make_unique<State>())
{
    detail::checkMark(token);
    if (token.isEmpty())
        raise(err::InvalidArgument);
    d_->server = detail::databaseOf(server);
    d_->token = token;
    d_->ws = std::make_shared<detail::WorkspaceImpl>();
    try {
        // A session of its own (as the user, who takes the role owning what the copy makes to
        // mark it), kept to the end: the lock is taken bare, not among the session's own locks,
        // so a connection made again after the server ended it does not take it again. The
        // session sits idle while the copy runs on another: like every session it pinned the
        // server's idle_session_timeout off at its start, so the server does not end it under
        // the copy.
        d_->session = &d_->ws->serverSession(d_->server);
        const detail::PgRows got = d_->session->run(
            QStringLiteral("SELECT pg_catalog.pg_try_advisory_lock(%1)").arg(kLockKeys),
            {QString::fromLatin1(kCopySpace), token});
        if (got.rows.isEmpty() || got.rows[0][0].toInt() == 0)
            raise(err::DatabaseExists, d_->server.database);
    } catch (...) {
        d_->ws->close();
        throw;
    }
}

ServerCopyLock::~ServerCopyLock()
{
    // The lock goes with the session.
    if (d_)
        d_->ws->close();
}

void ServerCopyLock::mark(const QStringList &links, const QString &mark)
{
    detail::checkMark(mark);
    QStringList schemas;
    for (const QString &link : links) {
        detail::ServerName n;
        if (!detail::serverNameOf(link, &n))
            raise(err::InvalidPath, link);
        schemas << n.schema();
    }
    detail::PgSession &s = *d_->session;
    detail::runAsOne(s, [&] {
        // Marked only by the session that held the lock from the copy's start: once that
        // session is gone, the copy may have been dropped as stopped, and a mark set now could
        // make what is left of it look whole.
        if (!lockHeld(s, d_->token, true))
            raise(err::CopyLockLost, QStringLiteral("%1:%2/%3")
                                         .arg(d_->server.host)
                                         .arg(d_->server.port)
                                         .arg(d_->server.database));
        for (const QString &schema : std::as_const(schemas)) {
            detail::ActingRole acting(s, detail::structureRole(s, schema));
            s.run(QStringLiteral("COMMENT ON SCHEMA %1 IS %2")
                      .arg(detail::quoteName(schema),
                           mark.isEmpty() ? QStringLiteral("NULL")
                                          : QLatin1Char('\'') + mark + QLatin1Char('\'')));
        }
    });
}

bool ServerCopyUnderWay(const QString &server, const QString &token)
{
    detail::checkMark(token);
    auto ws = std::make_shared<detail::WorkspaceImpl>();
    auto closeWs = qScopeGuard([&] { ws->close(); });
    detail::PgSession &s = ws->serverSession(detail::databaseOf(server));
    return lockHeld(s, token, false);
}

ServerCopyState ReadServerCopy(const QString &server, const QString &token,
                               const QHash<QString, QString> &marks)
{
    detail::checkMark(token);
    auto ws = std::make_shared<detail::WorkspaceImpl>();
    auto closeWs = qScopeGuard([&] { ws->close(); });
    detail::PgSession &s = ws->serverSession(detail::databaseOf(server));
    ServerCopyState state = ServerCopyState::Stopped;
    detail::runAsOne(s, [&] {
        // The lock first, for this transaction alone (shared: two looks at one copy do not
        // stand in each other's way, the copy's own lock stands in both's): not got, the copy's
        // session holds it. Got, that session is gone for good, and with it whatever the copy
        // marked had committed; the marks are then read by statements of their own, whose
        // snapshots come after the lock.
        const detail::PgRows got = s.read(
            QStringLiteral("SELECT pg_catalog.pg_try_advisory_xact_lock_shared(%1)").arg(kLockKeys),
            {QString::fromLatin1(kCopySpace), token});
        if (got.rows.isEmpty() || got.rows[0][0].toInt() == 0) {
            state = ServerCopyState::UnderWay;
            return;
        }
        for (auto m = marks.cbegin(); m != marks.cend(); ++m) {
            const detail::PgRows now =
                s.read(QStringLiteral("SELECT pg_catalog.obj_description(oid, 'pg_namespace') FROM "
                                      "pg_catalog.pg_namespace WHERE nspname = $1"),
                       {m.key()});
            if ((now.rows.isEmpty() ? QString() : now.rows[0][0].toString()) != m.value()) {
                state = ServerCopyState::Changed;
                return;
            }
        }
    });
    return state;
}

QString DropStoppedCopyStatement(const QString &schema, const QString &mark, const QString &token)
{
    detail::checkMark(mark);
    detail::checkMark(token);
    if (mark.isEmpty() || token.isEmpty())
        raise(err::InvalidArgument);
    const QString name = detail::quoteName(schema);
    QString inLiteral = name;
    inLiteral.replace(QLatin1Char('\''), QStringLiteral("''"));
    // Taking the copy's lock for the statement's own transaction (shared: the copy holds it
    // alone, and another look at the copy is no copy) proves that no session holds it: the copy
    // stopped, and its marks can no longer change. The mark is then read as the statement runs,
    // so a file that was finished since, or dropped and made again by another copy, stays. The
    // administrator runs it as a superuser: every function and operator in it is the server's
    // own, named in pg_catalog, so nothing another role made in any schema (an overload that
    // matches better, an operator on another type) is reached. Its body is quoted with a tagged
    // dollar quote, which a message box wraps as a word (it breaks between two bare dollars).
    return QStringLiteral(
               "DO $vm$ BEGIN IF pg_catalog.pg_try_advisory_xact_lock_shared("
               "pg_catalog.hashtext('%1'), pg_catalog.hashtext('%2')) AND "
               "pg_catalog.obj_description(pg_catalog.to_regnamespace('%3'), 'pg_namespace') "
               "OPERATOR(pg_catalog.=) '%4' THEN DROP SCHEMA IF EXISTS %5 CASCADE; END IF; END "
               "$vm$;")
        .arg(QString::fromLatin1(kCopySpace), token, inLiteral, mark, name);
}

} // namespace db
