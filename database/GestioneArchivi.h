// The archives of the list: creating one from the templates, making one current, registering a
// found one, and removing one with or without its files. The commands ask their questions first
// and then change the files and the list; they never hold a transaction while the user is asked.
// The settings form's archive page calls them and shows their outcome in its list.
#pragma once

#include <QString>
#include <QStringList>

namespace MainDb
{

// Makes the database files of a new, empty archive in `Cartella` (a final "/" is removed, and
// the caller's text changes with it): velmora32.mdb, Service.mdb and thumb32.mdb from the
// program folder's templates, with the keyword choice `indicizzaChiavi` in its Setup row, and
// the full-text index folder. The files are made under temporary names and put in place only
// once all of them are ready, so a failure leaves the folder as it was. False after a message
// (267 for a missing template, 445 or 257 with the error for a failed copy).
bool CreaArchivio(QString &Cartella, bool indicizzaChiavi);

// Makes the database files of a new archive on `server` in `Cartella` (a final "/" is removed):
// the server database, the schemas from the same templates a folder archive is made from, the
// keyword choice in its Setup row, the full-text index in the folder, and the links last. False
// after a message (267 for a missing template, 445 for a folder holding an archive already, 257
// with the error otherwise).
bool CreaArchivioServer(QString &Cartella, const QString &server, bool indicizzaChiavi);
// The command after the dialog: asks the keyword choice and the description, makes the archive
// and registers it in the lowest free slot (not current). The slot used, 0 when nothing was made.
int CreaNuovoArchivioServer(const QString &cartella, const QString &server);

// Makes the archive in `Cartella` current (Database\Master, MainDb::CartellaDati, the slot index)
// and opens it shared. On failure the previous folders, Database\Master (and Database\Appo when
// `Appo` is not empty) come back, and the previous archive is opened again when the failed
// attempt had closed it, so the slot index and the open archive always agree.
bool CambiaArchivio(const QString &Cartella, const QString &Appo = QString());

// The create command: asks for the folder, the keyword choice and the description, makes the
// archive and registers it in the lowest free slot (not current). A folder that holds an archive
// already is refused unless the user types the folder's name to confirm, and always when that
// archive is registered or in use. The slot used, 0 when nothing was made.
int CreaNuovoArchivio();
// The set-current command on slot `slot`: switches (CambiaArchivio) and takes the slot's keyword
// option. False when the slot is free or the switch failed (nothing changed then).
bool ImpostaArchivioCorrente(int slot);
// The find command after the folder was chosen: a registered folder is made current (`slot`
// gives its slot; true when the switch succeeded); a new one is registered in the lowest free
// slot, after asking its description, without changing the current archive. The slot, 0 when
// nothing was registered or switched.
int CercaArchivio(const QString &cartella, bool &eraRegistrato);
// The remove command on slot `slot`: refused (194) for the current archive; asks whether the
// files go too (557: Yes, No, Cancel). Files are deleted only in an absolute folder holding
// velmora32.mdb that nobody has open, and only the archive's own files; each file that could not
// be deleted is reported. The slot's values go, its protocol year and series included. True when
// the slot was removed.
bool EliminaArchivio(int slot);

// The archive's own files in `cartella` that exist (database files and the index folder).
QStringList FileArchivio(const QString &cartella);
// True when two folder paths name the same folder (compared once resolved).
bool StessaCartella(const QString &a, const QString &b);

} // namespace MainDb
