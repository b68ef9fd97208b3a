// The one road from a document code and an action letter to the document's file.
#include "access/MainApi.h"
#include "access/StatoAccesso.h"

#include "common/Errori.h"
#include "common/MainApi.h"
#include "common/Percorsi.h"
#include "database/EventiArchivio.h"
#include "database/MainDb.h"
#include "database/Righe.h"
#include "platform/db/Transaction.h"
#include "platform/system/Volumes.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QSet>

#include <exception>
#include <optional>

namespace
{

// The delete service finds a document's file through this access, installed at every opening.
const QMetaObject::Connection localizzatore =
    QObject::connect(&EventiArchivio::istanza(), &EventiArchivio::archivioAperto, [] {
        // AccediDocumento may change the code it receives to that of a parent document; here it
        // writes to the lambda's own parameter, so the caller's code stays as it was. Action C
        // opens nothing: it only resolves the path, and a successful run still stamps the date of
        // last reading.
        MainDb::ImpostaLocalizzatoreFile([](std::int32_t codice, QString &percorso) {
            return MainApi::AccediDocumento(codice, QStringLiteral("C"), &percorso);
        });
    });

// Codes after which the share is connected again, and codes that end the access as not found.
const QSet<int> kRiconnessione = {5, 51, 53, 59, 64, 65, 66, 67};
// Codes 5, 59 and 64 are in both sets: they first lead to a reconnection and end the access only
// if the repeated test still gives a listed code. Codes 2 and 3 are in neither set, so they go
// straight to the relocation dialog.
const QSet<int> kNonTrovato = {1,  4,  5,  8,  9,  10, 11, 19, 23, 24, 27, 29,
                               30, 31, 32, 33, 34, 35, 36, 57, 59, 60, 64};

bool copiaCollegata(const QString &provenienza)
{
    return provenienza == QLatin1String("LPRAX") || provenienza == QLatin1String("LSCAN") ||
           provenienza == QLatin1String("LESTE");
}

// Takes the first row of TLink for the child, or nullopt when there is none; the caller then
// reports a broken link.
std::optional<std::int32_t> padreDi(std::int32_t figlio)
{
    db::Recordset rs = MainDb::DbAppoggio.OpenRecordset(
        QStringLiteral("SELECT cdpadre FROM TLink WHERE cdfiglio = ?"), QVariantList{figlio},
        db::dbOpenSnapshot);
    if (rs.EOF_())
        return std::nullopt;
    return rs.value(0).toInt();
}

// The working type of a unit with a blank stored type.
QString tipoDriveDi(const QString &unita)
{
    if (velmora::system::driveTypeOfUnit(unita) == velmora::system::DriveFixed)
        return QStringLiteral("FI");
    // A unit named after this computer is its own disk; a blank name is not looked for.
    const QString nome = MainApi::NomeComputer.trimmed();
    if (!nome.isEmpty() && unita.contains(nome, Qt::CaseInsensitive))
        return QStringLiteral("FI");
    return QStringLiteral("NE");
}

// NuovoPassaggio makes AccediDocumento derive the drive type, unit data and full path again; the
// other two values end its loop, with or without a file.
enum class Fine { Trovato, NonTrovato, NuovoPassaggio };

// The check loop of one unit pass.
Fine controlla(StatoAccesso &s)
{
    // Each turn judges s.Esito. After NuovoTest the loop does not test the file itself: it reads
    // the code again from the state that the relocation road received by reference.
    for (;;) {
        if (s.Esito == 0)
            return Fine::Trovato;
        bool riloca = false;
        if (kRiconnessione.contains(s.Esito)) {
            // A failed connection skips the not-found exit and asks for relocation. With code 5 on
            // a fixed or network drive, no connection leads to the dialog, while a good connection
            // whose second test still gives 5 ends as NonTrovato.
            if (!MainApi::ConnettiRete(s.Unita)) {
                riloca = true;
            } else {
                ui::WaitCursor attesa;
                s.Esito = MainApi::ControllaFile(s.PercorsoCompleto, true);
                if (s.Esito == 0)
                    return Fine::Trovato;
            }
        }
        // On CD and RE drives a failed test goes to the relocation dialog whatever its code, since
        // the volume may have to be changed.
        if (!riloca && s.TipoDrive != QLatin1String("CD") && s.TipoDrive != QLatin1String("RE") &&
            kNonTrovato.contains(s.Esito))
            return Fine::NonTrovato;
        switch (Accesso::strade().Rilocalizza(s)) {
        case EsitoRilocalizzazione::Rinuncia:
            return Fine::NonTrovato;
        case EsitoRilocalizzazione::NuovoPassaggio:
            return Fine::NuovoPassaggio;
        case EsitoRilocalizzazione::NuovoTest:
            break;
        }
    }
}

} // namespace

namespace MainApi
{

// CodDocumento is also an output: it ends as the code of the last document reached through the
// links. True does not promise a path, because a linked copy under action C, a broken link and a
// refused deletion on CD all return true with Percorso untouched.
bool AccediDocumento(std::int32_t &CodDocumento, const QString &Azione, QString *Percorso)
{
    try {
        StatoAccesso s;
        s.Azione = Azione;
        s.CodDocumento = CodDocumento;
        // Links are followed keeping the documents visited, so a cycle ends.
        QSet<std::int32_t> visitati;
        std::optional<MainDb::DatiDocumento> documento;
        for (;;) {
            documento = MainDb::Documento(s.CodDocumento);
            if (!documento) {
                ui::MsgBox(Testo(248), ui::vbOKOnly, ui::ProductName);
                return false;
            }
            const QString provenienza = documento->provenienza.trimmed();
            if (Azione == QLatin1String("A") &&
                (provenienza == QLatin1String("ESTER") || provenienza == QLatin1String("LESTE")))
                return false;
            if (!copiaCollegata(provenienza))
                break;
            // Resolving the path of a linked copy stops here: the copy has no file of its own to
            // report, and its parent is not looked up.
            if (Azione == QLatin1String("C"))
                return true;
            visitati.insert(s.CodDocumento);
            const std::optional<std::int32_t> padre = padreDi(s.CodDocumento);
            // With links 10 to 20 and 20 to 10, the first turn records 10 and moves to 20; the
            // second records 20, finds 10 already visited and stops with the message, leaving
            // CodDocumento at 20.
            if (!padre || visitati.contains(*padre)) {
                ui::MsgBox(Testo(1017), ui::vbInformation, ui::ProductName);
                return true;
            }
            s.CodDocumento = *padre;
            CodDocumento = *padre;
        }
        s.CdUnita = documento->cdunita;
        s.PathDocumento = Generiche::NormalizzaPercorso(documento->path);
        // The stored path must be relative to the unit before joinUnitPath puts the two together.
        if (s.PathDocumento.startsWith(QLatin1Char('/')))
            s.PathDocumento.remove(0, 1);
        s.Titolo = documento->titolo.trimmed();

        const std::optional<MainDb::DatiUnita> unita = MainDb::Unita(s.CdUnita);
        if (!unita) {
            ui::MsgBox(Testo(240), ui::vbOKOnly, ui::ProductName);
            return false;
        }
        s.Unita = unita->unita.trimmed();
        s.Etichetta = unita->label.trimmed();
        s.ProvenienzaDevice = unita->provenienza.trimmed();
        s.TipoDevice = unita->tipo.trimmed();
        s.Descrizione = unita->descrizione.trimmed();
        if (s.TipoDevice == QLatin1String("CD") && Azione == QLatin1String("D")) {
            ui::MsgBox(Testo(336), ui::vbInformation, ui::ProductName);
            return true;
        }

        // Starting from NuovoPassaggio guarantees a first pass. Everything derived from the unit
        // is computed inside the loop, because a relocation can change the state and old values
        // would then point to the former place.
        for (Fine fine = Fine::NuovoPassaggio; fine != Fine::Trovato;) {
            if (s.TipoDevice == QLatin1String("CD") || s.TipoDevice == QLatin1String("RE")) {
                if (!Generiche::LocalizzaVolume(s.Unita, s.PathDocumento, s.TipoDevice, s.Titolo,
                                                s.Descrizione))
                    return false;
                s.TipoDrive = s.TipoDevice;
            } else if (s.TipoDevice.isEmpty()) {
                s.TipoDrive = tipoDriveDi(s.Unita);
            }
            {
                ui::WaitCursor attesa;
                // Without the form, LeggiInfoUnita returns the numeric drive code; after an error
                // it returns the path instead, which toInt() turns into 0 unless the text is a
                // number.
                s.CodiceDrive = LeggiInfoUnita(s.Unita, false).toInt();
            }
            s.PercorsoCompleto = velmora::system::joinUnitPath(s.Unita, s.PathDocumento);
            {
                ui::WaitCursor attesa;
                s.Esito = ControllaFile(s.PercorsoCompleto, true);
            }
            fine = controlla(s);
            if (fine == Fine::NonTrovato)
                return false;
        }

        // The action works on the document's row as it is now, after the dialogs.
        documento = MainDb::Documento(s.CodDocumento);
        if (!documento) {
            ui::MsgBox(Testo(248), ui::vbOKOnly, ui::ProductName);
            return false;
        }
        if (!Generiche::EseguiAzione(Azione, *documento, s.PercorsoCompleto, s.TipoDrive))
            return false;
        // Written only once the action has succeeded, so a failed access leaves the caller's
        // string as it was.
        if (Percorso)
            *Percorso = s.PercorsoCompleto;
        return true;
    } catch (const std::exception &e) {
        Errori::Mostra(e, QString(), ui::vbOKOnly);
        return false;
    }
}

} // namespace MainApi
