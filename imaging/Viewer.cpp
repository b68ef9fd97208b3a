/*
 * Runs a picture window from loading to unloading. InitTheForm reads the page's size and fits the
 * window to it without loading the page; caricaPagina loads the pixels and serves all three paging
 * methods. Normal, zoom, fit and stretch end in ResetAllRects, and ZoomPercent remembers the mode
 * so that Form_Resize can reapply fit and stretch. Lead1_Change recomputes the zoom factors that
 * the lens divides by. Mouse events on Lead1 go to the LEAD tools and, while MagnifyEnabled is
 * set, also move the lens.
 */
#include "imaging/Viewer.h"

#include "common/Errori.h"
#include "common/FinestreAperte.h"
#include "common/MainApi.h"
#include "imaging/DialoghiImmagine.h"
#include "imaging/LEAD.h"
#include "imaging/frmToolbar.h"
#include "platform/image/ImageControl.h"
#include "platform/image/ImageErrors.h"
#include "platform/image/ImageView.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QAction>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>

#include <cmath>
#include <exception>

namespace
{

using ui::toPixels;

// The outer window's frame: what the MDI sub-window adds around the form.
QSize cornice(QWidget *esterna, QWidget *interna)
{
    // A form without a wrapper is its own outer window, so there is no frame to add.
    if (esterna == interna)
        return {0, 0};
    if (esterna->isVisible())
        return esterna->size() - interna->size();
    // While the window is hidden its frame is estimated from the margins; showEvent repeats the
    // sizing later with the measured frame.
    QMargins m = esterna->contentsMargins();
    if (esterna->layout())
        m += esterna->layout()->contentsMargins();
    return {m.left() + m.right(), m.top() + m.bottom()};
}

// A display size: whole pixels, never below 1; 0 when it is beyond what a display rectangle holds
// (32767 pixels), so that the caller refuses it.
int latoVista(double v)
{
    // The limit is tested after rounding: 32767.4 becomes 32767 and passes, 32767.6 becomes 32768
    // and gives 0, while 0.3 rounds to 0 and is raised to 1.
    const double n = std::nearbyint(v);
    if (n > 32767)
        return 0;
    return n < 1 ? 1 : int(n);
}

} // namespace

Viewer::Viewer()
    : ui::Form(ui::FormKind::MdiChild), FinestraNumerata(FinestraNumerata::Tipo::Immagine)
{
    setRole(ui::FormRole::Picture);
    setCaption(QStringLiteral("Viewer"));
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(8.25);
    setFont(f);
    resize(toPixels(2520), toPixels(1860));
    // The window takes its page's size, however large the page.
    setAreaPlacement(ui::AreaPlacement::AsSized);
    auto vista = [this](const char *nome) {
        auto *v = new image::ImageView(this);
        v->setObjectName(QString::fromLatin1(nome));
        // The inner area holds the page at its own size: no frame around it.
        v->setFrameShape(QFrame::NoFrame);
        return v;
    };
    Lead1 = vista("Lead1");
    Lead1->setGeometry(rect());
    Lead2 = vista("Lead2");
    Lead2->setGeometry(0, toPixels(90), toPixels(1005), toPixels(945));
    Lead2->hide();
    Lead3 = vista("Lead3");
    Lead3->hide();
    // Failures come back as codes.
    for (image::ImageView *v : {Lead1, Lead2, Lead3})
        v->control()->setEnableMethodErrors(false);
    // Lead1 reports changes, progress and all three mouse events. Lead2 reports only pointer
    // movement, which resizes the lens, and nothing is connected for Lead3.
    image::ImageControl *c = Lead1->control();
    connect(c, &image::ImageControl::Change, this, &Viewer::Lead1_Change);
    connect(c, &image::ImageControl::ProgressStatus, this, &Viewer::LEAD1_ProgressStatus);
    connect(Lead1, &image::ImageView::MouseDown, this, &Viewer::LEAD1_MouseDown);
    connect(Lead1, &image::ImageView::MouseMove, this, &Viewer::LEAD1_MouseMove);
    connect(Lead1, &image::ImageView::MouseUp, this, &Viewer::LEAD1_MouseUp);
    connect(Lead2, &image::ImageView::MouseMove, this, &Viewer::Lead2_MouseMove);
}

image::ImageControl &Viewer::immagine() const
{
    return *Lead1->control();
}

image::ImageControl &Viewer::copia() const
{
    return *Lead2->control();
}

void Viewer::Form_Load()
{
    CurPagina = 1;
    // Paired with RimuoviFinestra in Form_Unload; the two calls must stay balanced.
    Generiche::AggiungiFinestra(this);
    ZoomPercent = 100;
    Modificata = false;
    ButtonKeyLf = 1;
    Lentefactor = 150;
    BrcColor = 0xFFFFFF;
    PointViewer = 1;
    ViewFactor = 1;
}

bool Viewer::StatoNormale() const
{
    const QWidget *w = outerWindow();
    return !w->isMinimized() && !w->isMaximized();
}

// Turns an inner size into an outer one. With a page 40 wide, a frame of 8 and a title bar needing
// 120, the outer width is 120 and the inner 112; disponiLead1 then centres the page at x = 36.
void Viewer::dimensionaInterno(int w, int h)
{
    QWidget *esterna = outerWindow();
    const QSize c = cornice(esterna, this);
    // Never narrower than the caption needs in the title bar: a narrower page sits in the middle.
    const int larghezza = std::max(w + c.width(), titleBarWidth());
    if (esterna != this)
        esterna->resize(larghezza, h + c.height());
    resize(larghezza - c.width(), h);
    // The request is kept only while the window is hidden. Clearing it otherwise stops a later
    // show from undoing a size the user has chosen since.
    voluta_ = esterna->isVisible() ? QSize() : QSize(w, h);
}

void Viewer::disponiLead1()
{
    QRect posto = rect();
    const image::ImageControl &c = immagine();
    // A page shown whole in a larger window stands in its middle.
    if (c.HasBitmap()) {
        // Rounded up so that a fractional last pixel is not cut off: a display width of 99.2 needs
        // 100 pixels.
        const QSize pagina(int(std::ceil(c.DstWidth())), int(std::ceil(c.DstHeight())));
        if (!pagina.isEmpty() && pagina.width() <= posto.width() &&
            pagina.height() <= posto.height())
            posto = QRect(QPoint((posto.width() - pagina.width()) / 2,
                                 (posto.height() - pagina.height()) / 2),
                          pagina);
    }
    // Lead1_Change comes here on every change of the control, so an unchanged geometry is left
    // alone.
    if (Lead1->geometry() != posto)
        Lead1->setGeometry(posto);
}

void Viewer::showEvent(QShowEvent *e)
{
    ui::Form::showEvent(e);
    // This runs once per request: the window is visible by now, so dimensionaInterno measures the
    // real frame and clears voluta_.
    if (voluta_.isValid() && outerWindow()->isVisible())
        dimensionaInterno(voluta_.width(), voluta_.height());
}

int Viewer::InitTheForm(const QString &title, const QString &file, int page, bool paintWhileLoad,
                        int pcdRes)
{
    // Failures leave by three ways. A code from GetFileInfo is reported and becomes ErrFailure, an
    // ImageError returns its own code, and any other standard exception returns ErrFailure.
    // Callers must treat every value except 0 as a window that is not ready.
    try {
        Filename.clear();
        image::ImageControl &c = immagine();
        // A negative resolution, the default, leaves the control's own setting as it is.
        if (pcdRes >= 0)
            c.setPCDRes(pcdRes);
        c.setEnableMethodErrors(false);
        if (!file.isEmpty()) {
            Filename = file;
            // The default page 0 and any negative page mean the first one.
            const int p = page < 2 ? 1 : page;
            if (const int code = c.GetFileInfo(Filename, p)) {
                ui::MsgBox(MainApi::Testo(271) + Filename + QLatin1Char(' ') +
                               QString::number(code) + QStringLiteral("', ") +
                               LEAD::TestoErroreLead(code) + QLatin1Char('.'),
                           ui::vbOKOnly, ui::ProductName);
                return image::ErrFailure;
            }
            Lead1->move(0, 0);
            // The sizes come from the GetFileInfo call above, so it has to succeed first. A
            // reported size of 0 is raised to 1 to keep the window from collapsing.
            dimensionaInterno(std::max(1, c.InfoWidth()), std::max(1, c.InfoHeight()));
        }
        c.setAutoScroll(true);
        // Automatic repainting goes off here; the next Form_Resize turns it on again when it ends.
        c.setAutoRepaint(false);
        c.setPaintWhileLoad(paintWhileLoad);
        setCaption(title);
        ZoomPercent = 100;
        c.setBitonalScaling(0);
        return 0;
    } catch (const image::ImageError &e) {
        Errori::Mostra(QStringLiteral("Error '") + QString::number(e.code()), e.code(),
                       ui::vbExclamation, ui::ProductName);
        return e.code();
    } catch (const std::exception &e) {
        Errori::Mostra(MainApi::Testo(266), Errori::Descrivi(e).numero, ui::vbExclamation,
                       ui::ProductName);
        return image::ErrFailure;
    }
}

void Viewer::Form_Activate()
{
    Generiche::AggiornaMenu(QStringLiteral("A"), this);
    image::ImageControl &c = immagine();
    if (!c.HasBitmap())
        return;
    // The display options are shared by the picture windows, so each window takes over the current
    // values when it is activated.
    c.setPaintDither(LEAD::OpzioniVisualizzazione[0]);
    c.setPaintPalette(LEAD::OpzioniVisualizzazione[1]);
    c.setBitonalScaling(LEAD::OpzioniVisualizzazione[2]);
    LEAD::ScriviBarraStato(*this);
}

// Keeps the factors in step with what is displayed: 200 image pixels shown in 50 give 0.25. The
// factors must stay above 0 because muoviLente divides by them, hence the tests on both sides of
// each ratio.
void Viewer::Lead1_Change()
{
    const image::ImageControl &c = immagine();
    // A source of 0 pixels gives a factor of 1.
    ZoomFactorX = c.DstWidth() > 0 && c.SrcWidth() > 0 ? float(c.DstWidth() / c.SrcWidth()) : 1;
    ZoomFactory = c.DstHeight() > 0 && c.SrcHeight() > 0 ? float(c.DstHeight() / c.SrcHeight()) : 1;
    disponiLead1();
    if (c.HasBitmap())
        LEAD::ScriviBarraStato(*this);
}

void Viewer::Form_Resize()
{
    // Repainting is held back until the new rectangles and the place of Lead1 are both settled, so
    // no half-finished layout is drawn.
    immagine().setAutoRepaint(false);
    // Only stretch (-1) and fit (0) depend on the window's size; a percentage keeps its
    // rectangles. This comes before disponiLead1, which reads the display size set here.
    if (ZoomPercent == -1)
        F_ViewStretch();
    else if (ZoomPercent == 0)
        F_ViewFit();
    disponiLead1();
    immagine().setAutoRepaint(true);
}

void Viewer::ResetAllRects(int larghezza, int altezza)
{
    image::ImageControl &c = immagine();
    // Background erasing is off while the four rectangles change one after another, and on again
    // once they agree. Each clip rectangle equals its full rectangle, so nothing of the image is
    // cut off.
    c.setBackErase(false);
    c.SetSrcRect(0, 0, c.BitmapWidth(), c.BitmapHeight());
    c.SetSrcClipRect(0, 0, c.BitmapWidth(), c.BitmapHeight());
    c.SetDstRect(0, 0, larghezza, altezza);
    c.SetDstClipRect(0, 0, larghezza, altezza);
    c.setBackErase(true);
}

void Viewer::F_ViewNormal()
{
    if (outerWindow()->isMinimized())
        return;
    const int w = latoVista(immagine().BitmapWidth()), h = latoVista(immagine().BitmapHeight());
    if (!w || !h)
        return;
    // Recorded only after both sides have passed latoVista, so a refused size leaves the previous
    // mode in force.
    ZoomPercent = 100;
    ResetAllRects(w, h);
}

void Viewer::F_ViewStretch()
{
    // Each side follows the window by itself, so the image's proportions are not kept.
    ResetAllRects(std::max(1, width()), std::max(1, height()));
    ZoomPercent = -1;
}

void Viewer::F_ViewFit()
{
    const double W = width(), H = height();
    const double w = std::max(1, immagine().BitmapWidth()),
                 h = std::max(1, immagine().BitmapHeight());
    if (W <= 0 || H <= 0)
        return;
    // Compares the proportions of image and window to find the side that limits the size. An 800 x
    // 400 image in a 400 x 300 window gives 800 >= 533, so the width rules and the result is 400 x
    // 200. A 300 x 600 image gives 300 < 800, so the height rules and the result is 150 x 300.
    if (w >= h * W / H)
        ResetAllRects(int(W), latoVista(h * W / w));
    else
        ResetAllRects(latoVista(w * H / h), int(H));
    ZoomPercent = 0;
}

void Viewer::F_ViewZoom()
{
    auto *dialogo = ui::Forms::create<GetValue>();
    // Fit and stretch are stored as 0 and -1, which are not percentages, so the dialog proposes
    // 100 for them.
    dialogo->InitTheForm(QStringLiteral("Zoom "), MainApi::Testo(658), 800, 1,
                         ZoomPercent > 0 ? ZoomPercent : 100, 10, 1, false);
    dialogo->Show(ui::vbModal);
    if (dialogo->UserResult()) {
        const int z = dialogo->GetAmount();
        // The product is taken in double, which keeps a large bitmap from overflowing int. At 150
        // percent, 333 pixels give 499.5 and then 500.
        const int w = latoVista(z * double(immagine().BitmapWidth()) / 100);
        const int h = latoVista(z * double(immagine().BitmapHeight()) / 100);
        // Both sides must be displayable: 800 percent of 5000 pixels is 40000, beyond the limit,
        // so the old zoom stays.
        if (w && h) {
            ZoomPercent = std::int16_t(z);
            ResetAllRects(w, h);
            immagine().ForceRepaint();
        }
    }
    ui::Forms::unload(dialogo);
}

void Viewer::F_ViewSnap()
{
    // A minimised or maximised window keeps its size. Otherwise only the window is sized here;
    // ZoomPercent stays, so in fit or stretch mode the resize recomputes the display.
    if (!StatoNormale())
        return;
    dimensionaInterno(std::max(1, immagine().BitmapWidth()),
                      std::max(1, immagine().BitmapHeight()));
}

bool Viewer::caricaPagina(int pagina)
{
    // No is the default button, so a hasty Enter keeps the changed page.
    if (Modificata &&
        ui::MsgBox(MainApi::Testo(681), ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2,
                   ui::ProductName) != ui::vbYes)
        return false;
    image::ImageControl &c = immagine();
    c.setEnableMethodErrors(false);
    const int code = c.Load(Filename, 0, pagina, 1);
    // Leaving here keeps CurPagina, the caption and Modificata as they were, and tells the paging
    // methods that no page change took place.
    if (code) {
        ui::MsgBox(QStringLiteral("Error '") + QString::number(code) + QStringLiteral("', ") +
                       LEAD::TestoErroreLead(code) + QLatin1Char('.'),
                   ui::vbOKOnly, ui::ProductName);
        return false;
    }
    // The undo copy belongs to the page it was taken from.
    if (MagnifyEnabled && LEAD::FinestraAttiva() == this)
        LEAD::PreparaLente();
    else if (!MagnifyEnabled)
        copia().SetBitmap(image::ImageBitmap());
    Modificata = false;
    c.ForceRepaint();
    F_ViewSnap();
    // The number changes only after a successful load, and before the caption that shows it is
    // built.
    CurPagina = std::int16_t(pagina);
    setCaption(Filename + QStringLiteral(" (") + QString::number(CurPagina) +
               QStringLiteral(" / ") + QString::number(MultiPage) + QLatin1Char(')'));
    return true;
}

// Pagina is also the answer to the caller: it comes back as the page really shown. With 5 pages, a
// request for 9 becomes 5; if that load is refused while page 2 is shown, it returns 2.
void Viewer::VaiAPagina(long &Pagina)
{
    if (Pagina < 1)
        Pagina = 1;
    if (Pagina > MultiPage)
        Pagina = MultiPage;
    // The page already shown is loaded again only when the control holds no bitmap.
    if (Pagina != CurPagina || !immagine().HasBitmap())
        if (!caricaPagina(int(Pagina)))
            Pagina = CurPagina;
}

void Viewer::AvanzaPagina()
{
    if (CurPagina + 1 > MultiPage || !caricaPagina(CurPagina + 1))
        return;
    // caricaPagina has already moved CurPagina, so the box receives the new number; after a
    // failure it is not touched.
    if (FinestraPrincipale *principale = finestraPrincipale())
        principale->ImpostaTestoPagina(QString::number(CurPagina));
}

void Viewer::IndietraPagina()
{
    if (CurPagina - 1 < 1 || !caricaPagina(CurPagina - 1))
        return;
    if (FinestraPrincipale *principale = finestraPrincipale())
        principale->ImpostaTestoPagina(QString::number(CurPagina));
}

void Viewer::keyPressEvent(QKeyEvent *e)
{
    // The key only raises a flag. LEAD1_ProgressStatus acts on it at the next progress report.
    if (e->key() == Qt::Key_Escape)
        escPremuto_ = true;
    ui::Form::keyPressEvent(e);
}

void Viewer::LEAD1_ProgressStatus(int percent)
{
    // A report of 0 percent marks a new command, so an Esc left over from an earlier one must not
    // stop it.
    if (percent == 0)
        escPremuto_ = false;
    LEAD::AvanzamentoBarraStato(percent);
    // Lets waiting events through, without which the Esc key would not be seen during the command.
    // Other handlers can run here too, which is why Form_QueryUnload checks OperazioneInCorso.
    ui::DoEvents();
    if (escPremuto_)
        immagine().setEnableProgressEvent(false);
}

void Viewer::LEAD1_MouseDown(int button, int, double x, double y)
{
    SetFocus();
    if (button == 1 && MagnifyEnabled) {
        // Stores the starting point of a lens drag in window pixels. Without it the first move
        // would shift the lens by the distance from the last drag's end.
        MoveX = std::int32_t(std::lround(x / ui::twips()));
        Movey = std::int32_t(std::lround(y / ui::twips()));
    }
    if (button == 1)
        immagine().setRubberBandVisible(false);
    LEAD::MouseGiu(button, x, y);
}

void Viewer::LEAD1_MouseMove(int button, int, double x, double y)
{
    // The value is tested as a bit mask here because several buttons can be held during a move.
    if ((button & 1) && MagnifyEnabled)
        muoviLente(x, y);
    LEAD::MouseMuovi(x, y, button);
}

void Viewer::muoviLente(double x, double y)
{
    // The lens follows the pointer in window pixels; its source follows in image pixels.
    const int px = int(std::lround(x / ui::twips())), py = int(std::lround(y / ui::twips()));
    // Compared after rounding, so movement below one pixel waits until it adds up to a whole one.
    if (px == MoveX && py == Movey)
        return;
    const int dx = px - MoveX, dy = py - Movey;
    Lead2->move(Lead2->x() + dx, Lead2->y() + dy);
    // Divides by the display scale to get image pixels: at a factor of 0.5, a drag of 10 window
    // pixels moves the source by 20.
    ImageLeft += dx / double(ZoomFactorX);
    ImageTop += dy / double(ZoomFactory);
    MoveX = px;
    Movey = py;
    const image::ImageControl &c = immagine();
    copia().SetSrcRect(ImageLeft - c.DstLeft(), ImageTop - c.DstTop(), ImageWidth, ImageHeight);
    copia().SetSrcClipRect(ImageLeft - c.DstLeft(), ImageTop - c.DstTop(), ImageWidth, ImageHeight);
}

void Viewer::LEAD1_MouseUp(int button, int, double x, double y)
{
    // The tools take the undo copy themselves, only when the release changes the image.
    if (MagnifyEnabled || LEAD::FinestraAttiva() != this)
        return;
    LEAD::MouseSu(button, x, y);
}

void Viewer::Lead2_MouseMove(int button, int, double x, double y)
{
    if ((button & 1) && MagnifyEnabled &&
        (float(x) != float(MOVEX2) || float(y) != float(MOVEY2))) {
        const double tx = ui::twips();
        const int w = int(std::lround(Lead2->width() + (x - MOVEX2) / tx));
        const int h = int(std::lround(Lead2->height() + (y - MOVEY2) / tx));
        // Both size tests come before any change, so a refused step leaves the lens, its source
        // and the last pointer position in agreement. The next move is then measured from the last
        // accepted position.
        if (w <= 10 || h <= 10)
            return;
        const int sw = int(std::lround(ImageWidth + (x - MOVEX2) / tx));
        const int sh = int(std::lround(ImageHeight + (y - MOVEY2) / tx));
        if (sw <= 10 || sh <= 10)
            return;
        Lead2->resize(w, h);
        ImageWidth = sw;
        ImageHeight = sh;
        copia().SetDstRect(0, 0, w, h);
        copia().SetDstClipRect(0, 0, w, h);
        copia().SetSrcRect(ImageLeft, ImageTop, ImageWidth, ImageHeight);
        copia().SetSrcClipRect(ImageLeft, ImageTop, ImageWidth, ImageHeight);
        Lead2->show();
        MOVEX2 = x;
        MOVEY2 = y;
    } else if ((button & 2) && MagnifyEnabled) {
        // The menu opens from a pointer move with the right button held, since movement is the
        // only event connected for Lead2.
        if (FinestraPrincipale *principale = finestraPrincipale())
            principale->PopupMenu(QStringLiteral("MnuPopUpMenu"));
    }
}

void Viewer::Form_QueryUnload(int &Cancel, int)
{
    // Closing is refused without a question while an operation runs, because the operation still
    // uses this window's image.
    if (LEAD::OperazioneInCorso) {
        Cancel = 1;
        return;
    }
    // Yes lets the window close and drops the changes; nothing is saved here.
    if (Modificata &&
        ui::MsgBox(MainApi::Testo(681), ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2,
                   ui::ProductName) == ui::vbNo)
        Cancel = 1;
}

void Viewer::Form_Unload(int &)
{
    // The tool palette serves the picture windows: it goes with the last one (this one is still
    // loaded while it unloads).
    if (ui::Forms::withRole(ui::FormRole::Picture).size() <= 1)
        ui::Forms::unload<frmToolbar>();
    Generiche::RimuoviFinestra(numero);
    Generiche::AggiornaMenu(QStringLiteral("D"), this);
    LEAD::PulisciBarraStato();
    // The window is hidden before the callback, so it does not stand in front of whatever the
    // callback shows. CurPagina tells the callback which page was last in view.
    if (DaAcquisizione && LEAD::RitornoAcquisizione) {
        Hide();
        LEAD::RitornoAcquisizione(CurPagina);
    }
}

void Viewer::ImpostaMenu(FinestraPrincipale &principale, const QString &Modo)
{
    principale.MostraMenu(QStringLiteral("PopUpDue"), false);
    if (Modo == QLatin1String("D")) {
        principale.MostraMenu(QStringLiteral("MnuImmagine"), false);
        principale.ControlliPagina(false);
        return;
    }
    principale.SpuntaMenu(QStringLiteral("MenuViewNormal"), ViewNormal);
    principale.SpuntaMenu(QStringLiteral("MenuViewSnap"), ViewSnap);
    principale.SpuntaMenu(QStringLiteral("MenuViewStretch"), ViewStretch);
    principale.SpuntaMenu(QStringLiteral("MenuViewZoom"), ViewZoom);
    principale.SpuntaMenu(QStringLiteral("MenuViewFit"), ViewFit);
    principale.MostraMenu(QStringLiteral("MnuImmagine"), true);
    // The page controls start hidden and come back below only when the active window has more than
    // one page.
    principale.ControlliPagina(false);

    // The tool palette and the page controls follow the image window the user works in.
    Viewer *attiva = LEAD::FinestraAttiva();
    QAction *barra = principale.Menu(QStringLiteral("MnuBarraStru"));
    if (attiva && barra && barra->isChecked()) {
        // Only a palette that is already loaded is brought up to date; none is created here.
        if (frmToolbar *palette = ui::Forms::loadedInstance<frmToolbar>()) {
            palette->PremiPulsante(attiva->ButtonKeyLf);
            palette->txtViewFactor->setText(QString::number(attiva->ViewFactor));
            frmToolbar::Colora(palette->Shape1, attiva->CrcColor);
            frmToolbar::Colora(palette->Shape2, attiva->BrcColor);
        }
        // Gives the keyboard back to the picture after the palette has been updated.
        attiva->SetFocus();
    }
    if (attiva && attiva->MultiPage > 1) {
        principale.ControlliPagina(true);
        principale.ImpostaTestoPagina(QString::number(attiva->CurPagina).trimmed());
    }
}
