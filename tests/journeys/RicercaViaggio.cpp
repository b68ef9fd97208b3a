// Finding: documents archived with protocol numbers into two folders, found by a catalogue field,
// by a keyword and by protocol number through the search dialog; the result grid, its sort by a
// header click and its commands.
#include "tests/journeys/FileProva.h"
#include "tests/journeys/ViaggioExplorer.h"

#include "search/FrmGrid.h"
#include "search/FrmRicDoc.h"
#include "shell/FrmImpostazioni.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

using namespace viaggi;

namespace
{

class Ricerca : public ViaggioExplorer
{
protected:
    // The search dialog from the Search menu, filled by `riempi`, then Search.
    FrmGrid *cerca(const std::function<void(FrmRicDoc &)> &riempi)
    {
        modale<FrmRicDoc>("FrmRicDoc", [riempi](FrmRicDoc &r) {
            r.CmdAzzera->click();
            riempi(r);
            r.CmdOk->click();
        });
        FrmGrid *prima = dynamic_cast<FrmGrid *>(main_->ActiveForm());
        menu("MnuRicDocumenti");
        script().verify();
        auto *g = dynamic_cast<FrmGrid *>(main_->ActiveForm());
        EXPECT_NE(g, nullptr) << "no result grid";
        EXPECT_NE(g, prima) << "no new result grid";
        return g;
    }
    // The titles of a grid, top to bottom.
    static QStringList titoli(FrmGrid *g)
    {
        QStringList t;
        if (!g)
            return t;
        const QAbstractItemModel *m = g->GridTrovati->model();
        int colonna = -1;
        for (int c = 0; c < m->columnCount() && colonna < 0; ++c)
            for (int r = 0; r < m->rowCount(); ++r)
                if (QStringList{QStringLiteral("contratto"), QStringLiteral("appunti"),
                                QStringLiteral("relazione"), QStringLiteral("offerta")}
                        .contains(m->index(r, c).data().toString().trimmed())) {
                    colonna = c;
                    break;
                }
        for (int r = 0; r < m->rowCount() && colonna >= 0; ++r)
            t << m->index(r, colonna).data().toString().trimmed();
        return t;
    }
};

} // namespace

TEST_P(Ricerca, ByCatalogueFieldsKeywordAndProtocolThenTheGridItsSortAndCommands)
{
    const QStringList file = creaCartellaMista(percorso(QStringLiteral("documenti")));
    ASSERT_EQ(file.size(), 7);
    avvia();
    ASSERT_NE(explorer(), nullptr);

    // The register on, for the whole archive.
    registroAcceso([this] { menu("MnuImpGenerali"); });

    nuovaCartella(QStringLiteral("Clienti"));
    nuovaCartella(QStringLiteral("Fornitori"));
    // What the archive held before: the counts below are of the journey's own documents.
    const int documentiPrima = campo(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti")).toInt();
    const int protocolliPrima = campo(QStringLiteral("SELECT COUNT(*) FROM Protocolli")).toInt();
    // Numbers 1 and 2 into Clienti, 3 and 4 into Fornitori.
    archivia(QStringLiteral("Clienti"), {file.at(0), file.at(1)}, QStringLiteral("Disco locale"),
             true);
    archivia(QStringLiteral("Fornitori"), {file.at(2), file.at(3)}, QString(), true);
    ASSERT_EQ(campo(QStringLiteral("SELECT COUNT(*) FROM Protocolli")).toInt(),
              protocolliPrima + 4);

    // --- By catalogue field: the folder's name typed in the search dialog.
    FrmGrid *g = cerca([](FrmRicDoc &r) {
        r.SSTab1->setCurrentIndex(0);
        r.TxtCartella->setText(QStringLiteral("Fornitori"));
    });
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Righe(), 2);
    QStringList t = titoli(g);
    t.sort();
    EXPECT_EQ(t, (QStringList{QStringLiteral("offerta"), QStringLiteral("relazione")}));

    // The sort: a click on the title column's header orders by title; again reverses or keeps.
    {
        QHeaderView *h = g->GridTrovati->horizontalHeader();
        int colonnaTitolo = -1;
        for (int c = 0; c < g->GridTrovati->model()->columnCount(); ++c)
            if (g->GridTrovati->model()->index(0, c).data().toString().trimmed() ==
                titoli(g).value(0))
                colonnaTitolo = c;
        ASSERT_GE(colonnaTitolo, 0);
        clic(h->viewport(),
             QPoint(h->sectionViewportPosition(colonnaTitolo) + h->sectionSize(colonnaTitolo) / 2,
                    h->height() / 2),
             Qt::LeftButton, QStringLiteral("title header"));
        EXPECT_EQ(titoli(g), (QStringList{QStringLiteral("offerta"), QStringLiteral("relazione")}));
    }

    // --- By keyword: a word of a title.
    g = cerca([](FrmRicDoc &r) {
        r.SSTab1->setCurrentIndex(2);
        r.TxtCommento[0]->setText(QStringLiteral("appunti"));
    });
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(titoli(g), QStringList{QStringLiteral("appunti")});

    // --- By protocol: numbers 2 to 3 of 2024.
    g = cerca([](FrmRicDoc &r) {
        r.SSTab1->setCurrentIndex(1);
        r.Anno_MEB[0]->setText(QStringLiteral("2024"));
        r.Protocollo_TB[0]->setText(QStringLiteral("2"));
        r.Protocollo_TB[1]->setText(QStringLiteral("3"));
    });
    ASSERT_NE(g, nullptr);
    t = titoli(g);
    t.sort();
    EXPECT_EQ(t, (QStringList{QStringLiteral("appunti"), QStringLiteral("relazione")}));
    // The protocol panel shows the current row's number.
    EXPECT_FALSE(g->MskNrProtocollo->text().trimmed().isEmpty());

    // --- Deleting from the grid: the question, then the row and the document go.
    const int prima = g->Righe();
    script().answerMsgBox(ui::vbYes);
    clicca(g->CmdCancella, QStringLiteral("grid: delete"));
    script().verify();
    EXPECT_EQ(g->Righe(), prima - 1);
    EXPECT_EQ(campo(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti")).toInt(), documentiPrima + 3);

    // OK closes the grid.
    clicca(g->CmdOk, QStringLiteral("grid: OK"));
    EXPECT_NE(main_->ActiveForm(), g);
}

INSTANTIATE_TEST_SUITE_P(Lingue, Ricerca, lingueEMotori(), nomeLingua);
