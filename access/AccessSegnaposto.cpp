// Stand-ins of the windows not built yet that document access's roads lead to: the volume dialog
// and the relocation dialogs answer as their Cancel does. The shell installs them, listed in its
// table of stand-ins.
#include "access/StatoAccesso.h"

namespace Accesso::Segnaposto
{

bool SelezionaUnita(QString &, const QString &, const QString &, const QString &, const QString &)
{
    return false;
}

EsitoRilocalizzazione Rilocalizza(StatoAccesso &)
{
    return EsitoRilocalizzazione::Rinuncia;
}

} // namespace Accesso::Segnaposto
