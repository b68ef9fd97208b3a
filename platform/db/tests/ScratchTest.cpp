// The scratch main file of a workspace, and so the super-journal of a commit over several files,
// lives beside the archive; a killed program's leftovers go at the next opening once it is gone.
#include "platform/db/tests/DbFixture.h"

#include <QDir>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace db;

namespace
{

QStringList scratchFiles(const QString &archiveFolder)
{
    return QDir(archiveFolder + QStringLiteral("/.velmora-journal"))
        .entryList({QStringLiteral("scratch-*")}, QDir::Files | QDir::Hidden);
}

// A child that opens the archive in a workspace of its own, tells the parent, then either
// ends without closing anything or waits to be killed.
pid_t openInChild(const QString &archive, bool stay)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(fds[0]);
        try {
            // Never destroyed: nothing closes before the child ends.
            auto *ws = new Workspace(DBEngine::CreateWorkspace());
            new Database(ws->OpenDatabase(archive));
            const char ok = 1;
            (void)!write(fds[1], &ok, 1);
        } catch (...) {
            _exit(2);
        }
        if (stay)
            for (;;)
                pause();
        _exit(0);
    }
    ::close(fds[1]);
    char ok = 0;
    (void)!read(fds[0], &ok, 1);
    ::close(fds[0]);
    return ok == 1 ? pid : -1;
}

} // namespace

class ScratchTest : public DbTest
{
};

TEST_F(ScratchTest, LiesInTheArchiveFolderAndGoesAtClose)
{
    const QString a = makeDatabase(QStringLiteral("a.mdb"), {"CREATE TABLE T (N INTEGER)"});
    const QString b = makeDatabase(QStringLiteral("b.mdb"), {"CREATE TABLE U (N INTEGER)"});
    ASSERT_TRUE(scratchFiles(dir_.path()).isEmpty());
    {
        Workspace ws = DBEngine::CreateWorkspace();
        Database da = ws.OpenDatabase(a);
        Database db_ = ws.OpenDatabase(b);
        EXPECT_EQ(scratchFiles(dir_.path()).size(), 1);
        // A transaction over both files commits through it.
        ws.BeginTrans();
        da.Execute(QStringLiteral("INSERT INTO T VALUES (1)"), dbFailOnError);
        db_.Execute(QStringLiteral("INSERT INTO U VALUES (1)"), dbFailOnError);
        ws.CommitTrans();
        db_.Close();
        da.Close();
        ws.Close();
    }
    EXPECT_TRUE(scratchFiles(dir_.path()).isEmpty());
    EXPECT_TRUE(QDir(path(QStringLiteral(".velmora-journal")))
                    .entryList(QDir::Files | QDir::Hidden)
                    .isEmpty());
}

TEST_F(ScratchTest, LeftoversGoOnceTheirOwnerIsGone)
{
    const QString a = makeDatabase(QStringLiteral("a.mdb"), {"CREATE TABLE T (N INTEGER)"});

    const pid_t dead = openInChild(a, false);
    ASSERT_GT(dead, 0);
    int status = 0;
    waitpid(dead, &status, 0);
    ASSERT_EQ(scratchFiles(dir_.path()).size(), 1); // left behind: _exit closed nothing

    const pid_t live = openInChild(a, true);
    ASSERT_GT(live, 0);
    {
        // The next opening removes the dead child's file and keeps the live child's.
        Workspace ws = DBEngine::CreateWorkspace();
        Database d = ws.OpenDatabase(a);
        const QStringList files = scratchFiles(dir_.path());
        EXPECT_EQ(files.size(), 2); // the live child's and ours
        EXPECT_FALSE(files.join(QLatin1Char(' '))
                         .contains(QStringLiteral("scratch-%1-").arg(dead)));
        EXPECT_TRUE(files.join(QLatin1Char(' '))
                        .contains(QStringLiteral("scratch-%1-").arg(live)));
        d.Close();
        ws.Close();
    }
    kill(live, SIGKILL);
    waitpid(live, &status, 0);
    {
        Workspace ws = DBEngine::CreateWorkspace();
        Database d = ws.OpenDatabase(a);
        EXPECT_EQ(scratchFiles(dir_.path()).size(), 1); // ours only
        d.Close();
        ws.Close();
    }
    EXPECT_TRUE(scratchFiles(dir_.path()).isEmpty());
}
