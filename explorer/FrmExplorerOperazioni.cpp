// FrmExplorer's operations on the selection: archiving (file dialog, desktop drops, the
// web-capture log), drops of documents on the tree (move, link, copy), deleting and full-text
// indexing. The work is done by the services (Archiviazione.h, Sorgenti.h, Trascinamento.h,
// Spostamento.h, Cancellazione.h, IndiceSelezione.h) with the codes read from the nodes and items;
// this file gives them the window's progress, stop request and message viewer.
#include "explorer/FrmExplorer.h"

#include "common/App.h"
#include "common/MainApi.h"
#include "common/Menu.h"
#include "database/MainDb.h"
#include "explorer/Archiviazione.h"
#include "explorer/Cancellazione.h"
#include "explorer/IndiceSelezione.h"
#include "explorer/Sorgenti.h"
#include "explorer/Spostamento.h"
#include "explorer/Trascinamento.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"
#include "printouts/frmBigFoot.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTreeWidget>

#include <optional>

namespace
{

// A text of the table, trimmed.
QString primoTesto(const QString &sql, const QVariantList &p)
{
    // Gives the first column of the first row. No row and a failed query both give an empty text,
    // so a caller cannot tell them apart.
    try {
        db::Recordset rs = MainDb::DbArchivio.OpenRecordset(sql, p, db::dbOpenSnapshot);
        return rs.EOF_() ? QString() : rs.value(0).toString().trimmed();
    } catch (const std::exception &) {
        return QString();
    }
}

// The target of a tree node, by the codes of its key.
explorer::Destinazione DestinazioneNodo(const FrmExplorer &f, const QTreeWidgetItem *nodo)
{
    explorer::Destinazione d;
    const NodoExplorer n = f.Nodo(nodo);
    // A node without a valid key leaves the target as constructed, which DestinazioneArchiviabile
    // then refuses.
    if (!n.valido())
        return d;
    d.TipoCartella = n.Tipo;
    d.CodCartella = n.Cartella;
    d.CodScartella = n.SottoCartella;
    // The names come from the rows: a node's text is cut to 30 characters.
    d.Cartella = primoTesto(QStringLiteral("SELECT descrizione FROM Tnomi WHERE cdprop = ? AND "
                                           "tipo = ?"),
                            {n.Cartella.trimmed(), n.Tipo});
    // Subfolder 0 means the node is the folder itself: no query is made and the name stays empty,
    // so SuperAcquisizione leaves out its line.
    if (n.SottoCartella != 0)
        d.SottoCartella =
            primoTesto(QStringLiteral("SELECT descrizione FROM TSottoCartella WHERE scartella = ?"),
                       {n.SottoCartella});
    return d;
}

// The window's progress bar and status panel, and its stop request (Esc, a click in the tree),
// read with the window's events let through every `ogni` items.
explorer::OpzioniLotto OpzioniOperazione(FrmExplorer &f, std::int32_t ogni)
{
    // Both functions keep a reference to the window, so the options must not outlive it.
    explorer::OpzioniLotto o;
    o.avanzamento = [&f](std::int32_t i, std::int32_t n) {
        f.Progresso->setMaximum(n);
        f.Progresso->setValue(i);
        f.Pannello2->setText(QString::number(i) + QLatin1Char('/') + QString::number(n));
    };
    // The counter lives inside the function object and goes on from call to call. With ogni at 30,
    // events run at calls 30, 60 and so on; 0 would divide by zero.
    o.richiestaStop = [&f, ogni, k = std::int32_t(0)]() mutable {
        if (++k % ogni == 0)
            QApplication::processEvents();
        // The request is consumed as it is read, so it stops one run and does not carry over to
        // the next. The flag is read at every call, also when no events were let through.
        const bool stop = f.Cancella;
        f.Cancella = false;
        return stop;
    };
    return o;
}

// While an indexing run adds its documents the main window's area is disabled, so the user's keys
// go to the main window and no longer reach this one: for as long, Esc is taken from the
// application's events as the run's stop request.
class EscFerma : public QObject
{
public:
    // A filter on the application object sees events before the widget they are meant for,
    // whichever window has the keyboard. It lasts exactly as long as this object.
    explicit EscFerma(bool &cancella) : cancella_(cancella) { qApp->installEventFilter(this); }
    ~EscFerma() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        if (evento->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(evento)->key() == Qt::Key_Escape) {
            // Sets the window's own flag, which the run's stop function reads. Returning true
            // keeps the key from every widget, so Esc cannot also close or cancel something else.
            cancella_ = true;
            return true;
        }
        return QObject::eventFilter(oggetto, evento);
    }

private:
    // A reference to the caller's flag, not a copy; the flag must outlive the filter.
    bool &cancella_;
};

// Whether files can be archived into a node: a node that names no folder (the root, none) is
// refused with its message, before any question of the road that archives is asked.
bool DestinazioneArchiviabile(const FrmExplorer &f, const QTreeWidgetItem *nodo, bool daDrop)
{
    if (DestinazioneNodo(f, nodo).valida())
        return true;
    // The message depends on the road: 1059 for a drop, 64 for the others.
    ui::MsgBox(MainApi::Testo(daDrop ? 1059 : 64), ui::vbInformation, ui::ProductName);
    return false;
}

// The batch into a node that DestinazioneArchiviabile accepted, with the files' comments.
void ArchiviaFile(FrmExplorer &f, const QStringList &file, const QTreeWidgetItem *nodo,
                  const QStringList &commenti = {})
{
    const FrmExplorer::Lavoro lavoro(f);
    // The codes and names are read from the node before the batch starts; the service works on
    // this copy and not on the tree.
    const explorer::Destinazione d = DestinazioneNodo(f, nodo);
    f.Pannello1->setText(MainApi::Testo(788));
    // While sorting is on, a QTreeWidget puts its rows in order again as they are added or
    // changed. Turning it back on after the batch sorts once.
    f.ListView1->setSortingEnabled(false);
    explorer::InserimentoDoc(file, d, commenti, OpzioniOperazione(f, 30), &frmBigFoot::MostraLog);
    f.ListView1->setSortingEnabled(true);
    f.Pannello1->clear();
    f.Pannello2->clear();
    f.Progresso->setValue(0);
}

} // namespace

void FrmExplorer::SuperAcquisizione()
{
    // The node is checked before the question, so that the user is not asked to confirm something
    // that would be refused. InserisciNewDoc checks again because it can also be called by itself.
    if (!DestinazioneArchiviabile(*this, NodoSelezionato(), false))
        return;
    const explorer::Destinazione d = DestinazioneNodo(*this, NodoSelezionato());
    // The confirmation names the target. A folder whose row gives no name is shown as DEFAULT.
    QString testo = MainApi::Testo(882) + QStringLiteral("\r\n") + MainApi::Testo(199) +
                    QStringLiteral(": ") +
                    (d.Cartella.isEmpty() ? QStringLiteral("DEFAULT") : d.Cartella.trimmed());
    if (!d.SottoCartella.isEmpty())
        testo += QStringLiteral("\r\n") + MainApi::Testo(569) + QStringLiteral(": ") +
                 d.SottoCartella.trimmed();
    testo += QStringLiteral("\r\n\r\n") + MainApi::Testo(883) + QStringLiteral("\r\n") +
             MainApi::Testo(1029);
    if (ui::MsgBox(testo, ui::vbOKCancel + ui::vbInformation + ui::vbMsgBoxHelpButton,
                   ui::ProductName, App::HelpFile, 2) == ui::vbOK)
        InserisciNewDoc();
}

void FrmExplorer::InserisciNewDoc()
{
    if (!DestinazioneArchiviabile(*this, NodoSelezionato(), false))
        return;
    ui::CommonDialog dialogo;
    dialogo.Flags = ui::cdlOFNAllowMultiselect | ui::cdlOFNExplorer | ui::cdlOFNFileMustExist |
                    ui::cdlOFNHideReadOnly;
    dialogo.FileName.clear();
    dialogo.Filter = MainApi::Testo(705);
    dialogo.MaxFileSize = 32000;
    // Cancelling, or confirming without a file, ends here with nothing archived.
    if (!dialogo.ShowOpen() || dialogo.FileNames().isEmpty()) {
        Progresso->setValue(0);
        return;
    }
    QTreeWidgetItem *nodo = NodoSelezionato();
    ArchiviaFile(*this, dialogo.FileNames(), nodo);
    TreeView1_NodeClick(nodo);
    TreeView1->setFocus();
}

void FrmExplorer::InserimentoDaScanner(const QStringList &Nomifiles, const QStringList &Commenti)
{
    // A refused node skips the archiving only: the click on the node and the reset of the bar
    // follow in both cases.
    QTreeWidgetItem *nodo = NodoSelezionato();
    if (DestinazioneArchiviabile(*this, nodo, false))
        ArchiviaFile(*this, Nomifiles, nodo, Commenti);
    TreeView1_NodeClick(nodo);
    Progresso->setValue(0);
}

void FrmExplorer::Ritorna(const QString &Azione, std::int32_t codice)
{
    // The window comes back whatever the outcome; the document is added to the list only for OK.
    Show();
    if (Azione == QLatin1String("OK"))
        CaricaDocInLista(codice);
}

void FrmExplorer::InsertDaInternet()
{
    const Lavoro lavoro(*this);
    QTreeWidgetItem *nodo = NodoSelezionato();
    // Taken before AttivaExplorer, after which the node pointer may no longer be valid. If no node
    // has this key afterwards, none is made current.
    const QString chiave = ChiaveNodo(nodo);
    explorer::InsertDaInternet(DestinazioneNodo(*this, nodo), OpzioniOperazione(*this, 30),
                               &frmBigFoot::MostraLog);
    Progresso->setValue(0);
    // The groups' new subfolders appear; the node comes back by its key.
    AttivaExplorer();
    if (QTreeWidgetItem *dopo = TrovaNodo(chiave)) {
        TreeView1->setCurrentItem(dopo);
        TreeView1_NodeClick(dopo);
    }
}

void FrmExplorer::FileTrascinati(const QStringList &file, QTreeWidgetItem *nodo)
{
    if (file.isEmpty())
        return;
    // A drop that hit no node goes to the selected one.
    if (!nodo)
        nodo = NodoSelezionato();
    if (!DestinazioneArchiviabile(*this, nodo, true))
        return;
    // Exactly 100 files pass without a question; 101 ask for confirmation, and any answer but yes
    // drops the whole batch.
    if (file.size() > 100 &&
        ui::MsgBox(MainApi::Testo(756) + QLatin1Char(' ') + QString::number(file.size()) +
                       MainApi::Testo(757),
                   ui::vbYesNo + ui::vbQuestion + ui::vbSystemModal, ui::ProductName) != ui::vbYes)
        return;
    ArchiviaFile(*this, file, nodo);
    ImpostaNodoEvidenziato(nullptr);
    TreeView1->setCurrentItem(nodo);
    TreeView1_NodeClick(nodo);
    TreeView1->setFocus();
}

void FrmExplorer::TreeView1_DragDrop(QWidget *sorgente, const QList<std::int32_t> &codici,
                                     QTreeWidgetItem *nodo, int tasto)
{
    if (!nodo)
        return;
    ImpostaNodoEvidenziato(nodo);
    // The drop acts on what was dragged.
    Trascinati = codici;
    // A drag that brings no source widget counts as foreign, just like one from another window.
    const bool propria = sorgente && (sorgente == this || isAncestorOf(sorgente));
    // A right-button drop only opens the menu. The node stays highlighted and Trascinati filled,
    // which is where PopUpAzione and CopiaFile look for their target and documents.
    if (tasto == 2 && propria) {
        if (FinestraPrincipale *principale = finestraPrincipale()) {
            // CopiaFile handles a single document, the first of those dragged, so the entry is
            // disabled for more than one.
            if (QAction *copia = principale->Menu(QStringLiteral("mnuCopia")))
                copia->setEnabled(codici.size() <= 1);
            principale->PopupMenu(QStringLiteral("MnuPopUp7"));
        }
        return;
    }
    // Without the menu, documents from this window are moved (S) and those from elsewhere are
    // linked (C).
    PopUpAzione(propria ? QStringLiteral("S") : QStringLiteral("C"));
}

void FrmExplorer::PopUpAzione(const QString &Azione)
{
    const Lavoro lavoro(*this);
    QTreeWidgetItem *nodo = NodoEvidenziato();
    const std::vector<std::int32_t> selezionati = DocumentiSelezionati();
    // The dragged codes come first; the selection serves when nothing was dragged.
    const QList<std::int32_t> codici =
        Trascinati.isEmpty() ? QList<std::int32_t>(selezionati.begin(), selezionati.end())
                             : Trascinati;
    // Emptied for every action, also one not handled below, so that a finished drag cannot supply
    // the documents of a later command.
    Trascinati.clear();
    if (nodo && (Azione == QLatin1String("S") || Azione == QLatin1String("C"))) {
        const explorer::Destinazione d = DestinazioneNodo(*this, nodo);
        // An unsuitable target changes no document, yet the node still becomes the current one
        // below.
        if (explorer::DestinazioneDropValida(d)) {
            if (Azione == QLatin1String("S"))
                explorer::Sposta(codici, d, {}, [this](std::int32_t k, std::int32_t n) {
                    Progresso->setMaximum(n);
                    Progresso->setValue(k);
                });
            else
                explorer::Collega(codici, d, &frmBigFoot::MostraLog);
            Progresso->setValue(0);
        }
    }
    // The node is made current before its highlight is taken off and its click is run, whether or
    // not anything was moved or linked.
    if (nodo) {
        TreeView1->setCurrentItem(nodo);
        ImpostaNodoEvidenziato(nullptr);
        TreeView1_NodeClick(nodo);
    }
}

bool FrmExplorer::CopiaFile()
{
    // Taken from the drag if there was one, otherwise the current document. The drag is then
    // emptied, so a cancelled copy does not leave it behind.
    const std::int32_t codice = Trascinati.isEmpty() ? DocumentoCorrente() : Trascinati.first();
    Trascinati.clear();
    if (codice <= 0)
        return false;
    const explorer::Destinazione d = DestinazioneNodo(*this, NodoEvidenziato());
    if (!explorer::DestinazioneDropValida(d))
        return false;
    std::int32_t cod = codice;
    // The name proposed is the stored file's own.
    const QString path =
        primoTesto(QStringLiteral("SELECT path FROM Tdocumenti WHERE coddocumento = ?"), {cod});
    ui::CommonDialog dialogo;
    dialogo.Flags = ui::cdlOFNOverwritePrompt | ui::cdlOFNHideReadOnly |
                    ui::cdlOFNExtensionDifferent | ui::cdlOFNPathMustExist;
    // The part after the last slash: from a/b/scan.tif the dialog proposes scan.tif, with tif as
    // the default extension.
    dialogo.FileName = path.section(QLatin1Char('/'), -1);
    // The test for a dot is needed because section returns the whole text when the separator is
    // missing, and a name without extension would become its own extension.
    dialogo.DefaultExt =
        path.contains(QLatin1Char('.')) ? path.section(QLatin1Char('.'), -1) : QString();
    if (!dialogo.ShowSave() || dialogo.FileName.trimmed().isEmpty())
        return false;
    return explorer::CopiaFile(cod, dialogo.FileName, d) > 0;
}

void FrmExplorer::EliminaDocumenti()
{
    const Lavoro lavoro(*this);
    const std::vector<std::int32_t> scelti = DocumentiSelezionati();
    if (scelti.empty())
        return;
    QStringList chiavi;
    QList<std::int32_t> codici;
    for (const std::int32_t c : scelti) {
        const QTreeWidgetItem *voce = VoceDocumento(c);
        // The letter tells a linked document (L15) from one of its own (D15); one without an item
        // in the list counts as D. These keys serve the question only, while the deletion gets the
        // plain codes.
        chiavi << (voce && VoceCollegata(voce) ? QStringLiteral("L") : QStringLiteral("D")) +
                      QString::number(c);
        codici << c;
    }
    // There are three outcomes: cancel stops before anything is deleted, while yes and no both go
    // on and differ in the flag passed to the service.
    const int risposta = explorer::ChiediCancellazioneFile(chiavi);
    if (risposta == ui::vbCancel)
        return;
    // Clears an old stop request, which would otherwise end the run at its first check.
    Cancella = false;
    Pannello1->setText(MainApi::Testo(783));
    Progresso->setMaximum(int(codici.size()));
    // Only the stop function of these options is used, with events let through every 25 checks;
    // the progress function passed below moves the bar and leaves Pannello2 alone.
    const explorer::OpzioniLotto o = OpzioniOperazione(*this, 25);
    explorer::EliminaDocumenti(codici, risposta == ui::vbYes, o.richiestaStop,
                               [this](std::int32_t d, std::int32_t) { Progresso->setValue(d); });
    Cancella = false;
    Pannello1->setText(QStringLiteral(" "));
    Progresso->setValue(0);
    Aggiorna();
}

void FrmExplorer::IndicizzaFullText()
{
    const Lavoro lavoro(*this);
    QList<explorer::VoceSelezione> voci;
    for (const std::int32_t c : DocumentiSelezionati()) {
        const QTreeWidgetItem *voce = VoceDocumento(c);
        voci.append({(voce && VoceCollegata(voce) ? QStringLiteral("L") : QStringLiteral("D")) +
                         QString::number(c),
                     voce ? voce->text(0) : QString()});
    }
    explorer::ControlloIndicizzazione c;
    // The item is looked up by its code at each call, since events run during the work and the
    // list may have changed. The call to processEvents also lets the deselection show.
    c.deseleziona = [this](std::int32_t codice) {
        if (QTreeWidgetItem *voce = VoceDocumento(codice))
            voce->setSelected(false);
        QApplication::processEvents();
    };
    // Empty until the service disables the windows. The filter then exists until they are enabled
    // again or, if the run ends by an exception, until this method is left.
    std::optional<EscFerma> esc;
    c.abilitaFinestre = [this, &esc](bool abilita) {
        // The filter goes before the main window is enabled, so that Esc has its usual meaning as
        // soon as the user can work again.
        if (abilita)
            esc.reset();
        else
            esc.emplace(Cancella);
        if (FinestraPrincipale *principale = finestraPrincipale())
            principale->Abilita(abilita);
    };
    // Each document examined shows in the status bar; every tenth lets the window's events run.
    c.esame = [this](std::int32_t i, const QString &titolo) {
        // A null title, not merely an empty one, is the signal to clear the panel; a document
        // whose title is empty still gets its message.
        if (titolo.isNull()) {
            Pannello1->clear();
            return;
        }
        Pannello1->setText(MainApi::Testo(940) + QLatin1Char(' ') + titolo + QLatin1Char(' ') +
                           MainApi::Testo(939));
        if (i % 10 == 0)
            ui::DoEvents();
        // Between one tenth document and the next no events run here, so the new text would not be
        // painted without this direct repaint.
        sBar->repaint();
    };
    c.avanzamento = [this](std::int32_t i, std::int32_t n) {
        Progresso->setMaximum(n);
        Progresso->setValue(i);
    };
    // Lets no events through itself: it relies on those that run in deseleziona and esame, and on
    // the Esc filter, to set the flag.
    c.richiestaStop = [this] {
        const bool stop = Cancella;
        Cancella = false;
        return stop;
    };
    c.mostraMessaggi = &FrmExplorer::MostraRapportoIndicizzazione;
    Cancella = false;
    explorer::IndicizzaFullText(voci, c);
    Progresso->setValue(0);
}

void FrmExplorer::MostraRapportoIndicizzazione(const QString &file)
{
    frmBigFoot::MostraLog(file)->setCaption(MainApi::Testo(762) + QStringLiteral(" - ") +
                                            QFileInfo(file).fileName());
}

void FrmExplorer::RimuoviIndiceFullText()
{
    const Lavoro lavoro(*this);
    QList<explorer::VoceSelezione> voci;
    for (const std::int32_t c : DocumentiSelezionati()) {
        const QTreeWidgetItem *voce = VoceDocumento(c);
        // All the keys start with D here, linked documents included, unlike in IndicizzaFullText.
        voci.append({QStringLiteral("D") + QString::number(c), voce ? voce->text(0) : QString()});
    }
    explorer::RimuoviIndiceFullText(voci, [this](std::int32_t codice) {
        // An item no longer in the list is passed over: it has no selection to remove and no title
        // to show.
        if (QTreeWidgetItem *voce = VoceDocumento(codice)) {
            voce->setSelected(false);
            Pannello1->setText(MainApi::Testo(938) + QLatin1Char(' ') + voce->text(0) +
                               QStringLiteral(". ") + MainApi::Testo(939));
        }
    });
    Pannello1->clear();
}
