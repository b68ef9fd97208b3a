// The main of every test program: one QApplication for the whole run, and for every test a
// private data root and settings folder, so nothing reads or writes the developer's own files.
#include "tests/support/TestSupport.h"

#include "tests/support/PgCluster.h"

#include "platform/system/Shares.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    }
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        velmora::test::resetBetweenTests();
        dir_.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    ::testing::UnitTest::GetInstance()->listeners().Append(new PrivateFolders);
    velmora::test::installTestSupport();
    const int rc = RUN_ALL_TESTS();
    velmora::test::stopPgServer();
    return rc;
}
