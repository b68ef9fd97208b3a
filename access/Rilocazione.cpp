// The relocation step of a document whose file was not found: the user is told why and browses
// for the file (FrmPercorso); its new place is recorded, either as a change of the whole unit
// (FrmCambioDev) or as the document's new unit and path.
#include "access/FrmCambioDev.h"
#include "access/FrmPercorso.h"
#include "access/MainApi.h"
#include "access/StatoAccesso.h"

#include "common/Errori.h"
#include "common/MainApi.h"
#include "common/Percorsi.h"
#include "database/MainDb.h"
#include "database/Righe.h"
#include "platform/db/Transaction.h"
#include "platform/system/Volumes.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <exception>

namespace
{

using MainApi::Testo;

// These two kinds are recognised by label and type, since their mount point can change;
// UnitaCambiata leaves it out for them.
bool volume(const QString &tipo)
{
    return tipo == QLatin1String("CD") || tipo == QLatin1String("RE");
}

// Why the file was not located, by the unit's working type, its drive-type code and the label
// examined on it.
QString avviso(const StatoAccesso &s)
{
    QString testo = Testo(333) + QLatin1Char('\n');
    if (s.TipoDrive == QLatin1String("NE")) {
        if (s.CodiceDrive >= -1 && s.CodiceDrive <= 1)
            testo += Testo(718) + QLatin1Char('\n');
    } else if (s.TipoDrive != QLatin1String("FI")) {
        const QString etichetta = MainApi::EtichettaVolume.trimmed();
        // The drive code outranks the label. With another code, a stored label ARCH1 and an
        // examined label ARCH2 give the line with texts 715 and 716 around the unit; no examined
        // label gives text 714; equal labels add nothing.
        if (s.CodiceDrive == 3 || s.CodiceDrive == 4)
            testo += Testo(713) + QLatin1Char('\n');
        else if (!etichetta.isEmpty() && etichetta != s.Etichetta)
            testo += Testo(715) + s.Unita.trimmed() + Testo(716) + QLatin1Char('\n');
        else if (etichetta.isEmpty())
            testo += Testo(714) + s.Unita.trimmed() + QLatin1Char('\n');
    }
    return testo;
}

// The stored unit row asked by FrmCambioDev: whether the user confirmed the change.
bool confermaCambio(const StatoAccesso &s)
{
    FrmCambioDev *c = ui::Forms::instance<FrmCambioDev>();
    // Index 0 holds the stored unit, index 1 the one examined last.
    c->LblDsUnita[0]->setText(s.Unita);
    c->LblDsLabel[0]->setText(s.Etichetta);
    c->LblDsTipoDrv[0]->setText(s.TipoDrive);
    c->LblDsUnita[1]->setText(MainApi::UnitaCorrente);
    c->LblDsLabel[1]->setText(MainApi::EtichettaVolume);
    c->LblDsTipoDrv[1]->setText(MainApi::TipoUnitaEsaminata);
    c->Show(ui::vbModal);
    const bool ok = c->LastCommand == QLatin1String("OK");
    ui::Forms::unload(c);
    return ok;
}

} // namespace

namespace Generiche
{

bool UnitaCambiata(const QString &Unita, const QString &Etichetta, const QString &Tipo)
{
    const QString etichetta = MainApi::EtichettaVolume.trimmed();
    const QString tipo = MainApi::TipoUnitaEsaminata.trimmed();
    // A CD or RE volume may be mounted elsewhere and still be the same, so its mount point is not
    // compared. Stored at /media/a and examined at /media/b with equal label and type, it counts
    // as unchanged, while a unit of type FI counts as changed.
    if (volume(Tipo))
        return Etichetta != etichetta || Tipo != tipo;
    return Unita != MainApi::UnitaCorrente.trimmed() || Etichetta != etichetta || Tipo != tipo;
}

bool AggiornaDevice(QString &Unita, QString &Tipo, QString &Etichetta, const QString &Provenienza,
                    std::int32_t &CdUnita)
{
    // The examined unit lives in MainApi's shared values, so no other unit may be examined between
    // the user's choice and this call.
    const QString unita = MainApi::UnitaCorrente.trimmed();
    const QString etichetta = MainApi::EtichettaVolume.trimmed();
    const QString tipo = MainApi::TipoUnitaEsaminata.trimmed();
    Unita = unita;
    const std::optional<MainDb::DatiUnita> registrata =
        MainDb::UnitaRegistrata(Provenienza, unita, etichetta);
    if (!registrata) {
        // The unit is new: the stored row takes it.
        MainDb::ModificheUnita modifiche;
        modifiche.unita = unita;
        modifiche.label = etichetta;
        modifiche.tipo = tipo;
        if (!MainDb::AggiornaUnita(CdUnita, modifiche)) {
            ui::MsgBox(Testo(362), ui::vbOKOnly, ui::ProductName);
            return false;
        }
        // Read back so that the caller gets the row as stored. If it cannot be read the change
        // still counts, and Etichetta and Tipo keep their earlier values.
        if (const std::optional<MainDb::DatiUnita> scritta = MainDb::Unita(CdUnita)) {
            Unita = scritta->unita.trimmed();
            Etichetta = scritta->label.trimmed();
            Tipo = scritta->tipo.trimmed();
        }
        return true;
    }

    // The unit is registered already: every document of the old unit moves to that row.
    const std::int32_t trovato = registrata->cdunita;
    const QString unitaTrovata = registrata->unita.trimmed();
    const QString etichettaTrovata = registrata->label.trimmed();
    const QString tipoTrovato = registrata->tipo.trimmed();
    if (ui::MsgBox(Testo(695), ui::vbYesNo + ui::vbQuestion, ui::ProductName) != ui::vbYes)
        return false;
    try {
        ui::WaitCursor attesa;
        // One transaction keeps the two tables on the same unit: commit is reached only when both
        // updates ran. For an old unit 4 and a registered unit 9, the rows holding 4 in either
        // table get 9, and CdUnita comes back as 9. The row of unit 4 itself is not touched here.
        db::Transaction transazione(MainDb::SpazioLavoro);
        for (const char *tabella : {"Tdocumenti", "TPathDocumenti"})
            MainDb::DbArchivio.Execute(QStringLiteral("UPDATE %1 SET cdunita = ? WHERE cdunita = ?")
                                           .arg(QLatin1String(tabella)),
                                       {trovato, CdUnita}, db::dbFailOnError);
        transazione.commit();
    } catch (const std::exception &e) {
        Errori::Mostra(Testo(490), Errori::Descrivi(e).numero, ui::vbExclamation, ui::ProductName);
        return false;
    }
    CdUnita = trovato;
    Unita = unitaTrovata;
    Etichetta = etichettaTrovata;
    Tipo = tipoTrovato;
    return true;
}

// Shows FrmPercorso, then takes the chosen place from MainApi's shared values and compares it with
// s. The same relative path on a changed unit can become a change of the whole unit, through
// AggiornaDevice; otherwise a move concerns this document alone. The result tells the caller
// whether to stop, test the path again or start a new unit pass.
EsitoRilocalizzazione RilocalizzaDocumento(StatoAccesso &s)
{
    FrmPercorso *f = ui::Forms::instance<FrmPercorso>();
    const bool elimina = s.Azione == QLatin1String("D");
    f->CmdSfoglia->setEnabled(!elimina);
    f->Path = s.PathDocumento;
    f->LblDocumento->setText(s.PercorsoCompleto);
    f->LblDsUnita->setText(s.Unita);
    f->LblDescrizione->setText(s.Descrizione);
    f->LblDsLabel->setText(s.Etichetta);
    f->LblDsTipoDrv->setText(s.TipoDrive);
    // A file about to be deleted is not looked for elsewhere: the dialog only lets it go.
    f->LblWarning->setText(elimina ? QString() : avviso(s) + Testo(717));
    f->Show(ui::vbModal);
    const bool ok = f->LastCommand.toUpper() == QLatin1String("OK");
    if (!ok) {
        ui::Forms::unload(f);
        return EsitoRilocalizzazione::Rinuncia;
    }

    const QString relativo = MainApi::PercorsoRelativo.trimmed();
    // A different path inside the unit is not explained by a change of unit, so it is taken at
    // once as a move of the document, without FrmCambioDev.
    bool spostato = relativo != s.PathDocumento.trimmed();
    if (!spostato && UnitaCambiata(s.Unita, s.Etichetta, s.TipoDrive)) {
        if (confermaCambio(s)) {
            ui::Forms::unload(f);
            if (!AggiornaDevice(s.Unita, s.TipoDrive, s.Etichetta, s.ProvenienzaDevice, s.CdUnita))
                return EsitoRilocalizzazione::Rinuncia;
            // TipoDevice mirrors the unit row's type, which AggiornaDevice may just have changed;
            // the new pass would otherwise start from the old one.
            s.TipoDevice = s.TipoDrive;
            return EsitoRilocalizzazione::NuovoPassaggio;
        }
        // The user refused the change for the whole unit, so only this document moves to the
        // examined one.
        spostato = true;
    }

    // Number of the text that says what became of the unit: 712 when it was registered just now,
    // 331 when it was known already. It serves the message and the question after it.
    int notizia = 0;
    if (spostato) {
        const QString unita = MainApi::UnitaCorrente.trimmed();
        const QString etichetta = MainApi::EtichettaVolume.trimmed();
        const std::optional<MainDb::DatiUnita> registrata =
            MainDb::UnitaRegistrata(s.ProvenienzaDevice, unita, etichetta);
        if (!registrata) {
            QString descrizione = MainApi::DescrizioneVolume;
            const std::int32_t nuova =
                MainDb::NuovoVolume(unita, etichetta, descrizione,
                                    MainApi::TipoUnitaEsaminata.trimmed(), s.ProvenienzaDevice, 0);
            if (nuova == 0) {
                ui::Forms::unload(f);
                ui::MsgBox(Testo(510), ui::vbQuestion, ui::ProductName);
                return EsitoRilocalizzazione::Rinuncia;
            }
            s.CdUnita = nuova;
            notizia = 712;
        } else {
            s.CdUnita = registrata->cdunita;
            notizia = 331;
        }
        ui::MsgBox(Testo(notizia), ui::vbQuestion, ui::ProductName);
        s.Unita = unita;
    }
    ui::Forms::unload(f);

    if (spostato) {
        const QString domanda =
            Testo(notizia) + QLatin1Char('\n') + Testo(556) + QLatin1Char('\n') + Testo(249);
        // Asked before anything is changed; the answer is stored in one transaction.
        if (ui::MsgBox(domanda, ui::vbYesNoCancel + ui::vbQuestion, ui::ProductName) == ui::vbYes) {
            QString errore;
            db::Transaction transazione(MainDb::SpazioLavoro);
            if (MainApi2::AggiornaPercorsoDocumento(s.CodDocumento, s.CdUnita, relativo, errore)) {
                transazione.commit();
                s.PathDocumento = relativo;
                if (volume(s.Unita)) {
                    s.TipoDevice = s.Unita;
                    return EsitoRilocalizzazione::NuovoPassaggio;
                }
            } else {
                transazione.rollback();
                // Errore stays empty when the update failed without an exception; then no message
                // appears and the path is simply tested again.
                if (!errore.isEmpty())
                    ui::MsgBox(Testo(483) + QLatin1Char('\n') + errore.trimmed(), ui::vbQuestion,
                               ui::ProductName);
            }
        }
    }

    // s may hold a new unit or path by now, so the full path is built anew: /mnt/a and x/b.pdf
    // give /mnt/a/x/b.pdf.
    s.PercorsoCompleto = velmora::system::joinUnitPath(s.Unita, s.PathDocumento);
    s.Esito = MainApi::ControllaFile(s.PercorsoCompleto, true);
    return EsitoRilocalizzazione::NuovoTest;
}

} // namespace Generiche

namespace MainApi2
{

// Works inside the caller's transaction and neither commits nor rolls back. False comes in two
// forms: Errore untouched when there is no folder code or the move was refused, Errore filled when
// an exception was caught.
bool AggiornaPercorsoDocumento(std::int32_t CodDocumento, std::int32_t CdUnita,
                               const QString &Percorso, QString &Errore)
{
    try {
        const QString percorso = Percorso.trimmed();
        QString nome, estensione, cartella, directory, nomeFile;
        Generiche::DividiPercorso(percorso, nome, estensione, cartella, directory, nomeFile);
        const std::int32_t cdpercorso = MainDb::CodicePercorso(directory);
        if (cdpercorso == 0)
            return false;
        return MainDb::SpostaDocumento(CodDocumento, CdUnita, percorso, cdpercorso, nomeFile,
                                       false);
    } catch (const std::exception &e) {
        Errore = db::errorInfo(e).description;
        // The caller tests Errore for emptiness before trimming it, so a single space still brings
        // up its message when the exception had no text.
        if (Errore.isEmpty())
            Errore = QStringLiteral(" ");
        return false;
    }
}

} // namespace MainApi2
