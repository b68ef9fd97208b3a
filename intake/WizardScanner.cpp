#include "intake/WizardScanner.h"

#include "shell/MdiMain.h"

void WizardScanner::Form_Unload(int &)
{
    if (auto *main = dynamic_cast<MdiMain *>(ui::Forms::mainForm()))
        main->Abilita(true);
}
