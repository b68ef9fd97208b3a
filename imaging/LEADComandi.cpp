// The image commands of the main window's image menu, the magnifier lens, colour separation and
// one level of undo. Every command acts on the active image window and does nothing when the
// active child is another window.
#include "common/MainApi.h"
#include "common/MainDbOpzioni.h"
#include "common/Menu.h"
#include "imaging/DialoghiImmagine.h"
#include "imaging/LEAD.h"
#include "imaging/Viewer.h"
#include "imaging/frmToolbar.h"
#include "platform/image/ImageControl.h"
#include "platform/image/ImageView.h"
#include "platform/ui/CommonDialog.h"

#include <QAction>
#include <QToolButton>

#include <cmath>
#include <exception>
#include <functional>
#include <optional>

namespace LEAD
{

namespace
{

QString testo(int id)
{
    return MainApi::Testo(id);
}

// What a command does around its call besides the common frame.
struct Passi {
    bool normale = false;  // view at 100 % before the end of the operation
    bool adatta = false;   // window sized to the image after it
    bool cancella = true;  // background erasing off during the change
    bool ridisegna = true; // repaint at the end
    bool salva = true;     // undo copy and changed mark before the change
};

// The frame of a command: undo copy, operation start, the control's call, view steps, operation
// end and repaint. The end of the operation runs on every way out, after a failure too.
void esegui(Viewer &v, const std::function<void(image::ImageControl &)> &chiamata, Passi p = {})
{
    image::ImageControl &c = v.immagine();
    if (p.cancella)
        c.setBackErase(false);
    if (p.salva)
        SalvaPerAnnulla();
    InizioOperazione();
    try {
        chiamata(c);
        if (p.normale)
            v.F_ViewNormal();
    } catch (const std::exception &) {
        // The control refused; the frame still ends.
    }
    FineOperazione();
    if (p.adatta)
        v.F_ViewSnap();
    if (p.ridisegna)
        c.ForceRepaint();
    if (p.cancella)
        c.setBackErase(true);
}

// The value dialog; nothing when cancelled. `ridimensiona` receives the resize box's state.
std::optional<int> chiediValore(const QString &titolo, const QString &unita, int minimo,
                                int massimo, int inizio, int grande, int piccolo,
                                bool *ridimensiona = nullptr)
{
    auto *d = ui::Forms::create<GetValue>();
    d->InitTheForm(titolo, unita, massimo, minimo, inizio, grande, piccolo,
                   ridimensiona != nullptr);
    d->Show(ui::vbModal);
    std::optional<int> valore;
    if (d->UserResult()) {
        valore = d->GetAmount();
        if (ridimensiona)
            *ridimensiona = d->GetResizeHorz() != 0;
    }
    ui::Forms::unload(d);
    return valore;
}

// A command with one value from the value dialog, passed to the control times `fattore`.
void conValore(const QString &titolo, int unita, int minimo, int massimo, int inizio, int grande,
               int piccolo, int fattore, int (image::ImageControl::*metodo)(int))
{
    Viewer *v = FinestraAttiva();
    if (!v)
        return;
    const std::optional<int> valore =
        chiediValore(titolo, testo(unita), minimo, massimo, inizio, grande, piccolo);
    if (!valore)
        return;
    esegui(*v, [&](image::ImageControl &c) { (c.*metodo)(*valore * fattore); });
}

void semplice(const std::function<void(image::ImageControl &)> &chiamata, Passi p = {})
{
    if (Viewer *v = FinestraAttiva())
        esegui(*v, chiamata, p);
}

void ruota(int centesimi)
{
    semplice([centesimi](image::ImageControl &c) { c.Rotate(centesimi, true, Qt::white); },
             {.adatta = true});
}

} // namespace

// --- The magnifier lens ---

void AttivaLente()
{
    FinestraPrincipale *principale = finestraPrincipale();
    QAction *lente = principale ? principale->Menu(QStringLiteral("MnuLente")) : nullptr;
    AttivaLente(!(lente && lente->isChecked()));
}

namespace
{
// The check mark of the lens entry, shared by every image window.
void spuntaLente(bool accesa)
{
    FinestraPrincipale *principale = finestraPrincipale();
    if (QAction *lente = principale ? principale->Menu(QStringLiteral("MnuLente")) : nullptr) {
        lente->setCheckable(true);
        lente->setChecked(accesa);
    }
}
} // namespace

void AttivaLente(bool Stato)
{
    Viewer *v = FinestraAttiva();
    if (!v)
        return;
    if (!Stato) {
        v->MagnifyEnabled = false;
        v->Lead2->hide();
        spuntaLente(false);
        v->copia().SetBitmap(image::ImageBitmap());
        return;
    }
    v->MagnifyEnabled = true;
    PreparaLente();
    spuntaLente(true);
}

void PreparaLente()
{
    Viewer *v = FinestraAttiva();
    if (!v)
        return;
    image::ImageControl &lente = v->copia();
    lente.SetBitmap(v->immagine().Bitmap());
    lente.setAutoScroll(false);
    v->Lead2->hide();
    lente.setScaleMode(3);
    const double f = v->Lentefactor;
    // The lens's place over the page, which may stand in the middle of a wider window.
    const int L = v->Lead2->x() - v->Lead1->x(), T = v->Lead2->y() - v->Lead1->y();
    const int W = v->Lead2->width(), H = v->Lead2->height();
    v->ImageLeft = L + (1 - 100 / f) * W / 2;
    v->ImageTop = T + (1 - 100 / f) * H / 2;
    v->ImageWidth = W * 100 / f;
    v->ImageHeight = H * 100 / f;
    lente.SetDstRect(0, 0, W, H);
    lente.SetDstClipRect(0, 0, W, H);
    lente.SetSrcRect(v->ImageLeft, v->ImageTop, v->ImageWidth, v->ImageHeight);
    lente.SetSrcClipRect(v->ImageLeft, v->ImageTop, v->ImageWidth, v->ImageHeight);
    v->Lead2->show();
    v->Lead2->raise();
    lente.ForceRepaint();
    v->immagine().ForceRepaint();
}

void FattoreZoom()
{
    Viewer *v = FinestraAttiva();
    if (!v)
        return;
    const std::optional<int> f =
        chiediValore(testo(281), testo(658), 150, 800, v->Lentefactor, 10, 1);
    if (!f)
        return;
    v->Lentefactor = std::int16_t(*f);
    AttivaLente(true);
}

// --- Image commands ---

void Capovolgi()
{
    semplice([](image::ImageControl &c) { c.Flip(); });
}

void Rovescia()
{
    semplice([](image::ImageControl &c) { c.Reverse(); });
}

void Raddrizza()
{
    semplice([](image::ImageControl &c) { c.Deskew(); });
}

void Ruota90()
{
    ruota(9000);
}

void Ruota180()
{
    ruota(18000);
}

void Ruota270()
{
    ruota(27000);
}

void RuotaLibero()
{
    Viewer *v = FinestraAttiva();
    if (!v)
        return;
    bool ridimensiona = true;
    // Tenths of a degree from the dialog, hundredths to the control, in 32 bits: ±360° pass.
    const std::optional<int> decimi =
        chiediValore(testo(707), testo(708), -3600, 3600, 0, 50, 10, &ridimensiona);
    if (!decimi)
        return;
    esegui(*v, [&](image::ImageControl &c) { c.Rotate(*decimi * 10, ridimensiona, Qt::white); },
           {.normale = true, .adatta = true});
}

void Inclina()
{
    Viewer *v = FinestraAttiva();
    if (!v)
        return;
    const std::optional<int> valore =
        chiediValore(QStringLiteral("Shear"), testo(708), -4500, 4500, 0, 500, 100);
    if (!valore)
        return;
    auto *filtro = ui::Forms::create<GetFilter>();
    filtro->InitTheForm(QStringLiteral("Shear"), testo(737));
    filtro->Show(ui::vbModal);
    const bool confermato = filtro->UserResult() != 0;
    const bool orizzontale = filtro->GetAmount() == 0;
    ui::Forms::unload(filtro);
    if (!confermato)
        return;
    esegui(*v, [&](image::ImageControl &c) { c.Shear(*valore, orizzontale, Qt::white); },
           {.normale = true, .adatta = true});
}

void Ridimensiona()
{
    Viewer *v = FinestraAttiva();
    if (!v)
        return;
    auto *d = ui::Forms::create<Resize>();
    d->InitTheForm(0);
    d->Show(ui::vbModal);
    std::int16_t confermato = 0, w = 0, h = 0, ricampiona = 0;
    d->GetResults(confermato, w, h, ricampiona);
    ui::Forms::unload(d);
    if (!confermato)
        return;
    esegui(*v, [&](image::ImageControl &c) { c.Size(w, h, ricampiona ? 1 : 0); },
           {.normale = true, .adatta = true, .cancella = false, .ridisegna = false});
}

void ScalaDiGrigi()
{
    semplice([](image::ImageControl &c) { c.Grayscale(8); });
}

void Risoluzione()
{
    Viewer *v = FinestraAttiva();
    if (!v)
        return;
    auto *d = ui::Forms::create<ColorRes>();
    d->Show(ui::vbModal);
    const bool confermato = d->UserResult() != 0;
    const int bits = d->GetBits(), palette = d->GetPalette(), dither = d->GetDither();
    ui::Forms::unload(d);
    if (!confermato)
        return;
    const double colori = bits <= 8 ? std::pow(2.0, bits) : 0;
    esegui(*v, [&](image::ImageControl &c) { c.ColorRes(bits, palette, dither, colori); },
           {.normale = true});
}

void Negativo()
{
    semplice([](image::ImageControl &c) { c.Invert(); });
}

void Luminosita()
{
    conValore(testo(709), 658, -100, 100, 0, 10, 1, 10, &image::ImageControl::Intensity);
}

void Contrasto()
{
    conValore(testo(710), 658, -100, 100, 0, 10, 1, 10, &image::ImageControl::Contrast);
}

void Tonalita()
{
    conValore(QStringLiteral("Hue"), 708, -360, 360, 0, 30, 1, 1, &image::ImageControl::Hue);
}

void Saturazione()
{
    conValore(testo(711), 658, -100, 100, 0, 10, 1, 10, &image::ImageControl::Saturation);
}

void StiraIntensita()
{
    semplice([](image::ImageControl &c) { c.StretchIntensity(); });
}

void Gamma()
{
    conValore(QStringLiteral("Gamma "), 610, 1, 500, 100, 10, 1, 1,
              &image::ImageControl::GammaCorrect);
}

void RilevaIntensita()
{
    Viewer *v = FinestraAttiva();
    if (!v)
        return;
    auto *d = ui::Forms::create<Resize>();
    d->InitTheForm(1);
    d->Show(ui::vbModal);
    std::int16_t confermato = 0, basso = 0, alto = 0, ricampiona = 0;
    d->GetResults(confermato, basso, alto, ricampiona);
    ui::Forms::unload(d);
    if (!confermato)
        return;
    esegui(*v, [&](image::ImageControl &c) { c.IntensityDetect(basso, alto); },
           {.cancella = false});
}

void Riempi()
{
    Viewer *v = FinestraAttiva();
    if (!v)
        return;
    ui::CommonDialog colore;
    colore.Flags = 4;
    colore.DialogTitle = QStringLiteral("Fill Color");
    // A cancelled colour dialog changes nothing.
    if (!colore.ShowColor())
        return;
    esegui(*v,
           [&](image::ImageControl &c) { c.Fill(image::colorFromRgbLong(quint32(colore.Color))); },
           {.cancella = false});
}

void SeparaColori(int Modo)
{
    static const char *const kPiani[5][4] = {
        {"Blue Plane", "Green Plane", "Red Plane", nullptr},
        {"Cyan Plane", "Magenta Plane", "Yellow Plane", "Black Plane"},
        {"Hue Plane", "Saturation Plane", "Value Plane", nullptr},
        {"Hue Plane", "Lightness Plane", "Saturation Plane", nullptr},
        {"Cyan Plane", "Magenta Plane", "Yellow Plane", nullptr}};
    Viewer *sorgente = FinestraAttiva();
    if (!sorgente || Modo < 0 || Modo > 4)
        return;
    SalvaPerAnnulla();
    InizioOperazione();
    QList<Viewer *> piani;
    for (const char *titolo : kPiani[Modo]) {
        if (!titolo)
            break;
        auto *p = ui::Forms::create<Viewer>();
        p->InitTheForm(QString::fromLatin1(titolo));
        piani << p;
    }
    if (sorgente->immagine().ColorSeparate(Modo) == 0) {
        for (int i = 0; i < piani.size(); ++i) {
            Viewer *p = piani[i];
            p->immagine().SetBitmap(sorgente->immagine().ColorPlanes(i));
            p->Show();
            p->F_ViewSnap();
            if (SchermoAPalette || p->immagine().BitmapBits() <= 8)
                p->immagine().ForceRepaint();
        }
        // Showing a child window makes it the active one, and a window sent back stays active:
        // the source is made active again first, then each plane goes behind all the others, the
        // last one lowest.
        sorgente->SetFocus();
        for (Viewer *p : std::as_const(piani))
            p->outerWindow()->lower();
    } else {
        // The windows prepared for a refused separation are not left behind, hidden.
        for (Viewer *p : piani)
            ui::Forms::unload(p);
    }
    FineOperazione();
}

// --- Undo and display optimisation ---

void SalvaPerAnnulla()
{
    Viewer *v = FinestraAttiva();
    if (!v)
        return;
    v->Modificata = true;
    if (!MainDb::UndoImmagine)
        return;
    if (frmToolbar *palette = ui::Forms::loadedInstance<frmToolbar>())
        if (QToolButton *annulla = palette->Pulsante(9))
            annulla->setEnabled(true);
    v->copia().SetBitmap(v->immagine().Bitmap());
}

void AnnullaModifica()
{
    Viewer *v = FinestraAttiva();
    if (!v || !v->copia().HasBitmap())
        return;
    image::ImageControl &c = v->immagine();
    c.SetBitmap(v->copia().Bitmap());
    if (v->ZoomPercent > 1) {
        const double w = std::nearbyint(v->ZoomPercent * double(c.BitmapWidth()) / 100);
        const double h = std::nearbyint(v->ZoomPercent * double(c.BitmapHeight()) / 100);
        if (w > 32767 || h > 32767)
            return;
        v->ResetAllRects(std::max(1, int(w)), std::max(1, int(h)));
    }
    c.ForceRepaint();
}

void Ottimizza()
{
    Viewer *v = FinestraAttiva();
    if (!v)
        return;
    SalvaPerAnnulla();
    image::ImageControl &c = v->immagine();
    c.setPaintDither(1);
    c.setBitonalScaling(0);
    c.setPaintPalette(0);
    c.ForceRepaint();
}

} // namespace LEAD
