#include "platform/db/ServerName.h"

#include "platform/db/Error.h"

#include <QFileInfo>

namespace db::detail
{

QString ServerName::schema() const
{
    QString base =
        schema_.isEmpty() ? QFileInfo(file).completeBaseName().toLower() : schema_.toLower();
    if (base.isEmpty())
        base = QStringLiteral("velmora32");
    for (QChar &c : base) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_'))
            c = QLatin1Char('_');
    }
    if (base.front().isDigit())
        base.prepend(QStringLiteral("f_"));
    return base;
}

QList<QPair<QByteArray, QByteArray>> ServerName::connectionParameters() const
{
    QList<QPair<QByteArray, QByteArray>> p{
        {"host", host.toUtf8()},
        {"port", QByteArray::number(port)},
        {"dbname", database.toUtf8()},
        {"application_name", "Velmora"},
        {"client_encoding", "UTF8"},
        {"keepalives", "1"},
        {"keepalives_idle", QByteArray::number(kDeadPeerIdle)},
        {"keepalives_interval", QByteArray::number(kDeadPeerInterval)},
        {"keepalives_count", QByteArray::number(kDeadPeerCount)},
        {"tcp_user_timeout", QByteArray::number(kDeadPeerMs)}};
    if (!user.isEmpty())
        p.append({"user", user.toUtf8()});
    // A session resolves names in the server's own catalogue alone until it opens a file: its
    // first statements (and every statement of a session that opens none, such as those that
    // make a database ready) reach no function, operator or type that any role made, whatever
    // the database's or the role's own search path says. The user's PGOPTIONS stay, before it.
    QByteArray options = qgetenv("PGOPTIONS").trimmed();
    if (!options.isEmpty())
        options += ' ';
    p.append({"options", options + "-c search_path=pg_catalog,pg_temp"});
    return p;
}

QString ServerName::withFile(const QString &otherFile) const
{
    ServerName n = *this;
    n.file = otherFile;
    return n.toString();
}

QString ServerName::toString() const
{
    QString s =
        QStringLiteral("PGSQL;HOST=%1;PORT=%2;DATABASE=%3").arg(host).arg(port).arg(database);
    if (!user.isEmpty())
        s += QStringLiteral(";USER=") + user;
    if (!file.isEmpty())
        s += QStringLiteral(";FILE=") + file;
    if (!schema_.isEmpty())
        s += QStringLiteral(";SCHEMA=") + schema_;
    return s;
}

namespace
{

enum class Key { Host, Port, Database, User, File, Schema, Other };

Key keyOf(QStringView key)
{
    static const struct {
        const char16_t *name;
        Key key;
    } known[] = {{u"HOST", Key::Host}, {u"PORT", Key::Port}, {u"DATABASE", Key::Database},
                 {u"USER", Key::User}, {u"FILE", Key::File}, {u"SCHEMA", Key::Schema}};
    for (const auto &k : known)
        if (key.compare(QStringView(k.name), Qt::CaseInsensitive) == 0)
            return k.key;
    return Key::Other;
}

// A key as a message may show it: a plain word, else nothing of it.
QString shownKey(QStringView key)
{
    if (key.isEmpty() || key.size() > 32)
        return QStringLiteral("...");
    for (const QChar c : key)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return QStringLiteral("...");
    return key.toString();
}

} // namespace

QString safeServerText(const QString &name)
{
    const QList<QStringView> parts = QStringView(name).split(QLatin1Char(';'));
    QStringList shown;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QStringView part = parts[i].trimmed();
        if (i == 0) {
            shown << (part.compare(u"PGSQL", Qt::CaseInsensitive) == 0 ? part.toString()
                                                                       : QStringLiteral("..."));
            continue;
        }
        if (part.isEmpty())
            continue;
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            shown << QStringLiteral("...");
            continue;
        }
        const QStringView key = part.left(eq).trimmed();
        const QStringView value = part.mid(eq + 1).trimmed();
        bool number = false;
        (void)value.toInt(&number);
        if (keyOf(key) == Key::Other || value.contains(QLatin1Char('=')) ||
            (keyOf(key) == Key::Port && !number))
            shown << shownKey(key) + QStringLiteral("=...");
        else
            shown << key.toString() + QLatin1Char('=') + value.toString();
    }
    return shown.join(QLatin1Char(';'));
}

bool parseServerName(const QString &name, ServerName *out)
{
    const QList<QStringView> parts = QStringView(name).split(QLatin1Char(';'));
    if (parts.isEmpty() || parts.front().trimmed().compare(u"PGSQL", Qt::CaseInsensitive) != 0)
        return false;
    // Every refusal shows the name without the values it refuses: a password typed into a link
    // never reaches a message.
    const auto refuse = [&name]() { raise(err::InvalidPath, safeServerText(name)); };
    ServerName n;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QStringView part = parts[i].trimmed();
        if (part.isEmpty())
            continue;
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq <= 0)
            refuse();
        const QString value = part.mid(eq + 1).trimmed().toString();
        if (value.contains(QLatin1Char('=')))
            refuse(); // a key of its own hidden in a value
        switch (keyOf(part.left(eq).trimmed())) {
        case Key::Host:
            n.host = value;
            break;
        case Key::Port: {
            bool ok = false;
            n.port = value.toInt(&ok);
            if (!ok || n.port <= 0 || n.port > 65535)
                refuse();
            break;
        }
        case Key::Database:
            n.database = value;
            break;
        case Key::User:
            n.user = value;
            break;
        case Key::File:
            n.file = value;
            break;
        case Key::Schema:
            n.schema_ = value;
            break;
        case Key::Other:
            // A password or any other key has no place in the name.
            refuse();
        }
    }
    if (n.host.isEmpty() || n.database.isEmpty())
        refuse();
    *out = n;
    return true;
}

int errorForSqlState(const QByteArray &s, ServerSite site)
{
    static const struct {
        const char *state;
        int number;
    } plain[] = {{"23505", err::DuplicateKey},    {"22001", err::FieldTooSmall},
                 {"23502", err::RequiredField},   {"23514", err::ValidationRule},
                 {"22003", err::NumericOverflow}, {"42P01", err::NoSuchTable},
                 {"42P07", err::TableExists},     {"42601", err::SyntaxError}};
    for (const auto &p : plain) {
        if (s == p.state)
            return p.number;
    }
    // A serialization failure while saving a row read earlier: another workstation changed it.
    if (s == "40001" && site == ServerSite::OptimisticSave)
        return err::DataChanged;
    // A lock not available now (NOWAIT, or the lock wait ran out), a deadlock, or a serialization
    // failure elsewhere: another workstation holds the row.
    if (s == "55P03" || s == "40P01" || s == "40001")
        return site == ServerSite::SaveRow || site == ServerSite::OptimisticSave ? err::CouldNotSave
                                                                                 : err::Locked;
    if (s.startsWith("08"))
        return err::DiskError; // the connection to the server failed or was lost
    return 0;
}

} // namespace db::detail
