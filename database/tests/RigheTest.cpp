// Single rows of the open archive: look-ups by code and by name, and the two row updates.
#include "database/tests/ArchivioSuServer.h"

#include "database/RecordsetCondivisi.h"
#include "database/Righe.h"

using namespace archivio_test;

// Makes one document, a subfolder, a type and a second unit in a fresh archive, then reads and
// changes those rows through the MainDb functions and checks the result, partly with direct SQL.
// The look-ups shown share one rule for a missing row: those that give a row or a name come back
// empty, and those that give a code come back 0. The two updates answer false instead. Each test
// calls apri() before it touches the archive and ends with tuttiSuPrimaryKey(), because the
// functions work on recordsets shared with other callers.
class Righe : public ArchivioSuMotore
{
protected:
    // Every shared table is on PrimaryKey, as every user of them expects to find it.
    static void tuttiSuPrimaryKey()
    {
        // Seek works on whatever index is current, so a function that left one of these on another
        // index would make the next caller search by the wrong key.
        for (const db::Recordset *rs :
             {&MainDb::RsDocumenti, &MainDb::RsPathDocumenti, &MainDb::RsPercorsi,
              &MainDb::RsDevice, &MainDb::RsNomi, &MainDb::RsSottoCartelle, &MainDb::RsAutori,
              &MainDb::RsTipiDocumento})
            EXPECT_EQ(rs->Index(), "PrimaryKey");
    }
};
ARCHIVIO_SU_ENTRAMBI(Righe);

TEST_P(Righe, LookUpsFindByCodeAndByNameAndLeaveTheTablesOnTheirPrimaryKey)
{
    apri();
    const std::int32_t cod = archivia(file("a/lettera.txt"), "Lettera", "");
    ASSERT_NE(cod, 0);
    // The subfolder belongs to folder "0" of kind F, the DEFAULT folder that is looked up further
    // down.
    const std::int32_t sotto = MainDb::NuovaSottoCartella("Marzo", "F", "0", true);
    const std::int32_t tipo = MainDb::NuovoTipoDocumento("Bolla");
    MainDb::DbArchivio.Execute("UPDATE Tdocumenti SET sottocartella = ?, tipodocumento = ? "
                               "WHERE coddocumento = ?",
                               {sotto, tipo, cod});

    const std::optional<MainDb::DatiDocumento> d = MainDb::Documento(cod);
    ASSERT_TRUE(d);
    // The title is trimmed before the comparison, so padding does not count; dates are compared in
    // their stored form, year first.
    EXPECT_EQ(std::tuple(d->coddocumento, d->titolo.trimmed(), d->path, d->cdunita, d->provenienza,
                         d->dtdocumento, d->sottocartella, d->tipodocumento),
              std::tuple(cod, QString("Lettera"), QString("a/lettera.txt"), unita(),
                         QString("ESTER"), QString("20240305"), sotto, tipo));
    // Only one document is filed here, so cod + 1 stands for a code without a row.
    EXPECT_FALSE(MainDb::Documento(cod + 1));
    EXPECT_TRUE(MainDb::DocumentiInSottoCartella(sotto));
    EXPECT_FALSE(MainDb::DocumentiInSottoCartella(sotto + 1));
    EXPECT_TRUE(MainDb::HaPathDocumento(cod));
    EXPECT_FALSE(MainDb::HaPathDocumento(cod + 1));
    // The path "a/lettera.txt" is matched as a folder with its slash and a file name. The same
    // name under "b/" is not found, so the folder counts too.
    EXPECT_TRUE(MainDb::EsistePathDocumento(unita(), "a/", "lettera.txt"));
    EXPECT_FALSE(MainDb::EsistePathDocumento(unita(), "b/", "lettera.txt"));

    const std::optional<MainDb::DatiUnita> u = MainDb::UnitaRegistrata("A", home, " ");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->cdunita, unita());
    EXPECT_EQ(MainDb::Unita(unita())->descrizione, "Disco di prova");
    // Same path and last argument as above: the first argument alone makes this miss.
    EXPECT_FALSE(MainDb::UnitaRegistrata("T", home, " "));
    EXPECT_FALSE(MainDb::Unita(unita() + 1));

    EXPECT_EQ(MainDb::Cartella("0", "F")->descrizione, "DEFAULT");
    // A folder is known by code and kind together: "0" exists as F but not as C.
    EXPECT_FALSE(MainDb::Cartella("0", "C"));
    EXPECT_EQ(MainDb::CartellaPerNome("DEFAULT")->cdprop, "0");
    EXPECT_FALSE(MainDb::CartellaPerNome("Nessuna"));
    EXPECT_EQ(MainDb::SottoCartella(sotto)->descrizione, "Marzo");
    EXPECT_FALSE(MainDb::SottoCartella(sotto + 1));
    EXPECT_EQ(MainDb::CodiceSottoCartella("Marzo", "F", "0"), sotto);
    EXPECT_EQ(MainDb::CodiceSottoCartella("Marzo", "F", "1"), 0);

    // 0 is a real author row here, while CodiceAutore also gives 0 for an unknown name.
    EXPECT_EQ(MainDb::NomeAutore(0), "DEFAULT");
    EXPECT_FALSE(MainDb::NomeAutore(7));
    EXPECT_EQ(MainDb::CodiceAutore("Nessuno"), 0);
    EXPECT_EQ(MainDb::NomeTipoDocumento(tipo), "Bolla");
    EXPECT_FALSE(MainDb::NomeTipoDocumento(tipo + 1));
    EXPECT_EQ(MainDb::CodiceTipoDocumento("Bolla"), tipo);
    EXPECT_EQ(MainDb::CodiceTipoDocumento("Nessuno"), 0);
    tuttiSuPrimaryKey();
}

TEST_P(Righe, UpdatesWriteTheirColumnsOnlyAndRefuseAMissingRow)
{
    apri();
    const std::int32_t cod = archivia(file("a/lettera.txt"), "Lettera", "");
    ASSERT_NE(cod, 0);
    QString descr = "Secondo disco";
    const std::int32_t altra = MainDb::NuovoVolume("/mnt/due", "L2", descr, "FI", "A", 0);
    ASSERT_NE(altra, 0);

    // Another statement changed the description meanwhile: the unit's update keeps it.
    MainDb::DbArchivio.Execute("UPDATE Tdevice SET descrizione = 'Rinominato' WHERE cdunita = ?",
                               QVariantList{altra});
    // Fields left unset in ModificheUnita are not written, which is why the label is still L2
    // afterwards.
    MainDb::ModificheUnita m;
    m.unita = "/mnt/tre";
    m.pathagg = "/srv/tre";
    EXPECT_TRUE(MainDb::AggiornaUnita(altra, m));
    const MainDb::DatiUnita u = *MainDb::Unita(altra);
    EXPECT_EQ(
        std::tuple(u.unita, u.label, u.descrizione, u.pathagg),
        std::tuple(QString("/mnt/tre"), QString("L2"), QString("Rinominato"), QString("/srv/tre")));
    EXPECT_FALSE(MainDb::AggiornaUnita(altra + 1, m));
    QList<std::int32_t> codici;
    for (const MainDb::DatiUnita &e : MainDb::ElencoUnita())
        codici << e.cdunita;
    // The refused update has not added a third unit, and the list comes in this order.
    EXPECT_EQ(codici, (QList<std::int32_t>{unita(), altra}));

    // The document moves to the other unit with its path row; the file name stays unless given.
    ASSERT_TRUE(MainDb::SpostaDocumento(cod, altra, "b/lettera.txt", 5, QString(), true));
    // The unit and path are kept in two places, the document row and its path row, so both are
    // checked after the move.
    const MainDb::DatiDocumento d = *MainDb::Documento(cod);
    EXPECT_EQ(std::tuple(d.cdunita, d.path, d.masterizzato),
              std::tuple(altra, QString("b/lettera.txt"), QString()));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TPathDocumenti WHERE coddocumento = ? AND cdunita = ? "
                    "AND cdpercorso = 5 AND nomefile = 'lettera.txt'",
                    {cod, altra}),
              1);
    // This time a file name is given, so the path row takes nota.txt as well as the new path code
    // 6.
    ASSERT_TRUE(MainDb::SpostaDocumento(cod, altra, "b/nota.txt", 6, "nota.txt", false));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TPathDocumenti WHERE coddocumento = ? AND "
                    "nomefile = 'nota.txt' AND cdpercorso = 6",
                    {cod}),
              1);

    // Without its path row nothing changes.
    MainDb::DbArchivio.Execute("DELETE FROM TPathDocumenti WHERE coddocumento = ?",
                               QVariantList{cod});
    EXPECT_FALSE(MainDb::SpostaDocumento(cod, unita(), "c/x.txt", 7, "x.txt", false));
    // The refused move must not leave half its work behind: the document keeps the path of the
    // last move that succeeded.
    EXPECT_EQ(MainDb::Documento(cod)->path, "b/nota.txt");
    EXPECT_FALSE(MainDb::SpostaDocumento(cod + 1, unita(), "c/x.txt", 7, "x.txt", false));
    tuttiSuPrimaryKey();
}
