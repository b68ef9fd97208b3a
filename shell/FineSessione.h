// The desktop session ending: SIGTERM (what the session, the system's shut-down or a `kill` send)
// and the session manager's quit close the program as its exit command does, without the exit
// question: the recent documents saved, the archive closed, the private work folder removed.
// While a mastering run is under way, at any of its stages, the run is cancelled first (as by its
// Cancel: the outside program ended with what it runs, what the stage wrote removed) and the
// program closes once the run has returned. When the session manager only
// asks for the data to be saved, the recent documents are saved.
#pragma once

namespace shell
{

// Installs the handling; call once, before the main window is made, so a SIGTERM during the
// start-up is kept and acted on once the start-up has ended.
void SeguiFineSessione();

} // namespace shell
