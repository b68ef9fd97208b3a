// FrmAutori: the catalogue list of authors, for management and as a picker. The catalogue's own
// issue fills it.
#pragma once

#include "catalogue/ElencoSegnaposto.h"

class FrmAutori : public ElencoSegnaposto
{
    Q_OBJECT
public:
    FrmAutori() = default;
};
