// MainDb: the open archive and the services on its records. The archive is the data folder of
// the current archive (MainDb::CartellaDati) with its databases velmora32.mdb, Service.mdb and
// thumb32.mdb; the work database APPO.MDB lives in the program's private folder inside the work
// folder (CartellaPrivata.h) and links the archive's tables. The settings-side variables of MainDb
// (folders, options, the list of archives) are in common/MainDbOpzioni.h.
//
// Every transaction of the program runs on SpazioLavoro; the services below that open a
// transaction of their own nest it in the caller's, so the caller's rollback undoes them. Codes
// from the counters are taken inside the caller's transaction, so a rollback gives them back.
// The services show no window: their questions and messages go through the roads of
// database/Strade.h (the product's title); texts come from the string table (MainApi::Testo).
#pragma once

#include "common/MainDbOpzioni.h"
#include "platform/db/Dao.h"
#include "platform/db/Transaction.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>

namespace MainDb
{

// --- The open archive ---

extern db::Workspace SpazioLavoro; // the engine's default workspace: every transaction runs on it
extern db::Database DbArchivio;    // velmora32.mdb of the current archive
extern db::Database DbAppoggio;    // the work database APPO.MDB with the linked tables

// <data folder>/velmora32.mdb, the work database's path, the full-text index folder
// <data folder>/velmora32.in1 (all without a doubled "/", whatever CartellaDati ends with).
extern QString PathDatabase;
extern QString PathAppo;
extern QString PathIndiceFullText;
// True when the full-text index was missing at the last opening and could not be made; the
// full-text commands hide themselves on it.
extern bool IndiceFullTextAssente;

// Opens the current archive (CartellaDati): the full-text index (made when missing; a failure
// shows message 764 and sets IndiceFullTextAssente, the opening goes on), velmora32.mdb
// (exclusively with `esclusivo`), the schema upgrade, the twelve shared table recordsets
// (database/RecordsetCondivisi.h), the work database with its links, the protocol settings and
// the mastering-phase log. Whatever was open is closed first. On failure it shows why (message 267
// and the error, or 268 for the work database), closes everything it opened and returns false.
bool ApriDatabase(bool esclusivo = false);
// Closes the archive database (and with it the recordsets), the work database and the
// workspace. True also when nothing was open. False when a close failed; later steps are skipped.
bool ChiudiDatabase();
// Whether the open archive may be closed under the program's windows, asked of each of them
// (ui::FormBase::archiveClosing): false, with message 276 titled `Titolo` naming the windows that
// refuse, while one does (Generiche::SoloFinestreBase). Nothing is closed. A command that closes or
// rewrites the archive asks this first, before its own questions, so a refusal comes before them.
bool ArchivioLiberabile(const QString &Titolo);
// Before the open archive is closed under the program's windows: refused as ArchivioLiberabile
// refuses; otherwise the windows that close with the archive are closed
// (Generiche::ChiudiFinestreArchivio), and one that stays refuses the same way.
bool LiberaArchivio(const QString &Titolo);
// Closes and reopens the current archive: exclusively unless `condiviso`. Refused as
// LiberaArchivio refuses; the windows of the archive's rows are closed first. After a failed
// reopening (177, 391, 514) the archive is opened again shared (the windows follow through the
// archive's events).
bool RiapriDatabase(bool condiviso = false);
// The program's end: closes the archive, removes the private folder with the temporary copies
// (ChiudiProgramma) and ends the process at once. The caller saves what its windows keep first.
[[noreturn]] void TerminaProgramma();
// Everything TerminaProgramma does before the process ends.
void ChiudiProgramma();

// Copies the program folder's Thumb32.mdb as thumb32.mdb into the data folder (replacing one that
// is there). On a server archive whose thumb32.mdb link is missing, the link to the archive's
// server is written and the server's thumbnail schema kept when it is there. True on success; no
// message.
bool CopiaThumbVuoto();
// Copies the program folder's svuoto.mdb as Service.mdb into the data folder, as CopiaThumbVuoto.
// True on success.
bool CopiaServiceVuoto();

// When `errore` is an error of the database engine (the last one it recorded): the description of
// the engine's first error of that failure, for the caller's message ("text: description");
// otherwise nothing. Shows nothing itself.
std::optional<QString> ErroreDao(const std::exception &errore);

// True when a document is archived for file `nomefile` in folder `percorso` of unit `cdunita`
// (exact comparison). False for an empty folder path. Database errors reach the caller.
bool EsistePathDocumento(std::int32_t cdunita, const QString &percorso, const QString &nomefile);

// --- Schema upgrade ---

// Checks each of the seven tables that older archives lack (TLink, TfullText, Protocolli,
// Dati_Aggiuntivi, Progressivi, Setup, TVersion) and each of their indexes, and creates what is
// missing. When everything exists afterwards and something was created (or `forza` is true), a
// TVersion row with the engine's version is added. `modificato` becomes true when something was
// created (left as it was when nothing was missing and `forza` is false). Result: true when every
// table and index exists at the end (and the TVersion row, when one was due, was written).
// On a server, a user who does not hold the role owning the archive's structure gets its
// refusal (db::err::NotPermitted) thrown where something is missing, before anything changes.
bool AggiornaStruttura(bool forza, bool &modificato);

// --- Work database ---

// Makes the work database afresh from the program folder's APPOTMP32.MDB in the private folder,
// opens it as DbAppoggio and links the 17 tables, each file on its own: a missing Service.mdb is
// made from svuoto.mdb and a missing thumb32.mdb from Thumb32.mdb. Generiche::ThumbnailAttivi
// becomes true only when Immagini is linked. False (after message 268) when the work database
// cannot be made or opened, or a table of velmora32.mdb cannot be linked; a failure to link
// EXPORT or Immagini shows message 268 and the result stays true.
bool CollegaTabelleAppo();

// --- Code counters (tprogressivi) ---

// The next code of counter `lettera` (either case); a missing row is created with 0, so the first
// code is 1. Runs in the caller's transaction. Inside a unit of work (Generiche::RiprovaSeBloccato)
// a lock held by another program goes on to the unit, which rolls back and asks; elsewhere it is
// a failure like any other. 0 when no code could be taken, after a message; `Errore`, when given,
// then holds the failure the message told.
std::int32_t ProssimoProgressivo(const QString &lettera, db::ErrorInfo *Errore = nullptr);
// Raises counter `lettera` to `valore`. False (counter unchanged) when the letter has no row, the
// value is not above the counter, or on error (after a message).
bool ImpostaProgressivo(std::int32_t valore, const QString &lettera);

// --- Catalogue records ---
// Each creating service runs in a transaction of its own (nested in the caller's), takes its code
// from its counter, and returns its failure value (false or 0) after showing the reason.

// A folder of kind "F": `cdprop` receives the new code's digits, `tipo` always "F".
bool NuovaCartella(QString &cdprop, QString &tipo, const QString &descrizione);
// A document type with `descrizione` as short and long description and 15 blanks as application.
std::int32_t NuovoTipoDocumento(const QString &descrizione);
std::int32_t NuovoAutore(const QString &descrizione);
// Asks the description of a new storage unit (message 683, or 777 when `modo` is not 0, then 700
// and 701): an empty answer asks again (615), one longer than 255 characters too (176). The
// answer in `descrizione`; false on Cancel. The warnings answer the text just typed, so they are
// shown at once. Call it with no transaction open.
bool ChiediDescrizioneVolume(int modo, QString &descrizione);
// A storage unit. A blank `descrizione` is asked first through ChiediDescrizioneVolume, before any
// transaction or counter is taken; Cancel gives up and returns 0. The answer is handed back in
// `descrizione`; the stored description is cut to 255 characters.
std::int32_t NuovoVolume(const QString &unita, const QString &label, QString &descrizione,
                         const QString &tipo, const QString &provenienza, int modo);
// A subfolder of folder (`tipo`, `cartella`), names trimmed. Unless `noRefresh`, the explorer's
// tree is rebuilt when the explorer is loaded. A duplicate shows message 213.
std::int32_t NuovaSottoCartella(const QString &descrizione, const QString &tipo,
                                const QString &cartella, bool noRefresh);
// The code of folder path `percorso` (trimmed) in Tpercorsi, created with counter "F" when new; 0
// for a new path longer than 250 characters (message 173) or on failure.
std::int32_t CodicePercorso(const QString &percorso);
// Renames a subfolder (the name stored as given). False when no row has that code (message 503)
// or on error; nothing changes then.
bool RinominaSottoCartella(std::int32_t scartella, const QString &descrizione, bool noRefresh);
// Deletes a subfolder's row (its documents are not touched). False when no row has that code
// (message 503) or on error.
bool EliminaSottoCartella(std::int32_t scartella);

// True for a linked copy (provenance exactly "LESTE", "LSCAN" or "LPRAX"). An empty `provenienza`
// is read from the document's row and handed back; no row: false.
bool DocumentoCollegato(std::int32_t coddocumento, QString &provenienza);
// True when TLink lists linked copies of the document. Errors reach the caller.
bool HaFigli(std::int32_t coddocumento);
// True for 3376, the engine's error for a table that does not exist.
bool ErroreTabellaInesistente(int numero);

// --- Document records ---

// Adds a document's Tdocumenti row (code from counter "D", path cut to 255 characters, dates
// stored as yyyymmdd: a QDate/QDateTime or a text in the regional date format; dtultlettura =
// dtcreazione; pagina 1) and, unless `cdunita` is -1 (a linked copy), its TPathDocumenti row
// (trimmed file name). Runs in the caller's transaction, which rolls back on 0. 0 when the
// trimmed path is longer than 250 characters (message 361), when `cdpercorso` or the code is 0,
// or on error (shown when `mostraErrori`). The documents' table keeps its current row. On 0,
// `motivo` (when given) gets why: message 361, 529 (no path code), 485 (no document code) or
// the error.
std::int32_t
InserisciDocumento(const QString &cdprop, const QString &tipoprop, std::int32_t sottocartella,
                   const QString &path, std::int32_t tipodocumento, std::int32_t cdautore,
                   const QString &titolo, const QVariant &dtdocumento, const QVariant &dtcreazione,
                   std::int32_t cdunita, const QString &provenienza, std::int32_t &cdpercorso,
                   QString &nomefile, bool mostraErrori = true, QString *motivo = nullptr);

// In one transaction: re-indexes the document's comment (stored anew), title, the names of its
// folder, author and type (when Generiche::IndicizzaChiavi) and its file name, then stores the
// title, author and type. False when the document is missing or a step failed (messages 481 or
// 482 for the keyword steps); everything is rolled back then.
bool AggiornaDocumento(std::int32_t coddocumento, const QString &titolo, const QString &commento,
                       const QString &cartella, const QString &autore, std::int32_t cdautore,
                       const QString &tipoDoc, std::int32_t tipodocumento);

// How the document's file is found on its storage unit: gives the full path of the document's
// file in `percorso`, or false (after telling the user) when it cannot be reached. The document
// access installs its own; the one in place joins the unit's root and the stored path.
using LocalizzatoreFile = std::function<bool(std::int32_t coddocumento, QString &percorso)>;
void ImpostaLocalizzatoreFile(LocalizzatoreFile localizzatore);

// Deletes a document. A linked copy never deletes a file (`cancellaFile` comes back false); a
// document with linked copies asks first (its title, 791, 560) and takes them along. With
// `conFullText` the full-text engine is checked first and the document's entry removed. The file
// (with `cancellaFile`) is found first and set aside; the rows go in one transaction; only after
// the commit is the file deleted. A document on a CD unit keeps its file (message 336). Any
// failure leaves file and rows as they were and returns false after a message.
bool EliminaDocumento(std::int32_t coddocumento, bool &cancellaFile, bool conFullText);
// The message of a deletion that could not go on: its text, then why (`motivo`; `altrimenti`
// where that is empty, so the message never ends at its colon).
QString ProblemaCancellazione(const QString &motivo, const QString &altrimenti);
// Deletes every row of one document in one transaction: Tdocumenti, keyword links, comment rows,
// TPathDocumenti, Protocolli, Dati_Aggiuntivi, bookmarks, TfullText, EXPORT, its thumbnail and its
// TLink rows (as copy with `comeFiglio`, else as parent); with `conFigli` also every row of its
// linked copies. Every statement raises its failures; a document without a row is "not found"
// (248). False after a message, everything rolled back.
bool EliminaRecordDocumento(std::int32_t coddocumento, bool comeFiglio, bool conFigli);
// The statements of EliminaRecordDocumento, in the caller's transaction: every failure reaches
// the caller and nothing is shown. False when the document has no row.
bool EliminaRigheDocumento(std::int32_t coddocumento, bool conFigli);

// --- Keyword index ---

// Indexes the words of `testo` for the document (Generiche::EstraiTermini, words cut to 20
// characters; new words take counter "P"; one link per word and document). With
// `cancellaParole` / `cancellaCommenti` the document's links / comment rows are deleted first.
// `tipo` "C" (exactly) also stores `testo` as the comment, in rows of 60 characters. A blank text
// returns true after the deletions. Runs in the caller's transaction; false after a message.
bool IndicizzaTesto(std::int32_t coddocumento, const QString &testo, const QString &tipo,
                    bool cancellaParole, bool cancellaCommenti);
// The document's comment, its rows joined in order (the blanks that fill the last row dropped),
// from `database` (DbArchivio when not given). False, with an empty text, when there is none or
// the read failed.
bool LeggiCommento(std::int32_t coddocumento, QString &testo,
                   const db::Database &database = db::Database());
// After a folder, author or document-type name changed from `vecchia` to `nuova` (already
// stored), moves the keyword links of the documents that `sqlDocumenti` selects (one column,
// coddocumento, on DbArchivio, with `parametri` bound) from the old name's words to the new
// name's, in a transaction of its own. An old word stays linked to a document whose title,
// comment, file name or (with Generiche::IndicizzaChiavi) catalogue names still hold it. True
// when done or nothing to do; false after a message (479 or the error), rolled back.
bool ReindicizzaDescrizione(const QString &vecchia, const QString &nuova,
                            const QString &sqlDocumenti, const QVariantList &parametri = {});

} // namespace MainDb
