// FrmAutori: the catalogue list of authors, for management and as a picker.
#pragma once

#include "catalogue/ElencoCatalogo.h"

class FrmAutori : public ElencoCatalogo
{
    Q_OBJECT
public:
    FrmAutori();

protected:
    void Form_Load() override;
    void Form_Activate() override {}
    void GestisciRecord(const QString &Fase) override;
    void CmdCancella_Click() override;
};
