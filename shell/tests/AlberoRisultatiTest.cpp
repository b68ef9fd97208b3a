// The result tree in the started program: its pop-ups by node kind, the pre-mastering list's
// pop-up, the menus it sets when activated, its filling with the program's progress window (whose
// Cancel gets through while other clicks wait), and the view options from the Utility menu.
#include "shell/tests/FinestraPrincipaleFixture.h"

#include "search/FrmOpzVis.h"
#include "search/FrmQueryTv.h"
#include "search/ModQuery.h"
#include "shell/FrmStatus.h"

#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace finestra_principale_test;

namespace
{

class AlberoRisultati : public ProgrammaAvviato
{
protected:
    void SetUp() override
    {
        ProgrammaAvviato::SetUp();
        principale = avvia();
    }

    // A result tree of every document, as a search in tree mode (or mode `modo`) opens it.
    FrmQueryTv *albero(int modo = 1)
    {
        Generiche::ModoRisultati = std::int16_t(modo);
        if (modo == 3) {
            MainDb::DbAppoggio.Execute(
                QStringLiteral("INSERT INTO EXPORT (coddocumento) SELECT coddocumento FROM "
                               "Tdocumenti"));
            ModQuery::MostraTutti();
        } else {
            ModQuery::MostraRisultati(
                ModQuery::InserisciInTemp(QStringLiteral("SELECT coddocumento FROM Tdocumenti")));
        }
        auto *a = dynamic_cast<FrmQueryTv *>(principale->ActiveForm());
        EXPECT_NE(a, nullptr);
        return a;
    }

    // A press of `tasto` on a node (nullptr: on no node); the pop-up that comes, with the names
    // of its items on show, is written down and closed.
    QStringList premi(FrmQueryTv *a, QTreeWidgetItem *nodo, Qt::MouseButton tasto)
    {
        QStringList visti;
        QTimer::singleShot(0, principale, [&visti] {
            if (auto *aperto = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                visti << aperto->objectName();
                for (QAction *v : aperto->actions())
                    if (v->isVisible() && !v->isSeparator())
                        visti << v->objectName();
                aperto->close();
            }
        });
        a->Tree->scrollToItem(nodo ? nodo : a->Tree->topLevelItem(0));
        const QPoint punto = nodo ? a->Tree->visualItemRect(nodo).center()
                                  : QPoint(2, a->Tree->viewport()->height() - 2);
        QTest::mousePress(a->Tree->viewport(), tasto, {}, punto);
        QTest::mouseRelease(a->Tree->viewport(), tasto, {}, punto);
        QCoreApplication::processEvents();
        return visti;
    }

    MdiMain *principale = nullptr;
};

TEST_F(AlberoRisultati, PopUpsByNodeKind)
{
    const std::int32_t d = documento(QStringLiteral("Fattura uno"));
    documento(QStringLiteral("Fattura due"));
    FrmQueryTv *a = albero();
    a->Tree->expandAll();
    QTreeWidgetItem *nodo = a->Nodo(QStringLiteral("D%1").arg(d));
    ASSERT_NE(nodo, nullptr);

    // Before any node is selected a right click shows nothing.
    EXPECT_TRUE(premi(a, nodo, Qt::RightButton).isEmpty());
    EXPECT_EQ(a->Tree->currentItem(), nullptr) << "a right click does not select";

    // A document: information, open, view, print and add to the pre-mastering list.
    premi(a, nodo, Qt::LeftButton);
    EXPECT_EQ(Generiche::CodDocumentoCorrente, d);
    EXPECT_EQ(premi(a, nodo, Qt::RightButton),
              (QStringList{"MnuPopUpTre", "MnuVariaDocumentoD", "MnuVisualizzaD", "mnuVeuver",
                           "MnuStampaD", "mnuMasterizza2"}));
    EXPECT_EQ(Generiche::NodoRisultatoCorrente, QStringLiteral("D%1").arg(d));
    // A right click on another node acts on the one selected before.
    EXPECT_EQ(premi(a, a->Tree->topLevelItem(0), Qt::RightButton).size(), 6);
    EXPECT_EQ(a->Tree->currentItem(), nodo);

    // A group and the root: only the pre-mastering item.
    QTreeWidgetItem *gruppo = nodo->parent();
    premi(a, gruppo, Qt::LeftButton);
    EXPECT_EQ(Generiche::CodDocumentoCorrente, 0);
    EXPECT_EQ(premi(a, gruppo, Qt::RightButton), (QStringList{"MnuPopUpTre", "mnuMasterizza2"}));
    EXPECT_EQ(Generiche::NodoRisultatoCorrente, FrmQueryTv::Chiave(gruppo));
    premi(a, a->Tree->topLevelItem(0), Qt::LeftButton);
    EXPECT_EQ(premi(a, a->Tree->topLevelItem(0), Qt::RightButton),
              (QStringList{"MnuPopUpTre", "mnuMasterizza2"}));
    EXPECT_EQ(Generiche::NodoRisultatoCorrente, QStringLiteral("ROOT"));
    EXPECT_TRUE(script().shown().isEmpty());
}

TEST_F(AlberoRisultati, ThePreMasteringListPopsUpItsRemoveItemForAnyNode)
{
    documento(QStringLiteral("Fattura uno"));
    FrmQueryTv *a = albero(3);
    ASSERT_TRUE(a->PerCdrom);
    a->Tree->expandAll();
    for (QTreeWidgetItem *nodo : {a->Tree->topLevelItem(0), a->Tree->topLevelItem(0)->child(0)}) {
        premi(a, nodo, Qt::LeftButton);
        EXPECT_EQ(premi(a, nodo, Qt::RightButton), (QStringList{"mnuPopupQuattro", "mnuEliminaM"}));
        EXPECT_EQ(Generiche::NodoRisultatoCorrente, FrmQueryTv::Chiave(nodo));
    }
}

TEST_F(AlberoRisultati, ActivatingATreeSetsTheMenusOfAResultWindowInEveryMode)
{
    documento(QStringLiteral("Fattura uno"));
    for (const int modo : {1, 3, 4}) {
        SCOPED_TRACE(modo);
        if (modo == 4)
            MainDb::DbArchivio.Execute(QStringLiteral("UPDATE Tdocumenti SET masterizzato = 'M'"));
        principale->MostraMenu(QStringLiteral("MnuImmagine"), true);
        FrmQueryTv *a = albero(modo);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(voce("MnuImmagine")->isVisible()) << "no image command reaches the tree";
        a->Unload();
    }
}

TEST_F(AlberoRisultati, FillingLetsTheProgressWindowsCancelThroughAndHoldsOtherClicks)
{
    MainDb::SpazioLavoro.BeginTrans();
    for (int i = 0; i < 250; ++i)
        documento(QStringLiteral("Documento %1").arg(i));
    MainDb::SpazioLavoro.CommitTrans();
    Generiche::ModoRisultati = 1;
    const std::int32_t quanti =
        ModQuery::InserisciInTemp(QStringLiteral("SELECT coddocumento FROM Tdocumenti"));

    QWidget altra;
    auto *pulsante = new QPushButton(QStringLiteral("Altro"), &altra);
    altra.show();
    QStringList arrivati;
    QObject::connect(pulsante, &QPushButton::clicked, [&] {
        arrivati << (ui::Forms::loadedInstance<FrmStatus>() ? QStringLiteral("durante")
                                                            : QStringLiteral("dopo"));
    });
    QString titolo;
    QTimer::singleShot(0, [&] {
        FrmStatus *stato = ui::Forms::loadedInstance<FrmStatus>();
        ASSERT_NE(stato, nullptr);
        titolo = stato->Caption();
        QTest::mouseClick(pulsante, Qt::LeftButton);
        QTest::mouseClick(stato->Command1, Qt::LeftButton);
    });
    ModQuery::MostraRisultati(quanti);
    auto *a = dynamic_cast<FrmQueryTv *>(principale->ActiveForm());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(titolo, MainApi::Testo(452) + QStringLiteral("[ %1 ] ").arg(quanti));
    // Cancelled at the first pause: a hundred documents and no more, the root collapsed.
    int documenti = 0;
    for (QTreeWidgetItemIterator it(a->Tree); *it; ++it)
        documenti += FrmQueryTv::Chiave(*it).startsWith(QLatin1Char('D')) ? 1 : 0;
    EXPECT_EQ(documenti, 100);
    EXPECT_FALSE(a->Tree->topLevelItem(0)->isExpanded());
    EXPECT_EQ(ui::Forms::loadedInstance<FrmStatus>(), nullptr);
    EXPECT_TRUE(arrivati.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(arrivati, QStringList{QStringLiteral("dopo")});
}

TEST_F(AlberoRisultati, TheViewOptionsFromTheUtilityMenu)
{
    voce("MnuImpVisualizzazione")->trigger();
    auto *opzioni = ui::Forms::loadedInstance<FrmOpzVis>();
    ASSERT_NE(opzioni, nullptr);
    EXPECT_TRUE(opzioni->Visible());
    EXPECT_EQ(opzioni->FrmLstOrd->count(), 4);
}

} // namespace
