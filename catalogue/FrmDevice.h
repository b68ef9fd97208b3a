// FrmDevice: the catalogue list of storage units, for management and as a picker. The catalogue's
// own issue fills it.
#pragma once

#include "catalogue/ElencoSegnaposto.h"

class FrmDevice : public ElencoSegnaposto
{
    Q_OBJECT
public:
    FrmDevice() = default;
};
