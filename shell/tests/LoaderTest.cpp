/*
 * Fills the settings store, runs the start-up load Generiche::CaricaImpostazioni, and compares the
 * module variables and the values written back with the expected ones. The usual path is save()
 * into the store, then the load, then checks on the globals and, through stored(), on the store
 * itself. The results land in globals that outlive a test, so the fixture puts a known value into
 * those that could mislead the next one. A few tests call a single routine directly: the archive
 * slot lookup, the volume options and the list of recent documents. Where the load shows a
 * message, its answer has to be queued beforehand.
 */
#include "access/Generiche.h"
#include "common/Folders.h"
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "common/MainDbOpzioni.h"
#include "imaging/LEAD.h"
#include "mastering/Generiche.h"
#include "mastering/MainApiVolumi.h"
#include "platform/registry/Registry.h"
#include "platform/ui/QtLanguage.h"
#include "protocol/ModDatiAgg.h"
#include "shell/Generiche.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using velmora::test::script;

namespace
{

const QString kOpzioni = QStringLiteral("Opzioni");
// The volume options are numbers read and written here as DWORDs under the current user, so they
// need the full key path; the other settings go through a section and a key name.
const QString kMasterKey = QStringLiteral("Software\\VB and VBA Program Settings\\Velmora\\Master");

// The assertion sits in a void helper, so a failed write ends the helper alone: the test is marked
// as failed but its body goes on.
void save(const QString &section, const QString &key, const QString &value)
{
    ASSERT_TRUE(registry::saveSetting(section, key, value));
}

// The fallback is a text that no test stores, so a key that was never written can be told from one
// that holds an empty value.
QString stored(const QString &section, const QString &key)
{
    return registry::getSetting(section, key, QStringLiteral("<missing>"));
}

class Loader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Module variables live for the whole program; start each test as a fresh program does.
        Generiche::DocumentiRecenti.fill(0);
        // A volume option missing from the registry leaves its variable as it was, so a value from
        // an earlier test would show through if these were not cleared.
        MainApi::CompressTarget = MainApi::RemoveOriginal = MainApi::MakeVolumes = 0;
        MainApi::VolumeSize = MainApi::OverWriteOld = MainApi::OverWritePrompt = 0;
        MainApi::IgnoreOffLine = 0;
        Generiche::FaseMasterizzazioneAperta = false;
        // True and 0 are the opposite of what a first start must give (false and 2), so the
        // first-start test proves that the load really assigns both.
        Generiche::IndicizzaChiavi = true;
        Generiche::ModoRisultati = 0;
        // The slot lookup gives 0 for no match and the slot number otherwise. -7 is neither, so a
        // test that finds 0 or 1 knows the lookup ran.
        MainDb::IndiceDatabase = -7;
    }
};

} // namespace

TEST_F(Loader, FirstStartWithAnEmptyStoreGivesEveryDefault)
{
    // With no language stored, the desktop locale decides the offset: en_US gives 5000 here, it_IT
    // gives 0 in the Italian test. It must be set before the load.
    velmora::test::setDesktopLocale(QStringLiteral("en_US.UTF-8"));
    Generiche::CaricaImpostazioni();

    EXPECT_EQ(MainApi::BaseLingua, 5000);
    // The defaults are also written to the store. The offset is written with a blank before its
    // digits, and the comparison is exact, so the blank is part of the expected value.
    EXPECT_EQ(stored(kOpzioni, QStringLiteral("Lingua")), QStringLiteral(" 5000"));
    EXPECT_EQ(stored(kOpzioni, QStringLiteral("Perc.")), common::programFolder());
    EXPECT_EQ(stored(kOpzioni, QStringLiteral("Rel.")), QStringLiteral("2-32"));
    EXPECT_EQ(stored(kOpzioni, QStringLiteral("Vers.")), QString::number(VELMORA_REVISION));

    // With no folder stored, the data folder and the work folder both fall back to DATABASE under
    // the data home, so one expected path serves both checks, and the default archive further down
    // as well.
    const QString database =
        QDir(qEnvironmentVariable("VELMORA_DATA_HOME")).filePath(QStringLiteral("DATABASE"));
    EXPECT_EQ(MainDb::CartellaDati, database);
    EXPECT_EQ(MainDb::CartellaAppo, database);
    EXPECT_EQ(MainDb::CampiGriglia, QStringLiteral("04,01,02,03,05,06"));
    EXPECT_EQ(MainDb::CampiAlbero, QStringLiteral("01,02,03,05"));

    EXPECT_FALSE(Generiche::Reindicizza);
    EXPECT_TRUE(MainDb::ProponiCartella);
    EXPECT_TRUE(MainDb::ProponiTitolo);
    EXPECT_FALSE(MainDb::ProponiTipoDocumento);
    EXPECT_FALSE(LEAD::MostraBarraStato);
    EXPECT_TRUE(MainDb::UndoImmagine);
    EXPECT_FALSE(LEAD::OpzioniApertura);
    EXPECT_EQ(MainDb::ModoCrittografia, QStringLiteral("1"));
    EXPECT_EQ(MainDb::ModoCompressione, QStringLiteral("1"));
    EXPECT_FALSE(MainDb::UsaWordPad);
    EXPECT_FALSE(MainDb::MostraListaDoc);
    EXPECT_FALSE(MainDb::MantieniDati);
    EXPECT_TRUE(Generiche::AutoThumb);
    EXPECT_EQ(Generiche::DimThumb, 100);
    EXPECT_EQ(Generiche::ThOffset, 10);

    EXPECT_EQ(MainApi::CompressTarget, 0);
    EXPECT_EQ(MainApi::RemoveOriginal, 0);
    EXPECT_EQ(MainApi::MakeVolumes, 0);
    EXPECT_EQ(MainApi::VolumeSize, 0);
    EXPECT_EQ(MainApi::OverWriteOld, 0);
    EXPECT_EQ(MainApi::OverWritePrompt, 0);
    EXPECT_EQ(MainApi::IgnoreOffLine, 0);

    EXPECT_FALSE(Generiche::IndicizzaChiavi);
    EXPECT_EQ(Generiche::ModoRisultati, 2);
    EXPECT_EQ(Generiche::AttesaAutomazione, 15000);
    EXPECT_FALSE(Generiche::FaseMasterizzazioneAperta);
    EXPECT_EQ(MainDb::SeparatoriRicerca.size(), 34);
    for (std::int32_t code : Generiche::DocumentiRecenti)
        EXPECT_EQ(code, 0);

    // Nineteen fixed file types, the last one the text files in the current language.
    ASSERT_EQ(MainDb::ElencoEstensioni.size(), 20);
    // Twenty entries hold nineteen types because the types are counted from 1: "cal" is at index 1
    // and "txt" at index 19. Both lists must have the same length, since one index serves them
    // both.
    ASSERT_EQ(MainDb::ElencoDescrEstensioni.size(), 20);
    EXPECT_EQ(MainDb::ElencoEstensioni[1], QStringLiteral("cal"));
    // Descriptions are padded with blanks to 20 characters: "CALS" gets 16 of them, "Windows &
    // OS/2" gets 6.
    EXPECT_EQ(MainDb::ElencoDescrEstensioni[1], QStringLiteral("CALS                "));
    EXPECT_EQ(MainDb::ElencoDescrEstensioni[16], QStringLiteral("Windows & OS/2      "));
    EXPECT_EQ(MainDb::ElencoEstensioni[19], QStringLiteral("txt"));
    EXPECT_EQ(MainDb::ElencoDescrEstensioni[19], MainDb::TestoFisso(MainApi::Testo(706), 20));

    // The default archive is registered in the default folder, and it is the current one.
    EXPECT_EQ(stored(QStringLiteral("Database"), QStringLiteral("DbDesc001")),
              QStringLiteral("DEFAULT"));
    EXPECT_EQ(stored(QStringLiteral("Database"), QStringLiteral("DbPath001")), database);
    EXPECT_EQ(stored(QStringLiteral("Database"), QStringLiteral("DbKey001")), QStringLiteral("1"));
    EXPECT_EQ(MainDb::ElencoPathArchivi[1], database);
    // An asterisk stands for a slot with nothing registered. Slot 2 is the first one after the
    // default archive.
    EXPECT_EQ(MainDb::ElencoDescrArchivi[2], QStringLiteral("*"));
    EXPECT_EQ(MainDb::IndiceDatabase, 1);
    // Nothing asked.
    EXPECT_TRUE(script().shown().isEmpty());
}

TEST_F(Loader, LanguageOffsetIsReadRoundedAndWrittenBack)
{
    // The stored text is read as a number and rounded with halves going to the even neighbour: 0.5
    // gives 0 and 4999.5 gives 5000. Text without a number counts as 0, while a negative value or
    // one too large for an int falls back to 5000.
    const struct {
        const char *text;
        int offset;
        const char *written;
    } cases[] = {
        {"0", 0, " 0"},        {" 5000", 5000, " 5000"},       {"5000", 5000, " 5000"},
        {"-1", 5000, " 5000"}, {"4999.5", 5000, " 5000"},      {"0.5", 0, " 0"},
        {"abc", 0, " 0"},      {"99999999999", 5000, " 5000"},
    };
    for (const auto &c : cases) {
        save(kOpzioni, QStringLiteral("Lingua"), QString::fromLatin1(c.text));
        Generiche::CaricaImpostazioni();
        EXPECT_EQ(MainApi::BaseLingua, c.offset) << c.text;
        // The store is compared too, because the load replaces what it read with the cleaned form:
        // "5000" comes back as " 5000" and "-1" as " 5000".
        EXPECT_EQ(stored(kOpzioni, QStringLiteral("Lingua")), QString::fromLatin1(c.written))
            << c.text;
    }
}

TEST_F(Loader, AFirstStartOnAnItalianDesktopIsItalianAndStaysSo)
{
    // The first load turns the Italian locale into offset 0 and stores it. The second load finds
    // that value in the store, so the English locale set in between has no effect.
    velmora::test::setDesktopLocale(QStringLiteral("it_IT.UTF-8"));
    Generiche::CaricaImpostazioni();
    EXPECT_EQ(MainApi::BaseLingua, 0);
    EXPECT_EQ(stored(kOpzioni, QStringLiteral("Lingua")), QStringLiteral(" 0"));
    EXPECT_EQ(ui::qtLanguage(), QStringLiteral("it"));
    // The stored language stays, whatever the desktop says later.
    velmora::test::setDesktopLocale(QStringLiteral("en_US.UTF-8"));
    Generiche::CaricaImpostazioni();
    EXPECT_EQ(MainApi::BaseLingua, 0);
}

TEST_F(Loader, AnOffsetWithoutTextsKeepsItsValueTakesEnglishTextsAndRunsToTheEnd)
{
    for (int offset : {10000, 15000, 20000}) {
        // The reference text must be fetched with the English offset in force, before the load
        // changes it. It is set again on each pass because the previous one left 10000 or 15000
        // behind.
        MainApi::BaseLingua = 5000;
        const QString english = MainApi::Testo(199);
        save(kOpzioni, QStringLiteral("Lingua"), QString::number(offset));
        // The previous pass left 1 here. Without the reset, the last check would succeed even if
        // the load had stopped halfway.
        MainDb::IndiceDatabase = -7;
        Generiche::CaricaImpostazioni();
        EXPECT_EQ(MainApi::BaseLingua, offset);
        EXPECT_EQ(MainDb::CampiTitolo[1], english) << offset;
        // The last step ran.
        EXPECT_EQ(MainDb::IndiceDatabase, 1) << offset;
    }
}

TEST_F(Loader, FlagsAreFalseOnlyForNoExceptAutoThumbWhichIsTrueOnlyForSi)
{
    // The comparison is exact and case-sensitive: "no" is not "NO", so the ordinary flags become
    // true, and "si" is not "SI", so AutoThumb stays false. An empty stored text also differs from
    // a missing key: Reindicizza is false when "Reindex" is missing but true when it is stored
    // empty.
    const struct {
        const char *text;
        bool flag;
        bool autoThumb;
    } cases[] = {
        {"NO", false, false}, {"SI", true, true},  {"", true, false},
        {"no", true, false},  {"si", true, false},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        // All eleven keys get the same text, so one load per case checks them together. AutoThumb
        // has its own column because it starts from the opposite rule.
        for (const char *key :
             {"Reindex", "CartellaDir", "FileTitolo", "EsteDoc", "BarraStato", "UndoImmagine",
              "LoadImage", "PraxoLanch", "ListaDoc", "Mantieni", "AutoThumb"})
            save(kOpzioni, QString::fromLatin1(key), text);
        Generiche::CaricaImpostazioni();
        EXPECT_EQ(Generiche::Reindicizza, c.flag) << c.text;
        EXPECT_EQ(MainDb::ProponiCartella, c.flag) << c.text;
        EXPECT_EQ(MainDb::ProponiTitolo, c.flag) << c.text;
        EXPECT_EQ(MainDb::ProponiTipoDocumento, c.flag) << c.text;
        EXPECT_EQ(LEAD::MostraBarraStato, c.flag) << c.text;
        EXPECT_EQ(MainDb::UndoImmagine, c.flag) << c.text;
        EXPECT_EQ(LEAD::OpzioniApertura, c.flag) << c.text;
        EXPECT_EQ(MainDb::UsaWordPad, c.flag) << c.text;
        EXPECT_EQ(MainDb::MostraListaDoc, c.flag) << c.text;
        EXPECT_EQ(MainDb::MantieniDati, c.flag) << c.text;
        EXPECT_EQ(Generiche::AutoThumb, c.autoThumb) << c.text;
    }
}

TEST_F(Loader, ModesAreTheirNumericValueAsText)
{
    // The number at the start of the text counts and the rest is dropped: "2abc" and " 2" both
    // give "2". Text with no number gives "0", and so does an empty stored value, whereas a
    // missing key gives the default "1".
    const struct {
        const char *text;
        const char *mode;
    } cases[] = {{"3", "3"}, {" 2", "2"}, {"x", "0"}, {"", "0"}, {"2abc", "2"}};
    for (const auto &c : cases) {
        save(kOpzioni, QStringLiteral("Crittografa"), QString::fromLatin1(c.text));
        save(kOpzioni, QStringLiteral("Compatta"), QString::fromLatin1(c.text));
        Generiche::CaricaImpostazioni();
        EXPECT_EQ(MainDb::ModoCrittografia, QString::fromLatin1(c.mode)) << c.text;
        EXPECT_EQ(MainDb::ModoCompressione, QString::fromLatin1(c.mode)) << c.text;
    }
}

TEST_F(Loader, ThumbnailMeasuresOutsideAByteFallBackToTheirDefaults)
{
    // Values are rounded first, with halves to even (80.5 gives 80, 81.5 gives 82), and accepted
    // from 0 to 255. Outside that range each measure takes its own default, which is why 256 gives
    // 100 and 10. Text without a number is not an error but 0, which is in range.
    const struct {
        const char *text;
        int size;
        int offset;
    } cases[] = {
        {"300", 100, 10}, {"-5", 100, 10},  {"256", 100, 10},  {"50", 50, 50}, {"80", 80, 80},
        {"80.5", 80, 80}, {"81.5", 82, 82}, {"255", 255, 255}, {"0", 0, 0},    {"abc", 0, 0},
    };
    for (const auto &c : cases) {
        save(kOpzioni, QStringLiteral("DimThumb"), QString::fromLatin1(c.text));
        save(kOpzioni, QStringLiteral("ThOffset"), QString::fromLatin1(c.text));
        Generiche::CaricaImpostazioni();
        EXPECT_EQ(Generiche::DimThumb, c.size) << c.text;
        EXPECT_EQ(Generiche::ThOffset, c.offset) << c.text;
    }
}

TEST_F(Loader, UserFileTypesFollowTheFixedOnesUpToTheFirstMissingOrBlankValue)
{
    const QString ext = QStringLiteral("Estensioni");
    // The numbering must be unbroken: reading starts at Ext1 and ends at the first blank value.
    // Ext5 holds blanks, so Ext6 is not reached although it is well formed.
    save(ext, QStringLiteral("Ext1"), QStringLiteral("dwg,Disegno CAD"));
    save(ext, QStringLiteral("Ext2"), QStringLiteral("abc,Descrizione lunga venticinque"));
    save(ext, QStringLiteral("Ext3"), QStringLiteral("odt"));
    save(ext, QStringLiteral("Ext4"), QStringLiteral("ab,Disegno"));
    save(ext, QStringLiteral("Ext5"), QStringLiteral("   "));
    save(ext, QStringLiteral("Ext6"), QStringLiteral("xyz,Oltre"));
    Generiche::CaricaImpostazioni();
    // Twenty entries from the fixed types plus Ext1 to Ext4 make 24.
    ASSERT_EQ(MainDb::ElencoEstensioni.size(), 24);
    ASSERT_EQ(MainDb::ElencoDescrEstensioni.size(), 24);
    EXPECT_EQ(MainDb::ElencoEstensioni[20], QStringLiteral("dwg"));
    EXPECT_EQ(MainDb::ElencoDescrEstensioni[20], QStringLiteral("Disegno CAD         "));
    // A description longer than 20 characters is cut, here in the middle of the third word; a type
    // without a description, such as "odt", gets 20 blanks.
    EXPECT_EQ(MainDb::ElencoDescrEstensioni[21], QStringLiteral("Descrizione lunga ve"));
    EXPECT_EQ(MainDb::ElencoEstensioni[22], QStringLiteral("odt"));
    EXPECT_EQ(MainDb::ElencoDescrEstensioni[22], QString(20, QLatin1Char(' ')));
    // The type is the first three characters of the value, wherever the comma stands. "ab,Disegno"
    // therefore gives "ab," and not "ab".
    EXPECT_EQ(MainDb::ElencoEstensioni[23], QStringLiteral("ab,"));

    // Two values and the third missing give two types.
    registry::deleteSetting(ext);
    // The section was emptied first, otherwise the old Ext3 and Ext4 would still follow these two.
    // The expected 22 entries also show that a load rebuilds the lists instead of adding to the 24
    // already there.
    save(ext, QStringLiteral("Ext1"), QStringLiteral("dwg,Disegno CAD"));
    save(ext, QStringLiteral("Ext2"), QStringLiteral("odt,Testo"));
    Generiche::CaricaImpostazioni();
    EXPECT_EQ(MainDb::ElencoEstensioni.size(), 22);
}

TEST_F(Loader, ResultFieldListsAreValidatedOnLoad)
{
    // A valid list has two-digit codes from 01 to 14, separated by single commas, with no code
    // twice. Order is free, so "14,13,09" passes, while a trailing comma, a blank or a one-digit
    // code spoils the whole list.
    const struct {
        const char *text;
        bool valid;
    } cases[] = {
        {"04,01", true},   {"14,13,09", true}, {"05", true},     {"4,1", false},
        {"01,01", false},  {"15", false},      {"00", false},    {"", false},
        {"01,02,", false}, {" 01", false},     {"01;02", false}, {"0a", false},
        {"01,,02", false},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(MainDb::CampiRisultatoValidi(text), c.valid) << c.text;
        save(kOpzioni, QStringLiteral("Griglia"), text);
        save(kOpzioni, QStringLiteral("Tree"), text);
        Generiche::CaricaImpostazioni();
        // A bad list is replaced as a whole, not repaired: "01,01" does not become "01" but the
        // default of that setting, and the grid and the tree have different defaults.
        EXPECT_EQ(MainDb::CampiGriglia, c.valid ? text : QStringLiteral("04,01,02,03,05,06"))
            << c.text;
        EXPECT_EQ(MainDb::CampiAlbero, c.valid ? text : QStringLiteral("01,02,03,05")) << c.text;
    }
}

TEST_F(Loader, FoldersComeFromTheStoreWhenStored)
{
    // Two different paths show that each folder is taken from its own key, since by default both
    // are the same folder.
    save(QStringLiteral("Database"), QStringLiteral("Master"), QStringLiteral("/srv/archivio"));
    save(QStringLiteral("Database"), QStringLiteral("Appo"), QStringLiteral("/tmp/lavoro"));
    Generiche::CaricaImpostazioni();
    EXPECT_EQ(MainDb::CartellaDati, QStringLiteral("/srv/archivio"));
    EXPECT_EQ(MainDb::CartellaAppo, QStringLiteral("/tmp/lavoro"));
    // A folder that is not in the list of archives has no slot.
    EXPECT_EQ(MainDb::IndiceDatabase, 0);
}

TEST_F(Loader, CurrentArchiveSlotIsTheFirstThatMatchesExactly)
{
    const QString db = QStringLiteral("Database");
    // Slot 2 is left free, and slots 3 and 4 differ only in the case of one letter. The master
    // folder matches slot 4 exactly, so an answer of 3 would mean that case was ignored, and an
    // answer of 0 that the search ended at the gap.
    save(db, QStringLiteral("DbPath001"), QStringLiteral("/a"));
    save(db, QStringLiteral("DbDesc001"), QStringLiteral("A"));
    save(db, QStringLiteral("DbPath003"), QStringLiteral("/srv/Archivio"));
    save(db, QStringLiteral("DbDesc003"), QStringLiteral("B"));
    save(db, QStringLiteral("DbPath004"), QStringLiteral("/srv/archivio"));
    save(db, QStringLiteral("DbDesc004"), QStringLiteral("C"));
    save(db, QStringLiteral("Master"), QStringLiteral("/srv/archivio"));
    Generiche::CaricaImpostazioni();
    EXPECT_EQ(MainDb::IndiceDatabase, 4);
    EXPECT_EQ(MainDb::ElencoPathArchivi[2], QStringLiteral("*"));
    EXPECT_EQ(MainDb::ElencoDescrArchivi[3], QStringLiteral("B"));
    // The list was in use: no default archive was added.
    EXPECT_EQ(stored(db, QStringLiteral("DbDesc002")), QStringLiteral("<missing>"));
    EXPECT_EQ(MainDb::ElencoDescrArchivi[1], QStringLiteral("A"));

    // Only the stored value changes here and the load is not repeated. The result still goes from
    // 4 to 0, so the lookup reads the master folder from the store itself.
    save(db, QStringLiteral("Master"), QStringLiteral("/SRV/ARCHIVIO"));
    ModDatiAgg::TrovaIndiceDatabase();
    EXPECT_EQ(MainDb::IndiceDatabase, 0);
}

TEST_F(Loader, AHalfRegisteredSlotDoesNotKeepTheDefaultArchiveAway)
{
    const QString db = QStringLiteral("Database");
    // A description without a path does not count as a registered archive, so the default one is
    // still added in slot 1. The loaded lists keep the description of slot 5 and mark its path as
    // free.
    save(db, QStringLiteral("DbDesc005"), QStringLiteral("solo descrizione"));
    Generiche::CaricaImpostazioni();
    EXPECT_EQ(stored(db, QStringLiteral("DbDesc001")), QStringLiteral("DEFAULT"));
    EXPECT_EQ(MainDb::ElencoPathArchivi[5], QStringLiteral("*"));
    EXPECT_EQ(MainDb::ElencoDescrArchivi[5], QStringLiteral("solo descrizione"));
}

TEST_F(Loader, VolumeSizeIsStoredInBytesAndLoadedInMegabytesHalvesToEven)
{
    using registry::Root;
    // One megabyte is 1048576 bytes. The first three cases are 1.5, 2.5 and 3.5 megabytes and give
    // 2, 2 and 4, as halves go to the even number; 1048575 is one byte short of a megabyte and
    // rounds up to 1.
    const struct {
        qint32 bytes;
        int megabytes;
    } cases[] = {{1572864, 2}, {2621440, 2}, {3670016, 4},
                 {1048575, 1}, {0, 0},       {1887436800, 1800}};
    for (const auto &c : cases) {
        ASSERT_TRUE(registry::writeDword(Root::CurrentUser, kMasterKey,
                                         QStringLiteral("VolumeSize"), c.bytes));
        ASSERT_TRUE(
            registry::writeDword(Root::CurrentUser, kMasterKey, QStringLiteral("MakeVolumes"), 1));
        // The first two cases both expect 2, so without this reset the second could pass on the
        // result of the first.
        MainApi::VolumeSize = 0;
        Generiche::CaricaImpostazioni();
        EXPECT_EQ(MainApi::VolumeSize, c.megabytes) << c.bytes;
        EXPECT_EQ(MainApi::MakeVolumes, 1);
        EXPECT_EQ(MainApi::CompressTarget, 0); // missing: unchanged
    }
}

TEST_F(Loader, SavingVolumeOptionsWritesBytesAndStopsAtTheFirstFailure)
{
    using registry::Root;
    // The arguments are, in order, CompressTarget, RemoveOriginal, MakeVolumes, VolumeSize in
    // megabytes, OverWriteOld, OverWritePrompt and IgnoreOffLine. The failure case below depends
    // on this order, because the values are also written in it.
    Generiche::SalvaOpzioniVolumi(1, 0, 1, 1800, 1, 0, 1);
    auto dword = [](const char *name) {
        return registry::readDword(Root::CurrentUser, kMasterKey, QString::fromLatin1(name));
    };
    // 1800 megabytes are 1887436800 bytes, which still fits a signed 32-bit number. 2048 megabytes
    // would be 2147483648, one more than the largest such number.
    EXPECT_EQ(dword("VolumeSize"), 1800 * 1048576);
    EXPECT_EQ(dword("CompressTarget"), 1);
    EXPECT_EQ(dword("RemoveOriginal"), 0);
    EXPECT_EQ(dword("MakeVolumes"), 1);
    EXPECT_EQ(dword("OverWriteOld"), 1);
    EXPECT_EQ(dword("OverWritePrompt"), 0);
    EXPECT_EQ(dword("IgnoreOffLine"), 1);

    std::int32_t v[7] = {};
    // Reading converts back to megabytes, so the caller gets the 1800 it passed and not the byte
    // count.
    Generiche::LeggiOpzioniVolumi(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    EXPECT_EQ(v[3], 1800);

    // 2048 MB does not fit: what comes before is written, the rest keeps its old value.
    Generiche::SalvaOpzioniVolumi(0, 1, 0, 2048, 0, 1, 0);
    EXPECT_EQ(dword("CompressTarget"), 0);
    EXPECT_EQ(dword("RemoveOriginal"), 1);
    EXPECT_EQ(dword("MakeVolumes"), 0);
    EXPECT_EQ(dword("VolumeSize"), 1800 * 1048576);
    // The second call passed the opposite of every flag. The 1, 0 and 1 found from here on are
    // therefore left from the first call, which proves that nothing after the size was written.
    EXPECT_EQ(dword("OverWriteOld"), 1);
    EXPECT_EQ(dword("OverWritePrompt"), 0);
    EXPECT_EQ(dword("IgnoreOffLine"), 1);
}

TEST_F(Loader, AnOpenMasteringPhaseIsRemindedAtStartUp)
{
    // The log is looked for in the master folder, so the folder is created under the data home and
    // stored as Master before the load.
    const QString folder =
        QDir(qEnvironmentVariable("VELMORA_DATA_HOME")).filePath(QStringLiteral("arch"));
    ASSERT_TRUE(QDir().mkpath(folder));
    save(QStringLiteral("Database"), QStringLiteral("Master"), folder);
    QFile log(folder + QStringLiteral("/MessMaster.Log"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    // Only the first line of the log belongs in the reminder. The second one is there to show that
    // it is left out.
    log.write("/media/export\r\nsecond line\r\n");
    log.close();

    // The load itself shows the reminder, so the answer must be queued before it starts.
    script().answerMsgBox(1);
    Generiche::CaricaImpostazioni();
    EXPECT_TRUE(Generiche::FaseMasterizzazioneAperta);
    ASSERT_EQ(script().shown().size(), 1);
    EXPECT_EQ(script().last().text, MainApi::Testo(1014) + QStringLiteral("\r\n") +
                                        MainApi::Testo(1015) + QStringLiteral("/media/export\r\n") +
                                        MainApi::Testo(1016));
    EXPECT_EQ(script().last().title, QStringLiteral("Velmora"));
}

TEST_F(Loader, RecentDocumentsLoadUpToTheFirstMissingOrBadValue)
{
    // Keys 0 to 4 are stored and key 5 is missing, so the load fills five entries and leaves the
    // sixth at 0.
    for (int i = 0; i <= 4; ++i)
        save(QStringLiteral("MRU"), QString::number(i), QString::number(100 + i));
    Generiche::CaricaImpostazioni();
    EXPECT_EQ(Generiche::DocumentiRecenti[0], 100);
    EXPECT_EQ(Generiche::DocumentiRecenti[4], 104);
    EXPECT_EQ(Generiche::DocumentiRecenti[5], 0);

    // Codes 102 and 103 from the first load must go before the second one. Keys 3 and 4 are still
    // stored as valid numbers, so a 0 at position 3 shows that reading ended at the "x" of key 2.
    Generiche::DocumentiRecenti.fill(0);
    save(QStringLiteral("MRU"), QStringLiteral("2"), QStringLiteral("x"));
    Generiche::GestisciMru(QStringLiteral("L"), 0);
    EXPECT_EQ(Generiche::DocumentiRecenti[1], 101);
    EXPECT_EQ(Generiche::DocumentiRecenti[2], 0);
    EXPECT_EQ(Generiche::DocumentiRecenti[3], 0);
}

TEST_F(Loader, RecordingTwelveDocumentsDropsTheOldest)
{
    // Most recent first: the twelfth document pushes the first one out.
    for (int code = 1; code <= 11; ++code)
        Generiche::GestisciMru(QStringLiteral("I"), code);
    // The list has eleven places. After codes 1 to 11 the newest is in front, so position 0 holds
    // 11 and position 10 holds 1.
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(Generiche::DocumentiRecenti[i], 11 - i);
    // Recording 12 moves the others one place back: 11 goes to position 1, 2 to position 10, and 1
    // falls off the end.
    Generiche::GestisciMru(QStringLiteral("I"), 12);
    EXPECT_EQ(Generiche::DocumentiRecenti[0], 12);
    EXPECT_EQ(Generiche::DocumentiRecenti[1], 11);
    EXPECT_EQ(Generiche::DocumentiRecenti[10], 2);

    // Recording with "I" is followed here by "M", which writes the list to the store with the
    // position as the key. "L", used in the test above, reads it back.
    Generiche::GestisciMru(QStringLiteral("M"), 0);
    EXPECT_EQ(stored(QStringLiteral("MRU"), QStringLiteral("0")), QStringLiteral("12"));
    EXPECT_EQ(stored(QStringLiteral("MRU"), QStringLiteral("10")), QStringLiteral("2"));
}
