// GetExtendedFileInfo over volumes of every kind, declared by the test in temporary folders.
#include "platform/crypt/Velmora32.h"
#include "platform/system/Shares.h"
#include "platform/system/Volumes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

namespace sys = velmora::system;

// Checks how GetExtendedFileInfo splits a path into unit, label, relative path and drive code,
// without touching the machine's real mounts or shares. For each test, SetUp builds a folder tree,
// then puts a fixed volume list, a computer name and a share configuration in place of the
// system's own. The tests call the function on paths below that tree and compare its outputs with
// literals. The replaced sources are reached through free functions rather than the fixture, so
// TearDown has to put them back before another test runs.
class UnitInfoTest : public ::testing::Test
{
protected:
    // Declared per fixture object, so each test gets a fresh folder, which is deleted with its
    // contents when the object goes.
    QTemporaryDir tmp;
    QString root;

    void SetUp() override
    {
        // Links are resolved here because the expected units are built from this text, while the
        // function reports a linked path by its target; a temporary folder reached through a link
        // would otherwise never match.
        root = QDir(tmp.path()).canonicalPath();
        for (const char *d : {"fixed/lettere", "fixed/condivisa/sub", "fixed/condivisaX",
                              "fixed/inner", "whole", "cdrom/VOL1", "usb", "ram", "net", "nfs"})
            ASSERT_TRUE(QDir(root).mkpath(QString::fromLatin1(d)));
        // A path through this link must be reported on the disc it leads to: link/d.tif becomes
        // unit cdrom, relative VOL1/d.tif.
        ASSERT_TRUE(
            QFile::link(root + QStringLiteral("/cdrom/VOL1"), root + QStringLiteral("/link")));
        // The "/" entry catches paths outside the other mounts, and fixed/inner lies inside fixed,
        // so the deepest mount has to win. The third field is the part of a share that is mounted:
        // with "anni", net/2023/g.pdf becomes anni/2023/g.pdf under //nas/archivio. A single blank
        // stands for a volume without a label.
        const QList<sys::Volume> vols = {
            {QStringLiteral("/"),
             QStringLiteral("/"),
             {},
             QStringLiteral(" "),
             QStringLiteral("ext4"),
             QStringLiteral("/dev/vda"),
             sys::DriveFixed},
            vol("fixed", "DATI", "ext4", sys::DriveFixed),
            vol("fixed/inner", "INNER", "vfat", sys::DriveRemovable),
            vol("whole", "BACKUP", "xfs", sys::DriveFixed),
            vol("cdrom", "DISC1", "iso9660", sys::DriveCdRom),
            vol("usb", " ", "vfat", sys::DriveRemovable),
            vol("ram", " ", "tmpfs", sys::DriveRamDisk),
            {root + QStringLiteral("/net"), QStringLiteral("//nas/archivio"),
             QStringLiteral("anni"), QStringLiteral(" "), QStringLiteral("cifs"),
             QStringLiteral("//nas/archivio/anni"), sys::DriveRemote},
            {root + QStringLiteral("/nfs"),
             QStringLiteral("//server/export/home"),
             {},
             QStringLiteral(" "),
             QStringLiteral("nfs4"),
             QStringLiteral("server:/export/home"),
             sys::DriveRemote},
        };
        // The list is captured by value because the provider is called after SetUp has returned
        // and its local is gone.
        sys::setVolumeProvider([vols] { return vols; });
        sys::setComputerName(QStringLiteral("ARCHIVIO"));
        QFile conf(root + QStringLiteral("/smb.conf"));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        // The slash ending the Backup path is deliberate: whole/x.txt must still be found in that
        // share.
        conf.write(
            QStringLiteral(
                "[global]\n   workgroup = UFFICIO\n[Documenti]\n   path = %1/fixed/condivisa\n"
                "[Backup]\n   path = %1/whole/\n")
                .arg(root)
                .toUtf8());
        // Closing writes out the buffered text, so the share lookup finds the whole configuration.
        conf.close();
        sys::setShareSources(
            {root + QStringLiteral("/no-usershares"), root + QStringLiteral("/smb.conf")});
    }

    // GoogleTest runs this even when an assertion in SetUp fails, so a half-made set of
    // replacements is cleared too.
    void TearDown() override
    {
        sys::setVolumeProvider({});
        sys::setComputerName({});
        sys::resetShareSources();
    }

    // Builds a local volume, whose root is its own mount point and which has no mounted subfolder.
    sys::Volume vol(const char *dir, const char *label, const char *fs, int type) const
    {
        const QString mp = root + QLatin1Char('/') + QString::fromLatin1(dir);
        return {mp,
                mp,
                {},
                QString::fromLatin1(label),
                QString::fromLatin1(fs),
                QStringLiteral("/dev/x"),
                type};
    }
};

TEST_F(UnitInfoTest, UnitLabelRelativePathAndCodeOfEveryKind)
{
    struct Case {
        QString path;
        qint32 code;
        QString unit;
        QString label;
        QString relative;
    };
    const QString r = root;
    const QString rel = r.mid(1); // the temporary folder as seen from "/"
    // Rows come in contrasting pairs: condivisa is a share but condivisaX, which merely begins
    // with the same letters, is not. //archivio/documenti shows that the share takes its
    // configured spelling while the host stays as typed. Unknown shares give 1 with host and share
    // as the unit; blank paths and a host without a share give -1.
    const QList<Case> table = {
        {r + "/fixed/lettere/a.pdf", 3, r + "/fixed", "DATI", "lettere/a.pdf"},
        {r + "/fixed/lettere/../lettere/./a.pdf", 3, r + "/fixed", "DATI", "lettere/a.pdf"},
        {r + "/fixed/condivisa/sub/b.pdf", 3, r + "/fixed", "DATI:Documenti",
         "condivisa/sub/b.pdf"},
        {r + "/fixed/condivisa", 3, r + "/fixed", "DATI:Documenti", "condivisa"},
        {r + "/fixed/condivisaX/c.txt", 3, r + "/fixed", "DATI", "condivisaX/c.txt"},
        {r + "/fixed/inner/d.txt", 2, r + "/fixed/inner", "INNER", "d.txt"},
        {r + "/fixed", 3, r + "/fixed", "DATI", ""},
        {r + "/whole/x.txt", 3, r + "/whole", "BACKUP:Backup", "x.txt"},
        {r + "/cdrom/VOL1/d.tif", 5, r + "/cdrom", "DISC1", "VOL1/d.tif"},
        {r + "/link/d.tif", 5, r + "/cdrom", "DISC1", "VOL1/d.tif"},
        {r + "/usb/e.txt", 2, r + "/usb", " ", "e.txt"},
        {"  " + r + "/usb/e.txt  ", 2, r + "/usb", " ", "e.txt"},
        {r + "/usb/e.txt" + QChar(0) + "rubbish", 2, r + "/usb", " ", "e.txt"},
        {r + "/ram/f", 6, r + "/ram", " ", "f"},
        {r + "/net/2023/g.pdf", 4, "//nas/archivio", " ", "anni/2023/g.pdf"},
        {"//nas/archivio/anni/2023/g.pdf", 4, "//nas/archivio", " ", "anni/2023/g.pdf"},
        {"//NAS/Archivio/anni/x", 4, "//nas/archivio", " ", "anni/x"},
        {r + "/nfs/anna/h.txt", 4, "//server/export/home", " ", "anna/h.txt"},
        {"//server/export/home/anna/h.txt", 4, "//server/export/home", " ", "anna/h.txt"},
        {"//nas/altro/x", 1, "//nas/altro", " ", "x"},
        {"//ARCHIVIO/Documenti/sub/b.pdf", 4, "//ARCHIVIO/Documenti", "DATI:Documenti",
         "sub/b.pdf"},
        {"//archivio/documenti", 4, "//archivio/Documenti", "DATI:Documenti", ""},
        {"//archivio/nessuna/x", 1, "//archivio/nessuna", " ", "x"},
        {r + "/elsewhere/i.txt", 3, "/", " ", rel + "/elsewhere/i.txt"},
        {"", -1, "", "", ""},
        {"   ", -1, "", "", ""},
        {"//solohost", -1, "", "", ""},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.path.toStdString());
        // Unit and label start with text so that the -1 rows prove they are emptied, not just left
        // alone.
        QString unit = QStringLiteral("old"), label = QStringLiteral("old"), description, relative;
        EXPECT_EQ(Velmora32::GetExtendedFileInfo(c.path, unit, label, description, relative),
                  c.code);
        EXPECT_EQ(unit, c.unit);
        EXPECT_EQ(label, c.label);
        EXPECT_EQ(relative, c.relative);
        // What the callers keep of the label of a shared folder: the volume label.
        if (c.label.contains(QLatin1Char(':'))) {
            // "DATI:Documenti" is cut to "DATI".
            EXPECT_EQ(label.section(QLatin1Char(':'), 0, 0),
                      c.label.section(QLatin1Char(':'), 0, 0));
        }
    }
}

TEST_F(UnitInfoTest, NoVolumesMeansNoExamination)
{
    // Takes the place of the list installed by SetUp; an empty list gives -1, even for a folder
    // that exists.
    sys::setVolumeProvider([] { return QList<sys::Volume>(); });
    QString unit, label, description, relative;
    EXPECT_EQ(Velmora32::GetExtendedFileInfo(root + QStringLiteral("/fixed/a"), unit, label,
                                             description, relative),
              -1);
    // Volumes that do not cover the path: no such root.
    const QList<sys::Volume> one = {vol("usb", " ", "vfat", sys::DriveRemovable)};
    // With no "/" entry to fall back on, a path outside usb gives 1, where the table's elsewhere
    // row gave 3.
    sys::setVolumeProvider([one] { return one; });
    EXPECT_EQ(Velmora32::GetExtendedFileInfo(root + QStringLiteral("/fixed/a"), unit, label,
                                             description, relative),
              1);
}

} // namespace
