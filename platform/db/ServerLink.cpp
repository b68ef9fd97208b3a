/*
 * Turns small text files into server names and back, and passes work on a server's files to the pg
 * functions. Both link readers go through linkText, which settles by content, not by file name,
 * whether a file is a link. Text from a link or caller is then parsed into a ServerName, whose
 * file or schema is cleared where only the server matters.
 */
#include "platform/db/Servers.h"

#include "platform/db/Error.h"
#include "platform/db/PgSession.h"
#include "platform/db/ServerName.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace db
{

namespace
{

constexpr char kMagic[] = "PGSQL;";

// The link's text, or an empty array when `path` is not a link. A link is a few hundred bytes at
// most; anything longer is not one.
QByteArray linkText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = f.read(sizeof kMagic - 1);
    if (head.compare(kMagic, Qt::CaseInsensitive) != 0)
        return {};
    QByteArray rest = f.read(4096);
    // With the six bytes of the prefix, a link may take 4102 bytes; one byte more and the file
    // counts as no link.
    if (!f.atEnd())
        return {};
    return (head + rest).trimmed();
}

} // namespace

bool IsServerLink(const QString &path)
{
    return !linkText(path).isEmpty();
}

QString ServerOf(const QString &path)
{
    const QByteArray text = linkText(path);
    if (text.isEmpty())
        return {};
    detail::ServerName n;
    // A link with the right prefix but a bad body, such as PORT=0, makes the parser throw 3044
    // rather than return false, so IsServerLink can be true where this throws.
    if (!detail::parseServerName(QString::fromUtf8(text), &n))
        return {};
    n.file.clear();
    return n.toString();
}

void WriteServerLink(const QString &path, const QString &server)
{
    detail::ServerName n;
    if (!detail::parseServerName(server, &n))
        raise(err::InvalidPath, detail::safeServerText(server));
    n.file.clear();
    QSaveFile f(path);
    // The commit runs only after a successful write; raising before it destroys the uncommitted
    // QSaveFile, which leaves the old file in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(n.toString().toUtf8() + '\n') < 0 || !f.commit())
        raise(err::DiskError, path);
}

bool DropServerFile(const QString &path, const QString &markedWith)
{
    const bool named = path.startsWith(QLatin1String("PGSQL;"), Qt::CaseInsensitive);
    detail::ServerName n;
    if (!detail::serverNameOf(path, &n))
        raise(err::InvalidPath, named ? detail::safeServerText(path) : path);
    return detail::pgDropFile(n, named ? QString() : QFileInfo(path).absoluteFilePath(),
                              markedWith);
}

namespace detail
{

void checkMark(const QString &mark)
{
    // The bound of 127 is needed because isLetterOrNumber also accepts letters beyond ASCII; an
    // empty mark passes.
    for (const QChar c : mark)
        if (c.unicode() > 127 || !(c.isLetterOrNumber() || c == QLatin1Char(' ') ||
                                   c == QLatin1Char('-') || c == QLatin1Char('_')))
            raise(err::InvalidArgument);
}

} // namespace detail

void MarkServerFile(const Database &d, const QString &mark)
{
    detail::checkMark(mark);
    detail::DatabaseImpl &impl = d.impl();
    impl.checkOpen();
    if (impl.pg)
        detail::pgMarkFile(impl, mark);
}

QString ServerFileMark(const Database &d)
{
    detail::DatabaseImpl &impl = d.impl();
    impl.checkOpen();
    if (!impl.pg)
        return QString();
    return detail::pgMarkOf(*impl.pg, impl.schema);
}

QStringList ServerFiles(const QString &server, const QString &prefix)
{
    detail::ServerName n;
    if (!detail::parseServerName(server, &n))
        raise(err::InvalidPath, detail::safeServerText(server));
    n.file.clear();
    n.schema_.clear();
    return detail::pgFileNames(n, prefix);
}

} // namespace db
