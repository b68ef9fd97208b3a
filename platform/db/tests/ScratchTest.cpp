// The scratch main file of a workspace, and so the super-journal of a commit over several files,
// lives beside the archive; a killed program's leftovers go at the next opening once it is gone.
// SQLite's alone (the scratch file of an SQLite connection): these tests run once, on the folder
// engine.
#include "platform/db/tests/DbFixture.h"

#include <QDir>

#include <sqlite3.h>

#include <csignal>
#include <fcntl.h>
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
        EXPECT_FALSE(
            files.join(QLatin1Char(' ')).contains(QStringLiteral("scratch-%1-").arg(dead)));
        EXPECT_TRUE(files.join(QLatin1Char(' ')).contains(QStringLiteral("scratch-%1-").arg(live)));
        d.Close();
        ws.Close();
    }
    kill(live, SIGKILL);
    waitpid(live, &status, 0);
    // A program killed between making its scratch file and naming it left "new-" files: the one
    // whose lock is free goes; one still locked (its owner about to rename it) stays.
    const QString journal = path(QStringLiteral(".velmora-journal"));
    QFile dropped(journal + QStringLiteral("/new-%1-aBcDeF").arg(dead));
    ASSERT_TRUE(dropped.open(QIODevice::WriteOnly));
    dropped.close();
    const int held =
        ::open(QFile::encodeName(journal + QStringLiteral("/new-1-hElDxx")).constData(),
               O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_len = 1;
    ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &fl), 0);
    {
        Workspace ws = DBEngine::CreateWorkspace();
        Database d = ws.OpenDatabase(a);
        EXPECT_EQ(scratchFiles(dir_.path()).size(), 1); // ours only
        EXPECT_EQ(QDir(journal).entryList({QStringLiteral("new-*")}, QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("new-1-hElDxx")});
        d.Close();
        ws.Close();
    }
    EXPECT_TRUE(scratchFiles(dir_.path()).isEmpty());
    ::close(held);
    QFile::remove(journal + QStringLiteral("/new-1-hElDxx"));
}

// --- A power cut in the middle of a commit over two files ---

namespace
{

// A file-system layer over the default one that kills the process at the first sync of the
// main archive file once armed: the moment the first file of a commit is written in place.
sqlite3_vfs *realVfs = nullptr;
sqlite3_vfs shimVfs;
sqlite3_io_methods shimMethods;
const sqlite3_io_methods *realMethods = nullptr;
bool armed = false;

int shimSync(sqlite3_file *f, int flags)
{
    if (armed)
        ::raise(SIGKILL);
    return realMethods->xSync(f, flags);
}

int shimOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    const int rc = realVfs->xOpen(realVfs, name, f, flags, outFlags);
    if (rc == SQLITE_OK && name && (flags & SQLITE_OPEN_MAIN_DB) &&
        QByteArray(name).endsWith("/a.mdb") && f->pMethods) {
        realMethods = f->pMethods;
        shimMethods = *realMethods;
        shimMethods.xSync = shimSync;
        f->pMethods = &shimMethods;
    }
    return rc;
}

void installShim()
{
    realVfs = sqlite3_vfs_find(nullptr);
    shimVfs = *realVfs;
    shimVfs.zName = "velmora-powercut";
    shimVfs.xOpen = shimOpen;
    sqlite3_vfs_register(&shimVfs, 1);
}

} // namespace

TEST_F(ScratchTest, CommitCutAtTheArchiveSyncIsInBothFilesOrInNone)
{
    // Once with both files flushed, once with the second a scratch file that is not: the
    // archive's flush and the super-journal still keep the commit whole.
    for (const bool scratch : {false, true}) {
        SCOPED_TRACE(scratch ? "second file scratch" : "both flushed");
        const QString name = scratch ? QStringLiteral("r1") : QStringLiteral("r0");
        const QString round = path(name);
        ASSERT_TRUE(QDir().mkpath(round));
        const QString a =
            makeDatabase(name + QStringLiteral("/a.mdb"), {"CREATE TABLE T (N INTEGER)"});
        const QString b =
            makeDatabase(name + QStringLiteral("/b.mdb"), {"CREATE TABLE U (N INTEGER)"});
        const QString tmp = round + QStringLiteral("/tmp");
        ASSERT_TRUE(QDir().mkpath(tmp));

        const pid_t pid = fork();
        if (pid == 0) {
            qputenv("TMPDIR", QFile::encodeName(tmp));
            installShim();
            try {
                auto *ws = new Workspace(DBEngine::CreateWorkspace());
                Database da = ws->OpenDatabase(a);
                Database db_ = ws->OpenDatabase(b);
                if (scratch)
                    db_.setScratch();
                ws->BeginTrans();
                da.Execute(QStringLiteral("INSERT INTO T VALUES (1)"), dbFailOnError);
                db_.Execute(QStringLiteral("INSERT INTO U VALUES (1)"), dbFailOnError);
                armed = true;
                ws->CommitTrans();
            } catch (...) {
            }
            _exit(3); // not reached when the cut came
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        QDir(tmp).removeRecursively(); // as a reboot empties the temporary folder

        Workspace ws = DBEngine::CreateWorkspace();
        Database da = ws.OpenDatabase(a);
        Database db_ = ws.OpenDatabase(b);
        const int inA =
            da.OpenRecordset(QStringLiteral("SELECT count(*) FROM T")).Fields(0).Value().toInt();
        const int inB =
            db_.OpenRecordset(QStringLiteral("SELECT count(*) FROM U")).Fields(0).Value().toInt();
        EXPECT_EQ(inA, inB);
        db_.Close();
        da.Close();
        ws.Close();
        // The dead child's scratch file and super-journal went once its journals were rolled
        // back.
        const QStringList left =
            QDir(round + QStringLiteral("/.velmora-journal")).entryList(QDir::Files | QDir::Hidden);
        EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString() << " / "
                                    << QDir(round)
                                           .entryList(QDir::Files | QDir::Hidden)
                                           .join(QLatin1Char(' '))
                                           .toStdString();
    }
}
