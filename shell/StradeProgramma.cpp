#include "shell/StradeProgramma.h"

#include "access/PassWord.h"
#include "access/StatoAccesso.h"
#include "catalogue/Generiche.h"
#include "common/Errori.h"
#include "common/Folders.h"
#include "common/StatoModuli.h"
#include "common/Utilita.h"
#include "database/Strade.h"
#include "explorer/FrmExplorer.h"
#include "explorer/FrmPreview.h"
#include "explorer/Postit.h"
#include "imaging/LEAD.h"
#include "imaging/frmSavePicture.h"
#include "intake/Strade.h"
#include "intake/TransazioneIntake.h"
#include "intake/WizardScanner.h"
#include "intake/frmMultiScan.h"
#include "mastering/Strade.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Interaction.h"
#include "printouts/Praxo.h"
#include "printouts/frmBigFoot.h"
#include "protocol/ModDatiAgg.h"
#include "search/ModQuery.h"
#include "search/Strade.h"
#include "shell/FrmDialogScegli.h"
#include "shell/FrmStatus.h"
#include "shell/GenericheArchivio.h"
#include "shell/frminfo.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <memory>

namespace StradeProgramma
{

namespace
{

// --- The ends of document access's roads in the other subsystems ---

// The floating preview: the picture, then the document's title as its caption.
void anteprima(const QString &percorso, const QString &titolo)
{
    FrmPreview *finestra = ui::Forms::instance<FrmPreview>();
    finestra->MostraFile(percorso);
    if (!titolo.isEmpty())
        finestra->setCaption(titolo);
}

// The page count of an image file for its window, 0 when the imaging layer cannot tell.
int numeroPagine(const QString &file)
{
    int pagine = 0;
    return LEAD::NumeroPagine(file, pagine) ? pagine : 0;
}

// A new image window on a page of the file; a failure is reported by the window's own opening.
void apriImmagine(const QString &titolo, const QString &file, int pagine, int pagina)
{
    long p = pagina;
    LEAD::ApriImmagine(titolo, file, pagine, p);
}

// A printout in a new text viewer, shown not modal in front. A file that cannot be read leaves no
// window behind and goes back to the caller as the viewer's failure.
void apriTestoStampa(const QString &file, const QString &provenienza, const QString &tipo)
{
    auto *viewer = ui::Forms::create<frmBigFoot>();
    viewer->File = file;
    viewer->Provenienza = provenienza;
    viewer->Tipo = tipo;
    try {
        viewer->OpenFile();
    } catch (...) {
        ui::Forms::unload(viewer);
        throw;
    }
    viewer->Show();
    viewer->raise();
}

// --- The ends of the search's roads ---

// FrmStatus on show for one run; unloaded when the run drops it.
class AvanzamentoStatus : public Ricerca::Avanzamento
{
public:
    explicit AvanzamentoStatus(const QString &titolo) : finestra_(ui::Forms::instance<FrmStatus>())
    {
        finestra_->setCaption(titolo);
        finestra_->Pbar->setValue(0);
        finestra_->Show();
    }
    ~AvanzamentoStatus() override
    {
        if (finestra_)
            ui::Forms::unload(finestra_);
    }
    void Valore(int percento) override
    {
        if (finestra_)
            finestra_->Pbar->setValue(percento);
    }
    bool Annullato() const override { return finestra_ && finestra_->Cancella != 0; }
    QWidget *Finestra() const override { return finestra_; }

private:
    QPointer<FrmStatus> finestra_;
};

} // namespace

void Installa()
{
    Accesso::Strade &accesso = Accesso::strade();
    accesso.Anteprima = anteprima;
    accesso.NumeroPagine = numeroPagine;
    accesso.ApriImmagine = apriImmagine;
    accesso.ApriTestoStampa = apriTestoStampa;
    accesso.StampaFileTesto = [](const QString &percorso, const QString &provenienza,
                                 const QString &tipo) {
        Praxo::StampaFileTesto(percorso, provenienza, tipo);
    };
    accesso.ShellExecute = &Accesso::Scrivania::ShellExecute;
    accesso.Avvia = &Accesso::Scrivania::Avvia;
    accesso.CartellaVisore = [] { return common::programFolder(); };
    accesso.SelezionaUnita = &Generiche::SelezionaUnita;
    accesso.Rilocalizza = &Generiche::RilocalizzaDocumento;
    // The document dialog's pickers and its relatives' result window.
    accesso.ScegliAutore = &Generiche::ScegliAutore;
    accesso.ScegliTipoDocumento = &Generiche::ScegliTipoDocumento;
    accesso.MostraCollegati = &ModQuery::MostraCollegati;

    // The scanning wizard's files go to the explorer's batch, into its selected folder.
    intake::strade().InserimentoDaScanner = [](const QStringList &file,
                                               const QStringList &commenti) {
        if (FrmExplorer *explorer = ui::Forms::loadedInstance<FrmExplorer>())
            explorer->InserimentoDaScanner(file, commenti);
    };
    // The archiving window's answer for a file the explorer handed to it.
    intake::strade().RitornoExplorer = [](const QString &azione, std::int32_t codice) {
        if (FrmExplorer *explorer = ui::Forms::loadedInstance<FrmExplorer>())
            explorer->Ritorna(azione, codice);
    };
    // The scan editor's save options, and the editor opened on the file the image module chose.
    intake::strade().OpzioniSalvataggio = &frmSavePicture::Chiedi;
    LEAD::strade().EditorScansione = [](bool imposta, bool giaEsiste) {
        frmMultiScan *editor = ui::Forms::instance<frmMultiScan>();
        if (imposta)
            editor->GiaEsist = giaEsiste;
        editor->Show(ui::vbModal);
    };
    // Every archiving stores an image's thumbnail through the explorer's store.
    intake::strade().SalvaThumbnail = &Postit::SalvaThumbnail;
    // A file to protect asks its password in the protection's own dialog.
    Generiche::strade().DialogoPassword = &PassWord::ChiediNuova;
    // The register's preview draws the explorer's stored thumbnails, and its batch asks the
    // batch question without its cancel button.
    ModDatiAgg::strade().Miniatura = &Postit::LeggiThumbnail;
    ModDatiAgg::strade().DomandaSenzaAnnulla = [](const QString &titolo, const QString &messaggio) {
        auto *domanda = ui::Forms::instance<FrmDialogScegli>();
        domanda->CmdAnnulla->setEnabled(false);
        return int(domanda->Message(titolo, messaggio));
    };

    // The result tree's progress window and the information box.
    Ricerca::Strade &ricerca = Ricerca::strade();
    ricerca.ApriAvanzamento = [](const QString &titolo) -> std::unique_ptr<Ricerca::Avanzamento> {
        return std::make_unique<AvanzamentoStatus>(titolo);
    };
    ricerca.Informazioni = [](const QString &testo) {
        auto *info = ui::Forms::instance<frminfo>();
        info->lblInformazioni->setText(testo);
        info->Show(ui::vbModal);
    };

    // The database layer's questions and messages: message boxes, input boxes and the folder
    // chooser; its failures shown and logged with their number and the place that met them.
    MainDb::Strade &database = MainDb::strade();
    database.Messaggio = [](const QString &testo, int pulsanti, const QString &titolo) {
        return ui::MsgBox(testo, pulsanti, titolo);
    };
    database.Errore = [](const QString &testo, int numero, int pulsanti, const QString &titolo,
                         const std::source_location &dove) {
        return Errori::Mostra(testo, numero, pulsanti, titolo, dove);
    };
    database.Testo = [](const QString &domanda, const QString &titolo, const QString &proposta) {
        ui::InputBoxRequest richiesta;
        richiesta.prompt = domanda;
        richiesta.title = titolo.isEmpty() ? ui::ProductName : titolo;
        richiesta.defaultText = proposta;
        return ui::interaction().inputBox(richiesta);
    };
    database.Cartella = &ui::BrowseForFolder;

    // A mastering run ends by opening the archive again for shared use, with the main window's
    // menus.
    Master::strade().ApriArchivio = [] { Generiche::ApriArchivio(false); };

    // Resetting the module state between tests uninstalls every road; once the program has
    // installed them, the reset installs them again after that.
    static const bool reinstallaDopoAzzeramento = StatoModuli::registra(&Installa);
    Q_UNUSED(reinstallaDopoAzzeramento);
}

} // namespace StradeProgramma
