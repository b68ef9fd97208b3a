// The commands of the pop-up menus that the main window holds for its child windows. Most pass the
// request to the active child window by the operation's name; a window that lacks it is left
// alone. The explorer's folder tree is its QTreeWidget "TreeView1", each node keeping its key
// ("MASTER", "C<kind><code>", "S<code>") in Qt::UserRole of column 0.
#include "shell/MdiMain.h"

#include "access/FrmGsDocum.h"
#include "access/MainApi.h"
#include "database/MainDb.h"
#include "imaging/LEAD.h"
#include "mastering/Master.h"
#include "mastering/Praxo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"
#include "shell/Generiche.h"
#include "shell/MainApi.h"

#include <QListWidget>
#include <QMetaMethod>
#include <QTreeWidget>

#include <exception>

bool MdiMain::chiamaFinestraAttiva(const char *membro, QGenericArgument a0, QGenericArgument a1)
{
    ui::FormBase *attiva = ActiveForm();
    if (!attiva)
        return false;
    QObject *finestra = attiva->widget();
    const QMetaObject *meta = finestra->metaObject();
    const QByteArray nome(membro);
    bool trovato = false;
    for (int i = 0; i < meta->methodCount() && !trovato; ++i)
        trovato = meta->method(i).name() == nome;
    if (!trovato)
        return false;
    return QMetaObject::invokeMethod(finestra, membro, Qt::DirectConnection, a0, a1);
}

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

} // namespace

// --- PopUpDue: the explorer's folder tree ---

void MdiMain::PopUpDue_Click()
{
    chiamaFinestraAttiva("ControllaMenu");
}

void MdiMain::MnuNuovaCartella_Click()
{
    chiamaFinestraAttiva("AggiungiCartella");
}

void MdiMain::MnuNuovaSCartella_Click()
{
    chiamaFinestraAttiva("AggiungiSCartella");
}

void MdiMain::MnuNuovoDocumento_Click()
{
    chiamaFinestraAttiva("InserisciNewDoc");
}

void MdiMain::mnuScanExt_Click()
{
    setMousePointer(ui::vbDefault);
    mostraScanner();
}

void MdiMain::mnuInternet_Click()
{
    chiamaFinestraAttiva("InsertDaInternet");
}

void MdiMain::mnuModCS_Click()
{
    QTreeWidget *albero = alberoDi(ActiveForm());
    if (albero && albero->currentItem())
        albero->editItem(albero->currentItem(), 0);
}

void MdiMain::mnuEliminaCS_Click()
{
    using MainDb::SpazioLavoro;
    bool transazione = false;
    auto annulla = [&transazione] {
        if (!transazione)
            return;
        transazione = false;
        try {
            SpazioLavoro.Rollback();
        } catch (const std::exception &) {
        }
    };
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

        SpazioLavoro.BeginTrans();
        transazione = true;
        const std::int32_t codice = chiave.mid(1).toInt();
        db::Recordset &documenti = MainDb::RsDocumenti;
        documenti.setIndex(QStringLiteral("Index6"));
        documenti.Seek(QStringLiteral("="), codice);
        const bool conDocumenti = !documenti.NoMatch();
        documenti.setIndex(QStringLiteral("PrimaryKey"));
        if (conDocumenti) {
            ui::MsgBox(MainApi::Testo(350), ui::vbInformation, ui::ProductName);
            annulla();
            return;
        }
        if (ui::MsgBox(MainApi::Testo(254), ui::vbQuestion + ui::vbYesNo, ui::ProductName) !=
            ui::vbYes) {
            annulla();
            return;
        }
        if (!MainDb::EliminaSottoCartella(codice)) {
            ui::MsgBox(MainApi::Testo(493), ui::vbInformation, ui::ProductName);
            annulla();
            return;
        }
        SpazioLavoro.CommitTrans();
        transazione = false;
        delete nodo;
    } catch (const std::exception &e) {
        annulla();
        const auto *d = dynamic_cast<const db::Error *>(&e);
        ui::MsgBox(d ? d->Description() : QString::fromUtf8(e.what()), ui::vbOKOnly);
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

        db::Recordset &documenti = MainDb::RsDocumenti;
        documenti.setIndex(QStringLiteral("PrimaryKey"));
        documenti.Seek(QStringLiteral("="), codice);
        if (documenti.NoMatch())
            return;
        const QString titolo = documenti.value(QStringLiteral("titolo")).toString();
        const QVariant autore = documenti.value(QStringLiteral("cdautore"));
        const QVariant tipo = documenti.value(QStringLiteral("tipodocumento"));

        ui::FormBase *attiva = ActiveForm();
        if (!attiva)
            return;
        QWidget *controllo = attiva->widget()->focusWidget();
        auto *elenco = qobject_cast<QTreeWidget *>(controllo);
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
        if (attiva->Name().toUpper() != QLatin1String("FRMEXPLORER"))
            return;
        db::Recordset &autori = MainDb::RsAutori;
        autori.setIndex(QStringLiteral("PrimaryKey"));
        autori.Seek(QStringLiteral("="), autore);
        if (!autori.NoMatch())
            voce->setText(2, autori.value(QStringLiteral("descrizione")).toString());
        db::Recordset &tipi = MainDb::RsTipiDocumento;
        tipi.setIndex(QStringLiteral("PrimaryKey"));
        tipi.Seek(QStringLiteral("="), tipo);
        if (!tipi.NoMatch())
            voce->setText(1, tipi.value(QStringLiteral("shdescrizione")).toString());
    } catch (const std::exception &) {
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
    chiamaFinestraAttiva("AggiornaThumb");
}

void MdiMain::mnuMasterizza2_Click()
{
    Master::AggiungiDaMasterizzare();
}

void MdiMain::mnuSelectall_Click()
{
    chiamaFinestraAttiva("Selezionatutti");
}

void MdiMain::mnuSelectinverse_Click()
{
    chiamaFinestraAttiva("SelezionaInversa");
}

void MdiMain::mnuCreacoll2_Click()
{
    chiamaFinestraAttiva("PopUpAzione", Q_ARG(QString, QStringLiteral("C")));
}

// --- MnuPopUp7: after documents were dropped on a folder ---

void MdiMain::MnuPu7Sposta_Click()
{
    chiamaFinestraAttiva("PopUpAzione", Q_ARG(QString, QStringLiteral("S")));
}

void MdiMain::mnuCopia_Click()
{
    ui::FormBase *explorer = ActiveForm();
    bool copiato = false;
    chiamaFinestraAttiva("CopiaFile", Q_RETURN_ARG(bool, copiato));
    if (!explorer || !ui::Forms::isLoaded(explorer))
        return;
    explorer->SetFocus();
    // The node the documents were dropped on becomes the selected one and shows its documents.
    QTreeWidget *albero = alberoDi(explorer);
    if (!albero)
        return;
    auto *destinazione = albero->property("DropHighlight").value<QTreeWidgetItem *>();
    if (!destinazione)
        return;
    albero->setCurrentItem(destinazione);
    albero->setProperty("DropHighlight", QVariant());
    QMetaObject::invokeMethod(explorer->widget(), "TreeView1_NodeClick", Qt::DirectConnection,
                              Q_ARG(QTreeWidgetItem *, destinazione));
}

void MdiMain::MnuPu7Collega_Click()
{
    chiamaFinestraAttiva("PopUpAzione", Q_ARG(QString, QStringLiteral("C")));
}

void MdiMain::MnuPu7Annulla_Click()
{
    chiamaFinestraAttiva("PopUpAzione", Q_ARG(QString, QStringLiteral("A")));
}

// --- MnuPopup8: the explorer's view modes ---

void MdiMain::mnuIcGrandi_Click()
{
    chiamaFinestraAttiva("CambiaVista", Q_ARG(int, 0));
}

void MdiMain::mnuIcPiccole_Click()
{
    chiamaFinestraAttiva("CambiaVista", Q_ARG(int, 1));
}

void MdiMain::mnuIcElenco_Click()
{
    chiamaFinestraAttiva("CambiaVista", Q_ARG(int, 2));
}

void MdiMain::mnuIcDettagli_Click()
{
    chiamaFinestraAttiva("CambiaVista", Q_ARG(int, 3));
}

void MdiMain::mnuThumb2_Click()
{
    chiamaFinestraAttiva("CambiaVista", Q_ARG(int, 99));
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
