// Stand-ins of the CD-mastering services until their own issue builds them.
#include "mastering/Master.h"
#include "mastering/Praxo.h"

namespace Master
{
void AvviaWizardMasterizzazione() {}
} // namespace Master

namespace Praxo
{
bool ScegliVolume(QString &)
{
    return false;
}
bool AllineaVolume(const QString &)
{
    return false;
}
bool ImportaVolume(const QString &)
{
    return false;
}
void LeggiVolumi() {}
} // namespace Praxo
