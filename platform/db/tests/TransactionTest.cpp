// Transactions, locks and opening modes, between two connections of this process and between
// two processes.
#include "platform/db/TextCompare.h"
#include "platform/db/tests/DbFixture.h"

#include <sqlite3.h>

#include <QFile>

#include <cstdio>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

using namespace db;

namespace
{

const QStringList kCounters = {
    QStringLiteral("CREATE TABLE tprogressivi (tipo Text(1) NOT NULL, progressivo LONG)"),
    QStringLiteral("CREATE UNIQUE INDEX PrimaryKey ON tprogressivi (tipo) WITH PRIMARY"),
    QStringLiteral("INSERT INTO tprogressivi VALUES ('T', 999)"),
};

class Transactions : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        file_ = makeDatabase(QStringLiteral("velmora32.mdb"), kCounters);
    }

    // The next code of a counter, as the program takes it: seek, edit, store.
    static int nextCode(Recordset &rs, const char *letter)
    {
        rs.setIndex(QStringLiteral("PrimaryKey"));
        rs.Seek(QStringLiteral("="), letter);
        if (rs.NoMatch()) {
            rs.AddNew();
            rs("tipo") = letter;
            rs("progressivo") = 0;
            rs.Update();
            rs.Seek(QStringLiteral("="), letter);
        }
        rs.Edit();
        const int code = rs("progressivo").Value().toInt() + 1;
        rs("progressivo") = code;
        rs.Update();
        return code;
    }

    static int counter(Database &d, const char *letter)
    {
        Recordset rs =
            d.OpenRecordset(QStringLiteral("SELECT progressivo FROM tprogressivi WHERE tipo = ?"),
                            {QString::fromLatin1(letter)});
        return rs.EOF_() ? -1 : rs("progressivo").Value().toInt();
    }

    QString file_;
};

DB_ON_BOTH_ENGINES(Transactions);

TEST_P(Transactions, NestedRollbackGivesTheCounterBack)
{
    Workspace ws = DBEngine::Workspaces(0);
    Database d = ws.OpenDatabase(file_);
    Recordset rs = d.OpenRecordset(QStringLiteral("tprogressivi"));
    ws.BeginTrans();
    EXPECT_EQ(nextCode(rs, "T"), 1000); // new document types get codes of 1000 or more
    ws.BeginTrans();                    // a service's own transaction inside the caller's
    EXPECT_EQ(nextCode(rs, "T"), 1001);
    EXPECT_EQ(nextCode(rs, "a"), 1); // a new row for a letter
    ws.CommitTrans();
    EXPECT_EQ(ws.TransactionLevel(), 1);
    ws.Rollback(); // the outer rollback undoes what the inner level committed
    EXPECT_EQ(counter(d, "T"), 999);
    EXPECT_EQ(counter(d, "A"), -1);
    EXPECT_EQ(nextCode(rs, "T"), 1000); // the same code again
    // An inner rollback keeps what the outer level did.
    ws.BeginTrans();
    nextCode(rs, "T");
    ws.BeginTrans();
    nextCode(rs, "T");
    ws.Rollback();
    ws.CommitTrans();
    EXPECT_EQ(counter(d, "T"), 1001);
    EXPECT_EQ(errorOf([&] { ws.CommitTrans(); }), err::NoTransaction);
}

TEST_P(Transactions, OneTransactionAcrossAttachedFilesRollsBackAsOne)
{
    const QString thumbs =
        makeDatabase(QStringLiteral("thumb32.mdb"),
                     {QStringLiteral("CREATE TABLE Immagini (CODICE LONG, IMMAGINE LONGBINARY)")});
    const QString work = makeDatabase(QStringLiteral("APPO.MDB"), {});
    Workspace ws = DBEngine::Workspaces(0);
    Database archive = ws.OpenDatabase(file_);
    Database appo = ws.OpenDatabase(work);
    // On SQLite the work file reaches the thumbnails through a link; on a server every file of
    // the archive is a schema of one database, open on the workspace's one session.
    Database images = appo;
    if (onServer())
        images = ws.OpenDatabase(thumbs);
    else
        appo.TableDefs().Append(appo.CreateTableDef(QStringLiteral("Immagini"),
                                                    QStringLiteral(";Database=") + thumbs,
                                                    QStringLiteral("Immagini")));
    Recordset rs = archive.OpenRecordset(QStringLiteral("tprogressivi"));
    for (bool commit : {false, true}) {
        ws.BeginTrans();
        nextCode(rs, "T");
        images.Execute(QStringLiteral("INSERT INTO Immagini (CODICE, IMMAGINE) VALUES (?, ?)"),
                       {1, QByteArray("img")}, dbFailOnError);
        appo.Execute(QStringLiteral("CREATE TABLE Temp1 (coddocumento LONG)"));
        if (commit)
            ws.CommitTrans();
        else
            ws.Rollback();
        // Seen from a connection of its own.
        Workspace other = DBEngine::CreateWorkspace();
        Database a2 = other.OpenDatabase(file_);
        Database t2 = other.OpenDatabase(thumbs);
        EXPECT_EQ(counter(a2, "T"), commit ? 1000 : 999);
        EXPECT_EQ(t2.TableDefs()(QStringLiteral("Immagini")).RecordCount(), commit ? 1 : 0);
        EXPECT_EQ(appo.TableDefs().Exists(QStringLiteral("Temp1")), commit);
        other.Close();
    }
}

TEST_P(Transactions, AWriterMeetsAnotherConnectionsLockWith3260)
{
    Workspace a = DBEngine::Workspaces(0);
    Database da = a.OpenDatabase(file_);
    Recordset ra = da.OpenRecordset(QStringLiteral("tprogressivi"));
    Workspace b = DBEngine::CreateWorkspace();
    Database db2 = b.OpenDatabase(file_);
    Recordset rb = db2.OpenRecordset(QStringLiteral("tprogressivi"));

    a.BeginTrans();
    nextCode(ra, "T"); // holds the file's write lock to the end of the transaction
    EXPECT_EQ(errorOf([&] { nextCode(rb, "T"); }), err::Locked);
    rb.CancelUpdate();
    EXPECT_EQ(errorOf([&] {
                  db2.Execute(QStringLiteral("UPDATE tprogressivi SET progressivo = 0"),
                              dbFailOnError);
              }),
              err::Locked);
    // SQLite locks the whole file; a server locks rows, and another's new row goes in.
    if (!onServer()) {
        EXPECT_EQ(errorOf([&] {
                      rb.AddNew();
                      rb("tipo") = "Z";
                      rb.Update();
                  }),
                  err::CouldNotSave);
        rb.CancelUpdate();
    }
    a.CommitTrans();
    EXPECT_EQ(nextCode(rb, "T"), 1001); // the retry goes through once the lock is gone

    // Optimistic locking: a row changed by another program after Edit read it.
    ra.setIndex(QStringLiteral("PrimaryKey"));
    ra.Seek(QStringLiteral("="), "T");
    ra.Edit();
    ra("progressivo") = 5000;
    nextCode(rb, "T");
    EXPECT_EQ(errorOf([&] { ra.Update(); }), err::DataChanged);
    ra.CancelUpdate();
    EXPECT_EQ(nextCode(ra, "T"), 1003);
    b.Close();
}

TEST_P(Transactions, PessimisticEditHoldsTheLockUntilTheEditEnds)
{
    Workspace a = DBEngine::Workspaces(0);
    Database da = a.OpenDatabase(file_);
    Recordset ra = da.OpenRecordset(QStringLiteral("tprogressivi"), dbOpenTable, 0, dbPessimistic);
    EXPECT_TRUE(ra.LockEdits());
    Workspace b = DBEngine::CreateWorkspace();
    Database db2 = b.OpenDatabase(file_);
    const QString bump = QStringLiteral("UPDATE tprogressivi SET progressivo = progressivo + 1");

    ra.Edit(); // outside any transaction: locked until Update
    EXPECT_EQ(errorOf([&] { db2.Execute(bump, dbFailOnError); }), err::Locked);
    ra("progressivo") = 10;
    ra.Update();
    db2.Execute(bump, dbFailOnError);
    EXPECT_EQ(counter(da, "T"), 11);

    // The edit dialog's way: edit, then save in a transaction, which keeps the lock to its end.
    ra.MoveFirst();
    ra.Edit();
    a.BeginTrans();
    ra("progressivo") = 20;
    ra.Update();
    EXPECT_EQ(errorOf([&] { db2.Execute(bump, dbFailOnError); }), err::Locked);
    a.Rollback();
    db2.Execute(bump, dbFailOnError);
    EXPECT_EQ(counter(da, "T"), 12);

    // Moving away ends a pending edit and frees the lock.
    ra.Edit();
    ra.MoveFirst();
    db2.Execute(bump, dbFailOnError);
    b.Close();
}

TEST_P(Transactions, ExclusiveOpenKeepsOthersOut)
{
    Workspace a = DBEngine::Workspaces(0);
    Workspace b = DBEngine::CreateWorkspace();
    Database shared = a.OpenDatabase(file_);
    EXPECT_EQ(errorOf([&] { b.OpenDatabase(file_, true); }), err::FileInUse);
    shared.Close();
    Database mine = b.OpenDatabase(file_, true);
    EXPECT_TRUE(mine.Exclusive());
    EXPECT_EQ(errorOf([&] { a.OpenDatabase(file_); }), err::CannotOpen);
    mine.Execute(QStringLiteral("UPDATE tprogressivi SET progressivo = 1"));
    mine.Close();
    Database again = a.OpenDatabase(file_);
    EXPECT_EQ(counter(again, "T"), 1);
    again.Close();
    b.Close();
    // The lock file goes with the last user.
    EXPECT_FALSE(QFile::exists(file_ + QStringLiteral("-lock")));
}

TEST_P(Transactions, DenyWriteKeepsOtherWritersOfTheTableOut)
{
    Workspace a = DBEngine::Workspaces(0);
    Database da = a.OpenDatabase(file_);
    Recordset held = da.OpenRecordset(QStringLiteral("tprogressivi"), dbOpenTable, dbDenyWrite);
    Workspace b = DBEngine::CreateWorkspace();
    Database db2 = b.OpenDatabase(file_);
    EXPECT_EQ(errorOf([&] {
                  db2.OpenRecordset(QStringLiteral("tprogressivi"), dbOpenTable, dbDenyWrite);
              }),
              err::TableLocked);
    EXPECT_EQ(errorOf([&] { db2.OpenRecordset(QStringLiteral("tprogressivi")); }),
              err::TableLocked);
    Recordset reader = db2.OpenRecordset(QStringLiteral("tprogressivi"), dbOpenTable, dbReadOnly);
    EXPECT_EQ(reader.RecordCount(), 1);
    held.Close();
    Recordset writer = db2.OpenRecordset(QStringLiteral("tprogressivi"), dbOpenTable, dbDenyWrite);
    EXPECT_FALSE(writer.isNothing());
    b.Close();
}

// The counter's value as another program sees it.
int committedCounter(const QString &file)
{
    Workspace other = DBEngine::CreateWorkspace();
    Database d = other.OpenDatabase(file);
    Recordset rs = d.OpenRecordset(QStringLiteral("SELECT progressivo FROM tprogressivi"));
    const int value = rs("progressivo").Value().toInt();
    other.Close();
    return value;
}

TEST_P(Transactions, ScopeKeepsItsChangesOnlyWhenCommitted)
{
    Workspace ws = DBEngine::Workspaces(0);
    Database d = ws.OpenDatabase(file_);
    Recordset rs = d.OpenRecordset(QStringLiteral("tprogressivi"));
    const struct {
        const char *how;
        std::function<void(Transaction &)> end;
        bool activeAfterEnd;
        bool kept;
    } cases[] = {
        {"commit", [](Transaction &t) { t.commit(); }, false, true},
        {"scope exit", [](Transaction &) {}, true, false},
        {"exception", [](Transaction &) { throw std::runtime_error("stop"); }, true, false},
        {"rollback twice",
         [](Transaction &t) {
             t.rollback();
             t.rollback();
         },
         false, false},
        // A level begun inside the scope and left open goes with it.
        {"inner level left open",
         [&](Transaction &) {
             ws.BeginTrans();
             nextCode(rs, "T");
         },
         true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        const int before = committedCounter(file_);
        try {
            Transaction t(ws);
            EXPECT_TRUE(t.isActive());
            nextCode(rs, "T");
            c.end(t);
            EXPECT_EQ(t.isActive(), c.activeAfterEnd);
        } catch (const std::runtime_error &) {
        }
        EXPECT_EQ(ws.TransactionLevel(), 0);
        EXPECT_EQ(committedCounter(file_), c.kept ? before + 1 : before);
    }
    // A rolled-back scope leaves alone a level begun after it.
    {
        Transaction t(ws);
        t.rollback();
        ws.BeginTrans();
    }
    EXPECT_EQ(ws.TransactionLevel(), 1);
    ws.CommitTrans();
}

// Late in a long transaction (hundreds of rows written, the same statements run again and
// again), each kind of failing statement is undone alone and the transaction goes on to commit
// everything else.
TEST_P(Transactions, AFailedStatementLateInALongTransactionIsUndoneAlone)
{
    Workspace ws = DBEngine::Workspaces(0);
    Database d = ws.OpenDatabase(file_);
    d.Execute(QStringLiteral("CREATE TABLE Tdoc (codice LONG NOT NULL, titolo Text(10), "
                             "CONSTRAINT PrimaryKey PRIMARY KEY (codice))"),
              dbFailOnError);
    const QString insert = QStringLiteral("INSERT INTO Tdoc (codice, titolo) VALUES (?, ?)");
    Recordset rs = d.OpenRecordset(QStringLiteral("Tdoc"));
    rs.setIndex(QStringLiteral("PrimaryKey"));
    auto add = [&](int code, const QString &title) {
        rs.AddNew();
        rs("codice") = code;
        rs("titolo") = title;
        rs.Update();
    };
    ws.BeginTrans();
    for (int i = 1; i <= 300; ++i) {
        if (i % 2)
            add(i, QStringLiteral("r"));
        else
            d.Execute(insert, {i, QStringLiteral("e")}, dbFailOnError);
    }
    const struct {
        const char *what;
        std::function<void()> run;
        int error;
    } failing[] = {
        {"a row added twice", [&] { add(7, QStringLiteral("x")); }, err::DuplicateKey},
        {"a statement run often, breaking the key",
         [&] {
             d.Execute(insert, {8, QStringLiteral("x")}, dbFailOnError);
         },
         err::DuplicateKey},
        {"an update breaking the key of many rows",
         [&] {
             d.Execute(QStringLiteral("UPDATE Tdoc SET codice = 1 WHERE codice > 250"),
                       dbFailOnError);
         },
         err::DuplicateKey},
        {"an edit breaking the key",
         [&] {
             rs.Seek(QStringLiteral("="), 20);
             rs.Edit();
             rs("codice") = 21;
             rs.Update();
         },
         err::DuplicateKey},
        {"a statement naming no table",
         [&] { d.Execute(QStringLiteral("UPDATE Tnessuna SET codice = 1"), dbFailOnError); },
         0}, // the engines name it with numbers of their own
    };
    for (const auto &f : failing) {
        SCOPED_TRACE(f.what);
        const int error = errorOf(f.run);
        if (f.error) {
            EXPECT_EQ(error, f.error);
        } else {
            EXPECT_NE(error, 0);
        }
        if (rs.EditMode() != dbEditNone)
            rs.CancelUpdate();
        EXPECT_EQ(ws.TransactionLevel(), 1);
        // The transaction goes on: a row edited and another added after the failure.
        rs.Seek(QStringLiteral("="), 30);
        rs.Edit();
        rs("titolo") = QString::fromLatin1(f.what).left(10);
        rs.Update();
        d.Execute(insert, {1000 + int(&f - failing), QStringLiteral("dopo")}, dbFailOnError);
    }
    ws.CommitTrans();

    Workspace other = DBEngine::CreateWorkspace();
    Database o = other.OpenDatabase(file_);
    Recordset all =
        o.OpenRecordset(QStringLiteral("SELECT count(*), sum(codice) FROM Tdoc"), dbOpenSnapshot);
    const int added = int(std::size(failing));
    EXPECT_EQ(all(0).Value().toInt(), 300 + added);
    EXPECT_EQ(all(1).Value().toLongLong(), 300 * 301 / 2 + 1000 * added + added * (added - 1) / 2);
    Recordset kept = o.OpenRecordset(
        QStringLiteral("SELECT titolo FROM Tdoc WHERE codice IN (7, 8, 20, 30) ORDER BY codice"),
        dbOpenSnapshot);
    QStringList titles;
    for (; !kept.EOF_(); kept.MoveNext())
        titles << kept(0).Value().toString();
    EXPECT_EQ(titles, QStringList({QStringLiteral("r"), QStringLiteral("e"), QStringLiteral("e"),
                                   QStringLiteral("a statemen")})); // the last one's
    other.Close();
}

TEST_P(Transactions, InnerScopeIsASavepointOfTheOuter)
{
    Workspace ws = DBEngine::Workspaces(0);
    Database d = ws.OpenDatabase(file_);
    Recordset rs = d.OpenRecordset(QStringLiteral("tprogressivi"));
    {
        Transaction outer(ws);
        EXPECT_EQ(nextCode(rs, "T"), 1000);
        {
            Transaction inner(ws);
            EXPECT_EQ(ws.TransactionLevel(), 2);
            EXPECT_EQ(nextCode(rs, "T"), 1001);
            inner.commit();
        }
        EXPECT_EQ(ws.TransactionLevel(), 1);
        {
            Transaction dropped(ws);
            nextCode(rs, "T");
        }
        EXPECT_EQ(counter(d, "T"), 1001); // the inner rollback keeps the outer's work
        outer.rollback();
    }
    EXPECT_EQ(committedCounter(file_), 999); // the outer rollback undoes the committed inner
}

// A transaction that locks files as it uses them, writing a scratch work file while it reads the
// archive: another program writes the archive meanwhile, what it committed is what the transaction
// reads, and the work file's tables come and go with the transaction.
TEST_P(Transactions, LocksAsUsedLeaveTheArchiveToOtherWriters)
{
    FOLDER_ENGINE_ONLY("a server locks rows, never files");
    const QString work = makeDatabase(QStringLiteral("APPO.MDB"), {});
    Workspace ws = DBEngine::Workspaces(0);
    Database archive = ws.OpenDatabase(file_);
    Database appo = ws.OpenDatabase(work);
    appo.setScratch();
    Recordset rs = archive.OpenRecordset(QStringLiteral("tprogressivi"));
    Workspace other = DBEngine::CreateWorkspace();
    Database archive2 = other.OpenDatabase(file_);
    Recordset rs2 = archive2.OpenRecordset(QStringLiteral("tprogressivi"));
    const auto largest = [&] {
        Recordset r = appo.OpenRecordset(QStringLiteral("SELECT MAX(coddocumento) FROM Temp1"));
        return r.value(0).toInt();
    };

    // Every lock at the beginning: the other program meets the archive's write lock.
    {
        Transaction t(ws);
        appo.Execute(QStringLiteral("CREATE TABLE Temp1 (coddocumento LONG)"), dbFailOnError);
        EXPECT_EQ(errorOf([&] { nextCode(rs2, "T"); }), err::Locked);
        rs2.CancelUpdate();
    }
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        const int before = counter(archive2, "T");
        Transaction t(ws, TransactionLocks::AsUsed);
        appo.Execute(QStringLiteral("CREATE TABLE Temp1 (coddocumento LONG)"), dbFailOnError);
        appo.Execute(QStringLiteral("INSERT INTO Temp1 VALUES (1)"), dbFailOnError);
        EXPECT_EQ(nextCode(rs2, "T"), before + 1); // committed while the transaction is open
        appo.Execute(QStringLiteral("INSERT INTO Temp1 SELECT progressivo FROM tprogressivi"),
                     dbFailOnError);
        EXPECT_EQ(largest(), before + 1);

        // Once it has read the archive, a write there meets another's write lock at once; the
        // transaction goes on, and the other's commit waits for its reads to end.
        other.BeginTrans();
        EXPECT_EQ(nextCode(rs2, "T"), before + 2);
        EXPECT_EQ(errorOf([&] { nextCode(rs, "T"); }), err::Locked);
        rs.CancelUpdate();
        EXPECT_EQ(largest(), before + 1);
        EXPECT_EQ(errorOf([&] { other.CommitTrans(); }), err::Locked);
        if (commit)
            t.commit();
        else
            t.rollback();
        other.CommitTrans();
        EXPECT_EQ(counter(archive2, "T"), before + 2);
        EXPECT_EQ(committedCounter(file_), before + 2);
        EXPECT_EQ(appo.TableDefs().Exists(QStringLiteral("Temp1")), commit);
    }
    other.Close();
}

TEST_P(Transactions, ScopeWhoseCommitFailedRollsBackQuietly)
{
    FOLDER_ENGINE_ONLY("another SQLite connection reading the file");
    Workspace a = DBEngine::Workspaces(0);
    Database da = a.OpenDatabase(file_);
    Recordset ra = da.OpenRecordset(QStringLiteral("tprogressivi"));
    Workspace b = DBEngine::CreateWorkspace();
    Database db2 = b.OpenDatabase(file_);
    {
        Transaction t(a);
        nextCode(ra, "T");
        // Another program keeps a read open in a transaction: the commit waits, then fails.
        sqlite3 *reader = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file_).constData(), &reader), SQLITE_OK);
        detail::registerTextFunctions(reader);
        ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM tprogressivi", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
        EXPECT_EQ(errorOf([&] { t.commit(); }), err::Locked);
        EXPECT_TRUE(t.isActive());
        EXPECT_EQ(a.TransactionLevel(), 1);
        sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(reader);
    }
    EXPECT_EQ(a.TransactionLevel(), 0);
    EXPECT_EQ(committedCounter(file_), 999);
    EXPECT_EQ(nextCode(ra, "T"), 1000); // the file is free again

    // A rollback that fails (the workspace closed under the scope) leaves no trace.
    Workspace c = DBEngine::CreateWorkspace();
    EXPECT_EQ(errorOf([] { DBEngine::Workspaces(1); }), err::ItemNotFound);
    {
        Transaction t(c);
        c.Close();
    }
    ASSERT_EQ(DBEngine::Errors().Count(), 1);
    EXPECT_EQ(DBEngine::Errors()[0].Number(), err::ItemNotFound);
    b.Close();
}

TEST(ErrorInfo, GivesTheNumberAndTextOfAnyFailure)
{
    const auto caught = [](const std::function<void()> &f) {
        try {
            f();
        } catch (...) {
            return currentErrorInfo();
        }
        return ErrorInfo{-1, QString()};
    };
    ErrorInfo info = caught([] { raise(err::NoSuchTable, QStringLiteral("Tnomi")); });
    EXPECT_EQ(info.number, err::NoSuchTable);
    EXPECT_EQ(info.description, QStringLiteral("Table 'Tnomi' does not exist."));
    info = caught([] { throw std::runtime_error("disk gone"); });
    EXPECT_EQ(info.number, 0);
    EXPECT_EQ(info.description, QStringLiteral("disk gone"));
    info = caught([] { throw 42; });
    EXPECT_EQ(info.number, 0);
    EXPECT_FALSE(info.description.isEmpty());
    EXPECT_EQ(errorInfo(Error(err::Locked, QStringLiteral("busy"))).description,
              QStringLiteral("busy"));
}

// A second program: a child process that opens the archive through the layer and waits.
class OtherProcess
{
public:
    // `work` runs in the child; the child then waits until told to end, closes what it opened
    // and ends.
    explicit OtherProcess(const std::function<void()> &work)
    {
        if (pipe(toChild_) != 0 || pipe(toParent_) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            char c = 0;
            int status = 0;
            try {
                work();
            } catch (...) {
                status = 1;
            }
            c = char('0' + status);
            if (write(toParent_[1], &c, 1) != 1)
                _exit(2);
            if (read(toChild_[0], &c, 1) < 0)
                _exit(3);
            held().clear();
            _exit(0);
        }
        char c = 0;
        ready_ = read(toParent_[0], &c, 1) == 1 && c == '0';
    }
    ~OtherProcess()
    {
        if (pid_ > 0) {
            const char c = 'x';
            if (write(toChild_[1], &c, 1) == 1) {
                int status = 0;
                waitpid(pid_, &status, 0);
            }
        }
        for (int fd : {toChild_[0], toChild_[1], toParent_[0], toParent_[1]})
            if (fd >= 0)
                ::close(fd);
    }
    bool ready() const { return ready_; }
    // What the child keeps open (closed before it ends).
    static QList<Database> &held()
    {
        static QList<Database> list;
        return list;
    }

private:
    int toChild_[2] = {-1, -1};
    int toParent_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool ready_ = false;
};

TEST_P(Transactions, AnotherProgramHoldingTheFileOpen)
{
    // Shared in the other program: an exclusive open here fails, a shared one works.
    {
        OtherProcess other(
            [&] { OtherProcess::held() << DBEngine::CreateWorkspace().OpenDatabase(file_); });
        ASSERT_TRUE(other.ready());
        EXPECT_EQ(errorOf([&] { DBEngine::OpenDatabase(file_, true); }), err::FileInUse);
        Database d = DBEngine::OpenDatabase(file_);
        d.Close();
    }
    // A transaction open in the other program: our write waits, then fails with 3260.
    {
        OtherProcess other([&] {
            Workspace ws = DBEngine::CreateWorkspace();
            Database keep = ws.OpenDatabase(file_);
            ws.BeginTrans();
            keep.Execute(QStringLiteral("UPDATE tprogressivi SET progressivo = 1"), dbFailOnError);
            OtherProcess::held() << keep;
        });
        ASSERT_TRUE(other.ready());
        Database d = DBEngine::OpenDatabase(file_);
        EXPECT_EQ(errorOf([&] {
                      d.Execute(QStringLiteral("UPDATE tprogressivi SET progressivo = 2"),
                                dbFailOnError);
                  }),
                  err::Locked);
        EXPECT_EQ(counter(d, "T"), 999); // the other program's change is not committed
    }
    // The other program is gone: everything works again, exclusive open included.
    Database d = DBEngine::OpenDatabase(file_, true);
    EXPECT_EQ(counter(d, "T"), 999);
}

} // namespace

namespace
{

TEST_P(Transactions, ProgramsTakingCodesAtOnceNeverGetTheSameCodeTwice)
{
    {
        Database d = DBEngine::OpenDatabase(file_);
        d.Execute(QStringLiteral("CREATE TABLE Tpresi (codice LONG NOT NULL)"), dbFailOnError);
        d.Execute(QStringLiteral("CREATE UNIQUE INDEX PrimaryKey ON Tpresi (codice)"),
                  dbFailOnError);
        d.Close();
    }
    DBEngine::Workspaces(0).Close();
    // Each program takes its codes as the program does (seek, edit, store, in a transaction
    // with the use of the code), answering the retry question with Yes.
    constexpr int kPrograms = 4, kCodes = 20;
    QList<pid_t> children;
    for (int p = 0; p < kPrograms; ++p) {
        const pid_t pid = fork();
        if (pid == 0) {
            int status = 0;
            try {
                Workspace ws = DBEngine::CreateWorkspace();
                Database d;
                Recordset rs;
                for (int taken = 0; taken < kCodes;) {
                    try {
                        // Opening meets the others' locks too (on SQLite, a file being written).
                        if (d.isNothing())
                            d = ws.OpenDatabase(file_);
                        if (rs.isNothing())
                            rs = d.OpenRecordset(QStringLiteral("tprogressivi"));
                        ws.BeginTrans();
                        const int code = nextCode(rs, "T");
                        d.Execute(QStringLiteral("INSERT INTO Tpresi (codice) VALUES (?)"), {code},
                                  dbFailOnError);
                        ws.CommitTrans();
                        ++taken;
                    } catch (const Error &e) {
                        if (!rs.isNothing() && rs.EditMode() != dbEditNone)
                            rs.CancelUpdate();
                        while (ws.TransactionLevel() > 0)
                            ws.Rollback();
                        if (e.Number() != err::Locked && e.Number() != err::CouldNotSave &&
                            e.Number() != err::DataChanged && e.Number() != err::CannotOpen)
                            throw;
                    }
                }
                ws.Close();
            } catch (const Error &e) {
                fprintf(stderr, "program %d: %s\n", p, e.what());
                status = 1;
            } catch (const std::exception &e) {
                fprintf(stderr, "program %d: %s\n", p, e.what());
                status = 1;
            } catch (...) {
                status = 1;
            }
            _exit(status);
        }
        children << pid;
    }
    for (pid_t pid : children) {
        int status = -1;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    Database d = DBEngine::OpenDatabase(file_);
    EXPECT_EQ(counter(d, "T"), 999 + kPrograms * kCodes);
    EXPECT_EQ(d.TableDefs()(QStringLiteral("Tpresi")).RecordCount(), kPrograms * kCodes);
}

} // namespace
