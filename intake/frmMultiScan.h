// frmMultiScan: the page editor of one scanned image file (LEAD::FileScansione) before it is
// archived: pages shown one at a time at 1:1 to 1:4, browsed, added from the scanner, removed and
// moved, one page edited in an image window; OK hands the file to the archiving window. In
// multi-page mode (LEAD::ScansioneSingola false) the file is a DCX file and each acquired page is
// appended at once; in single mode one image is acquired and written, with the save options the
// user chooses, only on OK.
//
// A removal or a move rebuilds the file into a new file beside it, which replaces the original by
// a rename only once every page is written: a failure leaves the original as it was.
#pragma once

#include "platform/ui/Forms.h"

#include <QList>
#include <QVariant>

#include <cstdint>
#include <functional>

class QFrame;
class QLineEdit;
class QPushButton;

namespace image
{
class ImageView;
class ImageControl;
} // namespace image

namespace intake
{
class ControlloScanner;

// Rewrites a DCX file with its pages in `ordine` (page numbers from 1): into a new file beside it
// that then replaces it by a rename. Empty text on success, else the reason (the file untouched).
QString RicostruisciDcx(const QString &file, const QList<int> &ordine);

} // namespace intake

class frmMultiScan : public ui::Form
{
    Q_OBJECT
public:
    frmMultiScan();

    // The page shown when the editor loads next (0 counts as 1); the image window sets it before
    // it shows the editor again.
    static std::int16_t PaginaDaAprire;
    // The file is already an archived document: OK only closes and Exit asks nothing.
    bool GiaEsist = false;

    // Asks the save options and writes the image to LEAD::FileScansione; `Canc` false takes the
    // Cancel button away. True when there is no image or it was written.
    bool Salvaimmagine(bool Canc = true);

    image::ImageView *Lead1 = nullptr;
    QFrame *SSPanel1 = nullptr;
    QFrame *SSPanel2 = nullptr;
    QPushButton *btMenuuno = nullptr;
    QLineEdit *PaginaCorrente = nullptr;
    QPushButton *btPiuuno = nullptr;
    QPushButton *btAggiungi = nullptr;
    QPushButton *btZoom = nullptr;
    QPushButton *btEsci = nullptr;
    QPushButton *btRimuovi = nullptr;
    QPushButton *btCambia = nullptr;
    QPushButton *btOk = nullptr;
    QPushButton *btModifica = nullptr;

    intake::ControlloScanner *Scanner() const { return scanner_; }

    void btMenuuno_Click();
    void btPiuuno_Click();
    void PaginaCorrente_KeyPress(int KeyAscii);
    void btZoom_Click();
    void btAggiungi_Click();
    void btRimuovi_Click();
    void btCambia_Click();
    void btModifica_Click();
    void btOk_Click();
    void btEsci_Click();

protected:
    void Form_Load() override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    intake::ControlloScanner *scanner_ = nullptr;

    image::ImageControl &controllo() const;
    bool haImmagine() const;
    int pagina() const;
    // Loads page `n` and draws it from the top-left corner at the reduction in force.
    void mostraPagina(int n);
    void rettangoli();
    void leggiPagine();
    void aggiornaTitolo();
    void consegna();
};
