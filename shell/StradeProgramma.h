// The one place where the program's roads are installed (common/Strada.h): every road from one
// subsystem to another's window or service gets its end here, at start-up, before the archive
// opens. A road whose window is not built yet gets a stand-in, and only the ones in the table of
// stand-ins below do.
#pragma once

#include <QList>
#include <QString>

namespace StradeProgramma
{

// A road that still ends in a stand-in: the road, the window it waits for and the subsystem that
// builds that window.
struct InAttesa {
    QString Strada;
    QString Finestra;
    QString Sottosistema;
};

// The roads that end in a stand-in; empty once every subsystem is built.
QList<InAttesa> Segnaposti();

// Installs every road of the program. Between tests the program's roads are installed again once
// this has run in the test program.
void Installa();

} // namespace StradeProgramma
