// The two programs start: Vistoro starts and ends with 0, velmora32 stays up with its main window
// until it is told to end.
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

namespace
{
QString program(const char *name)
{
    return QDir(velmora::test::programDir()).filePath(QString::fromLatin1(name));
}
} // namespace

TEST(Programs, VistoroStartsAndEndsWithZero)
{
    QProcess p;
    p.start(program("Vistoro"), {});
    ASSERT_TRUE(p.waitForStarted(30000)) << p.errorString().toStdString();
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
}

TEST(Programs, Velmora32KeepsRunningUntilTerminated)
{
    QProcess p;
    p.start(program("velmora32"), {});
    ASSERT_TRUE(p.waitForStarted(30000)) << p.errorString().toStdString();
    // Still running after a while: it did not crash or end on its own.
    EXPECT_FALSE(p.waitForFinished(3000))
        << "ended with " << p.exitCode() << ": " << p.readAllStandardError().toStdString();
    p.terminate();
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(30000);
    }
}
