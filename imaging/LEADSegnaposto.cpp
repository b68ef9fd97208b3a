// Stand-ins of the image commands until the image windows' own issue builds them.
#include "imaging/LEAD.h"

namespace LEAD
{

bool ScansioneSingola = false;

void AcquisisciInDcx() {}

void SalvaImmagine() {}

void CopiaTaglia(bool) {}

void Incolla() {}

void Ottimizza() {}

} // namespace LEAD
