// The full-text wizard driven through its controls: building a criterion with the phrase box, the
// operator menu and buttons and the phrase's options; what it hands back to the search dialog by
// each way of closing; and its word list, paged on an index of a few hundred words.
#include "database/tests/ArchivioFixture.h"
#include "platform/fulltext/MotoreFullText.h"
#include "search/FrmRicDoc.h"
#include "search/frmCriterio.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace
{

using archivio_test::Archivio;
using velmora::test::script;

// Types into the phrase box, as a user who has gone there.
void frase(frmCriterio *w, const QString &testo)
{
    // setText replaces the whole phrase and emits textChanged when it differs, so the wizard's
    // rules for the phrase options have run before the caller's next step.
    w->txtFrase->setFocus();
    w->txtFrase->setText(testo);
}

// Opens an archive and loads one search dialog for each test. The wizard's criterion comes back in
// that dialog's first full-text box, which is how the closing cases tell a handed-back text from a
// dropped one.
class Procedura : public Archivio
{
public:
    void SetUp() override
    {
        Archivio::SetUp();
        apri();
        ricerca = ui::Forms::instance<FrmRicDoc>();
    }

    frmCriterio *apriProcedura(const QString &criterio = QString())
    {
        // The criterion is in place before the form is shown, so a case can start from "alfa " as
        // if the user had already built it. Callers close the wizard before asking for another, so
        // that no phrase or tick carries over.
        auto *w = ui::Forms::instance<frmCriterio>();
        w->txtCriterio->setPlainText(criterio);
        w->Show();
        return w;
    }

    // Answers the operator menu that the next step pops up: `voce`, or nullptr to dismiss it.
    // Counts the menus that came.
    void menu(frmCriterio *w, QAction *voce)
    {
        // Call this before the step that pops up the menu. The timer waits for the next run of
        // events, which is either the popup's own loop or the processEvents after the step; armed
        // later, it would come too late to answer a menu that blocks.
        QTimer::singleShot(0, w, [this, w, voce] {
            // With no popup open the cast gives nullptr, which differs from mnuscelta. The
            // function then returns without counting or choosing anything.
            auto *aperto = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (aperto != w->mnuscelta)
                return;
            // The menu is closed first and the action is triggered directly, so the choice does
            // not depend on where the entry is drawn. With nullptr no action follows the close, as
            // when the user dismisses the menu.
            ++menus;
            aperto->close();
            if (voce)
                voce->trigger();
        });
    }
    // Types a phrase and presses Enter in the phrase box.
    void invio(frmCriterio *w, const QString &testo)
    {
        frase(w, testo);
        // The key goes straight to the box. The processEvents after it runs a timer from menu()
        // that has not fired yet, so that it cannot answer a menu of a later step.
        QTest::keyClick(w->txtFrase, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    FrmRicDoc *ricerca = nullptr;
    int menus = 0;
};

TEST_F(Procedura, BuildingTheCriterion)
{
    // One row of the table: the criterion before, the steps, and the exact criterion after, with
    // its trailing blank.
    struct Caso {
        const char *nome;
        QString prima;
        // The fixture is a parameter so that the steps can call invio and menu without capturing
        // anything.
        std::function<void(Procedura &, frmCriterio *)> passi;
        QString dopo;
        int menus; // operator menus that popped up
    };
    using P = Procedura;
    // The expected texts follow one pattern: a term ends with a blank, and a further term is
    // joined by an operator and a blank. "alfa " with the menu's or and "beta" becomes "alfa |
    // beta "; where "alfa" lacks its blank, one is added before the operator.
    const QList<Caso> casi = {
        {"a word on an empty criterion", "", [](P &t, frmCriterio *w) { t.invio(w, "alfa"); },
         "alfa ", 0},
        {"a second word: the menu's or", "alfa ",
         [](P &t, frmCriterio *w) {
             t.menu(w, w->mnuOr);
             t.invio(w, "beta");
         },
         "alfa | beta ", 1},
        {"the menu dismissed means and", "alfa",
         [](P &t, frmCriterio *w) {
             t.menu(w, nullptr);
             t.invio(w, "beta");
         },
         "alfa & beta ", 1},
        {"Enter on an empty phrase: the operator only", "alfa ",
         [](P &t, frmCriterio *w) {
             t.menu(w, w->mnuNot);
             t.invio(w, "");
         },
         "alfa ^ ", 1},
        {"after an operator no menu", "alfa & ", [](P &t, frmCriterio *w) { t.invio(w, "beta"); },
         "alfa & beta ", 0},
        {"the insert button as Enter", "",
         [](P &, frmCriterio *w) {
             frase(w, "alfa");
             w->Command1->click();
         },
         "alfa ", 0},
        {"or replaces a trailing and", "alfa & ", [](P &, frmCriterio *w) { w->cmdOr->click(); },
         "alfa | ", 0},
        {"not replaces a trailing or without blank", "alfa |",
         [](P &, frmCriterio *w) { w->cmdNot->click(); }, "alfa ^ ", 0},
        {"and twice adds one", "alfa",
         [](P &, frmCriterio *w) {
             // The first click gives "alfa & ". The second finds that operator at the end and must
             // leave the text as it is, not make "alfa & & ".
             w->cmdAnd->click();
             w->cmdAnd->click();
         },
         "alfa & ", 0},
        {"an operator on a blank criterion does nothing", "  ",
         [](P &, frmCriterio *w) { w->cmdOr->click(); }, "  ", 0},
        {"a phrase near, in any order", "",
         [](P &t, frmCriterio *w) {
             frase(w, "alfa beta");
             // The distance is not typed, so the box's own 20 goes into the criterion. Square
             // brackets stand for the terms in any order.
             w->cmdProximity->setChecked(true);
             QTest::keyClick(w->txtFrase, Qt::Key_Return);
             QCoreApplication::processEvents();
             Q_UNUSED(t);
         },
         "[alfa beta :20] ", 0},
        {"a phrase near, in order", "",
         [](P &, frmCriterio *w) {
             frase(w, "alfa beta");
             // Only the order is ticked, yet the result carries ":20", because ticking it also
             // ticks near. Quotes take the place of the brackets.
             w->cmdSorted->setChecked(true);
             w->Command1->click();
         },
         "\"alfa beta :20\" ", 0},
        {"a plain phrase loses its outer blanks", "",
         [](P &t, frmCriterio *w) { t.invio(w, "  alfa beta  "); }, "\"alfa beta\" ", 0},
        {"a single word keeps its blanks", "", [](P &t, frmCriterio *w) { t.invio(w, " alfa "); },
         " alfa  ", 0},
        {"distance and skip as typed", "",
         [](P &, frmCriterio *w) {
             frase(w, "alfa beta gamma");
             w->cmdProximity->setChecked(true);
             // The two numbers are written differently: the distance "05" comes out as 5, while
             // the skip keeps its leading zero as 03.
             w->txtProssimita->setText("05");
             w->cmdSaltare->setChecked(true);
             w->txtsaltare->setText("03");
             w->Command1->click();
         },
         "[alfa beta gamma :5:03] ", 0},
        {"a skip of 0 adds no skip; distance 0 takes quotes", "",
         [](P &, frmCriterio *w) {
             frase(w, "alfa beta");
             w->cmdProximity->setChecked(true);
             // Order is not ticked here, but distance 0 still gives the quoted form. The skip box
             // is ticked and left at its initial 0, so nothing follows ":0".
             w->txtProssimita->setText("0");
             w->cmdSaltare->setChecked(true);
             w->Command1->click();
         },
         "\"alfa beta :0\" ", 0},
        {"three terms", "",
         [](P &t, frmCriterio *w) {
             // The first term meets an empty criterion and brings no menu; the other two bring one
             // each, hence the count of 2. Near belongs to the second term only: "delta" is a
             // single word and gets no distance.
             t.invio(w, "alfa");
             frase(w, "beta gamma");
             w->cmdProximity->setChecked(true);
             t.menu(w, w->mnuAnd);
             w->Command1->click();
             QCoreApplication::processEvents();
             t.menu(w, w->mnuOr);
             t.invio(w, "delta");
         },
         "alfa & [beta gamma :20] | delta ", 2},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        menus = 0;
        frmCriterio *w = apriProcedura(caso.prima);
        caso.passi(*this, w);
        EXPECT_EQ(w->txtCriterio->toPlainText(), caso.dopo);
        // The count proves that the menu came. In the dismissed case "alfa & beta " alone would
        // not tell a closed menu from one that never opened.
        EXPECT_EQ(menus, caso.menus);
        EXPECT_TRUE(w->txtFrase->text().isEmpty()) << "the phrase box is emptied";
        // The exit button hands nothing to the search dialog, so the cases do not affect it, and
        // the next one starts with a newly loaded wizard.
        w->cmdEsci->click();
    }
}

TEST_F(Procedura, ThePhrasesOptionsFollowEachOther)
{
    frmCriterio *w = apriProcedura();
    // One word: the options are unavailable.
    w->txtFrase->setText(QStringLiteral("alfa"));
    EXPECT_FALSE(w->cmdSorted->isEnabled());
    EXPECT_FALSE(w->cmdProximity->isEnabled());
    EXPECT_FALSE(w->txtProssimita->isEnabled());
    EXPECT_FALSE(w->cmdSaltare->isEnabled());
    w->txtFrase->setText(QStringLiteral("alfa beta"));
    EXPECT_TRUE(w->cmdSorted->isEnabled());
    EXPECT_TRUE(w->cmdProximity->isEnabled());
    // In order ticks near; near opens its distance and the skip box.
    w->cmdSorted->setChecked(true);
    EXPECT_TRUE(w->cmdProximity->isChecked());
    EXPECT_TRUE(w->txtProssimita->isEnabled());
    EXPECT_TRUE(w->lblParole1->isEnabled());
    EXPECT_TRUE(w->cmdSaltare->isEnabled());
    w->cmdSaltare->setChecked(true);
    EXPECT_TRUE(w->txtsaltare->isEnabled());
    EXPECT_EQ(w->txtsaltare->text(), QStringLiteral("0"));
    // Both number boxes take two digits and nothing else.
    w->txtProssimita->clear();
    // The box is cleared first because its 20 already fills both places. Of "a7x53" the letters
    // are refused, 7 and 5 are taken, and 3 finds no room, which leaves 75.
    QTest::keyClicks(w->txtProssimita, QStringLiteral("a7x53"));
    EXPECT_EQ(w->txtProssimita->text(), QStringLiteral("75"));
    w->txtsaltare->clear();
    // The minus sign and the blank are refused like letters, so a negative skip cannot be typed.
    QTest::keyClicks(w->txtsaltare, QStringLiteral("-2 "));
    EXPECT_EQ(w->txtsaltare->text(), QStringLiteral("2"));
    // Unticking near resets the distance and the skip.
    w->cmdProximity->setChecked(false);
    EXPECT_EQ(w->txtProssimita->text(), QStringLiteral("20"));
    EXPECT_FALSE(w->txtProssimita->isEnabled());
    EXPECT_FALSE(w->cmdSaltare->isChecked());
    EXPECT_FALSE(w->cmdSaltare->isEnabled());
    EXPECT_EQ(w->txtsaltare->text(), QStringLiteral("0"));
    EXPECT_FALSE(w->txtsaltare->isEnabled());
    // Deleting the second word unticks and disables in order and near.
    w->cmdSorted->setChecked(true);
    // The trailing blank does not count as a second word: "alfa " is treated like "alfa".
    w->txtFrase->setText(QStringLiteral("alfa "));
    EXPECT_FALSE(w->cmdSorted->isChecked());
    EXPECT_FALSE(w->cmdProximity->isChecked());
    EXPECT_FALSE(w->cmdSorted->isEnabled());
    EXPECT_FALSE(w->cmdProximity->isEnabled());
    // OK only for a criterion that is not blank.
    EXPECT_FALSE(w->Command2->isEnabled());
    w->txtCriterio->setPlainText(QStringLiteral("   "));
    EXPECT_FALSE(w->Command2->isEnabled());
    w->txtCriterio->setPlainText(QStringLiteral("alfa"));
    EXPECT_TRUE(w->Command2->isEnabled());
}

TEST_F(Procedura, WhatEachWayOfClosingHandsBack)
{
    // The flag consegna tells whether the criterion reaches the dialog. The close box acts like OK
    // unless the criterion is blank, while the exit button and Esc drop it.
    const struct {
        const char *nome;
        QString criterio;
        std::function<void(frmCriterio *)> chiudi;
        bool consegna;
    } casi[] = {
        {"OK", "alfa & beta ", [](frmCriterio *w) { w->Command2->click(); }, true},
        {"the close box", "gamma ", [](frmCriterio *w) { w->widget()->close(); }, true},
        {"the exit button", "delta ", [](frmCriterio *w) { w->cmdEsci->click(); }, false},
        {"Esc", "epsilon ", [](frmCriterio *w) { QTest::keyClick(w->txtCriterio, Qt::Key_Escape); },
         false},
        {"the close box on a blank criterion", "  ", [](frmCriterio *w) { w->widget()->close(); },
         false},
    };
    // A known text to start from, so that a box left alone can be told from one that was emptied.
    ricerca->TxtfullText[0]->setText(QStringLiteral("prima"));
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.nome);
        // Read again for each case because earlier ones change it: after the close box it holds
        // "gamma ", and that is what the exit button and Esc must leave there.
        const QString primo = ricerca->TxtfullText[0]->text();
        // Disabled by hand, so that finding it enabled afterwards shows that the criterion was
        // handed over.
        ricerca->cmdModifica->setEnabled(false);
        frmCriterio *w = apriProcedura(caso.criterio);
        caso.chiudi(w);
        EXPECT_FALSE(ui::Forms::isLoaded(w));
        EXPECT_EQ(ricerca->TxtfullText[0]->text(), caso.consegna ? caso.criterio : primo);
        EXPECT_EQ(ricerca->cmdModifica->isEnabled(), caso.consegna);
    }
}

TEST_F(Procedura, TheWordListIsPagedOnTheIndexsWords)
{
    // One document of 300 words, parola000 to parola299.
    QStringList parole;
    // The numbers are padded to three digits so that alphabetical order equals numerical order.
    // Unpadded, parola100 would sort before parola2 and the pages could not be compared with
    // slices of this list.
    for (int i = 0; i < 300; ++i)
        parole << QStringLiteral("parola%1").arg(i, 3, 10, QLatin1Char('0'));
    const QString percorso = home + QStringLiteral("/parole.txt");
    file(QStringLiteral("parole.txt"), parole.join(QLatin1Char(' ')).toUtf8());
    {
        // The engine lives only in this block, so it has finished writing and is destroyed before
        // the wizard reads the index.
        velmora::fulltext::MotoreFullText motore;
        motore.Collega(MainDb::DbArchivio, MainDb::DbAppoggio, MainDb::SpazioLavoro);
        ASSERT_EQ(motore.IniziaScrittura(MainDb::PathIndiceFullText, false), -1);
        QString messaggio;
        int stato = 0;
        bool fermo = false;
        ASSERT_EQ(motore.IndicizzaFile(percorso, QStringLiteral("1"), messaggio, stato, fermo), -1);
        ASSERT_TRUE(motore.FineScrittura());
    }
    auto voci = [](const QListWidget *l) {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    };
    frmCriterio *w = apriProcedura();
    const QStringList prima = voci(w->LstWordList);
    // The page length is taken from the list itself and not fixed. At least five rows are required
    // because rows 2 and 3 are picked further down.
    const int righe = int(prima.size());
    ASSERT_GE(righe, 5);
    EXPECT_EQ(prima, parole.mid(0, righe));
    // Page Down and Page Up in the list turn the engine's pages; the list keeps the focus.
    w->LstWordList->setFocus();
    QTest::keyClick(w->LstWordList, Qt::Key_PageDown);
    // Pages follow each other without overlap: with 10 rows the first shows parola000 to parola009
    // and the second starts at parola010.
    EXPECT_EQ(voci(w->LstWordList), parole.mid(righe, righe));
    QTest::keyClick(w->LstWordList, Qt::Key_PageDown);
    EXPECT_EQ(voci(w->LstWordList), parole.mid(2 * righe, righe));
    QTest::keyClick(w->LstWordList, Qt::Key_PageUp);
    EXPECT_EQ(voci(w->LstWordList), parole.mid(righe, righe));
    // The phrase box moves the list to the words that begin with its last word.
    w->txtFrase->setText(QStringLiteral("numero parola15"));
    // Only the last word counts: "numero" is ignored and the prefix parola15 puts parola150 at the
    // top.
    EXPECT_EQ(voci(w->LstWordList).first(), QStringLiteral("parola150"));
    // A double click or Enter on a word puts it into the phrase box; Enter also goes there.
    w->LstWordList->setCurrentRow(2);
    // Row 2 of a list that starts at parola150 is parola152. It replaces the whole phrase,
    // "numero" included.
    w->LstWordList_DblClick();
    EXPECT_EQ(w->txtFrase->text(), QStringLiteral("parola152"));
    // The word taken has moved the list to it.
    EXPECT_EQ(voci(w->LstWordList).first(), QStringLiteral("parola152"));
    w->LstWordList->setFocus();
    // The list now starts at parola152, so row 3 is parola155.
    w->LstWordList->setCurrentRow(3);
    QTest::keyClick(w->LstWordList, Qt::Key_Return);
    EXPECT_EQ(w->txtFrase->text(), QStringLiteral("parola155"));
    // The word is left selected, so typing at this point would replace it.
    EXPECT_EQ(w->txtFrase->selectedText(), QStringLiteral("parola155"));
    w->cmdEsci->click();

    // Without an index the wizard works on with an empty list.
    ASSERT_TRUE(QDir(MainDb::PathIndiceFullText).removeRecursively());
    w = apriProcedura();
    EXPECT_EQ(w->LstWordList->count(), 0);
    // With no rows there is no page to turn; the key must pass without an error or a message.
    QTest::keyClick(w->LstWordList, Qt::Key_PageDown);
    invio(w, QStringLiteral("alfa"));
    EXPECT_EQ(w->txtCriterio->toPlainText(), QStringLiteral("alfa "));
    w->Command2->click();
    EXPECT_EQ(ricerca->TxtfullText[0]->text(), QStringLiteral("alfa "));
    // No message box or dialog was shown during the whole test, not even for the missing index.
    EXPECT_TRUE(script().shown().isEmpty());
}

} // namespace
