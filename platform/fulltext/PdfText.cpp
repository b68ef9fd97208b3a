/*
 * Joins a page's word boxes into one string and can record where each box begins, so text offsets
 * lead back to boxes.
 */
#include "platform/fulltext/PdfText.h"

#include <poppler-qt6.h>

namespace velmora::fulltext
{

QString pdfBoxesText(const PdfTextBoxes &boxes, QList<qsizetype> *boxStarts)
{
    QString text;
    if (boxStarts != nullptr) {
        boxStarts->clear();
        boxStarts->reserve(qsizetype(boxes.size()));
    }
    for (const auto &box : boxes) {
        if (boxStarts != nullptr) {
            // Taken before the append: "ab" with a space after, then "cd", gives 0 and 3.
            boxStarts->append(text.size());
        }
        text += box->text();
        if (box->hasSpaceAfter()) {
            text += QLatin1Char(' ');
        } else if (box->nextWord() == nullptr) {
            text += QLatin1Char('\n');
        }
    }
    // Unconditional, so a page without boxes still yields one line break.
    text += QLatin1Char('\n');
    return text;
}

QString pdfPageText(const Poppler::Page &page, QList<qsizetype> *boxStarts)
{
    return pdfBoxesText(page.textList(), boxStarts);
}

} // namespace velmora::fulltext
