// The commands whose window or procedure is not built yet, in one table: a menu entry, a toolbar
// button or a pop-up entry of the main window, or a button or box of another window. Each is
// disabled wherever it appears and stays so whatever enables it later (the archive opening, a
// window's menu state, a list that enables its buttons), so no enabled command does nothing and
// no search silently leaves out what the user typed. The part of the program that builds a
// command deletes its row here.
#pragma once

namespace ui
{
class FormBase;
}

namespace shell
{

// Keeps the waiting commands of `finestra` disabled from now on. The main window calls it for
// itself when it is made; every other window gets it when it is first shown (the main window
// follows the program's windows for that with SeguiFinestre).
void FermaComandi(ui::FormBase &finestra);
void SeguiFinestre();

} // namespace shell
