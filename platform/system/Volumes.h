// The workstation's storage units. A unit is a mount point ("/", "/media/anna/DISC1") or, for a
// network share, its remote name "//host/share" (its mount point is looked up in the mount table).
// Each unit has a kind, given as the classic drive-type code the rest of the program routes on,
// and a file-system label (one blank when it has none).
#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace velmora::system
{

// Drive-type codes.
enum DriveType : int {
    DriveUnknown = 0,   // type not determined
    DriveNoRootDir = 1, // no such root
    DriveRemovable = 2,
    DriveFixed = 3,
    DriveRemote = 4,
    DriveCdRom = 5,
    DriveRamDisk = 6,
};

struct Volume {
    QString mountPoint; // where its files are reached locally
    QString unit;       // the mount point, or "//host/share" for a network share
    QString pathInUnit; // for a network mount of a share's subfolder: that subfolder ("sub/dir")
    QString label;      // the file-system label, " " when none
    QString fsType;     // "ext4", "iso9660", "cifs" ...
    QString source;     // the mount source: a device, "//host/share", "host:/export"
    int driveType = DriveUnknown;
};

// Where a path lies: its volume and the path inside the unit (no leading "/").
struct Location {
    Volume volume;
    QString relativePath;
};

// Where the mount table, the block devices and their labels are read from.
struct MountTableSources {
    QString mountInfo = QStringLiteral("/proc/self/mountinfo");
    QString sysRoot = QStringLiteral("/sys");
    QString labelDir = QStringLiteral("/dev/disk/by-label");
};

// The volumes as the running system mounts them; a later mount on the same mount point hides the
// earlier one and is the one listed.
QList<Volume> systemVolumes(const MountTableSources &sources = {});

// The volumes the program works with: the system's, or those of an installed provider.
QList<Volume> volumes();
QList<Volume> volumesOfType(int driveType);

// Replaces the volume list (tests declare their own volumes in temporary folders); an empty
// provider goes back to the system's mount table.
using VolumeProvider = std::function<QList<Volume>()>;
void setVolumeProvider(VolumeProvider provider);

// The remote name of a network mount source: "//host/share" for SMB, "//host/export/path" for NFS
// and sshfs; the subfolder of a share mounted below its root goes to *pathInUnit.
QString remoteUnitName(const QString &fsType, const QString &source, QString *pathInUnit = nullptr);

// The kind of a file system that is not on a block device, or -1 when the device decides.
int driveTypeOfFileSystem(const QString &fsType, const QString &source);

// The volume that holds a local absolute path (the deepest mount point above it), with the path
// inside the unit. Symbolic links of the existing part of the path are resolved first.
std::optional<Location> locate(const QString &localPath);

// Where a "//host/share/..." name leads among the network mounts: the mounted share's volume
// and the path inside the unit (below "//host/share"); none when no mount serves it.
std::optional<Location> locateNetworkName(const QString &path);

// The drive type of a unit given by its root: a mount point, or "//host/share" (remote when it is
// mounted or shared by this computer); 1 when no unit has that root.
int driveTypeOfUnit(const QString &unit);

// A unit and a path inside it joined into one path: "/" and "a/b" give "/a/b" (never "//a/b",
// which would read as a network name).
QString joinUnitPath(const QString &unit, const QString &relativePath);

// True for "//host/share..." names.
bool isNetworkName(const QString &path);

// Turns a path into one the local file system can open: "//host/share/rest" becomes the mount
// point of that share (or this computer's shared folder) plus rest; local paths stay as they are.
// On failure returns an empty text and sets *errorCode: 53 when the share is not mounted, 67 when
// this computer has no share of that name, 123 for a malformed network name.
QString resolvePath(const QString &path, int *errorCode = nullptr);

// Lexically cleaned absolute form of a local path with the symbolic links of its existing part
// resolved (the missing rest is appended as written).
QString canonicalLocalPath(const QString &path);

} // namespace velmora::system
