// Editing a scanned image and sending it out: the three-page TIFF opened from the explorer, a
// filled rectangle drawn with the tool palette and undone, a text written with the text tool, a
// piece copied and pasted through the image's pop-up, the page saved into the multi-page file,
// the image printed on a workstation with no printer (Print in the list says how to open the
// picture, and the print dialog offered prints it into a PDF file), the palette closed; then a
// picture whose file has vanished saved again through the save options.
#include "tests/journeys/FileProva.h"
#include "tests/journeys/ViaggioExplorer.h"

#include "imaging/FRMVWTESTO.h"
#include "imaging/FrmStampa.h"
#include "imaging/LEAD.h"
#include "imaging/Viewer.h"
#include "imaging/frmSavePicture.h"
#include "imaging/frmToolbar.h"
#include "platform/image/ImageControl.h"
#include "platform/image/ImageView.h"
#include "platform/ui/CommonDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QToolButton>

using namespace viaggi;

namespace
{

class Ritocco : public ViaggioExplorer
{
protected:
    void apriPerModifica(const QString &titolo)
    {
        clicDocumento(titolo);
        QTreeWidgetItem *v = documento(titolo);
        ASSERT_NE(v, nullptr) << titolo.toStdString();
        QTreeWidget *l = explorer_->ListView1;
        scegli("MnuVisualizzaD");
        clic(l->viewport(), punto(l, v), Qt::RightButton, QStringLiteral("pop-up of ") + titolo);
        scelto("MnuVisualizzaD");
    }
    // A left drag over the picture, from `da` to `a` (pixels of the image window).
    void trascinaSullImmagine(Viewer *v, QPoint da, QPoint a, const QString &cosa)
    {
        QWidget *w = v->Lead1->viewport();
        passo(cosa, [=] {
            QTest::mousePress(w, Qt::LeftButton, {}, da);
            QTest::mouseMove(w, (da + a) / 2);
            QTest::mouseMove(w, a);
            QTest::mouseRelease(w, Qt::LeftButton, {}, a);
        });
    }
    static QRgb pixel(Viewer *v, int x, int y)
    {
        return v->immagine().Bitmap().image.pixel(x, y) & 0xFFFFFF;
    }
};

} // namespace

TEST_P(Ritocco, AScannedPageIsDrawnOnCopiedSavedAndPrinted)
{
    const QString tiff = percorso(QStringLiteral("documenti/pratica.tif"));
    const QString foto = percorso(QStringLiteral("documenti/foto.png"));
    ASSERT_TRUE(creaTiffTrePagine(tiff));
    ASSERT_TRUE(creaImmagine(foto, "PNG", 80, 60));
    const QString pdf = percorso(QStringLiteral("stampa.pdf"));
    nessunaStampante();
    ui::printer().setResolution(600);

    avvia();
    ASSERT_NE(explorer(), nullptr);
    nuovaCartella(QStringLiteral("Ufficio"));
    archivia(QStringLiteral("Ufficio"), {tiff, foto}, QStringLiteral("Disco locale"));
    dettagli();

    // --- Print on the TIFF in the list: the picture window prints, and the message says how to
    // open it.
    clicDocumento(QStringLiteral("pratica"));
    script().answerMsgBox(ui::vbOK);
    scegli("MnuStampaD");
    clic(explorer_->ListView1->viewport(),
         punto(explorer_->ListView1, documento(QStringLiteral("pratica"))), Qt::RightButton,
         QStringLiteral("pop-up of pratica"));
    scelto("MnuStampaD");
    script().verify();
    EXPECT_EQ(script().last().text, testo(465));
    EXPECT_TRUE(normale(testo(465)).contains(normale(testo(898))));

    // --- The TIFF for editing, and the tool palette from the image menu.
    apriPerModifica(QStringLiteral("pratica"));
    Viewer *v = LEAD::FinestraAttiva();
    ASSERT_NE(v, nullptr) << "no image window opened";
    menu("MnuBarraStru");
    auto *palette = ui::Forms::loadedInstance<frmToolbar>();
    ASSERT_NE(palette, nullptr);
    EXPECT_TRUE(palette->isVisible());
    EXPECT_EQ(main_->ActiveForm(), v) << "the palette took the activation";

    // A filled rectangle, pen width 3, in the pen colour (black).
    clicca(palette->Pulsante(6), QStringLiteral("filled rectangle tool"));
    passo("pen width", [&] {
        palette->txtViewFactor->selectAll();
        QTest::keyClicks(palette->txtViewFactor, QStringLiteral("3"));
    });
    EXPECT_EQ(v->ViewFactor, 3);
    const QRgb prima = pixel(v, 40, 35);
    trascinaSullImmagine(v, QPoint(20, 20), QPoint(60, 50), QStringLiteral("drag a rectangle"));
    EXPECT_EQ(pixel(v, 40, 35), 0u);
    EXPECT_TRUE(v->Modificata);
    // Undo from the palette.
    clicca(palette->Pulsante(9), QStringLiteral("undo"));
    EXPECT_EQ(pixel(v, 40, 35), prima);

    // A text: the text window asks it, then a click writes it.
    modale<FRMVWTESTO>("FRMVWTESTO", [](FRMVWTESTO &t) {
        t.Testoperviewer->setPlainText(QStringLiteral("Visto"));
        t.mbOK->click();
    });
    clicca(palette->Pulsante(7), QStringLiteral("text tool"));
    script().verify();
    EXPECT_EQ(v->PointViewer, 5);
    const QImage senzaTesto = v->immagine().Bitmap().image;
    clic(v->Lead1->viewport(), QPoint(100, 60), Qt::LeftButton, QStringLiteral("write the text"));
    EXPECT_NE(v->immagine().Bitmap().image, senzaTesto);

    // Copy the whole page and paste it back at the top-left corner, from the image's pop-up.
    clicca(palette->Pulsante(1), QStringLiteral("arrow tool"));
    scegli("mnuCopy");
    clic(v->Lead1->viewport(), QPoint(10, 10), Qt::RightButton, QStringLiteral("image pop-up"));
    scelto("mnuCopy");
    scegli("mnuPaste");
    clic(v->Lead1->viewport(), QPoint(10, 10), Qt::RightButton, QStringLiteral("image pop-up"));
    scelto("mnuPaste");
    EXPECT_EQ(v->Operazione, 1);
    clic(v->Lead1->viewport(), QPoint(1, 1), Qt::LeftButton, QStringLiteral("place the paste"));
    EXPECT_EQ(v->Operazione, 0);

    // Saved into the three-page file, which keeps its pages.
    menu("MnuSalvaImmagine");
    EXPECT_FALSE(v->Modificata);
    int pagine = 0;
    EXPECT_TRUE(LEAD::NumeroPagine(tiff, pagine));
    EXPECT_EQ(pagine, 3);

    // Printed, fitted to the sheet: there is no printer, which is said, and the print dialog is
    // offered; a PDF file chosen there is printed into at once.
    modale<FrmStampa>("FrmStampa", [](FrmStampa &s) {
        EXPECT_TRUE(s.frmstampaadatta->isChecked());
        s.frmStampaOK->click();
    });
    stampaSenzaStampante(pdf);
    EXPECT_EQ(forma<FrmStampa>(), nullptr);

    // The palette closed again from the image menu.
    menu("MnuBarraStru");
    EXPECT_EQ(ui::Forms::loadedInstance<frmToolbar>(), nullptr);
    EXPECT_EQ(v->PointViewer, 1);
    passo("close the image window", [&] { v->outerWindow()->close(); });
    EXPECT_EQ(LEAD::FinestraAttiva(), nullptr);

    // --- A picture whose file vanished meanwhile: the save options, on its own format.
    explorer_->SetFocus();
    apriPerModifica(QStringLiteral("foto"));
    Viewer *f = LEAD::FinestraAttiva();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(QFile::remove(foto));
    modale<frmSavePicture>("frmSavePicture", [](frmSavePicture &d) {
        EXPECT_EQ(d.Format->currentText(), QStringLiteral("PNG"));
        d.Bit(24)->click();
        d.OK->click();
    });
    menu("MnuSalvaImmagine");
    script().verify();
    EXPECT_TRUE(QFile::exists(foto));
    EXPECT_FALSE(f->Modificata);
}

INSTANTIATE_TEST_SUITE_P(Lingue, Ritocco, lingueEMotori(), nomeLingua);
