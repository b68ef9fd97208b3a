// The workstation's volumes, shares and system error codes.
#include "platform/system/Shares.h"
#include "platform/system/SystemErrors.h"
#include "platform/system/Volumes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using namespace velmora::system;

// Creates the folders on the way and replaces an existing file. It returns void because
// ASSERT_TRUE requires that; a failure there leaves this helper, not the test that called it.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Gives each test an empty temporary folder. The volume provider, the computer name and the share
// sources are global to the process, so TearDown puts all three back; otherwise a later test, such
// as the one that reads the running system, would see the values of this one.
class SystemTest : public ::testing::Test
{
protected:
    QTemporaryDir tmp;
    QString root;
    // The resolved form is kept, so paths built from root also match results in which links have
    // been followed.
    void SetUp() override { root = QDir(tmp.path()).canonicalPath(); }
    void TearDown() override
    {
        setVolumeProvider({});
        setComputerName({});
        resetShareSources();
    }
};

// Compares with plain numbers and not with the enum's names, so a changed enum value fails here as
// well. The last two rows, ECHILD and EDOM, are not in the switch and show the default of 31.
TEST(SystemErrors, ErrnoTable)
{
    const struct {
        int err;
        int code;
    } table[] = {
        {0, 0},
        {ENOENT, 2},
        {ENOTDIR, 3},
        {EMFILE, 4},
        {ENFILE, 4},
        {EACCES, 5},
        {EPERM, 5},
        {EISDIR, 5},
        {ENOMEM, 8},
        {EXDEV, 17},
        {EROFS, 19},
        {ENOMEDIUM, 21},
        {ENXIO, 21},
        {EMEDIUMTYPE, 21},
        {EBADMSG, 23},
        {EUCLEAN, 23},
        {EIO, 31},
        {EBUSY, 32},
        {ETXTBSY, 32},
        {EAGAIN, 33},
        {EDEADLK, 33},
        {ETIMEDOUT, 53},
        {EHOSTDOWN, 53},
        {EHOSTUNREACH, 53},
        {ENETUNREACH, 53},
        {ECONNREFUSED, 53},
        {ENOTCONN, 53},
        {ENODEV, 55},
        {ENETDOWN, 59},
        {EREMOTEIO, 59},
        {ECOMM, 59},
        {EPROTO, 59},
        {ECONNRESET, 64},
        {ECONNABORTED, 64},
        {ESTALE, 64},
        {ENOLINK, 64},
        {EKEYREJECTED, 65},
        {EKEYEXPIRED, 65},
        {EEXIST, 80},
        {EINVAL, 87},
        {ENOSPC, 112},
        {EDQUOT, 112},
        {ELOOP, 123},
        {EILSEQ, 123},
        {ENAMETOOLONG, 206},
        {ECHILD, 31},
        {EDOM, 31},
    };
    for (const auto &row : table)
        EXPECT_EQ(systemErrorFromErrno(row.err), row.code) << "errno " << row.err;
}

// Runs the existence test over local paths, a mounted network share and a share of this computer,
// with real files behind all three.
TEST_F(SystemTest, ExistenceTestCodes)
{
    writeFile(root + QStringLiteral("/docs/a.txt"), "a");
    writeFile(root + QStringLiteral("/shared/b.txt"), "b");
    writeFile(root + QStringLiteral("/smb.conf"),
              QStringLiteral("[Pubblica]\npath = %1/shared\n").arg(root).toUtf8());
    // The user share folder does not exist, so the shares come from smb.conf alone.
    setShareSources({root + QStringLiteral("/none"), root + QStringLiteral("/smb.conf")});
    setComputerName(QStringLiteral("ufficio1"));
    // The docs folder plays the mount point of "//nas/docs", so the same a.txt can be reached by
    // its local path and by its network name.
    const QList<Volume> vols = {{QStringLiteral("/"),
                                 QStringLiteral("/"),
                                 {},
                                 QStringLiteral(" "),
                                 QStringLiteral("ext4"),
                                 QStringLiteral("/dev/sda1"),
                                 DriveFixed},
                                {root + QStringLiteral("/docs"),
                                 QStringLiteral("//nas/docs"),
                                 {},
                                 QStringLiteral(" "),
                                 QStringLiteral("cifs"),
                                 QStringLiteral("//nas/docs"),
                                 DriveRemote}};
    // The list is captured by value, so the provider does not depend on the local variable.
    setVolumeProvider([vols] { return vols; });

    // Some rows need a closer look. "a.txt/below" fails with ENOTDIR, which the table maps to 3.
    // The docs folder itself opens without error and gets 5 only from the check on the descriptor.
    // "//UFFICIO1/pubblica/b.txt" finds the share Pubblica in spite of the case and ends at
    // shared/b.txt. "//nas/other" is not mounted and gives 53, while an unknown share of this
    // computer gives 67. "//solohost" has no share part and gives 123.
    const struct {
        QString path;
        int code;
    } table[] = {
        {root + "/docs/a.txt", 0},
        {root + "/docs/missing.txt", 2},
        {root + "/nofolder/missing.txt", 3},
        {root + "/docs/a.txt/below", 3},
        {root + "/docs", 5},
        {"", 2},
        {"//nas/docs/a.txt", 0},
        {"//NAS/DOCS/a.txt", 0},
        {"//nas/docs/missing.txt", 2},
        {"//nas/other/a.txt", 53},
        {"//UFFICIO1/pubblica/b.txt", 0},
        {"//ufficio1/pubblica/c.txt", 2},
        {"//ufficio1/nessuna/b.txt", 67},
        {"//solohost", 123},
    };
    for (const auto &row : table)
        EXPECT_EQ(fileExistenceCode(row.path), row.code) << row.path.toStdString();

    if (::geteuid() != 0) { // root reads everything
        // Comes after the table, whose rows need a.txt to be readable. Without any permission bits
        // the open fails with EACCES, which gives 5.
        ASSERT_EQ(::chmod(QFile::encodeName(root + "/docs/a.txt").constData(), 0), 0);
        EXPECT_EQ(fileExistenceCode(root + "/docs/a.txt"), 5);
    }
}

// The mount table as the kernel writes it, with the block devices and labels of a fake /sys and
// /dev/disk/by-label: every kind of unit comes out with its unit, label and code.
TEST_F(SystemTest, MountTableGivesUnitsLabelsAndKinds)
{
    const QString sys = root + QStringLiteral("/sys");
    const QString labels = root + QStringLiteral("/by-label");
    // Builds one block device as sysfs shows it: a folder under devices and a link to it in
    // dev/block named by the device number. The partition file is what makes systemVolumes go up
    // to the parent folder for the disk's attributes.
    auto device = [&](const char *number, const char *devicePath, bool partition) {
        const QString dir = sys + QStringLiteral("/devices/") + QString::fromLatin1(devicePath);
        QDir().mkpath(dir);
        if (partition)
            writeFile(dir + QStringLiteral("/partition"), "1");
        QDir().mkpath(sys + QStringLiteral("/dev/block"));
        ASSERT_TRUE(
            QFile::link(dir, sys + QStringLiteral("/dev/block/") + QString::fromLatin1(number)));
    };
    device("8:1", "pci/block/sda/sda1", true);
    // Written in the folder of the disk, not of the partition, and with the final newline that the
    // reader has to trim.
    writeFile(sys + "/devices/pci/block/sda/removable", "0\n");
    device("8:17", "usb/block/sdb/sdb1", true);
    writeFile(sys + "/devices/usb/block/sdb/removable", "1\n");
    device("11:0", "ata/block/sr0", false);
    // Although removable is 1, the expected kind is CD-ROM; this fails if the test for "sr" no
    // longer comes first.
    writeFile(sys + "/devices/ata/block/sr0/removable", "1\n");
    device("179:1", "mmc/block/mmcblk0/mmcblk0p1", true);
    writeFile(sys + "/devices/mmc/block/mmcblk0/removable", "0\n");
    // The disk says it is not removable, so only the card type SD can make this one
    // DriveRemovable.
    writeFile(sys + "/devices/mmc/block/mmcblk0/device/type", "SD\n");
    device("252:0", "virtual/block/zram0", false);
    QDir().mkpath(labels);
    // These links lead nowhere, which is enough: only the last part of the target is used as the
    // device name.
    QFile::link(QStringLiteral("../../sda1"), labels + QStringLiteral("/SYSTEM"));
    // The doubled backslash puts the four characters \x20 into the link's name, to be decoded into
    // a blank.
    QFile::link(QStringLiteral("../../sdb1"), labels + QStringLiteral("/KEY\\x20ONE"));
    QFile::link(QStringLiteral("../../sr0"), labels + QStringLiteral("/DISC1"));

    // Each line stands for one path through the parser. The KEY line has the optional field
    // "shared:5", which moves the dash, and an escaped blank in its mount point. Devices 7:0 and
    // 8:33 are not in the fake sysfs, so they fall back to the name of the source. The smb3 source
    // is written with backslashes, which do not form octal escapes and are turned into slashes
    // later. The second /tmp line mounts over the first, and the last line has no dash and is
    // skipped.
    writeFile(root + QStringLiteral("/mountinfo"),
              "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
              "27 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
              "30 27 8:17 / /media/anna/KEY\\040ONE rw,nosuid shared:5 - vfat /dev/sdb1 rw\n"
              "31 27 11:0 / /media/anna/DISC1 ro - iso9660 /dev/sr0 ro\n"
              "32 27 179:1 / /media/anna/card rw - exfat /dev/mmcblk0p1 rw\n"
              "33 27 0:40 / /tmp rw - tmpfs tmpfs rw\n"
              "34 27 0:41 / /mnt/nas rw - cifs //nas/docs/anni rw\n"
              "35 27 0:42 / /mnt/home rw - nfs4 server:/export/home rw\n"
              "36 27 0:43 / /mnt/box rw - fuse.sshfs anna@box:/srv/files rw\n"
              "37 27 252:0 / /mnt/zram rw - ext4 /dev/zram0 rw\n"
              "38 27 7:0 / /mnt/iso ro - iso9660 /dev/loop0 ro\n"
              "39 27 8:33 / /mnt/ext rw - ext4 /dev/sdc1 rw\n"
              "40 27 0:44 / /run/shm rw - ramfs none rw\n"
              "41 27 0:45 / /mnt/smb rw - smb3 \\\\\\\\srv\\\\Archivio rw\n"
              "42 27 8:1 / /tmp rw - ext4 /dev/sda1 rw\n"
              "garbage line\n");

    const QList<Volume> got = systemVolumes({root + QStringLiteral("/mountinfo"), sys, labels});
    // In the order of the table, except that /tmp stands last: the tmpfs entry was removed and the
    // ext4 one appended. That one is on sda1 like "/", so both carry the label SYSTEM. The card
    // and the zram disk have no label link and show the single blank.
    const struct {
        const char *mountPoint;
        const char *unit;
        const char *pathInUnit;
        const char *label;
        int type;
    } expected[] = {
        {"/proc", "/proc", "", " ", DriveUnknown},
        {"/", "/", "", "SYSTEM", DriveFixed},
        {"/media/anna/KEY ONE", "/media/anna/KEY ONE", "", "KEY ONE", DriveRemovable},
        {"/media/anna/DISC1", "/media/anna/DISC1", "", "DISC1", DriveCdRom},
        {"/media/anna/card", "/media/anna/card", "", " ", DriveRemovable},
        {"/mnt/nas", "//nas/docs", "anni", " ", DriveRemote},
        {"/mnt/home", "//server/export/home", "", " ", DriveRemote},
        {"/mnt/box", "//box/srv/files", "", " ", DriveRemote},
        {"/mnt/zram", "/mnt/zram", "", " ", DriveRamDisk},
        {"/mnt/iso", "/mnt/iso", "", " ", DriveCdRom},
        {"/mnt/ext", "/mnt/ext", "", " ", DriveFixed},
        {"/run/shm", "/run/shm", "", " ", DriveRamDisk},
        {"/mnt/smb", "//srv/Archivio", "", " ", DriveRemote},
        {"/tmp", "/tmp", "", "SYSTEM", DriveFixed}, // the later mount hides the tmpfs
    };
    // Stops the test on a different size, because the loop uses the same index for both lists.
    ASSERT_EQ(got.size(), int(std::size(expected)));
    for (int i = 0; i < got.size(); ++i) {
        // Adds the mount point to the message of a failure inside the loop.
        SCOPED_TRACE(expected[i].mountPoint);
        EXPECT_EQ(got[i].mountPoint, QString::fromUtf8(expected[i].mountPoint));
        EXPECT_EQ(got[i].unit, QString::fromUtf8(expected[i].unit));
        EXPECT_EQ(got[i].pathInUnit, QString::fromUtf8(expected[i].pathInUnit));
        EXPECT_EQ(got[i].label, QString::fromUtf8(expected[i].label));
        EXPECT_EQ(got[i].driveType, expected[i].type);
    }
}

// Reads the real mount table, so it holds only what a running Linux system can be expected to
// have: a volume at "/". The path inside that unit is empty because the prefix "/" is cut off the
// path "/".
TEST(Volumes, RunningSystemHasItsRoot)
{
    const QList<Volume> vols = systemVolumes();
    ASSERT_FALSE(vols.isEmpty());
    // locate asks volumes(), which reads the system's table only while no provider is installed.
    const std::optional<Location> loc = locate(QStringLiteral("/"));
    ASSERT_TRUE(loc.has_value());
    EXPECT_EQ(loc->volume.mountPoint, QStringLiteral("/"));
    EXPECT_EQ(loc->relativePath, QString());
}

TEST(Volumes, RemoteNamesAndJoinedPaths)
{
    // The SMB rows cut the unit after the share and pass on the rest, while the NFS and sshfs rows
    // keep the whole path in the unit. "anna@box:" has an empty path and gives just the host; the
    // row in brackets has colons inside the address; the last row loses its final slash.
    const struct {
        const char *fs;
        const char *source;
        const char *unit;
        const char *inUnit;
    } remote[] = {
        {"cifs", "//nas/docs", "//nas/docs", ""},
        {"cifs", "//nas/docs/a/b", "//nas/docs", "a/b"},
        {"smb3", "\\\\nas\\docs", "//nas/docs", ""},
        {"nfs", "server:/export", "//server/export", ""},
        {"nfs4", "[fe80::1]:/data/x", "//fe80::1/data/x", ""},
        {"fuse.sshfs", "anna@box:", "//box", ""},
        {"sshfs", "box:/home/anna/", "//box/home/anna", ""},
    };
    for (const auto &r : remote) {
        QString inUnit;
        EXPECT_EQ(remoteUnitName(QString::fromLatin1(r.fs), QString::fromLatin1(r.source), &inUnit),
                  QString::fromLatin1(r.unit))
            << r.source;
        EXPECT_EQ(inUnit, QString::fromLatin1(r.inUnit)) << r.source;
    }
    EXPECT_EQ(joinUnitPath(QStringLiteral("/"), QStringLiteral("home/a.txt")),
              QStringLiteral("/home/a.txt"));
    // Both the final slash of the unit and the leading one of the path are dropped, leaving one
    // between them.
    EXPECT_EQ(joinUnitPath(QStringLiteral("/media/DISC1/"), QStringLiteral("/x/y")),
              QStringLiteral("/media/DISC1/x/y"));
    EXPECT_EQ(joinUnitPath(QStringLiteral("//nas/docs"), QStringLiteral("a")),
              QStringLiteral("//nas/docs/a"));
    // With nothing to add, the unit comes back without a final slash.
    EXPECT_EQ(joinUnitPath(QStringLiteral("//nas/docs"), QString()), QStringLiteral("//nas/docs"));
    EXPECT_TRUE(isNetworkName(QStringLiteral("//nas/docs")));
    EXPECT_FALSE(isNetworkName(QStringLiteral("///etc")));
    EXPECT_FALSE(isNetworkName(QStringLiteral("/etc")));
}

// Only smb.conf is really written; the folders cd, nas and pub do not exist. Resolving a name and
// finding a drive type must therefore work from the volume list and the shares alone.
TEST_F(SystemTest, UnitsResolveToTheirMountPoints)
{
    writeFile(root + QStringLiteral("/smb.conf"),
              QStringLiteral("[Pubblica]\npath=%1/pub\n").arg(root).toUtf8());
    setShareSources({root + QStringLiteral("/none"), root + QStringLiteral("/smb.conf")});
    setComputerName(QStringLiteral("ufficio1"));
    // The last volume mounts only the subfolder anni of "//nas/docs" at the folder nas, so that
    // part of a network name must not show up in the local path.
    const QList<Volume> vols = {
        {QStringLiteral("/"),
         QStringLiteral("/"),
         {},
         QStringLiteral(" "),
         QStringLiteral("ext4"),
         {},
         DriveFixed},
        {root + QStringLiteral("/cd"),
         root + QStringLiteral("/cd"),
         {},
         QStringLiteral("D1"),
         QStringLiteral("iso9660"),
         {},
         DriveCdRom},
        {root + QStringLiteral("/nas"),
         QStringLiteral("//nas/docs"),
         QStringLiteral("anni"),
         QStringLiteral(" "),
         QStringLiteral("cifs"),
         {},
         DriveRemote},
    };
    setVolumeProvider([vols] { return vols; });
    // The name lies below "//nas/docs/anni"; "anni" is cut off and "2020/f.pdf" joined to the
    // mount point.
    EXPECT_EQ(resolvePath(QStringLiteral("//nas/docs/anni/2020/f.pdf")),
              root + QStringLiteral("/nas/2020/f.pdf"));
    EXPECT_EQ(resolvePath(QStringLiteral("//nas/docs/anni")), root + QStringLiteral("/nas"));
    EXPECT_EQ(resolvePath(QStringLiteral("//ufficio1/pubblica/x")),
              root + QStringLiteral("/pub/x"));
    int code = 0;
    EXPECT_EQ(resolvePath(QStringLiteral("//nas/docs/altro/f.pdf"), &code), QString());
    EXPECT_EQ(code, 53) << "only the share's subfolder anni is mounted";
    // code still holds 53 from the call before, so this also shows that resolvePath sets it back
    // to 0 for a local path.
    EXPECT_EQ(resolvePath(QStringLiteral("/etc/x"), &code), QStringLiteral("/etc/x"));
    EXPECT_EQ(code, 0);

    EXPECT_EQ(driveTypeOfUnit(root + QStringLiteral("/cd")), DriveCdRom);
    // A final slash does not matter, but a folder below the mount point, two lines on, is not the
    // root of a unit.
    EXPECT_EQ(driveTypeOfUnit(root + QStringLiteral("/cd/")), DriveCdRom);
    EXPECT_EQ(driveTypeOfUnit(QStringLiteral("/")), DriveFixed);
    EXPECT_EQ(driveTypeOfUnit(root + QStringLiteral("/cd/sub")), DriveNoRootDir);
    // A folder inside the share counts as remote too, because it is enough that the name resolves.
    EXPECT_EQ(driveTypeOfUnit(QStringLiteral("//nas/docs/anni")), DriveRemote);
    EXPECT_EQ(driveTypeOfUnit(QStringLiteral("//ufficio1/Pubblica")), DriveRemote);
    EXPECT_EQ(driveTypeOfUnit(QStringLiteral("//other/share")), DriveNoRootDir);
    EXPECT_EQ(volumesOfType(DriveCdRom).size(), 1);
}

// The host name has a domain and a first part of 22 characters, so the full, the short and the cut
// form all differ.
TEST_F(SystemTest, ThisComputerIsKnownByItsNameWithoutDomainAndCut)
{
    writeFile(root + QStringLiteral("/smb.conf"),
              QStringLiteral("[Pubblica]\npath=%1/pub\n").arg(root).toUtf8());
    setShareSources({root + QStringLiteral("/none"), root + QStringLiteral("/smb.conf")});
    setComputerName(QStringLiteral("postazione-contabilita.ufficio.example"));
    // The first 15 characters of "postazione-contabilita" are the ten of "postazione", the hyphen
    // and "cont".
    EXPECT_EQ(shortComputerName(), QStringLiteral("postazione-cont"));
    // Each form of the name reaches this computer's shares; another host does not.
    for (const char *host :
         {"postazione-contabilita.ufficio.example", "POSTAZIONE-CONTABILITA", "postazione-cont"})
        EXPECT_EQ(resolvePath(QStringLiteral("//%1/pubblica/x").arg(QLatin1String(host))),
                  root + QStringLiteral("/pub/x"))
            << host;
    // Cut shorter or longer than 15 characters, the name is not accepted: "postazione" has 10 and
    // "postazione-conta" 16. An empty host does not match either.
    for (const char *host : {"postazione", "postazione-conta", ""})
        EXPECT_FALSE(isThisComputer(QString::fromLatin1(host))) << host;
}

// Each section of the file covers one rule of reading shares. The path in [global] does not count;
// [homes], [printers], Stampa as a printer, Spenta as unavailable and Utente with its %U are left
// out, and SenzaPercorso has no path to share. Scanner gives its folder as "directory", and Lunga
// continues its path on the next line after a backslash, giving "/srv/una/due".
TEST_F(SystemTest, SharesFromSmbConfAndUserShares)
{
    writeFile(root + QStringLiteral("/smb.conf"),
              "# comment\n"
              "[global]\n"
              "   workgroup = UFFICIO\n"
              "   path = /should/not/count\n"
              "[homes]\n   browseable = no\n"
              "[printers]\n   path = /var/spool/samba\n   printable = yes\n"
              "; a share\n"
              "[Documenti]\n"
              "   comment = archivio\n"
              "   path = /srv/documenti/\n"
              "[Scanner]\n   directory = /srv/scan\n"
              "[Stampa]\n   path = /srv/stampa\n   print ok = Yes\n"
              "[Spenta]\n   path = /srv/spenta\n   available = no\n"
              "[Utente]\n   path = /home/%U\n"
              "[Lunga]\n   path = /srv/una\\\n/due\n"
              "[SenzaPercorso]\n   read only = no\n");
    const QString us = root + QStringLiteral("/usershares");
    writeFile(us + QStringLiteral("/pubblica"),
              "#VERSION "
              "2\npath=/home/anna/"
              "Pubblica\ncomment=\nusershare_acl=S-1-1-0:R\nguest_ok=n\nsharename=Pubblica\n");
    // Differs from the Documenti of smb.conf only in case, so it is a duplicate and its path does
    // not appear in the result.
    writeFile(us + QStringLiteral("/documenti"),
              "#VERSION 2\npath=/elsewhere\nsharename=documenti\n");
    // Without a sharename line the share takes the name of its file.
    writeFile(us + QStringLiteral("/vecchia"), "path=/home/anna/vecchia\n");

    const QList<Share> shares = readShares({us, root + QStringLiteral("/smb.conf")});
    QStringList got;
    for (const Share &s : shares)
        got << s.name + QLatin1Char('=') + s.path;
    // Shares of smb.conf come first in file order, not sorted, then the user shares by name. The
    // final slash of "/srv/documenti/" is gone.
    EXPECT_EQ(
        got, (QStringList{QStringLiteral("Documenti=/srv/documenti"),
                          QStringLiteral("Scanner=/srv/scan"), QStringLiteral("Lunga=/srv/una/due"),
                          QStringLiteral("Pubblica=/home/anna/Pubblica"),
                          QStringLiteral("vecchia=/home/anna/vecchia")}));

    EXPECT_EQ(shareHolding(shares, QStringLiteral("/srv/documenti/a/b.pdf"))->name,
              QStringLiteral("Documenti"));
    // The shared folder itself counts as held by the share. The result points into the list passed
    // in, so it is valid only as long as that list is kept unchanged.
    EXPECT_EQ(shareHolding(shares, QStringLiteral("/srv/documenti")), &shares[0]);
    // The same beginning is not enough; the next character must be a separator.
    EXPECT_EQ(shareHolding(shares, QStringLiteral("/srv/documentiX/a")), nullptr);
    // Missing sources give an empty list, not a failure.
    EXPECT_TRUE(readShares({root + QStringLiteral("/none"), root + QStringLiteral("/none.conf")})
                    .isEmpty());

    setComputerName(QStringLiteral("SERVER-UFFICIO"));
    EXPECT_EQ(computerName(), QStringLiteral("SERVER-UFFICIO"));
    setComputerName({});
    // The real host name differs from machine to machine, so only its presence can be checked
    // after the reset.
    EXPECT_FALSE(computerName().isEmpty());
}

} // namespace
