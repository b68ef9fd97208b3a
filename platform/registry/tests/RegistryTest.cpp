/*
 * Runs the registry functions against real INI files in the settings folder, mostly by writing
 * through one call and reading back through another. The first group of tests goes through the
 * section store, the second through plain keys, the folder choice and the raw text of the files.
 * The two layers share storage: a section is also a key below the program's area, so tests write
 * with one and check with the other. State lives on disk and in VELMORA_CONFIG_HOME, which has to
 * name a fresh folder when a test starts, because several tests first expect a section to be
 * absent.
 */
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>

using namespace registry;

namespace
{

// The full key path of section "Master", so that the plain-key calls can reach inside the
// program's area.
const QString kMaster = QStringLiteral("Software\\VB and VBA Program Settings\\Velmora\\Master");

} // namespace

TEST(SettingsStore, MissingAndEmptyStayApart)
{
    // Missing section, then missing value in an existing section: the default.
    EXPECT_EQ(getSetting("Opzioni", "Rel.", "default"), "default");
    // Without a default the caller gets a null QString, which is how a missing value can be told
    // from a stored empty one.
    EXPECT_TRUE(getSetting("Opzioni", "Rel.").isNull());
    ASSERT_TRUE(saveSetting("Opzioni", "Lingua", " 5000"));
    // The section exists now, so this miss is decided by the value name alone, not by the missing
    // group as above.
    EXPECT_EQ(getSetting("Opzioni", "Rel.", "-1"), "-1");
    EXPECT_FALSE(settingExists("Opzioni", "Rel."));

    // An existing empty value gives the empty text, not the default.
    ASSERT_TRUE(saveSetting("Opzioni", "Rel.", ""));
    EXPECT_TRUE(settingExists("Opzioni", "Rel."));
    const QString v = getSetting("Opzioni", "Rel.", "default");
    // isEmpty() holds for null and empty text alike; the proof that the value was found is that
    // "default" did not come back.
    EXPECT_TRUE(v.isEmpty());
    EXPECT_EQ(v, "");
}

TEST(SettingsStore, EveryKeyAndValueFormRoundTrips)
{
    // Names that an INI file could confuse with its own syntax: separators, comment signs,
    // brackets, percent escapes and the group name "General", which QSettings treats specially.
    // The names differ even without regard to case, so each must end up as an entry of its own.
    const QStringList keys = {
        "Perc.",     "Rel.",  "Vers.",     "PiùDocumenti", "Lingua",    "with space", "100%",
        "%25",       "%%key", "%%default", "a/b",          "a\\b",      "/",          "\\",
        "General",   "Ext1",  "0",         "10",           "DbPath001", "semi;colon", "eq=ual",
        "[bracket]", "#hash", "quote\"d",  "tab\tname",    "€uro",      "日本"};
    // Texts that an INI reader could split, trim, unescape or take for a typed value. There are 32
    // of them against 27 keys, so the first loop below stores only the first 27; the second loop
    // covers the whole list under K0 to K31.
    const QStringList values = {"SI",
                                "NO",
                                " 5000",
                                "",
                                " ",
                                "a,b",
                                "a, b",
                                ",",
                                "\"quoted\"",
                                "\"",
                                "x;y",
                                "Luminosità",
                                "line\nbreak",
                                "cr\r\nlf",
                                "tab\there",
                                "trailing  ",
                                "  leading",
                                "dword:0000000a",
                                "sz:x",
                                "@foo",
                                "@Variant(x)",
                                "#hash",
                                "=eq",
                                "[br]",
                                "€uro",
                                "\\",
                                "a\\b\\",
                                "%U00e8",
                                "C:\\Programmi\\Velmora\\DATABASE",
                                "txt,File di testo",
                                "04,01,02,03,05,06",
                                "日本語"};
    // Every key with one value, and every value under one key.
    for (int i = 0; i < keys.size(); ++i)
        ASSERT_TRUE(saveSetting("Forms", keys[i], values[i % values.size()]))
            << keys[i].toStdString();
    for (int i = 0; i < values.size(); ++i)
        ASSERT_TRUE(saveSetting("Values", QString("K%1").arg(i), values[i]));

    // Reading starts only after all writes are done, so two names that map to the same stored
    // entry, say "a/b" and "a\b", show up as a wrong value. Key "10" (index 17) holds the text
    // "dword:0000000a", which has to come back as that text and not as 10.
    for (int i = 0; i < keys.size(); ++i) {
        EXPECT_TRUE(settingExists("Forms", keys[i])) << keys[i].toStdString();
        EXPECT_EQ(getSetting("Forms", keys[i], "missing"), values[i % values.size()])
            << keys[i].toStdString();
    }
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(getSetting("Values", QString("K%1").arg(i), "missing"), values[i])
            << values[i].toStdString();

    // The listing gives back the names as written.
    QStringList listed;
    for (const auto &[name, value] : getAllSettings("Forms"))
        listed << name;
    // The equal count together with the name checks below rules out extra entries, such as a
    // helper mark listed as if it were a value.
    EXPECT_EQ(listed.size(), keys.size());
    for (const QString &k : keys)
        EXPECT_TRUE(listed.contains(k)) << k.toStdString();
}

TEST(SettingsStore, SectionNamesWithOddCharacters)
{
    // Each section stores its own name as the value, so a section that lands in another one's
    // group is noticed.
    for (const QString &section : {QString("Vistoro\\Settings"), QString("Recent File List"),
                                   QString("Sezione/barra"), QString("Più")}) {
        ASSERT_TRUE(saveSetting(section, "k", section));
        EXPECT_EQ(getSetting(section, "k"), section);
    }
    // A "\" in a section makes a nested key, as in the registry.
    EXPECT_TRUE(keyExists(Root::CurrentUser,
                          "Software\\VB and VBA Program Settings\\Velmora\\Vistoro\\Settings"));
    // Only the direct child is expected, as a bare name and not as a path.
    EXPECT_EQ(subKeys(Root::CurrentUser, "Software\\VB and VBA Program Settings\\Velmora\\Vistoro"),
              QStringList{"Settings"});
}

TEST(SettingsStore, LookupsIgnoreCaseAndKeepTheFirstSpelling)
{
    // The "ù" matters: the comparison has to fold case beyond ASCII, since "PIÙDOCUMENTI" must
    // find this value.
    ASSERT_TRUE(saveSetting("Opzioni", "PiùDocumenti", "SI"));
    EXPECT_EQ(getSetting("OPZIONI", "piùdocumenti"), "SI");
    EXPECT_EQ(getSetting("opzioni", "PIÙDOCUMENTI"), "SI");

    // A write with another spelling updates the one value, which keeps its first spelling.
    ASSERT_TRUE(saveSetting("opzioni", "PIÙDOCUMENTI", "NO"));
    EXPECT_EQ(getSetting("Opzioni", "PiùDocumenti"), "NO");
    const auto all = getAllSettings("Opzioni");
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].first, "PiùDocumenti");
    // One name in the list shows that the write to "opzioni" reused the group instead of adding a
    // second one. The path to the area itself is matched without regard to case too.
    EXPECT_EQ(subKeys(Root::CurrentUser, "software\\vb and vba program settings\\velmora"),
              QStringList{"Opzioni"});

    deleteSetting("OPZIONI", "piùdocumenti");
    EXPECT_FALSE(settingExists("Opzioni", "PiùDocumenti"));
}

TEST(SettingsStore, DeleteValueAndSection)
{
    ASSERT_TRUE(saveSetting("MRU", "0", "12"));
    ASSERT_TRUE(saveSetting("MRU", "1", "0"));
    ASSERT_TRUE(saveSetting("Database", "Master", "/archivi/uno"));

    deleteSetting("MRU", "0");
    EXPECT_EQ(getSetting("MRU", "0", "none"), "none");
    EXPECT_EQ(getSetting("MRU", "1"), "0");

    // The last value gone, the section goes with it: the settings file has no empty groups.
    deleteSetting("MRU", "1");
    EXPECT_FALSE(
        keyExists(Root::CurrentUser, "Software\\VB and VBA Program Settings\\Velmora\\MRU"));
    EXPECT_TRUE(getAllSettings("MRU").isEmpty());

    // Deleting what is missing does nothing.
    deleteSetting("MRU", "7");
    deleteSetting("Nothing", "7");
    deleteSetting("Nothing");

    // A whole section, its subkeys included; other sections stay.
    ASSERT_TRUE(saveSetting("Filtro", "Cartella", "A*"));
    ASSERT_TRUE(saveSetting("Filtro\\Sub", "x", "y"));
    // Leaving out the key asks for the whole section, so a caller passing an empty name removes
    // everything in it, not a value without a name.
    deleteSetting("Filtro");
    EXPECT_FALSE(
        keyExists(Root::CurrentUser, "Software\\VB and VBA Program Settings\\Velmora\\Filtro"));
    EXPECT_EQ(getSetting("Filtro\\Sub", "x", "gone"), "gone");
    EXPECT_EQ(getSetting("Database", "Master"), "/archivi/uno");
}

TEST(SettingsStore, ListsASection)
{
    EXPECT_TRUE(getAllSettings("Estensioni").isEmpty());
    ASSERT_TRUE(saveSetting("Estensioni", "Ext1", "abc,Formato ABC"));
    ASSERT_TRUE(saveSetting("Estensioni", "Ext2", ""));
    // A DWORD written through the plain-key call appears in the section's listing as decimal text:
    // 7 becomes "7".
    ASSERT_TRUE(writeDword(Root::CurrentUser,
                           "Software\\VB and VBA Program Settings\\Velmora\\Estensioni", "N", 7));
    // Collected in a map sorted by name, so the comparison does not depend on the order in the
    // file.
    QMap<QString, QString> got;
    for (const auto &[name, value] : getAllSettings("Estensioni"))
        got.insert(name, value);
    EXPECT_EQ(got, (QMap<QString, QString>{{"Ext1", "abc,Formato ABC"}, {"Ext2", ""}, {"N", "7"}}));
}

TEST(SettingsStore, DwordsInTheMasterSubkey)
{
    EXPECT_FALSE(keyExists(Root::CurrentUser, kMaster));
    EXPECT_FALSE(readDword(Root::CurrentUser, kMaster, "VolumeSize").has_value());

    // The largest size, 1800 * 1048576 = 1887436800, still fits below INT_MAX (2147483647). The
    // value -1 and the two limits check that the sign and all 32 bits survive storage.
    const QList<QPair<QString, qint32>> values = {
        {"CompressTarget", 1}, {"RemoveOriginal", 0},        {"VolumeSize", 1800 * 1048576},
        {"OverWriteOld", -1},  {"OverWritePrompt", INT_MIN}, {"IgnoreOffLine", INT_MAX}};
    for (const auto &[name, v] : values)
        ASSERT_TRUE(writeDword(Root::CurrentUser, kMaster, name, v));
    for (const auto &[name, v] : values) {
        const auto got = readDword(Root::CurrentUser, kMaster, name);
        // ASSERT leaves the test here when nothing was read, so the dereference below is not
        // reached with an empty optional.
        ASSERT_TRUE(got.has_value()) << name.toStdString();
        EXPECT_EQ(*got, v) << name.toStdString();
    }
    // A missing value next to present ones, and the types kept apart.
    EXPECT_FALSE(readDword(Root::CurrentUser, kMaster, "MakeVolumes").has_value());
    EXPECT_FALSE(readString(Root::CurrentUser, kMaster, "VolumeSize").has_value());
    ASSERT_TRUE(writeString(Root::CurrentUser, kMaster, "Text", "5"));
    EXPECT_FALSE(readDword(Root::CurrentUser, kMaster, "Text").has_value());
    // Comparing the optional directly also checks presence, because an empty one never equals a
    // text.
    EXPECT_EQ(readString(Root::CurrentUser, kMaster, "Text"), "5");
    // A text that looks like a stored DWORD stays a text.
    ASSERT_TRUE(writeString(Root::CurrentUser, kMaster, "Look", "dword:00000005"));
    EXPECT_FALSE(readDword(Root::CurrentUser, kMaster, "Look").has_value());
    EXPECT_EQ(readString(Root::CurrentUser, kMaster, "Look"), "dword:00000005");
    // Rewriting with the other type replaces the value.
    ASSERT_TRUE(writeDword(Root::CurrentUser, kMaster, "text", 9));
    // Written as "text", read as "Text": the other type replaces the value found without regard to
    // case, and no second entry may appear beside it.
    EXPECT_EQ(readDword(Root::CurrentUser, kMaster, "Text"), 9);

    // The subkey "Master" and the value "Master" of section "Database" are unrelated.
    ASSERT_TRUE(saveSetting("Database", "Master", "/dati"));
    EXPECT_EQ(readDword(Root::CurrentUser, kMaster, "CompressTarget"), 1);
    EXPECT_EQ(getSetting("Database", "Master"), "/dati");
}

TEST(Registry, PlainKeysOfBothRootsStayApart)
{
    const QString intl = "Control Panel\\International";
    ASSERT_TRUE(writeString(Root::CurrentUser, intl, "sShortDate", "dd/MM/yyyy"));
    EXPECT_EQ(readString(Root::CurrentUser, intl, "sShortDate"), "dd/MM/yyyy");
    EXPECT_EQ(readString(Root::CurrentUser, "control panel\\INTERNATIONAL", "SSHORTDATE"),
              "dd/MM/yyyy");
    EXPECT_FALSE(readString(Root::LocalMachine, intl, "sShortDate").has_value());
    EXPECT_FALSE(keyExists(Root::LocalMachine, intl));

    const QString lanman = "SOFTWARE\\MICROSOFT\\Windows\\CurrentVersion\\NetWork\\LanMan";
    ASSERT_TRUE(writeString(Root::LocalMachine, lanman + "\\DOCUMENTI", "Path", "C:\\DOCS\\"));
    ASSERT_TRUE(writeString(Root::LocalMachine, lanman + "\\C", "Path", "C:\\"));
    ASSERT_TRUE(createKey(Root::LocalMachine, lanman + "\\Empty share"));
    // The names are expected in alphabetical order although DOCUMENTI was written before C. "Empty
    // share" is listed although it holds no value.
    EXPECT_EQ(subKeys(Root::LocalMachine, lanman), (QStringList{"C", "DOCUMENTI", "Empty share"}));
    EXPECT_EQ(readString(Root::LocalMachine, lanman + "\\documenti", "path"), "C:\\DOCS\\");
    EXPECT_TRUE(keyExists(Root::LocalMachine, lanman + "\\Empty share"));
    EXPECT_TRUE(valueNames(Root::LocalMachine, lanman + "\\Empty share").isEmpty());
    // The same path under the other root gives an empty list, not an error.
    EXPECT_TRUE(subKeys(Root::CurrentUser, lanman).isEmpty());

    // The default value of a key (empty name), and "/" inside names.
    ASSERT_TRUE(writeString(Root::LocalMachine, "SOFTWARE\\a/b", "", "default"));
    ASSERT_TRUE(writeString(Root::LocalMachine, "SOFTWARE\\a/b", "x/y\\z", "slashes"));
    EXPECT_EQ(readString(Root::LocalMachine, "SOFTWARE\\a/b", ""), "default");
    EXPECT_EQ(readString(Root::LocalMachine, "SOFTWARE\\a/b", "x/y\\z"), "slashes");
    EXPECT_EQ(subKeys(Root::LocalMachine, "SOFTWARE").contains("a/b"), true);

    // Deleting: a value, then a key with what it holds.
    EXPECT_TRUE(deleteValue(Root::LocalMachine, lanman + "\\C", "PATH"));
    // The first call already removed the value, so the second one reports that nothing was there.
    EXPECT_FALSE(deleteValue(Root::LocalMachine, lanman + "\\C", "Path"));
    // Outside the program's area a key outlives its last value, unlike the "MRU" section above.
    EXPECT_TRUE(keyExists(Root::LocalMachine, lanman + "\\C"));
    EXPECT_TRUE(deleteKey(Root::LocalMachine, lanman));
    EXPECT_FALSE(keyExists(Root::LocalMachine, lanman + "\\DOCUMENTI"));
    EXPECT_FALSE(deleteKey(Root::LocalMachine, lanman));
    // Deleting goes downwards only: the parents of the removed key stay.
    EXPECT_TRUE(keyExists(Root::LocalMachine, "SOFTWARE\\MICROSOFT\\Windows"));
    EXPECT_EQ(readString(Root::CurrentUser, intl, "sShortDate"), "dd/MM/yyyy");
}

TEST(Registry, FollowsTheSettingsFolderAtEveryCall)
{
    // Kept so that the last step can return to the first folder, and to know where the first file
    // must appear.
    const QByteArray before = qgetenv("VELMORA_CONFIG_HOME");
    ASSERT_TRUE(saveSetting("Opzioni", "Lingua", " 0"));
    EXPECT_TRUE(QFile::exists(before + "/Velmora.conf"));

    QTemporaryDir other;
    // The subfolders "nested/config" do not exist yet. Reading there must fall back to the
    // default, and the first save has to create the whole path.
    qputenv("VELMORA_CONFIG_HOME", other.path().toUtf8() + "/nested/config");
    EXPECT_EQ(getSetting("Opzioni", "Lingua", "missing"), "missing");
    ASSERT_TRUE(saveSetting("Opzioni", "Lingua", " 5000"));
    EXPECT_TRUE(QFile::exists(other.path() + "/nested/config/Velmora.conf"));

    qputenv("VELMORA_CONFIG_HOME", before);
    // The first file still holds " 0", leading blank included, so the save of " 5000" went only to
    // the other folder.
    EXPECT_EQ(getSetting("Opzioni", "Lingua"), " 0");
}

namespace
{
// Gives an empty array when the file cannot be opened, so a check that some text is absent also
// passes for a missing file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(Registry, ReadsAFileWrittenByHand)
{
    // A value with an unquoted comma, as a user would type it, reads back whole.
    QDir().mkpath(configFolder());
    QFile f(programFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Estensioni]\n"
            "Ext1=abc,Formato ABC\n"
            "Ext2=\"x, y\"\n"
            "Ext3=\n");
    // Closing flushes QFile's buffer; before that the registry calls, which open the file
    // themselves, might not see the text.
    f.close();
    EXPECT_EQ(getSetting("Estensioni", "Ext1"), "abc,Formato ABC");
    // The quotes belong to the file's syntax and are not part of the value.
    EXPECT_EQ(getSetting("Estensioni", "Ext2"), "x, y");
    EXPECT_EQ(getSetting("Estensioni", "Ext3", "VUOTO"), "");
    EXPECT_EQ(getSetting("Estensioni", "Ext4", "VUOTO"), "VUOTO");
}

TEST(Registry, TheProgramsAreaIsAPlainFileOfItsOwn)
{
    ASSERT_TRUE(saveSetting("Opzioni", "CartellaDir", "SI"));
    ASSERT_TRUE(saveSetting("Database", "DbPath001", "/dati/archivio uno"));
    ASSERT_TRUE(saveSetting("Database", "Appo", ""));
    // 650 is 0x28a (2 * 256 + 8 * 16 + 10), hence the line "VolumeSize=dword:0000028a" expected
    // below.
    ASSERT_TRUE(writeDword(Root::CurrentUser, kMaster, "VolumeSize", 650));
    ASSERT_TRUE(
        writeString(Root::CurrentUser, "Control Panel\\International", "sShortDate", "dd/MM/yyyy"));
    const QByteArray conf = readAll(programFile());
    for (const char *line : {"[Opzioni]", "CartellaDir=SI", "[Database]", "Appo=", "[Master]",
                             "VolumeSize=dword:0000028a"})
        EXPECT_TRUE(conf.contains(line)) << line << "\n" << conf.constData();
    // Neither "%%" marks nor percent-encoded blanks may appear, which would spoil a file meant for
    // editing by hand; the blank in "/dati/archivio uno" puts the second check to use.
    EXPECT_FALSE(conf.contains("%%")) << conf.constData();
    EXPECT_FALSE(conf.contains("%20")) << conf.constData();
    EXPECT_FALSE(conf.contains("International"));
    // Checked first, so the next line searches a file known to exist and have content.
    EXPECT_TRUE(readAll(rootFile(Root::CurrentUser)).contains("International"));
    EXPECT_FALSE(readAll(rootFile(Root::CurrentUser)).contains("Velmora"));
    // Missing and empty stay apart without any mark.
    EXPECT_EQ(getSetting("Database", "Appo", "none"), "");
    // The section "Master" exists by now, yet it must not be taken for a value of that name in
    // "Database".
    EXPECT_EQ(getSetting("Database", "Master", "none"), "none");
}

TEST(Registry, MovesTheAreaOfAnOlderFileOnce)
{
    QDir().mkpath(configFolder());
    QFile f(rootFile(Root::CurrentUser));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The older layout: the full key path is the group name, with "/" between levels and blanks
    // written as %20, and each group carries a "%%key=" line. Only the two Velmora groups belong
    // to the program's area; the Control Panel groups must stay where they are.
    f.write("[Control%20Panel]\n%%key=\n"
            "[Control%20Panel/International]\n%%key=\nsShortDate=dd/MM/yyyy\n"
            "[Software/VB%20and%20VBA%20Program%20Settings/Velmora/Opzioni]\n"
            "%%key=\nLingua=\" 5000\"\nVuoto=\n"
            "[Software/VB%20and%20VBA%20Program%20Settings/Velmora/Master]\n"
            "%%key=\nVolumeSize=dword:0000000a\n");
    f.close();
    // Nothing has been saved yet, so a mere read has to be enough to bring the old area across.
    // The quoted " 5000" keeps its leading blank.
    EXPECT_EQ(getSetting("Opzioni", "Lingua"), " 5000");
    EXPECT_EQ(getSetting("Opzioni", "Vuoto", "missing"), "");
    // Typed values keep their type in the move: dword:0000000a reads as the number 10.
    EXPECT_EQ(readDword(Root::CurrentUser, kMaster, "VolumeSize"), 10);
    EXPECT_EQ(readString(Root::CurrentUser, "Control Panel\\International", "sShortDate"),
              "dd/MM/yyyy");
    EXPECT_FALSE(readAll(rootFile(Root::CurrentUser)).contains("Velmora"));
    const QByteArray conf = readAll(programFile());
    EXPECT_TRUE(conf.contains("[Opzioni]")) << conf.constData();
    EXPECT_FALSE(conf.contains("%%")) << conf.constData();
    // Once moved, a value written to the old file by an older version is not read again.
    ASSERT_TRUE(saveSetting("Opzioni", "Lingua", " 0"));
    EXPECT_EQ(getSetting("Opzioni", "Lingua"), " 0");
}
