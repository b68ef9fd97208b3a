/*
 * Builds a floating tool palette and turns each action on it into settings of the active image
 * window, which is fetched anew through LEAD::FinestraAttiva because the palette keeps no pointer
 * to it. A tool button goes through Toolbar1_ButtonClick, which sets the drawing mode, lens and
 * cursor there and then records the button in ButtonKeyLf. The width box and its scroll bar feed
 * each other under the inModifica_ flag, and the two swatches go through scegliColore. With no
 * active image window, tool and colour clicks do nothing. MainApi::MostraBarraImmagine creates or
 * unloads the palette and keeps the menu mark in step.
 */
#include "imaging/frmToolbar.h"

#include "common/MainApi.h"
#include "common/MainDbOpzioni.h"
#include "common/Menu.h"
#include "common/VbNumbers.h"
#include "imaging/FRMVWTESTO.h"
#include "imaging/FrmPalette.h"
#include "imaging/LEAD.h"
#include "imaging/Viewer.h"
#include "platform/image/ImageControl.h"
#include "platform/image/ImageView.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/Screen.h"

#include <QAction>
#include <QButtonGroup>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolButton>
#include <QWindow>

#include <cmath>

namespace
{

using ui::toPixels;

// Slot 0 is a filler, so that the button numbers 1 to 9 used by the signals, the group and the
// switches index the table directly.
const char *const kChiavi[10] = {nullptr,        "Freccia",    "Lente",           "Cerchio",
                                 "CerchioPieno", "Rettangolo", "RettangoloPieno", "Testo",
                                 "Linea",        "Undo"};

// The picture of a palette button, drawn: 16 x 16 pixels.
QIcon icona(int indice)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::black, 1.2));
    switch (indice) {
    case 1: {
        QPainterPath freccia;
        freccia.moveTo(4, 1);
        freccia.lineTo(4, 14);
        freccia.lineTo(7, 11);
        freccia.lineTo(10, 15);
        freccia.lineTo(12, 14);
        freccia.lineTo(9, 10);
        freccia.lineTo(13, 10);
        freccia.closeSubpath();
        p.setBrush(Qt::white);
        p.drawPath(freccia);
        break;
    }
    case 2:
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        p.setPen(QPen(Qt::black, 2.5));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
        break;
    case 3:
        p.drawEllipse(QRectF(1.5, 3.5, 13, 9));
        break;
    case 4:
        p.setBrush(Qt::black);
        p.drawEllipse(QRectF(1.5, 3.5, 13, 9));
        break;
    case 5:
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        break;
    case 6:
        p.setBrush(Qt::black);
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        break;
    case 7: {
        QFont f(QStringLiteral("Serif"));
        f.setPixelSize(14);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    case 8:
        p.drawLine(QPointF(2, 14), QPointF(14, 2));
        break;
    case 9: {
        QPainterPath ritorno;
        ritorno.moveTo(4, 7);
        ritorno.cubicTo(6, 2, 14, 3, 13, 10);
        p.drawPath(ritorno);
        p.setBrush(Qt::black);
        QPolygonF punta;
        punta << QPointF(1, 4) << QPointF(7, 4) << QPointF(4, 10);
        p.drawPolygon(punta);
        break;
    }
    default:
        break;
    }
    return QIcon(pm);
}

QColor coloreBgr(std::uint32_t bgr)
{
    return image::colorFromRgbLong(bgr);
}

// Packs red into the lowest byte, the order Colora takes: red 255, green 128, blue 0 gives 255 +
// 128 * 256 = 0x0080FF.
std::uint32_t bgr(const QColor &c)
{
    return std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16;
}

// The cursor over the image for a tool.
void puntatore(Viewer &v, Qt::CursorShape forma)
{
    // The cursor goes on the viewport, the child widget that shows the picture, so the scroll bars
    // around it keep their own pointer.
    v.Lead1->viewport()->setCursor(forma);
}

} // namespace

frmToolbar::frmToolbar() : ui::Form(ui::FormKind::Window)
{
    // The palette holds nothing of its own: never in the way.
    setRole(ui::FormRole::Tool);
    // A tool window with a thin caption and its close box, not in the task bar, shown without
    // taking the activation.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(toPixels(720), toPixels(2760));
    move(toPixels(3750), toPixels(1095));

    Toolbar1 = new QWidget(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setGeometry(toPixels(30), 0, toPixels(705), toPixels(1710));
    auto *gruppo = new QButtonGroup(this);
    gruppo->setExclusive(true);
    // Two columns and five rows of square buttons: the smaller of half the width and a fifth of
    // the height, so that both directions fit.
    const int lato = std::min(toPixels(705) / 2, toPixels(1710) / 5);
    for (int i = 1; i <= 9; ++i) {
        auto *b = new QToolButton(Toolbar1);
        b->setObjectName(QString::fromLatin1(kChiavi[i]));
        b->setIcon(icona(i));
        b->setIconSize(QSize(16, 16));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        // Button 1 falls in column 0, row 0; button 8 in column 1, row 3; button 9 is alone in
        // column 0, row 4.
        b->setGeometry(((i - 1) % 2) * lato, ((i - 1) / 2) * lato, lato, lato);
        // Only the eight tools stay down, and the exclusive group releases the previous one. Undo
        // is a plain push button, so running it leaves the chosen tool pressed.
        if (i <= 8) {
            b->setCheckable(true);
            gruppo->addButton(b, i);
        }
        connect(b, &QToolButton::clicked, this, [this, i] { Toolbar1_ButtonClick(i); });
        pulsanti_[i] = b;
    }
    // setChecked does not emit clicked, so the arrow shows as pressed without running
    // Toolbar1_ButtonClick while the palette is still being built.
    pulsanti_[1]->setChecked(true);

    txtViewFactor = new QLineEdit(this);
    txtViewFactor->setObjectName(QStringLiteral("txtViewFactor"));
    txtViewFactor->setGeometry(toPixels(30), toPixels(1740), toPixels(435), toPixels(345));
    txtViewFactor->setMaxLength(2);
    txtViewFactor->setText(QStringLiteral("1"));
    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    VScroll1->setGeometry(toPixels(450), toPixels(1740), toPixels(255), toPixels(375));
    // The bar holds the width negated because the up arrow of a vertical scroll bar lowers its
    // value: from -3 it goes to -4, which is a wider pen of 4.
    VScroll1->setRange(-99, 0);
    VScroll1->setValue(0);
    VScroll1->setFocusPolicy(Qt::NoFocus);
    connect(txtViewFactor, &QLineEdit::textChanged, this, &frmToolbar::txtViewFactor_Change);
    connect(VScroll1, &QScrollBar::valueChanged, this, &frmToolbar::VScroll1_Change);

    Shape2 = new QLabel(this);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape2->setGeometry(toPixels(240), toPixels(2340), toPixels(375), toPixels(345));
    // Created after Shape2 and so stacked above it: the two rectangles overlap, and the pen colour
    // covers a corner of the background colour.
    Shape1 = new QLabel(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(toPixels(60), toPixels(2160), toPixels(375), toPixels(345));
    for (QLabel *s : {Shape1, Shape2}) {
        s->setFrameShape(QFrame::Box);
        s->setAutoFillBackground(true);
        // QLabel has no clicked signal; eventFilter picks up the mouse release on the two swatches
        // instead.
        s->installEventFilter(this);
    }
    Colora(Shape1, 0xFF8080);
    Colora(Shape2, bgr(palette().color(QPalette::Base)));
}

QToolButton *frmToolbar::Pulsante(int indice) const
{
    return indice >= 1 && indice <= 9 ? pulsanti_[indice] : nullptr;
}

void frmToolbar::PremiPulsante(int indice)
{
    // Undo (9) cannot be held down and is left out; numbers outside 1 to 8 are ignored. setChecked
    // emits no clicked signal, so the tool's action does not run.
    if (indice >= 1 && indice <= 8)
        pulsanti_[indice]->setChecked(true);
}

int frmToolbar::PulsantePremuto() const
{
    // The group lets at most one button be down, so the first one found is the answer; 0 means
    // that none is.
    for (int i = 1; i <= 8; ++i)
        if (pulsanti_[i]->isChecked())
            return i;
    return 0;
}

void frmToolbar::Colora(QWidget *swatch, std::uint32_t colore)
{
    QPalette pal = swatch->palette();
    // The Window role is the one that the swatch paints itself with, because the constructor
    // turned on its automatic background fill.
    pal.setColor(QPalette::Window, coloreBgr(colore));
    swatch->setPalette(pal);
}

void frmToolbar::Form_Load()
{
    // The palette has no caption; a screen reader names it after its menu entry.
    setAccessibleName(MainApi::Testo(28).remove(QLatin1Char('&')).trimmed());
    // Each tool tells its name to the pointer and to a screen reader.
    static const int testi[10] = {0, 819, 404, 822, 837, 888, 894, 895, 927, 49};
    for (int i = 1; i <= 9; ++i) {
        const QString nome = MainApi::Testo(testi[i]).remove(QLatin1Char('&')).trimmed();
        pulsanti_[i]->setToolTip(nome);
        pulsanti_[i]->setAccessibleName(nome);
    }
    // Puts the active window in the same state as the freshly built palette, whose arrow button is
    // pressed.
    if (Viewer *v = LEAD::FinestraAttiva())
        v->PointViewer = 1;
    if (!MainDb::UndoImmagine)
        pulsanti_[9]->setEnabled(false);
}

void frmToolbar::Form_Activate()
{
    // The colours belong to each image window, so the swatches are read again here; with no active
    // window they keep the last colours shown.
    if (Viewer *v = LEAD::FinestraAttiva()) {
        Colora(Shape1, v->CrcColor);
        Colora(Shape2, v->BrcColor);
    }
}

void frmToolbar::Form_Unload(int &)
{
    FinestraPrincipale *principale = finestraPrincipale();
    if (principale)
        principale->SpuntaMenu(QStringLiteral("MnuBarraStru"), false);
    // The image window the user works in goes back to the arrow, the lens off.
    if (Viewer *v = LEAD::FinestraAttiva()) {
        v->PointViewer = 1;
        LEAD::AttivaLente(false);
        puntatore(*v, Qt::ArrowCursor);
    }
}

bool frmToolbar::eventFilter(QObject *oggetto, QEvent *evento)
{
    // Acts on the release of whichever mouse button, then still passes the event to the base
    // class, so the label's normal handling goes on.
    if (evento->type() == QEvent::MouseButtonRelease) {
        if (oggetto == Shape1)
            Shape1_Click();
        else if (oggetto == Shape2)
            Shape2_Click();
    }
    return ui::Form::eventFilter(oggetto, evento);
}

void frmToolbar::Toolbar1_ButtonClick(int indice)
{
    Viewer *v = LEAD::FinestraAttiva();
    if (!v || indice < 1 || indice > 9)
        return;
    switch (indice) {
    case 7: {
        // The text is stored before the checks, so an empty answer also replaces the previous
        // annotation text. Returning early skips the last line of the method, and ButtonKeyLf
        // keeps the tool used before.
        LEAD::TestoAnnotazione = FRMVWTESTO::mostra();
        // The text window's Exit presses the arrow; an empty text arms nothing.
        if (pulsanti_[1]->isChecked() || LEAD::TestoAnnotazione.isEmpty())
            return;
        v->PointViewer = 5;
        LEAD::ImpostaCarattere();
        v->MagnifyEnabled = false;
        LEAD::AttivaLente(false);
        puntatore(*v, Qt::IBeamCursor);
        break;
    }
    case 3:
    case 4:
    case 5:
    case 6:
    case 8: {
        // Maps the button number to the window's drawing mode: 3 gives 2, 4 gives 7, 5 gives 4, 6
        // gives 9 and 8 gives 3. The zeros are filler for buttons handled by other cases.
        static const std::int16_t kStrumenti[9] = {0, 0, 0, 2, 7, 4, 9, 0, 3};
        v->PointViewer = kStrumenti[indice];
        v->MagnifyEnabled = false;
        LEAD::AttivaLente(false);
        puntatore(*v, Qt::CrossCursor);
        break;
    }
    case 1:
        v->PointViewer = 1;
        v->MagnifyEnabled = false;
        LEAD::AttivaLente(false);
        puntatore(*v, Qt::CrossCursor);
        break;
    case 2:
        v->PointViewer = 1;
        // The lens shares mode 1 with the arrow; a selection frame still on the image is hidden
        // before the lens is switched on.
        v->immagine().setRubberBandVisible(false);
        LEAD::AttivaLente(true);
        puntatore(*v, Qt::PointingHandCursor);
        break;
    case 9:
        LEAD::AnnullaModifica();
        // Returns rather than breaks, so that undo is not recorded as the current tool in
        // ButtonKeyLf.
        return;
    default:
        break;
    }
    v->ButtonKeyLf = std::int16_t(indice);
}

void frmToolbar::txtViewFactor_Change()
{
    if (inModifica_)
        return;
    const double n = vb::Val(txtViewFactor->text());
    if (n < 1) {
        // setText runs this handler again at once with "1", and that inner call sets the width and
        // the bar; the outer call has nothing left to do. Typing "0" therefore ends as width 1
        // with the bar at -1.
        txtViewFactor->setText(QStringLiteral("1"));
        return;
    }
    if (n > 99) {
        txtViewFactor->setText(QStringLiteral("99"));
        return;
    }
    const int larghezza = int(std::nearbyint(n));
    if (Viewer *v = LEAD::FinestraAttiva())
        v->ViewFactor = std::int16_t(larghezza);
    // The flag stops VScroll1_Change from answering this move. Without it, typing "05" would move
    // the bar to -5 and the box would be rewritten as "5" under the user's hands.
    inModifica_ = true;
    VScroll1->setValue(-larghezza);
    inModifica_ = false;
}

void frmToolbar::VScroll1_Change()
{
    if (inModifica_)
        return;
    // The width reaches the image window through the box's own handler. At the bottom of the bar,
    // 0 writes "0", which that handler corrects to "1", moving the bar back to -1.
    txtViewFactor->setText(QString::number(std::abs(VScroll1->value())));
    txtViewFactor->setFocus();
}

namespace
{

// A colour chosen for the image window `v`: an entry of its palette in the picker below 16 bits
// per pixel, else from a colour dialog of its own starting at `colore`. Closing the picker or
// cancelling the dialog chooses nothing (false).
bool scegliColore(Viewer &v, std::uint32_t &colore)
{
    if (v.immagine().BitmapBits() < 16) {
        // The picker writes the entry into the pen colour; the caller decides where it goes.
        const std::uint32_t penna = v.CrcColor;
        auto *picker = ui::Forms::create<FrmPalette>();
        picker->Show(ui::vbModal);
        // The picker may already have unloaded itself when it closed, so it is unloaded only if
        // still there. Scelto is read through the class and does not need the form.
        if (ui::Forms::isLoaded(picker))
            ui::Forms::unload(picker);
        const bool scelto = FrmPalette::Scelto;
        // The chosen entry must be copied before the pen colour is put back. With a red pen
        // (0x0000FF) and blue (0xFF0000) picked for the background, colore becomes 0xFF0000 while
        // CrcColor returns to 0x0000FF.
        if (scelto)
            colore = v.CrcColor;
        v.CrcColor = penna;
        return scelto;
    }
    ui::CommonDialog dialogo;
    dialogo.Flags = ui::cdlCCFullOpen;
    dialogo.Color = long(colore);
    if (!dialogo.ShowColor())
        return false;
    // Keeps the three colour bytes and drops whatever lies above them.
    colore = std::uint32_t(dialogo.Color) & 0xFFFFFF;
    return true;
}

} // namespace

void frmToolbar::Shape1_Click()
{
    Viewer *v = LEAD::FinestraAttiva();
    std::uint32_t colore = v ? v->CrcColor : 0;
    // The null test comes first, so the window is dereferenced only when there is one; a cancelled
    // choice leaves both the window and the swatch as they were.
    if (!v || !scegliColore(*v, colore))
        return;
    v->CrcColor = colore;
    Colora(Shape1, v->CrcColor);
}

void frmToolbar::Shape2_Click()
{
    Viewer *v = LEAD::FinestraAttiva();
    std::uint32_t colore = v ? v->BrcColor : 0;
    if (!v || !scegliColore(*v, colore))
        return;
    v->BrcColor = colore;
    Colora(Shape2, v->BrcColor);
}

namespace MainApi
{

void MostraBarraImmagine()
{
    FinestraPrincipale *principale = finestraPrincipale();
    QAction *voce = principale ? principale->Menu(QStringLiteral("MnuBarraStru")) : nullptr;
    if (!voce)
        return;
    // The check mark turns over with the palette (the entry's own toggling is not relied on).
    const frmToolbar *aperta = ui::Forms::loadedInstance<frmToolbar>();
    // A palette that is loaded but hidden counts as closed, so the command shows it instead of
    // unloading it.
    const bool mostra = !(aperta && aperta->isVisible());
    voce->setCheckable(true);
    voce->setChecked(mostra);
    if (!mostra) {
        ui::Forms::unload<frmToolbar>();
        return;
    }
    frmToolbar *palette = ui::Forms::instance<frmToolbar>();
    // Kept above the main window, shown without taking the activation from the image window.
    if (ui::MdiForm *main = ui::Forms::mainForm()) {
        // Asking for winId forces the native window into being; before that windowHandle is null,
        // and the transient parent could not be set ahead of show.
        palette->winId();
        if (QWindow *w = palette->windowHandle())
            w->setTransientParent(main->windowHandle());
    }
    palette->show();
    palette->raise();
    // The palette is shown without activation, so the swatches are filled here rather than left to
    // Form_Activate.
    if (Viewer *v = LEAD::FinestraAttiva()) {
        frmToolbar::Colora(palette->Shape1, v->CrcColor);
        frmToolbar::Colora(palette->Shape2, v->BrcColor);
    }
}

} // namespace MainApi
