// Stand-ins of intake until its own issue builds it: the scanning wizard's window.
#include "intake/WizardScanner.h"

#include "common/Menu.h"

void WizardScanner::Form_Unload(int &)
{
    if (FinestraPrincipale *principale = finestraPrincipale())
        principale->Abilita(true);
}
