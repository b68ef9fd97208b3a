// FrmCartelle: the catalogue list of folders, for management and as a picker. The catalogue's own
// issue fills it.
#pragma once

#include "catalogue/ElencoSegnaposto.h"

class FrmCartelle : public ElencoSegnaposto
{
    Q_OBJECT
public:
    FrmCartelle() = default;
};
