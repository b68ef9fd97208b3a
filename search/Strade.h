// The roads out of the search to the main window's own windows: the progress window FrmStatus and
// the information box frminfo. The shell installs them (shell/StradeProgramma.cpp); tests install
// their own.
#pragma once

#include "common/Strada.h"

#include <QString>

#include <memory>

class QWidget;

namespace Ricerca
{

// A progress window on show: it goes when the object is dropped.
class Avanzamento
{
public:
    virtual ~Avanzamento() = default;
    // The bar at `percento` (0 to 100).
    virtual void Valore(int percento) = 0;
    // True once the user asked to stop (the window's Cancel).
    virtual bool Annullato() const = 0;
    // The window, whose own clicks and keys get through while a long run lets events run.
    virtual QWidget *Finestra() const = 0;
};

struct Strade {
    // Shows the progress window with the caption `Titolo`, the bar at 0.
    Strada<std::unique_ptr<Avanzamento>(const QString &Titolo)> ApriAvanzamento{
        QStringLiteral("Ricerca::ApriAvanzamento")};
    // Shows `Testo` in the information box, modal over the main window.
    Strada<void(const QString &Testo)> Informazioni{QStringLiteral("Ricerca::Informazioni")};
};

// The roads in use.
Strade &strade();

} // namespace Ricerca
