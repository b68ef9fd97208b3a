// FrmDevice: the catalogue list of storage units, for management (listing only) and as a picker;
// its answer carries the unit's code.
#pragma once

#include "catalogue/ElencoCatalogo.h"

class FrmDevice : public ElencoCatalogo
{
    Q_OBJECT
public:
    FrmDevice();

protected:
    int TestoOrdinamento() const override;
    QVariant CodiceRisposta() const override;
};
