// Shared set-up of the database layer's tests: a private folder of database files, a short lock
// wait, and a clean default workspace after every test.
//
// The fixture runs each test on both engines (TEST_P, and DB_ON_BOTH_ENGINES(Fixture) once per
// fixture): on SQLite the files are files; on the server each test gets a database of its own in
// the test program's private cluster, and path() gives a server link in the folder, so a test
// names its files the same way on both. A test that is SQLite's alone (a file's bytes, the scratch
// file) starts with FOLDER_ENGINE_ONLY(why).
#pragma once

#include "platform/db/Db.h"
#include "platform/db/PgDialect.h"
#include "platform/db/Servers.h"
#include "tests/support/PgCluster.h"
#include "tests/support/ServerDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

enum class DbEngine { Folder, Server };

class DbTest : public ::testing::TestWithParam<DbEngine>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        db::DBEngine::setBusyTimeout(150);
        if (onServer()) {
            QString whyNot;
            const velmora::test::PgServer *pg = velmora::test::pgServer(&whyNot);
            if (!pg)
                VELMORA_SERVER_MISSING(whyNot);
            static int serial = 0;
            server_ = QStringLiteral("PGSQL;HOST=%1;PORT=%2;DATABASE=vmtest_%3;USER=%4")
                          .arg(pg->socketDir)
                          .arg(pg->port)
                          .arg(++serial)
                          .arg(pg->user);
            velmora::test::prepareServerDatabase(server_);
        }
    }
    void TearDown() override
    {
        db::DBEngine::Workspaces(0).Close();
        db::DBEngine::setBusyTimeout(1500);
    }

    // A test of one engine alone (TEST_F) runs on SQLite.
    bool onServer() const
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        return info && info->value_param() && GetParam() == DbEngine::Server;
    }

    // A database file of the test: on the server, a link to the test's database (written when
    // missing), whose schema is made by CreateDatabase as a file is.
    QString path(const QString &name) const
    {
        const QString p = dir_.filePath(name);
        const QFileInfo fi(p);
        if (onServer() && name.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive) &&
            fi.dir().exists() &&
            fi.dir().entryList({fi.fileName()}, QDir::Files | QDir::CaseSensitive).isEmpty() &&
            fi.dir().entryList({fi.fileName()}, QDir::Files).isEmpty())
            db::WriteServerLink(p, server_);
        return p;
    }

    // A new database file with the given statements run on it, closed again.
    QString makeDatabase(const QString &name, const QStringList &statements)
    {
        const QString p = path(name);
        db::Workspace ws = db::DBEngine::CreateWorkspace();
        db::Database d = ws.CreateDatabase(p);
        for (const QString &s : statements)
            d.Execute(s, db::dbFailOnError);
        d.Close();
        ws.Close();
        return p;
    }

    QTemporaryDir dir_;
    QString server_; // the test's server database (without FILE) on the server engine
};

inline std::string engineName(const ::testing::TestParamInfo<DbEngine> &info)
{
    return info.param == DbEngine::Server ? "Server" : "Folder";
}

#define DB_ON_BOTH_ENGINES(Fixture)                                                                \
    INSTANTIATE_TEST_SUITE_P(Engines, Fixture,                                                     \
                             ::testing::Values(DbEngine::Folder, DbEngine::Server), engineName)

// The running test is about what only SQLite's files have.
#define FOLDER_ENGINE_ONLY(why)                                                                    \
    if (onServer())                                                                                \
    GTEST_SKIP() << "SQLite's alone: " why

// The running test writes statements only the server dialect turns into the server's (Like,
// True): on the server it waits for that dialect.
#define SERVER_NEEDS_DIALECT()                                                                     \
    if (onServer() &&                                                                              \
        db::detail::pgStatement(QStringLiteral("SELECT True")) == QStringLiteral("SELECT True"))   \
    GTEST_SKIP() << "the server dialect is not built yet"

// The error number a call throws, 0 when it throws nothing.
inline int errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const db::Error &e) {
        return e.Number();
    }
    return 0;
}

// The lines the program logs while it lives, each as "category: text".
struct LoggedLines {
    QStringList lines;
    LoggedLines()
    {
        current() = this;
        previous_ = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &context, const QString &text) {
                current()->lines << QString::fromLatin1(context.category ? context.category : "") +
                                        QStringLiteral(": ") + text;
            });
    }
    ~LoggedLines()
    {
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    LoggedLines(const LoggedLines &) = delete;
    LoggedLines &operator=(const LoggedLines &) = delete;

private:
    static LoggedLines *&current()
    {
        static LoggedLines *logged = nullptr;
        return logged;
    }
    QtMessageHandler previous_ = nullptr;
};
