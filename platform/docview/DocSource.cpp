#include "platform/docview/DocSource.h"

#include "platform/fulltext/PdfText.h"
#include "platform/fulltext/TextExtractor.h"
#include "platform/image/ImageBitmap.h"
#include "platform/image/ImageControl.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>

#include <poppler-qt6.h>

#include <algorithm>

namespace docview
{

namespace fulltext = velmora::fulltext;

namespace
{

// ---- PDF --------------------------------------------------------------------------------------

class PdfSource : public Source
{
public:
    PdfSource(std::unique_ptr<Poppler::Document> doc, const QString &path)
        : doc_(std::move(doc)), folder_(QFileInfo(path).absolutePath())
    {
        doc_->setRenderHint(Poppler::Document::Antialiasing);
        doc_->setRenderHint(Poppler::Document::TextAntialiasing);
        pages_.resize(doc_->numPages());
    }

    int pageCount() const override { return int(pages_.size()); }

    QSizeF pageSize(int i) const override
    {
        Page &p = page(i);
        return p.page ? p.page->pageSizeF() : QSizeF(595, 842);
    }

    QImage render(int i, double scale) override
    {
        Page &p = page(i);
        return p.page ? p.page->renderToImage(72.0 * scale, 72.0 * scale) : QImage();
    }

    const QString &text() override
    {
        readPages(fulltext::MaxTextLength + 1);
        return text_;
    }

    QStringView readText(qsizetype offset, qsizetype maxLength) override
    {
        const qsizetype most = fulltext::MaxTextLength + 1;
        readPages(std::min(offset, most) + std::min(maxLength, most));
        if (offset < 0 || offset >= text_.size() || maxLength <= 0) {
            return {};
        }
        return QStringView(text_).mid(offset, std::min(maxLength, text_.size() - offset));
    }

    bool place(qsizetype offset, int &pageNo, QRectF &rect) override
    {
        readPages(std::min(offset, fulltext::MaxTextLength) + 1);
        if (offset < 0 || offset >= text_.size() || textPages_ == 0) {
            return false;
        }
        const auto read = pages_.begin() + textPages_;
        auto it = std::upper_bound(pages_.begin(), read, offset,
                                   [](qsizetype o, const Page &p) { return o < p.start; });
        pageNo = int(it - pages_.begin()) - 1;
        const Page &p = pages_[size_t(pageNo)];
        if (!p.page) {
            return false;
        }
        const qsizetype inPage = offset - p.start;
        if (inPage >= qsizetype(p.places.size())) {
            rect = QRectF(0, 0, 1, 1);
            return true;
        }
        const CharPlace &c = p.places[size_t(inPage)];
        rect = QRectF(c.x, c.y, c.w, c.h);
        return true;
    }

    QList<Link> links(int i) override
    {
        QList<Link> out;
        Page &p = page(i);
        if (!p.page) {
            return out;
        }
        const QSizeF size = p.page->pageSizeF();
        for (const auto &link : p.page->links()) {
            QString target;
            switch (link->linkType()) {
            case Poppler::Link::Goto: {
                auto *go = static_cast<Poppler::LinkGoto *>(link.get());
                if (go->isExternal()) {
                    target = go->fileName();
                }
                break;
            }
            case Poppler::Link::Execute: // never run: only a file we can show is opened
                target = static_cast<Poppler::LinkExecute *>(link.get())->fileName();
                break;
            case Poppler::Link::Browse: {
                const QUrl url(static_cast<Poppler::LinkBrowse *>(link.get())->url());
                if (url.isLocalFile()) {
                    target = url.toLocalFile();
                }
                break;
            }
            default:
                break;
            }
            if (target.isEmpty()) {
                continue;
            }
            if (QFileInfo(target).isRelative()) {
                target = QDir(folder_).absoluteFilePath(target);
            }
            const QRectF a = link->linkArea().normalized();
            out.append({QRectF(a.left() * size.width(), a.top() * size.height(),
                               a.width() * size.width(), a.height() * size.height()),
                        QDir::cleanPath(target)});
        }
        return out;
    }

private:
    // A character's rectangle in the page's points; floats keep a page's places small.
    struct CharPlace {
        float x, y, w, h;
    };

    struct Page {
        std::unique_ptr<Poppler::Page> page;
        bool loaded = false;
        qsizetype start = 0;
        std::vector<CharPlace> places; // one per character of the page's text
    };

    // The place of every character of a page's text made from `boxes`: a box's own characters
    // where Poppler drew them, the blank or line break after a box as a line of no width at its
    // right edge, and a character before the first box (a page without words) at the page's corner.
    static std::vector<CharPlace> placesOf(const fulltext::PdfTextBoxes &boxes,
                                           const QList<qsizetype> &starts, qsizetype length)
    {
        std::vector<CharPlace> out(size_t(length), CharPlace{0, 0, 1, 1});
        auto put = [&out](qsizetype at, const QRectF &r) {
            out[size_t(at)] =
                CharPlace{float(r.x()), float(r.y()), float(r.width()), float(r.height())};
        };
        for (size_t b = 0; b < boxes.size(); ++b) {
            const Poppler::TextBox &box = *boxes[b];
            const qsizetype from = starts[qsizetype(b)];
            const qsizetype to = b + 1 < boxes.size() ? starts[qsizetype(b + 1)] : length;
            const qsizetype letters = box.text().size();
            const QRectF all = box.boundingBox();
            for (qsizetype at = from; at < to; ++at) {
                const qsizetype inBox = at - from;
                put(at, inBox < letters ? box.charBoundingBox(int(inBox))
                                        : QRectF(all.right(), all.top(), 0, all.height()));
            }
        }
        return out;
    }

    // Reads pages in order until the text holds `end` characters or every page is read. The same
    // pages, in the same order and with the same separators, as the indexer; the boxes that make a
    // page's text also give its characters' places, so a page is read once. A text that reaches
    // the indexer's limit is cut there, and the pages after it have no text (they are still shown).
    void readPages(qsizetype end)
    {
        while (textPages_ < int(pages_.size()) && !textCut_ && text_.size() < end) {
            Page &p = page(textPages_);
            p.start = text_.size();
            if (p.page) {
                const fulltext::PdfTextBoxes boxes = p.page->textList();
                QList<qsizetype> starts;
                const QString pageText = fulltext::pdfBoxesText(boxes, &starts);
                p.places = placesOf(boxes, starts, pageText.size());
                text_ += pageText;
            } else {
                text_ += QLatin1Char('\n');
            }
            ++textPages_;
            if (text_.size() > fulltext::MaxTextLength) {
                text_.truncate(fulltext::MaxTextLength);
                textCut_ = true;
            }
        }
    }

    Page &page(int i) const
    {
        Page &p = pages_[i];
        if (!p.loaded) {
            p.loaded = true;
            p.page = doc_->page(i);
        }
        return p;
    }

    std::unique_ptr<Poppler::Document> doc_;
    QString folder_;
    mutable std::vector<Page> pages_;
    QString text_;
    int textPages_ = 0; // the pages read into text_, from the first
    bool textCut_ = false;
};

// ---- images -----------------------------------------------------------------------------------

class ImageSource : public Source
{
public:
    ImageSource(const QString &path, int pages) : path_(path), pages_(pages)
    {
        images_.resize(pages);
    }

    int pageCount() const override { return pages_; }

    QSizeF pageSize(int i) const override
    {
        const QImage &img = image(i);
        // Shown at 96 pixels an inch when the scale is the screen's.
        return img.isNull() ? QSizeF(100, 100) : QSizeF(img.size()) * 0.75;
    }

    QImage render(int i, double scale) override
    {
        const QImage &img = image(i);
        if (img.isNull()) {
            return {};
        }
        const QSize size = (QSizeF(img.size()) * 0.75 * scale).toSize().expandedTo(QSize(1, 1));
        return img.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    const QString &text() override { return empty_; }
    bool place(qsizetype, int &, QRectF &) override { return false; }

private:
    const QImage &image(int i) const
    {
        if (images_[i].isNull()) {
            image::ImageControl ctl;
            if (ctl.Load(path_, 0, i + 1) == 0) {
                images_[i] = image::toRgb32(ctl.Bitmap().image);
            }
        }
        return images_[i];
    }

    QString path_;
    int pages_;
    mutable QList<QImage> images_;
    QString empty_;
};

// ---- text -------------------------------------------------------------------------------------

class TextSource : public Source
{
public:
    static constexpr double PageWidth = 595, PageHeight = 842;

    explicit TextSource(QString text) : text_(std::move(text))
    {
        // Characters that would make a paragraph or a page of their own are shown as blanks, one
        // for one, so the document's positions stay the text's offsets.
        QString shown = text_;
        for (QChar &c : shown) {
            if (c == QLatin1Char('\r') || c == QLatin1Char('\f') || c == QLatin1Char('\v') ||
                c == QChar(0x2028) || c == QChar(0x2029) || c == QChar::Null) {
                c = QLatin1Char(' ');
            }
        }
        doc_.setDocumentMargin(48);
        doc_.setDefaultFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
        doc_.setPlainText(shown);
        doc_.setPageSize(QSizeF(PageWidth, PageHeight));
    }

    int pageCount() const override { return std::max(1, doc_.pageCount()); }
    QSizeF pageSize(int) const override { return {PageWidth, PageHeight}; }

    QImage render(int i, double scale) override
    {
        QImage img((QSizeF(PageWidth, PageHeight) * scale).toSize(), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(scale, scale);
        p.translate(0, -i * PageHeight);
        doc_.drawContents(&p, QRectF(0, i * PageHeight, PageWidth, PageHeight));
        return img;
    }

    const QString &text() override { return text_; }

    bool place(qsizetype offset, int &page, QRectF &rect) override
    {
        if (offset < 0 || offset >= text_.size()) {
            return false;
        }
        const QTextBlock block = doc_.findBlock(int(offset));
        QTextLayout *layout = block.layout();
        if (!block.isValid() || !layout) {
            return false;
        }
        doc_.documentLayout(); // laid out
        const int inBlock = int(offset) - block.position();
        const QTextLine line = layout->lineForTextPosition(inBlock);
        if (!line.isValid()) {
            return false;
        }
        const QRectF blockRect = doc_.documentLayout()->blockBoundingRect(block);
        const double x0 = line.cursorToX(inBlock);
        const double x1 = inBlock < block.length() - 1 ? line.cursorToX(inBlock + 1) : x0;
        const double y = blockRect.top() + line.y();
        page = int(y / PageHeight);
        rect = QRectF(blockRect.left() + std::min(x0, x1), y - page * PageHeight, std::abs(x1 - x0),
                      line.height());
        return true;
    }

private:
    QString text_;
    QTextDocument doc_;
};

} // namespace

namespace
{

std::unique_ptr<Source> openAnySource(const QString &path, QString *error)
{
    auto fail = [error](const QString &why) -> std::unique_ptr<Source> {
        if (error) {
            *error = why;
        }
        return nullptr;
    };
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
        return fail(QStringLiteral("The file cannot be read: %1").arg(path));
    }
    const QByteArray head = f.read(4096);
    f.close();
    switch (fulltext::sniffKind(path, head)) {
    case fulltext::FileKind::Missing:
    case fulltext::FileKind::Protected:
        return fail(QStringLiteral("The file cannot be shown: %1").arg(path));
    case fulltext::FileKind::Pdf: {
        std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(path);
        if (!doc || doc->isLocked() || doc->numPages() < 1) {
            return fail(QStringLiteral("The PDF file cannot be read: %1").arg(path));
        }
        return std::make_unique<PdfSource>(std::move(doc), path);
    }
    case fulltext::FileKind::Image: {
        image::ImageControl ctl;
        if (ctl.GetFileInfo(path, 1) != 0 || ctl.InfoTotalPages() < 1) {
            return fail(QStringLiteral("The image cannot be read: %1").arg(path));
        }
        return std::make_unique<ImageSource>(path, ctl.InfoTotalPages());
    }
    default: {
        fulltext::Extraction x = fulltext::extractText(path);
        if (!x.ok) {
            return fail(x.message);
        }
        return std::make_unique<TextSource>(std::move(x.text));
    }
    }
}

} // namespace

QStringView Source::readText(qsizetype offset, qsizetype maxLength)
{
    const QString &t = text();
    if (offset < 0 || offset >= t.size() || maxLength <= 0) {
        return {};
    }
    return QStringView(t).mid(offset, std::min(maxLength, t.size() - offset));
}

std::unique_ptr<Source> openSource(const QString &path, QString *error)
{
    // A damaged file may make a library throw: it is a file that cannot be shown.
    try {
        return openAnySource(path, error);
    } catch (const std::exception &e) {
        if (error) {
            *error = QString::fromLocal8Bit(e.what());
        }
    } catch (...) {
        if (error) {
            *error = QStringLiteral("The file cannot be shown: %1").arg(path);
        }
    }
    return nullptr;
}

bool canShow(const QString &path)
{
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
        return false;
    }
    const fulltext::FileKind kind = fulltext::sniffKind(path, f.read(4096));
    return kind != fulltext::FileKind::Missing && kind != fulltext::FileKind::Protected;
}

} // namespace docview
