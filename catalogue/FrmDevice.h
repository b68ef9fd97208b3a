// FrmDevice: the catalogue list of storage units, for management and as a picker. The catalogue's
// own issue fills it.
#pragma once

#include "common/FinestraElenco.h"

class FrmDevice : public FinestraElenco
{
    Q_OBJECT
public:
    FrmDevice() = default;
};
