/*
 * Checks the table that turns a text id and a language offset into the text shown, first against
 * the program's own table and then against a small one written on the spot. The first tests
 * compare picked samples and the source folder's lists with what the table holds; the later ones
 * load a path of their own to see gaps, logging and a failed load. The table and
 * MainApi::BaseLingua are shared by the whole process, so the fixture resets both around each
 * test. No test loads the program's table explicitly: after an unload, the next lookup brings it
 * in.
 */
#include "common/MainApi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// The source folder's resources: the quotes the extraction found and the texts chosen by hand.
QString sourceResources()
{
    // The macro has to be a string literal, since it is joined to the one beside it; the closing
    // slash is needed because callers append bare file names.
    return QStringLiteral(VELMORA_SOURCE_DIR "/resources/strings/");
}

// Undoes the escapes in a single pass from left to right, so a doubled backslash followed by "n"
// gives a backslash and an "n", not a line break. Replacing one escape after the other over the
// whole text would get that case wrong. An escaped character other than t, n and r stands for
// itself.
QString unescape(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A backslash that ends the text has no partner: the size check keeps the index in range
        // and the backslash is copied as it is.
        if (text[i] == u'\\' && i + 1 < text.size()) {
            const QChar n = text[++i];
            out += n == u't' ? u'\t' : n == u'n' ? u'\n' : n == u'r' ? u'\r' : n;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Rows of a tab-separated file of ours, comment lines skipped.
QList<QStringList> readRows(const QString &path)
{
    QList<QStringList> rows;
    QFile f(path);
    // An unreadable file gives no rows instead of a failure, so a caller that depends on its
    // content has to check the count.
    if (!f.open(QIODevice::ReadOnly))
        return rows;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        // The last line break leaves an empty piece after the split. Dropping empty lines also
        // means that a row has at least one field, which the callers' row[0] relies on.
        if (!line.isEmpty() && !line.startsWith(u'#'))
            rows.append(line.split(u'\t'));
    }
    return rows;
}

// Resetting before a test shields it from what ran earlier in the process; resetting after it
// keeps a test's own table and offset from reaching the next one.
class StringTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StringTable::unload();
        MainApi::BaseLingua = 0;
    }
    void TearDown() override
    {
        StringTable::unload();
        MainApi::BaseLingua = 0;
    }

    // The text shown for `id` under the given language offset.
    static QString shown(int id, int offset)
    {
        // The offset stays set after the call, so a later direct call of Testo in the same test
        // still uses it.
        MainApi::BaseLingua = offset;
        return MainApi::Testo(id);
    }
};

// A null text leaves that language's wording uncompared; the entry must exist all the same.
struct Sample {
    int id;
    const char *italian;
    const char *english;
};

} // namespace

TEST_F(StringTableTest, SampleOfEverySubsystemInBothLanguages)
{
    // Stops here with the path when the table is absent, instead of failing once for each sample.
    ASSERT_TRUE(QFile::exists(StringTable::defaultPath()))
        << StringTable::defaultPath().toStdString();
    const Sample samples[] = {
        // Shell: menus, toolbar, settings form, messages.
        {65, "&Luminosità", "Brightness"},
        {57, "&Impostazioni  generali", nullptr},
        {161, "Velmora- Archiviazione Documenti & Immagini  - MELVARIS  -",
         "Velmora - Archival and retrieval documents and pictures - Melvaris"},
        {160, "Velmora Manager", "Velmora Manager"},
        {793, "Attiva Velmora Netsnare", "Velmora Netsnare"},
        {796, "&Informazioni su Velmora", nullptr},
        {17, "&90°", nullptr},
        {657, "Si desidera chiudere Velmora ?", "Do you want to exit from Velmora?"},
        {392, "L'estensione è gia presente !", "Extension  exists  already !"},
        {1014, "Attenzione ! Risulta in corso una fase di premasterizzazione. ",
         "Warning! Some documents are being written on CD ROM."},
        {1015,
         "Il Percorso dove sono stati esportati i documenti è: ", "The documents are in the path:"},
        {1016,
         "Ricordarsi di effettuare la procedura di aggiornamento dei documenti a "
         "masterizzazione ultimata",
         "When all documents have been written on CD ROM, you must run the 'Update database' "
         "available in 'Prepare for CD-ROM' menu.  "},
        {257, "Errore '", "Error"},
        {25, "&Annulla", "Cancel"},
        {44, "&Esci", "&Close"},
        // Catalogue and explorer.
        {418, "Nessun bookmark selezionabile!", "No bookmark(s) selected!"},
        {898, "Apri / Modifica", "Open/Modify"},
        {348, "Impossibile cancellare la cartella DEFAULT.",
         "It is impossible to delete the DEFAULT folder"},
        {277, "Esistono delle sotto cartelle collegate !", "Linked SubFolders  exist !"},
        {494, "Problemi durante cancellazione:", "Problems during deletion:"},
        {430, "Nome File", "File name"},
        // Access, intake and search.
        {694, "Attenzione i dati sono bloccati da un'altro utente ! Si desidera riprovare (",
         nullptr},
        {2, " dal documento?", nullptr},
        {562, "Si è sicuri di voler cancellare la pagina", nullptr},
        {696, "  inesistente !", nullptr},
        {315, "Già Compattato", nullptr},
        {1073, "Ricerca", nullptr},
        // Image viewer and result tree.
        {946, "Distanza massima, all'interno del documento, delle parole da ricercare",
         "Maximum distance, in the document, between the words you are looking for."},
        {947, "Distanza massima, all'interno del documento, delle parole da ricercare",
         "Maximum distance, in the document, between the words you are looking for."},
        {471, "Profondità", "Pixel Depth"},
        {110, "&Undo Immagine", "&Undo picture"},
        {792,
         "Impossibile trovare lo scanner. Verificare che lo scanner sia accesso,correttamente "
         "collegato al computer e che i drivers siano installati.",
         nullptr},
        // Protocol register and mastering (quoted in English).
        // The button says what it does in both languages; the Italian title is whole.
        {91, "&Salta", "&Skip"},
        {159, "Velmora - Documento compresso o criptato",
         "Velmora - Compressed or encrypted document"},
        {861, nullptr, "Assign 'Extra data'"},
        {867, "Protocolli dei documenti selezionati", "Selected document records"},
        {961, nullptr, "Impossible to assign an  inferior record number!"},
        {720, "Si desidera leggere il registro degli errori?",
         "Do you want to read error register?"},
        {1043, nullptr, "Do you want to continue with Wizard?"},
        // Quoted with two blanks running together, or with a blank its caller adds again.
        {883, "Per ulteriori informazioni premere il tasto '?'",
         "For further information, press '?'"},
        {1026, "I documenti da premasterizzare sono", "Documents to write on CD-ROM are:"},
        {531, nullptr, "Problems updating the database '2' !"},
    };
    for (const Sample &s : samples) {
        if (s.italian) {
            EXPECT_EQ(shown(s.id, 0), QString::fromUtf8(s.italian)) << "id " << s.id;
        }
        if (s.english) {
            EXPECT_EQ(shown(s.id, 5000), QString::fromUtf8(s.english)) << "id " << s.id;
        }
        // Every id of the sample has a text in both languages, written or quoted.
        EXPECT_TRUE(StringTable::contains(s.id)) << s.id;
        // English entries stand 5000 above the Italian ones: id 65 is looked for at 5065,
        // including where the sample gives no English wording.
        EXPECT_TRUE(StringTable::contains(s.id + 5000)) << s.id;
    }
}

// Rows of quoted.tsv carry a table number of either language, a text and its source, all read by
// index, so three fields are required. Rows of used.txt carry the bare id, which is why both it
// and id + 5000 are looked for.
TEST_F(StringTableTest, HoldsEveryQuotedTextAndEveryUsedId)
{
    const auto quoted = readRows(sourceResources() + QStringLiteral("quoted.tsv"));
    const auto chosen = readRows(sourceResources() + QStringLiteral("chosen.tsv"));
    const auto used = readRows(sourceResources() + QStringLiteral("used.txt"));
    // With an empty or cut list the loops below would pass having checked little or nothing.
    ASSERT_GT(quoted.size(), 1000);
    ASSERT_GT(used.size(), 700);

    // Where the documents disagree on a text, the chosen one is in the table.
    QHash<int, QString> settled;
    // A row without a second field settles the text as empty, and a later row for the same number
    // replaces an earlier one.
    for (const QStringList &row : chosen)
        settled.insert(row[0].toInt(), unescape(row.value(1)));

    for (const QStringList &row : quoted) {
        const int n = row[0].toInt();
        // When two quoted rows give different texts for one number, both are compared with the
        // chosen text, so neither fails for the disagreement.
        const QString expected = settled.value(n, unescape(row[1]));
        ASSERT_TRUE(StringTable::contains(n))
            << "entry " << n << " (" << row[2].toStdString() << ")";
        EXPECT_EQ(StringTable::entry(n), expected)
            << "entry " << n << " (" << row[2].toStdString() << ")";
    }
    for (const QStringList &row : used) {
        const int id = row[0].toInt();
        EXPECT_TRUE(StringTable::contains(id)) << "Italian " << id;
        EXPECT_TRUE(StringTable::contains(id + 5000)) << "English " << id;
    }
    // Nothing outside the two ranges.
    for (int n : {0, 1075, 5000, 6075, 10001})
        EXPECT_FALSE(StringTable::contains(n)) << n;
}

namespace
{

// Kept at file level because Qt takes a plain function as its message handler, which cannot
// capture a test's locals.
QtMessageHandler previousHandler = nullptr;
QStringList warnings;

// While installed, it swallows messages of the other types and passes nothing on to the previous
// handler.
void collect(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type == QtWarningMsg)
        warnings.append(msg);
}

} // namespace

TEST_F(StringTableTest, MissingTextsFallBackToEnglishThenEmptyAndLogOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velmora32.str"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Doubled backslashes here put single ones in the file, so entry 4 holds written escapes,
    // while its closing \r\n is a real line end that must not show in the text. The comment, the
    // blank line and the line without a tab must not disturb the entries around them.
    f.write("# test table\n"
            "1\tUno\n"
            "5001\tOne\n"
            "5002\tTwo only in English\n"
            "3\tTre solo in italiano\n"
            "4\tRiga\\nnuova\\tcon \\\\ e tab\r\n"
            "\n"
            "not an entry\n"
            "5004\tNew\\nline\n");
    // Closing writes out what is still buffered before the table reads the same path.
    f.close();
    ASSERT_TRUE(StringTable::load(path));

    warnings.clear();
    // Installed after the load, so the count below covers the lookups alone.
    previousHandler = qInstallMessageHandler(collect);
    EXPECT_EQ(shown(1, 0), "Uno");
    EXPECT_EQ(shown(1, 5000), "One");
    EXPECT_EQ(shown(4, 0), "Riga\nnuova\tcon \\ e tab");
    EXPECT_EQ(shown(4, 5000), "New\nline");
    // Italian missing: the English text, logged once however often it is asked.
    EXPECT_EQ(shown(2, 0), "Two only in English");
    EXPECT_EQ(shown(2, 0), "Two only in English");
    // French, German, Spanish: English.
    EXPECT_EQ(shown(1, 10000), "One");
    EXPECT_EQ(shown(1, 15000), "One");
    EXPECT_EQ(shown(2, 20000), "Two only in English");
    // No English either: the empty text, never a failure.
    EXPECT_EQ(shown(3, 5000), "");
    EXPECT_EQ(shown(3, 0), "Tre solo in italiano");
    EXPECT_EQ(shown(9, 0), "");
    EXPECT_EQ(shown(9, 0), "");
    EXPECT_EQ(shown(0, 0), "");
    EXPECT_EQ(shown(-7, 0), "");
    EXPECT_EQ(shown(5000, 0), "");
    // An English entry asked by its own number keeps working once the offset is set.
    EXPECT_EQ(shown(5001, 0), "One");
    // A plain sum would give 10001, which the table lacks; the text is still that of 5001.
    EXPECT_EQ(shown(5001, 5000), "One");
    // The checks since the installation are all EXPECTs, so a failed one still reaches this line;
    // an ASSERT among them could leave the collector installed.
    qInstallMessageHandler(previousHandler);

    // Each missing entry logged once: 2, 10001, 15001, 20002, 5003, 9, 0, -7 and 5000.
    EXPECT_EQ(warnings.filter("no text 2,").size(), 1) << warnings.join('\n').toStdString();
    EXPECT_EQ(warnings.filter("no text 9").size(), 1);
    EXPECT_EQ(warnings.filter("no text 10001").size(), 1);
    EXPECT_EQ(warnings.size(), 9) << warnings.join('\n').toStdString();
}

// After a failed load the lookup does not turn to the program's table by itself; it takes the
// unload to bring that back. Testo is called directly here, on the offset 0 the fixture set.
TEST_F(StringTableTest, UnreadableTableGivesEmptyTexts)
{
    EXPECT_FALSE(StringTable::load(QStringLiteral("/nonexistent/velmora32.str")));
    EXPECT_EQ(MainApi::Testo(1), "");
    // The program folder's table comes back after unloading.
    StringTable::unload();
    EXPECT_EQ(MainApi::Testo(65), "&Luminosità");
}
