// A window that the open-windows registry numbers (an image window, a text viewer): it says which
// kind it is when made, and carries its key, "P<n>" or "T<n>", in `numero` while it is open
// (Generiche::AggiungiFinestra sets it).
#pragma once

#include <QString>

class FinestraNumerata
{
public:
    enum class Tipo {
        Immagine, // an image window: "P<n>"
        Testo,    // a text viewer: "T<n>"
    };
    explicit FinestraNumerata(Tipo tipo) : tipoFinestra(tipo) {}
    virtual ~FinestraNumerata() = default;
    const Tipo tipoFinestra;
    QString numero;
};
