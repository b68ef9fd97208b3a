// Generiche procedures of CD mastering: the CD-volume options and the mastering-phase log.
#pragma once

#include <QString>

#include <cstdint>

namespace Generiche
{

// The CD-volume options in the settings key Master (DWORD values). VolumeSize is kept in bytes
// and handled in megabytes (rounded, a half to the even number). Reading leaves a missing value
// unchanged; saving stops silently at the first failure (VolumeSize * 1048576 beyond 32 bits).
void LeggiOpzioniVolumi(std::int32_t &CompressTarget, std::int32_t &RemoveOriginal,
                        std::int32_t &MakeVolumes, std::int32_t &VolumeSize,
                        std::int32_t &OverWriteOld, std::int32_t &OverWritePrompt,
                        std::int32_t &IgnoreOffLine);
void SalvaOpzioniVolumi(std::int32_t CompressTarget, std::int32_t RemoveOriginal,
                        std::int32_t MakeVolumes, std::int32_t VolumeSize,
                        std::int32_t OverWriteOld, std::int32_t OverWritePrompt,
                        std::int32_t IgnoreOffLine);

// --- Mastering-phase log: MessMaster.Log in the current archive's folder ---
// `Tipo` is "M" (any case); other kinds do nothing. Writing replaces the log through a temporary
// file and raises std::runtime_error when it cannot (no archive folder, no room, no right).

// Opens a phase: the log holds `Testo` (the export folder) as its one line.
void ScriviLogMaster(const QString &Testo, const QString &Tipo);
// Closes the phase: the log is left empty.
void AzzeraLogMaster(const QString &Tipo);
// Reads the log of the current archive (MainDb::CartellaDati) and sets FaseMasterizzazioneAperta
// from it: true when its first line is not empty. Gives that line (empty when there is none or
// no file). The archive-opening code calls it at every opening.
QString LeggiLogMaster(const QString &Tipo);
// LeggiLogMaster, and when a phase is open the reminder naming its folder (start-up).
void MostraLogMaster(const QString &Tipo);
// From now on, every opening of an archive reads its mastering-phase log (LeggiLogMaster "M"):
// the phase belongs to the archive just opened. Calling it again changes nothing.
void SeguiFaseMasterizzazione();

} // namespace Generiche
