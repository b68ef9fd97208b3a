// Stand-ins of the maintenance commands until their own issue builds them.
#include "database/MainDbManutenzione.h"

namespace MainDb
{
void AllineaProgressivi() {}
void EliminaDeviceVuoti() {}
void RicostruisciDizionario() {}
void CompattaDatabase() {}
void AzzeraIndiceFullText() {}
} // namespace MainDb
