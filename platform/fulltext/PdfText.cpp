#include "platform/fulltext/PdfText.h"

#include <poppler-qt6.h>

namespace velmora::fulltext
{

QString pdfPageText(const Poppler::Page &page, QList<qsizetype> *boxStarts)
{
    QString text;
    const std::vector<std::unique_ptr<Poppler::TextBox>> boxes = page.textList();
    if (boxStarts != nullptr) {
        boxStarts->clear();
        boxStarts->reserve(qsizetype(boxes.size()));
    }
    for (const auto &box : boxes) {
        if (boxStarts != nullptr) {
            boxStarts->append(text.size());
        }
        text += box->text();
        if (box->hasSpaceAfter()) {
            text += QLatin1Char(' ');
        } else if (box->nextWord() == nullptr) {
            text += QLatin1Char('\n');
        }
    }
    text += QLatin1Char('\n');
    return text;
}

} // namespace velmora::fulltext
