#include "access/Generiche.h"
#include "database/MainDb.h"
#include "platform/db/Constants.h"
#include "platform/db/Dao.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

class DocumentPath : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        const QString path = dir_.filePath(QStringLiteral("velmora32.mdb"));
        ASSERT_TRUE(QFile::copy(
            QDir(velmora::test::programDir()).filePath(QStringLiteral("vuoto32.mdb")), path));
        db_ = db::DBEngine::OpenDatabase(path);
        const QString device =
            QStringLiteral("INSERT INTO Tdevice (cdunita, unita, label, tipo, provenienza) "
                           "VALUES (?, ?, ' ', 'FI', 'A')");
        db_.Execute(device, {1, QStringLiteral(" /media/DISC1 ")});
        db_.Execute(device, {2, QStringLiteral("/")});
        const QString document =
            QStringLiteral("INSERT INTO Tdocumenti (coddocumento, cdunita, path) VALUES (?, ?, ?)");
        db_.Execute(document, {10, 1, QStringLiteral("lettere/offerta.doc ")});
        db_.Execute(document, {11, 2, QStringLiteral("home/anna/nota.txt")});
        db_.Execute(document, {12, 9, QStringLiteral("perso.txt")});
        db_.Execute(document, {13, -1, QStringLiteral("")});
        MainDb::RsDocumenti = db_.OpenRecordset(QStringLiteral("Tdocumenti"), db::dbOpenTable);
        MainDb::RsDocumenti.setIndex(QStringLiteral("PrimaryKey"));
        MainDb::RsDevice = db_.OpenRecordset(QStringLiteral("Tdevice"), db::dbOpenTable);
        MainDb::RsDevice.setIndex(QStringLiteral("PrimaryKey"));
    }
    void TearDown() override
    {
        MainDb::RsDocumenti.Close();
        MainDb::RsDevice.Close();
        db_.Close();
    }

    QTemporaryDir dir_;
    db::Database db_;
};

} // namespace

TEST_F(DocumentPath, JoinsTheUnitsFolderAndTheStoredPath)
{
    QString path = QStringLiteral("old");
    EXPECT_TRUE(Generiche::PercorsoDocumento(10, path));
    EXPECT_EQ(path, QStringLiteral("/media/DISC1/lettere/offerta.doc"));
    EXPECT_TRUE(Generiche::PercorsoDocumento(11, path));
    EXPECT_EQ(path, QStringLiteral("/home/anna/nota.txt"));

    // No such document, or a unit that is not in the device table (a linked copy's -1).
    for (int code : {99, 12, 13}) {
        path = QStringLiteral("old");
        EXPECT_FALSE(Generiche::PercorsoDocumento(code, path)) << code;
        EXPECT_TRUE(path.isEmpty()) << code;
    }
}
