// The one place where the program's roads are installed (common/Strada.h): every road from one
// subsystem to another's window or service gets its end here, at start-up, before the archive
// opens.
#pragma once

namespace StradeProgramma
{

// Installs every road of the program. Between tests the program's roads are installed again once
// this has run in the test program.
void Installa();

} // namespace StradeProgramma
