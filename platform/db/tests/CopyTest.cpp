// Copying a database whole: every table's definition and rows arrive, the target changes in one
// transaction (a cancel or a failure leaves it as it was), and a copy through a server and back
// gives the same tables.
#include "DbFixture.h"

#include "platform/db/Servers.h"
#include "tests/support/PgCluster.h"

#include <QCryptographicHash>
#include <QFile>

#include <stdexcept>

using namespace db;

namespace
{

// A database holding every field type, text compared exactly and in the catalogue order, Nulls,
// empty texts, a blob, and indexes of every kind.
const QStringList kSource = {
    QStringLiteral("CREATE TABLE Tutto (codice LONG NOT NULL, breve SHORT, piccolo BYTE, "
                   "grande BIGINT, vero YESNO, soldi CURRENCY, uno SINGLE, due DOUBLE, "
                   "quando DATETIME, nome Text(20), file Text(40) COLLATE BINARY NOT NULL, "
                   "nota MEMO, dati LONGBINARY, CONSTRAINT PrimaryKey PRIMARY KEY (codice))"),
    QStringLiteral("CREATE UNIQUE INDEX Index1 ON Tutto (nome)"),
    QStringLiteral("CREATE UNIQUE INDEX Index2 ON Tutto (file)"),
    QStringLiteral("CREATE INDEX Index3 ON Tutto (breve, quando)"),
    QStringLiteral("INSERT INTO Tutto VALUES (1, -3, 255, 9000000000, 1, 12.5, 0.5, 1e100, "
                   "'2024-02-29 13:45:10', 'Città', 'A.txt', 'lunga nota', x'00ff10')"),
    QStringLiteral("INSERT INTO Tutto VALUES (2, NULL, NULL, NULL, 0, NULL, NULL, NULL, NULL, "
                   "'', 'a.txt', NULL, NULL)"),
    QStringLiteral("CREATE TABLE Vuota (chiave Text(5) NOT NULL, CONSTRAINT PrimaryKey "
                   "PRIMARY KEY (chiave))"),
};

// Every table's definition and rows, as the layer reads them, in one digest.
QByteArray checksum(const QString &file)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    Workspace ws = DBEngine::CreateWorkspace();
    Database d = ws.OpenDatabase(file, false, true);
    const TableDefCollection defs = d.TableDefs();
    for (const TableDef &def : defs) {
        h.addData(def.Name().toUtf8());
        QStringList cols;
        for (const Field &f : def.Fields()) {
            h.addData(QStringLiteral("|%1 %2 %3 %4")
                          .arg(f.Name())
                          .arg(f.Type())
                          .arg(f.Size())
                          .arg(f.Required())
                          .toUtf8());
            cols << QLatin1Char('"') + f.Name() + QLatin1Char('"');
        }
        for (const IndexDef &ix : def.Indexes())
            h.addData(QStringLiteral("|%1 %2 %3")
                          .arg(ix.Name, ix.Fields.join(QLatin1Char(',')))
                          .arg(ix.Unique)
                          .toUtf8());
        Recordset rs = d.OpenRecordset(
            QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY 1").arg(cols.join(','), def.Name()),
            QVariantList{}, dbOpenSnapshot);
        for (; !rs.EOF_(); rs.MoveNext())
            for (int i = 0; i < cols.size(); ++i) {
                const QVariant v = rs.value(i);
                h.addData(QStringLiteral("|%1:%2").arg(v.typeName()).arg(v.toString()).toUtf8());
                if (v.typeId() == QMetaType::QByteArray)
                    h.addData(v.toByteArray().toHex());
            }
    }
    d.Close();
    ws.Close();
    return h.result();
}

void run(const QString &file, const QString &sql, const QVariantList &params = {})
{
    Workspace ws = DBEngine::CreateWorkspace();
    Database d = ws.OpenDatabase(file);
    d.Execute(sql, params, dbFailOnError);
    d.Close();
    ws.Close();
}

} // namespace

class Copy : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        source_ = makeDatabase(QStringLiteral("source.mdb"), kSource);
    }
    // The server name of the cluster's database `database`, made ready, and the link to its
    // archive file in the test's folder ("server/velmora32.mdb"), written.
    QString linkToServer(const velmora::test::PgServer *server, const QString &database,
                         QString *nome)
    {
        *nome = QStringLiteral("PGSQL;HOST=%1;PORT=%2;DATABASE=%3;USER=%4")
                    .arg(server->socketDir)
                    .arg(server->port)
                    .arg(database, server->user);
        velmora::test::prepareServerDatabase(*nome);
        const QString link = path(QStringLiteral("server/velmora32.mdb"));
        QDir().mkpath(path(QStringLiteral("server")));
        WriteServerLink(link, *nome);
        return link;
    }
    QString source_;
};

TEST_F(Copy, EveryDefinitionAndRowArrivesAndTextsCompareAsTheyDid)
{
    const QString target = path(QStringLiteral("nuovo.mdb"));
    qint64 last = -1, total = -1;
    CopyDatabase(source_, target, [&](qint64 done, qint64 all) {
        EXPECT_GE(done, last);
        last = done;
        total = all;
        return true;
    });
    EXPECT_EQ(checksum(target), checksum(source_));
    EXPECT_EQ(total, 2);
    EXPECT_EQ(last, total);

    // The exact column tells "A.TXT" from "a.txt"; the catalogue one does not tell "CITTÀ"
    // from "Città".
    EXPECT_EQ(errorOf([&] {
                  run(target,
                      QStringLiteral("INSERT INTO Tutto (codice, nome, file) VALUES (3, 'x', "
                                     "'A.TXT')"));
              }),
              0);
    EXPECT_EQ(errorOf([&] {
                  run(target,
                      QStringLiteral("INSERT INTO Tutto (codice, nome, file) VALUES (4, 'CITTÀ', "
                                     "'b')"));
              }),
              err::DuplicateKey);
    // Widths and required fields hold as they did.
    EXPECT_EQ(errorOf([&] {
                  run(target, QStringLiteral("INSERT INTO Vuota (chiave) VALUES ('troppo')"));
              }),
              err::FieldTooSmall);
    EXPECT_EQ(errorOf([&] {
                  run(target, QStringLiteral("INSERT INTO Tutto (codice, nome) VALUES (5, 'y')"));
              }),
              err::RequiredField);
}

// A table of the target named as one copied is refused, the target as it was, unless the caller
// asks to replace it; the target's other tables stay either way.
TEST_F(Copy, ATableOfTheSameNameIsRefusedOrReplacedAsAskedAndTheOthersStay)
{
    const QString target = makeDatabase(QStringLiteral("esistente.mdb"),
                                        {QStringLiteral("CREATE TABLE Tutto (vecchia LONG)"),
                                         QStringLiteral("INSERT INTO Tutto VALUES (7)"),
                                         QStringLiteral("CREATE TABLE Altra (x LONG)"),
                                         QStringLiteral("INSERT INTO Altra VALUES (1)")});
    const QByteArray prima = checksum(target);
    EXPECT_EQ(errorOf([&] { CopyDatabase(source_, target); }), err::TableExists);
    EXPECT_EQ(checksum(target), prima);
    CopyDatabase(source_, target, {}, SameNamedTable::Replace);
    Workspace ws = DBEngine::CreateWorkspace();
    Database d = ws.OpenDatabase(target);
    EXPECT_TRUE(d.TableDefs()(QStringLiteral("Tutto")).Fields().contains(QStringLiteral("nome")));
    EXPECT_EQ(d.TableDefs()(QStringLiteral("Tutto")).RecordCount(), 2);
    EXPECT_EQ(d.TableDefs()(QStringLiteral("Altra")).RecordCount(), 1);
    d.Close();
    ws.Close();
}

// A cancel and a failure half-way leave an existing target as it was, and a new one not made.
TEST_F(Copy, ACancelOrAFailureLeavesTheTargetAsItWas)
{
    const QString esistente = makeDatabase(QStringLiteral("esistente.mdb"),
                                           {QStringLiteral("CREATE TABLE Tutto (vecchia LONG)"),
                                            QStringLiteral("INSERT INTO Tutto VALUES (7)")});
    const QByteArray prima = checksum(esistente);
    const QString nuovo = path(QStringLiteral("nuovo.mdb"));
    // Stops once the first table's rows are in, before the second table.
    const auto annulla = [](qint64 done, qint64) { return done == 0; };
    const auto guasto = [](qint64 done, qint64) {
        if (done > 0)
            throw std::runtime_error("disk gone");
        return true;
    };
    for (const QString &target : {esistente, nuovo}) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_EQ(errorOf([&] { CopyDatabase(source_, target, annulla, SameNamedTable::Replace); }),
                  3059);
        EXPECT_THROW(CopyDatabase(source_, target, guasto, SameNamedTable::Replace),
                     std::runtime_error);
    }
    EXPECT_EQ(checksum(esistente), prima);
    EXPECT_FALSE(QFile::exists(nuovo));
    // A source that is missing changes nothing either.
    EXPECT_EQ(errorOf([&] { CopyDatabase(path(QStringLiteral("manca.mdb")), nuovo); }),
              err::FileNotFound);
    EXPECT_FALSE(QFile::exists(nuovo));
}

// Through a server schema and back, the tables are the same. Runs once the server engine is
// built; until then it says so and skips.
TEST_F(Copy, ThroughAServerAndBackTheTablesAreTheSame)
{
    VELMORA_REQUIRE_PG(server);
    QString nome;
    const QString link = linkToServer(server, QStringLiteral("copia"), &nome);
    CopyDatabase(source_, link);
    const QString ritorno = path(QStringLiteral("ritorno.mdb"));
    CopyDatabase(link, ritorno);
    EXPECT_EQ(checksum(ritorno), checksum(source_));
    // A cancel on the server leaves the schema as it was.
    EXPECT_EQ(errorOf([&] {
                  CopyDatabase(
                      ritorno, link, [](qint64 d, qint64) { return d == 0; },
                      SameNamedTable::Replace);
              }),
              3059);
    EXPECT_EQ(checksum(link), checksum(source_));
}

// On a server the copy makes the file's schema in its own transaction and marks it there: a copy
// stopped half-way leaves no file; a drop asked for another's mark leaves the file, its own mark
// drops it.
TEST_F(Copy, OnAServerAStoppedCopyLeavesNoFileAndOnlyItsOwnMarkDropsTheFileItMade)
{
    VELMORA_REQUIRE_PG(server);
    QString nome;
    const QString link = linkToServer(server, QStringLiteral("copia_marcata"), &nome);
    const auto fatto = [&] { return ServerFiles(nome, QStringLiteral("velmora32")); };
    const auto guasto = [](qint64 done, qint64) {
        if (done > 0)
            throw std::runtime_error("disk gone");
        return true;
    };
    EXPECT_THROW(CopyDatabase(source_, link, guasto, SameNamedTable::Refuse,
                              QStringLiteral("copia a parziale")),
                 std::runtime_error);
    EXPECT_EQ(fatto(), QStringList());
    // A mark the server could read as more than a text is refused, the file not made.
    EXPECT_EQ(errorOf([&] {
                  CopyDatabase(source_, link, {}, SameNamedTable::Refuse,
                               QStringLiteral("a' IS NULL; DROP SCHEMA public; --"));
              }),
              err::InvalidArgument);
    EXPECT_EQ(fatto(), QStringList());

    CopyDatabase(source_, link, {}, SameNamedTable::Refuse, QStringLiteral("copia a parziale"));
    EXPECT_EQ(InspectServerFile(link).mark, QStringLiteral("copia a parziale"));
    EXPECT_TRUE(DropServerFile(link, QStringLiteral("copia b ")));
    EXPECT_EQ(InspectServerFile(link).tables, 2);
    EXPECT_TRUE(DropServerFile(link, QStringLiteral("copia a ")));
    EXPECT_EQ(fatto(), QStringList());
}
