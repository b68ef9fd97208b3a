// The protocol register's settings follow the archive that opens.
#include "database/tests/ArchivioFixture.h"

#include "protocol/ModDatiAgg.h"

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
