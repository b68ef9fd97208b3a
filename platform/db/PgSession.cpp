#include "platform/db/PgSession.h"

#include "platform/db/Log.h"
#include "platform/db/PgDialect.h"
#include "platform/db/SqlText.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <climits>
#include <cmath>

#include <libpq-fe.h>

#include <poll.h>

namespace db::detail
{

namespace
{

// Type oids of the server's built-in types.
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kDate = 1082,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700,
};

struct ResultPtr {
    PGresult *r = nullptr;
    explicit ResultPtr(PGresult *p) : r(p) {}
    ~ResultPtr() { PQclear(r); }
    ResultPtr(const ResultPtr &) = delete;
    ResultPtr &operator=(const ResultPtr &) = delete;
};

QList<PgSession *> &liveSessions()
{
    static QList<PgSession *> list;
    return list;
}

// The server's message for a failed result (or the connection's), one line.
QString messageOf(PGconn *c, const PGresult *r)
{
    const char *m = r ? PQresultErrorMessage(r) : nullptr;
    if (!m || !*m)
        m = PQerrorMessage(c);
    return QString::fromUtf8(m).trimmed();
}

// True when a failure means the connection is gone: libpq found it closed, or the server ended
// the session (an administrator's command, a crash, a shutdown).
bool connectionGone(PGconn *c, const PGresult *r)
{
    if (!c || PQstatus(c) != CONNECTION_OK)
        return true;
    const char *state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return state && (qstrncmp(state, "57P0", 4) == 0 || qstrncmp(state, "08", 2) == 0);
}

QString shownServer(const ServerName &n)
{
    return QStringLiteral("%1:%2/%3").arg(n.host).arg(n.port).arg(n.database);
}

[[noreturn]] void raiseUnreachable(const ServerName &n, const QString &why = QString())
{
    const QString text = errorText(err::ServerUnreachable, shownServer(n));
    raiseText(err::ServerUnreachable,
              why.isEmpty() ? text : text + QStringLiteral(" (%1)").arg(why));
}

// A field of a failed result's report, empty when the server gave none.
QString fieldOf(const PGresult *r, int field)
{
    const char *v = r ? PQresultErrorField(r, field) : nullptr;
    return v ? QString::fromUtf8(v) : QString();
}

// The first name the server's message quotes ("relation \"velmora32.tdocumenti\" does not
// exist"), empty when it quotes none.
QString quotedName(const PGresult *r)
{
    const QString primary = fieldOf(r, PG_DIAG_MESSAGE_PRIMARY);
    const qsizetype open = primary.indexOf(QLatin1Char('"'));
    const qsizetype close = open < 0 ? -1 : primary.indexOf(QLatin1Char('"'), open + 1);
    return close < 0 ? QString() : primary.mid(open + 1, close - open - 1);
}

// The first value of the key a unique index refused ("Key (relname, relnamespace)=(tautori,
// 2200) already exists."), empty when the detail tells none.
QString keyValue(const PGresult *r)
{
    const QString detail = fieldOf(r, PG_DIAG_MESSAGE_DETAIL);
    const qsizetype at = detail.indexOf(QLatin1String(")=("));
    if (at < 0)
        return QString();
    const QString values = detail.mid(at + 3);
    const qsizetype end = values.indexOf(QRegularExpression(QStringLiteral("[,)]")));
    return end < 0 ? QString() : values.left(end).trimmed();
}

// A number whose text names something, with the name: the one the server gives, or a text
// without one (the server's message alone) rather than the statement shown as a name.
[[noreturn]] void raiseNamed(int number, const QString &name, const QString &msg)
{
    if (name.isEmpty())
        raiseText(number, msg);
    raiseText(number, errorText(number, name) + QStringLiteral(" (%1)").arg(msg));
}

[[noreturn]] void raiseServer(PGconn *c, const PGresult *r, ServerSite site, const QString &context)
{
    const char *state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const QByteArray s = state ? QByteArray(state) : QByteArray("08006");
    const QString msg = messageOf(c, r);
    // The server's message without the statement it quotes where it met the failure (the
    // program's own text, which tells the user nothing).
    const QString said =
        fieldOf(r, PG_DIAG_MESSAGE_PRIMARY).isEmpty() ? msg : fieldOf(r, PG_DIAG_MESSAGE_PRIMARY);
    // Something made at the same moment by another session: a database or a schema (a file),
    // a table, or another object of the server's (a role, a collation). The server's catalogue
    // refuses the second of two that meet as a duplicate key of its own indexes.
    if (s == "42P04" || s == "42P06")
        raiseText(err::DatabaseExists,
                  errorText(err::DatabaseExists) + QStringLiteral(" (%1)").arg(said));
    if (s == "42710")
        raiseNamed(err::ObjectExists, quotedName(r), said);
    if (s == "23505" && fieldOf(r, PG_DIAG_SCHEMA_NAME) == QLatin1String("pg_catalog")) {
        const QString catalogue = fieldOf(r, PG_DIAG_TABLE_NAME);
        if (catalogue == QLatin1String("pg_database") || catalogue == QLatin1String("pg_namespace"))
            raiseText(err::DatabaseExists,
                      errorText(err::DatabaseExists) + QStringLiteral(" (%1)").arg(said));
        raiseNamed(catalogue == QLatin1String("pg_class") || catalogue == QLatin1String("pg_type")
                       ? err::TableExists
                       : err::ObjectExists,
                   keyValue(r), said);
    }
    const int number = errorForSqlState(s, site);
    if (number == err::TableExists) {
        const QString name = quotedName(r);
        if (name.contains(QLatin1Char('$'))) {
            // An index of the table ("<table>$<index>") already there.
            raise(err::IndexExists, name.section(QLatin1Char('$'), 0, 0) + QLatin1Char('\n') +
                                        name.section(QLatin1Char('$'), 1));
        }
        raiseNamed(number, name, said);
    }
    if (number == err::NoSuchTable) {
        const QString table = fieldOf(r, PG_DIAG_TABLE_NAME);
        raiseNamed(number, table.isEmpty() ? quotedName(r) : table, said);
    }
    if (number == err::SyntaxError)
        raiseText(number, errorText(number, context.left(80)) + QStringLiteral(" (%1)").arg(msg));
    if (number)
        raise(number, context);
    if (s == "42703") // an unknown column: Jet asks for a parameter
        raiseText(err::TooFewParameters, errorText(err::TooFewParameters, QStringLiteral("1")) +
                                             QStringLiteral(" (%1)").arg(msg));
    if (s == "42P02") // a parameter the statement has no value for
        raiseText(err::TooFewParameters, errorText(err::TooFewParameters, QStringLiteral("1")) +
                                             QStringLiteral(" (%1)").arg(msg));
    if (s.startsWith("42"))
        raiseText(err::SyntaxError,
                  errorText(err::SyntaxError, context.left(80)) + QStringLiteral(" (%1)").arg(msg));
    if (s.startsWith("22"))
        raiseText(err::TypeMismatch,
                  errorText(err::TypeMismatch) + QStringLiteral(" (%1)").arg(msg));
    raiseText(3000, QStringLiteral("Reserved error (%1); %2").arg(QString::fromLatin1(s), msg));
}

// The type a value binds as when the server cannot infer one from the parameter's place.
Oid typeOfValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
        return kInt4;
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return kInt8;
    case QMetaType::Double:
    case QMetaType::Float:
        return kFloat8;
    case QMetaType::QByteArray:
        return kBytea;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return kTimestamp;
    default:
        return kText;
    }
}

QByteArray hexDecode(const char *text, int len)
{
    if (len >= 2 && text[0] == '\\' && text[1] == 'x')
        return QByteArray::fromHex(QByteArray::fromRawData(text + 2, len - 2));
    size_t n = 0;
    unsigned char *raw = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &n);
    QByteArray out(reinterpret_cast<const char *>(raw), qsizetype(n));
    PQfreemem(raw);
    return out;
}

// The columns of a result: names, types and the tables they come from.
PgRows describedColumns(const PGresult *res)
{
    PgRows out;
    const int cols = PQnfields(res);
    out.names.reserve(cols);
    out.types.resize(cols);
    out.tables.resize(cols);
    out.tableColumns.resize(cols);
    for (int c = 0; c < cols; ++c) {
        out.names << QString::fromUtf8(PQfname(res, c));
        out.types[c] = PQftype(res, c);
        out.tables[c] = PQftable(res, c);
        out.tableColumns[c] = PQftablecol(res, c);
    }
    return out;
}

} // namespace

QByteArray pgText(const QVariant &v, bool *isNull, bool *binary)
{
    *isNull = false;
    *binary = false;
    if (!v.isValid() || v.isNull()) {
        if (v.typeId() == QMetaType::QString)
            return QByteArray("");
        if (v.typeId() == QMetaType::QByteArray) {
            *binary = true;
            return QByteArray("");
        }
        *isNull = true;
        return {};
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QByteArray::number(v.toInt());
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
        return QByteArray::number(v.toLongLong());
    case QMetaType::ULongLong:
        return QByteArray::number(v.toULongLong());
    case QMetaType::Bool:
        return v.toBool() ? QByteArray("1") : QByteArray("0");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::isnan(d))
            return QByteArray("NaN");
        if (std::isinf(d))
            return d > 0 ? QByteArray("Infinity") : QByteArray("-Infinity");
        return QByteArray::number(d, 'g', 17);
    }
    case QMetaType::QByteArray:
        // Raw bytes in the binary format: a bytea takes them as they are.
        *binary = true;
        return v.toByteArray();
    case QMetaType::QDateTime:
        return dateText(v.toDateTime()).toUtf8();
    case QMetaType::QDate:
        return dateText(v.toDate().startOfDay()).toUtf8();
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss")).toUtf8();
    default:
        return v.toString().toUtf8();
    }
}

QVariant pgValue(const char *text, int len, unsigned typeOid)
{
    switch (typeOid) {
    case kInt2:
    case kInt4:
        return QVariant(int(QByteArray::fromRawData(text, len).toInt()));
    case kInt8:
    case kOid: {
        const qlonglong n = QByteArray::fromRawData(text, len).toLongLong();
        if (n >= INT_MIN && n <= INT_MAX)
            return QVariant(int(n));
        return QVariant(n);
    }
    case kBool:
        return QVariant(len > 0 && text[0] == 't' ? 1 : 0);
    case kFloat4:
    case kFloat8:
        return QVariant(QByteArray::fromRawData(text, len).toDouble());
    case kNumeric: {
        // A whole number reads as an integer, as SQLite keeps one in a numeric column.
        const QByteArray t = QByteArray::fromRawData(text, len);
        const qsizetype dot = t.indexOf('.');
        bool whole = dot < 0;
        if (!whole) {
            whole = true;
            for (qsizetype k = dot + 1; k < t.size(); ++k)
                if (t[k] != '0')
                    whole = false;
        }
        if (whole) {
            bool ok = false;
            const qlonglong n = (dot < 0 ? t : t.left(dot)).toLongLong(&ok);
            if (ok)
                return n >= INT_MIN && n <= INT_MAX ? QVariant(int(n)) : QVariant(n);
        }
        return QVariant(t.toDouble());
    }
    case kTimestamp:
    case kTimestampTz:
    case kDate: {
        const QString t = QString::fromLatin1(text, len);
        QDateTime dt = QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
            if (d.isValid())
                dt = d.startOfDay();
        }
        return dt.isValid() ? QVariant(dateText(dt)) : QVariant(t);
    }
    case kBytea: {
        const QByteArray b = hexDecode(text, len);
        return QVariant(b.isEmpty() ? QByteArray("") : b); // empty, not Null, as SQLite gives it
    }
    default:
        return QVariant(QString::fromUtf8(text, len));
    }
}

// --- The session ---

PgSession::PgSession(WorkspaceImpl *w, const ServerName &n, const ServerTrust &trust)
    : ws(w), server(n), trust_(trust), proofKey_(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    connect(0);
    liveSessions().append(this);
}

namespace
{

// The server's messages outside a result: a FATAL one is its goodbye (a restart, an
// administrator's command), after which the connection ends; the others are of no use here.
void noticeReceived(void *session, const PGresult *notice)
{
    const char *severity = PQresultErrorField(notice, PG_DIAG_SEVERITY_NONLOCALIZED);
    if (severity && (qstrcmp(severity, "FATAL") == 0 || qstrcmp(severity, "PANIC") == 0))
        static_cast<PgSession *>(session)->saidGoodbye();
}

} // namespace

void PgSession::connect(int waitMs)
{
    conn = connectServer(server, trust_, waitMs);
    PQsetNoticeReceiver(conn, &noticeReceived, this);
    endPrevious();
    // The settings the session pins, the lock wait and the server's watch over a session that
    // stops talking among them, in one round trip. The session works as the user who logged
    // in: the rights of the archive's group come to it as a member, and the role that owns the
    // archive's structure is taken only for a change of it (ActingRole).
    ResultPtr r(PQexec(conn, sessionStart(currentBusyTimeout()).constData()));
    if (PQresultStatus(r.r) != PGRES_TUPLES_OK) {
        const QString msg = messageOf(conn, r.r);
        const bool gone = connectionGone(conn, r.r);
        PQfinish(conn);
        conn = nullptr;
        if (gone)
            raiseUnreachable(server, msg);
        // The server refused a setting (one the configuration holds to, a pooler that lets
        // none be set): nothing was done on the archive.
        raiseText(err::SettingHeld, errorText(err::SettingHeld, shownServer(server)) +
                                        QStringLiteral(" (%1)").arg(msg));
    }
    if (const QString held = QString::fromUtf8(PQgetvalue(r.r, 0, 4)); !held.isEmpty()) {
        PQfinish(conn);
        conn = nullptr;
        raiseText(err::SettingHeld, errorText(err::SettingHeld, shownServer(server)) +
                                        QStringLiteral(" (%1)").arg(held));
    }
    process_.since = QByteArray(PQgetvalue(r.r, 0, 0)).toLongLong();
    process_.pid = QByteArray(PQgetvalue(r.r, 0, 1)).toInt();
    process_.serverStart = QByteArray(PQgetvalue(r.r, 0, 2)).toLongLong();
    lost_ = false;
}

void PgSession::endPrevious()
{
    if (!process_.pid)
        return;
    // The session this one replaces, where the server still has it. Asked as the user who
    // logged in: a role may end its own sessions.
    // Waited for, so its locks are free when this session goes on; where it is not ended (not
    // allowed, or gone already), the lock wait decides, as before.
    endServerProcess(conn, process_, qMax(1, currentBusyTimeout()));
    process_ = ServerProcess();
}

bool endServerProcess(PGconn *conn, const ServerProcess &process, int waitMs)
{
    const QByteArray pid = QByteArray::number(process.pid);
    const QByteArray since = QByteArray::number(process.since);
    const QByteArray wait = QByteArray::number(qMax(1, waitMs));
    const QByteArray start = QByteArray::number(process.serverStart);
    const char *values[] = {pid.constData(), since.constData(), wait.constData(),
                            start.constData()};
    // A process started since may have the id; on another server (or this one restarted) the
    // id names another's process.
    ResultPtr r(PQexecParams(
        conn,
        PQserverVersion(conn) >= 140000
            ? "SELECT pg_terminate_backend(pid, $3::bigint) FROM pg_stat_activity WHERE pid = "
              "$1::int AND (extract(epoch FROM backend_start) * 1000000)::bigint <= $2::bigint "
              "AND (extract(epoch FROM pg_postmaster_start_time()) * 1000000)::bigint = "
              "$4::bigint"
            : "SELECT pg_terminate_backend(pid), $3::text FROM pg_stat_activity WHERE pid = "
              "$1::int AND (extract(epoch FROM backend_start) * 1000000)::bigint <= $2::bigint "
              "AND (extract(epoch FROM pg_postmaster_start_time()) * 1000000)::bigint = "
              "$4::bigint",
        4, nullptr, values, nullptr, nullptr, 0));
    if (PQresultStatus(r.r) != PGRES_TUPLES_OK) {
        const char *state = PQresultErrorField(r.r, PG_DIAG_SQLSTATE);
        qCInfo(lcDb) << "the lost session's server process" << process.pid << "was not ended: error"
                     << (state ? state : "") << messageOf(conn, r.r);
        return false;
    }
    if (PQntuples(r.r) == 0) {
        qCInfo(lcDb) << "the lost session's server process" << process.pid
                     << "is gone already (or the id is another's now)";
        return false;
    }
    const bool ended = qstrcmp(PQgetvalue(r.r, 0, 0), "t") == 0;
    if (ended)
        qCInfo(lcDb) << "the lost session's server process" << process.pid << "was ended";
    else
        qCInfo(lcDb) << "the lost session's server process" << process.pid
                     << "was told to end but had not ended after" << waitMs << "ms";
    return ended;
}

bool PgSession::lost() const
{
    return lost_ || !conn || PQstatus(conn) != CONNECTION_OK;
}

void PgSession::ensureConnected()
{
    if (reconnecting_)
        return;
    if (inTransaction()) {
        // The transaction died with its connection: it fails, and its rollback ends it here.
        if (lost()) {
            lost_ = true;
            raiseUnreachable(server);
        }
        return;
    }
    if (!lost()) {
        // An idle connection has nothing to read unless the server said goodbye or closed it
        // (a restart, a terminated session): one look at the socket, no round trip.
        pollfd p{PQsocket(conn), POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0)
            return;
        // A notice or a parameter's news leaves it as it was; the server's goodbye (a FATAL
        // message, then the end of the connection) does not. What was read is parsed (PQisBusy
        // hands a goodbye to the notice receiver).
        if (PQconsumeInput(conn) && !PQisBusy(conn) && PQstatus(conn) == CONNECTION_OK && !lost_) {
            while (PGnotify *n = PQnotifies(conn))
                PQfreemem(n);
            return;
        }
    }
    reconnect();
}

void PgSession::reconnect()
{
    lost_ = true;
    if (conn) {
        PQfinish(conn);
        conn = nullptr;
    }
    // What the old connection had on the server is gone with it: the prepared statements (none
    // to deallocate), the catalogue's oids are read again.
    prepared_.clear();
    preparedCount_ = 0;
    invalidate();
    unused_.clear();
    // A file (or a table) held for this workstation alone was free while the session was gone:
    // another may have opened it and worked on it, and what this one read or meant to write
    // no longer stands. It is not taken again: the archive is lost to this opening until it
    // is closed, and nothing more is written through it. What was shared is taken again (the
    // taking fails where another holds it alone now), and so is a work database's schema (made
    // afresh at every opening, and again below where the server lost it): nobody else's.
    QStringList scratch;
    if (ws)
        for (const auto &w : std::as_const(ws->databases))
            if (const auto d = w.lock(); d && !d->closed && d->pg == this && d->scratch)
                scratch << d->schema;
    for (const HeldLock &l : std::as_const(locks_)) {
        const bool ofScratch = std::any_of(scratch.cbegin(), scratch.cend(), [&](const QString &s) {
            return l.key == s || l.key.startsWith(quoteName(s) + QLatin1Char('.')) ||
                   l.key.startsWith(s + QLatin1Char('.'));
        });
        if (l.exclusive && !ofScratch)
            raise(err::ArchiveLost, shownServer(server));
    }
    connect(currentBusyTimeout());
    reconnecting_ = true;
    auto done = qScopeGuard([this] { reconnecting_ = false; });
    try {
        applySearchPath();
        for (const HeldLock &l : std::as_const(locks_)) {
            const QString take = l.exclusive
                                     ? QStringLiteral("SELECT pg_try_advisory_lock(%1)")
                                     : QStringLiteral("SELECT pg_try_advisory_lock_shared(%1)");
            for (int i = 0; i < l.count; ++i) {
                const PgRows got = read(take.arg(QStringLiteral("hashtext($1), hashtext($2)")),
                                        {QString::fromLatin1(l.space), l.key});
                if (got.rows.isEmpty() || got.rows[0][0].toInt() == 0)
                    // Another workstation took the file (or the table) for itself meanwhile.
                    raise(l.exclusive ? err::FileInUse : err::CannotOpen, l.key);
            }
        }
        pgRemakeLostSchemas(*this);
        // A server without a file the session had open (another server that a failover put
        // behind the address, without the archive) is told as that file not found there, before
        // any statement of the layer's own fails on it.
        QStringList open = schemas_;
        for (const LinkSource &l : std::as_const(linkViews_))
            if (!open.contains(l.schema))
                open << l.schema;
        const PgRows missing =
            read(QStringLiteral("SELECT f FROM unnest(string_to_array($1, ',')) f WHERE NOT "
                                "EXISTS (SELECT 1 FROM pg_namespace WHERE nspname = f)"),
                 {open.join(QLatin1Char(','))});
        if (!missing.rows.isEmpty())
            raiseFileMissing(missing.rows[0][0].toString());
        for (auto it = linkViews_.cbegin(); it != linkViews_.cend(); ++it)
            read(QStringLiteral("CREATE TEMP VIEW %1 AS SELECT *, xmin FROM %2.%3")
                     .arg(quoteName(it.key()), quoteName(it->schema), serverName(it->source)));
    } catch (...) {
        PQfinish(conn);
        conn = nullptr;
        lost_ = true;
        throw;
    }
    invalidate();
}

void PgSession::raiseFileMissing(const QString &schema)
{
    QString file = schema;
    if (ws)
        for (const auto &w : std::as_const(ws->databases))
            if (const auto d = w.lock(); d && d->pg == this && d->schema == schema)
                file = d->path;
    raiseText(err::FileNotFound, errorText(err::FileNotFound, file) +
                                     QStringLiteral(" (%1)").arg(shownServer(server)));
}

bool PgSession::takeLock(const char *space, const QString &key, bool exclusive)
{
    const QString take = exclusive ? QStringLiteral("SELECT pg_try_advisory_lock(%1)")
                                   : QStringLiteral("SELECT pg_try_advisory_lock_shared(%1)");
    const PgRows got = run(take.arg(QStringLiteral("hashtext($1), hashtext($2)")),
                           {QString::fromLatin1(space), key});
    if (got.rows.isEmpty() || got.rows[0][0].toInt() == 0)
        return false;
    for (HeldLock &l : locks_)
        if (l.space == space && l.key == key && l.exclusive == exclusive) {
            ++l.count;
            return true;
        }
    locks_.append({QByteArray(space), key, exclusive, 1});
    return true;
}

void PgSession::dropLock(const char *space, const QString &key, bool exclusive)
{
    for (qsizetype i = 0; i < locks_.size(); ++i) {
        HeldLock &l = locks_[i];
        if (l.space != space || l.key != key || l.exclusive != exclusive)
            continue;
        if (--l.count == 0)
            locks_.removeAt(i);
        break;
    }
    if (lost())
        return; // gone with the connection
    KeepErrors keep;
    try {
        const QString drop = exclusive ? QStringLiteral("SELECT pg_advisory_unlock(%1)")
                                       : QStringLiteral("SELECT pg_advisory_unlock_shared(%1)");
        run(drop.arg(QStringLiteral("hashtext($1), hashtext($2)")),
            {QString::fromLatin1(space), key});
    } catch (const Error &) {
        // Held until the session ends.
        logFailure("releasing an advisory lock");
    }
}

void ClosePgSession::operator()(PgSession *s) const
{
    delete s;
}

PgSession::~PgSession()
{
    liveSessions().removeAll(this);
    if (conn)
        PQfinish(conn);
}

bool PgSession::sameServer(const ServerName &n) const
{
    return n.host == server.host && n.port == server.port && n.database == server.database &&
           n.user == server.user;
}

void PgSession::fail(const QString &context)
{
    failWith(nullptr, ServerSite::Statement, context);
}

void PgSession::failWith(const PGresult *r, ServerSite site, const QString &context)
{
    const char *state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    refused = {state ? QByteArray(state) : QByteArray(), fieldOf(r, PG_DIAG_MESSAGE_PRIMARY)};
    bool gone = lost_ || connectionGone(conn, r);
    if (!gone && !state) {
        // A failure libpq found itself (a write refused by a closed socket): what the server
        // sent last tells whether the connection is gone.
        PQconsumeInput(conn);
        gone = lost_ || PQstatus(conn) != CONNECTION_OK;
    }
    if (gone) {
        lost_ = true;
        raiseUnreachable(server, messageOf(conn, r));
    }
    raiseServer(conn, r, site, context);
}

void PgSession::setLockTimeout(int ms)
{
    // The wait for another workstation's lock, as the busy timeout is on SQLite.
    if (lost())
        return; // set again with the connection
    ResultPtr r(PQexec(conn, QStringLiteral("SET lock_timeout = %1").arg(qMax(1, ms)).toUtf8()));
}

void setServerLockTimeoutAll(int ms)
{
    for (PgSession *s : liveSessions())
        s->setLockTimeout(ms);
}

PgRows PgSession::run(const QString &sql, const QVariantList &params, ServerSite site,
                      const QString &context)
{
    return runGuarded(sql, params, site, context, true);
}

PgRows PgSession::read(const QString &sql, const QVariantList &params)
{
    return runGuarded(sql, params, ServerSite::Statement, QString(), false);
}

namespace
{

// The results of statements sent in one pipeline, the first result of each, in order.
struct PipelineResults {
    std::vector<PGresult *> results;
    ~PipelineResults()
    {
        for (PGresult *r : results)
            PQclear(r);
    }
    bool ok(size_t i) const
    {
        const ExecStatusType st =
            i < results.size() && results[i] ? PQresultStatus(results[i]) : PGRES_FATAL_ERROR;
        return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    }
    // Hands result i over to the caller.
    PGresult *take(size_t i)
    {
        PGresult *r = i < results.size() ? results[i] : nullptr;
        if (r)
            results[i] = nullptr;
        return r;
    }
};

// Ends a pipeline whose `sent` statements were sent and synced: their results collected, the
// connection out of pipeline mode again.
void endPipeline(PGconn *conn, int sent, PipelineResults &out)
{
    out.results.assign(size_t(sent), nullptr);
    for (int q = 0; q < sent; ++q) {
        while (PGresult *r = PQgetResult(conn)) {
            if (!out.results[size_t(q)])
                out.results[size_t(q)] = r;
            else
                PQclear(r);
        }
        if (PQstatus(conn) == CONNECTION_BAD)
            break;
    }
    // The sync's own result, then out of pipeline mode (a lost connection has nothing more).
    for (int guard = 0; guard < 16 && !PQexitPipelineMode(conn); ++guard) {
        PGresult *r = PQgetResult(conn);
        if (!r && PQstatus(conn) == CONNECTION_BAD)
            break;
        PQclear(r);
    }
}

// True when the command of `res` wrote rows (its count is of rows written, not rows read).
bool wroteRows(const PGresult *res)
{
    const char *tag = PQcmdStatus(const_cast<PGresult *>(res));
    return tag && (qstrncmp(tag, "INSERT", 6) == 0 || qstrncmp(tag, "UPDATE", 6) == 0 ||
                   qstrncmp(tag, "DELETE", 6) == 0 || qstrncmp(tag, "MERGE", 5) == 0);
}

bool sendPlain(PGconn *conn, const char *sql)
{
    return PQsendQueryParams(conn, sql, 0, nullptr, nullptr, nullptr, nullptr, 0) != 0;
}

// A result standing for a failure to send (the connection's message).
PGresult *sendFailure(PGconn *conn)
{
    return PQmakeEmptyPGresult(conn, PGRES_FATAL_ERROR);
}

} // namespace

PgSession::Prepared *PgSession::preparedFor(const QByteArray &text)
{
    auto it = prepared_.find(text);
    if (it == prepared_.end()) {
        // Met once: remembered, run unnamed. Texts met once are many (values written into
        // them); past kMostSeen they are let go, the prepared ones kept.
        if (prepared_.size() - preparedCount_ >= kMostSeen)
            prepared_.removeIf([](const auto &e) { return e.value().name.isEmpty(); });
        it = prepared_.insert(text, Prepared());
        it->lastUse = ++useTick_;
        return nullptr;
    }
    it->lastUse = ++useTick_;
    return &*it;
}

void PgSession::giveUpOldest()
{
    auto oldest = prepared_.end();
    for (auto it = prepared_.begin(); it != prepared_.end(); ++it)
        if (!it->name.isEmpty() && (oldest == prepared_.end() || it->lastUse < oldest->lastUse))
            oldest = it;
    if (oldest == prepared_.end())
        return;
    unused_ << oldest->name;
    prepared_.erase(oldest);
    --preparedCount_;
}

void PgSession::deallocateUnused()
{
    // A name the server no longer has is harmless: a name is never used twice.
    if (unused_.isEmpty() || !conn || PQstatus(conn) != CONNECTION_OK)
        return;
    QByteArray sql;
    for (const QByteArray &name : std::as_const(unused_))
        sql += "DEALLOCATE " + name + "; ";
    unused_.clear();
    if (PQtransactionStatus(conn) == PQTRANS_INTRANS) {
        ResultPtr r(PQexec(conn, "SAVEPOINT vm_statement; " + sql + "RELEASE vm_statement"));
        if (PQresultStatus(r.r) != PGRES_COMMAND_OK) {
            ResultPtr u(PQexec(conn, "ROLLBACK TO vm_statement; RELEASE vm_statement"));
        }
    } else if (PQtransactionStatus(conn) == PQTRANS_IDLE) {
        ResultPtr r(PQexec(conn, sql.constData()));
    }
}

void PgSession::forgetPrepared()
{
    for (auto it = prepared_.cbegin(); it != prepared_.cend(); ++it)
        if (!it->name.isEmpty())
            unused_ << it->name;
    prepared_.clear();
    preparedCount_ = 0;
}

PGresult *PgSession::send(const QByteArray &text, const QByteArray &name, bool prepare, int n,
                          const Oid *types, const char *const *values, const int *lengths,
                          const int *formats, bool guarded, bool *madePrepared)
{
    *madePrepared = false;
    if (!PQenterPipelineMode(conn))
        return sendFailure(conn);
    int sent = 0;
    bool ok = true;
    auto count = [&](bool done) {
        ok = ok && done;
        sent += done ? 1 : 0;
    };
    if (guarded)
        count(sendPlain(conn, "SAVEPOINT vm_statement"));
    const int preparedAt = sent;
    if (ok && prepare)
        count(PQsendPrepare(conn, name.constData(), text.constData(), n, nullptr) != 0);
    const int statementAt = sent;
    if (ok)
        count(name.isEmpty() ? PQsendQueryParams(conn, text.constData(), n, types, values, lengths,
                                                 formats, 0) != 0
                             : PQsendQueryPrepared(conn, name.constData(), n, values, lengths,
                                                   formats, 0) != 0);
    if (ok && guarded)
        count(sendPlain(conn, "RELEASE vm_statement"));
    PQpipelineSync(conn);
    PipelineResults got;
    endPipeline(conn, sent, got);
    *madePrepared = prepare && preparedAt < sent && got.ok(size_t(preparedAt));
    for (int i = 0; i < sent; ++i)
        if (!got.ok(size_t(i))) {
            PGresult *failed = got.take(size_t(i));
            return failed ? failed : sendFailure(conn);
        }
    if (!ok)
        return sendFailure(conn);
    return got.take(size_t(statementAt));
}

PgRows PgSession::runGuarded(const QString &sql, const QVariantList &params, ServerSite site,
                             const QString &context, bool guard)
{
    ensureConnected();
    const QByteArray text = sql.toUtf8();
    const int n = int(params.size());
    QVector<QByteArray> buffers(n);
    QVector<const char *> values(n);
    QVector<int> lengths(n), formats(n);
    for (int k = 0; k < n; ++k) {
        bool isNull = false, binary = false;
        buffers[k] = pgText(params[k], &isNull, &binary);
        values[k] = isNull ? nullptr : buffers[k].constData();
        lengths[k] = int(buffers[k].size());
        formats[k] = binary ? 1 : 0;
    }
    // Inside a transaction a failing statement would end it on the server: it runs under a
    // savepoint of its own, sent with it in one round trip, and a failure undoes it alone, as
    // SQLite does.
    const bool guarded = guard && PQtransactionStatus(conn) == PQTRANS_INTRANS;
    if (unused_.size() >= 64 || (!unused_.isEmpty() && PQtransactionStatus(conn) == PQTRANS_IDLE))
        deallocateUnused();
    auto undo = [&] {
        if (guarded) {
            ResultPtr u(PQexec(conn, "ROLLBACK TO vm_statement; RELEASE vm_statement"));
        }
    };
    QVector<Oid> types(n, 0);
    bool typed = false;
    bool replanned = false;
    PGresult *res = nullptr;
    for (int tries = 0;; ++tries) {
        // A text met before runs prepared (prepared now when met the second time).
        Prepared *p = typed ? nullptr : preparedFor(text);
        if (p && p->never)
            p = nullptr;
        const bool prepare = p && p->name.isEmpty();
        if (prepare) {
            if (preparedCount_ >= kMostPrepared)
                giveUpOldest();
            p = &prepared_[text]; // giving one up may have moved it
            p->name = "vms" + QByteArray::number(++preparedSerial_);
            ++preparedCount_;
        }
        const QByteArray name = p ? p->name : QByteArray();
        bool madePrepared = false;
        res = send(text, name, prepare, n, typed ? types.constData() : nullptr, values.constData(),
                   lengths.constData(), formats.constData(), guarded, &madePrepared);
        const ExecStatusType st = PQresultStatus(res);
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK)
            break;
        const char *state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
        if (prepare && !madePrepared) {
            // Not made when its preparation (or what came before it) failed.
            prepared_[text].name.clear();
            --preparedCount_;
        }
        if (state && qstrcmp(state, "42P18") == 0 && tries < n + 1) {
            // A parameter whose type its place does not tell (the server names it): typed from
            // its value, the others still inferred; such a text is never prepared.
            if (auto it = prepared_.find(text); it != prepared_.end()) {
                if (!it->name.isEmpty()) {
                    unused_ << it->name;
                    --preparedCount_;
                }
                it->name.clear();
                it->never = true;
            }
            const QString msg = QString::fromUtf8(PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY));
            const qsizetype dollar = msg.lastIndexOf(QLatin1Char('$'));
            const int k = dollar >= 0 ? msg.mid(dollar + 1).toInt() - 1 : -1;
            if (k >= 0 && k < n && types[k] == 0) {
                types[k] = formats[k] ? kBytea : typeOfValue(params[k]);
                typed = true;
                PQclear(res);
                undo();
                continue;
            }
        }
        if (name.size() && !replanned && state &&
            (qstrcmp(state, "0A000") == 0 || qstrcmp(state, "26000") == 0)) {
            // A prepared statement whose result changed shape (a table altered by another
            // workstation) or that the server no longer has: prepared afresh.
            replanned = true;
            forgetPrepared();
            PQclear(res);
            undo();
            continue;
        }
        break;
    }
    ResultPtr r(res);
    const ExecStatusType st = PQresultStatus(res);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        undo();
        failWith(res, site, context.isEmpty() ? sql : context);
    }
    PgRows out = describedColumns(res);
    const int cols = int(out.names.size());
    const int rows = PQntuples(res);
    out.rows.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        QVector<QVariant> row(cols);
        for (int c = 0; c < cols; ++c)
            if (!PQgetisnull(res, i, c))
                row[c] = pgValue(PQgetvalue(res, i, c), PQgetlength(res, i, c), out.types[c]);
        out.rows << std::move(row);
    }
    const char *tuples = PQcmdTuples(res);
    out.affected = tuples && *tuples ? QByteArray(tuples).toLongLong() : 0;
    // Rows written, as SQLite counts its changes: a query's rows (which the server counts too)
    // are none, so a read does not make the recordsets read their current rows again.
    if (out.affected > 0 && wroteRows(res))
        changes++;
    return out;
}

PgRows PgSession::describe(const QString &sql, int paramCount)
{
    // The statement prepared unnamed and described, under a savepoint inside a transaction, in
    // one round trip.
    ensureConnected();
    const bool guarded = PQtransactionStatus(conn) == PQTRANS_INTRANS;
    const QByteArray text = sql.toUtf8();
    PipelineResults got;
    int sent = 0;
    if (PQenterPipelineMode(conn)) {
        bool ok = !guarded || sendPlain(conn, "SAVEPOINT vm_statement");
        sent += ok && guarded ? 1 : 0;
        ok = ok && PQsendPrepare(conn, "", text.constData(), paramCount, nullptr);
        sent += ok ? 1 : 0;
        ok = ok && PQsendDescribePrepared(conn, "");
        sent += ok ? 1 : 0;
        ok = ok && (!guarded || sendPlain(conn, "RELEASE vm_statement"));
        sent += ok && guarded ? 1 : 0;
        PQpipelineSync(conn);
        endPipeline(conn, sent, got);
    }
    const int expected = guarded ? 4 : 2;
    for (int i = 0; i < expected; ++i)
        if (!got.ok(size_t(i))) {
            if (guarded) {
                ResultPtr u(PQexec(conn, "ROLLBACK TO vm_statement; RELEASE vm_statement"));
            }
            failWith(i < sent ? got.results[size_t(i)] : nullptr, ServerSite::Statement, sql);
        }
    return describedColumns(got.results[guarded ? 2 : 1]);
}

// --- Transactions ---

void PgSession::control(const char *sql)
{
    ensureConnected();
    ResultPtr r(PQexec(conn, sql));
    if (PQresultStatus(r.r) != PGRES_COMMAND_OK)
        failWith(r.r, ServerSite::Statement, QString::fromUtf8(sql));
}

PgRows PgSession::readInCatalogue(const QString &sql, const QVariantList &params)
{
    ensureConnected();
    const bool outside = PQtransactionStatus(conn) == PQTRANS_IDLE;
    control(outside ? "BEGIN; SET LOCAL search_path = pg_catalog, pg_temp"
                    : "SAVEPOINT vm_catalogue; SET LOCAL search_path = pg_catalog, pg_temp");
    PgRows rows;
    try {
        rows = read(sql, params);
    } catch (...) {
        KeepErrors keep;
        try {
            control(outside ? "ROLLBACK" : "ROLLBACK TO vm_catalogue; RELEASE vm_catalogue");
        } catch (const Error &) {
            // Fails only with the connection, which takes the rest with it.
        }
        throw;
    }
    // The search path goes back with the transaction's end, or with the savepoint's rollback.
    control(outside ? "COMMIT" : "ROLLBACK TO vm_catalogue; RELEASE vm_catalogue");
    return rows;
}

void PgSession::sync()
{
    while (applied < ws->level) {
        const int next = applied + 1;
        if (next == 1 && !editLock)
            control("BEGIN");
        else
            control(QStringLiteral("SAVEPOINT vm%1").arg(next));
        applied = next;
    }
}

void PgSession::commitLevel(int level)
{
    if (applied != level)
        return;
    if (level == 1 && !editLock) {
        commitTop();
        applied = 0;
        return;
    }
    control(QStringLiteral("RELEASE vm%1").arg(level));
    applied = level - 1;
    if (applied == 0 && editLock && editLockUsers == 0)
        endEditLock();
}

void PgSession::rollbackLevel(int level)
{
    if (applied != level)
        return;
    // A transaction whose connection is gone ended on the server with it: nothing to send.
    const bool gone = lost();
    if (level == 1 && !editLock) {
        if (!gone) {
            ResultPtr r(PQexec(conn, "ROLLBACK"));
        }
        applied = 0;
        return;
    }
    if (!gone) {
        ResultPtr r(
            PQexec(conn, QStringLiteral("ROLLBACK TO vm%1; RELEASE vm%1").arg(level).toUtf8()));
    }
    applied = level - 1;
    if (applied == 0 && editLock && editLockUsers == 0)
        endEditLock();
}

void PgSession::beginEditLock()
{
    control("BEGIN");
    editLock = true;
}

void PgSession::endEditLock()
{
    if (!editLock || applied > 0 || editLockUsers > 0)
        return;
    if (lost()) {
        editLock = false; // ended on the server with its connection
        return;
    }
    commitTop();
    editLock = false;
}

QString PgSession::proofSchema() const
{
    // The work database's schema when one is open (this program's alone, made afresh at every
    // opening, so its proofs go with it), else the first schema opened for writing.
    QString first;
    if (ws)
        for (const auto &w : std::as_const(ws->databases)) {
            const auto d = w.lock();
            if (!d || d->closed || d->pg != this || d->readOnly || noProof_.contains(d->schema))
                continue;
            if (d->scratch)
                return d->schema;
            if (first.isEmpty())
                first = d->schema;
        }
    return first;
}

namespace
{

// The commit's proof in the catalogue of a schema: the session's own row ($1 its key) made to
// hold the commit's token ($2) and the time, written only by a transaction that has an id (so a
// transaction that changed nothing still gets none). With `sweep`, the rows of other sessions a
// day old (sessions ended or killed) go in the same statement, those another session is
// deleting now skipped.
QByteArray proofStatement(const QString &schema, bool sweep)
{
    const QString cat = serverCatalogueTable(schema);
    const QString stamp = QStringLiteral(
        "pg_catalog.to_char(pg_catalog.timezone('UTC', pg_catalog.clock_timestamp())%1, "
        "'YYYY-MM-DD HH24:MI:SS')");
    const QString gone = QStringLiteral(
        "WITH gone AS (DELETE FROM %1 WHERE tbl = '' AND kind = 'P' AND key = ANY (ARRAY(SELECT "
        "key FROM %1 WHERE tbl = '' AND kind = 'P' AND key <> $1::text AND decl COLLATE "
        "pg_catalog.\"C\" < %2 AND pg_catalog.txid_current_if_assigned() IS NOT NULL FOR UPDATE "
        "SKIP LOCKED))) ");
    return ((sweep ? gone.arg(cat, stamp.arg(QStringLiteral(" - interval '1 day'"))) : QString()) +
            QStringLiteral("INSERT INTO %1 (tbl, kind, key, name, decl) SELECT '', 'P', $1::text, "
                           "$2::text, %2 WHERE pg_catalog.txid_current_if_assigned() IS NOT NULL "
                           "ON CONFLICT (tbl, kind, key) DO UPDATE SET name = EXCLUDED.name, decl "
                           "= EXCLUDED.decl")
                .arg(cat, stamp.arg(QString())))
        .toUtf8();
}

// A failure of the proof's statement that the next commit would meet again: a schema without the
// layer's catalogue, a catalogue this role may not write, a transaction that may not write.
bool failsEveryTime(const PGresult *r)
{
    const char *state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return state && (qstrcmp(state, "42P01") == 0 || qstrcmp(state, "3F000") == 0 ||
                     qstrcmp(state, "42501") == 0 || qstrcmp(state, "25006") == 0);
}

} // namespace

void PgSession::commitTop()
{
    // Inside the transaction: a connection already gone took the transaction with it (3151).
    ensureConnected();
    // In one round trip: the transaction's id, when it changed anything (the server's record of
    // it tells a commit still in progress, or aborted), and the proof, under a savepoint of its
    // own so that its failure leaves the transaction as it was.
    Proof proof{proofSchema(), QString()};
    if (!proof.schema.isEmpty())
        proof.token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    qint64 xid = 0;
    {
        PipelineResults got;
        int sent = 0;
        bool ok = PQenterPipelineMode(conn) != 0;
        auto count = [&](bool done) {
            ok = ok && done;
            sent += done ? 1 : 0;
        };
        if (ok)
            count(sendPlain(conn, "SELECT pg_catalog.txid_current_if_assigned()"));
        if (ok && !proof.token.isEmpty()) {
            const QByteArray text = proofStatement(proof.schema, !swept_.contains(proof.schema));
            const QByteArray key = proofKey_.toUtf8();
            const QByteArray token = proof.token.toUtf8();
            const char *values[] = {key.constData(), token.constData()};
            count(sendPlain(conn, "SAVEPOINT vm_statement"));
            if (ok)
                count(PQsendQueryParams(conn, text.constData(), 2, nullptr, values, nullptr,
                                        nullptr, 0) != 0);
            if (ok)
                count(sendPlain(conn, "RELEASE vm_statement"));
        }
        if (sent > 0) {
            PQpipelineSync(conn);
            endPipeline(conn, sent, got);
        }
        if (!got.ok(0))
            failWith(sent > 0 ? got.results[0] : nullptr, ServerSite::SaveRow, QString());
        PGresult *id = got.results[0];
        if (PQntuples(id) == 1 && !PQgetisnull(id, 0, 0))
            xid = QByteArray(PQgetvalue(id, 0, 0)).toLongLong();
        const bool through = sent == 4 && got.ok(1) && got.ok(2) && got.ok(3);
        if (!proof.token.isEmpty() &&
            !(through && qstrcmp(PQcmdTuples(got.results[2]), "1") == 0)) {
            // None written: none needed (no id), or the statement failed, undone alone.
            if (!through) {
                PGresult *failed = nullptr;
                for (size_t i = 1; i < got.results.size() && !failed; ++i)
                    if (!got.ok(i))
                        failed = got.results[i];
                if (sent < 4 || !got.ok(1) || lost() || connectionGone(conn, failed))
                    failWith(failed, ServerSite::SaveRow, QString());
                ResultPtr u(PQexec(conn, "ROLLBACK TO vm_statement; RELEASE vm_statement"));
                if (PQresultStatus(u.r) != PGRES_COMMAND_OK)
                    failWith(u.r, ServerSite::SaveRow, QString());
                // A lost reply is then told by the server's record alone.
                const char *state = failed ? PQresultErrorField(failed, PG_DIAG_SQLSTATE) : nullptr;
                qCInfo(lcDb) << "no proof of the commit written in" << proof.schema << "error"
                             << (state ? state : "");
                if (failsEveryTime(failed))
                    noProof_.insert(proof.schema);
            }
            proof.token.clear();
        }
    }
    ResultPtr r(PQexec(conn, "COMMIT"));
    if (PQresultStatus(r.r) == PGRES_COMMAND_OK) {
        if (!proof.token.isEmpty())
            swept_.insert(proof.schema);
        return;
    }
    if (!connectionGone(conn, r.r))
        failWith(r.r, ServerSite::SaveRow, QString());
    lost_ = true;
    // The transaction is over on the server, one way or the other.
    applied = 0;
    editLock = false;
    // A transaction that changed nothing has nothing to lose.
    if (!xid)
        return;
    settle(xid, proof);
    if (!proof.token.isEmpty())
        swept_.insert(proof.schema);
}

void PgSession::settle(qint64 xid, const Proof &proof)
{
    // Connected again (within the lock wait), the server's record of the transaction is asked
    // until it is no longer in progress (its old session not yet ended), then the proof is
    // looked for, in a snapshot taken after that. A "committed" record alone proves nothing: an
    // id whose records had not reached the server's disk when it crashed (a process killed, the
    // server reinitialised without a new start) is handed out again, to another session's
    // transaction or to this session's own views made again.
    const QString shown = shownServer(server);
    const QDeadlineTimer until(qMax(currentBusyTimeout(), 1000));
    QString status;
    bool asked = false;  // the record was read
    bool looked = false; // the proof was looked for
    bool found = false;
    try {
        reconnect();
        for (;;) {
            refused = {};
            try {
                const PgRows got = read(QStringLiteral("SELECT pg_catalog.txid_status($1)"), {xid});
                status = got.rows.isEmpty() ? QString() : got.rows[0][0].toString();
            } catch (const Error &) {
                // An id the server has not handed out since it started again: its transaction
                // is gone, no session runs it.
                if (lost() || refused.state != "22023")
                    throw;
                status.clear();
            }
            asked = true;
            if (status != QLatin1String("in progress") || until.hasExpired())
                break;
            QThread::msleep(50);
        }
        if (!proof.token.isEmpty()) {
            found = read(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE tbl = '' AND "
                                        "kind = 'P' AND key = $1 AND name = $2)")
                             .arg(serverCatalogueTable(proof.schema)),
                         {proofKey_, proof.token})
                        .rows[0][0]
                        .toInt() != 0;
            looked = true;
        }
    } catch (const Error &) {
        // Not known: 3146 below.
        logFailure("asking the server what became of a transaction whose commit went unanswered");
        asked = looked = false;
    }
    if (found)
        return;
    // Not saved: the server aborted it, or its proof is absent and it runs no more.
    if (asked &&
        (status == QLatin1String("aborted") || (looked && status != QLatin1String("in progress"))))
        raiseUnreachable(server);
    raise(err::CommitUnknown, shown);
}

// --- Schemas ---

void PgSession::addSchema(const QString &schema)
{
    schemas_.append(schema);
    applySearchPath();
}

void PgSession::removeSchema(const QString &schema)
{
    const qsizetype i = schemas_.indexOf(schema);
    if (i >= 0)
        schemas_.removeAt(i);
    if (!lost())
        applySearchPath();
}

void PgSession::applySearchPath()
{
    // A plain name finds its table in the schemas open, the first opened winning; pg_catalog
    // comes after them, so a caller's table is never shadowed by the server's own. A name may
    // now find another table: the prepared statements are made afresh.
    forgetPrepared();
    QStringList list;
    for (const QString &s : std::as_const(schemas_))
        if (!list.contains(quoteName(s)))
            list << quoteName(s);
    list << QStringLiteral("pg_catalog") << QStringLiteral("public");
    ResultPtr r(PQexec(
        conn, (QStringLiteral("SET search_path = ") + list.join(QLatin1Char(','))).toUtf8()));
}

// --- The catalogue ---

void PgSession::invalidate()
{
    forgetPrepared();
    catalogue_.clear();
    byOid_.clear();
    attnumToColumn_.clear();
}

std::shared_ptr<TableInfo> PgSession::table(const QString &schema, const QString &name)
{
    const QString key = name.toLower();
    Known &known = catalogue_[schema];
    if (auto t = known.tables.value(key))
        return t;
    if (known.catalogue.isEmpty()) {
        // A schema the layer did not make (the server's own) has no catalogue table.
        const QString cat = serverCatalogueTable(schema);
        known.catalogue =
            read(QStringLiteral("SELECT to_regclass($1) IS NOT NULL"), {cat}).rows[0][0].toInt()
                ? cat
                : QStringLiteral("(SELECT ''::text AS tbl, ''::text AS kind, ''::text AS key, "
                                 "''::text AS name, ''::text AS decl WHERE false)");
    }
    const QString cat = known.catalogue;
    PgRows t =
        read(QStringLiteral("SELECT c.oid, c.relname, c.relkind::text, k.name FROM pg_class c "
                            "JOIN pg_namespace n ON n.oid = c.relnamespace LEFT JOIN %1 k "
                            "ON k.kind = 'T' AND k.key = c.relname WHERE n.nspname = $1 "
                            "AND c.relname = $2 AND c.relkind IN ('r','v','p')")
                 .arg(cat),
             {schema, serverIdentifier(name)});
    if (t.rows.isEmpty())
        return nullptr; // not remembered: another workstation may make it
    auto info = std::make_shared<TableInfo>();
    const QVector<QVariant> &row = t.rows[0];
    const unsigned oid = unsigned(row[0].toLongLong());
    info->name = row[3].isValid() ? row[3].toString() : row[1].toString();
    info->isView = row[2].toString() == QLatin1String("v");
    info->columns = std::make_shared<ColumnSet>();
    QHash<int, int> attnums;
    PgRows cols = read(QStringLiteral("SELECT a.attnum, a.attname, a.attnotnull, "
                                      "format_type(a.atttypid, a.atttypmod), k.name, k.decl "
                                      "FROM pg_attribute a LEFT JOIN %1 k ON k.tbl = $1 AND "
                                      "k.kind = 'C' AND k.key = a.attname WHERE a.attrelid = $2 "
                                      "AND a.attnum > 0 AND NOT a.attisdropped AND "
                                      "a.attname <> 'rowid' ORDER BY a.attnum")
                           .arg(cat),
                       {row[1], qlonglong(oid)});
    QStringList select;
    for (const QVector<QVariant> &c : std::as_const(cols.rows)) {
        ColumnInfo ci;
        ci.name = c[4].isValid() ? c[4].toString() : c[1].toString();
        ci.decl = c[5].isValid() ? c[5].toString() : QString();
        if (ci.decl.isEmpty()) {
            // A column the layer did not make: its type as the layer would have declared it.
            const QString f = c[3].toString();
            static const QList<QPair<const char *, const char *>> map = {
                {"character varying", "TEXT"},
                {"text", "TEXT"},
                {"integer", "INTEGER"},
                {"smallint", "SMALLINT"},
                {"bigint", "BIGINT"},
                {"timestamp", "DATETIME"},
                {"date", "DATETIME"},
                {"double precision", "DOUBLE"},
                {"real", "SINGLE"},
                {"numeric", "CURRENCY"},
                {"bytea", "BLOB"},
                {"boolean", "BOOLEAN"}};
            for (const auto &m : map)
                if (f.startsWith(QLatin1String(m.first))) {
                    ci.decl = QString::fromLatin1(m.second);
                    if (f.startsWith(QLatin1String("character varying(")))
                        ci.decl += f.mid(17);
                    break;
                }
        }
        const FieldKind k = fieldKindFromDecl(ci.decl);
        ci.type = k.type;
        ci.size = k.size;
        ci.required = c[2].toInt() != 0;
        attnums.insert(c[0].toInt(), int(info->columns->cols.size()));
        info->columns->add(ci);
        select << serverName(ci.name);
    }
    select << QStringLiteral("rowid");
    info->selectList = select.join(QLatin1Char(','));
    if (!info->isView) {
        PgRows ix = read(QStringLiteral("SELECT i.relname, x.indisunique, x.indkey::text, k.name, "
                                        "(SELECT r.attnum FROM pg_attribute r WHERE r.attrelid = "
                                        "$2 AND r.attname = 'rowid') FROM pg_index x JOIN "
                                        "pg_class i ON i.oid = x.indexrelid LEFT JOIN %1 k ON "
                                        "k.tbl = $1 AND k.kind = 'I' AND k.key = i.relname WHERE "
                                        "x.indrelid = $2 ORDER BY i.oid")
                             .arg(cat),
                         {row[1], qlonglong(oid)});
        for (const QVector<QVariant> &x : std::as_const(ix.rows)) {
            IndexInfo ii;
            ii.sqliteName = x[0].toString();
            ii.unique = x[1].toInt() != 0;
            if (x[3].isValid()) {
                ii.name = x[3].toString();
            } else {
                const qsizetype dollar = ii.sqliteName.indexOf(QLatin1Char('$'));
                ii.name = dollar > 0 ? ii.sqliteName.mid(dollar + 1) : ii.sqliteName;
            }
            const QStringList keys = x[2].toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (const QString &a : keys) {
                // The rowid closing a key that may come twice orders its equal keys, as the
                // layer reads them: not one of the index's fields.
                if (&a == &keys.last() && !ii.columns.isEmpty() && x[4].isValid() &&
                    a.toInt() == x[4].toInt())
                    break;
                const int col = attnums.value(a.toInt(), -1);
                if (col < 0) { // an expression or the rowid: not an index the layer seeks on
                    ii.columns.clear();
                    break;
                }
                ii.columns.append(col);
                if (!info->columns->cols[col].required)
                    ii.nullable = true;
            }
            if (!ii.columns.isEmpty())
                info->indexes.append(ii);
        }
    }
    known.tables.insert(key, info);
    byOid_.insert(oid, {schema, info});
    attnumToColumn_.insert(oid, attnums);
    return info;
}

QStringList PgSession::tableNames(const QString &schema)
{
    PgRows t = read(QStringLiteral("SELECT coalesce(k.name, c.relname) FROM pg_class c JOIN "
                                   "pg_namespace n ON n.oid = c.relnamespace LEFT JOIN %1 k ON "
                                   "k.kind = 'T' AND k.key = c.relname WHERE n.nspname = $1 AND "
                                   "c.relkind IN ('r','p') AND c.relname NOT LIKE 'vm\\_%' "
                                   "ORDER BY 1")
                        .arg(serverCatalogueTable(schema)),
                    {schema});
    QStringList names;
    for (const QVector<QVariant> &r : std::as_const(t.rows))
        names << r[0].toString();
    return names;
}

PgSession::TableOf PgSession::tableOf(unsigned tableOid)
{
    if (const auto it = byOid_.constFind(tableOid); it != byOid_.cend())
        return *it;
    PgRows t = read(QStringLiteral("SELECT n.nspname, c.relname FROM pg_class c JOIN pg_namespace "
                                   "n ON n.oid = c.relnamespace WHERE c.oid = $1"),
                    {qlonglong(tableOid)});
    if (t.rows.isEmpty())
        return {};
    const QString schema = t.rows[0][0].toString();
    const QString relation = t.rows[0][1].toString();
    if (schema.startsWith(QLatin1String("pg_temp_")))
        if (const auto link = linkViews_.constFind(relation); link != linkViews_.cend()) {
            // A link's view: its columns are its source's, matched by name (the view leaves out
            // the source's dropped columns, so their numbers differ).
            auto info = table(link->schema, link->source);
            if (!info)
                return {};
            QHash<int, int> attnums;
            const PgRows cols = read(QStringLiteral("SELECT attnum, attname FROM pg_attribute "
                                                    "WHERE attrelid = $1 AND attnum > 0 AND NOT "
                                                    "attisdropped"),
                                     {qlonglong(tableOid)});
            QHash<QString, int> byServerName;
            for (int i = 0; i < info->columns->cols.size(); ++i)
                byServerName.insert(serverIdentifier(info->columns->cols[i].name), i);
            for (const QVector<QVariant> &c : cols.rows) {
                const int col = byServerName.value(c[1].toString(), -1);
                if (col >= 0)
                    attnums.insert(c[0].toInt(), col);
            }
            byOid_.insert(tableOid, {link->schema, info});
            attnumToColumn_.insert(tableOid, attnums);
            return byOid_.value(tableOid);
        }
    auto info = table(schema, relation);
    if (!info)
        return {};
    return byOid_.value(tableOid);
}

void PgSession::addLinkView(const QString &name, const QString &schema, const QString &source)
{
    linkViews_.insert(serverIdentifier(name), {schema, source});
    invalidate();
}

void PgSession::removeLinkView(const QString &name)
{
    linkViews_.remove(serverIdentifier(name));
    invalidate();
}

const ColumnInfo *PgSession::columnOf(unsigned tableOid, int attnum)
{
    if (!tableOid)
        return nullptr;
    const TableOf t = tableOf(tableOid);
    if (!t.info)
        return nullptr;
    const int col = attnumToColumn_.value(tableOid).value(attnum, -1);
    return col >= 0 ? &t.info->columns->cols[col] : nullptr;
}

} // namespace db::detail
