/*
 * Fixes the rules by which text becomes words and words become index terms. Most tests pass a
 * whole string to forEachWord and look at the words, numbers or spans handed to the callback. One
 * feeds the same text to WordReader in two pieces and requires identical results, so both routes
 * must follow the same rules. The last two check foldWord, which makes spellings comparable, and
 * termOf, which limits a term's size in bytes.
 */
#include "platform/fulltext/Tokenizer.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace velmora::fulltext;

namespace
{

// Keeps words as written, without folding, so accents and case count here. Each view is copied
// because a QStringView does not own its characters.
QStringList words(const QString &text)
{
    QStringList out;
    forEachWord(text, [&](qint64, QStringView w, WordSpan) { out << w.toString(); });
    return out;
}

} // namespace

TEST(Tokenizer, SplitsRunsOfLettersAndDigits)
{
    struct Case {
        QString text;
        QStringList expected;
    };
    // An apostrophe, a slash, a hyphen and an underscore all end a word, so "l'archivio" gives two
    // words. A single letter such as "è" is still a word.
    const QList<Case> cases = {
        {QStringLiteral(""), {}},
        {QStringLiteral("  ,;  "), {}},
        {QStringLiteral("alfa"), {QStringLiteral("alfa")}},
        {QStringLiteral("l'archivio è già pronto."),
         {QStringLiteral("l"), QStringLiteral("archivio"), QStringLiteral("è"),
          QStringLiteral("già"), QStringLiteral("pronto")}},
        {QStringLiteral("n.123/2024-bis"),
         {QStringLiteral("n"), QStringLiteral("123"), QStringLiteral("2024"),
          QStringLiteral("bis")}},
        {QStringLiteral("under_score\ttab\r\nline"),
         {QStringLiteral("under"), QStringLiteral("score"), QStringLiteral("tab"),
          QStringLiteral("line")}},
        // A decomposed accent stays in its word; a mark with no word before it is a separator.
        {QStringLiteral("cafe\u0301 \u0301x"), {QStringLiteral("cafe\u0301"), QStringLiteral("x")}},
        // Letters outside the basic plane.
        {QStringLiteral("a\U0001D400b c"), {QStringLiteral("a\U0001D400b"), QStringLiteral("c")}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(words(c.text), c.expected) << c.text.toStdString();
    }
}

TEST(Tokenizer, LongRunsCountAsWordsOf255)
{
    // 520 letters without a separator become words of 255, 255 and 10. The letter changes exactly
    // at each limit, so a cut one place off would mix two letters in a word.
    const QString run = QString(255, QLatin1Char('a')) + QString(255, QLatin1Char('b')) +
                        QString(10, QLatin1Char('c'));
    const QStringList w = words(QStringLiteral("x ") + run + QStringLiteral(" y"));
    ASSERT_EQ(w.size(), 5);
    EXPECT_EQ(w[1], QString(255, QLatin1Char('a')));
    EXPECT_EQ(w[2], QString(255, QLatin1Char('b')));
    EXPECT_EQ(w[3], QString(10, QLatin1Char('c')));
    EXPECT_EQ(w[4], QStringLiteral("y"));
    // One letter over the limit is enough to start a second word.
    EXPECT_EQ(countWords(QString(256, QLatin1Char('z'))), 2);
}

TEST(Tokenizer, NumbersAndSpansInReadingOrder)
{
    const QString text = QStringLiteral("Uno, due; tre");
    QList<qint64> numbers;
    QList<QString> spans;
    // Numbers start at 0 and count words only, not separators. A span indexes the original text:
    // "due" starts at 5, after "Uno" and two separators.
    forEachWord(text, [&](qint64 n, QStringView, WordSpan s) {
        numbers << n;
        spans << text.mid(s.start, s.length);
    });
    EXPECT_EQ(numbers, (QList<qint64>{0, 1, 2}));
    EXPECT_EQ(spans,
              (QStringList{QStringLiteral("Uno"), QStringLiteral("due"), QStringLiteral("tre")}));
}

TEST(Tokenizer, PiecesGiveTheSameWordsAsTheWholeText)
{
    // Holds what a cut could damage: a surrogate pair, a combining accent, an apostrophe and a run
    // of 300 letters, longer than one word may be.
    const QString text = QStringLiteral("Perché l'ufficio\U0001D400x cafe\u0301 ") +
                         QString(300, QLatin1Char('q')) + QStringLiteral(" fine");
    QList<QPair<QString, qsizetype>> whole;
    forEachWord(text, [&](qint64, QStringView w, WordSpan s) {
        whole.append({w.toString(), s.start});
    });
    // Every way of cutting the text in two, surrogate pairs included.
    for (qsizetype cut = 0; cut <= text.size(); ++cut) {
        // Start positions are compared too, so they must count from the beginning of the whole
        // text and not of the current piece.
        QList<QPair<QString, qsizetype>> pieces;
        WordReader reader([&](qint64, QStringView w, WordSpan s) {
            pieces.append({w.toString(), s.start});
        });
        // At the first and the last cut one of the two pieces is empty, which must change nothing.
        reader.feed(QStringView(text).left(cut));
        reader.feed(QStringView(text).mid(cut));
        // The text ends in a word with no separator after it, so the reader has to be told that no
        // more input follows.
        reader.finish();
        ASSERT_EQ(pieces, whole) << "cut at " << cut;
    }
}

TEST(Tokenizer, FoldingIgnoresCaseAndAccents)
{
    struct Case {
        QString word, folded;
    };
    // Accents go whether composed or written as a combining mark. Folding can also change the
    // length: "Straße" has six letters and "strasse" seven, so a folded word's length must not be
    // used as a span in the text.
    const QList<Case> cases = {
        {QStringLiteral("Archivio"), QStringLiteral("archivio")},
        {QStringLiteral("PERCHÉ"), QStringLiteral("perche")},
        {QStringLiteral("città"), QStringLiteral("citta")},
        {QStringLiteral("cafe\u0301"), QStringLiteral("cafe")},
        {QStringLiteral("Straße"), QStringLiteral("strasse")},
        {QStringLiteral("ﬁne"), QStringLiteral("fine")},
        {QStringLiteral("Ångström"), QStringLiteral("angstrom")},
        {QStringLiteral("123"), QStringLiteral("123")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(foldWord(c.word), c.folded) << c.word.toStdString();
    }
}

TEST(Tokenizer, TermsAreCutAtACharacterBoundary)
{
    const QString longWord = QString(200, QChar(0x00E8)); // 400 bytes in UTF-8
    const std::string term = termOf(longWord);
    EXPECT_LE(term.size(), size_t(MaxTermBytes));
    // Each "è" takes two bytes, so an odd size would mean the last letter was cut in half. Under
    // an odd limit the term therefore has to stop at least one byte short of it.
    EXPECT_EQ(term.size() % 2, 0u);
    EXPECT_EQ(QString::fromUtf8(term.data(), qsizetype(term.size())),
              QString(int(term.size() / 2), QChar(0x00E8)));
}
