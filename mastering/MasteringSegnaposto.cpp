// Stand-ins of the CD-mastering services until their own issue builds them.
#include "mastering/Praxo.h"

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
