#include "common/Impostazioni.h"
#include "common/MainApi.h"
#include "common/MainDbOpzioni.h"
#include "common/Termini.h"

#include <gtest/gtest.h>

namespace
{

class Tokenizer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The loader builds the separators; these tests need nothing else of it.
        Generiche::CaricaOpzioni();
        saved_ = MainApi::BaseLingua;
    }
    void TearDown() override { MainApi::BaseLingua = saved_; }

    static QString terms(const QString &text, int language, int minimum = 1)
    {
        MainApi::BaseLingua = language;
        return Generiche::EstraiTermini(text, minimum);
    }

private:
    int saved_ = 0;
};

constexpr int IT = 0;
constexpr int EN = 5000;

} // namespace

TEST_F(Tokenizer, SeparatorsAreTheThirtyFourFixedCharacters)
{
    const QString s = MainDb::SeparatoriRicerca;
    ASSERT_EQ(s.size(), 34);
    EXPECT_EQ(s.at(0), QLatin1Char(' '));
    EXPECT_EQ(s.at(4).unicode(), 163); // the pound sign
    EXPECT_EQ(s.at(30), QLatin1Char('"'));
    EXPECT_EQ(s.right(3), QStringLiteral("\r\n\t"));
    EXPECT_FALSE(s.contains(QLatin1Char('/')));
    EXPECT_FALSE(s.contains(QLatin1Char('+')));
    EXPECT_FALSE(s.contains(QLatin1Char('~')));
}

TEST_F(Tokenizer, SplitsTheExamplesExactly)
{
    const struct {
        const char *text;
        int language;
        const char *expected;
    } cases[] = {
        {"", IT, ""},
        {"    ", EN, ""},
        // A lone vowel becomes an empty keyword, which is dropped.
        {"Rossi e Figli", IT, "ROSS;FIGL"},
        {"Rossi e Figli", EN, "ROSSI;E;FIGLI"},
        {"Fatture marzo 2021", IT, "FATTUR;MARZ;2021"},
        {"casa case", IT, "CAS;CAS"},
        {"il", IT, "IL"},
        {"fattura.pdf", IT, "FATTUR;PDF"},
        {"fattura.pdf", EN, "FATTURA;PDF"},
        {"\"fattura.pdf\"", IT, "FATTURA.PDF"},
        {"\"fattura.pdf\"", EN, "FATTURA.PDF"},
        {"conto \"anno due\" fine", IT, "CONT;ANNO DUE;FIN"},
        // The character right after a closing quote belongs to no word.
        {"\"ab\"cd ef", EN, "AB;D;EF"},
        // Text that runs into a phrase keeps the quotes.
        {"ab\"cd ef\" gh", EN, "AB\"CD EF\";GH"},
        // An unclosed quote drops everything from its word on.
        {"uno due \"tre quattro", EN, "UNO;DUE"},
        {"uno du\"e tre", EN, "UNO"},
        // An empty phrase is dropped.
        {"a \"\" b", EN, "A;B"},
        {"riga uno\r\nriga\tdue", EN, "RIGA;UNO;RIGA;DUE"},
        {"a/b c+d x~y", EN, "A/B;C+D;X~Y"},
        {"uno uno", EN, "UNO;UNO"},
        // Accented vowels stay; accented letters are upper-cased.
        {"perché città", IT, "PERCHÉ;CITTÀ"},
        {"a,,b;;c", EN, "A;B;C"},
        {"x(y)z[w]{v}", EN, "X;Y;Z;W;V"},
        {"costo\xc2\xa3"
         "5 100%",
         EN, "COSTO;5;100"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(terms(QString::fromUtf8(c.text), c.language), QString::fromUtf8(c.expected))
            << c.text << " / " << c.language;
    }
}

TEST_F(Tokenizer, MinimumLengthCountsTheRawWord)
{
    EXPECT_EQ(terms(QStringLiteral("ab abc abcd"), EN, 3), QStringLiteral("ABC;ABCD"));
    // "CASE" is four characters before its vowel goes.
    EXPECT_EQ(terms(QStringLiteral("case re"), IT, 3), QStringLiteral("CAS"));
    // A phrase counts its quotes.
    EXPECT_EQ(terms(QStringLiteral("\"ab\""), EN, 4), QStringLiteral("AB"));
    EXPECT_EQ(terms(QStringLiteral("\"ab\""), EN, 5), QString());
}

TEST_F(Tokenizer, PhrasesKeepInnerBlanksButNoSurroundingOnes)
{
    EXPECT_EQ(terms(QStringLiteral("\" anno  due \" x"), EN), QStringLiteral("ANNO  DUE;X"));
    EXPECT_EQ(terms(QStringLiteral("\"   \" x"), EN), QStringLiteral("X"));
}
