// FrmPraxo: the import window of the management suite's print archive, a child window of the main
// window. The printouts issue fills it.
#pragma once

#include "common/FinestraSegnaposto.h"

class FrmPraxo : public FinestraSegnaposto
{
    Q_OBJECT
public:
    FrmPraxo() : FinestraSegnaposto(ui::FormKind::MdiChild) {}
};
