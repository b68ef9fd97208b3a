// FrmGrid: the result grid, a child window of the main window, one per result. The document
// search issue fills it.
#pragma once

#include "common/FinestraSegnaposto.h"

class FrmGrid : public FinestraSegnaposto
{
    Q_OBJECT
public:
    FrmGrid() : FinestraSegnaposto(ui::FormKind::MdiChild) {}

    QString numero; // the result's number

protected:
    void Form_Activate() override;
    void Form_Unload(int &Cancel) override;
};
