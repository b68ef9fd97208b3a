// A database file from outside the program, opened for reading with the defensive settings: its
// rows are read, but its links are not followed, its views and triggers do nothing, nothing is
// written, nothing is left beside it, and a damaged file is refused at the opening.
// SQLite's alone (files from outside the program are SQLite files): these tests run once, on the
// folder engine.
#include "platform/db/tests/DbFixture.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

TEST_F(DbTest, AForeignFileIsReadButItsLinksViewsAndTriggersAreNotUsed)
{
    const QString segreto = makeDatabase(QStringLiteral("segreto.mdb"),
                                         {QStringLiteral("CREATE TABLE Segreto (a LONG)"),
                                          QStringLiteral("INSERT INTO Segreto VALUES (7)")});
    QDir().mkpath(path(QStringLiteral("volume")));
    const QString file = path(QStringLiteral("volume/VOLUME.MDB"));
    {
        db::Workspace ws = db::DBEngine::CreateWorkspace();
        db::Database d = ws.CreateDatabase(file);
        for (const char *sql :
             {"CREATE TABLE Tdocumenti (coddocumento LONG, path Text(255))",
              "INSERT INTO Tdocumenti VALUES (1, 'a.txt')",
              "INSERT INTO Tdocumenti VALUES (2, 'b.txt')", "CREATE TABLE Traccia (n LONG)",
              "CREATE VIEW Vista AS SELECT * FROM Tdocumenti"})
            d.Execute(QString::fromLatin1(sql), db::dbFailOnError);
        d.TableDefs().Append(d.CreateTableDef(QStringLiteral("Segreto"),
                                              QStringLiteral(";Database=") + segreto,
                                              QStringLiteral("Segreto")));
        d.Close();
        ws.Close();
        // A trigger that would write if anything ran it.
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &raw), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(raw,
                               "CREATE TRIGGER Scrive AFTER DELETE ON Tdocumenti BEGIN INSERT "
                               "INTO Traccia VALUES (1); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
    }
    const QStringList prima =
        QDir(path(QStringLiteral("volume")))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    db::Workspace ws = db::DBEngine::CreateWorkspace();
    // Found whatever the case of its name.
    db::Database d = ws.OpenForeignDatabase(path(QStringLiteral("volume/Volume.mdb")), true);
    EXPECT_TRUE(d.ReadOnly());
    db::Recordset rs = d.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti"),
                                       QVariantList{}, db::dbOpenSnapshot);
    EXPECT_EQ(rs.value(0).toInt(), 2);
    rs.Close();
    EXPECT_NE(errorOf([&] {
                  d.OpenRecordset(QStringLiteral("SELECT * FROM Segreto"), QVariantList{},
                                  db::dbOpenSnapshot);
              }),
              0);
    EXPECT_NE(errorOf([&] {
                  d.OpenRecordset(QStringLiteral("SELECT * FROM Vista"), QVariantList{},
                                  db::dbOpenSnapshot);
              }),
              0);
    EXPECT_NE(errorOf([&] { d.Execute(QStringLiteral("DELETE FROM Tdocumenti")); }), 0);
    // Another program cannot open it while it is held.
    EXPECT_NE(errorOf([&] { db::DBEngine::CreateWorkspace().OpenDatabase(file, true); }), 0);
    d.Close();
    ws.Close();

    EXPECT_EQ(QDir(path(QStringLiteral("volume")))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              prima);
    db::Workspace w2 = db::DBEngine::CreateWorkspace();
    db::Database again = w2.OpenDatabase(file);
    db::Recordset n = again.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Traccia"),
                                          QVariantList{}, db::dbOpenSnapshot);
    EXPECT_EQ(n.value(0).toInt(), 0);
}

TEST_F(DbTest, ADamagedForeignFileIsRefusedAtTheOpening)
{
    QStringList statements = {QStringLiteral("CREATE TABLE T (a LONG, b Text(200))")};
    for (int i = 0; i < 200; ++i)
        statements << QStringLiteral("INSERT INTO T VALUES (%1, '%2')")
                          .arg(i)
                          .arg(QString(150, QLatin1Char('a' + i % 26)));
    const QString file = makeDatabase(QStringLiteral("rotto.mdb"), statements);
    {
        // A page in the middle overwritten.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_GT(f.size(), 8 * 4096);
        f.seek(f.size() / 2);
        f.write(QByteArray(4096, '\xA5'));
    }
    const QString rumore = path(QStringLiteral("rumore.mdb"));
    {
        QFile f(rumore);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, 'x'));
    }
    for (const QString &p : {file, rumore}) {
        db::Workspace ws = db::DBEngine::CreateWorkspace();
        const int numero = errorOf([&] { ws.OpenForeignDatabase(p); });
        EXPECT_TRUE(numero == db::err::Corrupt || numero == db::err::UnrecognizedFormat) << numero;
        ws.Close();
    }
}
