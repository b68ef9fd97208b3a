// FrmImpostazioni: the settings form with the list of archives, a child window of the main window.
// The settings form's own issue fills it.
#pragma once

#include "common/FinestraSegnaposto.h"

class FrmImpostazioni : public FinestraSegnaposto
{
    Q_OBJECT
public:
    FrmImpostazioni() : FinestraSegnaposto(ui::FormKind::MdiChild) {}

protected:
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_Unload(int &Cancel) override;
};
