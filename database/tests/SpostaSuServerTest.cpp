// A folder archive moved to a server keeps every row: each table of each database file has the
// same number of rows and the same checksum of its values on the server as in the file it came
// from (kept beside as "<name>.folder").
#include "database/tests/ArchivioSuServer.h"

#include "tests/support/Impronta.h"

using namespace archivio_test;

class SpostaSuServer : public ArchivioSuServer
{
};

TEST_F(SpostaSuServer, EveryTableKeepsItsRowsAndTheirValues)
{
    apri();
    // Rows of every kind the archive holds: documents with comments and keywords, folders, an
    // author, a subfolder, dates and Nulls.
    for (int n = 0; n < 20; ++n)
        ASSERT_NE(archivia(file(QStringLiteral("cartella%1/doc%2.txt").arg(n % 3).arg(n)),
                           QStringLiteral("Titolo àccentato %1").arg(n),
                           QStringLiteral("commento del documento %1, più lungo di una riga di "
                                          "sessanta caratteri per averne due")
                               .arg(n)),
                  0);
    ASSERT_NE(MainDb::NuovoAutore(QStringLiteral("Autore Ünico")), 0);
    ASSERT_NE(MainDb::NuovaSottoCartella(QStringLiteral("Sotto"), QStringLiteral("F"),
                                         QStringLiteral("1"), true),
              0);
    MainDb::ChiudiDatabase();
    QMap<QString, QMap<QString, velmora::test::ImprontaTabella>> prima;
    for (const QString &f : MainDb::FileDatabaseArchivio())
        prima[f] = velmora::test::impronta(dati + QLatin1Char('/') + f);
    ASSERT_GT(prima[QStringLiteral("velmora32.mdb")][QStringLiteral("tdocumenti")].righe, 0);

    ARCHIVIO_SU_SERVER("sposta");
    for (const QString &f : MainDb::FileDatabaseArchivio()) {
        SCOPED_TRACE(f.toStdString());
        ASSERT_TRUE(db::IsServerLink(dati + QLatin1Char('/') + f));
        // The file kept beside is the file as it was.
        EXPECT_EQ(velmora::test::impronta(dati + QLatin1Char('/') + f + QStringLiteral(".folder")),
                  prima[f]);
        const auto dopo = velmora::test::impronta(dati + QLatin1Char('/') + f);
        for (auto t = prima[f].cbegin(); t != prima[f].cend(); ++t) {
            SCOPED_TRACE(t.key().toStdString());
            ASSERT_TRUE(dopo.contains(t.key()));
            EXPECT_EQ(dopo[t.key()].righe, t->righe);
            EXPECT_EQ(dopo[t.key()].somma, t->somma);
        }
    }
}
