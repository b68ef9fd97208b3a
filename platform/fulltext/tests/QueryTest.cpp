#include "platform/fulltext/Query.h"
#include "platform/fulltext/MotoreFullText.h"
#include "platform/fulltext/tests/Corpus.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>

using namespace velmora::fulltext;
using namespace velmora::fulltext::test;

namespace
{

// Indexes one text file per text in `dir`, coded from 1, and opens the index for queries.
void indexTexts(MotoreFullText &engine, const QTemporaryDir &dir, const QList<QByteArray> &texts)
{
    const QString index = dir.filePath(QStringLiteral("velmora32.in1"));
    ASSERT_TRUE(engine.CreaIndice(index));
    engine.Collega(std::make_shared<MemoryCatalog>(index));
    ASSERT_EQ(engine.IniziaScrittura(index, false), -1);
    for (qsizetype d = 1; d <= texts.size(); ++d) {
        const QString file = dir.filePath(QStringLiteral("d%1.txt").arg(d));
        ASSERT_TRUE(writeFile(file, texts[d - 1]));
        QString message;
        int state = 0;
        bool stop = false;
        ASSERT_EQ(engine.IndicizzaFile(file, QString::number(d), message, state, stop), -1);
    }
    ASSERT_TRUE(engine.FineScrittura(0));
    ASSERT_TRUE(engine.ApriIndice(index));
}

// The hit walk of the last query: each document with its hits.
std::map<qint32, qint32> walkHits(MotoreFullText &engine)
{
    std::map<qint32, qint32> walked;
    engine.PrimoRisultato();
    while (!engine.FineRisultati() && !engine.FuoriRisultati()) {
        qint32 code = 0, hits = 0;
        EXPECT_TRUE(engine.RisultatoCorrente(code, hits));
        walked[code] = hits;
        engine.RisultatoSuccessivo();
    }
    return walked;
}

} // namespace

TEST(Query, ShapesOfTheWizardsForms)
{
    struct Case {
        const char *criterion;
        QueryNode::Kind kind;
        bool ordered, exact;
        int distance, required;
    };
    const Case cases[] = {
        {"\"alfa beta\"", QueryNode::Group, true, true, 1, 2},
        {"\"alfa beta gamma :20\" ", QueryNode::Group, true, false, 20, 3},
        {"\"alfa beta gamma :20:2\" ", QueryNode::Group, true, false, 20, 1},
        {"\"alfa beta gamma :20:03\" ", QueryNode::Group, true, false, 20, 1},
        {"[alfa beta :20] ", QueryNode::Group, false, false, 20, 2},
        {"[alfa beta gamma :20:1] ", QueryNode::Group, false, false, 20, 2},
        {"[alfa beta:7]", QueryNode::Group, false, false, 7, 2},
        {"[alfa beta gamma :0]", QueryNode::Group, false, false, 2, 3}, // the shortest that fits
        {"\"alfa :5\"", QueryNode::Word, true, false, 0, 0},
        {"[alfa beta]", QueryNode::And, true, false, 0, 0},
        {"alfa ", QueryNode::Word, true, false, 0, 0},
    };
    for (const Case &c : cases) {
        const ParsedQuery q = parseCriterion(QString::fromUtf8(c.criterion));
        ASSERT_TRUE(q.root) << c.criterion << " " << q.error.toStdString();
        EXPECT_EQ(q.root->kind, c.kind) << c.criterion;
        if (c.kind == QueryNode::Group) {
            EXPECT_EQ(q.root->ordered, c.ordered) << c.criterion;
            EXPECT_EQ(q.root->exact, c.exact) << c.criterion;
            EXPECT_EQ(q.root->distance, c.distance) << c.criterion;
            EXPECT_EQ(q.root->required, c.required) << c.criterion;
        }
    }
}

TEST(Query, OperatorsJoinLeftToRight)
{
    // a | b & c ^ d  reads  ((a | b) & c) ^ d
    const ParsedQuery q = parseCriterion(QStringLiteral("\"a\" | \"b\" & \"c\" ^ \"d\""));
    ASSERT_TRUE(q.root);
    EXPECT_EQ(q.root->kind, QueryNode::AndNot);
    EXPECT_EQ(q.root->right->word.term, "d");
    EXPECT_EQ(q.root->left->kind, QueryNode::And);
    EXPECT_EQ(q.root->left->left->kind, QueryNode::Or);
    // Brackets first.
    const ParsedQuery b = parseCriterion(QStringLiteral("\"a\" | [\"b\" & \"c\"]"));
    ASSERT_TRUE(b.root);
    EXPECT_EQ(b.root->kind, QueryNode::Or);
    EXPECT_EQ(b.root->right->kind, QueryNode::And);
}

// Any text at all is answered: hits, or none and a message; never a crash.
TEST(Query, AnyCriterionIsAnsweredWithoutFailing)
{
    QTemporaryDir dir;
    const QString index = dir.filePath(QStringLiteral("velmora32.in1"));
    MotoreFullText engine;
    ASSERT_TRUE(engine.CreaIndice(index));
    engine.Collega(std::make_shared<MemoryCatalog>(index));
    ASSERT_TRUE(
        writeFile(dir.filePath(QStringLiteral("a.txt")), "alfa beta gamma alfa delta beta"));
    ASSERT_EQ(engine.IniziaScrittura(index, false), -1);
    QString message;
    int state = 0;
    bool stop = false;
    ASSERT_EQ(engine.IndicizzaFile(dir.filePath(QStringLiteral("a.txt")), QStringLiteral("1"),
                                   message, state, stop),
              -1);
    ASSERT_TRUE(engine.FineScrittura(0));
    ASSERT_TRUE(engine.ApriIndice(index));

    const QStringList pieces = {
        QStringLiteral("\""),    QStringLiteral("["), QStringLiteral("]"),    QStringLiteral("&"),
        QStringLiteral("|"),     QStringLiteral("^"), QStringLiteral("*"),    QStringLiteral(":"),
        QStringLiteral("3"),     QStringLiteral(" "), QStringLiteral("alfa"), QStringLiteral("be"),
        QStringLiteral("gamma"), QStringLiteral("'"), QStringLiteral("è")};
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> pick(0, int(pieces.size()) - 1);
    std::uniform_int_distribution<int> length(0, 14);
    int answered = 0;
    for (int i = 0; i < 3000; ++i) {
        QString criterion;
        for (int n = length(rng); n > 0; --n) {
            criterion += pieces[pick(rng)];
        }
        const bool hits = engine.EseguiQuery(criterion);
        engine.PrimoRisultato();
        int walked = 0;
        while (!engine.FineRisultati() && !engine.FuoriRisultati()) {
            qint32 code = 0, n = 0;
            ASSERT_TRUE(engine.RisultatoCorrente(code, n));
            EXPECT_GT(n, 0) << criterion.toStdString();
            QList<qint32> words;
            EXPECT_TRUE(engine.PosizioniParole(code, criterion, words)) << criterion.toStdString();
            EXPECT_EQ(words.size() - 1, n) << criterion.toStdString();
            ++walked;
            engine.RisultatoSuccessivo();
        }
        EXPECT_EQ(hits, walked > 0);
        if (!parseCriterion(criterion).root) {
            EXPECT_FALSE(hits);
            EXPECT_FALSE(engine.lastMessage().isEmpty()) << criterion.toStdString();
        }
        answered += hits ? 1 : 0;
    }
    EXPECT_GT(answered, 50); // the generator does reach criteria with hits
}

// Over a corpus long enough for the walk to read in runs shared among readers: every form of
// group (phrases, words in order or in any order within a distance, words that may be missing,
// repeated words) finds exactly the documents the check of each document finds, each with the
// hits it marks there.
TEST(Query, TheWalkFindsWhatTheCheckOfEachDocumentFinds)
{
    const char *words[] = {"alfa", "beta", "gamma", "delta", "eps"};
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> pick(0, 4);
    std::uniform_int_distribution<int> length(3, 30);
    constexpr int Documents = 900;
    QList<QByteArray> texts;
    for (int d = 1; d <= Documents; ++d) {
        QByteArray text;
        for (int n = length(rng); n > 0; --n) {
            text += words[pick(rng)];
            text += ' ';
        }
        texts << text;
    }
    QTemporaryDir dir;
    MotoreFullText engine;
    ASSERT_NO_FATAL_FAILURE(indexTexts(engine, dir, texts));

    const char *criteria[] = {
        "\"alfa beta\"",
        "\"beta alfa gamma\"",
        "\"alfa beta :3\"",
        "\"gamma alfa delta :4\"",
        "[alfa beta :0]",
        "[alfa beta :2]",
        "[delta gamma eps :3]",
        "\"alfa beta gamma :4:1\"",
        "[alfa beta gamma :3:1]",
        "\"alfa alfa\"",
        "[beta beta :2]",
        "alfa & [beta gamma :1]",
        "[eps delta :1] | \"gamma gamma\"",
        "\"al* beta\"",
        "gamma ^ \"alfa beta\"",
    };
    for (const char *c : criteria) {
        const QString criterion = QString::fromUtf8(c);
        std::map<qint32, qint32> expected;
        for (qint32 d = 1; d <= Documents; ++d) {
            QList<qint32> marked;
            if (engine.PosizioniParole(d, criterion, marked)) {
                expected[d] = qint32(marked.size()) - 1;
            }
        }
        EXPECT_EQ(engine.EseguiQuery(criterion), !expected.empty()) << c;
        EXPECT_EQ(walkHits(engine), expected) << c;
        EXPECT_GT(expected.size(), 20u) << c << ": the corpus holds it often";
    }
}

// Phrases and distance groups of different words are counted from the words' frequencies, the
// rarest word's positions, the earliest chains of words in order and each word's first occurrence
// from every start: the counts where those could go wrong (places that share words, a chain that
// fits only from a later first word).
TEST(Query, HitCountsOfPhrasesAndDistancesFromTheRarestWord)
{
    const QList<QByteArray> texts = {
        "beta alfa beta gamma alfa beta",       // 1: the rarest word twice, both in the phrase
        "beta delta delta alfa beta alfa alfa", // 2: the rarest word first in the text, and later
        "alfa beta alfa alfa",                  // 3: a word that occurs once
        "alfa gamma beta gamma alfa alfa gamma beta", // 4: the rarest word last in the phrase
        "beta alfa beta",                             // 5: one word once, the other twice, near
        "alfa delta beta",                            // 6: every word once, near
    };
    QTemporaryDir dir;
    MotoreFullText engine;
    ASSERT_NO_FATAL_FAILURE(indexTexts(engine, dir, texts));

    const struct {
        const char *criterion;
        std::map<qint32, qint32> hits;
    } cases[] = {
        {"\"alfa beta\"", {{1, 4}, {2, 2}, {3, 2}, {5, 2}}},
        {"\"alfa gamma beta\"", {{4, 6}}},
        {"[alfa beta :1]", {{1, 5}, {2, 3}, {3, 3}, {5, 3}}},
        {"[alfa beta :2]", {{1, 5}, {2, 3}, {3, 3}, {4, 5}, {5, 3}, {6, 2}}},
        {"\"alfa beta :2\"", {{1, 4}, {2, 2}, {3, 2}, {4, 4}, {5, 2}, {6, 2}}},
        {"[alfa beta gamma :3]", {{1, 6}, {4, 8}}},
    };
    for (const auto &c : cases) {
        const QString criterion = QString::fromUtf8(c.criterion);
        ASSERT_TRUE(engine.EseguiQuery(criterion)) << c.criterion;
        const std::map<qint32, qint32> walked = walkHits(engine);
        EXPECT_EQ(walked, c.hits) << c.criterion;
        // The same count as the words the viewer marks.
        for (const auto &[code, hits] : walked) {
            QList<qint32> marked;
            EXPECT_TRUE(engine.PosizioniParole(code, criterion, marked));
            EXPECT_EQ(hits, marked.size() - 1) << c.criterion << " in " << code;
        }
    }
}
