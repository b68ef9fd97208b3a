// What the document view shows, whatever the file: pages of a size in points, each drawn at any
// scale, the document's text in reading order, the place of every character of that text, and the
// links of a page. One kind of source per family of files: PDF (Poppler), raster images with all
// their pages (the imaging layer) and text (the formats the full-text engine reads, shown as the
// text it extracts).
//
// The text is the one the indexer reads (fulltext::extractText; a PDF's pages through
// fulltext::pdfPageText), so a word number of the index is the same word here.
#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringView>

#include <memory>

namespace docview
{

struct Link {
    QRectF area;  // in the page's points
    QString path; // a local file
};

class Source
{
public:
    virtual ~Source() = default;
    virtual int pageCount() const = 0;
    virtual QSizeF pageSize(int page) const = 0;
    // The page drawn at `scale` pixels a point (null when it cannot be drawn).
    virtual QImage render(int page, double scale) = 0;
    virtual const QString &text() = 0;
    // Up to `maxLength` characters of text() from `offset` (empty past its end). A source that
    // reads its text page by page reads only as far as this asks; the view holds until the next
    // call on the source.
    virtual QStringView readText(qsizetype offset, qsizetype maxLength);
    // The page and rectangle (points) of the character at `offset` of text(). False when the
    // offset has no place (beyond the text, a source without text).
    virtual bool place(qsizetype offset, int &page, QRectF &rect) = 0;
    virtual QList<Link> links(int /*page*/) { return {}; }
};

// Opens a file; nullptr, with the reason in `error`, when it cannot be shown.
std::unique_ptr<Source> openSource(const QString &path, QString *error = nullptr);

// True when the file is of a kind the view shows (used before following a link).
bool canShow(const QString &path);

} // namespace docview
