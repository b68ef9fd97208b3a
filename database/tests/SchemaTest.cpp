// The archive schema: the templates of the program folder, their rows and rules, and the upgrade
// statements run on an archive made from the template. Each test runs on a folder (the template
// copied as a file) and on a server (the template's tables copied into a schema of a database of
// its own, as a server archive is made).
#include "database/Schema.h"
#include "database/tests/ArchivioSuServer.h"
#include "tests/support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace db;

namespace
{

// Copies the program's templates into a temporary folder or a test database and checks their
// tables, rows, keys and field widths, then what the upgrade statements add. Tests get an archive
// from copyTemplate(), open it with DBEngine and work on it through SQL or a Recordset. errorOf()
// runs one action and gives the number of the Error it throws, or 0 if it throws none, so a
// refusal can be compared with an expected code. The last test fills a volume catalogue from an
// archive while both are attached to one connection.
int errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Error &e) {
        return e.Number();
    }
    return 0;
}

// The parameter picks the engine. An empty server_ means the folder engine, and the helpers branch
// on that rather than on the parameter.
class SchemaTest : public ::testing::TestWithParam<archivio_test::Motore>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The busy timeout belongs to the engine, not to one database, so TearDown has to put the
        // longer value back for the tests that follow.
        DBEngine::setBusyTimeout(150);
        if (GetParam() == archivio_test::Motore::Server) {
            QString perche;
            // An empty name means that no test database could be made; perche then carries the
            // reason to the macro.
            server_ = archivio_test::databaseDiProva(&perche);
            if (server_.isEmpty())
                VELMORA_SERVER_MISSING(perche);
        }
    }
    void TearDown() override
    {
        // The default workspace is closed first, so that its connections no longer hold the files
        // or the server database when these are removed.
        DBEngine::Workspaces(0).Close();
        DBEngine::setBusyTimeout(1500);
        if (!server_.isEmpty())
            archivio_test::eliminaDatabaseDiProva(server_);
    }

    // A copy of a template of the program folder, as the program makes an archive: a file, or
    // on the server a link with the template's tables in its schema.
    QString copyTemplate(const char *name, const QString &as)
    {
        const QString from = QDir(velmora::test::programDir()).filePath(QLatin1String(name));
        const QString to = dir_.filePath(as);
        if (server_.isEmpty()) {
            EXPECT_TRUE(QFile::copy(from, to)) << qPrintable(from);
        } else {
            // The link has to be written before the copy: CopyDatabase is given only the path, and
            // the link at that path leads it to the server.
            db::WriteServerLink(to, server_);
            db::CopyDatabase(from, to);
        }
        return to;
    }

    // Runs the upgrade list as the program does: every statement, failures skipped; returns the
    // number of CREATE statements that succeeded and whether every statement after the third did.
    static std::pair<int, bool> upgrade(Database &d)
    {
        // The first three statements are those for TLink, which an archive may already have, so
        // their failure does not clear allFrom4. An archive with TLink gives {17, true}; one that
        // has been upgraded before gives {0, false}.
        int created = 0;
        bool allFrom4 = true;
        int n = 0;
        for (const Schema::UpgradeStatement &s : Schema::upgradeStatements()) {
            ++n;
            try {
                // The statements that create nothing take the version value as their parameter;
                // the CREATE statements take none.
                if (s.creates)
                    d.Execute(s.sql);
                else
                    d.Execute(s.sql, {Schema::upgradeVersionValue()});
                if (s.creates)
                    ++created;
            } catch (const Error &) {
                if (n > 3)
                    allFrom4 = false;
            }
        }
        return {created, allFrom4};
    }

    // Reads the first field of the first row, so it serves for a max() or a single column as well
    // as for a count. The query must return a row.
    static int count(Database &d, const QString &sql)
    {
        Recordset rs = d.OpenRecordset(sql);
        return rs.Fields(0).Value().toInt();
    }

    QTemporaryDir dir_;
    QString server_; // the test's database on the server engine
};
ARCHIVIO_SU_ENTRAMBI(SchemaTest);

TEST_P(SchemaTest, TemplatesHoldTheirTablesAndRows)
{
    const QString archive = copyTemplate(Schema::kArchiveTemplate, QStringLiteral("velmora32.mdb"));
    Database d = DBEngine::OpenDatabase(archive);
    const QStringList tables = {
        QStringLiteral("Tdocumenti"),     QStringLiteral("Tnomi"),
        QStringLiteral("TSottoCartella"), QStringLiteral("TAutori"),
        QStringLiteral("Ttipodoc"),       QStringLiteral("Tdevice"),
        QStringLiteral("Tpercorsi"),      QStringLiteral("TPathDocumenti"),
        QStringLiteral("Tparole"),        QStringLiteral("Tcollegamenti"),
        QStringLiteral("Tcommenti"),      QStringLiteral("tprogressivi"),
        QStringLiteral("bookm"),
    };
    // The total is compared as well as each name, so a table added to the template without being
    // listed here makes the test fail.
    EXPECT_EQ(d.TableDefs().Count(), tables.size());
    for (const QString &t : tables) {
        EXPECT_TRUE(Schema::tableExists(d, t)) << qPrintable(t);
        EXPECT_TRUE(Schema::indexExists(d, t, QStringLiteral("PrimaryKey"))) << qPrintable(t);
    }
    // The template must not contain these yet, or the CREATE statements of the upgrade would fail
    // on a new archive.
    for (const QString &t : Schema::upgradeTables())
        EXPECT_FALSE(Schema::tableExists(d, t)) << qPrintable(t);
    // The table is written in capitals here and in mixed case in the list above: the look-up
    // ignores case.
    EXPECT_TRUE(Schema::indexExists(d, QStringLiteral("TDOCUMENTI"), QStringLiteral("index6")));
    EXPECT_FALSE(Schema::indexExists(d, QStringLiteral("Tdocumenti"), QStringLiteral("Index1")));

    EXPECT_EQ(
        count(d, QStringLiteral(
                     "SELECT count(*) FROM Tnomi WHERE cdprop = '0' AND descrizione = 'DEFAULT'")),
        1);
    EXPECT_EQ(
        count(d,
              QStringLiteral(
                  "SELECT count(*) FROM TAutori WHERE cdautore = 0 AND descrizione = 'DEFAULT'")),
        1);
    // The counter holds the last code given, so the first new document type gets 1000.
    EXPECT_EQ(count(d, QStringLiteral("SELECT progressivo FROM tprogressivi WHERE tipo = 't'")),
              999);
    // The template's highest document type is 0, which leaves the codes from 1000 up to the
    // counter.
    EXPECT_EQ(count(d, QStringLiteral("SELECT max(tipodocumento) FROM Ttipodoc")), 0);

    // TSottoCartella and Ttipodoc take bare value lists in their column order.
    d.Execute(QStringLiteral("INSERT INTO TSottoCartella VALUES (?, ?, ?, ?)"),
              {"F", "0", "Sub", 1}, dbFailOnError);
    d.Execute(QStringLiteral("INSERT INTO Ttipodoc VALUES (?, ?, ?, ?)"),
              {"Bolle di consegna", 17, "PRAXO", "BOLLE CONSEGN"}, dbFailOnError);
    d.Execute(QStringLiteral("INSERT INTO bookm VALUES (?, ?)"), {"segno", 5}, dbFailOnError);
    // The key of bookm is the name and the number together, and the name ignores case: SEGNO with
    // 5 clashes with segno with 5, while segno with 6 is accepted below.
    EXPECT_EQ(errorOf([&] {
                  d.Execute(QStringLiteral("INSERT INTO bookm VALUES (?, ?)"), {"SEGNO", 5},
                            dbFailOnError);
              }),
              err::DuplicateKey);
    d.Execute(QStringLiteral("INSERT INTO bookm VALUES (?, ?)"), {"segno", 6}, dbFailOnError);

    const char *others[] = {Schema::kServiceTemplate, Schema::kThumbnailTemplate,
                            Schema::kWorkTemplate, Schema::kVolumeTemplate};
    // Matched by position with the names above: the work template has no tables at all, the volume
    // template has seven.
    const int tableCounts[] = {1, 1, 0, 7};
    for (int i = 0; i < 4; ++i) {
        // Each template is opened in a workspace of its own, apart from the default one that holds
        // the archive.
        Database t = DBEngine::CreateWorkspace().OpenDatabase(
            copyTemplate(others[i], QStringLiteral("t%1.mdb").arg(i)));
        EXPECT_EQ(t.TableDefs().Count(), tableCounts[i]) << others[i];
    }
}

TEST_P(SchemaTest, DocumentRowsFollowTheFieldRules)
{
    Database d =
        DBEngine::OpenDatabase(copyTemplate(Schema::kArchiveTemplate, QStringLiteral("a.mdb")));
    // Opened by table name rather than by a query, because setIndex and Seek further down need a
    // table recordset.
    Recordset rs = d.OpenRecordset(QStringLiteral("Tdocumenti"));
    rs.AddNew();
    rs("coddocumento") = 1;
    rs("path") = QString(255, 'p');
    // 255 characters fit and 256 do not. The error comes at the assignment, not at Update, and the
    // row being added can still be completed and saved.
    EXPECT_EQ(errorOf([&] { rs("path") = QString(256, 'p'); }), err::FieldTooSmall);
    rs("cdautore") = 4;
    rs("dtcreazione") = "20240102";
    rs("pagina") = 1;
    rs.Update(); // masterizzato stays Null
    d.Execute(
        QStringLiteral("INSERT INTO Tdocumenti (coddocumento, cdautore, dtcreazione, masterizzato) "
                       "VALUES (2, 4, '20230101', 'M')"),
        dbFailOnError);
    // Clearing every flag: only rows whose flag is not the zero-length string change.
    d.Execute(QStringLiteral("UPDATE Tdocumenti SET masterizzato = '' WHERE masterizzato <> ''"));
    // Row 1 holds Null, and comparing Null with '' is not true in SQL, so only row 2 with its 'M'
    // is changed.
    EXPECT_EQ(d.RecordsAffected(), 1);
    rs.setIndex(QStringLiteral("PrimaryKey"));
    rs.Seek(QStringLiteral("="), 1);
    // An invalid variant is Null: the update has not turned it into an empty string. Code that
    // reads the flag must expect both forms.
    EXPECT_FALSE(rs("masterizzato").Value().isValid());
    rs.Seek(QStringLiteral("="), 2);
    EXPECT_EQ(rs("masterizzato").Value(), QVariant(QString()));
    // The author's first document on Index2.
    rs.setIndex(QStringLiteral("Index2"));
    // Index2 orders by author and then creation date. A date of zeros comes before any real one,
    // so the seek lands on the author's earliest document: number 2 of 20230101, not number 1 of
    // 20240102.
    rs.Seek(QStringLiteral(">="), 4, QStringLiteral("00000000"));
    EXPECT_EQ(rs("coddocumento").Value().toInt(), 2);
    rs.Seek(QStringLiteral(">="), 5, QStringLiteral("00000000"));
    // No author from 5 upwards has a document, so there is nothing to land on.
    EXPECT_TRUE(rs.NoMatch());
    // A second document for the same file is refused by TPathDocumenti's key.
    const QString path = QStringLiteral("INSERT INTO TPathDocumenti VALUES (1, 1, ?, ?)");
    d.Execute(path, {"Lettera.TXT", 1}, dbFailOnError);
    // Only the last value, the document, differs from the row above, so the document is not part
    // of the key.
    EXPECT_EQ(errorOf([&] {
                  d.Execute(path, {"Lettera.TXT", 2}, dbFailOnError);
              }),
              err::DuplicateKey);
    d.Execute(path, {"lettera.txt", 2}, dbFailOnError); // file names compare exactly
}

TEST_P(SchemaTest, UpgradeAddsTheSevenTablesToAnArchiveFromTheTemplate)
{
    const QString archive = copyTemplate(Schema::kArchiveTemplate, QStringLiteral("velmora32.mdb"));
    Database d = DBEngine::OpenDatabase(archive);
    // Shows that the table is missing beforehand, so finding it later is the work of the upgrade.
    EXPECT_EQ(errorOf([&] { d.OpenRecordset(QStringLiteral("TVersion")); }), err::NoSuchTable);
    const auto [created, ok] = upgrade(d);
    // Counts statements, not tables: indexes have their own CREATE, and TLink alone takes three of
    // the 20.
    EXPECT_EQ(created, 20);
    EXPECT_TRUE(ok);
    for (const QString &t : Schema::upgradeTables())
        EXPECT_TRUE(Schema::tableExists(d, t)) << qPrintable(t);
    EXPECT_TRUE(Schema::indexExists(d, QStringLiteral("TfullText"), QStringLiteral("PrimaryKey")));
    EXPECT_TRUE(
        Schema::indexExists(d, QStringLiteral("Dati_Aggiuntivi"), QStringLiteral("Index5")));
    EXPECT_TRUE(
        Schema::indexExists(d, QStringLiteral("Progressivi"), QStringLiteral("PrimaryKey")));
    Recordset v = d.OpenRecordset(QStringLiteral("TVersion"));
    EXPECT_EQ(v.RecordCount(), 1);
    EXPECT_EQ(v("numver").Value().toString(), DBEngine::Version());

    // The upgraded tables keep their rules: a unique full-text number, widths, required fields.
    d.Execute(QStringLiteral("INSERT INTO TFullText VALUES (1, 10, 100, ?)"),
              {QDateTime(QDate(2024, 1, 1), QTime(8, 0))}, dbFailOnError);
    // Only the second value is new; the repeated number in the first column is refused.
    EXPECT_EQ(errorOf([&] {
                  d.Execute(QStringLiteral(
                                "INSERT INTO TFullText VALUES (1, 11, 100, '2024-01-01 08:00:00')"),
                            dbFailOnError);
              }),
              err::DuplicateKey);
    // The eleven characters of '12345678901' are too many for their column; the other values fit.
    EXPECT_EQ(errorOf([&] {
                  d.Execute(QStringLiteral(
                                "INSERT INTO Dati_Aggiuntivi VALUES (1, '20240101', '20240101', "
                                "'a', 'b', 'c', '12345678901', NULL)"),
                            dbFailOnError);
              }),
              err::FieldTooSmall);
    Recordset p = d.OpenRecordset(QStringLiteral("Progressivi"), dbOpenTable, dbDenyWrite);
    p.setIndex(QStringLiteral("PrimaryKey"));
    p.AddNew();
    p("Protocollo") = 7;
    p("Anno") = 2024;
    p("SottoCartella") = 0;
    p("TipoCartella") = "F";
    p("Serie") = " ";
    p("Cartella") = "0";
    p.Update();
    // Values go in the order of the index: year, kind, folder, subfolder, series, not in the order
    // the fields were filled. The protocol number is left out, so the seek stops at the first row
    // with these five values.
    p.Seek(QStringLiteral(">="), 2024, "F", "0", 0, " ");
    EXPECT_EQ(p("Protocollo").Value().toInt(), 7);

    // Run again from the menu: every CREATE fails, the insert adds a row.
    const auto [again, ok2] = upgrade(d);
    EXPECT_EQ(again, 0);
    EXPECT_FALSE(ok2);
    // Nothing in TVersion refuses a second row with the same version, so a reader cannot count on
    // finding just one.
    EXPECT_EQ(d.TableDefs()(QStringLiteral("TVersion")).RecordCount(), 2);
}

TEST_P(SchemaTest, UpgradeOfAnArchiveThatHasOnlyTLink)
{
    Database d =
        DBEngine::OpenDatabase(copyTemplate(Schema::kArchiveTemplate, QStringLiteral("v.mdb")));
    // Puts the archive in the state of one that had TLink before the upgrade, with its index.
    Schema::createUpgradeTable(d, QStringLiteral("TLink"));
    EXPECT_TRUE(Schema::indexExists(d, QStringLiteral("TLink"), QStringLiteral("Index1")));
    const auto [created, ok] = upgrade(d);
    // 20 CREATE statements less the three for TLink. They are the first three of the list, so the
    // second result stays true.
    EXPECT_EQ(created, 17); // the three TLink statements fail
    EXPECT_TRUE(ok);        // ... and do not count as problems
}

// The catalogue of a volume is a file written onto the disc, filled from the archive attached to
// it: SQLite's files alone.
class SchemaCartella : public SchemaTest
{
};
ARCHIVIO_SOLO_CARTELLA(SchemaCartella);

TEST_P(SchemaCartella, VolumeCatalogueTakesTheArchiveRows)
{
    const QString archive = copyTemplate(Schema::kArchiveTemplate, QStringLiteral("velmora32.mdb"));
    const QString volume = copyTemplate(Schema::kVolumeTemplate, QStringLiteral("VOLUME.MDB"));
    Database d = DBEngine::OpenDatabase(archive);
    d.Execute(QStringLiteral(
                  "INSERT INTO Tdocumenti (coddocumento, cdprop, tipoprop, titolo, masterizzato) "
                  "VALUES (5, '0', 'F', 'Doc', 'M')"),
              dbFailOnError);
    d.Execute(QStringLiteral("INSERT INTO Tcommenti VALUES (5, 0, 'commento')"), dbFailOnError);
    // From here both files are reached through one connection: names with the prefix vol are in
    // the catalogue, and names without it are meant for the archive.
    d.AttachDatabase(volume, QStringLiteral("vol"));
    d.Execute(QStringLiteral("INSERT INTO vol.Tid VALUES (?, '', '', '', '')"), {dir_.path()},
              dbFailOnError);
    // No columns are named, so this relies on Tdocumenti having the same columns in the same order
    // in both templates.
    d.Execute(QStringLiteral("INSERT INTO vol.Tdocumenti SELECT Tdocumenti.* FROM Tdocumenti"),
              dbFailOnError);
    // Only folders that hold a document are copied, matched by code and kind. DISTINCT gives one
    // row per folder however many documents it has.
    d.Execute(
        QStringLiteral(
            "INSERT INTO vol.Tnomi (descrizione, cdprop, tipo) SELECT DISTINCT "
            "Tnomi.descrizione, Tdocumenti.cdprop, Tdocumenti.tipoprop FROM Tdocumenti, Tnomi "
            "WHERE Tdocumenti.cdprop = Tnomi.cdprop AND Tdocumenti.tipoprop = Tnomi.tipo"),
        dbFailOnError);
    d.Execute(
        QStringLiteral("INSERT INTO vol.Tcommenti (coddocumento, nriga, Testo) SELECT DISTINCT "
                       "coddocumento, nriga, testo FROM Tcommenti"),
        dbFailOnError);
    // The catalogue is released and the archive closed before the file is opened by itself, so the
    // checks read what was really written to it.
    d.DetachDatabase(QStringLiteral("vol"));
    d.Close();
    Database v = DBEngine::OpenDatabase(volume, true, true);
    Recordset docs = v.OpenRecordset(QStringLiteral("Tdocumenti"));
    EXPECT_EQ(docs("titolo").Value().toString(), QStringLiteral("Doc"));
    EXPECT_EQ(docs("masterizzato").Value().toString(), QStringLiteral("M"));
    // One document in one folder gives one folder row, even if the archive's own Tnomi holds more.
    EXPECT_EQ(v.TableDefs()(QStringLiteral("Tnomi")).RecordCount(), 1);
    EXPECT_EQ(v.TableDefs()(QStringLiteral("Tcommenti")).RecordCount(), 1);
}

} // namespace
