// Generiche: the program-wide part of the settings loader.
#pragma once

namespace Generiche
{

// Reads the program-wide settings: the regional date format, the language (the desktop's at a
// first start; stored back) with Qt's own texts in it, the result-field model, the word
// separators, the archive and work folders, the file types, the general and thumbnail options of
// section Opzioni, the installation values (Perc., Rel., Vers.), the automation wait and the
// result mode. Every step after the fixed tables is guarded
// on its own: a failing one is skipped. The subsystems' own settings are read by the start-up
// loader (shell/Generiche.h).
void CaricaOpzioni();

} // namespace Generiche
