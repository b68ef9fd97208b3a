// Generiche: the main window's menus and toolbar follow the window the user works in, and the
// registry of open image windows and text viewers.
#pragma once

#include <QMap>
#include <QString>

#include <cstdint>

namespace ui
{
class FormBase;
}

namespace Generiche
{

// Switches the main window's menus and toolbar for a window. Every child window calls it with "A"
// from its activation handler and with "D" from its deactivation or unload handler; the archive
// opening calls it for the main window ("D" before opening, "A" once open); the main window's
// activation sends "V" for an active image window. By the window's class name:
// - MDIMAIN: "D" disables the archive menus (MnuFile, MnuMasterizzazione, MnuMelvaris,
//   MnuGsDocumenti, MnuTabelle, MnuImposta) and the Utility commands that need an open archive;
//   any other mode enables them. PopUpDue is hidden either way.
// - VIEWER: "D" hides the image menu and the page controls; "A" or "V" sets the view check marks
//   from the window, shows the image menu, brings the tool palette in line when it is open and
//   shows the page controls for a file of more than one page. PopUpDue is hidden.
// - FRMEXPLORER: the image menu is hidden; PopUpDue is in the menu bar with "A" only.
// - any other window: the image menu and PopUpDue are hidden.
// Nothing happens when the main window is not loaded.
void AggiornaMenu(const QString &Modo, ui::FormBase *Finestra);

// The open image windows ("P<n>") and text viewers ("T<n>"), each under its key while it is open.
extern QMap<QString, ui::FormBase *> FinestreAperte;
// The numbers of the last image window and text viewer opened in this run (keys are never
// reused within a run).
extern std::int32_t ContatoreViewer;
extern std::int32_t ContatoreTesti;

// Registers a newly loaded image window ("VIEWER") or text viewer ("FRMBIGFOOT") under its new key
// and sets its `numero` (FinestraNumerata). Other windows are not registered.
void AggiungiFinestra(ui::FormBase *Finestra);
// Forgets the window registered under `Chiave`; an unknown key changes nothing.
void RimuoviFinestra(const QString &Chiave);

} // namespace Generiche
