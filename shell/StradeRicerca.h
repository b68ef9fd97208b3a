// The search's roads to the main program's own windows: the progress window FrmStatus and the
// information box frminfo.
#pragma once

namespace shell
{

void InstallaStradeRicerca();

} // namespace shell
