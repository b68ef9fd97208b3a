// The first document of a folder among the explorer's large icons, the view it opens in: a click
// makes it the current document, its pop-up offers the document's commands (Information shows
// it), a double click opens it in the viewer. Find then adds the title it finds to the selection
// and leaves the current document as it was; a click on the title found makes it current.
#include "tests/journeys/FileProva.h"
#include "tests/journeys/ViaggioExplorer.h"

#include "access/FrmGsDocum.h"
#include "explorer/FrmCerca.h"

#include <QListView>

using namespace viaggi;

namespace
{

class PrimoDocumento : public ViaggioExplorer
{
protected:
    // Where the icon of the list's row `riga` shows.
    QPoint icona(int riga) const
    {
        QListView *v = explorer_->IconeView1;
        const QModelIndex i = v->model()->index(riga, 0);
        v->scrollTo(i);
        const QRect r = v->visualRect(i);
        EXPECT_TRUE(v->viewport()->rect().contains(r.center())) << "row " << riga;
        return r.center();
    }
    // The document dialog, expected on the document titled `titolo`, closed unchanged.
    void informazioniSu(const QString &titolo)
    {
        modale<FrmGsDocum>("FrmGsDocum", [titolo](FrmGsDocum &d) {
            EXPECT_EQ(d.TxtTitolo->text().trimmed(), titolo);
            d.CmdAnnulla->click();
        });
    }
};

} // namespace

TEST_P(PrimoDocumento, TheFirstIconTakesAClickItsPopUpAndADoubleClickAsEveryOtherDoes)
{
    const QStringList file = creaCartellaMista(percorso(QStringLiteral("documenti")));
    ASSERT_EQ(file.size(), 7);
    const QString pdf = file.at(0), appunti = file.at(1), odt = file.at(2);
    avvia();
    ASSERT_NE(explorer(), nullptr);
    nuovaCartella(QStringLiteral("Ufficio"));
    archivia(QStringLiteral("Ufficio"), {pdf, appunti, odt}, QStringLiteral("Disco locale"));
    // The explorer shows the folder's documents as large icons, by title.
    ASSERT_EQ(explorer_->ModoCorrente(), VistaIconeGrandi);
    ASSERT_EQ(explorer_->ListView1->topLevelItemCount(), 3);
    ASSERT_EQ(explorer_->ListView1->topLevelItem(0)->text(0), QStringLiteral("appunti"));
    QWidget *icone = explorer_->IconeView1->viewport();

    // --- A click on the first icon, then its pop-up: Information on it.
    clic(icone, icona(0), Qt::LeftButton, QStringLiteral("first icon"));
    EXPECT_NE(Generiche::CodDocumentoCorrente, 0);
    informazioniSu(QStringLiteral("appunti"));
    scegli("MnuVariaDocumentoD");
    clic(icone, icona(0), Qt::RightButton, QStringLiteral("first icon, pop-up"));
    scelto("MnuVariaDocumentoD");
    script().verify();

    // --- A double click on it: the viewer shows its file.
    doppioClic(icone, icona(0), QStringLiteral("double click on the first icon"));
    EXPECT_TRUE(aspetta([] { return !fileNelVisore().isEmpty(); }));
    EXPECT_EQ(QFileInfo(fileNelVisore()).canonicalFilePath(),
              QFileInfo(appunti).canonicalFilePath());

    // --- Find: the title found joins the selection, the first icon stays selected and stays
    // the current document (Information shows it); a click on the icon found makes it current.
    modale<FrmCerca>("FrmCerca", [](FrmCerca &c) {
        c.TxtCerca->setText(QStringLiteral("contratto"));
        c.CmdTrovaSuccessivo->click();
    });
    premi("FIND");
    script().verify();
    int trovata = -1;
    for (int i = 0; i < explorer_->ListView1->topLevelItemCount(); ++i)
        if (explorer_->ListView1->topLevelItem(i)->text(0) == QLatin1String("contratto"))
            trovata = i;
    ASSERT_GT(trovata, 0);
    EXPECT_TRUE(explorer_->ListView1->topLevelItem(0)->isSelected());
    EXPECT_TRUE(explorer_->ListView1->topLevelItem(trovata)->isSelected());
    EXPECT_EQ(explorer_->DocumentiSelezionati().size(), 2u);
    informazioniSu(QStringLiteral("appunti"));
    premi("INFO");
    script().verify();
    clic(icone, icona(trovata), Qt::LeftButton, QStringLiteral("the icon found"));
    EXPECT_EQ(explorer_->DocumentiSelezionati().size(), 1u);
    informazioniSu(QStringLiteral("contratto"));
    premi("INFO");
    script().verify();
}

INSTANTIATE_TEST_SUITE_P(Lingue, PrimoDocumento, lingueEMotori(), nomeLingua);
