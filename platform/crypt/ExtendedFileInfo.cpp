// GetExtendedFileInfo over the workstation's volumes and shares.
#include "platform/crypt/Velmora32.h"

#include "platform/system/Shares.h"
#include "platform/system/Volumes.h"

namespace Velmora32
{

namespace sys = velmora::system;

namespace
{

// A label that is empty or only blanks becomes a single space; another label is passed on
// untrimmed.
QString labelOrBlank(const QString &label)
{
    return label.trimmed().isEmpty() ? QStringLiteral(" ") : label;
}

} // namespace

// Answers a drive type, or -1 when the path cannot be judged at all. The outputs are cleared first
// and each -1 is returned before one is filled, so they are then all empty. Network names are
// settled in the first branch and never reach the local lookup.
qint32 GetExtendedFileInfo(const QString &path, QString &unit, QString &label, QString &description,
                           QString &relativePath)
{
    unit.clear();
    label.clear();
    description.clear();
    relativePath.clear();
    QString p = path;
    const int nul = p.indexOf(QChar(0));
    if (nul >= 0)
        p.truncate(nul);
    p = p.trimmed();
    if (p.isEmpty())
        return -1;

    if (sys::isNetworkName(p)) {
        // For //host/docs/a/b the parts are host, docs, a and b, and rest becomes "a/b". A host
        // without a share is refused.
        const QStringList parts = p.mid(2).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (parts.size() < 2)
            return -1;
        const QString host = parts.at(0);
        const QString rest = parts.mid(2).join(QLatin1Char('/'));
        // A share of this computer, named as the network sees it.
        if (sys::isThisComputer(host)) {
            for (const sys::Share &s : sys::localShares()) {
                // Share names match in any letter case; the unit and label then carry the share's
                // own spelling, not the caller's.
                if (s.name.compare(parts.at(1), Qt::CaseInsensitive) != 0)
                    continue;
                const std::optional<sys::Location> loc =
                    sys::locate(sys::joinUnitPath(s.path, rest));
                if (!loc)
                    return -1;
                unit = QStringLiteral("//") + host + QLatin1Char('/') + s.name;
                // Label "DATA" and share "docs" give "DATA:docs"; a blank label gives " :docs".
                label = labelOrBlank(loc->volume.label) + QLatin1Char(':') + s.name;
                description = loc->volume.fsType;
                relativePath = rest;
                return sys::DriveRemote;
            }
        } else if (const std::optional<sys::Location> loc = sys::locateNetworkName(p)) {
            unit = loc->volume.unit;
            label = labelOrBlank(loc->volume.label);
            description = loc->volume.fsType;
            relativePath = loc->relativePath;
            return sys::DriveRemote;
        }
        // A share nobody serves here: a root that does not exist.
        unit = QStringLiteral("//") + host + QLatin1Char('/') + parts.at(1);
        // Reached both by a share name this computer does not offer and by another host's name
        // that cannot be located. The name is still split for the caller, with a blank label and
        // no description.
        label = QStringLiteral(" ");
        relativePath = rest;
        return sys::DriveNoRootDir;
    }

    const QString canonical = sys::canonicalLocalPath(p);
    const std::optional<sys::Location> loc = sys::locate(canonical);
    if (!loc) {
        // With no volume known nothing can be said, hence -1; otherwise the path merely lies
        // outside them and is reported as a missing root.
        if (sys::volumes().isEmpty())
            return -1;
        label = QStringLiteral(" ");
        // Drops the leading slash, so "/a/b" is reported as "a/b".
        relativePath = canonical.mid(1);
        return sys::DriveNoRootDir;
    }
    unit = loc->volume.unit;
    label = labelOrBlank(loc->volume.label);
    description = loc->volume.fsType;
    relativePath = loc->relativePath;
    // A folder this computer shares, on a fixed unit: "label:share", so that the text before the
    // first colon stays the volume label.
    if (loc->volume.driveType == sys::DriveFixed) {
        // The named list stays alive while s points at a share.
        const QList<sys::Share> shares = sys::localShares();
        if (const sys::Share *s = sys::shareHolding(shares, canonical))
            label += QLatin1Char(':') + s->name;
    }
    return loc->volume.driveType;
}

} // namespace Velmora32
