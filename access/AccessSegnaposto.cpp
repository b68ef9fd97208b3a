// Stand-ins of the roads that end in windows not built yet: the volume dialog and the
// relocation dialogs answer as their Cancel does; the image windows and the
// printouts' viewer and printing do nothing.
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

void ApriTestoStampa(const QString &, const QString &, const QString &) {}

void StampaFileTesto(const QString &, const QString &, const QString &) {}

} // namespace Accesso::Segnaposto
