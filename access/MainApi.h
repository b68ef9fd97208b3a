// MainApi procedures of document access: reaching a stored document's file and acting on it,
// the file, network and unit checks, opening by provenance and the protection of stored files.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>

namespace MainApi
{

// --- Document access ---

// Acts on a stored document by the action letter: "W" view, "S" print, "V" open for editing,
// "A" preview, "C" locate only, "D" delete the file. A linked copy is followed to its parent,
// whose code is written back into CodDocumento (not for "C", which returns True at once on a
// copy). True when the action ran (`Percorso` then receives the full path), also for "D" on a
// CD unit (nothing deleted) and for a copy whose parent is gone (text 1017); False when the
// document, its unit or its file cannot be reached or the action failed, after a message.
// No edit or lock is held on the document row while a dialog is open.
bool AccediDocumento(std::int32_t &CodDocumento, const QString &Azione,
                     QString *Percorso = nullptr);

// --- File, network and unit checks ---

// Whether a file exists, looked at without opening it: 0 for a regular file, otherwise the
// system's file error code (2 missing or not a regular file, 3 folder missing, 5 access denied,
// 53 share not mounted ...). With `Mostra` a code that has a text is shown (warning icon).
int ControllaFile(const QString &Percorso, bool Mostra);
// The text that ControllaFile shows for a code; empty for 0 and for a code that has none.
QString TestoControlloFile(int Codice);

// Mounts the network share "//host/share" for the user (through GVfs, with no password). True
// when it is mounted; `Connessioni` then gets the share's folder under the key of the trimmed
// name (an entry already there stays). A refused login gives text 131, an unknown or unreachable
// host text 602, a bad share name text 603, each shown only with `Mostra`.
bool ConnettiRete(const QString &PercorsoUnc, bool Mostra = true,
                  QMap<QString, QString> *Connessioni = nullptr);

// Examines the storage unit of a path and fills the examined-unit state below. With
// `MostraSuForm` False returns the drive-type code (-1 cannot be examined, 1 no such unit, 2
// removable, 3 fixed, 4 network, 5 CD, 6 RAM disk); with True writes the unit, the label and the
// type text into the labels LblDsUnita, LblDsLabel and LblDsTipoDrv of the main window's active
// child and returns the path, or an empty text after text 365 for codes -1 and 1. A failure shows
// its description and returns the path given.
QVariant LeggiInfoUnita(const QString &Percorso, bool MostraSuForm, bool CercaCondivisione = true);

// The examined-unit state, as the last LeggiInfoUnita left it (trimmed texts).
extern QString PercorsoEsaminato;
extern QString UnitaCorrente;        // the mount point, "//host/share", or "CD" / "RE"
extern QString EtichettaVolume;      // the label; for a shared folder the text before ":"
extern QString DescrizioneVolume;    // always blank
extern QString PercorsoRelativo;     // the path inside the unit (inside the share)
extern QString TipoUnitaEsaminata;   // "CD", "RE", "RD"; blank for fixed and network units
extern QString DescrizioneTipoUnita; // "Removable", "Fix", "Remote", "CD ROM", "RAM DISK"
extern QString NomeFileEsaminato;
extern QString EstensioneEsaminata;
extern QString CartellaEsaminata;
extern QString DirectoryEsaminata;
extern QString FileEsaminato;

// The workstation's drives and shares, filled by the unit survey at each archive opening: the
// CD and removable units (mount points), this computer's name (blank: not known) and its shared
// folders (local paths without a final "/", and the parallel "//computer/share" names).
extern QStringList UnitaCdRom;
extern QStringList UnitaRimovibili;
extern QString NomeComputer;
extern QStringList CondivisioniLocali;
extern QStringList CondivisioniUnc;

// --- Opening by provenance ---

// Opens, prints ("S") or views ("W") a located file by its provenance: "ESTER" outside files,
// "SCANN" scanned images, "PRAXO" printouts. Protected files are made readable first; `Percorso`
// may come back as the readable copy. Failures of the programs it starts rise to the caller.
void ApriPerProvenienza(QString &Percorso, const QString &Provenienza, std::int32_t CodDocumento,
                        QString &TipoUnita, const QString &Modo = QStringLiteral("V"));
// "V" opens the file with the desktop's program for its type, "S" prints it on the default
// printer (PDF, images and plain text), "W" shows it in the viewer with the active window's hits
// marked, its window titled `Titolo` when that differs from the path (the stored document a
// readable copy stands for). False only when the type has no program (or no print) for the
// request.
bool ApriFileEsterno(const QString &Percorso, const QString &Modo,
                     const QString &Titolo = QString());

// --- Protection of stored files ---

// Encrypts (Crittografa) and then compresses (Comprimi) a stored file in place: 1 encrypted, 2
// compressed, 3 both, 0 nothing. A failed encryption shows text 264 and compresses nothing.
int ProteggiDocumento(QString &Percorso, const QString &Password, bool &Crittografa,
                      bool &Comprimi);
// Makes a stored file readable before it is opened: on CD and removable units and for "STAMPA"
// as a readable copy without asking; otherwise, for a protected file, after FrmAvvisa, as a copy
// or restored for good. True when `Percorso` names a readable file (the copy or the stored file).
// Copies are "$$$$0001.ext" in the program's private folder, readable by the user alone; one that
// cannot be made is removed at once, the others when the program ends.
bool PreparaCopiaLettura(QString &Percorso, const QString &Provenienza, const QString &TipoUnita,
                         const QString &Modo);
// Undoes the compression into `Destinazione` (empty: in place): empty text on success, else the
// library's error text.
QString DecomprimiFile(QString &Sorgente, QString &Destinazione);
// Undoes the encryption, asking the password (again after a wrong one) with PassWord. True
// when decrypted; False after Cancel or a failure (text 265).
bool DecrittografaFile(QString &Sorgente, QString &Destinazione);
// The number of the last readable-copy name tried in this run of the program.
extern std::int32_t ContatoreCopie;

} // namespace MainApi

namespace MainApi2
{

// Where a volume of each kind was last found by the automatic volume search (a mount point,
// blank at start); kept for the program's life.
struct UltimaUnita {
    QString CD;
    QString RE;
};
extern UltimaUnita UltimaUnitaPerTipo;

// Stores a document's new unit and path inside it (Tdocumenti: path and cdunita; TPathDocumenti:
// cdunita, the folder's code and the file name), in the caller's transaction. False when the
// folder, the document or its path row is not found, or on a failure, whose description goes to
// `Errore`: the caller rolls everything back, then tells the user (text 483).
bool AggiornaPercorsoDocumento(std::int32_t CodDocumento, std::int32_t CdUnita,
                               const QString &Percorso, QString &Errore);

// The unit survey, run at each opening of an archive: lists the workstation's optical and
// removable units, this computer's name and its shares, and brings the device rows of the shares
// up to date (a whole-volume share's "A" and "T" rows take its network name, after text 182/730;
// a folder share's rows get its folder as pathagg when they have none). Nothing is written into
// the shares. Two shares nested in one another stop it (their paths and the date in Alert.txt,
// in the data root), and so does any failure (its text and the date there). False only for
// nested shares.
bool VerificaUnita();
// Adds a share to the lists, unless its folder is a whole optical or removable unit;
// `PercorsoLocale` comes back without a final "/".
void AggiungiCondivisione(QString &PercorsoLocale, const QString &NomeCondivisione);

// The drive-type code's text and unit type: 2 "Removable" "RE", 3 "Fix" "FI", 4 "Remote" "NE",
// 5 "CD ROM" "CD", 6 "RAM DISK" "RD"; any other code leaves both unchanged.
void TipoUnita(int TipoDrive, QString &Descrizione, QString &Codice);

// The text of a result of the encryption routines, empty for success.
QString DescrizioneEsitoCodifica(int Codice);

// The progress window FrmIndexTime around one library call: opened with the file and a status
// line, told the percentage (a Cancel pressed meanwhile turns the stop word into its complement),
// closed. While it is open its own events run and input to the other windows is held back.
void ApriAvanzamento(const QString &Testo, const QString &Stato);
void NotificaAvanzamento(qint32 Percentuale, qint32 &Annulla);
void ChiudiAvanzamento();

} // namespace MainApi2
