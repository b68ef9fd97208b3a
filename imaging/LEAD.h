// LEAD: the image module's flags that the settings loader sets and the status-bar switch.
#pragma once

#include <QString>

class QWidget;

namespace LEAD
{

extern bool MostraBarraStato; // show the main window's image status bar (Opzioni\BarraStato)
extern bool OpzioniApertura;  // ask the image open options before loading (Opzioni\LoadImage)

// Shows or hides the main window's image status bar BarraStato by MostraBarraStato and enables
// its image-undo menu entry MnuImmagineUndo by MainDb::UndoImmagine; nothing when the main
// window is not loaded. (The image operations come with the image windows.)
void AggiornaBarraStato();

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

// --- The image commands that the main window starts. The image windows' own issue builds them;
// until then the stand-ins in LEADSegnaposto.cpp do nothing.

// True for a quick single-file scan, false for a multi-page scan (read by AcquisisciInDcx).
extern bool ScansioneSingola;
// Chooses the multi-page file to scan into and opens the multi-page scan editor.
void AcquisisciInDcx();
// Saves the image of the active image window.
void SalvaImmagine();
// Copies (Taglia false) or cuts the selected rectangle of the active image to the clipboard.
void CopiaTaglia(bool Taglia);
// Pastes the clipboard image into the active image window.
void Incolla();
// Dithering on, bitonal scaling and palette display off on the active image.
void Ottimizza();
// Shows the image print dialog of the active image window, which prints its image.
void MostraStampa();

} // namespace LEAD
