// Stand-ins of the roads that end in windows not built yet: the volume dialog and the
// relocation dialogs answer as their Cancel does.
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
