/*
 * Works out which folders this computer shares, and under what names, from a Samba configuration
 * file and a folder of user share files. Both readers feed one list in which the first share of a
 * name wins; shareHolding() then finds the share that a local path lies in. The computer's name
 * and the sources can be replaced for the whole process, and one mutex guards both settings.
 */
#include "platform/system/Shares.h"

#include "platform/system/Volumes.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSysInfo>
#include <QTextStream>

namespace velmora::system
{

namespace
{

QMutex sharesMutex;
QString computerNameOverride;
ShareSources currentSources;

// "/srv//docs/../pub/" becomes "/srv/pub"; a lone "/" is kept.
QString cleanSharePath(QString path)
{
    path = QDir::cleanPath(path.trimmed());
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

bool isTrue(const QString &v)
{
    const QString s = v.trimmed().toLower();
    return s == QLatin1String("yes") || s == QLatin1String("true") || s == QLatin1String("1");
}

// Not the negation of isTrue(): an unknown word is neither true nor false, so such a share stays
// both non-printable and available.
bool isFalse(const QString &v)
{
    const QString s = v.trimmed().toLower();
    return s == QLatin1String("no") || s == QLatin1String("false") || s == QLatin1String("0");
}

// A file that cannot be opened gives no lines, so an absent configuration simply means no shares.
QStringList readLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    QTextStream in(&f);
    QString pending;
    while (!in.atEnd()) {
        QString line = in.readLine();
        // A line ending in a backslash goes on in the next one.
        if (line.endsWith(QLatin1Char('\\'))) {
            line.chop(1);
            pending += line;
            continue;
        }
        lines.append(pending + line);
        pending.clear();
    }
    // Keeps the text of a file whose last line ends in a backslash.
    if (!pending.isEmpty())
        lines.append(pending);
    return lines;
}

struct Section {
    QString name;
    QString path;
    bool printable = false;
    bool unavailable = false;
};

// Names are compared without regard to case, so "Docs" after "docs" is dropped even when its path
// differs.
void addUnique(QList<Share> &shares, const Share &share)
{
    for (const Share &s : shares)
        if (s.name.compare(share.name, Qt::CaseInsensitive) == 0)
            return;
    shares.append(share);
}

// Sections are collected whole and judged afterwards, because a line such as "available = no" may
// come after the path.
void readSmbConf(const QString &path, QList<Share> &shares)
{
    QList<Section> sections;
    for (const QString &raw : readLines(path)) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) ||
            line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // For "[docs]" the bracket is at 5, so 4 characters are taken; without a closing
            // bracket the rest of the line is the name.
            const int close = line.indexOf(QLatin1Char(']'));
            sections.append(
                Section{line.mid(1, close < 0 ? -1 : close - 1).trimmed(), {}, false, false});
            continue;
        }
        if (sections.isEmpty())
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // Spaces inside the key are dropped and case is ignored, so "Print OK" is read as
        // "printok".
        const QString key = line.left(eq).simplified().toLower().remove(QLatin1Char(' '));
        const QString value = line.mid(eq + 1).trimmed();
        Section &s = sections.last();
        if (key == QLatin1String("path") || key == QLatin1String("directory"))
            s.path = value;
        else if (key == QLatin1String("printable") || key == QLatin1String("printok"))
            s.printable = isTrue(value);
        else if (key == QLatin1String("available"))
            s.unavailable = isFalse(value);
    }
    for (const Section &s : sections) {
        // These sections hold defaults or special services, not one ordinary shared folder.
        const QString lower = s.name.toLower();
        if (lower == QLatin1String("global") || lower == QLatin1String("homes") ||
            lower == QLatin1String("printers") || lower == QLatin1String("print$"))
            continue;
        // Samba fills in "%" variables for each connection, so such a path names no fixed folder.
        if (s.name.isEmpty() || s.path.isEmpty() || s.printable || s.unavailable ||
            s.path.contains(QLatin1Char('%')))
            continue;
        addUnique(shares, Share{s.name, cleanSharePath(s.path)});
    }
}

void readUserShares(const QString &dirPath, QList<Share> &shares)
{
    const QDir dir(dirPath);
    // Sorted by name, so that the same file wins each time two of them declare one share name.
    const QStringList files = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &file : files) {
        // The file's name serves as the share name unless a non-blank "sharename" line replaces
        // it.
        QString name = file;
        QString path;
        for (const QString &raw : readLines(dir.filePath(file))) {
            const QString line = raw.trimmed();
            if (line.startsWith(QLatin1Char('#')))
                continue;
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq < 0)
                continue;
            const QString key = line.left(eq).trimmed().toLower();
            const QString value = line.mid(eq + 1);
            if (key == QLatin1String("path"))
                path = value;
            else if (key == QLatin1String("sharename") && !value.trimmed().isEmpty())
                name = value.trimmed();
        }
        if (!path.trimmed().isEmpty() && !path.contains(QLatin1Char('%')))
            addUnique(shares, Share{name, cleanSharePath(path)});
    }
}

} // namespace

QString computerName()
{
    {
        QMutexLocker lock(&sharesMutex);
        // An empty override counts as none, so setting an empty name brings the host name back.
        if (!computerNameOverride.isEmpty())
            return computerNameOverride;
    }
    return QSysInfo::machineHostName();
}

void setComputerName(const QString &name)
{
    QMutexLocker lock(&sharesMutex);
    computerNameOverride = name;
}

QString shortComputerName()
{
    // "accounting-server.example.lan" gives "accounting-serv": the first label, cut to 15
    // characters.
    return computerName().section(QLatin1Char('.'), 0, 0).left(15);
}

bool isThisComputer(const QString &host)
{
    const QString h = host.trimmed();
    if (h.isEmpty())
        return false;
    const QString full = computerName();
    const QString bare = full.section(QLatin1Char('.'), 0, 0);
    // The full name, its first label and that label cut to 15 characters all match, whatever their
    // case.
    for (const QString &name : {full, bare, bare.left(15)})
        if (!name.isEmpty() && h.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<Share> readShares(const ShareSources &sources)
{
    QList<Share> shares;
    // Read first, so the configuration file wins over a user share of the same name.
    readSmbConf(sources.smbConf, shares);
    readUserShares(sources.userSharesDir, shares);
    return shares;
}

QList<Share> localShares()
{
    ShareSources sources;
    {
        QMutexLocker lock(&sharesMutex);
        // The sources are copied so that the files are read without the lock; nothing is cached,
        // and each call reads them again.
        sources = currentSources;
    }
    return readShares(sources);
}

void setShareSources(const ShareSources &sources)
{
    QMutexLocker lock(&sharesMutex);
    currentSources = sources;
}

void resetShareSources()
{
    // setShareSources() takes the lock; taking it here as well would deadlock.
    setShareSources(ShareSources{});
}

// The result points into the caller's list and is valid only while that list lives unchanged; it
// is null when no share holds the path. localPath is compared as given, against canonical share
// folders.
const Share *shareHolding(const QList<Share> &shares, const QString &localPath)
{
    const Share *best = nullptr;
    for (const Share &s : shares) {
        const QString folder = canonicalLocalPath(s.path);
        // The added slash keeps "/srv/docs2" out of "/srv/docs". The root is tested by itself
        // because "/" plus a slash would match no ordinary path.
        const bool inside = folder == QLatin1String("/") || localPath == folder ||
                            localPath.startsWith(folder + QLatin1Char('/'));
        // The longest share path wins: with /srv and /srv/docs shared, /srv/docs/a.txt belongs to
        // /srv/docs. On equal length the earlier share stays.
        if (inside && (!best || s.path.size() > best->path.size()))
            best = &s;
    }
    return best;
}

} // namespace velmora::system
