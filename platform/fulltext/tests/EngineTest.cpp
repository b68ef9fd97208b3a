/*
 * Exercises the full-text engine from creation of an index to search, removal, rebuild, compaction
 * and browsing of the word list. The fixture prepares a small set of documents with known words
 * and an in-memory catalog that stands for the table of rows. Tests write through index() and
 * search through query(), which each use a new engine on the same folder and catalog, so what they
 * see has passed through the stored index and not through one engine's memory. Expected codes, hit
 * counts and word positions all follow from the texts written in SetUp or in the test itself.
 */
#include "platform/crypt/Velmora32.h"
#include "platform/fulltext/MotoreFullText.h"
#include "platform/fulltext/TextExtractor.h"
#include "platform/fulltext/Tokenizer.h"
#include "platform/fulltext/tests/Corpus.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

using namespace velmora::fulltext;
using namespace velmora::fulltext::test;

namespace
{

// Restarts the walk with PrimoRisultato, so it can be called after any query, and goes on until
// the end of the hits. Counts are added to the caller's map without clearing it; a caller that
// reuses the map must clear it first.
std::set<qint32> walk(MotoreFullText &engine, std::map<qint32, qint32> *hits = nullptr)
{
    std::set<qint32> codes;
    engine.PrimoRisultato();
    while (!engine.FineRisultati() && !engine.FuoriRisultati()) {
        qint32 code = 0, n = 0;
        EXPECT_TRUE(engine.RisultatoCorrente(code, n));
        codes.insert(code);
        if (hits != nullptr) {
            (*hits)[code] = n;
        }
        engine.RisultatoSuccessivo();
    }
    return codes;
}

// Gives every test its own folder, empty index and catalog. Documents 1 to 4 have text, 5 is
// encrypted and 6 is an image without text. SetUp only writes the files: nothing is in the index
// until a test puts it there.
class Engine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        indexPath = dir.filePath(QString::fromLatin1(IndexFolderName));
        catalog = std::make_shared<MemoryCatalog>(indexPath);
        ASSERT_TRUE(MotoreFullText().CreaIndice(indexPath));

        files[1] = file("gatti.txt");
        ASSERT_TRUE(writeFile(files[1],
                              "Il gatto nero dorme sul divano. Il cane nero abbaia al gatto "
                              "e poi il gatto scappa. Perché? Città, CAFFÈ."));
        files[2] = file("relazione.pdf");
        ASSERT_TRUE(makePdf(files[2],
                            {QStringLiteral("Relazione annuale dell'archivio"),
                             QStringLiteral("Il gatto bianco dorme"),
                             QStringLiteral("protocollo numero 42 del comune")},
                            2));
        files[3] = file("pagina.html");
        // The word gatto stands only inside the script, so a search for it that returned document
        // 3 would show that script code had been taken for text.
        ASSERT_TRUE(writeFile(files[3], "<html><body><h1>Cane da guardia</h1><p>Il cane bianco "
                                        "abbaia.</p><script>gatto</script></body></html>"));
        files[4] = file("lettera.odt");
        ASSERT_TRUE(
            writeFile(files[4], makeOdt({QStringLiteral("Lettera al comune"),
                                         QStringLiteral("Oggetto: archivio del gatto nero")})));
        files[5] = file("segreto.txt");
        ASSERT_TRUE(writeFile(files[5], encryptedText()));
        files[6] = file("scansione.tif");
        // The length 4 is given because the literal holds a zero byte, at which a QByteArray built
        // from the bare string would stop.
        ASSERT_TRUE(writeFile(files[6], QByteArray("II*\0", 4) + QByteArray(64, '\0')));
    }

    QString file(const QString &name) { return dir.filePath(name); }

    // A text encrypted by our protection (made once: stretching the password takes a while).
    static QByteArray encryptedText()
    {
        // A static local is filled on the first call and then shared by every test in the run. The
        // bytes are read into memory before the temporary folder goes away with the lambda; a
        // failed encryption gives an empty array.
        static const QByteArray bytes = [] {
            QTemporaryDir tmp;
            const QString p = tmp.filePath(QStringLiteral("s.txt"));
            writeFile(p, "testo segreto del gatto");
            if (Velmora32::Encode(p, QStringLiteral("parola")) != Velmora32::CodeOk) {
                return QByteArray();
            }
            QFile f(p);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        return bytes;
    }

    // Indexes documents in one writing session; returns the results of IndicizzaFile.
    std::map<qint32, int> index(const QList<qint32> &codes)
    {
        // Each call is a complete writing session: begin, one IndicizzaFile per code, finish,
        // release. The codes are not asserted to succeed here, so a caller can pass a document
        // that is refused and look at its result.
        MotoreFullText engine;
        engine.Collega(catalog);
        std::map<qint32, int> results;
        EXPECT_EQ(engine.IniziaScrittura(indexPath, false), -1);
        for (qint32 code : codes) {
            QString message;
            int state = 0;
            bool stop = false;
            results[code] =
                engine.IndicizzaFile(files[code], QString::number(code), message, state, stop);
        }
        EXPECT_TRUE(engine.FineScrittura(0));
        engine.Rilascia();
        return results;
    }

    std::set<qint32> query(const QString &criterion)
    {
        MotoreFullText engine;
        engine.Collega(catalog);
        EXPECT_TRUE(engine.ApriIndice(indexPath));
        const bool any = engine.EseguiQuery(criterion);
        std::set<qint32> codes = walk(engine);
        // The answer of EseguiQuery must agree with the walk: true exactly when at least one
        // document is found. This is checked for every criterion that passes through this helper.
        EXPECT_EQ(any, !codes.empty()) << criterion.toStdString();
        engine.ChiudiIndice();
        return codes;
    }

    // The rows TfullText should hold: one per entry of the index, as the index describes it.
    QList<FullTextRow> rowsFromIndex()
    {
        QList<FullTextRow> rows;
        MotoreFullText engine;
        engine.Collega(catalog);
        // Only codes 1 to 6 are looked up, so tests that add other codes can't compare with this
        // list. The path is left empty on purpose: the lookup then answers whether an entry
        // exists, without judging a file. Size and time come from the file as it is on disk now,
        // so a file changed or deleted after indexing gives a different row.
        for (qint32 code = 1; code <= 6; ++code) {
            qint32 entry = 0;
            QString path, message;
            if (engine.CercaDocumento(code, entry, path, message) != 0) {
                const QFileInfo info(files[code]);
                // The table keeps the time to the second.
                rows.append(
                    {entry, code, qint32(info.size()),
                     QDateTime::fromSecsSinceEpoch(info.lastModified().toSecsSinceEpoch())});
            }
        }
        return rows;
    }

    QTemporaryDir dir;
    QString indexPath;
    std::shared_ptr<MemoryCatalog> catalog;
    std::map<qint32, QString> files;
};

} // namespace

TEST_F(Engine, IndexingResultsAndDocumentStates)
{
    MotoreFullText engine;
    engine.Collega(catalog);
    EXPECT_TRUE(engine.Disponibile());
    ASSERT_EQ(engine.IniziaScrittura(indexPath, false), -1);

    struct Case {
        qint32 code;
        int result, state;
        bool message;
    };
    const Case cases[] = {
        {1, -1, 1, false}, {2, -1, 1, false}, {3, -1, 1, false},
        {4, -1, 1, false}, {5, 0, 2, true}, // encrypted: refused
        {6, -1, 1, true},                   // an image: indexed without text, and said so
    };
    for (const Case &c : cases) {
        QString message;
        // Both start with values the call must overwrite: 7 is none of the expected states, and
        // stop has to come back false for every document, refused ones included.
        int state = 7;
        bool stop = true;
        EXPECT_EQ(
            engine.IndicizzaFile(files[c.code], QString::number(c.code), message, state, stop),
            c.result)
            << c.code;
        EXPECT_EQ(state, c.state) << c.code;
        EXPECT_EQ(!message.isEmpty(), c.message) << c.code;
        EXPECT_FALSE(stop);
    }
    QString message;
    int state = 0;
    bool stop = false;
    EXPECT_EQ(engine.IndicizzaFile(file("missing.txt"), QStringLiteral("7"), message, state, stop),
              0);
    EXPECT_FALSE(message.isEmpty());
    // A key must be a positive number that fits in 32 bits. The last one, 99999999999, is all
    // digits but lies above 2147483647, so it must be refused and not cut down to some other code.
    for (const QString &key : {QStringLiteral("abc"), QStringLiteral("0"), QStringLiteral("-3"),
                               QStringLiteral("99999999999")}) {
        EXPECT_EQ(engine.IndicizzaFile(files[1], key, message, state, stop), 0)
            << key.toStdString();
    }
    ASSERT_TRUE(engine.FineScrittura(0));

    // Lookups: with a path 1 indexed, 0 not, 2 refused; without a path 2 means "has an entry".
    struct Lookup {
        qint32 code;
        QString path;
        int state;
        qint32 entry;
    };
    // Code and path are judged separately. The last case asks for document 4, which has an entry,
    // with the path of the encrypted file: the state is 2 for the refused file, yet the entry
    // number 4 is still returned. Document 5 was refused while indexing, so without a path it
    // gives 0.
    const Lookup lookups[] = {
        {1, files[1], 1, 1},  {1, QString(), 2, 1}, {6, files[6], 1, 6},  {5, files[5], 2, 0},
        {5, QString(), 0, 0}, {9, files[1], 0, 0},  {9, QString(), 0, 0}, {4, files[5], 2, 4},
    };
    for (const Lookup &l : lookups) {
        // The entry starts at -1 and the message at an old text, so a lookup that leaves either of
        // them untouched fails the checks below.
        qint32 entry = -1;
        QString path = l.path;
        QString msg = QStringLiteral("old");
        EXPECT_EQ(engine.CercaDocumento(l.code, entry, path, msg), l.state) << l.code;
        EXPECT_EQ(entry, l.entry) << l.code;
        EXPECT_EQ(path, l.path);
        // State 2 has two meanings, and only the refused file comes with a message. Document 1
        // without a path also gives 2, but its message must be empty.
        EXPECT_EQ(!msg.isEmpty(), l.state == 2 && !l.path.isEmpty()) << l.code;
    }

    // Removal: once, then there is nothing left to remove.
    ASSERT_TRUE(engine.ApriIndice(indexPath));
    EXPECT_TRUE(engine.RimuoviDocumento(6));
    EXPECT_FALSE(engine.RimuoviDocumento(6));
    EXPECT_FALSE(engine.RimuoviDocumento(0));
    EXPECT_TRUE(engine.ChiudiIndice());
    qint32 entry = 0;
    QString path, msg;
    EXPECT_EQ(engine.CercaDocumento(6, entry, path, msg), 0);
}

TEST_F(Engine, CreatingAndOpening)
{
    MotoreFullText engine;
    EXPECT_FALSE(engine.CreaIndice(dir.filePath(QStringLiteral("no/such/folder/velmora32.in1"))));
    EXPECT_FALSE(engine.ApriIndice(dir.filePath(QStringLiteral("absent.in1"))));
    // Writing starts only on an index that exists: the answer is 0 and the folder must not appear
    // as a side effect, which the next check confirms.
    EXPECT_EQ(engine.IniziaScrittura(dir.filePath(QStringLiteral("absent.in1")), false), 0);
    EXPECT_FALSE(
        QFileInfo::exists(dir.filePath(QStringLiteral("absent.in1")))); // never created on the side

    // Creating again empties the index; a plain file in the way is replaced.
    index({1});
    EXPECT_EQ(query(QStringLiteral("gatto")), std::set<qint32>{1});
    // The index holds document 1 at this point, so the empty answer of the next query can only
    // come from the second creation.
    EXPECT_TRUE(engine.CreaIndice(indexPath));
    EXPECT_TRUE(query(QStringLiteral("gatto")).empty());
    const QString oldFile = dir.filePath(QStringLiteral("old.in1"));
    ASSERT_TRUE(writeFile(oldFile, "an index of another kind"));
    MotoreFullText other;
    EXPECT_FALSE(other.ApriIndice(oldFile));
    EXPECT_TRUE(other.CreaIndice(oldFile));
    EXPECT_TRUE(other.ApriIndice(oldFile));
}

// The lock belongs to a writing session, not to the folder as such: the engine that holds it still
// finds the index available, while another engine is told no, with a message. Once the writer
// finishes, the second engine must be able to write without being built again.
TEST_F(Engine, OneWriterAtATime)
{
    MotoreFullText writer, other;
    writer.Collega(catalog);
    other.Collega(catalog);
    ASSERT_EQ(writer.IniziaScrittura(indexPath, false), -1);
    EXPECT_TRUE(writer.Disponibile());
    EXPECT_FALSE(other.Disponibile());
    EXPECT_FALSE(other.lastMessage().isEmpty());
    EXPECT_EQ(other.IniziaScrittura(indexPath, false), 0);
    EXPECT_FALSE(other.CreaIndice(indexPath));             // the writer's index stays as it is
    EXPECT_EQ(other.IniziaScrittura(indexPath, true), -1); // reading is still possible
    ASSERT_TRUE(writer.FineScrittura(0));
    EXPECT_TRUE(other.Disponibile());
    // The same engine goes from its reading session straight to a writing one, with no release in
    // between.
    EXPECT_EQ(other.IniziaScrittura(indexPath, false), -1);
    other.Rilascia();

    // A folder that is not an index is not available.
    MotoreFullText broken;
    broken.Collega(std::make_shared<MemoryCatalog>(dir.filePath(QStringLiteral("nothing"))));
    EXPECT_FALSE(broken.Disponibile());
}

TEST_F(Engine, CriterionOperatorsPhrasesAndPrefixes)
{
    index({1, 2, 3, 4, 6});
    struct Case {
        const char *criterion;
        std::set<qint32> expected;
    };
    // Expected sets follow from the texts in SetUp. For the operators: gatto is in 1, 2 and 4,
    // nero in 1 and 4, so gatto ^ nero leaves 2. For distances: in document 1 gatto is word 1,
    // dorme word 3 and divano word 5, counting from 0. Gatto and dorme are 2 apart, which passes
    // :3 and fails :1; gatto and divano are 4 apart, which passes :5 and fails :2. Sedia is in no
    // document, so it can only be the word allowed to be missing.
    const Case cases[] = {
        {"\"gatto\"", {1, 2, 4}},
        {"gatto", {1, 2, 4}},
        {"GATTO", {1, 2, 4}},
        {"\"perche\"", {1}}, // accents and case ignored both ways
        {"\"CITTÀ\"", {1}},
        {"caffe", {1}},
        {"\"gatto nero\"", {1, 4}}, // phrase
        {"\"nero gatto\"", {}},     // order matters in a phrase
        {"\"gatto bianco dorme\"", {2}},
        {"\"gatto\" & \"cane\"", {1}},
        {"\"gatto\" | \"cane\"", {1, 2, 3, 4}},
        {"\"gatto\" ^ \"nero\"", {2}},
        {"\"cane\" ^ \"gatto\"", {3}},
        {"\"gatto\" | \"cane\" & \"bianco\"", {2, 3}}, // left to right: (gatto | cane) & bianco
        {"\"gatto\" | [\"cane\" & \"bianco\"]", {1, 2, 3, 4}},
        {"[\"gatto\" | \"cane\"] ^ [\"nero\" | \"comune\"]", {3}},
        {"\"arch*\"", {2, 4}}, // prefix
        {"arch*", {2, 4}},
        {"\"gat* nero\"", {1, 4}},          // a prefix inside a phrase
        {"\"annuale dell'archivio\"", {2}}, // a word holding an apostrophe is a phrase of two
        {"dell'archivio", {2}},
        {"gatto cane", {1}},              // side by side: both
        {"\"guardia\" ^ \"gatto\"", {3}}, // the script of the page is not text
        {"\"42\"", {2}},
        {"\"nessuno\"", {}},
        // The wizard's forms.
        {"gatto & nero ", {1, 4}},
        {"\"gatto dorme :3\" ", {1, 2}}, // in order, at most 3 words apart
        {"\"dorme gatto :3\" ", {}},
        {"[dorme gatto :3] ", {1, 2}}, // any order
        {"[dorme gatto :1] ", {}},
        {"[gatto divano :2] ", {}}, // too far apart
        {"[gatto divano :5] ", {1}},
        {"[gatto divano sedia :5:1] ", {1}}, // one of the words may be missing
        {"[gatto divano sedia :5] ", {}},
        {"\"cane abbaia gatto :3:1\" ", {1, 3}},
        {"gatto & [cane bianco :1] ", {}},
        {"[cane bianco :1] | scappa ", {1, 3}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(query(QString::fromUtf8(c.criterion)), c.expected) << c.criterion;
    }
}

TEST_F(Engine, RefusedCriteriaGiveNoHitsAndAMessage)
{
    index({1, 2});
    MotoreFullText engine;
    engine.Collega(catalog);
    ASSERT_TRUE(engine.ApriIndice(indexPath));
    // Unclosed quotes and brackets, empty phrases and groups, operators without a left side or
    // doubled, and an operator inside a distance group. An open quote after & is refused, while a
    // bare trailing & is accepted further down.
    const char *refused[] = {"",
                             "   ",
                             "\"gatto\" & \"   ",
                             "[gatto\"",
                             "gatto]",
                             "& gatto",
                             "gatto & | cane",
                             "\"\"",
                             "[ ]",
                             "[gatto | cane :3]",
                             "\"gatto\" ^ ^ \"x\"",
                             "[[gatto]"};
    for (const char *criterion : refused) {
        EXPECT_FALSE(engine.EseguiQuery(QString::fromUtf8(criterion))) << criterion;
        EXPECT_FALSE(engine.lastMessage().isEmpty()) << criterion;
        // After a refused criterion a walk must still be harmless: it starts already at its end.
        // PosizioniParole reads the same criteria and has to refuse them too.
        engine.PrimoRisultato();
        EXPECT_TRUE(engine.FineRisultati()) << criterion;
        QList<qint32> words;
        EXPECT_FALSE(engine.PosizioniParole(1, QString::fromUtf8(criterion), words)) << criterion;
    }
    // A trailing operator, as the wizard may leave it, is ignored.
    EXPECT_TRUE(engine.EseguiQuery(QStringLiteral("gatto & ")));
}

TEST_F(Engine, HitWalkAndHitCounts)
{
    index({1, 2, 3, 4});
    MotoreFullText engine;
    engine.Collega(catalog);
    // Before any query, and before PrimoRisultato, there is no current hit.
    EXPECT_TRUE(engine.FuoriRisultati());
    EXPECT_TRUE(engine.FineRisultati());
    ASSERT_TRUE(engine.ApriIndice(indexPath));
    ASSERT_TRUE(engine.EseguiQuery(QStringLiteral("\"gatto\" | \"cane\"")));
    // A new query leaves the position before the first hit, even though hits exist;
    // RisultatoCorrente must then answer false until PrimoRisultato is called.
    EXPECT_TRUE(engine.FuoriRisultati());
    qint32 code = 0, n = 0;
    EXPECT_FALSE(engine.RisultatoCorrente(code, n));

    std::map<qint32, qint32> hits;
    walk(engine, &hits);
    // gatti.txt: gatto 3 times, cane once; the PDF: gatto once; the page: cane twice; the letter:
    // gatto once.
    EXPECT_EQ(hits, (std::map<qint32, qint32>{{1, 4}, {2, 1}, {3, 2}, {4, 1}}));
    EXPECT_TRUE(engine.FineRisultati());
    EXPECT_FALSE(engine.FuoriRisultati());
    engine.RisultatoSuccessivo(); // past the end it stays there
    EXPECT_TRUE(engine.FineRisultati());

    // A phrase counts the words of its occurrences; and-not counts only what it keeps.
    ASSERT_TRUE(engine.EseguiQuery(QStringLiteral("\"gatto nero\"")));
    hits.clear();
    walk(engine, &hits);
    EXPECT_EQ(hits, (std::map<qint32, qint32>{{1, 2}, {4, 2}}));
    ASSERT_TRUE(engine.EseguiQuery(QStringLiteral("\"cane\" ^ \"gatto\"")));
    hits.clear();
    walk(engine, &hits);
    EXPECT_EQ(hits, (std::map<qint32, qint32>{{3, 2}}));
}

// Computes the positions a second time, by walking the extracted text with the tokenizer, and
// compares them with those of the engine. Both sides must number words alike, or marks would fall
// on the wrong words.
TEST_F(Engine, WordPositionsAreTheTokenizersWordNumbers)
{
    index({1, 2, 3, 4});
    MotoreFullText engine;
    engine.Collega(catalog);
    ASSERT_TRUE(engine.ApriIndice(indexPath));
    const QStringList criteria = {QStringLiteral("\"gatto\""), QStringLiteral("\"gatto nero\""),
                                  QStringLiteral("cane | arch*"),
                                  QStringLiteral("[bianco cane :1]")};
    for (qint32 code = 1; code <= 4; ++code) {
        const QString text = extractText(files[code]).text;
        for (const QString &criterion : criteria) {
            // The viewer's side: count the words of the same text and pick those the criterion
            // names.
            QList<qint32> expected{0};
            // The list always begins with a 0 that is not a match, so a match exists only when it
            // has more than one element. Word numbers start at 0 as well: a match on the first
            // word adds a second 0. For "gatto" in document 1 the list is 0, 1, 11, 15.
            QStringList folded;
            // Words are folded before the comparison because the engine ignores case and accents;
            // the list index of a word is its word number.
            forEachWord(text, [&](qint64, QStringView w, WordSpan) { folded << foldWord(w); });
            for (qint32 i = 0; i < folded.size(); ++i) {
                const QString &w = folded[i];
                // Neighbours beyond either end are empty strings, which equal none of the words
                // compared below, so the first and last word need no special case.
                const QString next = i + 1 < folded.size() ? folded[i + 1] : QString();
                const QString prev = i > 0 ? folded[i - 1] : QString();
                bool mark = false;
                if (criterion == criteria[0]) {
                    mark = w == QLatin1String("gatto");
                } else if (criterion == criteria[1]) {
                    mark = (w == QLatin1String("gatto") && next == QLatin1String("nero")) ||
                           (w == QLatin1String("nero") && prev == QLatin1String("gatto"));
                } else if (criterion == criteria[2]) {
                    mark = w == QLatin1String("cane") || w.startsWith(QLatin1String("arch"));
                } else {
                    // Distance 1 in any order means the two words are adjacent, whichever comes
                    // first. Both words of the pair are marked, hence four conditions: each word
                    // with its partner before or after it.
                    mark = (w == QLatin1String("cane") && next == QLatin1String("bianco")) ||
                           (w == QLatin1String("bianco") && prev == QLatin1String("cane")) ||
                           (w == QLatin1String("cane") && prev == QLatin1String("bianco")) ||
                           (w == QLatin1String("bianco") && next == QLatin1String("cane"));
                }
                if (mark) {
                    expected << i;
                }
            }
            QList<qint32> words;
            const bool found = engine.PosizioniParole(code, criterion, words);
            EXPECT_EQ(found, expected.size() > 1) << code << " " << criterion.toStdString();
            EXPECT_EQ(words, expected) << code << " " << criterion.toStdString();
            // The hit count of the walk is the number of marked words.
            if (found) {
                ASSERT_TRUE(engine.EseguiQuery(criterion));
                std::map<qint32, qint32> hits;
                walk(engine, &hits);
                // One is taken off for the leading 0, which marks no word.
                EXPECT_EQ(hits[code], expected.size() - 1);
            }
        }
    }
    QList<qint32> words;
    // A document that is not in the index gives false, but the list still comes back with its
    // leading 0.
    EXPECT_FALSE(engine.PosizioniParole(99, QStringLiteral("gatto"), words));
    EXPECT_EQ(words, QList<qint32>{0});
}

TEST_F(Engine, TableRowsFollowAddRemoveAndRebuild)
{
    // Document 5 is left out because it would be refused; the other five must each have exactly
    // one row.
    index({1, 2, 3, 4, 6});
    EXPECT_EQ(catalog->all(), rowsFromIndex());
    EXPECT_EQ(catalog->all().size(), 5);

    // Indexing again replaces the entry and its row.
    ASSERT_TRUE(writeFile(files[1], "testo nuovo e diverso, ora più lungo di prima"));
    index({1});
    EXPECT_EQ(catalog->all(), rowsFromIndex());
    EXPECT_EQ(query(QStringLiteral("diverso")), std::set<qint32>{1});
    EXPECT_TRUE(query(QStringLiteral("divano")).empty());

    // Removal, one at a time and in the removal mode.
    {
        MotoreFullText engine;
        engine.Collega(catalog);
        ASSERT_TRUE(engine.ApriIndice(indexPath));
        ASSERT_TRUE(engine.RimuoviDocumento(3));
        // From here removals are gathered and take effect together at ApplicaRimozioni; document 3
        // was removed before this, at once.
        engine.ImpostaModo(true);
        ASSERT_TRUE(engine.RimuoviDocumento(4));
        ASSERT_TRUE(engine.RimuoviDocumento(6));
        // Gathered removals are not visible to others until applied.
        MotoreFullText reader;
        qint32 entry = 0;
        QString path, msg;
        EXPECT_EQ(reader.ApriIndice(indexPath), true);
        EXPECT_EQ(reader.CercaDocumento(4, entry, path, msg), 2);
        // The catalog row waits as well: index and table must change together, not the table
        // first.
        EXPECT_TRUE(catalog->find(4).has_value());
        EXPECT_TRUE(engine.ApplicaRimozioni());
        // The reader was opened before the removals were applied and is not opened again, so it
        // has to notice the change by itself.
        EXPECT_EQ(reader.CercaDocumento(4, entry, path, msg), 0);
        engine.ImpostaModo(false);
        engine.ChiudiIndice();
    }
    EXPECT_EQ(catalog->all(), rowsFromIndex());
    EXPECT_EQ(catalog->all().size(), 2);

    // Rebuild: files read again; a file that is gone keeps its words; the table matches the index
    // again even after rows went astray.
    ASSERT_TRUE(writeFile(files[1], "ricostruito"));
    // Four disturbances before the rebuild: file 1 has new text, file 2 is gone, row 77 belongs to
    // no entry and row 2 is missing. The rebuild must end with rows for 1 and 2 alone.
    ASSERT_TRUE(QFile::remove(files[2]));
    catalog->put({{77, 77, 1, QDateTime::currentDateTime()}});
    catalog->remove({2});
    {
        MotoreFullText engine;
        engine.Collega(catalog);
        ASSERT_TRUE(engine.ApriIndice(indexPath));
        EXPECT_TRUE(engine.RicostruisciIndice());
        engine.ChiudiIndice();
    }
    EXPECT_EQ(query(QStringLiteral("ricostruito")), std::set<qint32>{1});
    EXPECT_EQ(query(QStringLiteral("relazione")), std::set<qint32>{2});
    const QList<FullTextRow> rows = catalog->all();
    ASSERT_EQ(rows.size(), 2);
    // Row 1 is compared whole. For document 2 only the codes are compared, because its file was
    // deleted and rowsFromIndex takes size and time from the disk.
    EXPECT_EQ(rows[0], rowsFromIndex()[0]);
    EXPECT_EQ(rows[1].coddocumento, 2);
    EXPECT_EQ(rows[1].codfulltext, 2);
}

TEST_F(Engine, AFullRebuildLeavesTheIndexCompactedInItsPlace)
{
    // Many versions of the same entries leave the index full of space it no longer uses.
    for (int volta = 0; volta < 6; ++volta) {
        index({1, 2, 3, 4});
    }
    // Adds up the files directly in the folder, hidden ones included, without going into
    // subfolders.
    auto folderSize = [](const QString &folder) {
        qint64 total = 0;
        for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
            total += f.size();
        }
        return total;
    };
    const qint64 before = folderSize(indexPath);
    // A folder left by a compaction cut short is cleared by the next.
    const QString leftover = indexPath + QStringLiteral(".compact");
    ASSERT_TRUE(QDir().mkpath(leftover));
    ASSERT_TRUE(writeFile(leftover + QStringLiteral("/junk"), "x"));
    {
        MotoreFullText engine;
        engine.Collega(catalog);
        ASSERT_TRUE(engine.ApriIndice(indexPath));
        ASSERT_TRUE(engine.RicostruisciIndice());
        // The engine goes on working on the index now in place.
        ASSERT_TRUE(engine.EseguiQuery(QStringLiteral("gatto")));
        // Searching with the same engine, without opening again, shows that it moved over to the
        // compacted index and holds nothing of the old one.
        EXPECT_EQ(walk(engine), (std::set<qint32>{1, 2, 4}));
        engine.ChiudiIndice();
    }
    EXPECT_LT(folderSize(indexPath), before);
    EXPECT_FALSE(QFileInfo::exists(leftover));
    // The index must be the only folder left in the test directory, so no copy used during the
    // work may remain beside it under any name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{QString::fromLatin1(IndexFolderName)});
    // Entries keep their numbers (the document codes), and another writer can take the index.
    EXPECT_EQ(query(QStringLiteral("\"gatto nero\"")), (std::set<qint32>{1, 4}));
    EXPECT_EQ(catalog->all(), rowsFromIndex());
    // Opens a full writing session, which would fail if the rebuild had kept the index locked.
    // Document 6 has no text and so changes no search result.
    index({6});
    EXPECT_EQ(query(QStringLiteral("relazione | divano")), (std::set<qint32>{1, 2}));

    // Not while a writing session holds the index.
    MotoreFullText engine;
    engine.Collega(catalog);
    ASSERT_EQ(engine.IniziaScrittura(indexPath, false), -1);
    // The refusal holds even for the engine that owns the writing session; the same call succeeds
    // as soon as that session is finished.
    EXPECT_FALSE(engine.CompattaIndice());
    EXPECT_TRUE(engine.FineScrittura());
    EXPECT_TRUE(engine.CompattaIndice());
}

TEST_F(Engine, StoppedBatchLeavesNoHalfIndexedState)
{
    // Many small files, committed in several batches.
    QList<qint32> codes;
    // Thirty files with codes 10 to 39. All share the word comune, which finds the whole set, and
    // each has its own word, such as numero10, which finds one document.
    for (qint32 code = 10; code < 40; ++code) {
        files[code] = file(QStringLiteral("doc%1.txt").arg(code));
        ASSERT_TRUE(writeFile(
            files[code], QStringLiteral("documento numero%1 parola comune").arg(code).toUtf8()));
        codes << code;
    }
    MotoreFullText engine;
    engine.Collega(catalog);
    engine.setCommitThreshold(100); // a commit every few files
    QList<BatchProgress> seen;
    // The stop is requested from inside the progress report, when item 12 is announced, so it
    // arrives while that file is being handled and not between two files.
    engine.setProgressObserver([&](const BatchProgress &p) {
        seen << p;
        if (p.adding && p.position == 12) {
            engine.requestStop();
        }
    });
    ASSERT_EQ(engine.IniziaScrittura(indexPath, false), -1);
    engine.NumeroElementi(qint32(codes.size()));
    engine.AvviaLotto(0);
    std::set<qint32> indexed;
    // Positions are counted from 1, the list from 0. At position 12 the code is codes[11], that is
    // 21; its IndicizzaFile does not answer -1, so codes 10 to 20 remain, eleven documents.
    for (qint32 i = 1; i <= codes.size(); ++i) {
        if (engine.PassoLotto() == -1) {
            break;
        }
        const qint32 code = codes[i - 1];
        engine.ElementoCorrente(i);
        engine.FileElemento(files[code]);
        QString message;
        int state = 0;
        bool stop = false;
        if (engine.IndicizzaFile(files[code], QString::number(code), message, state, stop) == -1) {
            indexed.insert(code);
        } else {
            EXPECT_TRUE(stop); // the twelfth file was dropped by the stop
            break;
        }
    }
    EXPECT_EQ(indexed.size(), 11u);
    // Ending a stopped batch must keep what was already accepted: search and table both show
    // exactly the eleven documents that were answered with -1.
    EXPECT_TRUE(engine.FineScrittura(1));
    EXPECT_EQ(query(QStringLiteral("comune")), indexed);
    QList<qint32> rowCodes;
    for (const FullTextRow &r : catalog->all()) {
        rowCodes << r.coddocumento;
    }
    EXPECT_EQ(std::set<qint32>(rowCodes.begin(), rowCodes.end()), indexed);
    ASSERT_FALSE(seen.isEmpty());
    // The total is the number given to NumeroElementi; no report may come after the one for the
    // twelfth item.
    EXPECT_EQ(seen.last().total, 30);
    EXPECT_EQ(seen.last().position, 12);

    // A writer released without FineScrittura (a crash) leaves the index as at its last commit:
    // every entry whole, and a row for each.
    MotoreFullText crashed;
    crashed.Collega(catalog);
    crashed.setCommitThreshold(100);
    ASSERT_EQ(crashed.IniziaScrittura(indexPath, false), -1);
    // Documents accepted by the session that is about to be dropped. An answer of -1 means
    // accepted, not yet committed: the last of these nineteen must be lost on release.
    std::set<qint32> answered;
    for (qint32 code : codes) {
        if (indexed.count(code) == 0) {
            QString message;
            int state = 0;
            bool stop = false;
            ASSERT_EQ(
                crashed.IndicizzaFile(files[code], QString::number(code), message, state, stop),
                -1);
            answered.insert(code);
        }
    }
    crashed.Rilascia();
    const std::set<qint32> now = query(QStringLiteral("comune"));
    // std::includes needs sorted ranges, which std::set provides. Everything committed by the
    // first session must survive the second one's loss.
    EXPECT_TRUE(std::includes(now.begin(), now.end(), indexed.begin(), indexed.end()));
    EXPECT_LT(now.size(), indexed.size() + answered.size()); // the last batch was not committed
    rowCodes.clear();
    for (const FullTextRow &r : catalog->all()) {
        rowCodes << r.coddocumento;
    }
    EXPECT_EQ(std::set<qint32>(rowCodes.begin(), rowCodes.end()), now);
    // Searching each document by its own word shows that the surviving entries are complete and
    // not mixed up with others.
    for (qint32 code : now) {
        EXPECT_EQ(query(QStringLiteral("\"numero%1\"").arg(code)), std::set<qint32>{code});
    }
}

TEST_F(Engine, WordListPages)
{
    // Words w000 .. w299 in one file.
    QStringList words;
    for (int i = 0; i < 300; ++i) {
        // Padding to three digits makes alphabetical order equal to numeric order, so any expected
        // page is a plain slice of this list.
        words << QStringLiteral("w%1").arg(i, 3, 10, QLatin1Char('0'));
    }
    files[8] = file("parole.txt");
    ASSERT_TRUE(writeFile(files[8], words.join(QLatin1Char(' ')).toUtf8()));
    index({8});

    MotoreFullText engine;
    engine.Collega(catalog);
    EXPECT_EQ(engine.StatoElencoParole(), 0);
    ASSERT_TRUE(engine.ApriIndice(indexPath, true));
    engine.PreparaElencoParole();
    QStringList shown;
    // Connecting shows the first page at once. After that the callback receives a page at each
    // move, while the calls answer 0 for a move made and 1 when there is nothing further that way.
    engine.CollegaElencoParole([&](const QStringList &page) { shown = page; }, 10);
    EXPECT_EQ(engine.StatoElencoParole(), 1);
    EXPECT_EQ(shown, words.mid(0, 10));
    EXPECT_EQ(engine.PaginaSu(), 1); // already at the top
    EXPECT_EQ(engine.PaginaGiu(), 0);
    EXPECT_EQ(shown, words.mid(10, 10));
    // Only W15 counts, with case ignored. No word equals w15, so the list goes to the first one
    // that follows it in order, w150.
    EXPECT_EQ(engine.PosizionaElencoParole(QStringLiteral("alfa W15")), 0); // the last word typed
    EXPECT_EQ(shown, words.mid(150, 10));
    EXPECT_EQ(engine.PaginaSu(), 0);
    EXPECT_EQ(shown, words.mid(140, 10));
    // Only five words are left from w295 on, so the page is short and there is no next one.
    EXPECT_EQ(engine.PosizionaElencoParole(QStringLiteral("w295")), 0);
    EXPECT_EQ(shown, words.mid(295, 5));
    EXPECT_EQ(engine.PaginaGiu(), 1); // the end
    // A word after the last entry shows the last full page, w290 to w299, instead of an empty one.
    EXPECT_EQ(engine.PosizionaElencoParole(QStringLiteral("zzz")), 0);
    EXPECT_EQ(shown, words.mid(290, 10));
    EXPECT_EQ(engine.PosizionaElencoParole(QStringLiteral("w003")), 0);
    // One page up from w003 would begin before the list; the page is held at the top and still has
    // ten words.
    EXPECT_EQ(engine.PaginaSu(), 0);
    EXPECT_EQ(shown, words.mid(0, 10));
    EXPECT_EQ(engine.RilasciaElencoParole(), 0);
    EXPECT_EQ(engine.StatoElencoParole(), 0);

    // An empty index has no list.
    MotoreFullText empty;
    ASSERT_TRUE(empty.CreaIndice(dir.filePath(QStringLiteral("empty.in1"))));
    ASSERT_TRUE(empty.ApriIndice(dir.filePath(QStringLiteral("empty.in1")), true));
    // Preparing the list of an empty index is allowed, but the state stays 0 and paging answers 1
    // instead of failing.
    empty.PreparaElencoParole();
    EXPECT_EQ(empty.StatoElencoParole(), 0);
    EXPECT_EQ(empty.PaginaGiu(), 1);
}
