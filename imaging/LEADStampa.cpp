// Printing the image of the active image window on one page of the program's printer, drawn from
// the top-left corner of the printable area: fitted to the area at the image's own proportions,
// at the printer's resolution, or at the custom size of the print dialog.
#include "access/Stampante.h"
#include "common/MainApi.h"
#include "common/StatoModuli.h"
#include "imaging/FrmStampa.h"
#include "imaging/LEAD.h"
#include "imaging/Viewer.h"
#include "platform/image/ImageControl.h"
#include "platform/image/ImageErrors.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <cmath>
#include <exception>

namespace LEAD
{

QString ModoStampa;

namespace
{

const bool registrato = StatoModuli::registra([] { ModoStampa.clear(); });

// Whether the printer prints at `dpi` dots an inch. A PDF file takes any resolution.
bool accetta(QPrinter &p, int dpi)
{
    if (p.outputFormat() == QPrinter::PdfFormat)
        return true;
    return p.supportedResolutions().contains(dpi);
}

// The highest resolution the printer takes in 75 to 600 by 75, else in 60 to 1440 by 60 (then
// `seconda`); 0 when it takes none.
int risoluzioneTrovata(QPrinter &p, bool &seconda)
{
    seconda = false;
    int trovata = 0;
    for (int q = 75; q <= 600; q += 75)
        if (accetta(p, q))
            trovata = q;
    if (trovata)
        return trovata;
    seconda = true;
    for (int q = 60; q <= 1440; q += 60)
        if (accetta(p, q))
            trovata = q;
    return trovata;
}

int pariPiuVicino(double v)
{
    return int(std::nearbyint(v));
}

void erroreStampa(const QString &descrizione)
{
    ui::MsgBox(QStringLiteral("Error: '") + descrizione, ui::vbOKOnly, ui::ProductName);
}

// How one attempt at printing ended.
enum class Esito {
    Disegnato, // the drawing was attempted (and told when it failed): the dialog closes
    Fermo,     // stopped before the printer was used, after its message: the dialog stays
    Stampante, // the printer could not be used: the user is offered another
};

} // namespace

void AreaStampabile(float &Larghezza, float &Altezza)
{
    const QPrinter &p = ui::printer();
    const float lungo = p.pageLayout().pageSize().id() == QPageSize::Legal ? 13.5f : 10.5f;
    if (p.pageLayout().orientation() == QPageLayout::Portrait) {
        Larghezza = 7.5f;
        Altezza = lungo;
    } else {
        Larghezza = lungo;
        Altezza = 7.5f;
    }
}

void MostraStampa()
{
    auto *dialogo = ui::Forms::create<FrmStampa>();
    dialogo->Show(ui::vbModal);
    if (ui::Forms::isLoaded(dialogo))
        ui::Forms::unload(dialogo);
}

namespace
{

Esito stampaUnaVolta(Viewer *v, FrmStampa *dialogo)
{
    QPrinter &p = ui::printer();
    if (!Generiche::StampanteScelta(p))
        return Esito::Stampante;
    bool seconda = false;
    const int trovata = risoluzioneTrovata(p, seconda);
    const int qualita = p.resolution();
    if (!p.isValid() || trovata == 0 || qualita <= 0)
        return Esito::Stampante;
    float larghezzaArea = 0, altezzaArea = 0;
    AreaStampabile(larghezzaArea, altezzaArea);
    const int dpi = qualita >= trovata ? trovata : (seconda ? 360 : 300);
    const image::ImageControl &c = v->immagine();
    const double W = c.BitmapWidth(), H = c.BitmapHeight();
    double w = 0, h = 0;
    if (ModoStampa == QLatin1String("RISOLUZIONE")) {
        const int f = std::max(1, pariPiuVicino(double(trovata) / qualita));
        w = W * f;
        h = H * f;
    } else if (ModoStampa == QLatin1String("ADATTA")) {
        // As large as the printable area allows, at the image's own proportions.
        const double scala = std::min(larghezzaArea * dpi / W, altezzaArea * dpi / H);
        w = std::min(std::floor(W * scala + 1e-9), double(larghezzaArea * dpi));
        h = std::min(std::floor(H * scala + 1e-9), double(altezzaArea * dpi));
    } else {
        double cmW = 0, cmH = 0;
        if (!dialogo || !FrmStampa::LeggiCentimetri(dialogo->frmStampalargh, cmW) ||
            !FrmStampa::LeggiCentimetri(dialogo->frmStampaalt, cmH) || cmW <= 0 || cmH <= 0 ||
            float(cmW / 2.54) >= larghezzaArea || float(cmH / 2.54) >= altezzaArea) {
            ui::MsgBox(MainApi::Testo(242), ui::vbOKOnly, ui::ProductName);
            return Esito::Fermo;
        }
        w = pariPiuVicino(cmW * dpi / 2.54);
        h = pariPiuVicino(cmH * dpi / 2.54);
    }
    if (w < 1 || h < 1) {
        erroreStampa(TestoErroreLead(image::ErrInvalidSize));
        return Esito::Fermo;
    }
    QPainter pittore;
    if (!pittore.begin(&p))
        return Esito::Stampante;
    int codice = 0;
    try {
        codice = v->immagine().Render(&pittore, 0, 0, w, h);
    } catch (const image::ImageError &e) {
        codice = e.code();
    } catch (const std::exception &) {
        codice = image::ErrFailure;
    }
    if (codice) {
        // A failed drawing abandons the job: nothing of it is printed.
        if (!p.abort()) {
            pittore.end();
            if (!p.outputFileName().isEmpty())
                QFile::remove(p.outputFileName());
        }
        ui::MsgBox(QStringLiteral("Error '") + QString::number(codice) + QStringLiteral(", ") +
                       TestoErroreLead(codice),
                   ui::vbOKOnly);
        return Esito::Disegnato;
    }
    return pittore.end() ? Esito::Disegnato : Esito::Stampante;
}

} // namespace

void StampaImmagine()
{
    Viewer *v = FinestraAttiva();
    FrmStampa *dialogo = nullptr;
    for (ui::FormBase *f : ui::Forms::loaded())
        if (auto *stampa = dynamic_cast<FrmStampa *>(f))
            dialogo = stampa;
    if (!v || !v->immagine().HasBitmap())
        return;
    // A printer that cannot be used is named (or said to be missing), and the print dialog is
    // offered: another printer, or a PDF file, is printed on at once.
    Esito esito = stampaUnaVolta(v, dialogo);
    while (esito == Esito::Stampante && Generiche::OffriStampante())
        esito = stampaUnaVolta(v, dialogo);
    if (esito != Esito::Disegnato)
        return;
    if (dialogo && ui::Forms::isLoaded(dialogo))
        ui::Forms::unload(dialogo);
}

} // namespace LEAD
