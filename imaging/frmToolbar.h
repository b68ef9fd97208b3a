// frmToolbar: the floating tool palette of the image windows. The image windows' own issue fills
// it; for now it has what the menu state sets on it.
#pragma once

#include "common/FinestraSegnaposto.h"

#include <cstdint>

class QFrame;
class QLineEdit;

class frmToolbar : public FinestraSegnaposto
{
    Q_OBJECT
public:
    frmToolbar();

    QLineEdit *txtViewFactor = nullptr; // pen width
    QFrame *Shape1 = nullptr;           // pen colour swatch
    QFrame *Shape2 = nullptr;           // background colour swatch

    // Presses the palette button `indice` (the tool last chosen).
    void PremiPulsante(int indice);
    int PulsantePremuto() const { return premuto_; }
    // Colours a swatch with a 0x00BBGGRR colour.
    static void Colora(QFrame *swatch, std::uint32_t colore);

private:
    int premuto_ = -1;
};
