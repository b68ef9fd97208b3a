// The pop-up commands the main window holds for its child windows, the scanner commands and the
// manual schema upgrade.
#include "shell/tests/FinestraPrincipaleFixture.h"

#include "common/Comandi.h"
#include "explorer/FrmExplorer.h"
#include "imaging/LEAD.h"
#include "intake/WizardScanner.h"

#include <QMenuBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace finestra_principale_test;

namespace
{

// A list window: it offers the list commands, none of the explorer's own.
class FinestraElenco : public ui::Form, public ComandiElenco
{
    Q_OBJECT
public:
    // As an MDI child it can become the main window's ActiveForm, the window the pop-up commands
    // are sent to.
    FinestraElenco() : ui::Form(ui::FormKind::MdiChild) {}
    // Names of the commands received, in order of arrival. Aggiorna and DocumentoCorrente leave no
    // entry.
    QStringList chiamate;
    void Selezionatutti() override { chiamate << QStringLiteral("Selezionatutti"); }
    void SelezionaInversa() override { chiamate << QStringLiteral("SelezionaInversa"); }
    void CambiaVista(int Tipo) override { chiamate << QStringLiteral("CambiaVista %1").arg(Tipo); }
    void Aggiorna() override {}
    std::int32_t DocumentoCorrente() const override { return 0; }
};

// Adds a tree node with its key in the UserRole data of column 0. The parent owns the node. The
// keys used below are MASTER for the root, C + type + code for a folder and S + number for a
// subfolder.
QTreeWidgetItem *nodo(QTreeWidgetItem *padre, const QString &testo, const QString &chiave)
{
    auto *n = new QTreeWidgetItem(padre, QStringList{testo});
    n->setData(0, Qt::UserRole, chiave);
    return n;
}

} // namespace

TEST_F(ProgrammaAvviato, PopUpCommandsReachTheActiveWindowThroughItsCommands)
{
    MdiMain *main = avvia();
    auto *elenco = ui::Forms::create<FinestraElenco>();
    elenco->Show();
    // The commands go to the active window, so the rest of the test means nothing unless the list
    // window is the active one.
    ASSERT_EQ(main->ActiveForm(), elenco);
    voce("mnuSelectall")->trigger();
    voce("mnuThumb2")->trigger();
    voce("mnuIcDettagli")->trigger();
    voce("mnuSelectinverse")->trigger();
    // The explorer's own commands leave any other window alone.
    voce("MnuPu7Sposta")->trigger();
    voce("MnuPu7Annulla")->trigger();
    voce("MnuNuovaCartella")->trigger();
    // The whole list is compared, order included, so a call caused by one of the three explorer
    // commands would show up as an extra entry. The thumbnail command arrives as view 99 and the
    // details command as view 3.
    EXPECT_EQ(elenco->chiamate, (QStringList{"Selezionatutti", "CambiaVista 99", "CambiaVista 3",
                                             "SelezionaInversa"}));
}

TEST_F(ProgrammaAvviato, DeletingASubfolderFromTheTreeAsksAndRefusesWhatItMustNot)
{
    MdiMain *main = avvia();
    QString cdprop, tipo;
    ASSERT_TRUE(MainDb::NuovaCartella(cdprop, tipo, QStringLiteral("Fatture")));
    const std::int32_t vuota =
        MainDb::NuovaSottoCartella(QStringLiteral("2023"), tipo, cdprop, true);
    const std::int32_t piena =
        MainDb::NuovaSottoCartella(QStringLiteral("2024"), tipo, cdprop, true);
    ASSERT_GT(vuota, 0);
    const std::int32_t d = documento(QStringLiteral("Fattura 1"));
    // One document is moved into 2024, which makes it the subfolder that must not be deleted,
    // while 2023 stays empty.
    MainDb::DbArchivio.Execute(
        QStringLiteral("UPDATE Tdocumenti SET sottocartella = ? WHERE coddocumento = ?"),
        {piena, d}, db::dbFailOnError);

    FrmExplorer *explorer = ui::Forms::instance<FrmExplorer>();
    explorer->Show();
    QTreeWidget *albero = explorer->TreeView1;
    // The nodes are added by hand with the keys the delete command reads. With type F and code 12,
    // for example, the folder's key would be CF12.
    auto *radice =
        nodo(albero->invisibleRootItem(), QStringLiteral("Archivio"), QStringLiteral("MASTER"));
    auto *cartella = nodo(radice, QStringLiteral("Fatture"), QStringLiteral("C") + tipo + cdprop);
    auto *predefinita = nodo(cartella, QStringLiteral("DEFAULT  "), QStringLiteral("S0"));
    auto *nodoVuota = nodo(cartella, QStringLiteral("2023"), QStringLiteral("S%1").arg(vuota));
    auto *nodoPiena = nodo(cartella, QStringLiteral("2024"), QStringLiteral("S%1").arg(piena));
    const auto sottocartelle = [this] {
        return conta(QStringLiteral("SELECT COUNT(*) FROM TSottoCartella"));
    };
    // Later counts are compared with this one, so subfolders that were in the table before the
    // test do not matter.
    const int prima = sottocartelle();

    // The root, a folder and the default subfolder: nothing, not a word.
    for (QTreeWidgetItem *n : {radice, cartella, predefinita}) {
        albero->setCurrentItem(n);
        voce("mnuEliminaCS")->trigger();
    }
    EXPECT_TRUE(script().shown().isEmpty());

    albero->setCurrentItem(nodoPiena);
    // A subfolder with a document gets a plain message instead of a question, and its node stays
    // among the three children.
    script().answerMsgBox(ui::vbOK);
    voce("mnuEliminaCS")->trigger();
    EXPECT_EQ(script().last().text, MainApi::Testo(350));
    EXPECT_EQ(cartella->childCount(), 3);

    albero->setCurrentItem(nodoVuota);
    // Answering No must leave both the table and the transaction level as they were; a level above
    // 0 would mean a transaction left open.
    script().answerMsgBox(ui::vbNo);
    voce("mnuEliminaCS")->trigger();
    EXPECT_EQ(script().last().text, MainApi::Testo(254));
    EXPECT_EQ(MainDb::SpazioLavoro.TransactionLevel(), 0);
    EXPECT_EQ(sottocartelle(), prima);

    // After Yes the row and its node go together: the table loses one row and the folder drops
    // from three children to two.
    script().answerMsgBox(ui::vbYes);
    voce("mnuEliminaCS")->trigger();
    EXPECT_EQ(MainDb::SpazioLavoro.TransactionLevel(), 0);
    EXPECT_EQ(sottocartelle(), prima - 1);
    EXPECT_EQ(cartella->childCount(), 2);
    EXPECT_EQ(main->ActiveForm(), explorer);
}

TEST_F(ProgrammaAvviato, TheDocumentInformationRefreshesTheSelectedItemOfTheList)
{
    MdiMain *main = avvia();
    const std::int32_t d = documento(QStringLiteral("Titolo nuovo"));
    const std::int32_t autore = MainDb::NuovoAutore(QStringLiteral("Rossi"));
    // The author is a real one, but type 999999 matches no document type. The refresh therefore
    // has one column it can look up and one it cannot.
    MainDb::DbArchivio.Execute(
        QStringLiteral("UPDATE Tdocumenti SET cdautore = ?, tipodocumento = 999999 WHERE "
                       "coddocumento = ?"),
        {autore, d}, db::dbFailOnError);
    FrmExplorer *explorer = ui::Forms::instance<FrmExplorer>();
    explorer->Show();
    // The item starts with outdated texts in the column order title, type, author, date, so a
    // changed column can be told from an untouched one.
    auto *voceElenco = new QTreeWidgetItem(
        explorer->ListView1, QStringList{"Titolo vecchio", "Tipo", "Autore", "05/01/2024"});
    // The refresh rewrites the list's selected item, so the item is made current before the
    // command runs.
    explorer->ListView1->setCurrentItem(voceElenco);
    explorer->ListView1->setFocus();
    Generiche::CodDocumentoCorrente = d;

    int mostrato = 0;
    // The dialog looks for the document's file, whose unit is not registered here.
    script().answerMsgBox(ui::vbOK);
    // The handler counts how often the dialog opens. It is queued before the call because the
    // modal dialog runs inside the command.
    script().answerModal(QStringLiteral("FrmGsDocum"), [&](ui::FormBase &) { ++mostrato; });
    main->MnuVariaDocumentoD_Click();
    EXPECT_EQ(mostrato, 1);
    EXPECT_EQ(voceElenco->text(0), QStringLiteral("Titolo nuovo"));
    EXPECT_EQ(voceElenco->text(2), QStringLiteral("Rossi"));
    // The type is not found: its column keeps its text.
    EXPECT_EQ(voceElenco->text(1), QStringLiteral("Tipo"));
    EXPECT_EQ(Generiche::CodDocumentoCorrente, d);

    // Without a current document nothing opens.
    Generiche::CodDocumentoCorrente = 0;
    // The counter stays at 1, which shows that the dialog was not opened a second time.
    main->MnuVariaDocumentoD_Click();
    EXPECT_EQ(mostrato, 1);
}

TEST_F(ProgrammaAvviato, TheManualUpgradeOnACurrentArchiveIsNotNeeded)
{
    MdiMain *main = avvia();
    script().answerMsgBox(ui::vbOK);
    main->MnuUpgrade_Click();
    EXPECT_EQ(script().last().text, QStringLiteral("Upgrade non necessario!"));
}

TEST_F(ProgrammaAvviato, TheScannerCommandsWithAScannerPresent)
{
    // The scanner system, once started, stays so for the whole process, and this test needs to
    // begin before that.
    if (scan::scannerSystemStarted())
        GTEST_SKIP() << "the scanner system was started by an earlier test of this process";
    // The scanner is declared before the program starts, so that the start-up already finds it
    // when the menu entries are enabled.
    scanner(true);
    MdiMain *main = avvia();
    EXPECT_TRUE(voce("mnuSorgente")->isEnabled());
    EXPECT_TRUE(voce("mnuAcqNuova")->isEnabled());

    // The selection: cancelled says nothing; a choice is kept.
    script().answerCustom(QStringLiteral("SelezionaSorgente"), QVariant());
    voce("mnuSorgente")->trigger();
    EXPECT_EQ(script().last().kind, velmora::test::DialogKind::Custom);
    EXPECT_TRUE(LEAD::SorgenteScanner().isEmpty());
    script().answerCustom(QStringLiteral("SelezionaSorgente"), 1);
    voce("mnuSorgente")->trigger();
    EXPECT_EQ(LEAD::SorgenteScanner(), QStringLiteral("test:1"));
    // One dialog for each of the two selections and nothing more, so neither outcome adds a
    // message.
    EXPECT_EQ(script().shown().size(), 2);

    // The scanning wizard: the main window takes no input until the wizard closes.
    voce("mnuAcqNuova")->trigger();
    auto *wizard = ui::Forms::loadedInstance<WizardScanner>();
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(wizard->Visible());
    EXPECT_FALSE(main->menuBar()->isEnabled());
    EXPECT_NE(ui::Forms::loadedInstance<FrmExplorer>(), nullptr);
    wizard->Unload();
    EXPECT_TRUE(main->menuBar()->isEnabled());
}

#include "ComandiPopupTest.moc"

namespace
{

// While a question is on screen, another program tries to commit to the archive.
class AltroProgrammaDurante : public velmora::test::ScriptedInteraction
{
public:
    QString cartella;
    // The transaction level of the program's workspace at each question; 0 means that no
    // transaction was open while the user was being asked.
    QList<int> livelli;
    bool altroHaScritto = false;
    int messageBox(const ui::MsgBoxRequest &request) override
    {
        livelli << MainDb::SpazioLavoro.TransactionLevel();
        // A workspace of its own keeps this write outside the program's transactions, as a second
        // program's would be.
        db::Workspace altro = db::DBEngine::CreateWorkspace();
        try {
            db::Database d = altro.OpenDatabase(cartella + QStringLiteral("/velmora32.mdb"));
            d.Execute(QStringLiteral("INSERT INTO TAutori (cdautore, descrizione) "
                                     "VALUES (990, 'Scritto durante la domanda')"),
                      db::dbFailOnError);
            // Reached only when the insert went through. If it throws, because the archive is
            // locked for instance, the flag stays false and the test fails on it rather than on an
            // exception.
            altroHaScritto = true;
            d.Close();
        } catch (const std::exception &) {
        }
        altro.Close();
        // The scripted answer is given after the other write has ended, so the deletion goes on
        // with that row already stored.
        return ScriptedInteraction::messageBox(request);
    }
};

} // namespace

// Runs a confirmed deletion while a second workspace writes to the same archive during the
// question. A transaction opened before the question would show as a level above 0, and a lock
// could make the other write fail.
TEST_F(ProgrammaAvviato, DeletingASubfolderAsksBeforeItTakesAnyLock)
{
    avvia();
    QString cdprop, tipo;
    ASSERT_TRUE(MainDb::NuovaCartella(cdprop, tipo, QStringLiteral("Fatture")));
    const std::int32_t vuota =
        MainDb::NuovaSottoCartella(QStringLiteral("2023"), tipo, cdprop, true);
    FrmExplorer *explorer = ui::Forms::instance<FrmExplorer>();
    explorer->Show();
    QTreeWidget *albero = explorer->TreeView1;
    auto *nodoVuota =
        nodo(albero->invisibleRootItem(), QStringLiteral("2023"), QStringLiteral("S%1").arg(vuota));
    albero->setCurrentItem(nodoVuota);

    AltroProgrammaDurante interazione;
    interazione.cartella = MainDb::CartellaDati;
    interazione.answerMsgBox(ui::vbYes);
    // The local object replaces the script for this one command and is swapped out right after it,
    // before it goes out of scope.
    ui::setInteraction(&interazione);
    voce("mnuEliminaCS")->trigger();
    ui::setInteraction(&script());

    // The list must hold exactly one 0: a single question, asked with no transaction open.
    EXPECT_EQ(interazione.livelli, QList<int>{0});
    EXPECT_TRUE(interazione.altroHaScritto);
    EXPECT_EQ(
        conta(
            QStringLiteral("SELECT COUNT(*) FROM TSottoCartella WHERE scartella = %1").arg(vuota)),
        0);
    // Both writes survive: the subfolder is gone and the row inserted during the question is still
    // there.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TAutori WHERE cdautore = 990")), 1);
}
