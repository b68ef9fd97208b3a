/*
 * Fills the device and document tables and checks how a document code becomes a full file path.
 * The rows go in once apri() has run, and the test then reads each answer of
 * Generiche::PercorsoDocumento both from its return value and from the string passed in.
 */
#include "access/Generiche.h"
#include "database/tests/ArchivioFixture.h"

namespace
{

class DocumentPath : public archivio_test::Archivio
{
protected:
    void SetUp() override
    {
        Archivio::SetUp();
        apri();
        const QString device =
            QStringLiteral("INSERT INTO Tdevice (cdunita, unita, label, tipo, provenienza) "
                           "VALUES (?, ?, ' ', 'FI', 'A')");
        // The blanks around this folder and after "offerta.doc " must be gone from the joined
        // path.
        MainDb::DbArchivio.Execute(device, {1, QStringLiteral(" /media/DISC1 ")});
        MainDb::DbArchivio.Execute(device, {2, QStringLiteral("/")});
        const QString document =
            QStringLiteral("INSERT INTO Tdocumenti (coddocumento, cdunita, path) VALUES (?, ?, ?)");
        MainDb::DbArchivio.Execute(document, {10, 1, QStringLiteral("lettere/offerta.doc ")});
        MainDb::DbArchivio.Execute(document, {11, 2, QStringLiteral("home/anna/nota.txt")});
        // Units 9 and -1 have no row in Tdevice, so these two documents exist without a folder.
        MainDb::DbArchivio.Execute(document, {12, 9, QStringLiteral("perso.txt")});
        MainDb::DbArchivio.Execute(document, {13, -1, QStringLiteral("")});
    }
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
        // Filled again on each pass, so an empty string proves that the failing call cleared it.
        path = QStringLiteral("old");
        EXPECT_FALSE(Generiche::PercorsoDocumento(code, path)) << code;
        EXPECT_TRUE(path.isEmpty()) << code;
    }
}
