// The picture toolbar's looks and commands, and the page box.
#include "shell/tests/FinestraPrincipaleFixture.h"

#include "explorer/FrmExplorer.h"
#include "imaging/Viewer.h"
#include "imaging/tests/ImmaginiProva.h"
#include "shell/ImmagineToolbar.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace finestra_principale_test;

namespace
{

// The looks a button can have, worked out from its frame and icon together. Altro stands for a
// mismatched pair, such as a mouse-over frame around a resting icon, so that a half-finished
// change fails the comparison.
enum class Aspetto { Riposo, SottoMouse, Premuto, Selezionato, Altro };

// Compares pixmaps by cacheKey, which copies of one QPixmap share, so it tells which picture was
// set without looking at pixels. Buttons count from 0 and the picture lists from 1: button 3 at
// rest must show picture 4 of ImageToolbar0.
Aspetto aspetto(MdiMain *m, int i)
{
    const QPixmap cornice = m->Toolbar1[i]->Picture();
    const qint64 icona = m->Toolbar0[i]->Picture().cacheKey();
    if (cornice.isNull())
        return icona == m->ImageToolbar0(i + 1).cacheKey() ? Aspetto::Riposo : Aspetto::Altro;
    if (cornice.cacheKey() == m->ImageToolbar2(1).cacheKey())
        return icona == m->ImageToolbar1(i + 1).cacheKey() ? Aspetto::SottoMouse : Aspetto::Altro;
    // Pressed and selected share this frame; the icon tells them apart. With the picture from
    // ImageToolbar1 the button is selected, with another one it counts as pressed.
    if (cornice.cacheKey() == m->ImageToolbar2(2).cacheKey())
        return icona == m->ImageToolbar1(i + 1).cacheKey() ? Aspetto::Selezionato
                                                           : Aspetto::Premuto;
    return Aspetto::Altro;
}

} // namespace

TEST_F(ProgrammaAvviato, AButtonUnderTheMouseKeepsItsLookUntilTheMouseReachesAnotherButton)
{
    MdiMain *main = avvia();
    main->Toolbar1_MouseMove(3);
    EXPECT_EQ(aspetto(main, 3), Aspetto::SottoMouse);
    // A second move over the same button must neither reset nor toggle its look.
    main->Toolbar1_MouseMove(3);
    EXPECT_EQ(aspetto(main, 3), Aspetto::SottoMouse);
    // Buttons 8 and 9 change nothing, not even the look of another button.
    main->Toolbar1_MouseMove(8);
    EXPECT_EQ(aspetto(main, 3), Aspetto::SottoMouse);
    // The grid button is selected from the start, and passing over it must not replace that look
    // with the mouse-over one.
    EXPECT_EQ(aspetto(main, 8), Aspetto::Selezionato);
    // There is no leave event in play: reaching button 5 is what puts button 3 back to rest.
    main->Toolbar1_MouseMove(5);
    EXPECT_EQ(aspetto(main, 3), Aspetto::Riposo);
    EXPECT_EQ(aspetto(main, 5), Aspetto::SottoMouse);
    EXPECT_EQ(aspetto(main, 8), Aspetto::Selezionato);
    EXPECT_EQ(aspetto(main, 9), Aspetto::Riposo);

    // A real mouse over a frame does the same.
    QTest::mouseMove(main->Toolbar1[2], QPoint(5, 5));
    main->Toolbar1_MouseMove(2);
    EXPECT_EQ(aspetto(main, 2), Aspetto::SottoMouse);
}

TEST_F(ProgrammaAvviato, TheResultButtonsAreAPairOfWhichOneIsSelected)
{
    MdiMain *main = avvia();
    // Buttons 8 and 9 stand for the values 2 and 1 of ModoRisultati. Clicking the button already
    // selected must leave both the mode and the pair as they are.
    main->Toolbar1_Click(8);
    EXPECT_EQ(Generiche::ModoRisultati, 2);
    EXPECT_EQ(aspetto(main, 8), Aspetto::Selezionato);
    EXPECT_EQ(aspetto(main, 9), Aspetto::Riposo);
    // The tree button takes the selection over; the grid button takes it back.
    EXPECT_TRUE(main->Toolbar1[9]->isEnabled());
    EXPECT_TRUE(main->Toolbar0[9]->isEnabled());
    main->Toolbar1_Click(9);
    EXPECT_EQ(Generiche::ModoRisultati, 1);
    EXPECT_EQ(aspetto(main, 8), Aspetto::Riposo);
    EXPECT_EQ(aspetto(main, 9), Aspetto::Selezionato);
    main->Toolbar1_Click(8);
    EXPECT_EQ(Generiche::ModoRisultati, 2);
    EXPECT_EQ(aspetto(main, 8), Aspetto::Selezionato);
    EXPECT_EQ(aspetto(main, 9), Aspetto::Riposo);
}

TEST_F(ProgrammaAvviato, AButtonFollowsTheStateOfItsMenuItem)
{
    // The search button with its menu: off while no archive is open, on again after.
    MdiMain *main = avvia();
    EXPECT_TRUE(main->Toolbar1[4]->isEnabled());
    // "D" switches the menus to the state without an archive and "A" back to the one with an
    // archive open.
    Generiche::AggiornaMenu(QStringLiteral("D"), main);
    EXPECT_FALSE(main->Toolbar1[4]->isEnabled());
    EXPECT_FALSE(main->Toolbar0[4]->isEnabled());
    // Calling the handler directly bypasses the disabled widget, so the handler itself has to cope
    // with being off. No dialog answer is queued for it.
    main->Toolbar1_Click(4);
    Generiche::AggiornaMenu(QStringLiteral("A"), main);
    EXPECT_TRUE(main->Toolbar1[4]->isEnabled());
    EXPECT_TRUE(main->Toolbar0[4]->isEnabled());
    // The save button follows its item both ways.
    main->Menu(QStringLiteral("MnuSalvaImmagine"))->setEnabled(false);
    EXPECT_FALSE(main->Toolbar1[3]->isEnabled());
    main->Menu(QStringLiteral("MnuSalvaImmagine"))->setEnabled(true);
    EXPECT_TRUE(main->Toolbar1[3]->isEnabled());
}

TEST_F(ProgrammaAvviato, TheBookmarkButtonWithoutACurrentDocumentSaysSoAndReturnsToRest)
{
    MdiMain *main = avvia();
    script().answerMsgBox(ui::vbOK);
    main->Toolbar1_Click(7);
    EXPECT_EQ(script().last().text, QStringLiteral("No document selected!"));
    EXPECT_EQ(script().last().buttons, ui::vbInformation);
    // The handler returns after the message box, and by then the pressed look must be gone.
    EXPECT_EQ(aspetto(main, 7), Aspetto::Riposo);
}

TEST_F(ProgrammaAvviato, TheCaptureCompanionMissingFromTheProgramFolderIsReported)
{
    MdiMain *main = avvia();
    script().answerMsgBox(ui::vbOK);
    main->Toolbar1_Click(1);
    EXPECT_EQ(script().last().text, QStringLiteral("Impossible to activate Velmora Netsnare."));
    EXPECT_EQ(script().last().buttons, ui::vbExclamation);
    EXPECT_EQ(aspetto(main, 1), Aspetto::Riposo);
}

TEST_F(ProgrammaAvviato, ThePageBoxTakesDigitsAndGoesToAClampedPageOfTheActiveImage)
{
    MdiMain *main = avvia();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("pagine.tif"));
    // Five calls on one file, with the last argument false for the first page and true afterwards,
    // give the five pages that MultiPage states below.
    for (int p = 0; p < 5; ++p)
        ASSERT_TRUE(immagini_prova::scrivi(file, immagini_prova::disegno(40, 30, 24), 3, p > 0));
    auto *v = ui::Forms::create<Viewer>();
    // The page count, current page and name are set by hand, in step with the file, before the
    // viewer is shown.
    v->MultiPage = 5;
    v->CurPagina = 1;
    v->Filename = file;
    v->Show();
    // The page box works on the active form, so the rest of the test is meaningless unless the
    // viewer is in front.
    ASSERT_EQ(main->ActiveForm(), v);
    ASSERT_TRUE(main->TextPagina->isVisibleTo(main));

    main->TextPagina->clear();
    QTest::keyClicks(main->TextPagina, QStringLiteral("12a"));
    EXPECT_EQ(main->TextPagina->text(), QStringLiteral("12"));

    // What is typed is clamped to 1..5: "0" gives 1, "999" gives 5, and an empty box counts as
    // page 1. The box is then rewritten with the page really reached.
    const struct {
        const char *scritto;
        int pagina;
    } casi[] = {{"0", 1}, {"999", 5}, {"3", 3}, {"", 1}};
    for (const auto &c : casi) {
        main->TextPagina->setText(QString::fromLatin1(c.scritto));
        QTest::keyClick(main->TextPagina, Qt::Key_Return);
        EXPECT_EQ(v->CurPagina, c.pagina) << c.scritto;
        EXPECT_EQ(main->TextPagina->text(), QString::number(c.pagina)) << c.scritto;
    }

    // The page buttons: never before page 1, never past the last one.
    v->CurPagina = 1;
    main->TextPagina->setText(QStringLiteral("1"));
    // Button 12 goes one page back and 13 one page forward; at either end the page stays where it
    // is.
    main->Toolbar1_Click(12);
    EXPECT_EQ(v->CurPagina, 1);
    main->Toolbar1_Click(13);
    EXPECT_EQ(v->CurPagina, 2);
    EXPECT_EQ(main->TextPagina->text(), QStringLiteral("2"));
    EXPECT_EQ(v->Caption(), file + QStringLiteral(" (2 / 5)"));
    v->CurPagina = 5;
    main->Toolbar1_Click(13);
    EXPECT_EQ(v->CurPagina, 5);

    // With the explorer in front, Enter does nothing.
    ui::Forms::instance<FrmExplorer>()->Show();
    main->TextPagina->setText(QStringLiteral("2"));
    QTest::keyClick(main->TextPagina, Qt::Key_Return);
    // The box asked for page 2, but the viewer is no longer the active form, so it stays on page
    // 5.
    EXPECT_EQ(v->CurPagina, 5);
}
