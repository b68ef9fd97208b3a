/*
 * Connects the image windows with the main window: it opens files into viewers, keeps the status
 * bar and the image menu in step with the active viewer, and supplies thumbnails and icon numbers
 * for files. The status fields are looked up by object name at each use, and without a main window
 * those updates do nothing. A long operation is bracketed by InizioOperazione and FineOperazione,
 * with AvanzamentoBarraStato moving the gauge in between. ApriImmagine shows a viewer only after
 * its load succeeded and unloads it otherwise. The options shared by these functions are the
 * variables at the top.
 */
#include "imaging/LEAD.h"

#include "common/Errori.h"
#include "common/MainDbOpzioni.h"
#include "common/Menu.h"
#include "common/StatoModuli.h"
#include "imaging/DialoghiImmagine.h"
#include "imaging/Viewer.h"
#include "platform/image/ImageControl.h"
#include "platform/image/ImageErrors.h"
#include "platform/image/ImageView.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QAction>
#include <QBoxLayout>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <cmath>
#include <exception>

namespace LEAD
{

// Controls the status bar itself, the gauge and whether the image control sends progress events.
bool MostraBarraStato = false;
// When set, ApriImmagine asks for the load options before it opens the file.
bool OpzioniApertura = false;
// True from InizioOperazione to FineOperazione.
bool OperazioneInCorso = false;
bool SchermoAPalette = false;
int OpzioniVisualizzazione[3] = {0, 0, 0};
// Passed to the options window and then to the viewer's InitTheForm.
std::int16_t RisoluzionePCD = 0;
std::function<void(int)> RitornoAcquisizione;
QString FileScansione;
std::int16_t PagineScansione = 0;
std::int16_t ZoomScansione = 1;

namespace
{

// Puts the variables above back to their initial values. One added there needs a line here as
// well, or it would carry its value over the reset.
const bool registrato = StatoModuli::registra([] {
    MostraBarraStato = OpzioniApertura = OperazioneInCorso = SchermoAPalette = false;
    OpzioniVisualizzazione[0] = OpzioniVisualizzazione[1] = OpzioniVisualizzazione[2] = 0;
    RisoluzionePCD = 0;
    RitornoAcquisizione = nullptr;
    FileScansione.clear();
    PagineScansione = 0;
    ZoomScansione = 1;
});

// A field of the main window's image status bar, nullptr without the main window.
template <class T = QLabel> T *campo(const char *nome)
{
    // findChild matches both the name and the type, so a renamed widget or one of another class
    // gives nullptr and its updates stop without an error.
    ui::MdiForm *main = ui::Forms::mainForm();
    return main ? main->findChild<T *>(QString::fromLatin1(nome)) : nullptr;
}

void scrivi(const char *nome, const QString &testo)
{
    if (QLabel *l = campo(nome))
        l->setText(testo);
}

// The progress gauge, made once in the status bar beside the file name (which it replaces
// during an operation).
QFrame *gauge()
{
    // Looking it up by name first is what keeps the gauge from being made twice.
    if (auto *g = campo<QFrame>("StatGauge"))
        return g;
    auto *barra = campo<QWidget>("BarraStato");
    auto *riga = barra ? qobject_cast<QBoxLayout *>(barra->layout()) : nullptr;
    // Without the bar, or with a layout that is not a box layout, there is no place for the gauge;
    // callers must accept nullptr.
    if (!riga)
        return nullptr;
    auto *g = new QFrame(barra);
    g->setObjectName(QStringLiteral("StatGauge"));
    g->setFrameShape(QFrame::Panel);
    g->setFrameShadow(QFrame::Sunken);
    // The fill is in no layout: its width is the progress, set by hand in AvanzamentoBarraStato,
    // which finds it by this name.
    auto *fill = new QFrame(g);
    fill->setObjectName(QStringLiteral("StatGaugeFill"));
    fill->setAutoFillBackground(true);
    QPalette p = fill->palette();
    p.setColor(QPalette::Window, QColor(0, 0, 128));
    fill->setPalette(p);
    riga->insertWidget(0, g, 4);
    g->hide();
    return g;
}

void mostraGauge(bool mostra)
{
    if (QLabel *nome = campo("StatFileName"))
        nome->setVisible(!mostra);
    if (QFrame *g = gauge())
        g->setVisible(mostra);
}

QString dimensioni(int w, int h)
{
    return QString::number(w) + QLatin1Char('x') + QString::number(h);
}

} // namespace

Viewer *FinestraAttiva()
{
    ui::MdiForm *main = ui::Forms::mainForm();
    // The cast gives nullptr when the active form is not an image window, so callers must test the
    // result.
    return main ? dynamic_cast<Viewer *>(main->ActiveForm()) : nullptr;
}

// --- Set-up and frame ---

void InizializzaLead()
{
    scrivi("StatFileName", QString());
    if (QLabel *nome = campo("StatFileName"))
        nome->setVisible(true);
    // This call also creates the gauge if the status bar is ready and has none yet.
    if (QFrame *g = gauge()) {
        g->hide();
        if (auto *fill = g->findChild<QFrame *>(QStringLiteral("StatGaugeFill")))
            fill->setGeometry(0, 0, 0, g->height());
    }
    for (const char *n : {"StatWidthHeight", "StatBPP", "StatZoom", "StatSize"})
        scrivi(n, QString());
    OperazioneInCorso = false;
    OpzioniVisualizzazione[0] = OpzioniVisualizzazione[1] = OpzioniVisualizzazione[2] = 0;
    const QScreen *schermo = QGuiApplication::primaryScreen();
    // At 8 bits or fewer a screen has at most 256 colours; with no screen the flag is false.
    SchermoAPalette = schermo && schermo->depth() <= 8;
}

QString TestoErroreLead(long long Codice)
{
    return image::errorText(Codice);
}

QString MessaggioErrore(int Codice)
{
    return QStringLiteral("Error '") + QString::number(Codice) + QStringLiteral("', ") +
           TestoErroreLead(Codice) + QLatin1Char('.');
}

void AbilitaMenuImmagine(bool Abilitato)
{
    if (FinestraPrincipale *principale = finestraPrincipale())
        principale->AbilitaMenu(QStringLiteral("MnuImmagine"), Abilitato);
}

// Every call needs a matching FineOperazione, or the hourglass and the disabled image menu would
// remain.
void InizioOperazione()
{
    Viewer *v = FinestraAttiva();
    if (ui::MdiForm *main = ui::Forms::mainForm())
        main->setMousePointer(ui::vbHourglass);
    // Progress events are requested only when the status bar is there to show them.
    if (v)
        v->immagine().setEnableProgressEvent(MostraBarraStato);
    AbilitaMenuImmagine(false);
    OperazioneInCorso = true;
    if (!MostraBarraStato)
        return;
    mostraGauge(true);
    AvanzamentoBarraStato(0);
    scrivi("StatWidthHeight", QStringLiteral("Press 'Esc' To Stop"));
    // repaint draws at once; a normal update would wait for the event loop, which the operation
    // may keep busy.
    if (QLabel *l = campo("StatWidthHeight"))
        l->repaint();
}

void FineOperazione()
{
    // The cursor, menu, flag and gauge are restored before the viewer is looked up, so they
    // recover even if no image window is active any more.
    if (ui::MdiForm *main = ui::Forms::mainForm())
        main->setMousePointer(ui::vbDefault);
    AbilitaMenuImmagine(true);
    OperazioneInCorso = false;
    mostraGauge(false);
    Viewer *v = FinestraAttiva();
    if (!v)
        return;
    // Puts the image size back in the field that carried the Esc hint.
    scrivi("StatWidthHeight",
           dimensioni(v->immagine().BitmapWidth(), v->immagine().BitmapHeight()));
    if (QLabel *l = campo("StatWidthHeight"))
        l->repaint();
    v->SetFocus();
}

void AvanzamentoBarraStato(int Percento)
{
    // Multiplying before dividing matters with integers: a 200 pixel gauge at 33 percent gets 66
    // pixels, whereas 33 / 100 would be 0. Values outside 0 to 100 are clamped, so the fill stays
    // within the gauge.
    if (QFrame *g = gauge())
        if (auto *fill = g->findChild<QFrame *>(QStringLiteral("StatGaugeFill")))
            fill->setGeometry(0, 0, g->width() * std::clamp(Percento, 0, 100) / 100, g->height());
}

void AggiornaBarraStato()
{
    FinestraPrincipale *principale = finestraPrincipale();
    if (!principale)
        return;
    principale->MostraBarraStato(MostraBarraStato);
    principale->AbilitaMenu(QStringLiteral("MnuImmagineUndo"), MainDb::UndoImmagine);
}

void ScriviBarraStato(Viewer &Finestra)
{
    const image::ImageControl &c = Finestra.immagine();
    const int w = c.BitmapWidth(), h = c.BitmapHeight(), b = c.BitmapBits();
    scrivi("StatFileName", Finestra.Caption());
    scrivi("StatWidthHeight", dimensioni(w, h));
    scrivi("StatBPP", QString::number(b) + QStringLiteral(" BPP"));
    // 0 and -1 stand for the fit and stretch views (see AggiornaMenuVista) and are no percentages
    // to display.
    if (Finestra.ZoomPercent != 0 && Finestra.ZoomPercent != -1)
        scrivi("StatZoom", QString::number(Finestra.ZoomPercent) + QLatin1Char('%'));
    // Not rounded: a 1-bit image whose pixels are no multiple of 8 shows a fraction.
    scrivi("StatSize", QString::number(double(w) * h * b / 8, 'g', 15) + QStringLiteral(" bytes"));
}

void PulisciBarraStato()
{
    for (const char *n : {"StatFileName", "StatWidthHeight", "StatBPP", "StatZoom", "StatSize"})
        scrivi(n, QString());
}

void AggiornaMenuVista()
{
    FinestraPrincipale *principale = finestraPrincipale();
    Viewer *v = FinestraAttiva();
    if (!principale || !v)
        return;
    // The first four conditions exclude each other and cover every value, so exactly one of those
    // entries is ticked: 75, for instance, ticks the zoom entry.
    const int z = v->ZoomPercent;
    principale->SpuntaMenu(QStringLiteral("MenuViewNormal"), z == 100);
    principale->SpuntaMenu(QStringLiteral("MenuViewFit"), z == 0);
    principale->SpuntaMenu(QStringLiteral("MenuViewStretch"), z == -1);
    principale->SpuntaMenu(QStringLiteral("MenuViewZoom"), z != 100 && z != 0 && z != -1);
    principale->SpuntaMenu(QStringLiteral("MenuViewSnap"), false);
}

void MenuImmagineAperto()
{
    FinestraPrincipale *principale = finestraPrincipale();
    Viewer *v = FinestraAttiva();
    if (!principale || !v)
        return;
    principale->AbilitaMenu(QStringLiteral("MenuViewSnap"), v->StatoNormale());
    AggiornaMenuVista();
}

// --- Opening ---

namespace
{

int carica(Viewer &v, const QString &File, int bits, int Pagina)
{
    // Held by pointer because the cursor can be set only if there is a main window. It is released
    // on return, after the load.
    std::unique_ptr<ui::WaitCursor> attesa;
    if (ui::MdiForm *main = ui::Forms::mainForm())
        attesa = std::make_unique<ui::WaitCursor>(*main);
    return v.immagine().Load(File, bits, Pagina, 1);
}

void mostra(Viewer &v)
{
    std::unique_ptr<ui::WaitCursor> attesa;
    if (ui::MdiForm *main = ui::Forms::mainForm())
        attesa = std::make_unique<ui::WaitCursor>(*main);
    v.Show();
}

} // namespace

// Creates the viewer first, since the information, the load and the errors all go through it.
// OpzioniApertura then chooses between loading directly and asking for the options first; on both
// roads a nonzero code unloads the viewer before it is shown.
void ApriImmagine(const QString &Titolo, const QString &File, int Pagine, long &Pagina)
{
    // Page 0 means the first page. Pagina is a reference, so the caller sees the 1 too.
    if (Pagina == 0)
        Pagina = 1;
    auto *v = ui::Forms::create<Viewer>();
    v->Move(0, 0);
    v->MultiPage = std::int16_t(Pagine);
    v->CurPagina = std::int16_t(Pagina);
    // Failures are to come back as return codes, which the code below tests.
    v->immagine().setEnableMethodErrors(false);
    v->immagine().setEnableProgressEvent(MostraBarraStato);
    int r = 0;
    if (!OpzioniApertura) {
        // A nonzero code from here skips the load and gets no message in this function; only a
        // failed load is reported below.
        r = v->InitTheForm(Titolo, File, int(Pagina), false);
        if (r == 0) {
            r = carica(*v, File, 0, int(Pagina));
            // A file whose information reads but whose load fails is reported here as on the
            // options road.
            if (r)
                Errori::Mostra(MessaggioErrore(r), r, ui::vbOKOnly);
            else
                v->immagine().ForceRepaint();
        }
        if (r) {
            ui::Forms::unload(v);
            return;
        }
        mostra(*v);
        return;
    }
    auto *opzioni = ui::Forms::instance<OpenOpts>();
    opzioni->InitTheForm(File, false);
    opzioni->Show(ui::vbModal);
    bool confermato = false, disegna = false, timbro = false;
    std::int16_t bits = 0, pagina = 0;
    // The answers are fetched after the modal Show has returned, so the options window must still
    // exist at this point.
    opzioni->GetOptions(confermato, disegna, bits, pagina, timbro, RisoluzionePCD);
    if (!confermato) {
        ui::Forms::unload(v);
        return;
    }
    r = v->InitTheForm(Titolo, File, int(Pagina), disegna, RisoluzionePCD);
    if (r == 0) {
        r = carica(*v, File, bits, int(Pagina));
        if (r)
            Errori::Mostra(MessaggioErrore(r), r, ui::vbOKOnly);
        else if (SchermoAPalette || v->immagine().BitmapBits() <= 8)
            v->immagine().ForceRepaint();
    }
    if (r) {
        ui::Forms::unload(v);
        return;
    }
    v->immagine().ForceRepaint();
    mostra(*v);
    ui::Forms::unload(opzioni);
}

bool NumeroPagine(const QString &File, int &Pagine)
{
    // suffix gives what follows the last dot, and upper case makes the comparison independent of
    // how the name is written.
    const QString estensione = QFileInfo(File.trimmed()).suffix().toUpper();
    // These types are turned down by extension alone, without reading the file. On every false
    // result Pagine keeps the caller's value.
    if (estensione == QLatin1String("WPW") || estensione == QLatin1String("WPD") ||
        estensione == QLatin1String("PDF") || estensione == QLatin1String("GIF"))
        return false;
    try {
        // A temporary control reads the information, so no open viewer is touched.
        image::ImageControl c;
        c.setEnableMethodErrors(false);
        if (c.GetFileInfo(File, 32000) != 0)
            return false;
        Pagine = c.InfoPage();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void CaricaMiniatura(const QString &File, image::ImageView *Controllo, std::int32_t TieniSinistra,
                     std::int32_t TieniAlto, std::int32_t Lato)
{
    image::ImageControl &c = *Controllo->control();
    // An empty name clears the picture and leaves the control's visibility and position alone.
    if (File.trimmed().isEmpty()) {
        c.SetBitmap(image::ImageBitmap());
        return;
    }
    std::unique_ptr<ui::WaitCursor> attesa;
    if (ui::MdiForm *main = ui::Forms::mainForm())
        attesa = std::make_unique<ui::WaitCursor>(*main);
    // Hidden while it is loaded, resized and moved, so the intermediate states do not show. It
    // also stays hidden when the file cannot be read.
    Controllo->setVisible(false);
    // The caller's setting is kept and put back on each way out from here.
    const bool errori = c.EnableMethodErrors();
    c.setEnableMethodErrors(false);
    // The size test must come before the division below.
    if (c.GetFileInfo(File, 32000) != 0 || c.InfoHeight() <= 0 || c.InfoWidth() <= 0) {
        c.setEnableMethodErrors(errori);
        return;
    }
    const double x = double(c.InfoWidth()) / c.InfoHeight();
    // No side below one pixel: a strip still gives a thumbnail.
    int w = Lato, h = Lato;
    // The longer side takes Lato and the other follows the proportions: with Lato 100, an image of
    // 400 x 200 becomes 100 x 50. One of 10 x 5000 would round to a width of 0 and gets 1 instead.
    if (x >= 1)
        h = std::max(1, int(std::nearbyint(Lato / x)));
    else
        w = std::max(1, int(std::nearbyint(x * Lato)));
    c.Load(File, 0, 1, 1);
    Controllo->resize(Lato + 1, Lato + 1);
    c.Size(w, h, 0);
    // Zero asks for centring, any other value keeps the coordinate. With Lato 100 and a height of
    // 50 the top becomes (101 - 50) / 2 = 25; the left side below uses 15 instead of 1, so a width
    // of 50 gives 32.
    if (TieniAlto == 0)
        Controllo->move(Controllo->x(), int((Lato + 1 - h) / 2));
    if (TieniSinistra == 0)
        Controllo->move(int((Lato + 15 - w) / 2), Controllo->y());
    c.setEnableMethodErrors(errori);
    c.ForceRepaint();
    Controllo->setVisible(true);
    Controllo->raise();
}

std::int16_t IndiceIcona(const QString &Provenienza, const QString &Nome)
{
    const QString n = Nome.trimmed().toUpper();
    auto fine = [&n](std::initializer_list<const char *> finali) {
        // Compares the last letters of the name and not its extension, so a name without a dot can
        // match too. The endings must be in upper case, as n is.
        for (const char *f : finali)
            if (n.endsWith(QLatin1String(f)))
                return true;
        return false;
    };
    auto tra = [&Provenienza](const char *a, const char *b) {
        return Provenienza == QLatin1String(a) || Provenienza == QLatin1String(b);
    };
    // Stays 4 for a source that none of the branches below knows.
    std::int16_t icona = 4;
    if (tra("SCANN", "LSCAN"))
        icona = fine({"DCX"}) ? 4 : 1;
    else if (tra("PRAXO", "LPRAX"))
        icona = fine({"TPL"}) ? 20 : 8;
    else if (tra("ESTER", "LESTE")) {
        const struct {
            std::initializer_list<const char *> finali;
            std::int16_t icona;
        } righe[] = {
            {{"DOC", "WRI"}, 6},   {{"XLS", "XL"}, 2}, {{"TXT"}, 5},
            {{"HTM", "HTML"}, 13}, {{"PDF"}, 14},      {{"EXE", "COM"}, 15},
            {{"MID"}, 16},         {{"WAV"}, 17},      {{"AVI", "MPG", "MPE", "MPA", "M1V"}, 18},
            {{"MOV", "QT"}, 19}};
        // Stays 3 when no row matches; otherwise the first matching row decides.
        icona = 3;
        for (const auto &r : righe)
            if (fine(r.finali)) {
                icona = r.icona;
                break;
            }
    }
    // Applies to every source starting with L, after the choice above: a PDF gives 14 from ESTER
    // and 34 from LESTE.
    if (Provenienza.startsWith(QLatin1Char('L')))
        icona += 20;
    return icona;
}

} // namespace LEAD
