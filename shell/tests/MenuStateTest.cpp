// The menus and the toolbar follow the window the user works in, and the registry of open image
// windows and text viewers.
#include "shell/tests/FinestraPrincipaleFixture.h"

#include "common/FinestraNumerata.h"
#include "explorer/FrmExplorer.h"
#include "imaging/Viewer.h"
#include "imaging/frmToolbar.h"
#include "search/FrmGrid.h"
#include "shell/FrmImpostazioni.h"
#include "shell/ImmagineToolbar.h"

#include <QFrame>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace finestra_principale_test;

namespace
{

// A text viewer as the printouts will make it: it registers itself when it loads.
class frmBigFoot : public ui::Form, public FinestraNumerata
{
public:
    // The Testo kind gives this window a key with T, such as T1, where an image window gets one
    // with P.
    frmBigFoot() : ui::Form(ui::FormKind::MdiChild), FinestraNumerata(FinestraNumerata::Tipo::Testo)
    {
    }

protected:
    // Registration gives the window its numero, and Form_Unload hands the same key back to drop
    // the entry, so the two calls have to stay a pair.
    void Form_Load() override { Generiche::AggiungiFinestra(this); }
    void Form_Unload(int &) override { Generiche::RimuoviFinestra(numero); }
};

bool controlliPaginaVisibili(MdiMain *main)
{
    return main->Toolbar1[12]->isEnabled() && main->Toolbar1[13]->isEnabled() &&
           main->Toolbar0[12]->isVisibleTo(main) && main->Toolbar0[13]->isVisibleTo(main) &&
           main->TextPagina->isVisibleTo(main);
}

// Not the plain opposite of controlliPaginaVisibili(): every part has to be off here, so a
// half-switched set, say button 12 on and 13 off, fails both helpers.
bool controlliPaginaSpenti(MdiMain *main)
{
    return !main->Toolbar1[12]->isEnabled() && !main->Toolbar1[13]->isEnabled() &&
           !main->Toolbar0[12]->isVisibleTo(main) && !main->Toolbar0[13]->isVisibleTo(main) &&
           !main->TextPagina->isVisibleTo(main);
}

// create() loads the window, which already registers it, but does not show it. The caller can thus
// set the view fields before Show(), when the menus and the toolbar take them over. immagine(3, 2)
// is page 2 of 3.
Viewer *immagine(int pagine, int pagina)
{
    auto *v = ui::Forms::create<Viewer>();
    v->MultiPage = std::int16_t(pagine);
    v->CurPagina = std::int16_t(pagina);
    v->Filename = QStringLiteral("/tmp/pagine.tif");
    return v;
}

} // namespace

// AggiornaMenu() is called by hand with the main window as its subject: D switches the archive
// commands off, A switches them on again, and PopUpDue ends up hidden either way.
TEST_F(ProgrammaAvviato, TheMainWindowSwitchesTheArchiveMenusAndTheUtilityCommandsThatNeedThem)
{
    MdiMain *main = avvia();
    // (MnuMelvaris is hidden at every start; a hidden item never answers.)
    const char *archivio[] = {"MnuFile",
                              "MnuMasterizzazione",
                              "MnuGsDocumenti",
                              "MnuTabelle",
                              "MnuImposta",
                              "MnuSegnalibro",
                              "MnuProgressivi",
                              "MnuVolumi",
                              "MnuRicDizionario",
                              "MnuRicostruzione",
                              "MnuRicIndFt",
                              "MnuAzzIndFullText",
                              "MnuAzzeraProtocolli"};
    // Shown by hand first, so that finding it hidden afterwards is the work of AggiornaMenu().
    voce("PopUpDue")->setVisible(true);

    Generiche::AggiornaMenu(QStringLiteral("D"), main);
    for (const char *m : archivio)
        EXPECT_FALSE(voce(m)->isEnabled()) << m;
    for (const char *m : {"MnuUtility", "MnuImpGenerali"})
        EXPECT_TRUE(voce(m)->isEnabled()) << m;
    EXPECT_FALSE(voce("PopUpDue")->isVisible());

    voce("PopUpDue")->setVisible(true);
    Generiche::AggiornaMenu(QStringLiteral("A"), main);
    for (const char *m : archivio)
        EXPECT_TRUE(voce(m)->isEnabled()) << m;
    EXPECT_FALSE(voce("PopUpDue")->isVisible());
    // The main window leaves the image menu alone.
    voce("MnuImmagine")->setVisible(true);
    Generiche::AggiornaMenu(QStringLiteral("V"), main);
    EXPECT_TRUE(voce("MnuImmagine")->isVisible());
}

// For the explorer, A shows PopUpDue and hides the image menu, and D hides PopUpDue. The last part
// makes no direct call for the settings form: showing it makes it active, and the menus must
// follow from that.
TEST_F(ProgrammaAvviato, TheExplorerHasItsMenuInTheBarOnlyWhileActive)
{
    MdiMain *main = avvia();
    FrmExplorer *explorer = ui::Forms::instance<FrmExplorer>();
    voce("MnuImmagine")->setVisible(true);
    Generiche::AggiornaMenu(QStringLiteral("A"), explorer);
    EXPECT_TRUE(voce("PopUpDue")->isVisible());
    EXPECT_FALSE(voce("MnuImmagine")->isVisible());
    Generiche::AggiornaMenu(QStringLiteral("D"), explorer);
    EXPECT_FALSE(voce("PopUpDue")->isVisible());

    // Any other window hides both, the settings form as well.
    Generiche::AggiornaMenu(QStringLiteral("A"), explorer);
    voce("MnuImmagine")->setVisible(true);
    FrmImpostazioni *impostazioni = ui::Forms::instance<FrmImpostazioni>();
    impostazioni->Show();
    EXPECT_EQ(main->ActiveForm(), impostazioni);
    EXPECT_FALSE(voce("PopUpDue")->isVisible());
    EXPECT_FALSE(voce("MnuImmagine")->isVisible());
}

// The steps build on each other: each starts from the window and the page controls that the one
// before left in front, so their order cannot be changed freely.
TEST_F(ProgrammaAvviato, AnImageWindowBringsTheImageMenuItsViewMarksAndItsPageControls)
{
    MdiMain *main = avvia();
    Viewer *piuPagine = immagine(3, 2);
    piuPagine->ViewNormal = false;
    piuPagine->ViewFit = true;
    piuPagine->Show();
    ASSERT_EQ(main->ActiveForm(), piuPagine);
    EXPECT_TRUE(voce("MnuImmagine")->isVisible());
    EXPECT_FALSE(voce("PopUpDue")->isVisible());
    EXPECT_TRUE(voce("MenuViewFit")->isChecked());
    EXPECT_FALSE(voce("MenuViewNormal")->isChecked());
    EXPECT_TRUE(controlliPaginaVisibili(main));
    EXPECT_EQ(main->TextPagina->text(), QStringLiteral("2"));

    Viewer *unaPagina = immagine(1, 1);
    unaPagina->Show();
    EXPECT_TRUE(voce("MnuImmagine")->isVisible());
    EXPECT_TRUE(voce("MenuViewNormal")->isChecked());
    // The three-page window is still open behind this one; the controls go by the window in front.
    EXPECT_TRUE(controlliPaginaSpenti(main));

    // From a multi-page image straight to the explorer: its menu comes, the image menu goes, the
    // page controls stay as they were.
    piuPagine->Show();
    EXPECT_TRUE(controlliPaginaVisibili(main));
    ui::Forms::instance<FrmExplorer>()->Show();
    EXPECT_TRUE(voce("PopUpDue")->isVisible());
    EXPECT_FALSE(voce("MnuImmagine")->isVisible());
    EXPECT_TRUE(controlliPaginaVisibili(main));

    // Closing an image window hides the image menu and the page controls, other images or not.
    piuPagine->Show();
    unaPagina->Unload();
    EXPECT_FALSE(voce("MnuImmagine")->isVisible());
    EXPECT_TRUE(controlliPaginaSpenti(main));
}

TEST_F(ProgrammaAvviato, AnOpenToolPaletteFollowsTheActiveImageWindow)
{
    MdiMain *main = avvia();
    frmToolbar *palette = ui::Forms::instance<frmToolbar>();
    // setChecked() emits toggled but not triggered, so the item is marked without acting as a menu
    // click.
    voce("MnuBarraStru")->setChecked(true);
    Viewer *v = immagine(1, 1);
    // Set before Show(), because the palette takes the values over when the window becomes active.
    v->ButtonKeyLf = 4;
    v->ViewFactor = 7;
    v->CrcColor = 0x0000FF; // red in 0x00BBGGRR
    v->BrcColor = 0xFF0000; // blue
    v->Show();
    ASSERT_EQ(main->ActiveForm(), v);
    EXPECT_EQ(palette->PulsantePremuto(), 4);
    EXPECT_EQ(palette->txtViewFactor->text(), QStringLiteral("7"));
    // If the colour bytes were read in the opposite order, red and blue would change places and
    // both checks would fail.
    EXPECT_EQ(palette->Shape1->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(palette->Shape2->palette().color(QPalette::Window), QColor(Qt::blue));
}

// Each kind counts on its own and upwards: P1 is given back, yet the next image gets P2, while the
// first text viewer starts at T1. A key kept from a closed window can so never lead to a newer
// one.
TEST_F(ProgrammaAvviato, OpenImageWindowsAndTextViewersGetKeysNeverReusedInARun)
{
    avvia();
    Viewer *primo = immagine(1, 1);
    EXPECT_EQ(primo->numero, QStringLiteral("P1"));
    EXPECT_EQ(Generiche::FinestreAperte.value(QStringLiteral("P1")), primo);
    primo->Unload();
    EXPECT_FALSE(Generiche::FinestreAperte.contains(QStringLiteral("P1")));
    Viewer *secondo = immagine(1, 1);
    EXPECT_EQ(secondo->numero, QStringLiteral("P2"));
    auto *testo = ui::Forms::create<frmBigFoot>();
    EXPECT_EQ(testo->numero, QStringLiteral("T1"));
    // P2 and T1: P1 is gone, and the start itself registered nothing.
    EXPECT_EQ(Generiche::FinestreAperte.size(), 2);

    // A result grid removes its own result number: nothing registered goes.
    FrmGrid *griglia = ui::Forms::create<FrmGrid>();
    // A bare "1" has no kind letter, so it matches neither P2 nor T1.
    griglia->numero = QStringLiteral("1");
    griglia->Unload();
    EXPECT_EQ(Generiche::FinestreAperte.size(), 2);
    Generiche::RimuoviFinestra(QStringLiteral("P9"));
    EXPECT_EQ(Generiche::FinestreAperte.size(), 2);
}
