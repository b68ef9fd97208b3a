// The desktop session ending: velmora32, started as a user starts it, holding its archive and its
// private work folder, is sent SIGTERM and closes as its exit command does, without the question.
#include "common/Impostazioni.h"
#include "database/CartellaPrivata.h"
#include "database/MainDb.h"
#include "platform/db/Db.h"
#include "platform/db/TextCompare.h"
#include "platform/registry/Registry.h"
#include "tests/support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace
{

QString cartellaDati()
{
    return qEnvironmentVariable("VELMORA_DATA_HOME") + QStringLiteral("/DATABASE");
}

// The private work folders ("run-<pid>-...") in the work folder; with `conAppo`, only those that
// hold the work database, made when the archive has been opened.
QStringList cartellePrivate(bool conAppo)
{
    QStringList trovate;
    QDirIterator it(cartellaDati(), {QStringLiteral("run-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString cartella = it.next();
        if (!conAppo || !QDir(cartella)
                             .entryList({QStringLiteral("APPO.MDB")}, QDir::Files, QDir::NoSort)
                             .isEmpty())
            trovate << cartella;
    }
    return trovate;
}

// SQLite's integrity check of the archive, with the archive's own text collation.
QString integrita(const QString &file)
{
    sqlite3 *db = nullptr;
    QString esito = QStringLiteral("cannot open");
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        db::detail::registerTextFunctions(db);
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            esito = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
        else
            esito = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return esito;
}

} // namespace

TEST(FineSessione, SigtermClosesTheProgramAsItsExitCommandDoesWithoutTheQuestion)
{
    Generiche::CaricaOpzioni();
    // Two recent documents from an earlier run; the exit path writes every place of the list.
    ASSERT_TRUE(
        registry::saveSetting(QStringLiteral("MRU"), QStringLiteral("0"), QStringLiteral("41")));
    ASSERT_TRUE(
        registry::saveSetting(QStringLiteral("MRU"), QStringLiteral("1"), QStringLiteral("42")));
    ASSERT_FALSE(registry::settingExists(QStringLiteral("MRU"), QStringLiteral("10")));

    QProcess programma;
    programma.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    programma.start(QDir(velmora::test::programDir()).filePath(QStringLiteral("velmora32")), {});
    ASSERT_TRUE(programma.waitForStarted(30000)) << programma.errorString().toStdString();

    // Its archive is open and its private work folder made.
    QDeadlineTimer limite(120000);
    while (cartellePrivate(true).isEmpty() && !limite.hasExpired() &&
           programma.state() == QProcess::Running)
        QThread::msleep(50);
    ASSERT_EQ(programma.state(), QProcess::Running) << "ended with " << programma.exitCode();
    ASSERT_EQ(cartellePrivate(true).size(), 1);
    const QString archivio = cartellaDati() + QStringLiteral("/velmora32.mdb");
    ASSERT_TRUE(QFile::exists(archivio));

    programma.terminate();
    if (!programma.waitForFinished(60000)) {
        programma.kill();
        programma.waitForFinished(30000);
        FAIL() << "still running after SIGTERM";
    }
    EXPECT_EQ(programma.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(programma.exitCode(), 0);

    // The recent documents saved, the private work folder gone, the archive closed and whole.
    EXPECT_EQ(registry::getSetting(QStringLiteral("MRU"), QStringLiteral("0")),
              QStringLiteral("41"));
    EXPECT_EQ(registry::getSetting(QStringLiteral("MRU"), QStringLiteral("1")),
              QStringLiteral("42"));
    EXPECT_EQ(registry::getSetting(QStringLiteral("MRU"), QStringLiteral("10")),
              QStringLiteral("0"));
    EXPECT_EQ(cartellePrivate(false), QStringList());
    EXPECT_FALSE(QFile::exists(archivio + QStringLiteral("-journal")));
    EXPECT_EQ(integrita(archivio), QStringLiteral("ok"));
    // It opens again through the program's own opening.
    MainDb::CartellaDati = cartellaDati();
    MainDb::CartellaAppo = cartellaDati();
    EXPECT_TRUE(MainDb::ApriDatabase());
    MainDb::ChiudiDatabase();
    MainDb::RimuoviCartellaPrivata();
    db::DBEngine::Workspaces(0).Close();
}
