// Stand-ins of the windows not built yet that intake's roads lead to: the image viewer's save
// options answer as their Cancel does. The shell installs them, listed in its table of stand-ins.
#include "intake/frmMultiScan.h"

namespace intake::Segnaposto
{

QVariant OpzioniSalvataggio(int, bool)
{
    return QVariant();
}

} // namespace intake::Segnaposto
