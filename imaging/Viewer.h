// Viewer: the image window, a child window of the main window, one per opened image. Lead1 shows
// and holds the page; Lead2, hidden, holds the one undo copy and is the magnifier lens while the
// lens is on; Lead3, hidden, is the scratch image of copy, cut and paste. The window sizes itself
// to the page, keeps its view mode (normal, zoom, fit, stretch) across resizes, pages through a
// multi-page file, writes the image fields of the main window's status bar, stops a running
// command on Esc, asks before a changed image is closed or paged away, and returns to the scan
// editor when that opened it.
#pragma once

#include "common/Comandi.h"
#include "common/FinestraNumerata.h"
#include "common/Menu.h"
#include "platform/ui/Forms.h"

#include <cstdint>

namespace image
{
class ImageControl;
class ImageView;
} // namespace image

class Viewer : public ui::Form, public FinestraNumerata, public StatoMenu, public ComandiPagina
{
    Q_OBJECT
public:
    Viewer();

    image::ImageView *Lead1 = nullptr;
    image::ImageView *Lead2 = nullptr;
    image::ImageView *Lead3 = nullptr;
    // The controls of the three views.
    image::ImageControl &immagine() const;
    image::ImageControl &copia() const;

    std::int16_t CurPagina = 1;             // page shown, from 1
    QString Filename;                       // the file shown, empty for an image without a file
    std::int16_t ZoomPercent = 100;         // 100 normal, 0 fit, -1 stretch, 1..800 zoom
    std::int16_t Lentefactor = 150;         // lens magnification in percent, 150..800
    bool DaAcquisizione = false;            // opened by the scan editor, shown again on closing
    std::uint32_t CrcColor = 0;             // pen and text colour (0x00BBGGRR)
    std::uint32_t BrcColor = 0xFFFFFF;      // background colour
    float ZoomFactorX = 1, ZoomFactory = 1; // display pixels per image pixel
    // The view entries' check marks on activation; opening the image menu sets them from the
    // zoom (LEAD::AggiornaMenuVista).
    bool ViewNormal = true, ViewZoom = false, ViewFit = false, ViewStretch = false,
         ViewSnap = false;
    std::int16_t ButtonKeyLf = 1; // palette button last chosen
    std::int16_t PointViewer = 1; // drawing tool, 1 the arrow
    std::int16_t ViewFactor = 1;  // pen width 1 to 99
    bool Modificata = false;      // changed since loaded or saved
    double ImageWidth = 0, ImageHeight = 0, ImageLeft = 0, ImageTop = 0; // lens source
    bool MagnifyEnabled = false;
    std::int32_t MoveX = 0, Movey = 0; // lens drag, last pointer position
    double MOVEX2 = 0, MOVEY2 = 0;     // lens resize, last pointer position
    std::int16_t MultiPage = 1;        // pages of the file
    std::int16_t Operazione = 0;       // 1 while a pasted image waits to be placed

    // Sets the window up for `file` (empty: a window without a file, caption only): reads the
    // page's information, sizes the window to it. 0 when ready; 20000 after reporting a file
    // whose information cannot be read; another failure is reported and returned (the opener
    // closes the window).
    int InitTheForm(const QString &title, const QString &file = QString(), int page = 0,
                    bool paintWhileLoad = false, int pcdRes = -1);

    // View modes.
    void F_ViewNormal();
    void F_ViewFit();
    void F_ViewStretch();
    void F_ViewSnap();
    // Asks the zoom percentage (1 to 800).
    void F_ViewZoom();
    // Lead1 shows the whole image in a display rectangle of `larghezza` x `altezza` pixels.
    void ResetAllRects(int larghezza, int altezza);

    // Paging. A changed page asks RS681 first (No stays); a page that fails to load is reported
    // and the window keeps its page. A page change drops the undo copy.
    void VaiAPagina(long &Pagina) override;
    void AvanzaPagina() override;
    void IndietraPagina() override;

    // "D" hides the image menu and the page controls; "A" or "V" shows the image menu, the view
    // check marks, the page controls for a file of more than one page (the box holding the page)
    // and brings the tool palette in line when it is open. PopUpDue is hidden.
    void ImpostaMenu(FinestraPrincipale &principale, const QString &Modo) override;

    // Whether the window is in its normal state (neither minimised nor maximised).
    bool StatoNormale() const;
    // Esc pressed during the running command.
    bool EscPremuto() const { return escPremuto_; }

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(int &Cancel, int UnloadMode) override;
    void Form_Unload(int &Cancel) override;
    void Form_Resize() override;
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void Lead1_Change();
    void LEAD1_ProgressStatus(int percent);
    void LEAD1_MouseDown(int button, int shift, double x, double y);
    void LEAD1_MouseMove(int button, int shift, double x, double y);
    void LEAD1_MouseUp(int button, int shift, double x, double y);
    void Lead2_MouseMove(int button, int shift, double x, double y);
    // The lens follows a left drag over the image.
    void muoviLente(double x, double y);
    // Loads page `pagina` after RS681 when the image changed; false when refused or failed.
    bool caricaPagina(int pagina);
    // Sizes the window so that its inner area is w x h pixels, keeping left and top; wider when
    // the caption needs it.
    void dimensionaInterno(int w, int h);
    // Places Lead1 in the inner area: the whole of it, or the page's place in its middle.
    void disponiLead1();
    bool escPremuto_ = false;
    // The inner size asked for while the window was hidden (its frame is known once shown).
    QSize voluta_;
};
