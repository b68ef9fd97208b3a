// make-archive's archive: the counts it promises, every document reaching its file, the
// full-text index finding the probe word, and the refusals of a folder in use or a bad count.
#include "tools/popola/Popola.h"

#include "access/MainApi.h"
#include "database/MainDb.h"
#include "platform/fulltext/MotoreFullText.h"
#include "shell/StradeProgramma.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>

#include <gtest/gtest.h>

namespace
{

// Returns the first column of the first row from the open archive. With no row it gives -1, a
// value no COUNT can produce, so a failed check tells the two apart.
qint64 conta(const QString &sql)
{
    db::Recordset rs = MainDb::DbArchivio.OpenRecordset(sql, {}, db::dbOpenSnapshot);
    return rs.EOF_() ? -1 : rs.value(0).toLongLong();
}

// Each test gets its own temporary root. The archive folder is only named here, not created,
// because Genera wants it missing or empty.
class Popola : public ::testing::Test
{
protected:
    QTemporaryDir radice;
    QString cartella;

    void SetUp() override
    {
        // The volume list is built once, in the capture, and the lambda owns it, so the provider
        // stays usable after SetUp returns.
        velmora::system::setVolumeProvider(
            [volumi = velmora::test::fixedVolumes(radice.path(), {QStringLiteral("DATI")})] {
                return volumi;
            });
        StradeProgramma::Installa();
        // This setting is shared by the whole program, so every test points it into its own root.
        MainDb::CartellaAppo = radice.filePath(QStringLiteral("appo"));
        cartella = radice.filePath(QStringLiteral("DATI/archivio"));
    }
    void TearDown() override
    {
        // The database closes while its folder still exists: radice deletes the tree only when the
        // fixture is destroyed, after TearDown.
        MainDb::ChiudiDatabase();
        velmora::system::setVolumeProvider({});
    }
};

// 200 documents over 60 files: 140 of them linked copies.
TEST_F(Popola, TheArchiveHoldsWhatThePlanPromisesAndEveryDocumentReachesItsFile)
{
    // Each report overwrites the one before it for the same step, so the map ends with the final
    // count of every step.
    std::map<QString, std::int32_t> ultimo;
    // One document in ten would be 20 files, fewer than the 60 passed here, so the plan takes 60
    // and the other 140 documents become linked copies.
    const popola::Esito e = popola::Genera(
        200, cartella,
        [&](const char *passo, std::int32_t n) { ultimo[QString::fromLatin1(passo)] = n; }, 60);
    ASSERT_TRUE(e.ok) << qPrintable(e.errore);
    EXPECT_EQ(ultimo["archived"], 200);
    EXPECT_EQ(ultimo["catalogued"], 200);
    EXPECT_EQ(ultimo["in the full-text index"], 54);
    const popola::Piano &p = e.piano;
    EXPECT_EQ(e.indicizzati, 54); // the 60 files less their 6 images

    // Genera leaves the archive closed, so the test names its folder and opens it before any
    // query.
    MainDb::CartellaDati = cartella;
    ASSERT_TRUE(MainDb::ApriDatabase());
    // The literal figures follow from the call's 200 and 60, while those taken from p check the
    // database against the plan. The two counts on Protocolli together show that no protocol
    // number was given twice.
    const struct {
        const char *sql;
        qint64 atteso;
    } casi[] = {
        {"SELECT COUNT(*) FROM Tdocumenti", 200},
        {"SELECT COUNT(*) FROM Tdocumenti WHERE provenienza LIKE 'L%'", 140},
        {"SELECT COUNT(*) FROM TLink", 140},
        {"SELECT COUNT(*) FROM TPathDocumenti", 60},
        {"SELECT COUNT(*) FROM Tnomi WHERE descrizione LIKE 'Pratiche %' OR descrizione = "
         "'Corrispondenza'",
         p.cartelle},
        {"SELECT COUNT(*) FROM TSottoCartella", p.sottoCartelle},
        {"SELECT COUNT(DISTINCT cdautore) FROM Tdocumenti", p.autori},
        {"SELECT COUNT(DISTINCT tipodocumento) FROM Tdocumenti", p.tipi},
        {"SELECT COUNT(*) FROM Protocolli", p.protocollati},
        {"SELECT COUNT(DISTINCT Protocollo) FROM Protocolli", p.protocollati},
        {"SELECT COUNT(*) FROM Protocolli WHERE Anno = strftime('%Y', 'now')", p.protocollati},
        {"SELECT COUNT(*) FROM bookm", p.segnalibri},
        {"SELECT COUNT(*) FROM Tdocumenti d JOIN Tnomi n ON n.cdprop = d.cdprop AND n.tipo = "
         "d.tipoprop WHERE n.descrizione = 'Corrispondenza'",
         p.nellaGrande},
    };
    for (const auto &c : casi)
        EXPECT_EQ(conta(QString::fromLatin1(c.sql)), c.atteso) << c.sql;
    // The table only proves that plan and database agree; these fixed numbers catch a plan that is
    // itself wrong.
    EXPECT_EQ(p.protocollati, 40);
    EXPECT_EQ(p.nellaGrande, 40);

    // Each file's document reaches its file in the archive's files folder; the files on disk
    // are the 60 and no more.
    db::Recordset rs = MainDb::DbArchivio.OpenRecordset(
        QStringLiteral("SELECT coddocumento FROM Tdocumenti WHERE provenienza NOT LIKE 'L%'"), {},
        db::dbOpenSnapshot);
    int raggiunti = 0;
    for (; !rs.EOF_(); rs.MoveNext()) {
        std::int32_t codice = rs.value(0).toInt();
        QString percorso;
        ASSERT_TRUE(MainApi::AccediDocumento(codice, QStringLiteral("C"), &percorso)) << codice;
        // The closing slash matters: without it a sibling folder whose name merely starts with
        // "files" would pass.
        EXPECT_TRUE(percorso.startsWith(cartella + QStringLiteral("/files/")))
            << qPrintable(percorso);
        EXPECT_TRUE(QFile::exists(percorso)) << qPrintable(percorso);
        ++raggiunti;
    }
    // An empty recordset would skip the loop and its checks, so the number of turns is checked
    // too.
    EXPECT_EQ(raggiunti, 60);
    // Every copy's parent is one of them.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TLink l JOIN Tdocumenti d ON "
                                   "d.coddocumento = l.cdpadre WHERE d.provenienza NOT LIKE 'L%'")),
              140);

    // The probe word is in every text file, the probe phrase too.
    velmora::fulltext::MotoreFullText motore;
    // The engine works on the databases opened above, so it is linked to them before the index is
    // opened.
    motore.Collega(MainDb::DbArchivio, MainDb::DbAppoggio, MainDb::SpazioLavoro);
    ASSERT_TRUE(motore.ApriIndice(MainDb::PathIndiceFullText));
    // The word is searched bare and the phrase inside double quotes.
    for (const QString &criterio :
         {QString::fromLatin1(popola::kParolaSonda),
          QLatin1Char('"') + QString::fromLatin1(popola::kFraseSonda) + QLatin1Char('"')}) {
        ASSERT_TRUE(motore.EseguiQuery(criterio)) << qPrintable(criterio);
        int trovati = 0;
        qint32 codice = 0, hits = 0;
        // RisultatoCorrente both fetches the hit and ends the loop, by returning false when none
        // is left.
        for (motore.PrimoRisultato(); motore.RisultatoCorrente(codice, hits);
             motore.RisultatoSuccessivo())
            ++trovati;
        // One hit for each text file: the 6 images and the 140 linked copies add none.
        EXPECT_EQ(trovati, 54) << qPrintable(criterio);
    }
    // The index is closed and the engine released before TearDown closes the databases they use.
    motore.ChiudiIndice();
    motore.Rilascia();
}

// A few thousand distinct files; a large archive one document in ten, up to 10,000 (so that
// 10,000 of its documents can go on the pre-mastering list); never more than the documents.
TEST(PianoPopola, TheDistinctFilesFollowTheArchivesSize)
{
    // For 50000 documents a tenth is 5000, above the 3000 default, so 5000 wins. For 1000000 a
    // tenth is 100000, cut to 10000. A single document gets one file, whatever the limit.
    const struct {
        std::int32_t documenti, fileMassimi, file;
    } casi[] = {
        {200, 60, 60},
        {20, 8, 8},
        {1, popola::kFileMassimi, 1},
        {10000, popola::kFileMassimi, 3000},
        {50000, popola::kFileMassimi, 5000},
        {100000, popola::kFileMassimi, 10000},
        {1000000, popola::kFileMassimi, 10000},
    };
    for (const auto &c : casi)
        EXPECT_EQ(popola::PianoPer(c.documenti, c.fileMassimi).file, c.file) << c.documenti;
}

TEST_F(Popola, AFolderInUseOrABadCountIsRefusedAndNothingIsMade)
{
    // One unrelated file is enough to make the folder count as in use.
    QDir().mkpath(cartella);
    QFile altro(cartella + QStringLiteral("/altro.txt"));
    ASSERT_TRUE(altro.open(QIODevice::WriteOnly));
    altro.close();
    popola::Esito e = popola::Genera(10, cartella);
    EXPECT_FALSE(e.ok);
    EXPECT_TRUE(e.errore.contains(QStringLiteral("not empty"))) << qPrintable(e.errore);
    // Still one entry, so the refusal came before anything was written beside altro.txt.
    EXPECT_EQ(QDir(cartella).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 1);

    const QString vuota = radice.filePath(QStringLiteral("DATI/vuota"));
    // A count of 0 is below the minimum of 1 and must be refused before the folder is created.
    e = popola::Genera(0, vuota);
    EXPECT_FALSE(e.ok);
    EXPECT_FALSE(QFileInfo::exists(vuota));
}

} // namespace
