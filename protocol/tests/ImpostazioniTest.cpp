// The protocol register's settings follow the archive that opens.
#include "database/tests/ArchivioFixture.h"

#include "platform/registry/Registry.h"
#include "protocol/ModDatiAgg.h"

#include <tuple>

using namespace archivio_test;

TEST_F(Archivio, ProtocolSettingsComeFromSetupAndTheKeywordOptionDefaultsToOn)
{
    ModDatiAgg::SeguiArchivio();
    Generiche::IndicizzaChiavi = false;
    apri();
    EXPECT_TRUE(Generiche::IndicizzaChiavi); // Setup has no row
    MainDb::DbArchivio.Execute("INSERT INTO Setup (Tpa, AttivaProtocollo, AutoProtocollo, SiKey) "
                               "VALUES (1, 1, 0, 0)");
    ASSERT_TRUE(MainDb::ChiudiDatabase());
    apri();
    EXPECT_FALSE(Generiche::IndicizzaChiavi);
}

TEST_F(Archivio, ProtocolSettingsRoundTripUnderTheArchivesSlot)
{
    apri();
    auto impostazione = [](const char *chiave) {
        return registry::getSetting("Database", QString::fromLatin1(chiave), "mancante");
    };
    // An archive that is not listed keeps its year and series under slot "000".
    ModDatiAgg::TrovaIndiceDatabase();
    EXPECT_EQ(MainDb::IndiceDatabase, 0);
    ModDatiAgg::ProtocolloAttivo = ModDatiAgg::ProtocolloAutomatico = true;
    ModDatiAgg::TipoNumerazione = 2;
    ModDatiAgg::AnnoProtocollo = 2031;
    ModDatiAgg::SerieProtocollo = "B";
    Generiche::IndicizzaChiavi = false;
    ModDatiAgg::SalvaImpostazioniProtocollo();
    EXPECT_EQ(impostazione("AnnoCorrente000"), "2031");
    EXPECT_EQ(impostazione("SerieCorrente000"), "B");
    // Stored again: the one Setup row is edited.
    ModDatiAgg::TipoNumerazione = 1;
    ModDatiAgg::SalvaImpostazioniProtocollo();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Setup"), 1);
    EXPECT_EQ(conta("SELECT Tpa * 1000 + AttivaProtocollo * 100 + AutoProtocollo * 10 + SiKey "
                    "FROM Setup"),
              1110);

    ModDatiAgg::ProtocolloAttivo = ModDatiAgg::ProtocolloAutomatico = false;
    ModDatiAgg::TipoNumerazione = 3;
    ModDatiAgg::AnnoProtocollo = 1990;
    ModDatiAgg::SerieProtocollo = " ";
    Generiche::IndicizzaChiavi = true;
    ModDatiAgg::CaricaImpostazioniProtocollo();
    EXPECT_TRUE(ModDatiAgg::ProtocolloAttivo);
    EXPECT_TRUE(ModDatiAgg::ProtocolloAutomatico);
    EXPECT_EQ(ModDatiAgg::TipoNumerazione, 1);
    EXPECT_EQ(ModDatiAgg::AnnoProtocollo, 2031);
    EXPECT_EQ(ModDatiAgg::SerieProtocollo, "B");
    EXPECT_FALSE(Generiche::IndicizzaChiavi);

    // A listed archive reads its own slot, found by its exact folder: a series of several
    // characters gives its first, an empty one the blank; a year that is no number stays.
    MainDb::ElencoPathArchivi[6] = dati.toUpper();
    MainDb::ElencoPathArchivi[7] = dati;
    registry::saveSetting("Database", "Master", dati);
    registry::saveSetting("Database", "AnnoCorrente007", "duemila");
    registry::saveSetting("Database", "SerieCorrente007", "XY");
    ModDatiAgg::TrovaIndiceDatabase();
    EXPECT_EQ(MainDb::IndiceDatabase, 7);
    ModDatiAgg::CaricaImpostazioniProtocollo();
    EXPECT_EQ(ModDatiAgg::AnnoProtocollo, 2031);
    EXPECT_EQ(ModDatiAgg::SerieProtocollo, "X");
    registry::saveSetting("Database", "SerieCorrente007", "");
    ModDatiAgg::CaricaImpostazioniProtocollo();
    EXPECT_EQ(ModDatiAgg::SerieProtocollo, " ");
}

TEST_F(Archivio, WithoutASetupRowTheRegisterIsOffAndAFailedStoreWritesNoSetting)
{
    apri();
    ModDatiAgg::ProtocolloAttivo = ModDatiAgg::ProtocolloAutomatico = true;
    ModDatiAgg::TipoNumerazione = 1;
    Generiche::IndicizzaChiavi = false;
    ModDatiAgg::CaricaImpostazioniProtocollo();
    EXPECT_FALSE(ModDatiAgg::ProtocolloAttivo);
    EXPECT_FALSE(ModDatiAgg::ProtocolloAutomatico);
    EXPECT_EQ(ModDatiAgg::TipoNumerazione, 3);
    EXPECT_TRUE(Generiche::IndicizzaChiavi);
    // No year stored: the clock's.
    EXPECT_EQ(ModDatiAgg::AnnoProtocollo, QDate::currentDate().year());

    // Setup cannot be written: the failure reaches the caller before the settings are written.
    MainDb::DbArchivio.Execute("DROP TABLE Setup", db::dbFailOnError);
    ModDatiAgg::AnnoProtocollo = 2040;
    EXPECT_ANY_THROW(ModDatiAgg::SalvaImpostazioniProtocollo());
    EXPECT_FALSE(registry::settingExists("Database", "AnnoCorrente000"));
}

TEST(TestoProtocollo, AProtocolShowsAsYearSeriesAndTenDigits)
{
    EXPECT_EQ(ModDatiAgg::NumeroProtocolloTesto(2001, "A", 42), "2001-A\\0000000042");
    EXPECT_EQ(ModDatiAgg::NumeroProtocolloTesto(2001, " ", 0), "2001- \\0000000000");
    EXPECT_EQ(ModDatiAgg::NumeroProtocolloTesto(2001, "", 7), "2001- \\0000000007");
    // Only the series' first letter; a year of fewer digits padded; the largest ten-digit
    // number; beyond four and ten digits, or below zero, as they come.
    const std::tuple<int, QString, qint64, QString> casi[] = {
        {2024, "BC", 9999999999, "2024-B\\9999999999"},
        {7, "\u00c8", 1, "0007-\u00c8\\0000000001"},
        {0, " ", 0, "0000- \\0000000000"},
        {10000, "A", 1, "10000-A\\0000000001"},
        {2024, "A", 12345678901, "2024-A\\12345678901"},
        {2024, "A", -5, "2024-A\\-000000005"},
    };
    for (const auto &[anno, serie, numero, atteso] : casi)
        EXPECT_EQ(ModDatiAgg::NumeroProtocolloTesto(anno, serie, numero), atteso) << numero;
}
