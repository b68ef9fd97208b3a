// FrmTipoDoc: the catalogue list of document types, for management and as a picker. The catalogue's
// own issue fills it.
#pragma once

#include "catalogue/ElencoSegnaposto.h"

class FrmTipoDoc : public ElencoSegnaposto
{
    Q_OBJECT
public:
    FrmTipoDoc() = default;
};
