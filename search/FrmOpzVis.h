// FrmOpzVis: the result-view options (the fields of the result grid and tree). The document
// search issue fills it.
#pragma once

#include "common/FinestraSegnaposto.h"

class FrmOpzVis : public FinestraSegnaposto
{
    Q_OBJECT
public:
    FrmOpzVis() : FinestraSegnaposto(ui::FormKind::Window) {}
};
