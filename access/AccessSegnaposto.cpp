// Stand-ins of the roads that end in windows not built yet: the volume dialog and the
// relocation dialogs answer as their Cancel does; the image windows do nothing.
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

int NumeroPagine(const QString &)
{
    return 0;
}

void ApriImmagine(const QString &, const QString &, int, int) {}

} // namespace Accesso::Segnaposto
