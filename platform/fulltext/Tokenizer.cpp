/*
 * Splits text into numbered words and turns a word into the key it is matched by. WordReader::feed
 * walks the UTF-16 units, keeps the open word and a trailing high surrogate between calls, and
 * hands finished words to the sink through emitWord; finish must follow the last feed, or a word
 * still open is lost. forEachWord and countWords wrap that sequence for text held in one piece.
 * foldWord and termOf work on a word apart from the reading, so folding never shifts word numbers
 * or spans.
 */
#include "platform/fulltext/Tokenizer.h"

#include <QChar>

namespace velmora::fulltext
{

bool isWordChar(char32_t c)
{
    // ASCII is settled without a Unicode lookup; apostrophe, hyphen and underscore separate, so
    // "don't" reads as "don" and "t".
    if (c < 0x80) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
    return QChar::isLetterOrNumber(c);
}

bool isJoiningMark(char32_t c)
{
    if (c < 0x300) {
        return false;
    }
    return QChar::isMark(c);
}

void WordReader::emitWord()
{
    // Called for every separator, so a run of spaces reports nothing and uses up no number.
    if (wordChars_ == 0) {
        return;
    }
    // The sink gets a view of word_, which is cleared right after, so it must copy what it wants
    // to keep.
    sink_(count_, word_, WordSpan{wordStart_, word_.size()});
    ++count_;
    word_.clear();
    wordChars_ = 0;
}

void WordReader::feed(QStringView text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        char32_t c;
        qsizetype at = consumed_ + i;
        qsizetype units = 1;
        const char16_t u = text[i].unicode();
        if (pendingHigh_ != 0) {
            // A pair split between two pieces.
            if (QChar::isLowSurrogate(u)) {
                // The high half ended the previous piece, so the character starts one unit
                // earlier: with consumed_ at 5 and i at 0, `at` becomes 4.
                c = QChar::surrogateToUcs4(pendingHigh_, u);
                at -= 1;
            } else {
                c = pendingHigh_;
                units = 0; // the lone surrogate is a separator; read u again
                at -= 1;
            }
            pendingHigh_ = 0;
        } else if (QChar::isHighSurrogate(u)) {
            if (i + 1 >= n) {
                pendingHigh_ = u;
                ++i;
                continue;
            }
            const char16_t low = text[i + 1].unicode();
            if (QChar::isLowSurrogate(low)) {
                c = QChar::surrogateToUcs4(u, low);
                units = 2;
            } else {
                c = u;
            }
        } else {
            c = u;
        }

        const qsizetype width = c > 0xFFFF ? 2 : 1;
        if (isWordChar(c)) {
            // Checked before appending: a run of 600 letters gives words of 255, 255 and 90. Marks
            // are not counted, so a span can be longer than the limit.
            if (wordChars_ == MaxWordLength) {
                emitWord();
            }
            if (wordChars_ == 0) {
                wordStart_ = at;
            }
            if (width == 2) {
                word_.append(QChar(QChar::highSurrogate(c)));
                word_.append(QChar(QChar::lowSurrogate(c)));
            } else {
                word_.append(QChar(char16_t(c)));
            }
            ++wordChars_;
        } else if (wordChars_ > 0 && isJoiningMark(c)) {
            if (width == 2) {
                word_.append(QChar(QChar::highSurrogate(c)));
                word_.append(QChar(QChar::lowSurrogate(c)));
            } else {
                word_.append(QChar(char16_t(c)));
            }
        } else {
            emitWord();
        }
        i += units;
    }
    consumed_ += n;
}

void WordReader::finish()
{
    if (pendingHigh_ != 0) {
        pendingHigh_ = 0;
        emitWord();
    }
    emitWord();
}

qint64 forEachWord(QStringView text, const WordReader::Sink &sink)
{
    WordReader reader(sink);
    reader.feed(text);
    reader.finish();
    return reader.count();
}

qint64 countWords(QStringView text)
{
    return forEachWord(text, [](qint64, QStringView, WordSpan) {});
}

QString foldWord(QStringView word)
{
    // Plain ASCII, the common case, needs only lower case.
    bool ascii = true;
    for (QChar ch : word) {
        if (ch.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        QString out(word.size(), Qt::Uninitialized);
        QChar *d = out.data();
        for (qsizetype i = 0; i < word.size(); ++i) {
            char16_t c = word[i].unicode();
            if (c >= 'A' && c <= 'Z') {
                c = char16_t(c + 32);
            }
            d[i] = QChar(c);
        }
        return out;
    }
    // Decomposition splits accents off as marks, which the loop drops: "É" folds to "é",
    // decomposes to "e" and U+0301, and leaves "e".
    const QString decomposed =
        word.toString().toCaseFolded().normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        char32_t c = decomposed[i].unicode();
        qsizetype w = 1;
        if (decomposed[i].isHighSurrogate() && i + 1 < decomposed.size() &&
            decomposed[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(decomposed[i], decomposed[i + 1]);
            w = 2;
        }
        if (c == 0x00DF) {
            out.append(QLatin1String("ss")); // not folded by simple case folding
        } else if (!QChar::isMark(c)) {
            out.append(decomposed.mid(i, w));
        }
        i += w - 1;
    }
    return out;
}

std::string termOf(const QString &folded)
{
    QByteArray utf8 = folded.toUtf8();
    if (utf8.size() > MaxTermBytes) {
        // One "a" and 120 two-byte letters make 241 bytes; byte 240 is the second half of the last
        // letter, so the cut moves to 239 and drops that letter whole.
        qsizetype cut = MaxTermBytes;
        // Step back to the first byte of a character.
        while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        utf8.truncate(cut);
    }
    return std::string(utf8.constData(), size_t(utf8.size()));
}

} // namespace velmora::fulltext
