// Generiche: opening the current archive with the main window's menus.
#pragma once

namespace Generiche
{

// Opens the current archive: loads the search dialog FrmRicDoc hidden (it stays loaded), opens
// the archive (MainDb::ApriDatabase) and asks the engine to release its read locks. With
// `ConLogo` it advances the splash's progress bar (FrmLogo's PG1) from 50 to 80. The main
// window's archive menus are switched off before the opening and on again once it succeeded;
// when the opening fails it stops there (the opening has told the user why).
void ApriArchivio(bool ConLogo);

} // namespace Generiche
