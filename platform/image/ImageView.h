#pragma once
// The visible face of an imaging control: paints the control's source rectangle into its
// destination rectangle (zoom), scrolls when the destination is larger than the widget (the
// destination then moves to negative DstLeft/DstTop), shows the selection band, reports mouse
// events with positions in twips, and offers a drawing surface on its client area for the tools
// (GetClientDC: what is drawn stays until the next repaint of the image).

#include "platform/image/ImageControl.h"

#include <QAbstractScrollArea>
#include <memory>

namespace image
{

class ImageView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit ImageView(QWidget *parent = nullptr);
    ~ImageView() override;

    ImageControl *control() const { return control_; }

    // A painter on the widget's client area as last painted (null when hidden); drawing with
    // QPainter::RasterOp_NotDestination inverts, so the same outline drawn twice restores it.
    QPainter *GetClientDC();
    void ReleaseClientDC();

    // Twips per pixel of this screen across and down: 15 at 96 dots per inch.
    double twipsPerPixelX() const;
    double twipsPerPixelY() const;

Q_SIGNALS:
    // button: 1 left, 2 right, 4 middle (on a move: the buttons held); shift: 1 Shift, 2 Ctrl,
    // 4 Alt; x, y in twips from the client area's top-left corner.
    void MouseDown(int button, int shift, double x, double y);
    void MouseMove(int button, int shift, double x, double y);
    void MouseUp(int button, int shift, double x, double y);

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void render();
    void updateScrollBars();
    void onChange();
    void onRepaint();
    int buttonsOf(Qt::MouseButtons b) const;
    int shiftOf(Qt::KeyboardModifiers m) const;

    ImageControl *control_;
    QImage buffer_;
    bool dirty_ = true;
    bool syncing_ = false;
    std::unique_ptr<QPainter> clientDc_;
};

} // namespace image
