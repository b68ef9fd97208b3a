// The roads out of CD mastering to the shell: opening the archive again for shared use with the
// main window's menus once a mastering run is over. The shell installs them
// (shell/StradeProgramma.cpp); tests install their own.
#pragma once

#include "common/Strada.h"

namespace Master
{

struct Strade {
    // Opens the current archive for shared use, with its menus and the unit check, as at any
    // reopening (the archive is closed first).
    Strada<void()> ApriArchivio{QStringLiteral("Master::ApriArchivio")};
};

// The roads in use.
Strade &strade();

} // namespace Master
