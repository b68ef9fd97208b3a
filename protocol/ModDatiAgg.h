// ModDatiAgg: the protocol register's settings of the open archive, as the archive opening loads
// them. (The register itself, its numbering and its windows come with the protocol register.)
#pragma once

#include <QString>

#include <cstdint>

namespace ModDatiAgg
{

extern std::int16_t AnnoProtocollo;  // the current protocol year of the current archive
extern QString SerieProtocollo;      // the current series letter, one character (a blank: none)
extern bool ProtocolloAttivo;        // the register is on (Setup.AttivaProtocollo = 1)
extern bool ProtocolloAutomatico;    // incoming documents are numbered (Setup.AutoProtocollo = 1)
extern std::int32_t TipoNumerazione; // numbering scope (Setup.Tpa): 0 archive, 1 folder,
                                     // 2 folder and subfolder, 3 register off

// Loads the protocol settings of the archive just opened: year and series from the settings
// (Database\AnnoCorrente<nnn>, Database\SerieCorrente<nnn>, nnn the archive's slot; the current
// year and a blank when missing), and from the one row of Setup of MainDb::DbArchivio the
// register, automatic numbering, the scope and Generiche::IndicizzaChiavi (off when SiKey is 0).
// Without a readable Setup row: register and numbering off, scope 3, keyword option on. Never
// fails.
void CaricaImpostazioniProtocollo();
// From now on, every opening of an archive loads its protocol settings and then tells the
// windows (EventiArchivio::impostazioniProtocolloCaricate). Calling it again changes nothing.
void SeguiArchivio();

// Sets MainDb::IndiceDatabase to the first slot 1..999 of the list of archives whose folder is
// not empty and equals the stored Database\Master exactly (the default data folder when none is
// stored); 0 when none does.
void TrovaIndiceDatabase();

// Empties the protocol register of the open archive: every entry (Protocolli) and every counter
// (Progressivi), in one transaction. The caller holds the archive for this program alone. False,
// with the engine's text in `Errore` and nothing changed, on failure.
bool AzzeraProtocolli(QString &Errore);

} // namespace ModDatiAgg
