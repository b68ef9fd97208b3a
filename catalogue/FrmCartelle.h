// FrmCartelle: the catalogue list of folders, for management and as a picker. The catalogue's own
// issue fills it.
#pragma once

#include "common/FinestraElenco.h"

class FrmCartelle : public FinestraElenco
{
    Q_OBJECT
public:
    FrmCartelle() = default;
};
