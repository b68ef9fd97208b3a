// FrmDatiAggiuntivi: the register window, protocol numbers and additional data of the documents
// chosen in the explorer. The register's own window comes with the protocol register; until then
// this stand-in (ProtocolSegnaposto.cpp) has its public members, holds the counter cursor while it
// is open, and shows its caption only.
#pragma once

#include "common/FinestraSegnaposto.h"

#include <cstdint>
#include <memory>

namespace ModDatiAgg
{
class ContatoriProtocollo;
}

class FrmDatiAggiuntivi : public FinestraSegnaposto
{
    Q_OBJECT
public:
    FrmDatiAggiuntivi();
    ~FrmDatiAggiuntivi() override;

    QString NomeTemp;               // the selection table of this opening, "Temp<n>"
    QString Cartella;               // the explorer node's folder code, trimmed
    std::int32_t SottoCartella = 0; // its subfolder code, 0 for none
    QString TipoCartella;           // its folder kind
    bool ThumbOn = false;

    // The counter cursor, held for as long as the window is open.
    std::unique_ptr<ModDatiAgg::ContatoriProtocollo> Contatori;

protected:
    void Form_Load() override;
    void Form_Unload(int &Cancel) override;
};
