// The main of every test program: one application object (the programs' own) for the whole run,
// and for every test a private data root and settings folder, so nothing reads or writes the
// developer's own files; the program's log is written into that data root.
#include "tests/support/TestSupport.h"

#include "tests/support/PgCluster.h"

#include "platform/system/Log.h"
#include "platform/system/Shares.h"
#include "platform/ui/Application.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace
{

class PrivateFolders : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo &) override
    {
        dir_ = std::make_unique<QTemporaryDir>();
        const QString data = dir_->filePath(QStringLiteral("data"));
        const QString config = dir_->filePath(QStringLiteral("config"));
        qputenv("VELMORA_DATA_HOME", data.toUtf8());
        qputenv("VELMORA_CONFIG_HOME", config.toUtf8());
        // Programs a test starts (the viewer's registration) write their desktop files here too.
        qputenv("XDG_DATA_HOME", dir_->filePath(QStringLiteral("xdg-data")).toUtf8());
        // This computer's shares: none, unless the test declares its own.
        velmora::system::setShareSources({dir_->filePath(QStringLiteral("usershares")),
                                          dir_->filePath(QStringLiteral("smb.conf"))});
        velmora::test::resetBetweenTests();
        // The program's log, as velmora32 writes it, in the test's own data root.
        velmora::log::install(data, QLatin1String(velmora::log::kVelmora32));
    }
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        velmora::test::resetBetweenTests();
        velmora::log::uninstall();
        dir_.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

// The desktop's opener and its table of default programs, as the tests see them: stand-ins first
// on PATH, so a test that opens an outside file never starts a real program of this computer (a
// text editor, a viewer). The opener writes what it was given to $VELMORA_TEST_OPENED when that is
// set; every type's default program is a desktop entry that does not exist, so the program falls
// back to the opener. A test of the desktop itself sets VELMORA_TEST_REAL_DESKTOP=1 and gets the
// real ones.
void installDesktopStandIns(const QString &folder)
{
    const struct {
        const char *name;
        const char *body;
    } scripts[] = {
        {"xdg-open",
         "if [ \"$VELMORA_TEST_REAL_DESKTOP\" = 1 ]; then exec /usr/bin/xdg-open \"$@\"; fi\n"
         "if [ -n \"$VELMORA_TEST_OPENED\" ]; then printf '%s\\n' \"$*\" >> "
         "\"$VELMORA_TEST_OPENED\"; fi\nexit 0\n"},
        {"xdg-mime",
         "if [ \"$VELMORA_TEST_REAL_DESKTOP\" = 1 ]; then exec /usr/bin/xdg-mime \"$@\"; fi\n"
         "if [ \"$1\" = query ] && [ \"$2\" = default ]; then echo "
         "velmora-test-opener.desktop; exit 0; fi\nexit 1\n"},
    };
    for (const auto &s : scripts) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(s.name));
        if (!f.open(QIODevice::WriteOnly))
            continue;
        f.write(QByteArray("#!/bin/sh\n") + s.body);
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    qputenv("PATH", QFile::encodeName(folder) + ':' + qgetenv("PATH"));
}

} // namespace

int main(int argc, char **argv)
{
    // Line by line, so a test that hangs and is killed at its time limit leaves what it printed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir desktopStandIns;
    if (desktopStandIns.isValid())
        installDesktopStandIns(desktopStandIns.path());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The scanner system reads no configuration of this machine (a test that scans gives its own):
    // the tests never probe the office's real scanners.
    if (qEnvironmentVariableIsEmpty("SANE_CONFIG_DIR") && desktopStandIns.isValid())
        qputenv("SANE_CONFIG_DIR",
                QFile::encodeName(desktopStandIns.filePath(QStringLiteral("sane"))));
    ::testing::InitGoogleTest(&argc, argv);
    // The programs' own application object, so a test may install their last catch.
    ui::Application app(argc, argv);
    // The programs a test starts are the ones built beside it.
    if (qEnvironmentVariableIsEmpty("VELMORA_PROGRAM_DIR"))
        qputenv("VELMORA_PROGRAM_DIR", QFile::encodeName(QCoreApplication::applicationDirPath()));
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    ::testing::UnitTest::GetInstance()->listeners().Append(new PrivateFolders);
    velmora::test::installTestSupport();
    const int rc = RUN_ALL_TESTS();
    velmora::test::stopPgServer();
    return rc;
}
