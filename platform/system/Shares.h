// This computer's name and the folders it shares on the network (Samba user shares and the
// shares of smb.conf; read only).
#pragma once

#include <QList>
#include <QString>

namespace velmora::system
{

struct Share {
    QString name; // the share's name as clients see it
    QString path; // the local folder, without a final "/" (except the root "/")
};

struct ShareSources {
    QString userSharesDir = QStringLiteral("/var/lib/samba/usershares");
    QString smbConf = QStringLiteral("/etc/samba/smb.conf");
};

// This computer's host name; tests may set their own.
QString computerName();
void setComputerName(const QString &name); // empty: the system's host name again
// The name this computer goes by in the archive's network names: the host name without its
// domain, cut to 15 characters.
QString shortComputerName();
// Whether a host of a network name is this computer: its host name, or that name without its
// domain (whole or cut to 15 characters), in any case.
bool isThisComputer(const QString &host);

// The shares: those of smb.conf in file order, then the user shares by name. Printer sections,
// [global], [homes], sections marked unavailable and paths with substitution variables are left
// out; a name already listed is not listed twice.
QList<Share> localShares();
QList<Share> readShares(const ShareSources &sources);
void setShareSources(const ShareSources &sources); // tests point these at their own files
void resetShareSources();

// The share of this computer whose folder holds the local path (the deepest one), or none.
const Share *shareHolding(const QList<Share> &shares, const QString &localPath);

} // namespace velmora::system
