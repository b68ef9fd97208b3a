// Document information: two letters archived into a folder; the information dialog from the
// explorer's list (its pop-up and its tool bar) changes a title, picks an author from the
// catalogue's list and writes a comment; then one letter's file moves to another folder, and the
// result grid's Information finds it again through the relocation dialog, which stores the new
// place.
#include "tests/journeys/FileProva.h"
#include "tests/journeys/ViaggioExplorer.h"

#include "access/FrmGsDocum.h"
#include "access/FrmPercorso.h"
#include "catalogue/FrmAutori.h"
#include "catalogue/FrmgsAutori.h"
#include "search/FrmGrid.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>

using namespace viaggi;

namespace
{

class Informazioni : public ViaggioExplorer
{
protected:
    // Clicks the row of a grid that shows `testo` in some column; false when there is none.
    static bool rigaDi(QTableView *g, const QString &testo)
    {
        for (int r = 0; r < g->model()->rowCount(); ++r)
            for (int c = 0; c < g->model()->columnCount(); ++c)
                if (g->model()->index(r, c).data().toString().trimmed() == testo) {
                    g->scrollTo(g->model()->index(r, c));
                    QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                                      g->visualRect(g->model()->index(r, c)).center());
                    return true;
                }
        return false;
    }

    // Where the archive keeps a document: its path in the unit, and the path row's file name.
    static QString pathDi(std::int32_t codice)
    {
        return campo(QStringLiteral("SELECT path FROM Tdocumenti WHERE coddocumento = ?"), {codice})
            .toString()
            .trimmed();
    }
    static std::int32_t codiceDi(const QString &titolo)
    {
        return campo(QStringLiteral("SELECT coddocumento FROM Tdocumenti WHERE TRIM(titolo) = ?"),
                     {titolo})
            .toInt();
    }
};

} // namespace

TEST_P(Informazioni, TheDialogFromTheListAndTheGridFindsAMovedFileAgain)
{
    const QString offerta = percorso(QStringLiteral("lettere/offerta.txt"));
    const QString contratto = percorso(QStringLiteral("lettere/contratto.txt"));
    ASSERT_TRUE(creaTesto(offerta, "Offerta per la manutenzione\n"));
    ASSERT_TRUE(creaTesto(contratto, "Contratto di locazione\n"));
    avvia();
    ASSERT_NE(explorer(), nullptr);

    // An author to pick later, from the Tables menu.
    modale<FrmAutori>("FrmAutori", [this](FrmAutori &l) {
        modale<FrmgsAutori>("FrmgsAutori", [](FrmgsAutori &d) {
            d.TxtAutore->setText(QStringLiteral("Rossi Mario"));
            d.CmdOk->click();
        });
        l.CmdAggiungi->click();
        l.CmdAnnulla->click();
    });
    menu("MnuAutori");
    script().verify();

    nuovaCartella(QStringLiteral("Clienti"));
    const int documentiPrima = campo(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti")).toInt();
    archivia(QStringLiteral("Clienti"), {offerta, contratto}, QStringLiteral("Disco locale"));
    dettagli();
    ASSERT_EQ(titoli(), (QStringList{QStringLiteral("contratto"), QStringLiteral("offerta")}));
    const std::int32_t codiceOfferta = codiceDi(QStringLiteral("offerta"));
    const std::int32_t codiceContratto = codiceDi(QStringLiteral("contratto"));
    ASSERT_TRUE(codiceOfferta && codiceContratto);

    // --- The list's pop-up on a document, Information: a new title, an author from the
    // author list opened by the dialog's button, a comment; OK stores them.
    clicDocumento(QStringLiteral("offerta"));
    modale<FrmGsDocum>("FrmGsDocum", [this](FrmGsDocum &d) {
        EXPECT_EQ(d.TxtTitolo->text().trimmed(), QStringLiteral("offerta"));
        EXPECT_TRUE(d.LblPercorso->text().endsWith(QStringLiteral("lettere/offerta.txt")))
            << d.LblPercorso->text().toStdString();
        EXPECT_EQ(d.LblCartella->text().trimmed(), QStringLiteral("Clienti"));
        d.TxtTitolo->setText(QStringLiteral("Offerta 2024"));
        modale<FrmAutori>("FrmAutori", [](FrmAutori &l) {
            EXPECT_TRUE(rigaDi(l.DbNominativi, QStringLiteral("Rossi Mario")));
            l.CmdOk->click();
        });
        d.TxtAutore->setText(QStringLiteral("Ros"));
        d.CmdAutore->click();
        EXPECT_EQ(d.TxtAutore->text().trimmed(), QStringLiteral("Rossi Mario"));
        d.Tab->setCurrentIndex(1);
        d.TxtCommento->setPlainText(QStringLiteral("Da rinnovare ogni anno"));
        d.CmdOk->click();
    });
    scegli("MnuVariaDocumentoD");
    QTreeWidget *elenco = explorer_->ListView1;
    clic(elenco->viewport(), punto(elenco, documento(QStringLiteral("offerta"))), Qt::RightButton,
         QStringLiteral("document offerta, pop-up"));
    scelto("MnuVariaDocumentoD");
    script().verify();
    EXPECT_NE(documento(QStringLiteral("Offerta 2024")), nullptr) << "the list shows the new title";
    EXPECT_EQ(campo(QStringLiteral("SELECT TRIM(a.descrizione) FROM Tdocumenti d JOIN TAutori a "
                                   "ON a.cdautore = d.cdautore WHERE d.coddocumento = ?"),
                    {codiceOfferta})
                  .toString(),
              QStringLiteral("Rossi Mario"));
    QString commento;
    MainDb::LeggiCommento(codiceOfferta, commento);
    EXPECT_EQ(commento.trimmed(), QStringLiteral("Da rinnovare ogni anno"));

    // --- The explorer's Information button shows the same dialog; Cancel keeps everything.
    clicDocumento(QStringLiteral("Offerta 2024"));
    modale<FrmGsDocum>("FrmGsDocum", [](FrmGsDocum &d) {
        EXPECT_EQ(d.TxtTitolo->text().trimmed(), QStringLiteral("Offerta 2024"));
        EXPECT_EQ(d.TxtAutore->text().trimmed(), QStringLiteral("Rossi Mario"));
        d.TxtTitolo->setText(QStringLiteral("non salvato"));
        d.CmdAnnulla->click();
    });
    premi("INFO");
    script().verify();
    EXPECT_EQ(codiceDi(QStringLiteral("Offerta 2024")), codiceOfferta);

    // --- The contract's file moves to another folder. All documents in the result grid; its
    // Information looks for the file: not found, the relocation dialog browses to its new place,
    // the archive takes it (Yes), and the dialog shows the document at its new path.
    const QString spostato = percorso(QStringLiteral("archivio/2024/contratto.txt"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(spostato).path()));
    ASSERT_TRUE(QFile::rename(contratto, spostato));
    menu("MnuvisTutti");
    auto *g = dynamic_cast<FrmGrid *>(main_->ActiveForm());
    ASSERT_NE(g, nullptr) << "no result grid";
    EXPECT_EQ(g->Righe(), documentiPrima + 2);
    passo("grid: the contract's row",
          [&] { EXPECT_TRUE(rigaDi(g->GridTrovati, QStringLiteral("contratto"))); });

    const qsizetype mostrati = script().shown().size();
    script().answerMsgBox(ui::vbOK); // not found
    modale<FrmPercorso>("FrmPercorso", [](FrmPercorso &p) {
        EXPECT_FALSE(p.CmdOk->isEnabled());
        p.CmdSfoglia->click();
        EXPECT_TRUE(p.CmdOk->isEnabled());
        p.CmdOk->click();
    });
    script().answerOpen({spostato});
    script().answerMsgBox(ui::vbOK).answerMsgBox(ui::vbYes); // the unit is known; store it?
    modale<FrmGsDocum>("FrmGsDocum", [](FrmGsDocum &d) {
        EXPECT_EQ(d.TxtTitolo->text().trimmed(), QStringLiteral("contratto"));
        EXPECT_TRUE(d.LblPercorso->text().endsWith(QStringLiteral("archivio/2024/contratto.txt")))
            << d.LblPercorso->text().toStdString();
        d.CmdAnnulla->click();
    });
    clicca(g->CmdVaria, QStringLiteral("grid: information"));
    script().verify();
    ASSERT_GT(script().shown().size(), mostrati);
    EXPECT_EQ(script().shown().at(mostrati).text, testo(285));
    EXPECT_TRUE(pathDi(codiceContratto).endsWith(QStringLiteral("archivio/2024/contratto.txt")))
        << pathDi(codiceContratto).toStdString();
    EXPECT_EQ(campo(QStringLiteral("SELECT TRIM(nomefile) FROM TPathDocumenti WHERE "
                                   "coddocumento = ?"),
                    {codiceContratto})
                  .toString(),
              QStringLiteral("contratto.txt"));

    // Found where it is now: the dialog opens again without a question.
    modale<FrmGsDocum>("FrmGsDocum", [](FrmGsDocum &d) { d.CmdAnnulla->click(); });
    clicca(g->CmdVaria, QStringLiteral("grid: information again"));
    script().verify();
}

INSTANTIATE_TEST_SUITE_P(Lingue, Informazioni, lingueEMotori(), nomeLingua);
