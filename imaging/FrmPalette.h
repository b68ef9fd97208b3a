// FrmPalette: the palette picker of an image of fewer than 16 bits per pixel: its 256 palette
// entries in a 16 x 16 grid of swatches. A click writes the entry under the pointer into the
// active image window's pen colour; closing the picker chooses nothing.
#pragma once

#include "platform/ui/Forms.h"

#include <QColor>

#include <cstdint>

class FrmPalette : public ui::Form
{
    Q_OBJECT
public:
    FrmPalette();

    std::int16_t Ascisse = 0;     // column of the swatch under the pointer, 0 to 15
    std::int16_t Ordinate = 0;    // row, 0 to 15
    std::int16_t Selezionato = 0; // palette index under the pointer
    // An entry was clicked in the picker shown last (it unloads itself).
    static bool Scelto;

    // The pointer at (x, y) pixels of the grid, and a click there.
    void Form_MouseMove(int x, int y);
    void Form_Click();

protected:
    void Form_Load() override;
    void paintEvent(QPaintEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QColor colori_[256];
    int evidenziato_ = -1; // the swatch drawn square for a moment after a click
};
