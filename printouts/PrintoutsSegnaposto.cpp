// Stand-in of the printouts' printing until its own issue builds it.
#include "printouts/Praxo.h"

namespace Praxo
{
void StampaDocumentoAttivo() {}
} // namespace Praxo
