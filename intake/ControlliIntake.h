// The checks before a file is archived: the texts of the document, its storage unit, folder,
// subfolder, author and document type looked up by those texts, questions about creating what is
// missing, and the refusal of a file already archived on its unit. Nothing is created here: the
// intake transaction (TransazioneIntake.h) creates what the checks agreed to.
#pragma once

#include "intake/EsameFile.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <optional>

namespace intake
{

// The document's texts, as an archiving window or the explorer's batch gives them.
struct DatiIntake {
    QString Percorso; // the file's full name
    QString Titolo;
    QString Cartella;      // folder description (empty: the default folder)
    QString SottoCartella; // subfolder description (empty: none)
    QString TipoDocumento; // document type's short description
    QString Autore;        // author description
    QString Commento;
    QVariant DataDocumento; // QDate, or a text in the regional date format
    QVariant DataCreazione;
    // Where the file lies, when the caller has just examined this very file (the batch does):
    // the checks then take it instead of examining the file again. Ignored when it names another
    // file than Percorso.
    std::optional<LuogoFile> Esaminato;
};

// The state that the checks prepare for the transaction, kept from one file to the next.
struct StatoIntake {
    std::int32_t CodiceUnita = 0;
    bool UnitaNuova = false;
    QString DescrizioneUnita; // asked before the transaction when the unit is new
    QString CodiceCartella;
    QString TipoCartella;
    bool CartellaNuova = false;
    std::int32_t CodiceSottoCartella = 0;
    bool SottoCartellaNuova = false;
    std::int32_t CodiceAutore = 0;
    bool AutoreNuovo = false;
    std::int32_t CodiceTipoDocumento = 0;
    bool AutoTdocumento = false;
    std::int32_t CodiceDocumento = 0;
    // Where the file lies, examined by the check for every file.
    LuogoFile Luogo;

    // While true the folder and subfolder are neither looked up nor questioned: those of the
    // previous check stay. The unit and the path always come from the file itself.
    bool SaltaControlli = false;
    // The batch's message file: when set, the refusals that a batch logs go here as one line
    // each (a double quote, the trimmed path, ":", the message, a double quote), not in a box.
    std::function<void(const QString &riga)> Registro;
    // Called before any question, so a caller that holds a transaction open can end it first:
    // no transaction waits for the user.
    std::function<void()> PrimaDiDomandare;
};

// Shows `messaggio` through the batch's message file when there is one, else in a box.
void WriteMessLog(const DatiIntake &dati, const StatoIntake &stato, const QString &messaggio);

// True when the file may be archived and `stato` is ready for Acquisisci. `DaOleDrop`: a missing
// document type is created without asking. An author the user declines to create is emptied
// in `dati`: the document goes on without one. The description of a unit not yet registered is
// asked here, last, so no transaction is open while the user answers; Cancel refuses the file.
bool Controlla(DatiIntake &dati, StatoIntake &stato, bool DaOleDrop);

} // namespace intake
