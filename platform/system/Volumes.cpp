/*
 * Reads the mount table into a list of volumes and translates between local paths, units and
 * "//host/share" names on top of it. systemVolumes parses the table and classifies each mount by
 * file system first and by block device second; volumes() returns that list or the one of an
 * installed provider, and the lookups go through volumes(). Searches in both directions keep the
 * longest matching prefix, so nested mounts win over the ones above them. resolvePath combines
 * this computer's shares, the network mounts and the GVfs folders. The list is not cached: each
 * call to volumes() builds it again, and the installed provider is the only state that can change.
 */
#include "platform/system/Volumes.h"

#include "platform/system/ShareMount.h"
#include "platform/system/Shares.h"
#include "platform/system/SystemErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>

namespace velmora::system
{

namespace
{

// Guards installedProvider, which is copied or replaced under it.
QMutex providerMutex;
VolumeProvider installedProvider;

// Mount table fields escape blanks, tabs, newlines and backslashes as \ooo.
QString decodeMountField(const QByteArray &field)
{
    // Bytes are gathered first and decoded as UTF-8 at the end, so a character of several bytes is
    // not broken up.
    QByteArray out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        // A backslash counts as an escape only with three characters after it: "KEY\040ONE"
        // becomes "KEY ONE".
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray oct = field.mid(i + 1, 3);
            bool ok = false;
            const int v = oct.toInt(&ok, 8);
            // Octal 777 is 511 and fits no byte, so such text is copied unchanged, as is a
            // backslash followed by anything but octal digits.
            if (ok && oct.size() == 3 && v < 256) {
                out.append(char(v));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return QString::fromUtf8(out);
}

// udev writes unsafe characters of a label as \xNN in the link name.
QString decodeUdevLabel(const QString &name)
{
    const QByteArray in = QFile::encodeName(name);
    QByteArray out;
    for (int i = 0; i < in.size(); ++i) {
        // The four characters "\x20" become one blank; i moves over three of them here and the
        // loop over the fourth.
        if (in.at(i) == '\\' && i + 3 < in.size() && in.at(i + 1) == 'x') {
            bool ok = false;
            const int v = in.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(v));
                i += 3;
                continue;
            }
        }
        out.append(in.at(i));
    }
    return QString::fromUtf8(out);
}

// Gives an empty text when the file cannot be read, so a missing sysfs attribute simply matches no
// expected value. Trimming drops the newline that ends such values.
QString readSmallFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.read(4096)).trimmed();
}

// Device name (sdb1, sr0 ...) to label, from the label links.
QHash<QString, QString> readLabels(const QString &labelDir)
{
    QHash<QString, QString> labels;
    const QDir dir(labelDir);
    // QDir::System is needed to list links that lead to device nodes, and broken links too.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries) {
        // The link's target is taken without asking whether it exists; only its last part matters,
        // so "../../sda1" gives the key "sda1".
        QString target = e.symLinkTarget();
        if (target.isEmpty())
            target = e.canonicalFilePath();
        if (target.isEmpty())
            continue;
        labels.insert(QFileInfo(target).fileName(), decodeUdevLabel(e.fileName()));
    }
    return labels;
}

// "rest" when path is prefix itself or prefix + "/" + rest; nullopt otherwise.
std::optional<QString> remainderUnder(const QString &path, const QString &prefix,
                                      Qt::CaseSensitivity cs)
{
    // The root already ends in the separator, so the general test below would look for a second
    // "/" and miss "/home".
    if (prefix == QLatin1String("/"))
        return path.mid(1);
    if (path.compare(prefix, cs) == 0)
        return QString();
    // The "/" right after the prefix is required, so "/media/card2" does not count as lying under
    // "/media/card".
    if (path.size() > prefix.size() && path.at(prefix.size()) == QLatin1Char('/') &&
        path.startsWith(prefix, cs))
        return path.mid(prefix.size() + 1);
    return std::nullopt;
}

// Stops at "/" and at "//", so a root is not cut down to an empty text or to another kind of name.
QString withoutTrailingSlash(QString p)
{
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')) &&
           !(p.size() == 2 && p == QLatin1String("//")))
        p.chop(1);
    return p;
}

// The parts of a "//host/share/rest" name; valid stays false unless both host and share are
// present.
struct NetworkName {
    QString host;
    QString share;
    QString rest;
    bool valid = false;
};

// Leaves out the separator when either side is empty, so no path gains a leading or final "/".
QString joinRelative(const QString &a, const QString &b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a + QLatin1Char('/') + b;
}

} // namespace

// The order decides: optical and memory file systems are recognised before the source is looked
// at, so an iso9660 image on /dev/loop0 is a CD-ROM without asking the device. What has no /dev
// source and is in none of the sets counts as fixed.
int driveTypeOfFileSystem(const QString &fsType, const QString &source)
{
    static const QSet<QString> network = {
        QStringLiteral("cifs"),       QStringLiteral("smb3"), QStringLiteral("smbfs"),
        QStringLiteral("nfs"),        QStringLiteral("nfs4"), QStringLiteral("sshfs"),
        QStringLiteral("fuse.sshfs"),
    };
    static const QSet<QString> optical = {QStringLiteral("iso9660"), QStringLiteral("udf")};
    static const QSet<QString> ram = {QStringLiteral("tmpfs"), QStringLiteral("ramfs")};
    // Kernel and process file systems hold no documents: their kind is not determined.
    static const QSet<QString> pseudo = {
        QStringLiteral("proc"),       QStringLiteral("sysfs"),       QStringLiteral("devtmpfs"),
        QStringLiteral("devpts"),     QStringLiteral("cgroup"),      QStringLiteral("cgroup2"),
        QStringLiteral("securityfs"), QStringLiteral("debugfs"),     QStringLiteral("tracefs"),
        QStringLiteral("mqueue"),     QStringLiteral("bpf"),         QStringLiteral("pstore"),
        QStringLiteral("configfs"),   QStringLiteral("fusectl"),     QStringLiteral("hugetlbfs"),
        QStringLiteral("autofs"),     QStringLiteral("binfmt_misc"), QStringLiteral("nsfs"),
        QStringLiteral("efivarfs"),   QStringLiteral("rpc_pipefs"),  QStringLiteral("selinuxfs"),
    };
    const QString fs = fsType.toLower();
    if (network.contains(fs))
        return DriveRemote;
    if (optical.contains(fs))
        return DriveCdRom;
    if (ram.contains(fs))
        return DriveRamDisk;
    if (pseudo.contains(fs))
        return DriveUnknown;
    if (source.startsWith(QLatin1String("/dev/")))
        return -1;
    return DriveFixed;
}

// SMB and host:/path sources split differently. For SMB the unit ends after the share, so
// "//nas/docs/a/b" gives "//nas/docs" and "a/b" in *pathInUnit. For NFS and sshfs the whole
// exported path belongs to the unit and *pathInUnit stays empty. A source that does not have the
// expected form is returned as it is.
QString remoteUnitName(const QString &fsType, const QString &source, QString *pathInUnit)
{
    if (pathInUnit)
        pathInUnit->clear();
    const QString fs = fsType.toLower();
    if (fs == QLatin1String("cifs") || fs == QLatin1String("smb3") ||
        fs == QLatin1String("smbfs")) {
        QString s = source;
        s.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QStringList parts = s.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (parts.isEmpty())
            return source;
        QString unit = QStringLiteral("//") + parts.at(0);
        if (parts.size() > 1)
            unit += QLatin1Char('/') + parts.at(1);
        if (pathInUnit && parts.size() > 2)
            *pathInUnit = parts.mid(2).join(QLatin1Char('/'));
        return unit;
    }
    // host:/path, user@host:/path, [v6addr]:/path
    QString s = source;
    // An "@" ends a user name only when it stands before the first colon; in "box:/a@b" it is part
    // of the path.
    const int at = s.indexOf(QLatin1Char('@'));
    if (at >= 0 && at < s.indexOf(QLatin1Char(':')))
        s = s.mid(at + 1);
    QString host;
    QString path;
    // An IPv6 address has colons of its own, so the brackets must be handled before searching for
    // the colon that ends the host: "[fe80::1]:/data/x" gives fe80::1 and "/data/x".
    if (s.startsWith(QLatin1Char('['))) {
        const int close = s.indexOf(QLatin1Char(']'));
        if (close < 0)
            return source;
        host = s.mid(1, close - 1);
        path = s.mid(close + 1);
        if (path.startsWith(QLatin1Char(':')))
            path = path.mid(1);
    } else {
        const int colon = s.indexOf(QLatin1Char(':'));
        if (colon < 0)
            return source;
        host = s.left(colon);
        path = s.mid(colon + 1);
    }
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString unit = QStringLiteral("//") + host;
    if (!parts.isEmpty())
        unit += QLatin1Char('/') + parts.join(QLatin1Char('/'));
    return unit;
}

QList<Volume> systemVolumes(const MountTableSources &sources)
{
    QList<Volume> result;
    QFile f(sources.mountInfo);
    if (!f.open(QIODevice::ReadOnly))
        return result;
    const QByteArray table = f.readAll();
    const QHash<QString, QString> labels = readLabels(sources.labelDir);

    for (const QByteArray &line : table.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // A mountinfo line has six fixed fields, then a varying number of optional ones such as
        // "shared:5", then "-", the file system type and the source. The last two can therefore be
        // found only by counting from the dash. Lines too short for this are skipped.
        const int dash = fields.indexOf(QByteArray("-"));
        if (dash < 6 || fields.size() < dash + 3)
            continue;
        Volume v;
        const QByteArray majMin = fields.at(2);
        v.mountPoint = decodeMountField(fields.at(4));
        v.fsType = decodeMountField(fields.at(dash + 1));
        v.source = decodeMountField(fields.at(dash + 2));
        v.label = QStringLiteral(" ");

        int type = driveTypeOfFileSystem(v.fsType, v.source);
        QString deviceName;
        // A CD-ROM goes through here as well, although its type is known, because the device name
        // is needed to find its label.
        if (type == -1 || type == DriveCdRom) {
            // The block device: its sysfs folder, found by number (no /dev needed).
            QString devDir = QFileInfo(sources.sysRoot + QStringLiteral("/dev/block/") +
                                       QString::fromLatin1(majMin))
                                 .canonicalFilePath();
            // Some file systems, btrfs among them, show a number in the table that belongs to no
            // block device; the name of the source is tried then.
            if (devDir.isEmpty())
                devDir = QFileInfo(sources.sysRoot + QStringLiteral("/class/block/") +
                                   QFileInfo(v.source).fileName())
                             .canonicalFilePath();
            if (!devDir.isEmpty()) {
                deviceName = QFileInfo(devDir).fileName();
                // The removable attribute belongs to the whole disk, so for a partition the parent
                // folder is used: sdb1 leads to sdb.
                const QString diskDir = QFileInfo::exists(devDir + QStringLiteral("/partition"))
                                            ? QFileInfo(devDir).path()
                                            : devDir;
                const QString disk = QFileInfo(diskDir).fileName();
                if (type == -1) {
                    // Optical drives must be tested before the removable attribute, as sysfs
                    // reports that as 1 for them too. A memory card reader may report 0, which is
                    // why an mmcblk disk is also asked for its card type.
                    if (disk.startsWith(QLatin1String("sr")))
                        type = DriveCdRom;
                    else if (disk.startsWith(QLatin1String("zram")) ||
                             disk.startsWith(QLatin1String("ram")))
                        type = DriveRamDisk;
                    else if (disk.startsWith(QLatin1String("fd")) ||
                             readSmallFile(diskDir + QStringLiteral("/removable")) ==
                                 QLatin1String("1") ||
                             (disk.startsWith(QLatin1String("mmcblk")) &&
                              readSmallFile(diskDir + QStringLiteral("/device/type")) ==
                                  QLatin1String("SD")))
                        type = DriveRemovable;
                    else
                        type = DriveFixed;
                }
            } else {
                // Without a sysfs entry only the name in the source is left to judge by.
                deviceName = QFileInfo(v.source).fileName();
                if (type == -1)
                    type = QFileInfo(v.source).fileName().startsWith(QLatin1String("sr"))
                               ? DriveCdRom
                               : DriveFixed;
            }
            const QString label = labels.value(deviceName);
            if (!label.trimmed().isEmpty())
                v.label = label;
        }
        v.driveType = type;
        // A network mount of "//nas/docs/anni" gets the unit "//nas/docs" and pathInUnit "anni"; a
        // local mount is its own unit.
        v.unit =
            type == DriveRemote ? remoteUnitName(v.fsType, v.source, &v.pathInUnit) : v.mountPoint;
        // A later mount on the same point hides the earlier one.
        for (int i = 0; i < result.size(); ++i) {
            // One removal is enough, since this check before each append keeps mount points unique
            // in the list. The later mount takes its place at the end, not where the earlier one
            // stood.
            if (result.at(i).mountPoint == v.mountPoint) {
                result.removeAt(i);
                break;
            }
        }
        result.append(v);
    }
    return result;
}

// The provider is copied under the lock and called after its release, so one that calls back into
// volumes() or setVolumeProvider does not deadlock on this non-recursive mutex.
QList<Volume> volumes()
{
    VolumeProvider provider;
    {
        QMutexLocker lock(&providerMutex);
        provider = installedProvider;
    }
    return provider ? provider() : systemVolumes();
}

QList<Volume> volumesOfType(int driveType)
{
    QList<Volume> out;
    for (const Volume &v : volumes())
        if (v.driveType == driveType)
            out.append(v);
    return out;
}

void setVolumeProvider(VolumeProvider provider)
{
    QMutexLocker lock(&providerMutex);
    installedProvider = std::move(provider);
}

// Climbs from the full path until something exists, moving each missing name to the front of rest.
// With /a/link leading to /data, "/a/link/new/x" collects "new/x" and gives "/data/new/x". The
// climb ends at the root at the latest. ".." is removed from the text before links are followed.
QString canonicalLocalPath(const QString &path)
{
    QString probe = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    while (true) {
        const QFileInfo fi(probe);
        if (fi.exists()) {
            const QString canonical = fi.canonicalFilePath();
            if (!canonical.isEmpty())
                return QDir::cleanPath(joinRelative(canonical, rest));
        }
        if (probe == QLatin1String("/") || probe.isEmpty())
            return QDir::cleanPath(QLatin1Char('/') + rest);
        rest = joinRelative(fi.fileName(), rest);
        probe = fi.path();
    }
}

std::optional<Location> locate(const QString &localPath)
{
    const QString path = canonicalLocalPath(localPath);
    std::optional<Location> best;
    int bestLength = -1;
    for (const Volume &v : volumes()) {
        const QString mp = withoutTrailingSlash(v.mountPoint);
        // Only a longer mount point can replace the best so far; starting at -1 lets even "/" be
        // accepted when nothing deeper matches.
        if (mp.isEmpty() || mp.size() <= bestLength)
            continue;
        const std::optional<QString> rest = remainderUnder(path, mp, Qt::CaseSensitive);
        if (!rest)
            continue;
        bestLength = mp.size();
        // The mount may start below the unit's root, so pathInUnit goes in front: "2020/f.pdf"
        // under a mount of "anni" becomes "anni/2020/f.pdf".
        best = Location{v, joinRelative(v.pathInUnit, *rest)};
    }
    return best;
}

// The third character must be part of a host, so "///etc" is a local path.
bool isNetworkName(const QString &path)
{
    return path.size() > 2 && path.startsWith(QLatin1String("//")) &&
           path.at(2) != QLatin1Char('/');
}

QString joinUnitPath(const QString &unit, const QString &relativePath)
{
    QString rel = relativePath;
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    QString u = withoutTrailingSlash(unit);
    // Joining the root like other units would give "//a/b".
    if (u.isEmpty() || u == QLatin1String("/"))
        return QLatin1Char('/') + rel;
    return rel.isEmpty() ? u : u + QLatin1Char('/') + rel;
}

static NetworkName splitNetworkName(const QString &path)
{
    NetworkName n;
    if (!isNetworkName(path))
        return n;
    const QStringList parts = path.mid(2).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return n;
    n.host = parts.at(0);
    n.share = parts.at(1);
    n.rest = parts.mid(2).join(QLatin1Char('/'));
    n.valid = true;
    return n;
}

std::optional<Location> locateNetworkName(const QString &path)
{
    const NetworkName n = splitNetworkName(path);
    if (!n.valid)
        return std::nullopt;
    // Rebuilt from the parts, without doubled or final slashes, because the prefix comparison
    // works character by character.
    const QString clean =
        QStringLiteral("//") + n.host + QLatin1Char('/') + joinRelative(n.share, n.rest);
    std::optional<Location> best;
    int bestLength = -1;
    for (const Volume &v : volumes()) {
        if (v.driveType != DriveRemote || !isNetworkName(v.unit))
            continue;
        // What the mount really serves: unit plus subfolder. A mount of "//nas/docs/anni" must not
        // answer for "//nas/docs/altro".
        const QString remote = joinRelative(withoutTrailingSlash(v.unit), v.pathInUnit);
        if (remote.size() <= bestLength)
            continue;
        const std::optional<QString> rest = remainderUnder(clean, remote, Qt::CaseInsensitive);
        if (!rest)
            continue;
        // A name under unit plus subfolder is also under the unit, so the second remainderUnder
        // has a value to dereference.
        bestLength = remote.size();
        // The path inside the unit: below the unit's own name, whatever part the mount covers.
        best =
            Location{v, *remainderUnder(clean, withoutTrailingSlash(v.unit), Qt::CaseInsensitive)};
    }
    return best;
}

// The sources are tried in a fixed order: this computer's own shares, the mount table, then GVfs.
// A name with this computer as host ends with its own shares and is not looked for among the
// mounts. Success does not mean that the file exists, only that the share was found.
QString resolvePath(const QString &path, int *errorCode)
{
    if (errorCode)
        *errorCode = 0;
    if (!isNetworkName(path))
        return path;
    const NetworkName n = splitNetworkName(path);
    int code = 0;
    QString local;
    if (!n.valid) {
        code = ErrorInvalidName;
    } else if (isThisComputer(n.host)) {
        // Assumed until a share of that name turns up, which sets it back to 0.
        code = ErrorBadNetName;
        for (const Share &s : localShares()) {
            if (s.name.compare(n.share, Qt::CaseInsensitive) == 0) {
                local = joinUnitPath(s.path, n.rest);
                code = 0;
                break;
            }
        }
    } else if (const std::optional<Location> loc = locateNetworkName(path)) {
        // relativePath counts from the share's root but the mount point stands for pathInUnit, so
        // that part is taken off again: "anni/2020/f.pdf" becomes "2020/f.pdf".
        QString inMount = loc->relativePath;
        if (!loc->volume.pathInUnit.isEmpty())
            inMount = remainderUnder(inMount, loc->volume.pathInUnit, Qt::CaseInsensitive)
                          .value_or(QString());
        local = joinUnitPath(loc->volume.mountPoint, inMount);
    } else if (const QString folder = gvfsShareFolder(n.host, n.share); !folder.isEmpty()) {
        // A share the user mounted through GVfs.
        local = joinUnitPath(folder, n.rest);
    } else {
        code = ErrorBadNetPath;
    }
    if (errorCode)
        *errorCode = code;
    return local;
}

int driveTypeOfUnit(const QString &unit)
{
    const QString u = withoutTrailingSlash(unit.trimmed());
    if (u.isEmpty())
        return DriveNoRootDir;
    if (isNetworkName(u)) {
        int code = 0;
        resolvePath(u, &code);
        return code == 0 ? DriveRemote : DriveNoRootDir;
    }
    // The whole mount point must match, in the same case; a folder inside a volume is not a unit
    // and gives DriveNoRootDir.
    for (const Volume &v : volumes())
        if (withoutTrailingSlash(v.mountPoint) == u)
            return v.driveType;
    return DriveNoRootDir;
}

} // namespace velmora::system
