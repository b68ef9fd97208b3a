// WizardScanner: the scanning wizard. The main window disables itself and shows it modeless; the
// wizard enables the main window again when it unloads. The scanning issue fills it.
#pragma once

#include "common/FinestraSegnaposto.h"

class WizardScanner : public FinestraSegnaposto
{
    Q_OBJECT
public:
    WizardScanner() = default;

protected:
    void Form_Unload(int &Cancel) override;
};
