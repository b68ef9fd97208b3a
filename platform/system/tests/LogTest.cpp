// The program's log: one line a message, rotation, the folder made when missing.
#include "platform/system/Log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

QStringList lines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class LogTest : public ::testing::Test
{
protected:
    QTemporaryDir tmp;
    QString folder() const { return tmp.filePath(QStringLiteral("logs/inner")); }
    QString file(const QString &name) const { return QDir(folder()).filePath(name); }
    void TearDown() override { velmora::log::uninstall(); }
};

TEST_F(LogTest, AMessageIsOneLineWithLevelAndCategoryEvenWhenItHoldsLineBreaks)
{
    // The folder does not exist yet: installing makes it.
    ASSERT_FALSE(QDir(folder()).exists());
    ASSERT_TRUE(velmora::log::install(folder(), QStringLiteral("prova")));
    EXPECT_EQ(velmora::log::path(), file(QStringLiteral("prova.log")));
    qCInfo(lcSystem) << "first\nsecond\r\nthird";
    const QStringList scritte = lines(file(QStringLiteral("prova.log")));
    ASSERT_EQ(scritte.size(), 2); // the start line and the message
    EXPECT_TRUE(scritte[0].contains(QLatin1String("prova started")));
    EXPECT_TRUE(scritte[1].contains(QLatin1String(" I velmora.system: ")));
    EXPECT_TRUE(scritte[1].endsWith(QLatin1String("first\\nsecond\\r\\nthird")));
}

TEST_F(LogTest, RotationKeepsTheNewestLinesInTheGivenNumberOfFiles)
{
    ASSERT_TRUE(velmora::log::install(folder(), QStringLiteral("prova"), {200, 2}));
    for (int i = 0; i < 40; ++i)
        qCInfo(lcSystem).noquote() << "line" << i;
    const QStringList files =
        QDir(folder()).entryList({QStringLiteral("prova*.log")}, QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{QStringLiteral("prova.1.log"), QStringLiteral("prova.2.log"),
                                  QStringLiteral("prova.log")}));
    EXPECT_TRUE(lines(file(QStringLiteral("prova.log"))).last().endsWith(QLatin1String("line 39")));
    // Each file was rotated once it had reached the limit: none holds much more than it.
    for (const QString &f : files)
        EXPECT_LT(QFile(file(f)).size(), 300) << f.toStdString();
}

TEST_F(LogTest, AFolderThatCannotBeMadeLeavesTheProgramWithoutALog)
{
    QFile blocco(tmp.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocco.open(QIODevice::WriteOnly));
    blocco.close();
    EXPECT_FALSE(
        velmora::log::install(tmp.filePath(QStringLiteral("file/sub")), QStringLiteral("prova")));
    EXPECT_TRUE(velmora::log::path().isEmpty());
    qCInfo(lcSystem) << "goes nowhere"; // and does not crash
}

} // namespace
