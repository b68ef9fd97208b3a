// Scanning as a user does it, in Italian and in English: the scanner menu's quick scanning opens
// the wizard over the explorer, its pages set automatic storage with a folder chosen in the folder
// browser, Fine scans a page from SANE's test scanner and asks its comment, and when the wizard
// closes the explorer archives the file, with its comment, into the folder selected in its tree.
#include "shell/tests/FinestraPrincipaleFixture.h"

#include "explorer/FrmExplorer.h"
#include "intake/WizardScanner.h"

#include <QCheckBox>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

using namespace finestra_principale_test;

namespace
{

class ScansioneDaMenu : public ProgrammaAvviato, public ::testing::WithParamInterface<int>
{
};

TEST_P(ScansioneDaMenu, LaScansioneVelocePortaIlFileNellaCartellaSceltaDellExplorer)
{
    if (scan::scannerSystemStarted())
        GTEST_SKIP() << "the scanner system was started by an earlier test of this process";
    scanner(true);
    imposta("Opzioni", "Lingua", QStringLiteral(" %1").arg(GetParam()));
    MdiMain *main = avvia();
    ASSERT_EQ(MainApi::BaseLingua, GetParam());

    // A folder in the archive, selected in the explorer's tree.
    MainDb::DbArchivio.Execute(QStringLiteral(
        "INSERT INTO Tnomi (cdprop, tipo, descrizione) VALUES ('7', 'F', 'Bollette')"));
    auto *explorer = ui::Forms::instance<FrmExplorer>();
    explorer->AttivaExplorer();
    QTreeWidgetItem *cartella = explorer->TrovaNodo(QStringLiteral("CF7"));
    ASSERT_NE(cartella, nullptr);
    explorer->TreeView1->setCurrentItem(cartella);
    explorer->TreeView1_NodeClick(cartella);

    voce("mnuAcqNuova")->trigger();
    auto *w = ui::Forms::loadedInstance<WizardScanner>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Caption(), MainApi::Testo(1010));
    EXPECT_FALSE(main->menuBar()->isEnabled());
    const QString scansioni = qEnvironmentVariable("VELMORA_DATA_HOME") + QStringLiteral("/scan");
    QDir().mkpath(scansioni);
    w->cmdAvanti->click(); // kind of scan: single page
    w->cmdAvanti->click(); // storage
    w->optMemorizzazione[1]->click();
    script().answerFolder(scansioni);
    w->CmdPercorso->click();
    w->cmdAvanti->click(); // formats
    w->cmdAvanti->click(); // source and comment
    EXPECT_TRUE(w->chkRichiestaCommento->isChecked());
    w->cmdAvanti->click(); // summary
    w->LEAD1->Sorgente().setResolution(50);

    // The comment; no other document; then the explorer's batch: its new author and the new
    // unit's description.
    script()
        .answerInput(QStringLiteral("bolletta luce"))
        .answerMsgBox(ui::vbNo)
        .answerMsgBox(ui::vbYes)
        .answerInput(QStringLiteral("Disco delle scansioni"));
    w->cmdFine->click();
    script().verify();
    EXPECT_EQ(ui::Forms::loadedInstance<WizardScanner>(), nullptr);
    EXPECT_TRUE(main->menuBar()->isEnabled());
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti d JOIN Tcommenti c ON "
                                   "c.coddocumento = d.coddocumento WHERE d.cdprop = '7' AND "
                                   "d.provenienza = 'SCANN' AND c.Testo LIKE '%luce%'")),
              1);
    EXPECT_EQ(QDir(scansioni).entryList(QDir::Files).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Lingue, ScansioneDaMenu, ::testing::Values(0, 5000));

} // namespace
