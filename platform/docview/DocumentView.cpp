/*
 * Shows the pages of one opened source in a scrolling widget, and keeps a text selection, a sorted
 * list of highlights and a menu of page and zoom commands over it. Opening, resizing and zooming
 * all pass through layoutPages(), which stacks the pages in points and sets the scroll ranges;
 * painting, link lookup and page jumps then work from that stack, the scale and the scroll bars.
 * Offsets into the text become rectangles through characterPlace() and rangeRects(), which serve
 * find, selection and highlights alike. Rendered pages are cached at the current scale, so
 * whatever changes the scale has to empty the cache.
 */
#include "platform/docview/DocumentView.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace docview
{

namespace
{

constexpr double PageGap = 8; // points between pages
// Page sizes are in points, 72 to the inch, and are drawn at 96 pixels to the inch: a page 612
// points wide takes 816 pixels.
constexpr double ActualScale = 96.0 / 72.0;
constexpr double MinZoom = 0.1, MaxZoom = 8.0;
// Checked only when a paint begins, so a single paint may go beyond it when many small pages are
// in view.
constexpr int CachedPages = 12;

// The context has to match the one given to QT_TRANSLATE_NOOP in buildMenu(), or the menu texts
// would not find their translations.
QString tx(const char *text)
{
    return QCoreApplication::translate("docview", text);
}

} // namespace

DocumentView::DocumentView(QWidget *parent) : QAbstractScrollArea(parent)
{
    // Without tracking, Qt sends move events only while a button is held, and the cursor would not
    // change over links.
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
}

DocumentView::~DocumentView()
{
    // The menu is made without a parent, so no other widget deletes it for the view.
    delete menu_;
}

bool DocumentView::openFile(const QString &path)
{
    // The old document goes first, so a failed open leaves the view empty rather than on the
    // previous file. When one was open, displayMenuChanged is emitted twice: here with no menu,
    // and at the end with the new one.
    closeFile();
    source_ = openSource(path, &error_);
    if (!source_) {
        return false;
    }
    path_ = path;
    // A new document opens at its actual size, or narrower where its pages are wider than the
    // view: the whole width of a page shows, until the user zooms.
    fit_ = true;
    layoutPages();
    buildMenu();
    Q_EMIT displayMenuChanged();
    return true;
}

void DocumentView::closeFile()
{
    // Read before the reset, so that closing an empty view emits nothing.
    const bool had = source_ != nullptr;
    source_.reset();
    path_.clear();
    cache_.clear();
    pages_.clear();
    highlights_.clear();
    current_ = -1;
    selStart_ = selEnd_ = 0;
    // The QPointer turns null by itself here, so displayMenu() gives null to whoever answers the
    // signal below.
    delete menu_;
    // With the source gone this finds no pages, and both scroll ranges shrink to zero.
    layoutPages();
    if (had) {
        Q_EMIT displayMenuChanged();
    }
}

int DocumentView::pageCount() const
{
    return source_ ? source_->pageCount() : 0;
}

const QString &DocumentView::text() const
{
    // The function returns a reference, so the empty text has to outlive the call.
    static const QString none;
    return source_ ? source_->text() : none;
}

QStringView DocumentView::readText(qsizetype offset, qsizetype maxLength) const
{
    return source_ ? source_->readText(offset, maxLength) : QStringView();
}

bool DocumentView::characterPlace(qsizetype offset, int &page, QRectF &rect) const
{
    return source_ && source_->place(offset, page, rect);
}

// ---- layout and painting ------------------------------------------------------------------------

void DocumentView::layoutPages()
{
    if (fit_ && source_) {
        // The scale is settled before the rest because the scroll ranges below depend on it.
        // Cached images belong to the old scale and are dropped only when it really changes, so a
        // plain resize renders nothing again.
        const double scale = fittedScale();
        if (scale != scale_) {
            scale_ = scale;
            cache_.clear();
        }
    }
    pages_.clear();
    // Positions are kept in points, with a gap before the first page and after each one. Two pages
    // 800 points high get their tops at 8 and 816, and the content is 1624 high.
    double y = PageGap, width = 0;
    for (int i = 0; i < pageCount(); ++i) {
        const QSizeF s = source_->pageSize(i);
        pages_.append(QRectF(QPointF(0, y), s));
        y += s.height() + PageGap;
        width = std::max(width, s.width());
    }
    // Centring needs a second pass, since the widest page is known only after the first.
    for (QRectF &r : pages_) {
        r.moveLeft((width - r.width()) / 2);
    }
    contentSize_ = QSizeF(width, pages_.isEmpty() ? 0 : y);
    const QSize size = (contentSize_ * scale_).toSize();
    horizontalScrollBar()->setRange(0, std::max(0, size.width() - viewport()->width()));
    verticalScrollBar()->setRange(0, std::max(0, size.height() - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(20);
    viewport()->update();
}

QRectF DocumentView::pageRect(int page) const
{
    // A page number outside the list gives an empty rectangle instead of failing.
    const QRectF r = pages_.value(page);
    return QRectF(r.topLeft() * scale_, r.size() * scale_);
}

QPointF DocumentView::contentOrigin() const
{
    // Content narrower than the viewport is centred: 600 pixels in a viewport of 1000 start at
    // 200. Wider content starts at 0 and is moved by the scroll bar alone.
    const double xoff = std::max(0.0, (viewport()->width() - contentSize_.width() * scale_) / 2);
    return {xoff - horizontalScrollBar()->value(), double(-verticalScrollBar()->value())};
}

QList<QRectF> DocumentView::rangeRects(qsizetype start, qsizetype end) const
{
    QList<QRectF> out;
    int lastPage = -1;
    // Places are asked for one character at a time, so the cost grows with the length of the
    // range; callers avoid long ranges where they can.
    for (qsizetype o = start; o < end; ++o) {
        int page = 0;
        QRectF r;
        if (!characterPlace(o, page, r) || r.isNull()) {
            continue;
        }
        const QRectF pr = pageRect(page);
        r = QRectF(pr.topLeft() + r.topLeft() * scale_, r.size() * scale_);
        // Characters of one line join into one rectangle.
        if (!out.isEmpty() && page == lastPage && r.top() < out.last().bottom() &&
            r.bottom() > out.last().top()) {
            // Vertical overlap alone decides what a line is, so the joined rectangle also covers
            // the blanks between words.
            out.last() = out.last().united(r);
        } else {
            out.append(r);
        }
        lastPage = page;
    }
    return out;
}

void DocumentView::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    const QPointF origin = contentOrigin();
    p.translate(origin);
    // The viewport in content pixels, the same units as pageRect() and rangeRects().
    const QRectF visible = QRectF(viewport()->rect()).translated(-origin);
    // Emptied before the loop and not during it, so the pages this paint renders stay for the next
    // one.
    if (cache_.size() > CachedPages) {
        cache_.clear();
    }
    // The text is not read for a view without a selection: the first page shows before it.
    const bool all = selStart_ == 0 && selEnd_ > 0 && selEnd_ >= text().size();
    int firstShown = -1, lastShown = -1;
    for (int i = 0; i < pages_.size(); ++i) {
        const QRectF r = pageRect(i);
        if (!r.intersects(visible)) {
            continue;
        }
        if (firstShown < 0) {
            firstShown = i;
        }
        lastShown = i;
        auto it = cache_.find(i);
        if (it == cache_.end()) {
            it = cache_.insert(i, source_->render(i, scale_));
        }
        p.fillRect(r, Qt::white);
        p.drawImage(r, *it);
        // With everything selected, one tint over each page stands in for placing every character
        // of the text.
        if (all) {
            p.fillRect(r, QColor(0, 90, 200, 50));
        }
    }
    // Only the highlights that start on a page in view or just before it are placed: they are in
    // order of the text, so the pages of their starts never go back.
    for (int h = 0; h < highlights_.size() && firstShown >= 0; ++h) {
        const Highlight &hl = highlights_[h];
        int page = 0;
        QRectF first;
        if (!characterPlace(hl.start, page, first)) {
            continue;
        }
        if (page > lastShown) {
            break;
        }
        // The page just before the view is kept because a highlight starting there may run on into
        // view. With page 5 the first shown, a start on page 4 is placed and one on page 3 is
        // passed over.
        if (page + 1 < firstShown) {
            continue;
        }
        const QColor c = h == current_ ? QColor(255, 140, 0, 140) : QColor(255, 230, 0, 120);
        for (const QRectF &r : rangeRects(hl.start, hl.end)) {
            if (r.intersects(visible)) {
                p.fillRect(r, c);
            }
        }
    }
    if (!all && canCopy()) {
        for (const QRectF &r : rangeRects(selStart_, selEnd_)) {
            if (r.intersects(visible)) {
                p.fillRect(r, QColor(0, 90, 200, 90));
            }
        }
    }
}

double DocumentView::fittedScale() const
{
    double width = 0;
    for (int i = 0; i < pageCount(); ++i) {
        width = std::max(width, source_->pageSize(i).width());
    }
    // The width the pages get whether the vertical scroll bar shows or not, so that its coming
    // and going never changes the scale.
    const int room = maximumViewportSize().width() -
                     style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) -
                     int(2 * PageGap);
    // No pages, or a view too narrow to leave any room; this also keeps the division below from a
    // zero width.
    if (width <= 0 || room <= 0) {
        return ActualScale;
    }
    // Fitting only ever shrinks. With 468 pixels of room, a page 595 points wide gets about 0.79,
    // while one 300 wide would get 1.56 and is held at the actual scale.
    return std::clamp(room / width, MinZoom, ActualScale);
}

void DocumentView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutPages();
}

void DocumentView::scrollContentsBy(int, int)
{
    // paintEvent() reads the scroll bars afresh through contentOrigin(), so the distances moved
    // are not needed.
    viewport()->update();
}

int DocumentView::currentPage() const
{
    const double top = verticalScrollBar()->value();
    for (int i = 0; i < pages_.size(); ++i) {
        if (pageRect(i).bottom() > top) {
            return i;
        }
    }
    return std::max(0, int(pages_.size()) - 1);
}

void DocumentView::goToPage(int page)
{
    // Has to come before the clamp, whose upper bound would be -1 with no pages, below its lower
    // bound.
    if (pages_.isEmpty()) {
        return;
    }
    // Callers may pass a page one past either end, as the next and previous commands do.
    page = std::clamp(page, 0, int(pages_.size()) - 1);
    verticalScrollBar()->setValue(int(pageRect(page).top() - PageGap * scale_));
}

void DocumentView::setZoom(double scale)
{
    // Taken before the scale changes, because the scroll value counts pixels of the old scale.
    // fit_ is cleared before layoutPages() for a similar reason: otherwise the fitted scale would
    // replace the one asked for.
    const int page = currentPage();
    fit_ = false;
    scale_ = std::clamp(scale, MinZoom, MaxZoom);
    cache_.clear();
    layoutPages();
    goToPage(page);
}

void DocumentView::ensureVisible(qsizetype start, qsizetype end)
{
    // Only the first character is placed, which keeps this cheap for long ranges; an empty range
    // gives no rectangle and nothing moves.
    const QList<QRectF> rects = rangeRects(start, std::min(end, start + 1));
    if (rects.isEmpty()) {
        return;
    }
    const QRectF r = rects.first();
    QScrollBar *v = verticalScrollBar();
    // Text already wholly in view vertically does not move. Otherwise it is centred: a middle at
    // 2000 in a viewport 400 high scrolls to 1800.
    if (r.top() < v->value() || r.bottom() > v->value() + viewport()->height()) {
        v->setValue(int(r.center().y() - viewport()->height() / 2));
    }
    // Needed even without scrolling, since gotoHighlight() relies on it to redraw the current
    // highlight in its own colour.
    viewport()->update();
}

// ---- links ------------------------------------------------------------------------------------

QString DocumentView::linkAt(const QPoint &pos) const
{
    if (!source_) {
        return {};
    }
    const QPointF at = QPointF(pos) - contentOrigin();
    for (int i = 0; i < pages_.size(); ++i) {
        const QRectF pr = pageRect(i);
        if (!pr.contains(at)) {
            continue;
        }
        // Undoes the drawing transform, from viewport to content pixels and then to points on the
        // page, the units of the link areas.
        const QPointF inPage = (at - pr.topLeft()) / scale_;
        for (const Link &l : source_->links(i)) {
            // A link to something the view cannot show counts as no link, for the cursor as well
            // as for the click.
            if (l.area.contains(inPage) && canShow(l.path)) {
                return l.path;
            }
        }
    }
    return {};
}

void DocumentView::mousePressEvent(QMouseEvent *event)
{
    const QString link =
        event->button() == Qt::LeftButton ? linkAt(event->position().toPoint()) : QString();
    if (!link.isEmpty()) {
        Q_EMIT openDocumentRequested(link);
        return;
    }
    if (event->button() == Qt::RightButton && menu_) {
        menu_->popup(event->globalPosition().toPoint());
        return;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void DocumentView::mouseMoveEvent(QMouseEvent *event)
{
    viewport()->setCursor(linkAt(event->position().toPoint()).isEmpty() ? Qt::ArrowCursor
                                                                        : Qt::PointingHandCursor);
    QAbstractScrollArea::mouseMoveEvent(event);
}

// ---- selection and find -------------------------------------------------------------------------

void DocumentView::selectAll()
{
    setSelection(0, text().size());
}

void DocumentView::setSelection(qsizetype start, qsizetype end)
{
    const qsizetype n = text().size();
    selStart_ = std::clamp<qsizetype>(start, 0, n);
    // The end is held to the clamped start, so a reversed range becomes empty: 10 to 4 in a text
    // of 20 gives 10 to 10, and canCopy() is false.
    selEnd_ = std::clamp<qsizetype>(end, selStart_, n);
    viewport()->update();
}

QString DocumentView::selectedText() const
{
    return text().mid(selStart_, selEnd_ - selStart_);
}

void DocumentView::copy() const
{
    // An empty selection leaves the clipboard as it was.
    if (canCopy()) {
        QApplication::clipboard()->setText(selectedText());
    }
}

bool DocumentView::find(const FindOptions &options)
{
    // Kept even when the search fails, so findNext() repeats the latest request.
    last_ = options;
    const QString &t = text();
    if (options.text.isEmpty() || t.isEmpty()) {
        return false;
    }
    const bool back = options.direction == Direction::Backward;
    const Qt::CaseSensitivity cs =
        options.matchCase == Case::Match ? Qt::CaseSensitive : Qt::CaseInsensitive;
    qsizetype from = 0;
    switch (options.origin) {
    case Origin::Start:
        from = back ? t.size() : 0;
        break;
    case Origin::End:
        from = back ? t.size() : 0;
        break;
    case Origin::Current:
        // Both directions step off the present match. In "Alfa beta ALFA gamma alfa" with 10 to 14
        // selected and case ignored, forward looks from 14 and finds 21; backward looks for starts
        // up to 9 and finds 0.
        from = back ? selStart_ : (canCopy() ? selEnd_ : selStart_);
        break;
    }
    // A start of 0 is handled apart when going back, because lastIndexOf() takes -1 to mean the
    // end of the text and would wrap around.
    const qsizetype at = back ? (from > 0 ? t.lastIndexOf(options.text, from - 1, cs) : -1)
                              : t.indexOf(options.text, from, cs);
    if (at < 0) {
        return false;
    }
    setSelection(at, at + options.text.size());
    ensureVisible(selStart_, selEnd_);
    return true;
}

bool DocumentView::findNext()
{
    // Text, case and direction carry over from the last find. Before any find the text is empty,
    // and the result is false.
    FindOptions next = last_;
    next.origin = Origin::Current;
    const bool found = find(next);
    last_.origin = Origin::Current;
    return found;
}

// ---- highlights ---------------------------------------------------------------------------------

void DocumentView::addHighlight(qsizetype start, qsizetype end, quint32 mark, int display)
{
    if (end <= start) {
        return;
    }
    // Keeps the list in order of start, which paintEvent() needs to stop early; a highlight with
    // an equal start goes after those already there.
    auto it = std::upper_bound(highlights_.begin(), highlights_.end(), start,
                               [](qsizetype s, const Highlight &h) { return s < h.start; });
    const int index = int(it - highlights_.begin());
    highlights_.insert(index, Highlight{start, end, mark, display});
    // current_ is an index, so it moves along with its highlight: with 2 current, an insertion at
    // 1 makes it 3. With none current it stays -1.
    if (current_ >= index) {
        ++current_;
    }
    // Only what the new highlight covers is drawn again: a marking adds many, mostly out of view.
    const QRectF shown = QRectF(viewport()->rect()).translated(-contentOrigin());
    for (const QRectF &r : rangeRects(start, end)) {
        if (r.intersects(shown)) {
            // The rectangles are in content pixels and update() takes viewport ones. Rounding
            // outward and adding a pixel on each side covers the partly drawn edges.
            viewport()->update(
                r.translated(contentOrigin()).toAlignedRect().adjusted(-1, -1, 1, 1));
        }
    }
}

void DocumentView::clearHighlights(quint32 mark)
{
    highlights_.removeIf([mark](const Highlight &h) { return h.mark == mark; });
    // Removal shifts the indexes, so the current place is dropped even when it belonged to another
    // mark. Next then starts from the first highlight and Previous from the last.
    current_ = -1;
    viewport()->update();
}

int DocumentView::highlightCount(quint32 mark) const
{
    return int(std::count_if(highlights_.begin(), highlights_.end(),
                             [mark](const Highlight &h) { return h.mark == mark; }));
}

bool DocumentView::gotoHighlight(Goto where, quint32 mark)
{
    const int n = int(highlights_.size());
    int found = -1;
    // current_ counts highlights of all marks, and the searches below skip those of others. With
    // marks 7, 9, 7 and the first current, Next for 7 lands on index 2. There is no wrapping at
    // the ends.
    auto ours = [&](int i) { return highlights_[i].mark == mark; };
    switch (where) {
    case Goto::First:
        for (int i = 0; i < n && found < 0; ++i) {
            found = ours(i) ? i : -1;
        }
        break;
    case Goto::Last:
        for (int i = n - 1; i >= 0 && found < 0; --i) {
            found = ours(i) ? i : -1;
        }
        break;
    case Goto::Next:
        for (int i = current_ + 1; i < n && found < 0; ++i) {
            found = ours(i) ? i : -1;
        }
        break;
    case Goto::Previous:
        for (int i = (current_ < 0 ? n : current_) - 1; i >= 0 && found < 0; --i) {
            found = ours(i) ? i : -1;
        }
        break;
    }
    // A failed step leaves the current highlight where it was.
    if (found < 0) {
        return false;
    }
    current_ = found;
    ensureVisible(highlights_[found].start, highlights_[found].end);
    return true;
}

std::pair<qsizetype, qsizetype> DocumentView::currentHighlight() const
{
    if (current_ < 0 || current_ >= highlights_.size()) {
        return {-1, -1};
    }
    return {highlights_[current_].start, highlights_[current_].end};
}

// ---- printing -----------------------------------------------------------------------------------

QPrinter &DocumentView::printer()
{
    // Made on first use and then kept, so settings changed through the returned reference last as
    // long as the view.
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    return *printer_;
}

void DocumentView::print(QPrinter &printer)
{
    if (!source_) {
        return;
    }
    int from = printer.fromPage(), to = printer.toPage();
    // Printer pages count from 1, and 0 means no range was set.
    if (from <= 0) {
        from = 1;
        to = pageCount();
    }
    // An end before the start prints the start page alone, and an end past the document stops at
    // its last page.
    to = std::min(std::max(to, from), pageCount());
    QPainter p;
    if (!p.begin(&printer)) {
        return;
    }
    // Pages are rendered at 150 dots per inch at most, to limit the size of the images. At 1200
    // dpi a page 595 points wide becomes about 1240 pixels, and is enlarged 8 times when drawn.
    const double dpi = std::min(printer.resolution(), 150);
    // Moved to start at 0,0, because the painter's origin is already the corner of the printable
    // area.
    const QRectF area =
        printer.pageLayout()
            .paintRectPixels(printer.resolution())
            .translated(-printer.pageLayout().paintRectPixels(printer.resolution()).topLeft());
    for (int i = from - 1; i < to; ++i) {
        // begin() has already opened the first sheet. A page that fails to render below still
        // keeps its own sheet, left blank.
        if (i > from - 1) {
            printer.newPage();
        }
        const QImage img = source_->render(i, dpi / 72.0);
        if (img.isNull()) {
            continue;
        }
        QSizeF size = QSizeF(img.size()) * (printer.resolution() / dpi);
        // Shrinks a page that is too large and leaves a smaller one alone: 2000 by 3000 in an area
        // of 1800 by 2900 becomes 1800 by 2700.
        size.scale(size.boundedTo(area.size()), Qt::KeepAspectRatio);
        p.drawImage(QRectF(area.topLeft(), size), img);
    }
    p.end();
}

// ---- the display menu ---------------------------------------------------------------------------

void DocumentView::setMenuBase(int base)
{
    menuBase_ = base;
    // The command numbers are written into the actions when the menu is built, so a new base needs
    // a new menu. Pointers taken earlier from displayMenu() are then dead, and the signal tells
    // their holders to ask again.
    if (menu_) {
        buildMenu();
        Q_EMIT displayMenuChanged();
    }
}

QMenu *DocumentView::displayMenu() const
{
    return menu_;
}

QString DocumentView::displayMenuCaption() const
{
    return menu_ ? menu_->title() : QString();
}

void DocumentView::buildMenu()
{
    delete menu_;
    if (!source_) {
        return;
    }
    menu_ = new QMenu(tx("&Documento"));
    menu_->setObjectName(QStringLiteral("DisplayMenu"));
    // In the order of DisplayCommand, since the index is also the command's distance from the
    // base; the two have to change together.
    static const char *const texts[DisplayCommandCount] = {
        QT_TRANSLATE_NOOP("docview", "Pagina &successiva"),
        QT_TRANSLATE_NOOP("docview", "Pagina &precedente"),
        QT_TRANSLATE_NOOP("docview", "P&rima pagina"),
        QT_TRANSLATE_NOOP("docview", "&Ultima pagina"),
        QT_TRANSLATE_NOOP("docview", "&Ingrandisci"),
        QT_TRANSLATE_NOOP("docview", "Ri&duci"),
        QT_TRANSLATE_NOOP("docview", "Adatta alla &larghezza"),
        QT_TRANSLATE_NOOP("docview", "Dimensioni &reali"),
    };
    for (int i = 0; i < DisplayCommandCount; ++i) {
        if (i == ZoomIn) {
            menu_->addSeparator();
        }
        QAction *a = menu_->addAction(tx(texts[i]));
        a->setData(menuBase_ + i);
        a->setObjectName(QString::number(menuBase_ + i));
        connect(a, &QAction::triggered, this, [this, i] { menuCommand(menuBase_ + i); });
    }
}

void DocumentView::menuCommand(int id)
{
    // With the base at 36000, id 36004 is ZoomIn. Ids outside the menu's range do nothing.
    switch (id - menuBase_) {
    case NextPage:
        goToPage(currentPage() + 1);
        break;
    case PreviousPage:
        goToPage(currentPage() - 1);
        break;
    case FirstPage:
        goToPage(0);
        break;
    case LastPage:
        goToPage(pageCount() - 1);
        break;
    case ZoomIn:
        setZoom(scale_ * 1.25);
        break;
    case ZoomOut:
        setZoom(scale_ / 1.25);
        break;
    case FitWidth:
        if (contentSize_.width() > 0) {
            // Fits once: setZoom() turns off following the view's width, so later resizes keep
            // this scale. Unlike fittedScale(), it may go above the actual size.
            setZoom((viewport()->width() - 2 * PageGap) / contentSize_.width());
        }
        break;
    case ActualSize:
        setZoom(ActualScale);
        break;
    default:
        break;
    }
}

} // namespace docview
