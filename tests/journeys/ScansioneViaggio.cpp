// Scanning: the scanner source chosen from the scanner menu; a folder made in the explorer and
// selected; the quick scanning command's wizard walked page by page (automatic storage in a
// folder chosen in the folder browser, a comment for each document); two pages scanned from SANE's
// test scanner; when the wizard closes, the explorer archives both files with their comments into
// the selected folder. The tree's pop-up opens the wizard too, and Annulla leaves nothing behind.
// Stored by name, the name typed in the save dialog decides the format written, and a name
// whose extension no type offered takes is refused.
#include "tests/journeys/ViaggioExplorer.h"

#include "explorer/FrmExplorer.h"
#include "intake/WizardScanner.h"
#include "platform/image/ImageControl.h"
#include "platform/scan/Scanner.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

using namespace viaggi;

namespace
{

class Scansione : public ViaggioExplorer
{
};

} // namespace

TEST_P(Scansione, TwoPagesFromTheWizardArchivedIntoTheSelectedFolder)
{
    if (!scannerDiProva(2))
        GTEST_SKIP() << "the scanner system was started by an earlier test of this process";
    avvia();
    ASSERT_NE(explorer(), nullptr);
    nuovaCartella(QStringLiteral("Bollette"));

    // --- The source: the second of the two.
    script().answerCustom(QStringLiteral("SelezionaSorgente"), 1);
    menu("mnuSorgente");
    script().verify();

    // --- The tree's pop-up opens the wizard; Annulla closes it and gives the main window back.
    clicNodo(QStringLiteral("Bollette"));
    scegli("mnuScanExt");
    clicNodo(QStringLiteral("Bollette"), Qt::RightButton);
    scelto("mnuScanExt");
    auto *w = forma<WizardScanner>();
    ASSERT_NE(w, nullptr);
    clicca(w->cmdAnnulla, QStringLiteral("Annulla"));
    EXPECT_EQ(forma<WizardScanner>(), nullptr);
    EXPECT_TRUE(main_->menuBar()->isEnabled());

    // --- Quick scanning: the wizard's pages.
    menu("mnuAcqNuova");
    w = forma<WizardScanner>();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(main_->menuBar()->isEnabled());
    clicca(w->cmdAvanti, QStringLiteral("Avanti"));
    clicca(w->OptTipoDoc[0], QStringLiteral("single page"));
    clicca(w->cmdAvanti, QStringLiteral("Avanti"));
    clicca(w->optMemorizzazione[1], QStringLiteral("automatic storage"));
    const QString cartella = percorso(QStringLiteral("scansioni"));
    QDir().mkpath(cartella);
    script().answerFolder(cartella);
    clicca(w->CmdPercorso, QStringLiteral("Sfoglia"));
    clicca(w->cmdAvanti, QStringLiteral("Avanti"));
    clicca(w->cmdAvanti, QStringLiteral("Avanti"));
    EXPECT_TRUE(w->chkRichiestaCommento->isChecked());
    clicca(w->cmdAvanti, QStringLiteral("Avanti"));
    w->LEAD1->Sorgente().setResolution(50);

    // --- Fine: a page and its comment, another document, a page and its comment; then the
    // explorer's batch asks for the files' new author and their new unit.
    script()
        .answerInput(QStringLiteral("bolletta luce"))
        .answerMsgBox(ui::vbYes)
        .answerInput(QStringLiteral("bolletta gas"))
        .answerMsgBox(ui::vbNo);
    domandePrimoArchivio(cartella, QStringLiteral("Disco scansioni"));
    clicca(w->cmdFine, QStringLiteral("Fine"));
    script().verify();
    EXPECT_EQ(forma<WizardScanner>(), nullptr);
    EXPECT_TRUE(main_->menuBar()->isEnabled());
    EXPECT_EQ(QDir(cartella).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(campo(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti d INNER JOIN Tnomi n ON "
                                   "n.cdprop = d.cdprop AND n.tipo = d.tipoprop WHERE "
                                   "n.descrizione = 'Bollette' AND d.provenienza = 'SCANN'"))
                  .toInt(),
              2);
    EXPECT_EQ(campo(QStringLiteral("SELECT COUNT(*) FROM Tcommenti WHERE Testo LIKE 'bolletta %'"))
                  .toInt(),
              2);
    EXPECT_EQ(explorer_->ListView1->topLevelItemCount(), 2) << "the folder's list shows them";
}

INSTANTIATE_TEST_SUITE_P(Lingue, Scansione, lingueEMotori(), nomeLingua);

namespace
{

class ScansioneManuale : public Scansione
{
};

} // namespace

TEST_P(ScansioneManuale, TheNameTypedInTheSaveDialogDecidesTheFormatAndAStrangeOneIsRefused)
{
    if (!scannerDiProva(2))
        GTEST_SKIP() << "the scanner system was started by an earlier test of this process";
    avvia();
    ASSERT_NE(explorer(), nullptr);
    nuovaCartella(QStringLiteral("Scansioni"));
    clicNodo(QStringLiteral("Scansioni"));

    // --- The wizard: a single page, stored by name, no comments.
    menu("mnuAcqNuova");
    auto *w = forma<WizardScanner>();
    ASSERT_NE(w, nullptr);
    clicca(w->cmdAvanti, QStringLiteral("Avanti"));
    clicca(w->OptTipoDoc[0], QStringLiteral("single page"));
    clicca(w->cmdAvanti, QStringLiteral("Avanti"));
    clicca(w->optMemorizzazione[0], QStringLiteral("manual storage"));
    clicca(w->cmdAvanti, QStringLiteral("Avanti"));
    if (w->chkRichiestaCommento->isChecked())
        clicca(w->chkRichiestaCommento, QStringLiteral("no comments"));
    clicca(w->cmdAvanti, QStringLiteral("Avanti"));
    w->LEAD1->Sorgente().setResolution(50);

    // --- Fine: the first page named .tif with the preselected type kept; another document,
    // named .png (refused, then .bmp); then the explorer's batch asks for the files' new author
    // and their new unit.
    const QString cartella = percorso(QStringLiteral("scansioni"));
    QDir().mkpath(cartella);
    const QString tif = cartella + QStringLiteral("/ricevuta.tif");
    const QString png = cartella + QStringLiteral("/foto.png");
    const QString bmp = cartella + QStringLiteral("/foto.bmp");
    script()
        .answerSave(tif)
        .answerMsgBox(ui::vbYes)
        .answerSave(png)
        .answerMsgBox(ui::vbOK)
        .answerSave(bmp)
        .answerMsgBox(ui::vbNo);
    domandePrimoArchivio(tif, QStringLiteral("Disco scansioni"));
    clicca(w->cmdFine, QStringLiteral("Fine"));
    script().verify();
    bool rifiutato = false;
    for (const velmora::test::ShownDialog &d : script().shown())
        rifiutato = rifiutato || d.text == testo(887);
    EXPECT_TRUE(rifiutato) << "the .png name is refused with its message";
    EXPECT_EQ(QDir(cartella).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("foto.bmp"), QStringLiteral("ricevuta.tif")}));
    image::ImageControl c;
    ASSERT_EQ(c.GetFileInfo(tif), 0);
    EXPECT_EQ(c.InfoFormat(), 3) << "a .tif name holds a TIFF image";
    ASSERT_EQ(c.GetFileInfo(bmp), 0);
    EXPECT_EQ(c.InfoFormat(), 6) << "a .bmp name holds a Windows bitmap";
    EXPECT_EQ(campo(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti d INNER JOIN Tnomi n ON "
                                   "n.cdprop = d.cdprop AND n.tipo = d.tipoprop WHERE "
                                   "n.descrizione = 'Scansioni' AND d.provenienza = 'SCANN'"))
                  .toInt(),
              2);
}

INSTANTIATE_TEST_SUITE_P(Lingue, ScansioneManuale, lingueInCartella(), nomeLingua);
