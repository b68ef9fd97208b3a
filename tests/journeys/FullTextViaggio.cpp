// Finding by the words inside the documents: three files archived and added to the full-text
// index from the explorer; the hit count made a grid column in the view options; a word searched
// in the dialog's full-text tab, a phrase built in the query wizard, then the results in a tree
// whose document is viewed by a double click and from the tree's pop-up, and dragged onto a
// folder of the explorer, where it is linked. And the indexes reset from the Utility menu: asked
// over the explorer the start-up opened, refused before it asks while an explorer the user opened
// is open, then emptied and said so.
#include "tests/journeys/FileProva.h"
#include "tests/journeys/ViaggioExplorer.h"

#include "access/Generiche.h"
#include "common/MainDbOpzioni.h"
#include "platform/db/RecordsetModel.h"
#include "search/FrmGrid.h"
#include "search/FrmOpzVis.h"
#include "search/FrmQueryTv.h"
#include "search/FrmRicDoc.h"
#include "search/frmCriterio.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableView>

#include <memory>

using namespace viaggi;

namespace
{

class FullText : public ViaggioExplorer
{
protected:
    // The grid's values of the column of field `campo`, by the document's title.
    static QMap<QString, QString> colonna(FrmGrid *g, const char *campo)
    {
        QMap<QString, QString> valori;
        const int c = g->DbQuery->fieldColumn(QLatin1String(campo));
        const int t = g->DbQuery->fieldColumn(QStringLiteral("Mtitolo"));
        EXPECT_GE(c, 0) << campo;
        EXPECT_GE(t, 0);
        for (int r = 0; r < g->Righe() && c >= 0 && t >= 0; ++r)
            valori.insert(g->DbQuery->data(g->DbQuery->index(r, t)).toString().trimmed(),
                          g->DbQuery->data(g->DbQuery->index(r, c)).toString().trimmed());
        return valori;
    }

    // The document nodes of a result tree by their text.
    static QMap<QString, QTreeWidgetItem *> documenti(FrmQueryTv *a)
    {
        QMap<QString, QTreeWidgetItem *> nodi;
        for (QTreeWidgetItemIterator it(a->Tree); *it; ++it)
            if (FrmQueryTv::Chiave(*it).startsWith(QLatin1Char('D')))
                nodi.insert((*it)->text(0).trimmed(), *it);
        return nodi;
    }
};

} // namespace

TEST_P(FullText, WordsFoundInTheDialogAndTheWizardShownInAGridAndATree)
{
    const QString cartella = percorso(QStringLiteral("documenti")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(cartella));
    const QString luce = cartella + QStringLiteral("luce.pdf");
    const QString acqua = cartella + QStringLiteral("acqua.txt");
    const QString verbale = cartella + QStringLiteral("verbale.txt");
    ASSERT_TRUE(creaPdf(luce, QStringLiteral("Bolletta della luce per il condominio")));
    ASSERT_TRUE(creaTesto(acqua, "Bolletta bolletta: fornitura di acqua per il condominio\n"));
    ASSERT_TRUE(creaTesto(verbale, "Verbale di assemblea del condominio sulla fornitura\n"));
    avvia();
    ASSERT_NE(explorer(), nullptr);
    nuovaCartella(QStringLiteral("Condominio"));
    nuovaCartella(QStringLiteral("Raccolta"));
    archivia(QStringLiteral("Condominio"), {luce, acqua, verbale}, QStringLiteral("Disco locale"));
    dettagli();
    ASSERT_EQ(explorer_->ListView1->topLevelItemCount(), 3);

    // --- The three documents into the full-text index: all selected, the index button.
    clicDocumento(QStringLiteral("acqua"));
    {
        QTreeWidget *l = explorer_->ListView1;
        QTreeWidgetItem *ultimo = l->topLevelItem(l->topLevelItemCount() - 1);
        passo(QStringLiteral("shift click on the last document"), [&] {
            QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::ShiftModifier, punto(l, ultimo));
        });
    }
    ASSERT_EQ(explorer_->DocumentiSelezionati().size(), 3);
    premi("INDEXDOC");
    script().verify();

    // --- The view options from the Utility menu: the hit count becomes a grid column.
    menu("MnuImpVisualizzazione");
    FrmOpzVis *opzioni = forma<FrmOpzVis>();
    ASSERT_NE(opzioni, nullptr);
    {
        const QList<QListWidgetItem *> hits =
            opzioni->FrmLst1->findItems(MainDb::CampiTitolo[13], Qt::MatchExactly);
        ASSERT_EQ(hits.size(), 1);
        passo(QStringLiteral("hit count chosen"),
              [&] { opzioni->FrmLst1->setCurrentItem(hits.first()); });
    }
    clicca(opzioni->CmdAgg, QStringLiteral("view options: add"));
    clicca(opzioni->CmdOk, QStringLiteral("view options: OK"));
    EXPECT_EQ(forma<FrmOpzVis>(), nullptr);
    EXPECT_TRUE(MainDb::CampiGriglia.endsWith(QStringLiteral(",13")))
        << MainDb::CampiGriglia.toStdString();

    // --- One word in the simple full-text boxes: the two bills, with their hits.
    auto *g = dynamic_cast<FrmGrid *>(
        cerca(3, [](FrmRicDoc &r) { r.TxtfullText[0]->setText(QStringLiteral("bolletta")); }));
    ASSERT_NE(g, nullptr);
    const QMap<QString, QString> hits = colonna(g, "Hits");
    EXPECT_EQ(hits.keys(), (QStringList{QStringLiteral("acqua"), QStringLiteral("luce")}));
    EXPECT_EQ(hits.value(QStringLiteral("acqua")), QStringLiteral("2"));
    EXPECT_EQ(hits.value(QStringLiteral("luce")), QStringLiteral("1"));
    EXPECT_EQ(Generiche::CriterioFullText, QStringLiteral("\"bolletta\""));

    // --- The wizard, from the advanced button: a phrase whose words may stand apart, inserted,
    // then OK; the search finds the one document where "fornitura" comes shortly before "acqua"
    // (the minutes have the first word only).
    g = dynamic_cast<FrmGrid *>(cerca(3, [this](FrmRicDoc &r) {
        modale<frmCriterio>("frmCriterio", [](frmCriterio &w) {
            w.txtFrase->setText(QStringLiteral("fornitura acqua"));
            // In the typed order, which asks for a distance: the words at most 3 apart.
            w.cmdSorted->click();
            EXPECT_TRUE(w.cmdProximity->isChecked());
            if (w.txtProssimita->isEnabled())
                w.txtProssimita->setText(QStringLiteral("3"));
            w.Command1->click();
            EXPECT_TRUE(
                w.txtCriterio->toPlainText().startsWith(QStringLiteral("\"fornitura acqua :")))
                << w.txtCriterio->toPlainText().toStdString();
            w.Command2->click();
        });
        r.CmbAvanzata->click();
        EXPECT_TRUE(r.ModoAvanzato());
        EXPECT_FALSE(r.TxtfullText[0]->text().trimmed().isEmpty());
    }));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(colonna(g, "Hits").keys(), QStringList{QStringLiteral("acqua")});

    // --- The tree: its toolbar button, then a word of all three documents.
    pulsante(9);
    auto *a = dynamic_cast<FrmQueryTv *>(cerca(3, [](FrmRicDoc &r) {
        if (r.ModoAvanzato())
            r.CmbAvanzata->click();
        r.TxtfullText[0]->setText(QStringLiteral("condominio"));
    }));
    ASSERT_NE(a, nullptr) << "no result tree";
    passo(QStringLiteral("tree expanded"), [&] { a->Tree->expandAll(); });
    QMap<QString, QTreeWidgetItem *> nodi = documenti(a);
    ASSERT_EQ(nodi.keys(), (QStringList{QStringLiteral("acqua"), QStringLiteral("luce"),
                                        QStringLiteral("verbale")}));
    // The first level groups by folder: one group, "Condominio".
    ASSERT_EQ(a->Tree->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(a->Tree->topLevelItem(0)->child(0)->text(0).trimmed(), QStringLiteral("Condominio"));

    // A double click on the PDF shows it in the viewer program.
    a->Tree->scrollToItem(nodi.value(QStringLiteral("luce")));
    doppioClic(a->Tree->viewport(), punto(a->Tree, nodi.value(QStringLiteral("luce"))),
               QStringLiteral("double click on luce"));
    EXPECT_TRUE(aspetta([] { return !fileNelVisore().isEmpty(); }));
    EXPECT_EQ(QFileInfo(fileNelVisore()).canonicalFilePath(), QFileInfo(luce).canonicalFilePath());

    // The pop-up of another document: View opens it in a second viewer window.
    QTreeWidgetItem *nodoVerbale = nodi.value(QStringLiteral("verbale"));
    a->Tree->scrollToItem(nodoVerbale);
    clic(a->Tree->viewport(), punto(a->Tree, nodoVerbale), Qt::LeftButton,
         QStringLiteral("click on verbale"));
    const int visori = Generiche::NumVisoriDocumento;
    scegli("mnuVeuver");
    clic(a->Tree->viewport(), punto(a->Tree, nodoVerbale), Qt::RightButton,
         QStringLiteral("pop-up of verbale"));
    scelto("mnuVeuver");
    EXPECT_TRUE(aspetta([&] { return Generiche::NumVisoriDocumento == visori + 1; }));
    EXPECT_TRUE(aspetta([&] {
        return QFileInfo(fileNelVisore()).canonicalFilePath() ==
               QFileInfo(verbale).canonicalFilePath();
    }));

    // --- The document dragged from the tree onto the explorer's other folder: linked there.
    // The mouse drags the node; the offscreen platform ends every drag at once, so the drop is
    // delivered to the folder as the window system would, with what the tree put on the drag.
    const std::int32_t codice = FrmQueryTv::Chiave(nodoVerbale).mid(1).toInt();
    {
        std::unique_ptr<QMimeData> dati;
        passo(QStringLiteral("drag verbale"), [&] {
            premiEMuovi(a->Tree, nodoVerbale);
            dati.reset(a->DatiTrascinamento());
        });
        ASSERT_NE(dati, nullptr);
        QTreeWidgetItem *raccolta = nodo(QStringLiteral("Raccolta"));
        ASSERT_NE(raccolta, nullptr);
        passo(QStringLiteral("drop verbale on Raccolta"), [&] { lascia(*dati, raccolta); });
    }
    script().verify();
    EXPECT_EQ(
        campo(QStringLiteral("SELECT COUNT(*) FROM TLink WHERE cdpadre = ?"), {codice}).toInt(), 1);
    clicNodo(QStringLiteral("Raccolta"));
    // The folder lists the link, named after the document.
    ASSERT_EQ(titoli().size(), 1);
    EXPECT_TRUE(titoli().first().endsWith(QStringLiteral("verbale")))
        << titoli().first().toStdString();
}

TEST_P(FullText, TheIndexesResetIsRefusedBeforeItAsksOnlyByAnExplorerTheUserOpened)
{
    const QString cartella = percorso(QStringLiteral("documenti")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(cartella));
    const QStringList file{cartella + QStringLiteral("acqua.txt"),
                           cartella + QStringLiteral("gas.txt")};
    ASSERT_TRUE(creaTesto(file[0], "Bolletta dell'acqua\n"));
    ASSERT_TRUE(creaTesto(file[1], "Bolletta del gas\n"));
    avvia();
    ASSERT_NE(explorer(), nullptr);
    nuovaCartella(QStringLiteral("Bollette"));
    archivia(QStringLiteral("Bollette"), file, QStringLiteral("Disco locale"));
    dettagli();
    clicDocumento(QStringLiteral("acqua"));
    tasto(explorer_->ListView1, Qt::Key_A, QStringLiteral("select all"), Qt::ControlModifier);
    premi("INDEXDOC");
    script().verify();
    const auto indicizzati = [] {
        return campo(QStringLiteral("SELECT COUNT(*) FROM TfullText")).toInt();
    };
    const int prima = indicizzati();
    ASSERT_GE(prima, 2);
    const QString domanda = testo(98) + QStringLiteral("\r\n") + testo(560);

    // --- The explorer the start-up opened, where the user indexed, is not in the way: asked, and
    // No leaves the index and the explorer as they were.
    script().answerMsgBox(ui::vbNo);
    qsizetype mostrati = script().shown().size();
    menu("MnuAzzIndFullText");
    script().verify();
    ASSERT_EQ(script().shown().size(), mostrati + 1);
    EXPECT_EQ(script().last().text, domanda);
    EXPECT_EQ(indicizzati(), prima);
    EXPECT_EQ(forma<FrmExplorer>(), explorer_);

    // --- The user closes it and opens one from the File menu: theirs, so the reset is refused at
    // once, the explorer named, and nothing asked.
    passo("close the explorer", [&] { explorer_->outerWindow()->close(); });
    explorer_ = nullptr;
    menu("MnuExplorer");
    ASSERT_NE(explorer(), nullptr);
    script().answerMsgBox(ui::vbOK);
    mostrati = script().shown().size();
    menu("MnuAzzIndFullText");
    script().verify();
    ASSERT_EQ(script().shown().size(), mostrati + 1);
    EXPECT_EQ(script().last().text, testo(276) + QLatin1Char('\n') + explorer_->Caption());
    EXPECT_EQ(indicizzati(), prima);

    // --- That explorer closed: Yes empties the index and says how many documents left it.
    passo("close the explorer", [&] { explorer_->outerWindow()->close(); });
    explorer_ = nullptr;
    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
    menu("MnuAzzIndFullText");
    script().verify();
    EXPECT_EQ(script().last().text, testo(99).arg(prima));
    EXPECT_EQ(indicizzati(), 0);
    EXPECT_TRUE(main_->Menu(QStringLiteral("MnuRicDocumenti"))->isEnabled())
        << "the archive is open again";
}

INSTANTIATE_TEST_SUITE_P(Lingue, FullText, lingueEMotori(), nomeLingua);
