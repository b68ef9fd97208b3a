// Opening each kind of document from the explorer and from the result grid: a PDF and a text
// file in the viewer program Vistoro, a scanned TIFF in the image window (pages, zoom,
// rotation), an outside file in the desktop's program.
#include "tests/journeys/FileProva.h"
#include "tests/journeys/ViaggioExplorer.h"

#include "access/Generiche.h"
#include "imaging/DialoghiImmagine.h"
#include "imaging/LEAD.h"
#include "imaging/Viewer.h"
#include "platform/image/ImageControl.h"
#include "platform/image/ImageView.h"
#include "search/FrmGrid.h"

#include <QDBusConnectionInterface>
#include <QTableView>

using namespace viaggi;

namespace
{

class Apertura : public ViaggioExplorer
{
protected:
    // The document's pop-up in the list, and its entry `voce` chosen.
    void popupDocumento(const QString &titolo, const char *voce)
    {
        QTreeWidgetItem *v = documento(titolo);
        ASSERT_NE(v, nullptr) << titolo.toStdString();
        QTreeWidget *l = explorer_->ListView1;
        scegli(voce);
        clic(l->viewport(), punto(l, v), Qt::RightButton, QStringLiteral("pop-up of ") + titolo);
        scelto(voce);
    }
};

} // namespace

TEST_P(Apertura, EachKindOpensInItsWindowFromTheExplorerAndFromTheResultGrid)
{
    const QStringList file = creaCartellaMista(percorso(QStringLiteral("documenti")));
    ASSERT_EQ(file.size(), 7);
    const QString pdf = file.at(0), appunti = file.at(1), odt = file.at(2), tiff = file.at(4);
    avvia();
    ASSERT_NE(explorer(), nullptr);
    nuovaCartella(QStringLiteral("Ufficio"));
    const int documentiPrima = campo(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti")).toInt();
    archivia(QStringLiteral("Ufficio"), {pdf, appunti, odt, tiff}, QStringLiteral("Disco locale"));
    dettagli();
    ASSERT_EQ(explorer_->ListView1->topLevelItemCount(), 4);

    // --- The PDF by a double click: Vistoro starts and shows it. (The query's words are marked
    // in it once the full-text search is built; with no full-text criterion it opens unmarked.)
    doppioClicDocumento(QStringLiteral("contratto"));
    EXPECT_TRUE(aspetta([] { return !fileNelVisore().isEmpty(); }));
    EXPECT_EQ(QFileInfo(fileNelVisore()).canonicalFilePath(), QFileInfo(pdf).canonicalFilePath());
    EXPECT_TRUE(automation::viewerBus().interface()->isServiceRegistered(
        QString::fromLatin1(automation::kService)));

    // --- The text file by Enter on it: a second viewer window.
    clicDocumento(QStringLiteral("appunti"));
    const int visori = Generiche::NumVisoriDocumento;
    tasto(explorer_->ListView1, Qt::Key_Return, QStringLiteral("Enter on appunti"));
    EXPECT_EQ(Generiche::NumVisoriDocumento, visori + 1);
    EXPECT_EQ(QFileInfo(fileNelVisore()).canonicalFilePath(),
              QFileInfo(appunti).canonicalFilePath());

    // --- The scanned TIFF for editing, from its pop-up: an image window on page 1 of 3.
    clicDocumento(QStringLiteral("scansione"));
    popupDocumento(QStringLiteral("scansione"), "MnuVisualizzaD");
    Viewer *v = LEAD::FinestraAttiva();
    ASSERT_NE(v, nullptr) << "no image window opened";
    EXPECT_EQ(v->Caption(), QStringLiteral("scansione"));
    EXPECT_EQ(v->MultiPage, 3);
    EXPECT_EQ(v->immagine().BitmapWidth(), 200);
    EXPECT_TRUE(main_->Menu(QStringLiteral("MnuImmagine"))->isVisible());
    EXPECT_EQ(main_->TextPagina->text(), QStringLiteral("1"));

    // Pages: the next-page button, then page 3 typed in the page box.
    pulsante(13);
    EXPECT_EQ(v->CurPagina, 2);
    EXPECT_EQ(v->immagine().BitmapWidth(), 120);
    passo("page box", [&] {
        main_->TextPagina->setFocus();
        main_->TextPagina->selectAll();
        QTest::keyClicks(main_->TextPagina, QStringLiteral("3"));
        QTest::keyClick(main_->TextPagina, Qt::Key_Return);
    });
    EXPECT_EQ(v->CurPagina, 3);
    pulsante(12);
    pulsante(12);
    EXPECT_EQ(v->CurPagina, 1);

    // Zoom at 50 percent, by the image menu and its value dialog.
    modale<GetValue>("GetValue", [](GetValue &d) {
        d.GetValueBox->setText(QStringLiteral("50"));
        d.OK_Click();
    });
    menu("MenuViewZoom");
    script().verify();
    EXPECT_EQ(v->ZoomPercent, 50);
    menu("MenuViewNormal");
    EXPECT_EQ(v->ZoomPercent, 100);

    // A quarter turn: the page stands on its side.
    menu("Rotate90");
    EXPECT_EQ(v->immagine().BitmapWidth(), 100);
    EXPECT_EQ(v->immagine().BitmapHeight(), 200);

    // (The lens is switched on by the image tool palette's lens tool; the image menu keeps its
    // lens entry hidden. tests/RitoccoTest.cpp drives the palette.)

    // Closed: the turned page is not kept ("exit without saving?" Yes).
    script().answerMsgBox(ui::vbYes);
    passo("close the image window", [&] { v->outerWindow()->close(); });
    script().verify();
    EXPECT_EQ(script().last().text, testo(681));
    EXPECT_EQ(LEAD::FinestraAttiva(), nullptr);

    // --- The OpenDocument file for editing: the desktop's program gets it.
    explorer_->SetFocus();
    clicDocumento(QStringLiteral("relazione"));
    popupDocumento(QStringLiteral("relazione"), "MnuVisualizzaD");
    EXPECT_TRUE(aspetta([&] { return !apertiDalDesktop().isEmpty(); }));
    EXPECT_EQ(apertiDalDesktop(), QStringList{odt});

    // --- From the result grid: every document listed, the PDF viewed from the grid's button,
    // the TIFF opened for editing with the grid's other button.
    menu("MnuvisTutti");
    auto *griglia = dynamic_cast<FrmGrid *>(main_->ActiveForm());
    ASSERT_NE(griglia, nullptr) << "the result grid is not the active window";
    EXPECT_EQ(griglia->Righe(), documentiPrima + 4);
    auto riga = [&](const QString &titolo) {
        QTableView *g = griglia->GridTrovati;
        for (int r = 0; r < g->model()->rowCount(); ++r)
            for (int c = 0; c < g->model()->columnCount(); ++c)
                if (g->model()->index(r, c).data().toString().trimmed() == titolo) {
                    g->scrollTo(g->model()->index(r, c));
                    return g->visualRect(g->model()->index(r, c)).center();
                }
        ADD_FAILURE() << "no row " << titolo.toStdString();
        return QPoint();
    };
    clic(griglia->GridTrovati->viewport(), riga(QStringLiteral("contratto")), Qt::LeftButton,
         QStringLiteral("grid row contratto"));
    const int primaGriglia = Generiche::NumVisoriDocumento;
    clicca(griglia->CmdVisualizza, QStringLiteral("grid: view"));
    EXPECT_EQ(Generiche::NumVisoriDocumento, primaGriglia + 1);
    EXPECT_EQ(QFileInfo(fileNelVisore()).canonicalFilePath(), QFileInfo(pdf).canonicalFilePath());

    clic(griglia->GridTrovati->viewport(), riga(QStringLiteral("scansione")), Qt::LeftButton,
         QStringLiteral("grid row scansione"));
    clicca(griglia->cmdModifica, QStringLiteral("grid: open for editing"));
    v = LEAD::FinestraAttiva();
    ASSERT_NE(v, nullptr) << "no image window from the grid";
    EXPECT_EQ(v->Caption(), QStringLiteral("scansione"));
    EXPECT_EQ(v->immagine().BitmapWidth(), 200) << "the stored file was not changed";
}

INSTANTIATE_TEST_SUITE_P(Lingue, Apertura, lingueEMotori(), nomeLingua);
