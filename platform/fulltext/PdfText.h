// The text of a PDF page as the index reads it and as the viewer counts its words: the page's word
// boxes in Poppler's reading order, each box's text followed by a blank when the page has space
// after it, by a line break at the end of a line, and by nothing when the next box of the line
// touches it. Pages follow one another, each ended by a line break.
//
// The viewer finds a word number's place by running the shared tokenizer over the same text and
// mapping the word's offsets back to the boxes (boxStarts) and their characters.
#pragma once

#include <QList>
#include <QString>

namespace Poppler
{
class Page;
}

namespace velmora::fulltext
{

// The page's text; when `boxStarts` is given it receives, for every word box in order, the offset
// of its first character in that text.
QString pdfPageText(const Poppler::Page &page, QList<qsizetype> *boxStarts = nullptr);

} // namespace velmora::fulltext
