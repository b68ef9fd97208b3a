// frmToolbar: the floating tool palette of the image windows. It chooses the drawing tool of the
// active image window (arrow, lens, outlined and filled ellipse and rectangle, text, line), its
// pen width, pen colour and background colour, and runs the undo. It is a tool window kept above
// the main window that never takes the activation from the image window; the image-menu entry
// MnuBarraStru shows and hides it (MainApi::MostraBarraImmagine).
#pragma once

#include "platform/ui/Forms.h"

#include <cstdint>

class QFrame;
class QLabel;
class QLineEdit;
class QScrollBar;
class QToolButton;
class QWidget;

class frmToolbar : public ui::Form
{
    Q_OBJECT
public:
    frmToolbar();

    // The nine buttons of Toolbar1, from 1: "Freccia", "Lente", "Cerchio", "CerchioPieno",
    // "Rettangolo", "RettangoloPieno", "Testo", "Linea" (one group) and "Undo".
    QWidget *Toolbar1 = nullptr;
    QToolButton *Pulsante(int indice) const;
    QLineEdit *txtViewFactor = nullptr; // pen width
    QScrollBar *VScroll1 = nullptr;     // minus the pen width, -99 to 0
    QLabel *Shape1 = nullptr;           // pen colour swatch
    QLabel *Shape2 = nullptr;           // background colour swatch

    // Presses the palette button `indice` (the tool last chosen) without running it.
    void PremiPulsante(int indice);
    int PulsantePremuto() const;
    // Colours a swatch with a 0x00BBGGRR colour.
    static void Colora(QWidget *swatch, std::uint32_t colore);

    void Toolbar1_ButtonClick(int indice);
    void Shape1_Click();
    void Shape2_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int &Cancel) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    void txtViewFactor_Change();
    void VScroll1_Change();
    QToolButton *pulsanti_[10] = {};
    bool inModifica_ = false;
};

namespace MainApi
{
// Turns the check mark of MnuBarraStru over and shows the palette (above the main window, not
// activated) or unloads it.
void MostraBarraImmagine();
} // namespace MainApi
