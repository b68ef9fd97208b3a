// The text of a PDF page as the index reads it and as the viewer counts its words: the page's word
// boxes in Poppler's reading order, each box's text followed by a blank when the page has space
// after it, by a line break at the end of a line, and by nothing when the next box of the line
// touches it. Pages follow one another, each ended by a line break.
//
// The viewer finds a word number's place by running the shared tokenizer over the same text and
// mapping the word's offsets back to the boxes (boxStarts) and their characters. It takes the boxes
// itself (one textList per page gives both the text and the characters' places) and builds the text
// from them here, so both sides read the same text.
#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace Poppler
{
class Page;
class TextBox;
} // namespace Poppler

namespace velmora::fulltext
{

using PdfTextBoxes = std::vector<std::unique_ptr<Poppler::TextBox>>;

// The page's text from its word boxes (Poppler::Page::textList); when `boxStarts` is given it
// receives, for every box in order, the offset of its first character in that text.
QString pdfBoxesText(const PdfTextBoxes &boxes, QList<qsizetype> *boxStarts = nullptr);

// The page's text: pdfBoxesText over the page's boxes.
QString pdfPageText(const Poppler::Page &page, QList<qsizetype> *boxStarts = nullptr);

} // namespace velmora::fulltext
