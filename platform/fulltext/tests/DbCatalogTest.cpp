/*
 * Runs the full-text engine against an archive database and checks that the rows of TfullText keep
 * step with the index. Each test starts from an empty table, a new index folder beside the
 * database and three small text files. The engine is joined to the database with Collega,
 * documents go in through index(), and rowCodes() reads the table back with plain SQL instead of
 * asking the engine. The rows are followed through adding, removal, rebuild and the caller's
 * transactions.
 */
#include "platform/db/Db.h"
#include "platform/fulltext/MotoreFullText.h"
#include "platform/fulltext/tests/Corpus.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmora::fulltext;
using namespace velmora::fulltext::test;

namespace
{

// An archive folder with its database holding TfullText, opened in the default workspace.
class DbCatalogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ws = db::DBEngine::Workspaces(0);
        archivio = ws.CreateDatabase(dir.filePath(QStringLiteral("velmora32.mdb")));
        // Both codes carry a unique index, so a document has at most one row and no two rows share
        // an entry number.
        for (const char *sql :
             {"CREATE TABLE Tfulltext (codfulltext LONG NOT NULL, coddocumento LONG NOT NULL, "
              "uusize LONG NOT NULL,uupdate DATE NOT NULL)",
              "CREATE INDEX PrimaryKey  ON TFullText (coddocumento)  WITH PRIMARY",
              "CREATE UNIQUE INDEX Index1 ON TFullText (codfulltext) "}) {
            archivio.Execute(QString::fromLatin1(sql), db::dbFailOnError);
        }
        ASSERT_TRUE(MotoreFullText().CreaIndice(dir.filePath(QStringLiteral("velmora32.in1"))));
        for (int code = 1; code <= 3; ++code) {
            files[code] = dir.filePath(QStringLiteral("doc%1.txt").arg(code));
            ASSERT_TRUE(
                writeFile(files[code], QStringLiteral("documento %1 archivio").arg(code).toUtf8()));
        }
    }
    void TearDown() override { db::DBEngine::Workspaces(0).Close(); }

    // Checks each row while reading it: the two codes must be equal and uusize must match the file
    // on disk. A code without a file compares with size 0, so a stray row fails here.
    QList<qint32> rowCodes()
    {
        QList<qint32> out;
        db::Recordset rs = archivio.OpenRecordset(
            QStringLiteral("SELECT coddocumento, codfulltext, uusize FROM TfullText ORDER BY 1"),
            QVariantList{}, db::dbOpenSnapshot);
        for (; !rs.EOF_(); rs.MoveNext()) {
            EXPECT_EQ(rs.value(0).toInt(), rs.value(1).toInt());
            EXPECT_EQ(rs.value(2).toInt(), QFileInfo(files[rs.value(0).toInt()]).size());
            out << rs.value(0).toInt();
        }
        return out;
    }

    // Returns void because the ASSERT macros need it; a failed one leaves this helper but not the
    // calling test.
    void index(MotoreFullText &engine, const QList<qint32> &codes)
    {
        ASSERT_EQ(engine.IniziaScrittura(QString(), false), -1);
        for (qint32 code : codes) {
            QString message;
            int state = 0;
            bool stop = false;
            ASSERT_EQ(
                engine.IndicizzaFile(files[code], QString::number(code), message, state, stop), -1);
        }
        ASSERT_TRUE(engine.FineScrittura(0));
    }

    // Declared first, so destroyed last, after the workspace and database handles.
    QTemporaryDir dir;
    db::Workspace ws;
    db::Database archivio;
    std::map<qint32, QString> files;
};

} // namespace

TEST_F(DbCatalogTest, RowsFollowTheIndexThroughTheArchiveDatabase)
{
    MotoreFullText engine;
    engine.Collega(archivio, db::Database(), ws);
    // The index folder is found beside the archive database.
    EXPECT_EQ(QFileInfo(engine.indexPath()).fileName(), QStringLiteral("velmora32.in1"));
    EXPECT_TRUE(engine.Disponibile());

    index(engine, {1, 2, 3});
    EXPECT_EQ(rowCodes(), (QList<qint32>{1, 2, 3}));

    ASSERT_TRUE(engine.ApriIndice(QString()));
    ASSERT_TRUE(engine.RimuoviDocumento(2));
    EXPECT_TRUE(engine.ChiudiIndice());
    EXPECT_EQ(rowCodes(), (QList<qint32>{1, 3}));

    // A stray row and a missing one are put right by the rebuild.
    archivio.Execute(QStringLiteral("INSERT INTO TfullText VALUES (9, 9, 1, ?)"),
                     QVariantList{QDateTime::currentDateTime()}, db::dbFailOnError);
    // The index still holds 1 and 3 while the table now has 1 and 9, so the rebuild must drop 9
    // and write 3 again.
    archivio.Execute(QStringLiteral("DELETE FROM TfullText WHERE coddocumento = 3"),
                     db::dbFailOnError);
    ASSERT_TRUE(engine.ApriIndice(QString()));
    EXPECT_TRUE(engine.RicostruisciIndice());
    engine.ChiudiIndice();
    EXPECT_EQ(rowCodes(), (QList<qint32>{1, 3}));
}

TEST_F(DbCatalogTest, RowsAreWrittenInTheCallersTransaction)
{
    MotoreFullText engine;
    engine.Collega(archivio, db::Database(), ws);
    ws.BeginTrans();
    index(engine, {1});
    // The row can be read inside the open transaction and disappears with its rollback, so the
    // engine must not commit on its own.
    EXPECT_EQ(rowCodes(), QList<qint32>{1});
    ws.Rollback();
    EXPECT_TRUE(rowCodes().isEmpty());

    ws.BeginTrans();
    index(engine, {2});
    ws.CommitTrans();
    EXPECT_EQ(rowCodes(), QList<qint32>{2});
}
