// Stand-ins of the CD-mastering services until their own issue builds them.
#include "mastering/Master.h"

namespace Master
{
void AvviaWizardMasterizzazione() {}
} // namespace Master
