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
    QList<QPair<QByteArray, QByteArray>> p{{"host", host.toUtf8()},
                                           {"port", QByteArray::number(port)},
                                           {"dbname", database.toUtf8()},
                                           {"application_name", "Velmora"},
                                           {"client_encoding", "UTF8"}};
    if (!user.isEmpty())
        p.append({"user", user.toUtf8()});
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

bool parseServerName(const QString &name, ServerName *out)
{
    const QList<QStringView> parts = QStringView(name).split(QLatin1Char(';'));
    if (parts.isEmpty() || parts.front().trimmed().compare(u"PGSQL", Qt::CaseInsensitive) != 0)
        return false;
    ServerName n;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QStringView part = parts[i].trimmed();
        if (part.isEmpty())
            continue;
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq <= 0)
            raise(err::InvalidPath, name);
        const QStringView key = part.left(eq).trimmed();
        const QString value = part.mid(eq + 1).trimmed().toString();
        const auto is = [&key](const char16_t *k) {
            return key.compare(QStringView(k), Qt::CaseInsensitive) == 0;
        };
        if (is(u"HOST")) {
            n.host = value;
        } else if (is(u"PORT")) {
            bool ok = false;
            n.port = value.toInt(&ok);
            if (!ok || n.port <= 0 || n.port > 65535)
                raise(err::InvalidPath, name);
        } else if (is(u"DATABASE")) {
            n.database = value;
        } else if (is(u"USER")) {
            n.user = value;
        } else if (is(u"FILE")) {
            n.file = value;
        } else if (is(u"SCHEMA")) {
            n.schema_ = value;
        } else {
            // A password or any other key has no place in the name.
            raise(err::InvalidPath, name);
        }
    }
    if (n.host.isEmpty() || n.database.isEmpty())
        raise(err::InvalidPath, name);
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
