// MainApi procedures of document access: acting on a stored document and testing a file. The
// document-access issue builds them; until then AccediDocumento reaches no file.
#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>

namespace MainApi
{

// Acts on a stored document by the action letter: "W" view, "S" print, "V" open for editing,
// "A" preview, "C" locate only (the path in `Percorso`), "D" delete the file. A linked copy's
// code is replaced by its parent's. False when the document or its file cannot be reached.
bool AccediDocumento(std::int32_t &CodDocumento, const QString &Azione,
                     QString *Percorso = nullptr);

// Whether a file exists: 0 when it does, else the system's file error code (2 file not found,
// 3 path not found ...). With `Mostra` a warning is shown for a non-zero code.
int ControllaFile(const QString &Percorso, bool Mostra);

// Makes a compressed or encrypted file readable; with `Modo` "STAMPA" as a temporary copy in the
// work folder without asking. `Percorso` becomes the file to read (unchanged for a plain file).
// False, after telling the user, when the file cannot be made readable.
bool PreparaCopiaLettura(QString &Percorso, const QString &Provenienza, const QString &TipoUnita,
                         const QString &Modo);

// Examines the unit of `Percorso` and fills the examined-unit variables below. With
// `MostraSuForm` false it returns the drive-type code (-1 failure, 0 or 1 no unit, 2 to 6 a unit
// of that type); with true it also fills the labels LblDsUnita, LblDsTipoDrv and LblDsLabel of the
// active window and returns the path, or an empty text after message 365 when there is no unit.
QVariant LeggiInfoUnita(const QString &Percorso, bool MostraSuForm, bool CercaCondivisione = true);

// The examined unit, as the last LeggiInfoUnita left it.
extern QString PercorsoEsaminato;
extern QString UnitaCorrente;        // the unit's root ("CD"/"RE" for CD and removable units)
extern QString EtichettaVolume;      // the volume label
extern QString DescrizioneVolume;    // left blank, so a new unit's description is asked
extern QString TipoUnitaEsaminata;   // the unit type code, empty for fixed and network units
extern QString DescrizioneTipoUnita; // the unit type's description
extern QString PercorsoRelativo;     // the path inside the unit

} // namespace MainApi
