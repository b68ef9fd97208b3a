// FrmTipoDoc: the catalogue list of document types, for management and as a picker. The catalogue's
// own issue fills it.
#pragma once

#include "common/FinestraElenco.h"

class FrmTipoDoc : public FinestraElenco
{
    Q_OBJECT
public:
    FrmTipoDoc() = default;
};
