// Archiving one file that the checks (ControlliIntake.h) accepted: one transaction registers what
// the checks found missing (unit, folder path, folder, subfolder, author, document type), the
// document row with its path row, its keywords, its protocol entry when one is asked for, and a
// thumbnail of an image; after the commit the stored file is compressed and encrypted in place
// when the settings ask for it. The file is neither copied nor moved.
#pragma once

#include "intake/ControlliIntake.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace intake
{

// What a file may still receive after the commit (the archiving window's two boxes): compression
// and encryption are allowed unless a box says otherwise.
struct ProtezioneAmmessa {
    bool compressione = true;
    bool crittografia = true;
};

// The result: > 0 the new document code (committed); 0 not archived (the reason was shown or
// logged, everything rolled back); -1 the protocol entry could not be written (the whole document
// rolled back, nothing shown).
using EsitoAcquisizione = std::int32_t;

// Steps inside the caller's transaction (a savepoint of its own, released on success and rolled
// back on failure): everything up to the thumbnail. `provenienza` receives "SCANN" or "ESTER".
// The reasons of a failure are shown after the savepoint is rolled back, each through
// stato.PrimaDiDomandare first.
EsitoAcquisizione RegistraDocumento(DatiIntake &dati, StatoIntake &stato, std::int32_t NrProtocollo,
                                    QString &provenienza);

// After the commit: compression and encryption of the stored file by the settings (asking where
// they say "on request"); never for an image or a file on a CD unit.
void ProteggiDopoArchiviazione(const DatiIntake &dati, const StatoIntake &stato,
                               const QString &provenienza, ProtezioneAmmessa ammessa = {});

// The whole archiving of one file: RegistraDocumento in a transaction of its own, the commit,
// then ProteggiDopoArchiviazione.
EsitoAcquisizione Acquisisci(DatiIntake &dati, StatoIntake &stato, std::int32_t NrProtocollo,
                             ProtezioneAmmessa ammessa = {});

} // namespace intake
