// What the server engine alone has: the files of an archive as schemas of one database, the
// names the server keeps (lower case) under the names the layer declared, the hidden rowid,
// the work database of each program in a schema of its own, and compaction by the server.
#include "platform/db/tests/DbFixture.h"

using namespace db;

namespace
{

class ServerEngine : public DbTest
{
};

INSTANTIATE_TEST_SUITE_P(Engines, ServerEngine, ::testing::Values(DbEngine::Server), engineName);

// The rows of a query as "a|b" texts.
QStringList rowsOf(Database &d, const QString &sql)
{
    QStringList out;
    Recordset rs = d.OpenRecordset(sql, QVariantList{}, dbOpenSnapshot);
    for (; !rs.EOF_(); rs.MoveNext()) {
        QStringList cells;
        for (const Field &f : rs.Fields())
            cells << f.Value().toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

TEST_P(ServerEngine, FilesAreSchemasWhoseNamesReadAsTheLayerDeclaredThem)
{
    const QString archive = makeDatabase(
        QStringLiteral("Velmora32.mdb"),
        {QStringLiteral("CREATE TABLE TDocumenti (CodDocumento LONG NOT NULL, Titolo Text(10), "
                        "CONSTRAINT PrimaryKey PRIMARY KEY (CodDocumento))"),
         QStringLiteral("CREATE INDEX ByTitle ON TDocumenti (Titolo)")});
    const QString service = makeDatabase(QStringLiteral("Service.mdb"),
                                         {QStringLiteral("CREATE TABLE TCoda (Codice LONG)")});
    Workspace ws = DBEngine::Workspaces(0);
    Database d = ws.OpenDatabase(archive);
    Database s = ws.OpenDatabase(service);
    // On the server: a schema per file, every name in lower case.
    EXPECT_EQ(
        rowsOf(d, QStringLiteral("SELECT table_schema, table_name FROM "
                                 "information_schema.tables WHERE table_schema IN "
                                 "('velmora32', 'service') AND table_name NOT LIKE 'vm%' "
                                 "ORDER BY 1, 2")),
        QStringList({QStringLiteral("service|tcoda"), QStringLiteral("velmora32|tdocumenti")}));
    EXPECT_EQ(
        rowsOf(d, QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = "
                                 "'velmora32' ORDER BY 1")),
        QStringList({QStringLiteral("tdocumenti$bytitle"), QStringLiteral("tdocumenti$primarykey"),
                     QStringLiteral("tdocumenti_rowid_key"), QStringLiteral("vm_catalog_pkey")}));
    // In the layer: the names as declared, without the catalogue's own table or the rowid.
    EXPECT_EQ(d.TableDefs().Count(), 1);
    const TableDef t = d.TableDefs()(QStringLiteral("tdocumenti"));
    EXPECT_EQ(t.Name(), QStringLiteral("TDocumenti"));
    ASSERT_EQ(t.Fields().Count(), 2);
    EXPECT_EQ(t.Fields()[0].Name(), QStringLiteral("CodDocumento"));
    EXPECT_EQ(t.Fields()[1].Size(), 10);
    EXPECT_TRUE(t.Fields()[0].Required());
    const QList<IndexDef> ix = t.Indexes();
    ASSERT_EQ(ix.size(), 2);
    EXPECT_EQ(ix[0].Name, QStringLiteral("PrimaryKey"));
    EXPECT_EQ(ix[0].Fields, QStringList{QStringLiteral("CodDocumento")});
    EXPECT_TRUE(ix[0].Unique);
    EXPECT_EQ(ix[1].Name, QStringLiteral("ByTitle"));

    // A row given by position fills the declared columns; "*" gives them without the rowid,
    // which a statement still reaches by its name.
    d.Execute(QStringLiteral("INSERT INTO TDocumenti VALUES (1, 'uno')"), dbFailOnError);
    Recordset all = d.OpenRecordset(QStringLiteral("SELECT * FROM TDocumenti"));
    EXPECT_EQ(all.Fields().Count(), 2);
    EXPECT_EQ(all.Fields()[1].Name(), QStringLiteral("Titolo"));
    EXPECT_TRUE(all.Updatable());
    EXPECT_EQ(rowsOf(d, QStringLiteral("SELECT count(rowid) FROM TDocumenti")),
              QStringList{QStringLiteral("1")});
    // Plain names reach the tables of every file open in the workspace.
    s.Execute(QStringLiteral("INSERT INTO TCoda SELECT CodDocumento FROM TDocumenti"),
              dbFailOnError);
    EXPECT_EQ(s.RecordsAffected(), 1);

    // The engine's errors, as on SQLite.
    EXPECT_EQ(errorOf([&] {
                  d.Execute(QStringLiteral("INSERT INTO TDocumenti VALUES (1, 'due')"),
                            dbFailOnError);
              }),
              err::DuplicateKey);
    // Without fail-on-error the row that breaks the key is skipped.
    d.Execute(QStringLiteral("INSERT INTO TDocumenti VALUES (1, 'due')"));
    EXPECT_EQ(d.RecordsAffected(), 0);
    EXPECT_EQ(errorOf([&] {
                  d.Execute(QStringLiteral("INSERT INTO TDocumenti VALUES (2, '12345678901')"),
                            dbFailOnError);
              }),
              err::FieldTooSmall);
    EXPECT_EQ(
        errorOf([&] { d.Execute(QStringLiteral("CREATE INDEX ByTitle ON TDocumenti (Titolo)")); }),
        err::IndexExists);
    EXPECT_EQ(errorOf([&] { ws.CreateDatabase(archive); }), err::DatabaseExists);
    EXPECT_EQ(errorOf([&] { ws.OpenDatabase(path(QStringLiteral("Nothing.mdb"))); }),
              err::FileNotFound);
}

TEST_P(ServerEngine, EachProgramsWorkDatabaseIsASchemaOfItsOwn)
{
    // Two programs' work databases, links that name their schemas outright.
    QStringList works;
    for (const char *schema : {"appo_pc1_a", "appo_pc1_b"}) {
        const QString p = path(QStringLiteral("%1.lnk").arg(QLatin1String(schema)));
        WriteServerLink(p, server_ + QStringLiteral(";SCHEMA=") + QLatin1String(schema));
        Workspace ws = DBEngine::CreateWorkspace();
        Database d = ws.CreateDatabase(p);
        d.Execute(QStringLiteral("CREATE TABLE Temp1 (coddocumento LONG)"));
        d.Execute(QStringLiteral("INSERT INTO Temp1 VALUES (?)"), QVariantList{int(works.size())});
        ws.Close();
        works << p;
    }
    for (int i = 0; i < works.size(); ++i) {
        Database d = DBEngine::OpenDatabase(works[i]);
        EXPECT_EQ(rowsOf(d, QStringLiteral("SELECT coddocumento FROM Temp1")),
                  QStringList{QString::number(i)});
        d.Close();
    }
}

TEST_P(ServerEngine, CompactionIsTheServersOwnMaintenanceOfTheFile)
{
    const QString file =
        makeDatabase(QStringLiteral("velmora32.mdb"), {QStringLiteral("CREATE TABLE t (a LONG)"),
                                                       QStringLiteral("INSERT INTO t VALUES (1)")});
    const QString target = dir_.filePath(QStringLiteral("CmpDb32.mdb"));
    {
        Workspace other = DBEngine::CreateWorkspace();
        Database open = other.OpenDatabase(file);
        EXPECT_EQ(errorOf([&] { DBEngine::CompactDatabase(file, target); }), err::FileInUse);
        other.Close();
    }
    DBEngine::CompactDatabase(file, target);
    // The "copy" is the same file on the server: the caller that puts it in place keeps it.
    EXPECT_TRUE(ServerOf(target).startsWith(ServerOf(file)));
    Database d = DBEngine::OpenDatabase(target);
    EXPECT_EQ(d.TableDefs()(QStringLiteral("t")).RecordCount(), 1);
    EXPECT_EQ(errorOf([&] { DBEngine::CompactDatabase(file, target); }), err::DatabaseExists);
}

// A statement run again and again (the session keeps it prepared on the server) reads its table
// as it is now: changed by another workstation, by this one, or before a transaction that then
// goes on.
TEST_P(ServerEngine, AStatementRunAgainReadsItsTableAsChangedMeanwhile)
{
    const QString file =
        makeDatabase(QStringLiteral("velmora32.mdb"), {QStringLiteral("CREATE TABLE t (a LONG)"),
                                                       QStringLiteral("INSERT INTO t VALUES (1)"),
                                                       QStringLiteral("INSERT INTO t VALUES (2)")});
    Workspace ws = DBEngine::Workspaces(0);
    Database d = ws.OpenDatabase(file);
    Workspace other = DBEngine::CreateWorkspace();
    Database o = other.OpenDatabase(file);
    const QString select = QStringLiteral("SELECT * FROM t ORDER BY a");
    auto often = [&](const QStringList &rows) {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(rowsOf(d, select), rows);
    };
    often({QStringLiteral("1"), QStringLiteral("2")});
    o.Execute(QStringLiteral("ALTER TABLE t ADD COLUMN b LONG"), dbFailOnError);
    o.Execute(QStringLiteral("UPDATE t SET b = a * 10"), dbFailOnError);
    often({QStringLiteral("1|10"), QStringLiteral("2|20")});
    d.Execute(QStringLiteral("ALTER TABLE t ADD COLUMN c LONG"), dbFailOnError);
    often({QStringLiteral("1|10|"), QStringLiteral("2|20|")});
    o.Execute(QStringLiteral("ALTER TABLE t ADD COLUMN e LONG"), dbFailOnError);
    ws.BeginTrans();
    EXPECT_EQ(rowsOf(d, select), QStringList({QStringLiteral("1|10||"), QStringLiteral("2|20||")}));
    d.Execute(QStringLiteral("INSERT INTO t (a, b) VALUES (3, 30)"), dbFailOnError);
    ws.CommitTrans();
    EXPECT_EQ(rowsOf(o, select), QStringList({QStringLiteral("1|10||"), QStringLiteral("2|20||"),
                                              QStringLiteral("3|30||")}));
    other.Close();
}

} // namespace
