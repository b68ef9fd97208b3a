// FrmAutori: the catalogue list of authors, for management and as a picker. The catalogue's own
// issue fills it.
#pragma once

#include "common/FinestraElenco.h"

class FrmAutori : public FinestraElenco
{
    Q_OBJECT
public:
    FrmAutori() = default;
};
