// The commands of the main window's menu bar. Commands whose window or service belongs to another
// part of the program call that part's entry point and leave the rest to it.
#include "shell/MdiMain.h"

#include "access/FrmHistory.h"
#include "catalogue/FrmAutori.h"
#include "catalogue/FrmBookMark.h"
#include "catalogue/FrmCartelle.h"
#include "catalogue/FrmDevice.h"
#include "catalogue/FrmSCartella.h"
#include "catalogue/FrmTipoDoc.h"
#include "common/App.h"
#include "common/Errori.h"
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "database/ArchivioServer.h"
#include "database/DbFullTextCatalog.h"
#include "database/MainDb.h"
#include "database/MainDbManutenzione.h"
#include "explorer/FrmExplorer.h"
#include "imaging/LEAD.h"
#include "imaging/Viewer.h"
#include "imaging/frmToolbar.h"
#include "intake/WizardScanner.h"
#include "mastering/Master.h"
#include "mastering/Praxo.h"
#include "platform/fulltext/MotoreFullText.h"
#include "platform/image/ImageControl.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"
#include "printouts/FrmPraxo.h"
#include "printouts/MainApi2.h"
#include "printouts/Praxo.h"
#include "protocol/ModDatiAgg.h"
#include "search/Attesa.h"
#include "search/FrmOpzVis.h"
#include "search/FrmRicDoc.h"
#include "search/ModQuery.h"
#include "shell/FrmArchivioServer.h"
#include "shell/FrmImpostazioni.h"
#include "shell/FrmStatus.h"
#include "shell/GenericheArchivio.h"
#include "shell/Registro.h"
#include "shell/frmAbout.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>

#include <functional>
#include <utility>

#include <exception>

namespace
{

// The argument is only a number to the compiler, so a mistyped id still builds and merely asks
// MainApi for a different text.
QString testo(int id)
{
    return MainApi::Testo(id);
}

} // namespace

// --- File menu ---

void MdiMain::MnuExplorer_Click()
{
    try {
        // loadedInstance looks for an explorer that is already open, while instance in the other
        // branch obtains one to show. The move to the corner therefore applies only when no
        // explorer was loaded.
        if (FrmExplorer *aperto = ui::Forms::loadedInstance<FrmExplorer>()) {
            aperto->AttivaExplorer();
        } else {
            FrmExplorer *explorer = ui::Forms::instance<FrmExplorer>();
            explorer->Move(0, 0);
            explorer->Show();
        }
    } catch (const std::exception &e) {
        Errori::Registra(lcShell(), e, QStringLiteral("showing the explorer"));
    }
}

// The two try blocks are separate, so a failure while showing the explorer is recorded and the
// second part still runs. That part asks again for the active window instead of using the pointer
// from the first, and archiving starts only if the active window is an explorer.
void MdiMain::MnuDocEsterno_Click()
{
    // Each step goes on whatever the one before did.
    FrmExplorer *explorer = nullptr;
    try {
        explorer = ui::Forms::instance<FrmExplorer>();
        explorer->Show();
        explorer->SetFocus();
        explorer->Move(0, 0);
    } catch (const std::exception &e) {
        Errori::Registra(lcShell(), e, QStringLiteral("showing the explorer"));
    }
    // Pending window events are handled here, between giving the explorer the focus and asking
    // which window is active.
    ui::DoEvents();
    try {
        if (auto *attivo = finestraAttiva<FrmExplorer>())
            attivo->SuperAcquisizione();
    } catch (const std::exception &e) {
        Errori::Registra(lcShell(), e, QStringLiteral("starting the archiving"));
    }
}

void MdiMain::MnuImposta_Click()
{
    COMMDLG.Flags = ui::cdlPDPrintSetup | ui::cdlPDReturnDC | ui::cdlPDReturnIC;
    try {
        COMMDLG.ShowPrinter();
    } catch (const ui::VbError &e) {
        // The dialog reports Cancel as an error too, so it is filtered out here together with a
        // missing default printer. Other VbError numbers are shown to the user; exceptions of
        // another type pass on to the caller.
        if (e.Number == ui::cdlCancel || e.Number == ui::cdlNoDefaultPrn)
            return;
        Errori::Mostra(QStringLiteral("Error : '") + QString::number(e.Number) +
                           QStringLiteral("' - ") + e.Description + QLatin1Char('.'),
                       e.Number, ui::vbOKOnly);
    }
}

void MdiMain::MnuStampa_Click()
{
    Praxo::StampaDocumentoAttivo();
}

void MdiMain::MnuEsci_Click()
{
    Unload();
}

// --- Scanner menu ---

void MdiMain::mnuAcqNuova_Click()
{
    // Tested before any window is touched, so a failed check leaves the screen as it was apart
    // from the message.
    if (!LEAD::VerificaTwain()) {
        ui::MsgBox(testo(792), ui::vbInformation, ui::ProductName);
        return;
    }
    {
        // The wait cursor lives only in this block and is gone before the wizard opens.
        ui::WaitCursor attesa(*this);
        FrmExplorer *explorer = ui::Forms::instance<FrmExplorer>();
        explorer->Show();
        explorer->SetFocus();
    }
    mostraScanner();
}

void MdiMain::mnuSorgente_Click()
{
    const int errore = LEAD::SelezionaSorgente(this);
    // 20090: the user cancelled the selection.
    if (errore == 0 || errore == 20090)
        return;
    ui::MsgBox(testo(674), ui::vbOKOnly, ui::ProductName);
}

void MdiMain::MnuAcqScanner_Click()
{
    // The flag is shared state that tells the two scan commands apart, and both then make the same
    // call. Each command sets it itself, before the call, because it keeps the value of the last
    // command used.
    LEAD::ScansioneSingola = true;
    LEAD::AcquisisciInDcx();
}

void MdiMain::MnuAcqScanMulti_Click()
{
    LEAD::ScansioneSingola = false;
    LEAD::AcquisisciInDcx();
}

void MdiMain::MnuSalvaImmagine_Click()
{
    try {
        auto *viewer = finestraAttiva<Viewer>();
        if (!viewer) {
            ui::MsgBox(testo(421), ui::vbInformation, ui::ProductName);
            return;
        }
        // An image window with a blank file name ends the command without a message, unlike the
        // case above where no image window is active.
        if (viewer->Filename.trimmed().isEmpty())
            return;
        ui::WaitCursor attesa(*this);
        LEAD::SalvaImmagine();
    } catch (const std::exception &e) {
        Errori::Mostra(testo(421), Errori::Descrivi(e).numero, ui::vbInformation, ui::ProductName);
    }
}

// --- Printouts menu ---

void MdiMain::MnuAcqLista_Click()
{
    ui::Forms::instance<FrmPraxo>()->Show();
}

// --- Search menu ---

void MdiMain::MnuRicDocumenti_Click()
{
    FrmRicDoc *ricerca = ui::Forms::instance<FrmRicDoc>();
    // The position is relative to the main window, in the units of Left() and Top(): with the main
    // window at 200, 300 the search form goes to 300, 1500. It must be set before Show, which as a
    // modal call returns only when the form closes.
    ricerca->Move(Left() + 100, Top() + 1200);
    ricerca->Show(ui::vbModal);
}

void MdiMain::MnuvisTutti_Click()
{
    // The full-text criterion is shared, so one left by an earlier search is dropped before all
    // documents are asked for.
    Generiche::CriterioFullText.clear();
    Attesa *attesa = ui::Forms::instance<Attesa>();
    attesa->setCaption(testo(521));
    attesa->LblDescrizione->setText(testo(523));
    attesa->Show();
    // Lets the waiting window paint itself before the query occupies this thread.
    ui::DoEvents();
    try {
        ModQuery::MostraTutti();
    } catch (...) {
        // The waiting window is closed on failure as well, and the exception goes on, so that
        // mostraTuttiConModo can put its mode back and the caller still learns of the error.
        ui::Forms::unload<Attesa>();
        throw;
    }
    ui::Forms::unload<Attesa>();
}

void MdiMain::MnuHistory_Click()
{
    FrmHistory *history = ui::Forms::instance<FrmHistory>();
    // Preparation comes before the modal Show, since code after that call runs only once the
    // window has been closed.
    history->AttivaForm();
    history->Show(ui::vbModal);
}

// --- Image menu ---

void MdiMain::MnuBarraStru_Click()
{
    MainApi::MostraBarraImmagine();
}

void MdiMain::MnuOttimizza_Click()
{
    LEAD::Ottimizza();
}

void MdiMain::MnuImmagine_Click()
{
    LEAD::MenuImmagineAperto();
}

// Connects the image menu's entries to their commands through a table of entry names. It is meant
// to run once per window: connecting lambdas and function objects a second time adds a second
// connection, and one click would then run the command twice.
void MdiMain::collegaMenuImmagine()
{
    // Visible entries switch the lens of the active image window off first; the hidden ones
    // (stretch intensity, intensity detect, fill, separation) leave it as it is.
    auto visibile = [](void (*comando)()) {
        // The function pointer is captured by value because the returned lambda is called long
        // after this function has ended.
        return [comando] {
            LEAD::AttivaLente(false);
            comando();
        };
    };
    // View commands: the lens off, then the view of the active image window.
    auto vista = [](void (Viewer::*modo)(), bool paletteChiusa) {
        return [modo, paletteChiusa] {
            // Looked up at each click, not when the menu is connected, since the active image
            // window changes. Without one, a view command does nothing.
            Viewer *v = LEAD::FinestraAttiva();
            if (!v)
                return;
            // The normal view is the only mode that leaves the lens as it is.
            if (modo != &Viewer::F_ViewNormal)
                LEAD::AttivaLente(false);
            image::ImageControl &c = v->immagine();
            // Background erasing stays off until the forced repaint is done, so the new view is
            // drawn without the background being cleared first. The order matters: switching it
            // back on before ForceRepaint would undo the effect.
            c.setBackErase(false);
            (v->*modo)();
            c.ForceRepaint();
            c.setBackErase(true);
            // Fit, stretch and snap pass true and close the image toolbar; normal and zoom pass
            // false and keep it. The check mark of MnuBarraStru serves as the sign that the
            // toolbar is open.
            if (paletteChiusa && finestraPrincipale()) {
                QAction *barra = finestraPrincipale()->Menu(QStringLiteral("MnuBarraStru"));
                if (barra && barra->isChecked())
                    ui::Forms::unload<frmToolbar>();
            }
        };
    };
    // The names must match those known to Menu(). An entry placed here without visibile or vista
    // keeps the lens state, unless its own command changes it.
    const std::pair<const char *, std::function<void()>> comandi[] = {
        {"MenuViewNormal", vista(&Viewer::F_ViewNormal, false)},
        {"MenuViewZoom", vista(&Viewer::F_ViewZoom, false)},
        {"MenuViewFit", vista(&Viewer::F_ViewFit, true)},
        {"MenuViewStretch", vista(&Viewer::F_ViewStretch, true)},
        {"MenuViewSnap", vista(&Viewer::F_ViewSnap, true)},
        {"MnuLente", [] { LEAD::AttivaLente(); }},
        {"MnuZoomFactor", &LEAD::FattoreZoom},
        {"ImageFlip", visibile(&LEAD::Capovolgi)},
        {"ImageReverse", visibile(&LEAD::Rovescia)},
        {"Rotate90", visibile(&LEAD::Ruota90)},
        {"Rotate180", visibile(&LEAD::Ruota180)},
        {"Rotate270", visibile(&LEAD::Ruota270)},
        {"RotateAny", visibile(&LEAD::RuotaLibero)},
        {"ImageShear", visibile(&LEAD::Inclina)},
        {"ImageDeskew", visibile(&LEAD::Raddrizza)},
        {"ImageResize", visibile(&LEAD::Ridimensiona)},
        {"ColorGrayscale", visibile(&LEAD::ScalaDiGrigi)},
        {"ColorResolution", visibile(&LEAD::Risoluzione)},
        {"ColorInvert", visibile(&LEAD::Negativo)},
        {"ColorBrightness", visibile(&LEAD::Luminosita)},
        {"ColorContrast", visibile(&LEAD::Contrasto)},
        {"ColorHue", visibile(&LEAD::Tonalita)},
        {"ColorSaturation", visibile(&LEAD::Saturazione)},
        {"ColorGamma", visibile(&LEAD::Gamma)},
        {"ColorStretchIntensity", &LEAD::StiraIntensita},
        {"ColorDetect", &LEAD::RilevaIntensita},
        {"ColorFill", &LEAD::Riempi},
    };
    // connect stores its own copy of each command, so the table may go out of scope afterwards. A
    // name that Menu() does not find is skipped without a message.
    for (const auto &[nome, comando] : comandi)
        if (QAction *voce = Menu(QString::fromLatin1(nome)))
            connect(voce, &QAction::triggered, this, comando);
    // The five entries ColorSeparate(0) to ColorSeparate(4) share one command and differ by index.
    // It is captured by value, so ColorSeparate(3) still passes 3 after the loop has ended.
    for (int i = 0; i <= 4; ++i)
        if (QAction *voce = Menu(QStringLiteral("ColorSeparate(%1)").arg(i)))
            connect(voce, &QAction::triggered, this, [i] { LEAD::SeparaColori(i); });
    connect(Sottomenu(QStringLiteral("MnuImmagine")), &QMenu::aboutToShow, this,
            &MdiMain::MnuImmagine_Click);
}

// --- Tables menu ---

template <class T> void MdiMain::apriTabella(int top, int left, const QString &ordinamento)
{
    // Common opening of the table windows. The parameters come as top, left but Move takes left,
    // top: the -10 passed for FrmTipoDoc is the top, giving Move(0, -10). Caller, filter and
    // ordering are set each time, so nothing from an earlier use of the form remains, and they are
    // set before AttivaForm.
    T *elenco = ui::Forms::instance<T>();
    elenco->Move(left, top);
    elenco->FormProvenienza = nullptr;
    elenco->WhereClause.clear();
    elenco->Ordinamento = ordinamento;
    elenco->AttivaForm();
    elenco->Show(ui::vbModal);
}

void MdiMain::MnuCartelle_Click()
{
    apriTabella<FrmCartelle>(0, 0, QStringLiteral("cdprop"));
}

void MdiMain::MnuSottoCartelle_Click()
{
    // This window does not go through apriTabella: position, filter and ordering are left to the
    // form, and only the calling form is cleared.
    FrmSCartella *albero = ui::Forms::instance<FrmSCartella>();
    albero->FormProvenienza = nullptr;
    albero->AttivaForm();
    albero->Show(ui::vbModal);
}

void MdiMain::MnuAutori_Click()
{
    apriTabella<FrmAutori>(0, 0, QStringLiteral("cdautore"));
}

void MdiMain::MnuTipodocumenti_Click()
{
    apriTabella<FrmTipoDoc>(-10, 0, QStringLiteral("tipodocumento"));
}

void MdiMain::MnuDevice_Click()
{
    apriTabella<FrmDevice>(0, 0, QStringLiteral("descrizione"));
}

// --- Mastering menu ---

void MdiMain::MnuWizardMasterizzazione_Click()
{
    // Counts the EXPORT records first, so with none waiting the user gets a message instead of the
    // wizard's question.
    const std::int32_t quanti = ModQuery::ContaRecord(QStringLiteral("EXPORT"));
    if (quanti <= 0) {
        ui::MsgBox(testo(912), ui::vbInformation, ui::ProductName);
        return;
    }
    // The wizard has the archive alone: refused before the question while the user's windows
    // are in the way.
    if (!MainDb::ArchivioLiberabile(ui::ProductName))
        return;
    const QString domanda =
        testo(1026) + QLatin1Char(' ') + QString::number(quanti) + QLatin1Char('\n') + testo(1043);
    if (ui::MsgBox(domanda, ui::vbQuestion + ui::vbYesNo, ui::ProductName) != ui::vbYes)
        return;
    // Cleared just before the run, so that only a request to close made during it is acted on
    // afterwards.
    chiudiDopoCorsa_ = false;
    Master::AvviaWizardMasterizzazione();
    // Asked to close while the run waited (the question answered, or the session ending): the
    // outside program is gone and the run has returned, so the program closes now, without
    // asking again.
    if (std::exchange(chiudiDopoCorsa_, false))
        ui::Forms::unload(this, ui::vbAppWindows);
}

// Lends the shared result mode to one run of MnuvisTutti_Click. If the mode was 1 and the command
// passes 3, the query runs with 3 and the mode is 1 again afterwards, also when the query throws.
void MdiMain::mostraTuttiConModo(std::int16_t modo)
{
    const std::int16_t prima = Generiche::ModoRisultati;
    Generiche::ModoRisultati = modo;
    try {
        MnuvisTutti_Click();
    } catch (...) {
        Generiche::ModoRisultati = prima;
        throw;
    }
    Generiche::ModoRisultati = prima;
}

void MdiMain::MnuMostraM_Click()
{
    mostraTuttiConModo(3);
}

void MdiMain::MnuMostraMas_Click()
{
    mostraTuttiConModo(4);
}

void MdiMain::MnuImporta_Click()
{
    try {
        QString cartella;
        // The folder is filled in by the choice of volume; when that returns false nothing is
        // imported and nothing is reported.
        if (Praxo::ScegliVolume(COMMDLG, cartella))
            Praxo::ImportaVolume(cartella);
    } catch (const std::exception &e) {
        Errori::Registra(lcShell(), e, QStringLiteral("importing a volume"));
    }
}

void MdiMain::MnuAggiorna_Click()
{
    try {
        QString cartella;
        if (Praxo::ScegliVolume(COMMDLG, cartella))
            Praxo::AllineaVolume(cartella);
    } catch (const std::exception &e) {
        Errori::Registra(lcShell(), e, QStringLiteral("bringing a volume up to date"));
    }
}

void MdiMain::mnuEliminaMast_Click()
{
    Master::EliminaMasterizzati();
}

void MdiMain::MnuAnnullaFlag_Click()
{
    Master::AnnullaFlagMasterizzati();
}

// --- Utility menu ---

void MdiMain::MnuImpGenerali_Click()
{
    // Shown without vbModal, so the main window stays usable beside it. The archive pop-up
    // commands rely on this form being loaded, and do nothing when it is not.
    FrmImpostazioni *impostazioni = ui::Forms::instance<FrmImpostazioni>();
    impostazioni->Move(0, 0);
    impostazioni->Show();
}

void MdiMain::MnuImpVisualizzazione_Click()
{
    ui::Forms::instance<FrmOpzVis>()->Show();
}

void MdiMain::MnuSegnalibro_Click()
{
    FrmBookMark *segnalibri = ui::Forms::instance<FrmBookMark>();
    segnalibri->AttivaForm();
    segnalibri->Show(ui::vbModal);
}

void MdiMain::MnuProgressivi_Click()
{
    MainDb::AllineaProgressivi();
}

void MdiMain::MnuVolumi_Click()
{
    MainDb::EliminaDeviceVuoti();
}

void MdiMain::MnuRicDizionario_Click()
{
    // The progress window stays until the rebuild ends; its Cancel stops between documents. The
    // closing tally is the batch runs' own.
    FrmStatus *stato = nullptr;
    MainDb::RicostruisciDizionario(
        [&stato](const QString &modo, int scritti, int scartati, int totale) {
            // Only mode "V" is a progress report. Other modes carry the tally, which is passed on,
            // and the answer true lets the run continue.
            if (modo != QLatin1String("V")) {
                MainApi2::StatoImportazione(modo, scritti, scartati, totale);
                return true;
            }
            // The window is made at the first progress report, so a run that reports none never
            // shows it; the pointer then stays null and the final unload is skipped.
            if (!stato) {
                stato = ui::Forms::instance<FrmStatus>();
                stato->Show();
            }
            // Written and discarded documents both count as done: 30 written and 10 discarded out
            // of 200 give 20. The 100.0 keeps the calculation in floating point, and the cast
            // drops the fraction.
            stato->Pbar->setValue(int(100.0 * (scritti + scartati) / totale));
            // Needed for Cancel to work: the click is handled here, and the next line reads its
            // result. Returning false asks the rebuild to stop.
            ui::DoEvents();
            return stato->Cancella == 0;
        });
    if (stato)
        stato->Unload();
}

void MdiMain::MnuRicostruzione_Click()
{
    MainDb::CompattaDatabase();
}

void MdiMain::MnuSpostaServer_Click()
{
    // Refused first while the user's windows are in the way; then the server; then the move,
    // with its progress in FrmStatus (Cancel stops the copy and leaves the archive in its folder).
    if (!MainDb::ArchivioLiberabile(ui::ProductName))
        return;
    auto *dialogo = ui::Forms::instance<FrmArchivioServer>();
    // An empty answer means that no server was chosen, and the command ends without moving
    // anything. The dialog is unloaded before the copy starts.
    const QString server = dialogo->Chiedi(false);
    dialogo->Unload();
    if (server.isEmpty())
        return;
    FrmStatus *stato = nullptr;
    MainDb::SpostaArchivioSuServer(server, [&stato](int percento) {
        if (!stato) {
            stato = ui::Forms::instance<FrmStatus>();
            stato->Show();
        }
        // This callback already receives a percentage, so it goes to the bar unchanged. The events
        // handled next let Cancel take effect before the return value is worked out.
        stato->Pbar->setValue(percento);
        ui::DoEvents();
        return stato->Cancella == 0;
    });
    if (stato)
        stato->Unload();
}

void MdiMain::MnuRicIndFt_Click()
{
    bool riuscito = false;
    QString errore;
    {
        // The block ends the wait cursor before either message is shown. The result is carried out
        // of it in riuscito and errore.
        ui::WaitCursor attesa(*this);
        try {
            velmora::fulltext::MotoreFullText motore;
            motore.Collega(MainDb::CatalogoFullText());
            if (motore.ApriIndice(MainDb::PathIndiceFullText, false)) {
                // Success is told only when the rebuild ran to its end.
                riuscito = motore.RicostruisciIndice();
                // The engine's message is read before the index is closed, so that closing cannot
                // replace it with another.
                if (!riuscito)
                    errore = motore.lastMessage();
                motore.ChiudiIndice();
            } else {
                errore = motore.lastMessage();
            }
            motore.Rilascia();
        } catch (const std::exception &e) {
            errore = QString::fromUtf8(e.what());
        }
    }
    if (riuscito)
        ui::MsgBox(testo(730), ui::vbInformation, ui::ProductName);
    else
        ui::MsgBox(QStringLiteral("Error n° ") + errore, ui::vbExclamation, ui::ProductName);
}

void MdiMain::MnuAzzIndFullText_Click()
{
    MainDb::AzzeraIndiceFullText();
}

void MdiMain::MnuUpgrade_Click()
{
    bool modificato = false;
    try {
        // Declared inside the try block, so it is destroyed before the catch body runs and the
        // error message appears with the normal cursor.
        ui::WaitCursor attesa;
        MainDb::AggiornaStruttura(true, modificato);
    } catch (const db::Error &e) {
        // A user who may not change the archive's structure on its server: who may.
        ui::MsgBox(e.Description(), ui::vbExclamation, ui::ProductName);
        return;
    }
    ui::MsgBox(modificato ? QStringLiteral("Upgrade effettuato con successo!")
                          : QStringLiteral("Upgrade non necessario!"),
               ui::vbInformation, ui::ProductName);
}

void MdiMain::MnuAzzeraProtocolli_Click()
{
    // Refused before the question while the user's windows are in the way.
    if (!MainDb::ArchivioLiberabile(ui::ProductName))
        return;
    const QString domanda = testo(918) + QLatin1Char('\n') + testo(560);
    if (ui::MsgBox(domanda, ui::vbQuestion + ui::vbYesNo, ui::ProductName) != ui::vbYes)
        return;
    // The archive is reopened for this program alone, so no other program numbers a document
    // while the register is emptied; both tables go in one transaction.
    if (!MainDb::RiapriDatabase())
        return;
    QString errore;
    bool riuscito = false;
    {
        ui::WaitCursor attesa;
        // The result is only kept here and is told after the block. The archive goes back to
        // shared use whether or not the emptying succeeded, and is not held while a message waits
        // for an answer.
        riuscito = ModDatiAgg::AzzeraProtocolli(errore);
        // Back to the shared archive, with the menus as at start-up.
        MainDb::ChiudiDatabase();
        Generiche::ApriArchivio(false);
        MenuArchivio();
    }
    if (riuscito)
        ui::MsgBox(testo(730), ui::vbInformation, ui::ProductName);
    else
        ui::MsgBox(errore, ui::vbExclamation, ui::ProductName);
}

// --- Help menu ---

void MdiMain::mnuHelp2_Click()
{
    // COMMDLG is also used by the printer setup and the choice of volume, so the help command sets
    // the fields it needs before each call.
    COMMDLG.HelpFile = App::HelpFile;
    COMMDLG.HelpCommand = ui::cdlHelpContents;
    COMMDLG.ShowHelp();
}

void MdiMain::mnuAbout_Click()
{
    ui::Forms::instance<frmAbout>()->Show(ui::vbModal);
    // Runs once the modal window has closed and gives the focus back to the main window.
    SetFocus();
}

// --- Helpers ---

void MdiMain::mostraScanner()
{
    // While the scanning wizard works the main window takes no input; the wizard gives it back
    // when it closes.
    Abilita(false);
    // Show without vbModal returns at once, while the wizard is still open. Input therefore cannot
    // be given back here and has to wait for the wizard to close.
    ui::Forms::instance<WizardScanner>()->Show();
}

void MdiMain::MostraBarraStato(bool visibile)
{
    BarraStato->setVisible(visibile);
}

// Disabling a Qt widget also disables its children, so the windows inside the central area are
// blocked with it. Each Abilita(false) needs a later Abilita(true), or the menus and that area
// stay blocked.
void MdiMain::Abilita(bool abilitata)
{
    menuBar()->setEnabled(abilitata);
    if (centralWidget())
        centralWidget()->setEnabled(abilitata);
}
