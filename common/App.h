// What the program knows of itself: its version and the program-wide help file.
#pragma once

#include <QString>

namespace App
{

// The help file that the help command and the windows' help buttons show; set at start-up from
// the language (MdiMain::ImpostaHelp). Empty until then.
extern QString HelpFile;

// The program's version numbers: major, minor and revision (2.32.1 gives 2, 32, 1).
int Major();
int Minor();
int Revision();

} // namespace App
