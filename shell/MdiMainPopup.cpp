// The commands of the pop-up menus that the main window holds for its child windows. Most pass the
// request to the active child window: the explorer's own commands to the explorer, the list
// commands to any window that offers ComandiElenco; another window is left alone. The explorer's
// folder tree is its QTreeWidget "TreeView1", each node keeping its key
// ("MASTER", "C<kind><code>", "S<code>") in Qt::UserRole of column 0.
#include "shell/MdiMain.h"

#include "access/FrmGsDocum.h"
#include "access/MainApi.h"
#include "common/Comandi.h"
#include "common/Errori.h"
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "database/MainDb.h"
#include "database/Righe.h"
#include "explorer/FrmExplorer.h"
#include "imaging/LEAD.h"
#include "mastering/Master.h"
#include "mastering/Praxo.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"
#include "shell/FrmImpostazioni.h"
#include "shell/Registro.h"

#include <QListWidget>
#include <QPointer>
#include <QTreeWidget>

#include <exception>

namespace
{

QTreeWidget *alberoDi(ui::FormBase *finestra)
{
    return finestra ? finestra->control<QTreeWidget>(QStringLiteral("TreeView1")) : nullptr;
}

void liberaBlocchi()
{
    db::DBEngine::Idle(db::dbFreeLocks);
}

// The list command of the view modes, for the active list window.
void cambiaVista(int tipo)
{
    ui::MdiForm *main = ui::Forms::mainForm();
    if (auto *elenco = main ? dynamic_cast<ComandiElenco *>(main->ActiveForm()) : nullptr)
        elenco->CambiaVista(tipo);
}

} // namespace

// --- PopUpDue: the explorer's folder tree ---

void MdiMain::PopUpDue_Click()
{
    if (auto *explorer = finestraAttiva<FrmExplorer>())
        explorer->ControllaMenu();
}

void MdiMain::MnuNuovaCartella_Click()
{
    if (auto *explorer = finestraAttiva<FrmExplorer>())
        explorer->AggiungiCartella();
}

void MdiMain::MnuNuovaSCartella_Click()
{
    if (auto *explorer = finestraAttiva<FrmExplorer>())
        explorer->AggiungiSCartella();
}

void MdiMain::MnuNuovoDocumento_Click()
{
    if (auto *explorer = finestraAttiva<FrmExplorer>())
        explorer->InserisciNewDoc();
}

void MdiMain::mnuScanExt_Click()
{
    setMousePointer(ui::vbDefault);
    mostraScanner();
}

void MdiMain::mnuInternet_Click()
{
    if (auto *explorer = finestraAttiva<FrmExplorer>())
        explorer->InsertDaInternet();
}

void MdiMain::mnuModCS_Click()
{
    // The explorer stores the new name when the edit ends.
    if (auto *explorer = finestraAttiva<FrmExplorer>()) {
        explorer->ModificaNodo();
        return;
    }
    QTreeWidget *albero = alberoDi(ActiveForm());
    if (albero && albero->currentItem())
        albero->editItem(albero->currentItem(), 0);
}

void MdiMain::mnuEliminaCS_Click()
{
    try {
        QTreeWidget *albero = alberoDi(ActiveForm());
        QTreeWidgetItem *nodo = albero ? albero->currentItem() : nullptr;
        if (!nodo)
            return;
        QString titolo = nodo->text(0);
        while (titolo.endsWith(QLatin1Char(' ')))
            titolo.chop(1);
        const QString chiave = nodo->data(0, Qt::UserRole).toString();
        if (titolo == QLatin1String("DEFAULT") || !chiave.startsWith(QLatin1Char('S')))
            return;
        const std::int32_t codice = chiave.mid(1).toInt();
        // Whether documents are filed under the subfolder; read again inside the deletion, so
        // nothing filed while the question waited is lost.
        const auto conDocumenti = [codice] { return MainDb::DocumentiInSottoCartella(codice); };

        // Ask first, then change: no transaction is open while a question waits.
        if (conDocumenti()) {
            ui::MsgBox(MainApi::Testo(350), ui::vbInformation, ui::ProductName);
            return;
        }
        if (ui::MsgBox(MainApi::Testo(254), ui::vbQuestion + ui::vbYesNo, ui::ProductName) !=
            ui::vbYes)
            return;

        int messaggio = 0;
        {
            db::Transaction transazione(MainDb::SpazioLavoro);
            if (conDocumenti())
                messaggio = 350;
            else if (!MainDb::EliminaSottoCartella(codice))
                messaggio = 493;
            else
                transazione.commit();
        }
        if (messaggio != 0) {
            ui::MsgBox(MainApi::Testo(messaggio), ui::vbInformation, ui::ProductName);
            return;
        }
        delete nodo;
    } catch (const std::exception &e) {
        Errori::Mostra(e, QString(), ui::vbOKOnly);
    }
}

// --- MnuPopUpTre: the document lists ---

void MdiMain::MnuVariaDocumentoD_Click()
{
    // A copy of the code: the dialog may stand on a linked copy and the current document stays.
    const std::int32_t codice = Generiche::CodDocumentoCorrente;
    if (codice == 0)
        return;
    try {
        FrmGsDocum *dialogo = ui::Forms::instance<FrmGsDocum>();
        dialogo->PrendiDocum(codice);
        dialogo->Show(ui::vbModal);

        const std::optional<MainDb::DatiDocumento> documento = MainDb::Documento(codice);
        if (!documento)
            return;
        const QString titolo = documento->titolo;

        ui::FormBase *attiva = ActiveForm();
        if (!attiva)
            return;
        QWidget *controllo = attiva->widget()->focusWidget();
        auto *elenco = qobject_cast<QTreeWidget *>(controllo);
        // The explorer's document list, whatever of it has the focus (its tree, its icon view).
        const bool explorer = dynamic_cast<FrmExplorer *>(attiva) != nullptr;
        if (explorer)
            controllo = elenco = attiva->control<QTreeWidget>(QStringLiteral("ListView1"));
        if (!elenco && !qobject_cast<QListWidget *>(controllo))
            elenco = attiva->control<QTreeWidget>(QStringLiteral("ListView1"));
        QTreeWidgetItem *voce = elenco ? elenco->currentItem() : nullptr;
        if (auto *lista = qobject_cast<QListWidget *>(controllo)) {
            if (lista->currentItem())
                lista->currentItem()->setText(titolo);
            return;
        }
        if (!voce)
            return;
        voce->setText(0, titolo);
        if (!explorer)
            return;
        if (const std::optional<QString> autore = MainDb::NomeAutore(documento->cdautore))
            voce->setText(2, *autore);
        if (const std::optional<QString> tipo = MainDb::NomeTipoDocumento(documento->tipodocumento))
            voce->setText(1, *tipo);
    } catch (const std::exception &e) {
        Errori::Registra(lcShell(), e, QStringLiteral("showing the document's names"));
    }
}

void MdiMain::MnuVisualizzaD_Click()
{
    if (Generiche::CodDocumentoCorrente == 0)
        return;
    MainApi::AccediDocumento(Generiche::CodDocumentoCorrente, QStringLiteral("V"));
    liberaBlocchi();
}

void MdiMain::mnuVeuver_Click()
{
    MainApi::AccediDocumento(Generiche::CodDocumentoCorrente, QStringLiteral("W"));
    liberaBlocchi();
}

void MdiMain::MnuStampaD_Click()
{
    if (Generiche::CodDocumentoCorrente == 0)
        return;
    MainApi::AccediDocumento(Generiche::CodDocumentoCorrente, QStringLiteral("S"));
    liberaBlocchi();
    ui::DoEvents();
}

void MdiMain::mnuThumb_Click()
{
    if (auto *explorer = finestraAttiva<FrmExplorer>())
        explorer->AggiornaThumb();
}

void MdiMain::mnuMasterizza2_Click()
{
    Master::AggiungiDaMasterizzare();
}

void MdiMain::mnuSelectall_Click()
{
    if (auto *elenco = finestraAttiva<ComandiElenco>())
        elenco->Selezionatutti();
}

void MdiMain::mnuSelectinverse_Click()
{
    if (auto *elenco = finestraAttiva<ComandiElenco>())
        elenco->SelezionaInversa();
}

void MdiMain::mnuCreacoll2_Click()
{
    if (auto *explorer = finestraAttiva<FrmExplorer>())
        explorer->PopUpAzione(QStringLiteral("C"));
}

// --- MnuPopUp7: after documents were dropped on a folder ---

void MdiMain::MnuPu7Sposta_Click()
{
    if (auto *explorer = finestraAttiva<FrmExplorer>())
        explorer->PopUpAzione(QStringLiteral("S"));
}

void MdiMain::mnuCopia_Click()
{
    QPointer<FrmExplorer> explorer = finestraAttiva<FrmExplorer>();
    if (!explorer)
        return;
    explorer->CopiaFile();
    if (!explorer || !ui::Forms::isLoaded(explorer))
        return;
    explorer->SetFocus();
    // The node the documents were dropped on becomes the selected one and shows its documents.
    QTreeWidget *albero = explorer->TreeView1;
    auto *destinazione = albero->property("DropHighlight").value<QTreeWidgetItem *>();
    if (!destinazione)
        return;
    albero->setCurrentItem(destinazione);
    albero->setProperty("DropHighlight", QVariant());
    explorer->TreeView1_NodeClick(destinazione);
}

void MdiMain::MnuPu7Collega_Click()
{
    if (auto *explorer = finestraAttiva<FrmExplorer>())
        explorer->PopUpAzione(QStringLiteral("C"));
}

void MdiMain::MnuPu7Annulla_Click()
{
    if (auto *explorer = finestraAttiva<FrmExplorer>())
        explorer->PopUpAzione(QStringLiteral("A"));
}

// --- MnuPopup8: the explorer's view modes ---

void MdiMain::mnuIcGrandi_Click()
{
    cambiaVista(0);
}

void MdiMain::mnuIcPiccole_Click()
{
    cambiaVista(1);
}

void MdiMain::mnuIcElenco_Click()
{
    cambiaVista(2);
}

void MdiMain::mnuIcDettagli_Click()
{
    cambiaVista(3);
}

void MdiMain::mnuThumb2_Click()
{
    cambiaVista(99);
}

// --- mnuPopupQuattro: the pre-mastering list ---

void MdiMain::mnuEliminaM_Click()
{
    Praxo::RimuoviDaMasterizzare();
}

// --- mnuPopup6: the image window's clipboard ---

void MdiMain::mnuCopy_Click()
{
    LEAD::CopiaTaglia(false);
}

void MdiMain::mnuCut_Click()
{
    LEAD::CopiaTaglia(true);
}

void MdiMain::mnuPaste_Click()
{
    LEAD::Incolla();
}

// --- The archive pop-up of the settings form's list ---

namespace
{
template <class F> void suImpostazioni(F comando)
{
    if (auto *impostazioni = ui::Forms::loadedInstance<FrmImpostazioni>())
        (impostazioni->*comando)();
}
} // namespace

void MdiMain::mnuCreaDatabase_Click()
{
    suImpostazioni(&FrmImpostazioni::CreaArchivio);
}

void MdiMain::mnuCreaDatabaseServer_Click()
{
    suImpostazioni(&FrmImpostazioni::CreaArchivioServer);
}

void MdiMain::mnuUtenteDatabaseServer_Click()
{
    suImpostazioni(&FrmImpostazioni::AggiungiUtenteServer);
}

void MdiMain::mnuEliminaDatabase_Click()
{
    suImpostazioni(&FrmImpostazioni::EliminaArchivio);
}

void MdiMain::mnucercadatabase_Click()
{
    suImpostazioni(&FrmImpostazioni::CercaArchivio);
}

void MdiMain::mnuImpDatabasecorr_Click()
{
    suImpostazioni(&FrmImpostazioni::ImpostaArchivioCorrente);
}

void MdiMain::mnuInfoDatabase_Click()
{
    suImpostazioni(&FrmImpostazioni::InfoArchivio);
}
