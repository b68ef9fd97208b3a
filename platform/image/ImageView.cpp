/*
 * Keeps an off-screen copy of the picture the size of the viewport and shows it with the selection
 * band on top. Changes in the control mark that buffer dirty, and the next paint redraws it unless
 * a tool holds the client painter, in which case the redraw waits for the release. Scrolling works
 * both ways: the control's destination rectangle sets the bars, and moving a bar shifts the
 * rectangle. The flag `syncing_` stops either direction from setting off the other. Mouse events
 * go out as signals with positions in twips.
 */
#include "platform/image/ImageView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace image
{

ImageView::ImageView(QWidget *parent)
    : QAbstractScrollArea(parent), control_(new ImageControl(this))
{
    setFrameShape(QFrame::NoFrame);
    viewport()->setMouseTracking(true);
    setMouseTracking(true);
    connect(control_, &ImageControl::Change, this, &ImageView::onChange);
    connect(control_, &ImageControl::RepaintRequested, this, &ImageView::onRepaint);
    updateScrollBars();
}

ImageView::~ImageView()
{
    // The painter must end while the buffer it draws on still exists.
    if (clientDc_)
        clientDc_->end();
}

double ImageView::twipsPerPixelX() const
{
    return 1440.0 / std::max(1, logicalDpiX());
}
double ImageView::twipsPerPixelY() const
{
    return 1440.0 / std::max(1, logicalDpiY());
}

// Asks for no repaint itself; the dirty flag makes the next paint redraw the buffer.
void ImageView::onChange()
{
    updateScrollBars();
    dirty_ = true;
}

void ImageView::onRepaint()
{
    dirty_ = true;
    viewport()->update();
}

void ImageView::updateScrollBars()
{
    // Setting policies, ranges and values below can call back into this class through
    // scrollContentsBy or resizeEvent; the flag turns those calls away.
    if (syncing_)
        return;
    syncing_ = true;
    const QRectF d = control_->DstRect();
    // A destination the widget holds whole needs no scroll bar, whatever bars an earlier, smaller
    // size left showing.
    const QSize room = maximumViewportSize();
    const bool whole = d.width() <= room.width() && d.height() <= room.height();
    const bool scroll = control_->AutoScroll() && control_->HasBitmap() && !whole;
    // A destination 1000.5 pixels wide in an 800-pixel viewport gives 1001 - 800 = 201, so the
    // last partial pixel can still be reached.
    const int hmax = scroll ? std::max(0, int(std::ceil(d.width())) - viewport()->width()) : 0;
    const int vmax = scroll ? std::max(0, int(std::ceil(d.height())) - viewport()->height()) : 0;
    setHorizontalScrollBarPolicy(scroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(scroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    horizontalScrollBar()->setRange(0, hmax);
    verticalScrollBar()->setRange(0, vmax);
    horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
    verticalScrollBar()->setPageStep(std::max(1, viewport()->height()));
    // The bar's value is the negated destination offset: a left edge at -50 puts the bar at 50.
    horizontalScrollBar()->setValue(std::clamp(int(-d.left()), 0, hmax));
    verticalScrollBar()->setValue(std::clamp(int(-d.top()), 0, vmax));
    syncing_ = false;
}

void ImageView::scrollContentsBy(int, int)
{
    if (syncing_)
        return;
    syncing_ = true;
    const QRectF d = control_->DstRect(), c = control_->DstClipRect();
    const QPointF to(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    // The clip rectangle moves by the same distance as the destination, so it covers the same part
    // of the picture. With the destination at 0 and the clip at 10, a bar value of 50 shifts both
    // by -50, to -50 and -40.
    const QPointF shift = to - d.topLeft();
    control_->SetDstRect(to.x(), to.y(), d.width(), d.height());
    control_->SetDstClipRect(c.left() + shift.x(), c.top() + shift.y(), c.width(), c.height());
    syncing_ = false;
    onRepaint();
}

void ImageView::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
    dirty_ = true;
}

void ImageView::render()
{
    const QSize size = viewport()->size();
    if (buffer_.size() != size)
        buffer_ = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QPainter p(&buffer_);
    p.fillRect(buffer_.rect(), palette().color(QPalette::Window));
    const ImageBitmap b = control_->Bitmap();
    if (!b.isNull()) {
        const QRectF dst = control_->DstRect(), src = control_->SrcRect();
        if (dst.width() > 0 && dst.height() > 0 && src.width() > 0 && src.height() > 0) {
            p.setClipRect(control_->DstClipRect().intersected(QRectF(buffer_.rect())));
            const bool shrink = dst.width() < src.width() || dst.height() < src.height();
            QImage img = b.image;
            // One-bit pixels have no shades to blend into, so this mode turns them to grey first
            // and thin black strokes fade instead of dropping out.
            if (b.bits == 1 && shrink && control_->BitonalScaling() == 2) {
                img = img.convertToFormat(QImage::Format_Grayscale8);
                p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            } else {
                // Enlarged pictures keep hard pixel edges, and images of 8 bits or fewer are not
                // smoothed here.
                p.setRenderHint(QPainter::SmoothPixmapTransform, b.bits > 8 && shrink);
            }
            p.drawImage(dst, img, src);
        }
    }
    dirty_ = false;
}

void ImageView::paintEvent(QPaintEvent *)
{
    // While a client painter is open, the buffer must be neither replaced nor painted over, so
    // `dirty_` stays set until a paint after the release.
    if (dirty_ && !clientDc_)
        render();
    QPainter p(viewport());
    p.drawImage(0, 0, buffer_);
    if (control_->RubberBandVisible()) {
        // A band with negative extent is turned round: left 100 and width -30 become left 70 and
        // width 30.
        const QRectF band = QRectF(control_->RubberBandLeft(), control_->RubberBandTop(),
                                   control_->RubberBandWidth(), control_->RubberBandHeight())
                                .normalized();
        // Inverts what lies beneath, so the pen's colour does not matter. The band goes on the
        // viewport, not into the buffer, and leaves no trace there.
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.setPen(QPen(Qt::white, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(band);
    }
}

// Repeated calls return the same painter until ReleaseClientDC, which destroys it; the view keeps
// ownership, so callers must neither delete the pointer nor use it afterwards.
QPainter *ImageView::GetClientDC()
{
    if (clientDc_)
        return clientDc_.get();
    if (dirty_ || buffer_.size() != viewport()->size())
        render();
    clientDc_ = std::make_unique<QPainter>(&buffer_);
    return clientDc_.get();
}

void ImageView::ReleaseClientDC()
{
    if (!clientDc_)
        return;
    clientDc_->end();
    clientDc_.reset();
    // Brings the tool's drawing to the screen; it survives in the buffer until something marks
    // that dirty.
    viewport()->update();
}

int ImageView::buttonsOf(Qt::MouseButtons b) const
{
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) |
           (b & Qt::MiddleButton ? 4 : 0);
}

int ImageView::shiftOf(Qt::KeyboardModifiers m) const
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}

void ImageView::mousePressEvent(QMouseEvent *e)
{
    const QPointF p = e->position();
    Q_EMIT MouseDown(buttonsOf(e->button()), shiftOf(e->modifiers()), p.x() * twipsPerPixelX(),
                     p.y() * twipsPerPixelY());
}

void ImageView::mouseMoveEvent(QMouseEvent *e)
{
    const QPointF p = e->position();
    // A move has no single button that caused it, so the held ones are combined: left and right
    // together give 3.
    Q_EMIT MouseMove(buttonsOf(e->buttons()), shiftOf(e->modifiers()), p.x() * twipsPerPixelX(),
                     p.y() * twipsPerPixelY());
}

void ImageView::mouseReleaseEvent(QMouseEvent *e)
{
    const QPointF p = e->position();
    Q_EMIT MouseUp(buttonsOf(e->button()), shiftOf(e->modifiers()), p.x() * twipsPerPixelX(),
                   p.y() * twipsPerPixelY());
}

} // namespace image
