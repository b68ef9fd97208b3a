// FrmTipoDoc: the catalogue list of document types, for management and as a picker.
#pragma once

#include "catalogue/ElencoCatalogo.h"

class FrmTipoDoc : public ElencoCatalogo
{
    Q_OBJECT
public:
    FrmTipoDoc();

protected:
    int TestoOrdinamento() const override;
    void GestisciRecord(const QString &Fase) override;
    void CmdCancella_Click() override;
};
