/*
 * Lets the user pick one of the active image's palette colours. Form_Load copies the colours for
 * painting, each pointer move turns a position into an index, and a click takes that index, writes
 * its colour to the viewer and unloads the window. The outcome is left in the static Scelto, which
 * can still be read once the window is gone.
 */
#include "imaging/FrmPalette.h"

#include "imaging/LEAD.h"
#include "imaging/Viewer.h"
#include "platform/image/ImageControl.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace
{

// One cell of the grid, in pixels: a swatch and its gap.
int cella()
{
    return ui::toPixels(240);
}

} // namespace

bool FrmPalette::Scelto = false;

FrmPalette::FrmPalette() : ui::Form(ui::FormKind::Dialog)
{
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(16 * cella(), 16 * cella());
    move(ui::toPixels(3135), ui::toPixels(2565));
    setMouseTracking(true);
    // Reset for each new picker, so closing it without a click leaves false.
    Scelto = false;
    // Placeholder colour, which stays in place when no image window is active.
    for (QColor &c : colori_)
        c = palette().color(QPalette::Button);
}

void FrmPalette::Form_Load()
{
    setCaption(QStringLiteral("Palette Index ="));
    if (Viewer *v = LEAD::FinestraAttiva())
        for (int i = 0; i < 256; ++i)
            colori_[i] = v->immagine().BitmapPalette(i);
}

void FrmPalette::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const int c = cella(), lato = ui::toPixels(210);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 256; ++i) {
        p.setBrush(colori_[i]);
        // Index 37, for example, lands in column 5 (37 % 16) of row 2 (37 / 16).
        const QRect r((i % 16) * c, (i / 16) * c, lato, lato);
        if (i == evidenziato_)
            p.drawRect(r);
        else
            p.drawEllipse(r);
    }
    p.setPen(palette().color(QPalette::WindowText));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void FrmPalette::Form_MouseMove(int x, int y)
{
    // Clamped because a drag with the button held can report positions outside the window.
    Ascisse = std::int16_t(std::clamp(x / cella(), 0, 15));
    Ordinate = std::int16_t(std::clamp(y / cella(), 0, 15));
    Selezionato = std::int16_t(Ordinate * 16 + Ascisse);
    setCaption(QStringLiteral("Palette Index = ") + QString::number(Selezionato));
}

void FrmPalette::Form_Click()
{
    // A copy is needed: DoEvents below can deliver pointer moves that change Selezionato.
    const int s = Selezionato;
    // The swatch shows square for a moment, then the entry becomes the pen colour.
    evidenziato_ = s;
    repaint();
    QElapsedTimer attesa;
    attesa.start();
    while (attesa.elapsed() < 150)
        ui::DoEvents();
    evidenziato_ = -1;
    if (Viewer *v = LEAD::FinestraAttiva()) {
        const QColor c = v->immagine().BitmapPalette(s);
        // Red goes into the low byte: (255, 128, 0) gives 0x0080FF.
        v->CrcColor =
            std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16;
        Scelto = true;
    }
    Unload();
}

void FrmPalette::mouseMoveEvent(QMouseEvent *e)
{
    Form_MouseMove(int(e->position().x()), int(e->position().y()));
}

void FrmPalette::mouseReleaseEvent(QMouseEvent *e)
{
    // Takes the release point first, so a click with no earlier move still picks the right swatch.
    Form_MouseMove(int(e->position().x()), int(e->position().y()));
    Form_Click();
}
