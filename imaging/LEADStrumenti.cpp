// The mouse logic of the image windows: the drawing and text tools, the selection band, the
// clipboard pop-up and the placing of a pasted image; and copy, cut and paste through the desktop
// clipboard. Everything acts on the main window's active image window.
//
// The image changes only at a release (or a cut), and only then is the undo copy taken and the
// window marked changed: a click or a selection with the arrow leaves both alone, so the undo of
// a command stays that command's. A call of the imaging control that fails leaves the image, the
// undo copy and the changed mark as they were and is reported.
#include "common/Errori.h"
#include "common/MainDbOpzioni.h"
#include "common/Menu.h"
#include "common/StatoModuli.h"
#include "imaging/LEAD.h"
#include "imaging/Viewer.h"
#include "platform/image/ImageControl.h"
#include "platform/image/ImageErrors.h"
#include "platform/image/ImageView.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QAction>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>

#include <cmath>
#include <exception>
#include <functional>
#include <memory>

namespace LEAD
{

std::int32_t PuntoInizialeX = 0, PuntoInizialeY = 0, PuntoFinaleX = 0, PuntoFinaleY = 0;
std::int32_t InizioFiguraX = 0, InizioFiguraY = 0, FineFiguraX = 0, FineFiguraY = 0;
bool FiguraIniziata = false, PrimoMovimento = false;
QString FontAnnotazione;
std::int16_t DimensioneAnnotazione = 0;
bool GrassettoAnnotazione = false, CorsivoAnnotazione = false;
QString TestoAnnotazione;

namespace
{

// The right button's release that belongs to the pop-up it opened: the pop-up took it.
bool rilascioDelMenu = false;

std::unique_ptr<ui::CommonDialog> &dialogoCarattere()
{
    static std::unique_ptr<ui::CommonDialog> d;
    return d;
}

const bool registrato = StatoModuli::registra([] {
    PuntoInizialeX = PuntoInizialeY = PuntoFinaleX = PuntoFinaleY = 0;
    InizioFiguraX = InizioFiguraY = FineFiguraX = FineFiguraY = 0;
    FiguraIniziata = PrimoMovimento = false;
    rilascioDelMenu = false;
    FontAnnotazione.clear();
    DimensioneAnnotazione = 0;
    GrassettoAnnotazione = CorsivoAnnotazione = false;
    TestoAnnotazione.clear();
    dialogoCarattere().reset();
});

std::int32_t intero(double v)
{
    // Halves go to the even neighbour; beyond 32 bits the position is held at the limit.
    return std::int32_t(std::clamp(std::nearbyint(v), -2147483648.0, 2147483647.0));
}

// The rectangle between two opposite corners given in either order.
QRect angoli(QPoint a, QPoint b)
{
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

// Twips across and down of one pixel of the view.
double tppx(const Viewer &v)
{
    return v.Lead1->twipsPerPixelX();
}
double tppy(const Viewer &v)
{
    return v.Lead1->twipsPerPixelY();
}

// The preview of a shape while it is dragged: an overlay over the image that draws one outline
// between the press and the pointer, redrawn at every move; the image itself is not touched.
class Anteprima : public QWidget
{
public:
    explicit Anteprima(QWidget *vista) : QWidget(vista)
    {
        setObjectName(QStringLiteral("Anteprima"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }
    void mostra(int strumento, QPoint da, QPoint a)
    {
        strumento_ = strumento;
        da_ = da;
        a_ = a;
        setGeometry(parentWidget()->rect());
        show();
        raise();
        update();
    }
    int strumento() const { return strumento_; }
    QPoint da() const { return da_; }
    QPoint a() const { return a_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // One pixel, dashed black on white, so that it shows on any picture.
        for (int passo = 0; passo < 2; ++passo) {
            QPen penna(passo ? Qt::black : Qt::white, 0, passo ? Qt::DashLine : Qt::SolidLine);
            p.setPen(penna);
            p.setBrush(Qt::NoBrush);
            const QRect r = angoli(da_, a_);
            switch (strumento_) {
            case 2:
            case 7:
                p.drawEllipse(r);
                break;
            case 3:
                p.drawLine(da_, a_);
                break;
            case 4:
            case 9:
                p.drawRect(r);
                break;
            default:
                break;
            }
        }
    }

private:
    int strumento_ = 0;
    QPoint da_, a_;
};

Anteprima *anteprima(Viewer &v, bool crea)
{
    QWidget *vista = v.Lead1->viewport();
    auto *a =
        vista->findChild<Anteprima *>(QStringLiteral("Anteprima"), Qt::FindDirectChildrenOnly);
    if (!a && crea)
        a = new Anteprima(vista);
    return a;
}

void nascondiAnteprima(Viewer &v)
{
    if (Anteprima *a = anteprima(v, false))
        a->hide();
}

// A change of the image: the undo copy and the changed mark first, then `cambio`; when it fails
// (a code other than 0, or a failure raised) the image, the undo copy and the mark go back to what
// they were, and the failure is reported.
bool cambiaImmagine(Viewer &v, const std::function<int()> &cambio)
{
    const bool modificata = v.Modificata;
    const image::ImageBitmap prima = v.immagine().Bitmap();
    const image::ImageBitmap copia = v.copia().Bitmap();
    SalvaPerAnnulla();
    int codice = 0;
    try {
        codice = cambio();
    } catch (const image::ImageError &e) {
        codice = e.code();
    } catch (const std::exception &) {
        codice = image::ErrFailure;
    }
    if (codice == 0)
        return true;
    v.immagine().SetBitmap(prima);
    v.copia().SetBitmap(copia);
    v.Modificata = modificata;
    v.immagine().ForceRepaint();
    Errori::Mostra(MessaggioErrore(codice), codice, ui::vbOKOnly);
    return false;
}

void ridisegna(image::ImageControl &c)
{
    c.setBackErase(false);
    c.ForceRepaint();
    c.setBackErase(true);
}

// The colour of a 0x00BBGGRR value.
QColor colore(std::uint32_t bgr)
{
    return image::colorFromRgbLong(bgr);
}

bool disegnaFigura(Viewer &v)
{
    image::ImageControl &c = v.immagine();
    const int strumento = v.PointViewer;
    const bool testo = strumento == 5;
    if (strumento != 2 && strumento != 3 && strumento != 4 && strumento != 7 && strumento != 9 &&
        !(testo && !TestoAnnotazione.isEmpty()))
        return false;
    return cambiaImmagine(v, [&] {
        QPainter *p = c.GetBitmapDC();
        if (!p)
            return int(image::ErrInvalidBitmap);
        p->setRenderHint(QPainter::Antialiasing, false);
        QPen penna(colore(v.CrcColor), std::max<int>(1, v.ViewFactor), Qt::SolidLine, Qt::SquareCap,
                   Qt::MiterJoin);
        p->setPen(penna);
        p->setBrush(Qt::NoBrush);
        const QRect r =
            angoli(QPoint(InizioFiguraX, InizioFiguraY), QPoint(FineFiguraX, FineFiguraY));
        switch (strumento) {
        case 2:
            p->drawEllipse(r);
            break;
        case 3:
            p->drawLine(InizioFiguraX, InizioFiguraY, FineFiguraX, FineFiguraY);
            break;
        case 4:
            p->drawRect(r);
            break;
        case 5:
            DisegnaTesto();
            break;
        case 7:
            p->setBrush(colore(v.CrcColor));
            p->drawEllipse(r);
            break;
        case 9:
            p->setBrush(colore(v.CrcColor));
            p->drawRect(r);
            break;
        default:
            break;
        }
        return c.ReleaseBitmapDC();
    });
}

// Places the waiting pasted image with its top-left corner under the pointer: both images at
// 24 bits while they are combined, the window's own depth again afterwards.
void collocaIncollata(Viewer &v, double X, double Y, float Zx, float Zy)
{
    image::ImageControl &c = v.immagine();
    image::ImageControl &incollata = *v.Lead3->control();
    ui::WaitCursor attesa;
    const int b1 = c.BitmapBits();
    c.setRubberBandVisible(false);
    c.setAutoRepaint(false);
    cambiaImmagine(v, [&] {
        if (incollata.BitmapBits() < 24)
            if (const int r = incollata.ColorRes(24, 4, 0, 0))
                return r;
        if (b1 < 24)
            if (const int r = c.ColorRes(24, 4, 0, 0))
                return r;
        const double sinistra = (X / tppx(v)) / Zx - c.DstLeft() / Zx;
        const double alto = (Y / tppy(v)) / Zy - c.DstTop() / Zy;
        if (const int r = c.Combine(sinistra, alto, incollata.BitmapWidth(),
                                    incollata.BitmapHeight(), incollata.Bitmap(), 0, 0, 800))
            return r;
        if (b1 < 24)
            return c.ColorRes(b1, 2, 1, 0);
        return 0;
    });
    c.setAutoRepaint(true);
    ridisegna(c);
    v.Operazione = 0;
}

} // namespace

ui::CommonDialog &DialogoCarattere()
{
    std::unique_ptr<ui::CommonDialog> &d = dialogoCarattere();
    if (!d) {
        d = std::make_unique<ui::CommonDialog>();
        d->FontName = QStringLiteral("Arial");
        d->FontSize = 12;
    }
    return *d;
}

void MouseGiu(int Button, double X, double Y)
{
    Viewer *v = FinestraAttiva();
    rilascioDelMenu = false;
    if (!v || v->MagnifyEnabled)
        return;
    PuntoInizialeX = intero(X / tppx(*v));
    PuntoInizialeY = intero(Y / tppy(*v));
    image::ImageControl &c = v->immagine();
    if (v->PointViewer > 1) {
        c.setScaleMode(3);
        InizioFiguraX = intero(PuntoInizialeX - c.DstLeft() + c.SrcLeft());
        InizioFiguraY = intero(PuntoInizialeY - c.DstTop() + c.SrcTop());
        PrimoMovimento = true;
        FiguraIniziata = true;
        return;
    }
    if (Button != 2 || v->Operazione == 1)
        return;
    FinestraPrincipale *principale = finestraPrincipale();
    if (!principale)
        return;
    // Paste only into a 24-bit image, and only when the clipboard offers an image.
    bool incolla = false;
    try {
        incolla = c.Paste(0x4000) != 0 && c.BitmapBits() == 24;
    } catch (const std::exception &) {
        // A clipboard the control cannot paste from leaves Paste disabled.
    }
    principale->AbilitaMenu(QStringLiteral("mnuPaste"), incolla);
    rilascioDelMenu = true;
    principale->PopupMenu(QStringLiteral("mnuPopup6"));
}

void MouseMuovi(double X, double Y, int Button)
{
    Viewer *v = FinestraAttiva();
    if (!v)
        return;
    const std::int32_t ex = intero(X / tppx(*v)), ey = intero(Y / tppy(*v));
    image::ImageControl &c = v->immagine();
    if (Button == 1 && !v->MagnifyEnabled) {
        switch (v->PointViewer) {
        case 2:
        case 3:
        case 4:
        case 7:
        case 9:
            if (FiguraIniziata) {
                PuntoFinaleX = ex;
                PuntoFinaleY = ey;
                anteprima(*v, true)->mostra(v->PointViewer, QPoint(PuntoInizialeX, PuntoInizialeY),
                                            QPoint(ex, ey));
            }
            break;
        case 1:
            PuntoFinaleX = ex;
            PuntoFinaleY = ey;
            c.setRubberBandVisible(true);
            c.SetRubberBandRect(PuntoInizialeX, PuntoInizialeY, double(ex) - PuntoInizialeX,
                                double(ey) - PuntoInizialeY);
            break;
        default:
            break;
        }
        PrimoMovimento = false;
    }
    // The outline of a waiting pasted image follows the pointer at the display's zoom.
    if (v->Operazione == 1) {
        const image::ImageControl &incollata = *v->Lead3->control();
        c.setRubberBandVisible(true);
        c.SetRubberBandRect(X / tppx(*v), Y / tppy(*v), v->ZoomFactorX * incollata.BitmapWidth(),
                            v->ZoomFactory * incollata.BitmapHeight());
    }
}

void MouseSu(int Button, double X, double Y)
{
    Viewer *v = FinestraAttiva();
    if (rilascioDelMenu && Button == 2) {
        rilascioDelMenu = false;
        return;
    }
    if (!v || v->MagnifyEnabled)
        return;
    const float Zx = v->ZoomFactorX, Zy = v->ZoomFactory;
    image::ImageControl &c = v->immagine();
    if (FiguraIniziata) {
        FiguraIniziata = false;
        nascondiAnteprima(*v);
        PuntoFinaleX = intero(X / tppx(*v));
        PuntoFinaleY = intero(Y / tppy(*v));
        FineFiguraX = intero(PuntoFinaleX - c.DstLeft() + c.SrcLeft());
        FineFiguraY = intero(PuntoFinaleY - c.DstTop() + c.SrcTop());
        InizioFiguraX = intero(InizioFiguraX / double(v->ZoomFactorX));
        InizioFiguraY = intero(InizioFiguraY / double(v->ZoomFactory));
        FineFiguraX = intero(FineFiguraX / double(v->ZoomFactorX));
        FineFiguraY = intero(FineFiguraY / double(v->ZoomFactory));
        if (disegnaFigura(*v))
            ridisegna(c);
    }
    if (v->Operazione != 1)
        return;
    if (Button == 1) {
        collocaIncollata(*v, X, Y, Zx, Zy);
        return;
    }
    c.setRubberBandVisible(false);
    v->Operazione = 0;
}

void ImpostaCarattere()
{
    const ui::CommonDialog &d = DialogoCarattere();
    FontAnnotazione = d.FontName;
    DimensioneAnnotazione = std::int16_t(std::nearbyint(std::nearbyint(d.FontSize) * 1.5));
    GrassettoAnnotazione = d.FontBold;
    CorsivoAnnotazione = d.FontItalic;
}

void DisegnaTesto()
{
    Viewer *v = FinestraAttiva();
    if (!v)
        return;
    QPainter *p = v->immagine().GetBitmapDC();
    if (!p)
        return;
    // The character cell (ascent and descent) is DimensioneAnnotazione image pixels high.
    const int cella = std::max<int>(1, DimensioneAnnotazione);
    QFont f(FontAnnotazione);
    f.setBold(GrassettoAnnotazione);
    f.setItalic(CorsivoAnnotazione);
    f.setStyleStrategy(QFont::NoAntialias);
    int pixel = cella;
    f.setPixelSize(pixel);
    while (pixel > 1 && QFontMetrics(f).height() > cella)
        f.setPixelSize(--pixel);
    p->save();
    p->setFont(f);
    p->setPen(colore(v->CrcColor));
    p->setBackgroundMode(Qt::TransparentMode);
    const int alto = InizioFiguraY - int(std::nearbyint(cella / 6.0));
    p->drawText(InizioFiguraX, alto + QFontMetrics(f).ascent(), TestoAnnotazione);
    p->restore();
}

// --- Clipboard ---

void CopiaTaglia(bool Taglia)
{
    Viewer *v = FinestraAttiva();
    if (!v)
        return;
    ui::WaitCursor attesa;
    image::ImageControl &c = v->immagine();
    image::ImageControl &scratch = *v->Lead3->control();
    double x = 0, y = 0, w = c.BitmapWidth(), h = c.BitmapHeight();
    if (c.RubberBandVisible()) {
        w = c.RubberBandWidth();
        h = c.RubberBandHeight();
        double sinistra = c.RubberBandLeft(), alto = c.RubberBandTop();
        if (w < 0) {
            w = -w;
            sinistra -= w;
        }
        if (h < 0) {
            h = -h;
            alto -= h;
        }
        x = sinistra - c.DstLeft();
        y = alto - c.DstTop();
        if (v->ZoomFactorX != 1) {
            x /= v->ZoomFactorX;
            w /= v->ZoomFactorX;
        }
        if (v->ZoomFactory != 1) {
            y /= v->ZoomFactory;
            h /= v->ZoomFactory;
        }
    }
    // The rectangle in whole image pixels, within the image.
    const QRect r = QRect(intero(x), intero(y), intero(w), intero(h))
                        .intersected(QRect(0, 0, c.BitmapWidth(), c.BitmapHeight()));
    int codice = r.isEmpty() ? int(image::ErrInvalidSize) : 0;
    if (!codice) {
        // The rectangle's pixels at the image's own depth, with its palette.
        const image::ImageBitmap tutta = c.Bitmap();
        image::ImageBitmap parte;
        parte.bits = tutta.bits;
        parte.image = tutta.image.copy(r);
        scratch.SetBitmap(parte);
        codice = parte.isNull() ? int(image::ErrNoMemory) : scratch.Copy(11);
    }
    if (!codice && Taglia) {
        const QColor fondo = colore(v->BrcColor);
        cambiaImmagine(*v, [&] {
            if (const int f = scratch.Fill(fondo))
                return f;
            return c.Combine(r.x(), r.y(), r.width(), r.height(), scratch.Bitmap(), 0, 0, 800);
        });
        ridisegna(c);
        v->Operazione = 0;
    }
    scratch.SetBitmap(image::ImageBitmap());
    c.setRubberBandVisible(false);
    if (codice)
        Errori::Mostra(MessaggioErrore(codice), codice, ui::vbOKOnly);
}

void Incolla()
{
    Viewer *v = FinestraAttiva();
    if (!v)
        return;
    image::ImageControl &incollata = *v->Lead3->control();
    incollata.SetBitmap(image::ImageBitmap());
    int codice = 0;
    try {
        codice = incollata.Paste(0);
    } catch (const image::ImageError &e) {
        codice = e.code();
    }
    if (codice) {
        Errori::Mostra(MessaggioErrore(codice), codice, ui::vbOKOnly);
        return;
    }
    v->Operazione = 1;
}

} // namespace LEAD
