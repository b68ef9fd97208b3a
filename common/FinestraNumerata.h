// A window that the open-windows registry numbers (an image window, a text viewer): it carries
// its key, "P<n>" or "T<n>", in `numero` while it is open (Generiche::AggiungiFinestra sets it).
#pragma once

#include <QString>

class FinestraNumerata
{
public:
    virtual ~FinestraNumerata() = default;
    QString numero;
};
