// The search dialog and the result grid together with the search engine, on the search tests'
// archive: a search started from the dialog's buttons lists in the grid what the criteria select,
// a new search that finds nothing shows text 420 and the dialog again (never the earlier result),
// and a sub-search narrows the grid activated last.
#include "common/FinestreAperte.h"
#include "database/MainDb.h"
#include "platform/db/RecordsetModel.h"
#include "search/FrmGrid.h"
#include "search/FrmQueryTv.h"
#include "search/FrmRicDoc.h"
#include "search/ModQuery.h"
#include "search/tests/ArchivioRicerca.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ricerca_test
{

using velmora::test::script;

namespace
{

class DialogoRicerca : public ArchivioRicerca
{
protected:
    void SetUp() override
    {
        ArchivioRicerca::SetUp();
        Generiche::ModoRisultati = 2;
    }

    static QSet<std::int32_t> righe(FrmGrid *g)
    {
        QSet<std::int32_t> s;
        for (int r = 0; r < g->DbQuery->rowCount(); ++r)
            s << g->DbQuery->data(g->DbQuery->index(r, 0)).toInt();
        return s;
    }
    static void scrivi(FrmRicDoc *f, const char *box, const QString &testo)
    {
        f->control<QLineEdit>(QLatin1String(box))->setText(testo);
    }
    static void premi(FrmRicDoc *f, const char *pulsante)
    {
        f->control<QPushButton>(QLatin1String(pulsante))->click();
    }
};

TEST_F(DialogoRicerca, ASearchFromTheDialogListsItsDocumentsAndANewOneFindingNothingSaysSo)
{
    auto *f = ui::Forms::instance<FrmRicDoc>();
    // The folder "Fatture" of kind F: its documents, linked copies left out, whatever their
    // subfolder, type, author or unit; the grid lists each once and its count equals its rows.
    scrivi(f, "TxtCartella", QStringLiteral("Fatture"));
    f->Show();
    premi(f, "CmdOk");
    EXPECT_FALSE(f->Visible());
    ASSERT_EQ(griglie().size(), 1);
    FrmGrid *prima = griglie().first();
    const QSet<std::int32_t> attesi = dove([](const DocumentoProva &d) {
        return d.cdprop == QLatin1String("10") && d.tipoprop == QLatin1String("F") &&
               !d.collegato();
    });
    ASSERT_FALSE(attesi.isEmpty());
    EXPECT_EQ(righe(prima), attesi);
    EXPECT_EQ(prima->Righe(), attesi.size());
    EXPECT_EQ(prima->PnlMax->text(), QString::number(attesi.size()));
    EXPECT_TRUE(ModQuery::SubRicercaAttiva);

    // A new search whose only criterion finds nothing: text 420, no window, the dialog again
    // with its sub-search button hidden (the search button started afresh).
    premi(f, "CmdAzzera");
    scrivi(f, "TxtCommento(0)", QStringLiteral("inesistentissima"));
    script().answerMsgBox(ui::vbOK);
    bool mostrato = false;
    script().answerModal(QStringLiteral("FrmRicDoc"), [&](ui::FormBase &d) {
        mostrato = true;
        EXPECT_FALSE(d.control<QPushButton>(QStringLiteral("CmdSubRicerca"))->isVisible());
        EXPECT_EQ(d.control<QLineEdit>(QStringLiteral("TxtCommento(0)"))->text(),
                  QStringLiteral("inesistentissima"));
        d.control<QPushButton>(QStringLiteral("CmdAnnulla"))->click();
    });
    f->Show();
    premi(f, "CmdOk");
    EXPECT_TRUE(mostrato);
    EXPECT_EQ(script().shown().at(script().shown().size() - 2).text, MainApi::Testo(420));
    EXPECT_EQ(griglie().size(), 1);
    EXPECT_EQ(righe(prima), attesi);
}

TEST_F(DialogoRicerca, ASubSearchNarrowsTheGridActivatedLast)
{
    auto *f = ui::Forms::instance<FrmRicDoc>();
    scrivi(f, "TxtCartella", QStringLiteral("Fatture"));
    premi(f, "CmdOk");
    premi(f, "CmdAzzera");
    scrivi(f, "TxtCartella", QStringLiteral("Fornitori"));
    premi(f, "CmdOk");
    ASSERT_EQ(griglie().size(), 2);
    FrmGrid *fatture = griglie().at(0);
    FrmGrid *fornitori = griglie().at(1);

    // The first grid activated: the sub-search by author narrows its documents.
    QEvent attivazione(QEvent::WindowActivate);
    QCoreApplication::sendEvent(fatture, &attivazione);
    EXPECT_EQ(ModQuery::NumTempCorrente, fatture->numero.toInt());
    premi(f, "CmdAzzera");
    scrivi(f, "TxtAutore", QStringLiteral("Mario Rossi"));
    f->Show();
    EXPECT_TRUE(f->CmdSubRicerca->isVisibleTo(f));
    premi(f, "CmdSubRicerca");
    ASSERT_EQ(griglie().size(), 3);
    const QSet<std::int32_t> attesi = dove([&](const DocumentoProva &d) {
        return d.cdprop == QLatin1String("10") && d.tipoprop == QLatin1String("F") &&
               d.cdautore == autoreRossi && !d.collegato();
    });
    ASSERT_FALSE(attesi.isEmpty());
    EXPECT_EQ(righe(griglie().at(2)), attesi);
    EXPECT_TRUE(righe(fatture).contains(attesi));
    EXPECT_FALSE(righe(fornitori).intersects(attesi));
}

TEST_F(DialogoRicerca, AllDocumentsInTheGrid)
{
    // Documents with subfolder 0, type 0, author 0 or no unit are all listed; the count equals
    // the rows.
    ModQuery::MostraTutti();
    ASSERT_EQ(griglie().size(), 1);
    FrmGrid *g = griglie().first();
    EXPECT_EQ(g->Righe(), documenti.size());
    EXPECT_EQ(g->PnlMax->text(), QString::number(documenti.size()));
    EXPECT_FALSE(dove([](const DocumentoProva &d) { return d.sottocartella == 0; }).isEmpty());
    EXPECT_FALSE(dove([](const DocumentoProva &d) { return d.tipodocumento == 0; }).isEmpty());
    EXPECT_FALSE(dove([](const DocumentoProva &d) { return d.cdunita == 0; }).isEmpty());
}

TEST_F(DialogoRicerca, AReopenedArchiveTakesTheResultWindowsAndTheSearchWithinThemAway)
{
    // A grid of a search from the dialog, and a result tree.
    auto *f = ui::Forms::instance<FrmRicDoc>();
    scrivi(f, "TxtCartella", QStringLiteral("Fatture"));
    premi(f, "CmdOk");
    ASSERT_EQ(griglie().size(), 1);
    ASSERT_TRUE(ModQuery::SubRicercaAttiva);
    ui::Forms::create<FrmQueryTv>();

    // The work database they read goes with the archive: they close first, the dialog too.
    ASSERT_TRUE(MainDb::RiapriDatabase(true));
    EXPECT_TRUE(griglie().isEmpty());
    EXPECT_TRUE(ui::Forms::findAll(QStringLiteral("FrmQueryTv")).isEmpty());
    EXPECT_EQ(ui::Forms::loadedInstance<FrmRicDoc>(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The dialog comes back without a search within a result, and a search runs on the
    // reopened archive.
    EXPECT_FALSE(ModQuery::SubRicercaAttiva);
    EXPECT_EQ(ModQuery::NumTempCorrente, 0);
    f = ui::Forms::instance<FrmRicDoc>();
    f->Show();
    EXPECT_FALSE(f->CmdSubRicerca->isVisibleTo(f));
    scrivi(f, "TxtCartella", QStringLiteral("Fornitori"));
    premi(f, "CmdOk");
    ASSERT_EQ(griglie().size(), 1);
    EXPECT_GT(griglie().first()->Righe(), 0);
}

} // namespace

} // namespace ricerca_test
