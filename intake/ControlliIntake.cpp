/*
 * Decides whether a file may be archived, going from the required texts to the storage unit,
 * folder, subfolder, existing path, author, document type and finally a new unit's description.
 * Each lookup leaves a code or a "new" flag in the state, and a missing entry leads to a question
 * whose answer either sets the flag or, except for the author, refuses the file. The state
 * outlives the call, so values are reset before they are worked out again, unless the caller asks
 * to keep the previous folder. The caller's hook runs before a box opens, so that a pending
 * transaction can be closed first.
 */
#include "intake/ControlliIntake.h"

#include "common/MainApi.h"
#include "common/Percorsi.h"
#include "database/MainDb.h"
#include "database/Righe.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"

namespace intake
{

namespace
{

// The name in question between apostrophes, a line break, then the text.
QString domanda(const QString &nome, int testo)
{
    return QLatin1Char('\'') + nome + QLatin1Char('\'') + QStringLiteral("\r\n") +
           MainApi::Testo(testo);
}

// Returns the button pressed. The callers compare it with the one answer that means yes, so any
// other way of closing the box counts as a no.
int chiedi(const StatoIntake &stato, const QString &testo, int pulsanti)
{
    if (stato.PrimaDiDomandare)
        stato.PrimaDiDomandare();
    return ui::MsgBox(testo, pulsanti, ui::ProductName);
}

} // namespace

void WriteMessLog(const DatiIntake &dati, const StatoIntake &stato, const QString &messaggio)
{
    // A logged message returns before the hook, since nobody has to answer it.
    if (stato.Registro) {
        stato.Registro(QLatin1Char('"') + Generiche::PercorsoVisibile(dati.Percorso).trimmed() +
                       QLatin1Char(':') + messaggio + QLatin1Char('"'));
        return;
    }
    if (stato.PrimaDiDomandare)
        stato.PrimaDiDomandare();
    ui::MsgBox(messaggio, ui::vbOKOnly, ui::ProductName);
}

// The first refusal returns at once and leaves `stato` partly filled, so it is fit for the
// transaction only after true.
bool Controlla(DatiIntake &dati, StatoIntake &stato, bool DaOleDrop)
{
    using namespace MainDb;
    if (dati.Titolo.trimmed().isEmpty()) {
        chiedi(stato, MainApi::Testo(340), ui::vbOKOnly);
        return false;
    }
    if (dati.Percorso.trimmed().isEmpty()) {
        chiedi(stato, MainApi::Testo(468), ui::vbOKOnly);
        return false;
    }
    // A name with a line break or another control character would be two lines in every list
    // the archive writes of its documents: it is never taken in.
    if (Generiche::CaratteriDiControllo(dati.Percorso)) {
        WriteMessLog(dati, stato, MainApi::Testo(765));
        return false;
    }
    try {
        // The unit and the path come from the file itself, for every file.
        const QString file = dati.Percorso.trimmed();
        // The caller's examination is taken only when its file equals the trimmed path exactly.
        // One made for a/x.pdf is ignored for a/y.pdf, which is examined afresh.
        const LuogoFile luogo =
            dati.Esaminato && dati.Esaminato->file == file ? *dati.Esaminato : EsaminaFile(file);
        // This comparison has to come before `stato.Luogo` is overwritten. While unit and label
        // stay the same, the description already given is kept and the user is not asked again for
        // the next file.
        if (luogo.unita != stato.Luogo.unita || luogo.etichetta != stato.Luogo.etichetta)
            stato.DescrizioneUnita.clear(); // a description answered for another unit
        stato.Luogo = luogo;
        // Code 0 goes together with UnitaNuova: either the lookup supplies a code or the flag is
        // set.
        stato.CodiceUnita = 0;
        stato.UnitaNuova = false;
        if (const std::optional<DatiUnita> unita =
                UnitaRegistrata(QStringLiteral("A"), stato.Luogo.unita, stato.Luogo.etichetta))
            stato.CodiceUnita = unita->cdunita;
        else
            stato.UnitaNuova = true;

        if (stato.SaltaControlli) {
            // The codes of the previous file's folder and subfolder stay, but the flags are
            // cleared so that the same folder is not marked for creation again.
            stato.CartellaNuova = false;
            stato.SottoCartellaNuova = false;
        } else {
            stato.CodiceCartella.clear();
            stato.TipoCartella.clear();
            stato.CodiceAutore = 0;
            stato.CodiceTipoDocumento = 0;
            stato.CodiceDocumento = 0;
            stato.CartellaNuova = false;

            // Folder.
            if (dati.Cartella.trimmed().isEmpty()) {
                stato.CodiceCartella = QStringLiteral("0");
                stato.TipoCartella = QStringLiteral("F");
            } else {
                const std::optional<DatiCartella> trovata = CartellaPerNome(dati.Cartella);
                if (trovata) {
                    stato.TipoCartella = trovata->tipo;
                    stato.CodiceCartella = trovata->cdprop;
                } else {
                    if (chiedi(stato, domanda(dati.Cartella.trimmed(), 202),
                               ui::vbYesNo + ui::vbQuestion) != ui::vbYes)
                        return false;
                    // A folder still to be created has no code, so it carries the same "0" and "F"
                    // as the default folder. CartellaNuova is what tells the two apart.
                    stato.CartellaNuova = true;
                    stato.CodiceCartella = QStringLiteral("0");
                    stato.TipoCartella = QStringLiteral("F");
                }
            }

            // Subfolder.
            stato.CodiceSottoCartella = 0;
            stato.SottoCartellaNuova = false;
            if (!dati.SottoCartella.trimmed().isEmpty()) {
                if (dati.Cartella.isEmpty()) {
                    chiedi(stato, MainApi::Testo(360), ui::vbOKOnly + ui::vbInformation);
                    return false;
                }
                // No lookup is made under a new folder: its provisional code "0" would search the
                // default folder instead.
                if (stato.CartellaNuova) {
                    if (chiedi(stato, domanda(dati.SottoCartella.trimmed(), 566),
                               ui::vbYesNo + ui::vbQuestion + ui::vbSystemModal) != ui::vbYes)
                        return false;
                    stato.SottoCartellaNuova = true;
                } else {
                    stato.CodiceSottoCartella = CodiceSottoCartella(
                        dati.SottoCartella, stato.TipoCartella, stato.CodiceCartella);
                    // Code 0 means that the folder has no such subfolder. This question offers OK
                    // and Cancel, unlike the Yes and No above, so the answer is compared with
                    // vbOK.
                    if (stato.CodiceSottoCartella == 0) {
                        if (chiedi(stato, domanda(dati.SottoCartella, 566),
                                   ui::vbOKCancel + ui::vbQuestion + ui::vbSystemModal) != ui::vbOK)
                            return false;
                        stato.SottoCartellaNuova = true;
                    }
                }
            }
        }

        // Already archived: the same unit, folder path and name as this examination gives.
        if (!stato.UnitaNuova && EsistePathDocumento(stato.CodiceUnita, stato.Luogo.directory,
                                                     stato.Luogo.nomeCompleto)) {
            // A file on a new unit does not get here, since nothing can be recorded under a unit
            // without a code. The refusal goes through WriteMessLog, so a batch gets a line in its
            // log and does not stop at a box.
            WriteMessLog(dati, stato,
                         QLatin1Char('"') + stato.Luogo.directory + stato.Luogo.nomeCompleto +
                             QLatin1Char('"') + MainApi::Testo(335));
            return false;
        }

        // Author.
        stato.AutoreNuovo = false;
        stato.CodiceAutore = 0;
        if (!dati.Autore.trimmed().isEmpty()) {
            stato.CodiceAutore = CodiceAutore(dati.Autore);
            // "DEFAULT", in upper or lower case, passes without a question and leaves the code at
            // 0, as an empty author does.
            if (stato.CodiceAutore == 0 &&
                dati.Autore.trimmed().toUpper() != QLatin1String("DEFAULT")) {
                if (chiedi(stato, domanda(dati.Autore, 184),
                           ui::vbYesNo + ui::vbQuestion + ui::vbSystemModal) == ui::vbYes)
                    stato.AutoreNuovo = true;
                else
                    dati.Autore.clear(); // the document goes on without author
            }
        }

        // Document type.
        stato.AutoTdocumento = false;
        stato.CodiceTipoDocumento = 0;
        if (!dati.TipoDocumento.trimmed().isEmpty()) {
            stato.CodiceTipoDocumento = CodiceTipoDocumento(dati.TipoDocumento);
            if (stato.CodiceTipoDocumento == 0) {
                // On a drop the first operand is false, so the question is never evaluated.
                // Otherwise declining stops the file, whereas declining an author only drops the
                // author.
                if (!DaOleDrop &&
                    chiedi(stato, domanda(dati.TipoDocumento.trimmed(), 589),
                           ui::vbYesNo + ui::vbQuestion + ui::vbSystemModal) != ui::vbYes)
                    return false;
                stato.AutoTdocumento = true;
            }
        }

        // A new unit's description, asked now that nothing else can refuse the file.
        if (stato.UnitaNuova && stato.DescrizioneUnita.trimmed().isEmpty()) {
            // This dialog does not go through chiedi, so the hook has to be called here.
            if (stato.PrimaDiDomandare)
                stato.PrimaDiDomandare();
            if (!ChiediDescrizioneVolume(0, stato.DescrizioneUnita)) {
                // Clearing the text makes the next file on this unit ask again. The refusal is
                // reported only to a log, as a user at the window has just pressed Cancel.
                stato.DescrizioneUnita.clear();
                if (stato.Registro)
                    WriteMessLog(dati, stato, MainApi::Testo(533));
                return false;
            }
        }
        return true;
    } catch (const std::exception &e) {
        // A failed lookup or examination refuses the file and shows the error's description.
        chiedi(stato, db::errorInfo(e).description, ui::vbOKOnly);
        return false;
    }
}

} // namespace intake
