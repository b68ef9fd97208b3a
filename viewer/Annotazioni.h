// The text reader of the hit marking, the word-to-range step and the message pump it runs between
// entries.
#pragma once

#include "platform/docview/DocumentView.h"
#include "platform/fulltext/Tokenizer.h"

#include <QList>

#include <utility>

namespace vistoro
{

// Reads the words of a view's text forward, chunk by chunk; a word that crosses from one chunk to
// the next is read whole.
class CTextReader
{
public:
    explicit CTextReader(docview::DocumentView *view, qsizetype chunk = 16384);
    // Reads the next word: its length, 0 when the text has no more words.
    qsizetype ReadWord();
    qint64 wordsRead() const { return wordsRead_; }
    // The text offset just after the word read last.
    qsizetype offset() const { return offset_; }

private:
    bool loadChunk();

    docview::DocumentView *view_;
    qsizetype chunk_;
    velmora::fulltext::WordReader reader_;
    QList<velmora::fulltext::WordSpan> words_;
    qsizetype nextOffset_ = 0;
    qsizetype offset_ = 0;
    qint64 wordsRead_ = 0;
    bool finished_ = false;
};

// The text range [first, second) of word number `word`; false when the reader has passed it or the
// text has fewer words.
bool WordToRange(CTextReader &reader, quint32 word, std::pair<qsizetype, qsizetype> &range);

// Lets waiting events run; false when the program has been asked to quit.
bool PumpMessages();

} // namespace vistoro
