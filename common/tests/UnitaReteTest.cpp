// The network mounts of the mount table, keyed by their whole remote names.
#include "common/UnitaRete.h"

#include "platform/system/Volumes.h"

#include <gtest/gtest.h>

// A made-up mount list goes in through the volume provider, so the result does not depend on the
// machine's real mounts.
TEST(UnitaRete, EachShareOnceByItsWholeNameTheFirstMountKept)
{
    namespace sys = velmora::system;
    auto volume = [](const char *mount, const char *unit, const char *sotto, int tipo) {
        sys::Volume v;
        v.mountPoint = QString::fromLatin1(mount);
        v.unit = QString::fromLatin1(unit);
        v.pathInUnit = QString::fromLatin1(sotto);
        v.driveType = tipo;
        return v;
    };
    // The fixed disk is left out, /mnt/b repeats the share of /mnt/a, and /mnt/c mounts a folder
    // inside it, so its key becomes "//nas/archivio/2024".
    const QList<sys::Volume> volumi = {
        volume("/", "/", "", sys::DriveFixed),
        volume("/mnt/a", "//nas/archivio", "", sys::DriveRemote),
        volume("/mnt/b", "//nas/archivio", "", sys::DriveRemote),
        volume("/mnt/c", "//nas/archivio", "2024", sys::DriveRemote),
        volume("/mnt/d", "//server/docs", "", sys::DriveRemote),
    };
    sys::setVolumeProvider([volumi] { return volumi; });
    // A name already in the map keeps its mount: /gia stays and /mnt/d is not taken.
    QMap<QString, QString> elenco{{QStringLiteral("//server/docs"), QStringLiteral("/gia")}};
    MainApi2::ElencoUnitaRete(elenco);
    // Cleared before the comparison, so these mounts do not reach later tests.
    sys::setVolumeProvider({});
    EXPECT_EQ(elenco, (QMap<QString, QString>{
                          {QStringLiteral("//nas/archivio"), QStringLiteral("/mnt/a")},
                          {QStringLiteral("//nas/archivio/2024"), QStringLiteral("/mnt/c")},
                          {QStringLiteral("//server/docs"), QStringLiteral("/gia")}}));
}
