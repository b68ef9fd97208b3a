// The keyword tokenizer. The index writer and the keyword search both call it, so a typed word is
// reduced exactly as the indexed one was.
#include "common/Termini.h"

#include "common/MainApi.h"
#include "common/MainDbOpzioni.h"

namespace Generiche
{

namespace
{

const QChar kQuote = QLatin1Char('"');

bool isItalianVowel(QChar c)
{
    switch (c.unicode()) {
    case 'A':
    case 'E':
    case 'I':
    case 'O':
    case 'U':
        return true;
    default:
        return false;
    }
}

// One ended word made a keyword: the Italian final vowel dropped, a phrase's quotes stripped,
// surrounding blanks trimmed. An empty keyword is no keyword.
QString keyword(QString word, bool italian)
{
    if (italian && !word.isEmpty() && isItalianVowel(word.back()))
        word.chop(1);
    if (word.startsWith(kQuote))
        word = word.mid(1, word.size() - 2);
    return word.trimmed();
}

} // namespace

QString EstraiTermini(const QString &Testo, int LunghezzaMinima)
{
    if (Testo.trimmed().isEmpty())
        return QString();

    const QString text = Testo.toUpper() + QLatin1Char(' ');
    const QString &separators = MainDb::SeparatoriRicerca;
    const bool italian = MainApi::BaseLingua == 0;

    QStringList keywords;
    qsizetype start = 0;
    bool phrase = false;
    auto end = [&](qsizetype from, qsizetype length) {
        // The length that counts is the raw one, a phrase's quotes included.
        if (length < LunghezzaMinima || length <= 0)
            return;
        const QString k = keyword(text.mid(from, length), italian);
        if (!k.isEmpty())
            keywords.append(k);
    };

    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!separators.contains(c))
            continue;
        if (c == kQuote) {
            if (!phrase) {
                phrase = true; // the phrase's word starts where the current word started
            } else {
                phrase = false;
                end(start, i - start + 1);
                start = i + 2; // the character right after the closing quote belongs to no word
            }
        } else if (!phrase) {
            end(start, i - start);
            start = i + 1;
        }
        // Any other separator inside a phrase belongs to it.
    }
    // A phrase still open at the end is dropped whole.
    return keywords.join(QLatin1Char(';'));
}

} // namespace Generiche
