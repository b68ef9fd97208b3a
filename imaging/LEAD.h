// LEAD: the image module. The state that every image window shares, the frame that each image
// command runs in, opening images, page counts, thumbnails and icons for the other subsystems,
// the magnifier lens, the image commands of the main window's image menu and one level of undo.
// Everything acts on the main window's active child window, and only when that is an image
// window (Viewer): with any other window active the commands do nothing.
#pragma once

#include "common/Strada.h"

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;
class Viewer;

namespace ui
{
class CommonDialog;
}

namespace image
{
class ImageView;
struct ImageBitmap;
} // namespace image

namespace LEAD
{

extern bool MostraBarraStato;  // show the main window's image status bar (Opzioni\BarraStato)
extern bool OpzioniApertura;   // ask the image open options before loading (Opzioni\LoadImage)
extern bool OperazioneInCorso; // an image command runs (the image window refuses to close)
extern bool SchermoAPalette;   // the screen shows 256 colours or fewer
// The three display options of the image windows: dithering, palette, bitonal scaling.
extern int OpzioniVisualizzazione[3];
// The Photo CD resolution that the open options returned last.
extern std::int16_t RisoluzionePCD;

// The image window active in the main window, nullptr when the active child is another window.
Viewer *FinestraAttiva();

// --- Set-up and the frame of a command ---

// Runs at each archive opening: clears the image fields of the status bar, resets the module's
// run-time state and probes the screen's colour depth. The settings are kept.
void InizializzaLead();
// The fixed English text of an error code of the imaging control; empty for a code not listed.
QString TestoErroreLead(long long Codice);
// The message of a failure of the imaging control, "Error '<code>', <text>.", which the windows
// show through Errori::Mostra with the code under the product name.
QString MessaggioErrore(int Codice);
// Before a command: hourglass, progress events by MostraBarraStato, image menu disabled, the
// running flag, and with the status bar on the gauge and the stop hint.
void InizioOperazione();
// After a command, on every way out: pointer, image menu, flag, gauge hidden, the image size in
// StatWidthHeight, the focus back to the image window.
void FineOperazione();
void AbilitaMenuImmagine(bool Abilitato);
// Shows or hides the main window's image status bar by MostraBarraStato and enables its
// image-undo entry MnuImmagineUndo by MainDb::UndoImmagine.
void AggiornaBarraStato();
// The view entry that matches the active image window's zoom carries the check mark.
void AggiornaMenuVista();
// Opening the image menu: MenuViewSnap only for a window in its normal state, the view checks.
void MenuImmagineAperto();
// The image status-bar fields from an image window (its caption, size, depth, zoom, bytes).
void ScriviBarraStato(Viewer &Finestra);
// Empties the image fields of the status bar.
void PulisciBarraStato();
// Widens the gauge's fill to `Percento` of the gauge.
void AvanzamentoBarraStato(int Percento);

// --- Opening, page counts, thumbnails, icons ---

// Opens page `Pagina` (0 is 1, written back) of `File` in a new image window with the caption
// `Titolo`; `Pagine` is the file's page count (0 when unknown). With OpzioniApertura the open
// options come first. Every failure is reported and leaves no window open.
void ApriImmagine(const QString &Titolo, const QString &File, int Pagine, long &Pagina);
// Whether the imaging control reads `File`, with its pages in `Pagine`; GIF, PDF, WPD and WPW
// files (by their own extension, any case) answer false. Never reports.
bool NumeroPagine(const QString &File, int &Pagine);
// The first page of `File` scaled to fit a square of `Lato` pixels in `Controllo`; with a keep
// flag 0 the control's left or top is computed to centre the image. An empty name clears it.
void CaricaMiniatura(const QString &File, image::ImageView *Controllo, std::int32_t TieniSinistra,
                     std::int32_t TieniAlto, std::int32_t Lato);
// The icon (1 to 40) of a document by its provenance code and file name.
std::int16_t IndiceIcona(const QString &Provenienza, const QString &Nome);

// The scan editor's return: when set, closing an image window that the scan editor opened
// (DaAcquisizione) calls it with the page that the window showed.
extern std::function<void(int Pagina)> RitornoAcquisizione;

// The multi-page scan editor's file, its page count and its reduction (1 to 4).
extern QString FileScansione;
extern std::int16_t PagineScansione;
extern std::int16_t ZoomScansione;

// --- The magnifier lens ---

// The lens of the active image window on or off; without a state it toggles by the check mark
// of MnuLente.
void AttivaLente();
void AttivaLente(bool Stato);
// Copies the image into the lens and sets its rectangles.
void PreparaLente();
// Asks the lens factor (150 to 800) and switches the lens on again with it.
void FattoreZoom();

// --- Image commands (Immagine menu). The visible entries switch the lens off first ---

void Capovolgi(); // flip
void Rovescia();  // horizontal flip
void Raddrizza(); // deskew
void Ruota90();
void Ruota180();
void Ruota270();
void RuotaLibero();
void Inclina();
void Ridimensiona();
void ScalaDiGrigi();
void Risoluzione();
void Negativo();
void Luminosita();
void Contrasto();
void Tonalita();
void Saturazione();
void StiraIntensita();
void Gamma();
void RilevaIntensita();
void Riempi();
// Colour separation: 0 RGB, 1 CMYK, 2 HSV, 3 HLS, 4 CMY; one new image window per plane.
void SeparaColori(int Modo);

// --- Undo and display optimisation ---

// Marks the active image window changed and, with image undo on, keeps a copy of its image.
void SalvaPerAnnulla();
// Puts the copy back (nothing without one).
void AnnullaModifica();
// Dithering on, bitonal scaling and palette display off on the active image.
void Ottimizza();

// --- The scanner source of the main window's hidden imaging control (LEADScanner.cpp) ---

// The scanner source chosen last (its device name, setting Scanner\Sorgente); empty for the
// first one present.
QString SorgenteScanner();
// Whether the chosen scanner source answers (the main window shows the arrow with the hourglass
// meanwhile).
bool VerificaTwain();
// Shows the scanner source selection, owned by `Proprietario`: 0 when a source was chosen (it is
// kept as SorgenteScanner), 20090 when the user cancelled, another scanner error number on
// failure (20082: no source at all).
int SelezionaSorgente(QWidget *Proprietario);

// --- Drawing and text tools (LEADStrumenti.cpp) ---
//
// The image window hands every press, move and release of its Lead1 here; the tool is the
// window's PointViewer. Positions arrive in twips inside Lead1 and are kept in 32 bits.

// The press point and the latest drag position, in the control's pixels.
extern std::int32_t PuntoInizialeX, PuntoInizialeY, PuntoFinaleX, PuntoFinaleY;
// The shape's corners: zoomed image pixels from the press, image pixels once released.
extern std::int32_t InizioFiguraX, InizioFiguraY, FineFiguraX, FineFiguraY;
// A press with a drawing or the text tool began a shape; no preview outline drawn yet.
extern bool FiguraIniziata, PrimoMovimento;
// The text tool: font face, cell height in image pixels, bold, italic and the text.
extern QString FontAnnotazione;
extern std::int16_t DimensioneAnnotazione;
extern bool GrassettoAnnotazione, CorsivoAnnotazione;
extern QString TestoAnnotazione;

void MouseGiu(int Button, double X, double Y);
void MouseMuovi(double X, double Y, int Button);
void MouseSu(int Button, double X, double Y);
// The text font from the text window's font dialog (size in points times 1.5).
void ImpostaCarattere();
// Writes TestoAnnotazione at the shape's start in the active image.
void DisegnaTesto();
// The font dialog of the text tool: what it was last confirmed with.
ui::CommonDialog &DialogoCarattere();

// --- Clipboard (LEADStrumenti.cpp) ---

// Copies (Taglia false) or cuts the selection, or the whole image without one, of the active
// image window to the desktop clipboard. A cut keeps the undo copy first and fills the rectangle
// with the window's background colour. A failure is reported and leaves the image as it was.
void CopiaTaglia(bool Taglia);
// Takes the clipboard's image into Lead3; the next left click in the window places it.
void Incolla();

// --- Saving (LEADSalva.cpp) ---

// Saves the image of the active image window under its own file name: in place for a file that
// exists, through the save options for one that is gone, and for a page of a multi-page file by
// rebuilding the whole file in its own format into a new file that replaces the old one by a
// rename. True only when the image was written; the window stays changed otherwise.
bool SalvaImmagine();
// Rebuilds the multi-page `File` with page `Pagina` (from 1) replaced by `Immagine`: every page in
// its own format and depth, into a new file beside it that replaces it by a rename once it holds
// every page. 0, or the imaging control's error code with the file untouched.
int RicostruisciPagina(const QString &File, int Pagina, const image::ImageBitmap &Immagine);
// Each step of the rebuild of a multi-page file ("leggi", "carica" and "salva" a page,
// "verifica", "scrivi") first asks this, when it is set, with its page: a code other than 0 makes
// that step fail. The program leaves it empty; tests make a step fail through it.
extern std::function<int(const QString &Passo, int Pagina)> PassoRicostruzione;

// --- Printing (LEADStampa.cpp) ---

// The print mode that the print dialog hands to StampaImmagine: "ADATTA", "RISOLUZIONE" or
// "CUSTOM".
extern QString ModoStampa;
// The printable area of the program's printer in inches: 7.5 by 10.5 (13.5 on legal paper),
// across and down by its orientation.
void AreaStampabile(float &Larghezza, float &Altezza);
// Shows the print dialog of the active image window (FrmStampa), modal.
void MostraStampa();
// Prints the active window's image on the program's printer by ModoStampa; closes FrmStampa
// after a drawing was attempted.
void StampaImmagine();

// --- The multi-page scan target (LEADScansione.cpp) ---

// True for a quick single-file scan, false for a multi-page scan (read by AcquisisciInDcx and
// by the scan editor).
extern bool ScansioneSingola;
// Chooses the file to scan into (FileScansione) and opens the multi-page scan editor on it.
void AcquisisciInDcx();

// The roads out of imaging (common/Strada.h), installed by the shell: the scan editor (intake's
// frmMultiScan), which it loads, sets its GiaEsist when asked to (`Imposta`), and shows modal.
struct Strade {
    Strada<void(bool Imposta, bool GiaEsist)> EditorScansione{
        QStringLiteral("LEAD::EditorScansione")};
};
Strade &strade();

} // namespace LEAD
