// FrmGsDocum: the document dialog (title, author, type, comment, protection). The
// document-access issue fills it.
#pragma once

#include "common/FinestraSegnaposto.h"

#include <cstdint>

class FrmGsDocum : public FinestraSegnaposto
{
    Q_OBJECT
public:
    FrmGsDocum() : FinestraSegnaposto(ui::FormKind::Dialog) {}

    // Loads the document into the dialog; the caller then shows it modal.
    void PrendiDocum(std::int32_t Codice) { Codice_ = Codice; }
    std::int32_t Codice() const { return Codice_; }

private:
    std::int32_t Codice_ = 0;
};
