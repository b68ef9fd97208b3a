// The scanning wizard's pages and settings: the first use, the formats page skipped, the rules of
// its controls, the settings kept between uses, and the quality slider moved by the keyboard.
#include "intake/WizardScanner.h"
#include "common/Folders.h"
#include "common/MainApi.h"
#include "platform/registry/Registry.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

using velmora::test::script;

namespace
{

// These tests work the wizard as a user does, by clicks and keys, and compare three views of its
// state: the controls, the public fields and the settings in the registry. A new instance loads
// the settings, and reaching the summary page writes them back. A wizard cancelled before that
// page therefore leaves no trace for the next one, while one cancelled after it does. While the
// form is loaded apri() returns the same instance, so a restart needs cmdAnnulla first.
class Procedura : public ::testing::Test
{
protected:
    // Loaded forms are dropped so that the next test gets a newly made wizard and not one with
    // this test's choices.
    void TearDown() override { ui::Forms::reset(); }
    static WizardScanner *apri() { return ui::Forms::instance<WizardScanner>(); }
    static QString letto(const char *chiave)
    {
        // The default marks a key that was not written, which an empty string could not tell apart
        // from an empty value.
        return registry::getSetting(QStringLiteral("Scanner"), QString::fromUtf8(chiave),
                                    QStringLiteral("<manca>"));
    }
    // The page shown.
    static int pagina(WizardScanner *w)
    {
        // isHidden() is used because most tests do not show the wizard: under a window that is not
        // shown, isVisible() is false for every page.
        for (int i = 0; i < w->Pannello.size(); ++i)
            if (!w->Pannello[i]->isHidden())
                return i;
        return -1;
    }
};

TEST_F(Procedura, IlPrimoUso)
{
    WizardScanner *w = apri();
    EXPECT_EQ(pagina(w), 0);
    EXPECT_EQ(w->Caption(), MainApi::Testo(1010));
    EXPECT_TRUE(w->OptTipoDoc[0]->isChecked());
    EXPECT_TRUE(w->optMemorizzazione[0]->isChecked());
    EXPECT_TRUE(w->opt2col[4]->isChecked()); // G4
    EXPECT_TRUE(w->Opt16col[0]->isChecked());
    EXPECT_TRUE(w->Opt256Col[0]->isChecked());
    EXPECT_TRUE(w->opt16MCol[3]->isChecked()); // JPG
    // The slider holds a position and the field a factor: position 0 corresponds to factor 2,
    // which is why the two values differ.
    EXPECT_EQ(w->sld256col->value(), 0);
    EXPECT_EQ(w->sld16Mcol->value(), 0);
    EXPECT_EQ(w->Qualita256Colori, 2);
    EXPECT_EQ(w->Qualita16MColori, 2);
    EXPECT_TRUE(w->chkRichiestaCommento->isChecked());
    EXPECT_FALSE(w->ChkTuttiFogli->isChecked());
    EXPECT_FALSE(w->chkMultiAuto->isChecked());
    EXPECT_EQ(w->PercorsoScansioni, common::dataHome() + QLatin1Char('/'));
    EXPECT_FALSE(w->cmdIndietro->isEnabled());
    // Finish stays disabled until the summary page is reached.
    EXPECT_FALSE(w->cmdFine->isEnabled());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating));
    // Nothing is written before the summary is reached.
    EXPECT_EQ(letto("TipoDoc"), QStringLiteral("<manca>"));
}

TEST_F(Procedura, LaPaginaDeiFormatiSoloPerPaginaSingolaAutomatica)
{
    // The third number is the page reached by Next from page 2. Only single page (0) with
    // automatic storage (1) stops at page 3, the formats; the other three combinations go on to 4.
    struct Caso {
        int tipo, memorizzazione;
        int dopoLaDue;
    };
    const Caso casi[] = {{0, 0, 4}, {1, 0, 4}, {1, 1, 4}, {0, 1, 3}};
    for (const Caso &c : casi) {
        // The trace value packs the two choices into one number: type 1 with storage 0 appears as
        // 10.
        SCOPED_TRACE(c.tipo * 10 + c.memorizzazione);
        WizardScanner *w = apri();
        // The count of clicks relies on starting at page 0. That holds for every case because the
        // previous one was cancelled at page 2, before any setting was written.
        w->cmdAvanti->click();
        w->OptTipoDoc[c.tipo]->click();
        w->cmdAvanti->click();
        w->optMemorizzazione[c.memorizzazione]->click();
        w->cmdAvanti->click();
        EXPECT_EQ(pagina(w), c.dopoLaDue);
        // Back must skip the formats page as well: from page 4 it goes to 2, not to 3.
        w->cmdIndietro->click();
        EXPECT_EQ(pagina(w), 2);
        w->cmdAnnulla->click();
    }
}

TEST_F(Procedura, LeRegoleDeiControlli)
{
    WizardScanner *w = apri();
    // The steps share one wizard and build on each other, so their order is part of the test:
    // "single page", for instance, checks that the automatic mode switched on one step earlier is
    // cleared.
    struct Passo {
        const char *cosa;
        std::function<void()> azione;
        std::function<void()> verifica;
    };
    const Passo passi[] = {
        {"multi-page", [&] { w->OptTipoDoc[1]->click(); },
         [&] {
             EXPECT_EQ(w->TipoScansione, 1);
             EXPECT_TRUE(w->chkMultiAuto->isEnabled());
             EXPECT_FALSE(w->ChkTuttiFogli->isChecked());
             EXPECT_FALSE(w->ChkTuttiFogli->isEnabled());
         }},
        {"automatic mode on", [&] { w->chkMultiAuto->click(); },
         [&] { EXPECT_TRUE(w->ScannerAutomatico); }},
        {"single page", [&] { w->OptTipoDoc[0]->click(); },
         [&] {
             EXPECT_EQ(w->TipoScansione, 0);
             // Going back to single page clears the tick and the field as well as disabling the
             // box, so no automatic mode survives out of sight.
             EXPECT_FALSE(w->chkMultiAuto->isChecked());
             EXPECT_FALSE(w->chkMultiAuto->isEnabled());
             EXPECT_FALSE(w->ScannerAutomatico);
             EXPECT_TRUE(w->ChkTuttiFogli->isEnabled());
         }},
        {"feeder with manual storage", [&] { w->ChkTuttiFogli->click(); },
         [&] {
             EXPECT_TRUE(w->TuttiFogli);
             // Manual storage was selected until now. The feeder moves the choice to automatic,
             // locks the manual option, and withdraws the request for comments.
             EXPECT_EQ(w->ModoMemorizzazione, 1);
             EXPECT_TRUE(w->optMemorizzazione[1]->isChecked());
             EXPECT_FALSE(w->optMemorizzazione[0]->isEnabled());
             EXPECT_FALSE(w->chkRichiestaCommento->isChecked());
             EXPECT_FALSE(w->chkRichiestaCommento->isEnabled());
             EXPECT_FALSE(w->RichiestaCommento);
         }},
        {"feeder off", [&] { w->ChkTuttiFogli->click(); },
         [&] {
             EXPECT_FALSE(w->TuttiFogli);
             EXPECT_TRUE(w->optMemorizzazione[0]->isEnabled());
             EXPECT_TRUE(w->chkRichiestaCommento->isEnabled());
             // Switching the feeder off unlocks the controls but does not restore the old choice:
             // the comment box stays unticked until the user ticks it again.
             EXPECT_FALSE(w->chkRichiestaCommento->isChecked());
         }},
        {"automatic storage", [&] { w->optMemorizzazione[1]->click(); },
         [&] {
             EXPECT_TRUE(w->CmdPercorso->isEnabled());
             EXPECT_EQ(w->lblPercorso->text(), w->PercorsoScansioni);
             EXPECT_EQ(w->LblPercorso2->text(), w->PercorsoScansioni);
             EXPECT_FALSE(w->Shape1[2]->isHidden());
         }},
        {"a cancelled folder browser",
         [&] {
             script().cancel();
             w->CmdPercorso->click();
         },
         [&] { EXPECT_EQ(w->lblPercorso->text(), common::dataHome() + QLatin1Char('/')); }},
        {"a folder chosen",
         [&] {
             script().answerFolder(QStringLiteral("/tmp/scansioni"));
             w->CmdPercorso->click();
         },
         [&] {
             // The chosen folder comes without a final slash and is stored with one, since file
             // names are appended directly to it.
             EXPECT_EQ(w->PercorsoScansioni, QStringLiteral("/tmp/scansioni/"));
             EXPECT_EQ(script().last().text, MainApi::Testo(988));
         }},
        {"manual storage", [&] { w->optMemorizzazione[0]->click(); },
         [&] {
             EXPECT_EQ(w->ModoMemorizzazione, 0);
             EXPECT_FALSE(w->CmdPercorso->isEnabled());
             // Manual storage blanks both path labels; PercorsoScansioni itself is not checked
             // here.
             EXPECT_TRUE(w->lblPercorso->text().isEmpty());
             EXPECT_TRUE(w->LblPercorso2->text().isEmpty());
             EXPECT_TRUE(w->Shape1[2]->isHidden());
         }},
        {"JPG for 256 colours", [&] { w->Opt256Col[3]->click(); },
         [&] {
             // 10 is the JPG code; the quality slider appears with that format and is hidden again
             // when PCX is chosen in the next step.
             EXPECT_EQ(w->Formato256Colori, 10);
             EXPECT_FALSE(w->sld256col->isHidden());
         }},
        {"G3 for 2 colours, PCX for 256",
         [&] {
             w->opt2col[3]->click();
             w->Opt256Col[0]->click();
         },
         [&] {
             EXPECT_EQ(w->Formato2Colori, 27);
             EXPECT_TRUE(w->sld256col->isHidden());
         }},
    };
    for (const Passo &p : passi) {
        SCOPED_TRACE(p.cosa);
        p.azione();
        p.verifica();
        // Checking the script after every step ties a dialog problem to the step named in the
        // trace.
        script().verify();
    }
}

TEST_F(Procedura, LeImpostazioniRestanoPerLaVoltaDopo)
{
    // The value carries a leading space, the same form the wizard writes itself for this key. The
    // slider has no position for 50, so it stays at 0 while the field keeps 50, and the summary
    // must write back 50 and not the factor of position 0.
    registry::saveSetting(QStringLiteral("Scanner"), QStringLiteral("Compressione256c"),
                          QStringLiteral(" 50"));
    WizardScanner *w = apri();
    EXPECT_EQ(w->sld256col->value(), 0) << "a factor the slider lacks leaves it alone";
    EXPECT_EQ(w->Qualita256Colori, 50);
    // This box is stored as "Prima" = 1 and makes the next wizard open on page 1.
    w->ChkDisattivaMessaggio->click();
    w->cmdAvanti->click();
    // The feeder forces automatic storage, so the formats page is part of the route: the five Next
    // clicks lead through pages 1, 2, 3 and 4 to the summary.
    w->ChkTuttiFogli->click(); // feeder: automatic storage
    w->cmdAvanti->click();
    script().answerFolder(QStringLiteral("/tmp/scan"));
    w->CmdPercorso->click();
    w->cmdAvanti->click(); // formats
    w->opt16MCol[1]->click();
    w->cmdAvanti->click();
    w->cmdAvanti->click(); // summary: the settings are written
    EXPECT_TRUE(w->cmdFine->isEnabled());
    // Cancelling at the summary does not undo the settings, which were written on arrival there.
    w->cmdAnnulla->click();
    script().verify();
    EXPECT_EQ(letto("PiùDocumenti"), QStringLiteral("1"));
    EXPECT_EQ(letto("UsaPercorso"), QStringLiteral("1"));
    EXPECT_EQ(letto("Percorso"), QStringLiteral("/tmp/scan/"));
    EXPECT_EQ(letto("Prima"), QStringLiteral("1"));
    EXPECT_EQ(letto("Formato16Mc"), QStringLiteral(" 6"));
    EXPECT_EQ(letto("Compressione256c"), QStringLiteral(" 50"));
    // The test did not touch the comment box; the 0 is a consequence of choosing the feeder.
    EXPECT_EQ(letto("RichiediCommento"), QStringLiteral("0"));
    EXPECT_EQ(letto("TipoDoc"), QStringLiteral("0"));

    w = apri();
    EXPECT_EQ(pagina(w), 1) << "the welcome page is skipped";
    EXPECT_TRUE(w->ChkTuttiFogli->isChecked());
    EXPECT_TRUE(w->TuttiFogli);
    EXPECT_TRUE(w->optMemorizzazione[1]->isChecked());
    // The rules between controls must hold after loading too, not just after a click: a restored
    // feeder choice locks manual storage again.
    EXPECT_FALSE(w->optMemorizzazione[0]->isEnabled());
    EXPECT_TRUE(w->opt16MCol[1]->isChecked());
    EXPECT_EQ(w->PercorsoScansioni, QStringLiteral("/tmp/scan/"));
    // The welcome page is skipped at the start but can still be reached with Back.
    w->cmdIndietro->click();
    EXPECT_EQ(pagina(w), 0);
}

TEST_F(Procedura, IlCursoreDeiSedicMilioniDiColoriSiMuoveAncheDaTastiera)
{
    WizardScanner *w = apri();
    // The window is shown so that the sliders can take focus and keys like real controls.
    w->Show();
    w->cmdAvanti->click();
    w->cmdAvanti->click();
    w->optMemorizzazione[1]->click();
    w->cmdAvanti->click(); // the formats page
    // JPG is chosen in both groups because the quality sliders belong to that format.
    w->opt16MCol[3]->click();
    w->Opt256Col[3]->click();
    w->sld16Mcol->setFocus();
    // One key press moves the slider from position 0 to 1, which takes the factor from 2 to 10;
    // End jumps to the last position, factor 150.
    QTest::keyClick(w->sld16Mcol, Qt::Key_Right);
    EXPECT_EQ(w->Qualita16MColori, 10);
    QTest::keyClick(w->sld16Mcol, Qt::Key_End);
    EXPECT_EQ(w->Qualita16MColori, 150);
    QTest::keyClick(w->sld256col, Qt::Key_Right);
    EXPECT_EQ(w->Qualita256Colori, 10);
}

} // namespace
