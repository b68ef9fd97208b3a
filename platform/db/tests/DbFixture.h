// Shared set-up of the database layer's tests: a private folder of database files, a short lock
// wait, and a clean default workspace after every test.
#pragma once

#include "platform/db/Db.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

class DbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        db::DBEngine::setBusyTimeout(150);
    }
    void TearDown() override
    {
        db::DBEngine::Workspaces(0).Close();
        db::DBEngine::setBusyTimeout(1500);
    }

    QString path(const QString &name) const { return dir_.filePath(name); }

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
};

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
