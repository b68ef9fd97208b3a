// LEAD: the image module's flags that the settings loader sets and the status-bar switch.
#pragma once

namespace LEAD
{

extern bool MostraBarraStato; // show the main window's image status bar (Opzioni\BarraStato)
extern bool OpzioniApertura;  // ask the image open options before loading (Opzioni\LoadImage)

// Shows or hides the main window's image status bar BarraStato by MostraBarraStato and enables
// its image-undo menu entry MnuImmagineUndo by MainDb::UndoImmagine; nothing when the main
// window is not loaded. (The image operations come with the image windows.)
void AggiornaBarraStato();

} // namespace LEAD
