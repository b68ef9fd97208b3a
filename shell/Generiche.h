// Generiche procedures of the shell: the start-up settings loader and the maker's menu.
#pragma once

namespace Generiche
{

// The start-up settings loader: the program-wide options (Generiche::CaricaOpzioni), then the
// image options, the CD-volume options, the list of archives, the image status bar, the recent
// documents, the maker's menu, the mastering-phase reminder and the current archive's slot. Every
// step after the fixed tables is guarded on its own: a failing one is skipped.
void CaricaImpostazioni();

// Hides the main window's menu MnuMelvaris when the main window is loaded.
void NascondiMenuProduttore();

} // namespace Generiche
