// The one word tokenizer of the full-text engine, shared by the indexer and the document viewer so
// that a hit's word number means the same word on both sides.
//
// A word is a run of letters and digits (Unicode letters and numbers, accented letters included;
// combining marks that follow a letter or digit stay in its word, so composed and decomposed
// accents count alike). A run longer than MaxWordLength characters counts as words of
// MaxWordLength characters, the rest of the run beginning the next word. Words are numbered from 0
// in reading order. Characters are counted as Unicode code points.
//
// The viewer counts the words of the text extractText (TextExtractor.h) gives for the file - for a
// PDF, page by page with pdfPageText (PdfText.h) - so its word numbers are the index's.
//
// Matching ignores case and accents: the index keeps every word folded (foldWord) and a query word
// is folded the same way.
#pragma once

#include <QString>
#include <QStringView>

#include <functional>
#include <string>

namespace velmora::fulltext
{

constexpr int MaxWordLength = 255;

// Where a word lies in the text given to the tokenizer (UTF-16 offsets into that text).
struct WordSpan {
    qsizetype start = 0;
    qsizetype length = 0;
};

// Reads words from text that may arrive in pieces (a word that crosses from one piece to the next
// is read whole). Offsets of the spans it reports count from the start of the first piece.
class WordReader
{
public:
    using Sink = std::function<void(qint64 number, QStringView word, WordSpan span)>;

    explicit WordReader(Sink sink) : sink_(std::move(sink)) {}

    // Feeds the next piece of text.
    void feed(QStringView text);
    // Ends the text: a word still open is reported.
    void finish();
    // Words reported so far.
    qint64 count() const { return count_; }

private:
    void emitWord();

    Sink sink_;
    QString word_;      // the open word
    int wordChars_ = 0; // its length in code points
    qsizetype wordStart_ = 0;
    qsizetype consumed_ = 0; // UTF-16 units of the pieces already fed
    qint64 count_ = 0;
    char16_t pendingHigh_ = 0; // a high surrogate at the end of a piece
};

// Calls `sink` for every word of `text`, in order; returns the number of words.
qint64 forEachWord(QStringView text, const WordReader::Sink &sink);

// The number of words in `text`.
qint64 countWords(QStringView text);

// The folded form of a word: case folded, accents and other combining marks removed, ligatures and
// compatibility forms decomposed (NFKD). Empty when nothing is left.
QString foldWord(QStringView word);

// The index term of a folded word: its UTF-8 bytes, cut at a character boundary to the longest
// term the index keeps (MaxTermBytes). Longer words share the term of their first bytes.
constexpr int MaxTermBytes = 240;
std::string termOf(const QString &folded);

// True when a code point belongs to a word.
bool isWordChar(char32_t c);
// True when a code point is a combining mark that joins the word before it.
bool isJoiningMark(char32_t c);

} // namespace velmora::fulltext
