// Stand-ins of the roads that end in windows not built yet: the image windows do nothing.
#include "access/StatoAccesso.h"

namespace Accesso::Segnaposto
{

int NumeroPagine(const QString &)
{
    return 0;
}

void ApriImmagine(const QString &, const QString &, int, int) {}

} // namespace Accesso::Segnaposto
