// The handshake values read from the settings store, and the bus's service file.
#include "platform/automation/VistoroBus.h"
#include "platform/registry/Registry.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace automation;

TEST(Handshake, ReadFromTheSettingsStoreWithTheDefaultForAnythingElse)
{
    // Has to come before the loop, as it relies on no handshake value being stored yet.
    EXPECT_EQ(handshake(), kDefaultHandshake);
    // The rows try blanks around numbers, both ends of the 32-bit range, too few fields, a field
    // that is no number, and empty text. The lowest value is written as -2147483647 - 1 because
    // 2147483648 does not fit an int before the minus applies.
    const struct {
        const char *value;
        Handshake expected;
    } cases[] = {
        {"1, -2, 3,4", {1, -2, 3, 4}},
        {"2147483647,-2147483648,0,7", {2147483647, -2147483647 - 1, 0, 7}},
        {"1,2,3", kDefaultHandshake},
        {"1,2,3,x", kDefaultHandshake},
        {"", kDefaultHandshake},
    };
    for (const auto &c : cases) {
        registry::saveSetting(QString::fromLatin1(kHandshakeSection),
                              QString::fromLatin1(kHandshakeValue), QString::fromLatin1(c.value));
        EXPECT_EQ(handshake(), c.expected) << c.value;
    }
}

TEST(ServiceFile, NamesTheProgramWithEmbedding)
{
    // The fresh folder has no dbus-1/services inside, so this also exercises the creation of the
    // missing folders.
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    ASSERT_TRUE(writeServiceFile(QStringLiteral("/opt/velmora/Vistoro")));
    QFile f(serviceFilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QStringLiteral("[D-BUS Service]\nName=Vistoro.Document\n"
                             "Exec=\"/opt/velmora/Vistoro\" /Embedding\n"));
    qunsetenv("XDG_DATA_HOME");
}
