// The end of a working day: a picture opened from the explorer for editing and closed with
// Ctrl+F4, a page scanned through the wizard, the register window opened on the folder; then a
// document put on the pre-mastering list, every window closed with Ctrl+F4, and the CD wizard
// reached.
#include "tests/journeys/FileProva.h"
#include "tests/journeys/ViaggioExplorer.h"

#include "access/StatoAccesso.h"
#include "imaging/LEAD.h"
#include "imaging/Viewer.h"
#include "intake/WizardScanner.h"
#include "platform/scan/Scanner.h"
#include "protocol/FrmDatiAggiuntivi.h"
#include "protocol/ModDatiAgg.h"
#include "search/FrmQueryTv.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTreeWidgetItemIterator>

using namespace viaggi;

namespace
{

class Chiusura : public ViaggioExplorer
{
protected:
    // The child windows the main window lists.
    QStringList finestre() const
    {
        QStringList nomi;
        for (QMdiSubWindow *s : main_->mdiArea()->subWindowList())
            nomi << (s->widget() ? s->widget()->objectName() : QString());
        return nomi;
    }

    // The main window takes the keyboard back, as the window system gives it back when a pop-up
    // menu or another top-level window closes (the test's screen does not).
    void tastiera()
    {
        main_->activateWindow();
        QCoreApplication::processEvents();
    }

    // The active child window closed with Ctrl+F4, typed as the window system hands it over: to
    // the focus of the main window.
    void chiudiAttiva()
    {
        ui::FormBase *attiva = main_->ActiveForm();
        ASSERT_NE(attiva, nullptr) << "no active child window";
        const QString nome = attiva->Name();
        QPointer<QWidget> w = attiva->widget();
        passo(QStringLiteral("Ctrl+F4 on ") + nome, [&] {
            QWidget *fuoco = QApplication::focusWidget() ? QApplication::focusWidget() : main_;
            QTest::keyClick(fuoco, Qt::Key_F4, Qt::ControlModifier);
        });
        EXPECT_TRUE(!w || !w->isVisible()) << nome.toStdString() << " did not close";
    }
};

} // namespace

TEST_P(Chiusura, PictureScanAndRegisterClosedLeaveTheWayToTheCdWizard)
{
    if (!scannerDiProva())
        GTEST_SKIP() << "the scanner system was started by an earlier test of this process";
    // The CD wizard stands in: it leaves no answers, so the run ends after it.
    const QString wizard = percorso(QStringLiteral("wizard.sh"));
    {
        QFile w(wizard);
        ASSERT_TRUE(w.open(QIODevice::WriteOnly));
        w.write("#!/bin/sh\nexit 0\n");
        w.close();
        w.setPermissions(w.permissions() | QFileDevice::ExeOwner);
    }
    const QString jpeg = percorso(QStringLiteral("documenti/logo.jpg"));
    ASSERT_TRUE(creaImmagine(jpeg, "JPEG", 128, 150));

    avvia();
    Accesso::strade().ShellExecute = [](const QString &, const QString &) { return 42; };
    ASSERT_NE(explorer(), nullptr);
    nuovaCartella(QStringLiteral("Ufficio"));
    archivia(QStringLiteral("Ufficio"), {jpeg}, QStringLiteral("Disco locale"));
    dettagli();

    // --- The picture for editing, closed with Ctrl+F4.
    clicDocumento(QStringLiteral("logo"));
    {
        QTreeWidgetItem *d = documento(QStringLiteral("logo"));
        ASSERT_NE(d, nullptr);
        QTreeWidget *l = explorer_->ListView1;
        scegli("MnuVisualizzaD");
        clic(l->viewport(), punto(l, d), Qt::RightButton, QStringLiteral("pop-up of logo"));
        scelto("MnuVisualizzaD");
        tastiera();
    }
    ASSERT_NE(LEAD::FinestraAttiva(), nullptr) << "no image window opened";
    chiudiAttiva();
    EXPECT_EQ(LEAD::FinestraAttiva(), nullptr);
    EXPECT_FALSE(finestre().contains(QStringLiteral("Viewer")));

    // --- A page scanned through the wizard, archived into the folder (no second document).
    explorer_->SetFocus();
    clicNodo(QStringLiteral("Ufficio"));
    menu("mnuAcqNuova");
    auto *w = forma<WizardScanner>();
    ASSERT_NE(w, nullptr);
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
    if (w->chkRichiestaCommento->isChecked())
        clicca(w->chkRichiestaCommento, QStringLiteral("no comments"));
    clicca(w->cmdAvanti, QStringLiteral("Avanti"));
    w->LEAD1->Sorgente().setResolution(50);
    script().answerMsgBox(ui::vbNo);
    clicca(w->cmdFine, QStringLiteral("Fine"));
    script().verify();
    EXPECT_EQ(forma<WizardScanner>(), nullptr);
    tastiera();

    // --- The register window on the folder's documents.
    clicDocumento(QStringLiteral("logo"));
    tasto(explorer_->ListView1, Qt::Key_A, QStringLiteral("select all"), Qt::ControlModifier);
    // An archive without the register (a new one) opens the window on the additional data
    // alone, after a notice.
    if (!ModDatiAgg::ProtocolloAttivo || ModDatiAgg::TipoNumerazione == 3)
        script().answerMsgBox(ui::vbOK);
    premi("DATIAGGIUNTIVI");
    script().verify();
    auto *registro = forma<FrmDatiAggiuntivi>();
    ASSERT_NE(registro, nullptr);
    chiudiAttiva();
    EXPECT_EQ(forma<FrmDatiAggiuntivi>(), nullptr);

    // --- A document on the pre-mastering list, from the result tree of every document.
    pulsante(9);
    menu("MnuvisTutti");
    auto *albero = dynamic_cast<FrmQueryTv *>(main_->ActiveForm());
    ASSERT_NE(albero, nullptr) << "no result tree";
    passo(QStringLiteral("tree expanded"), [&] { albero->Tree->expandAll(); });
    QTreeWidgetItem *n = nullptr;
    for (QTreeWidgetItemIterator it(albero->Tree); *it && !n; ++it)
        if (FrmQueryTv::Chiave(*it).startsWith(QLatin1Char('D')))
            n = *it;
    ASSERT_NE(n, nullptr);
    clic(albero->Tree->viewport(), punto(albero->Tree, n), Qt::LeftButton, QStringLiteral("node"));
    scegli("mnuMasterizza2");
    clic(albero->Tree->viewport(), punto(albero->Tree, n), Qt::RightButton,
         QStringLiteral("pop-up"));
    scelto("mnuMasterizza2");
    tastiera();

    // --- Every window closed with Ctrl+F4: the main window lists none.
    for (int i = 0; i < 8 && main_->ActiveForm(); ++i)
        chiudiAttiva();
    EXPECT_TRUE(finestre().isEmpty()) << finestre().join(u',').toStdString();

    // --- The CD wizard runs.
    qputenv("VELMORA_WIZARD", QFile::encodeName(wizard));
    script().answerMsgBox(ui::vbYes);
    menu("MnuWizardMasterizzazione");
    qunsetenv("VELMORA_WIZARD");
    script().verify();
    for (const velmora::test::ShownDialog &d : script().shown())
        EXPECT_FALSE(d.text.startsWith(testo(276))) << d.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Lingue, Chiusura, lingueEMotori(), nomeLingua);
