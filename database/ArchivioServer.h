// Archives whose tables a database server holds. Such an archive keeps its folder: the documents
// stay where they lie, the folder keeps the full-text index and the notes of files to delete, and
// each database file the program names there (velmora32.mdb, Service.mdb, thumb32.mdb) is a
// server link naming the server that holds its tables. Everything above keeps building paths in
// the folder as it does for a folder archive.
//
// Putting an archive on a server (a new one from the templates, or an existing folder archive
// moved there) never leaves half an archive, whenever the program is killed: the tables are copied
// into the server first, each file's link written beside in the hidden folder ".velmora-server";
// only when every table is on the server a marker ("scambio") is written there, and then the links
// take the files' places (a moved archive's files stay beside as "<name>.folder"). The next
// opening of the archive finishes a swap whose marker is there, and throws away a copy that has
// none: the folder holds either the folder archive whole or the server archive whole. The program
// doing it holds ".velmora-server.lock" in the archive's folder, so no other opening settles its
// work under it. It never puts an archive into a database that holds one, and never drops a table
// it did not make. Each file is noted in "avviati" beside the links before its copy starts, under
// a token of this move, and the copy marks the file it fills on the server with that token in
// the transaction that fills it ("velmora32 copia <token> parziale", the schema's comment; the
// last step before the marker marks every file "completa"): a copy thrown away (a failure, a
// cancel, a killed program, settled by the next opening or the next move) drops from the server
// the noted files that carry its token, and no other. "copiati", written after each copy as
// before, is what earlier versions of the program settle by. Once the marker is written, the
// files are marked as the archive in use ("velmora32 archivio", with no token). The move holds
// the lock of its token on the server (db::ServerCopyLock) from before its first copy to the
// swap, and marks its files whole only while it holds it (a move whose lock the server took
// away, ending its session, stops and says so). A database whose archive files all carry a
// copy's mark holds the copy of an archive, not an archive: one under way while its lock is
// held; one that its move left when it stopped, when every file is "parziale" (the
// administrator is given statements that drop each file only while it is still that); one whose
// move stopped once it was whole, else (its folder's next opening puts it to use or drops it).
// Of two moves into one database at the same moment, the one that fails drops what it copied and
// tells what the database holds then (3204).
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

namespace db
{
class Database;
struct ServerTrust;
} // namespace db

namespace MainDb
{

// The database files of an archive, as the program names them in its folder.
QStringList FileDatabaseArchivio();

// The server that holds the archive of `cartella` ("PGSQL;HOST=...", no password), or an empty
// text for an archive kept in its folder (and for a link that names no valid server, whose
// opening tells why).
QString ServerArchivio(const QString &cartella);
// A server name as the archive list shows it: "user@host:port/database".
QString DescriviServer(const QString &server);
// The server name of its parts, as a link holds it; throws db::Error (3044) for a name without a
// host or a database, or with a bad port.
QString NomeServer(const QString &host, int porta, const QString &database, const QString &utente);

// --- The servers this user accepts (ControlloServer.cpp) ---
//
// The program connects to a server only once this user has accepted it, and asks again, before
// anything is sent, when an archive's links name another server than before; the answers are
// kept in the user's own settings, never in the archive's folder.

// A server's identity as the user accepts it: "host:port/database" (empty for a bad name).
QString IdentitaServer(const QString &server);
// The question before a connection to the server `identita` for the archive in `cartella`:
// its first connection, or (`prima` not empty) another server than the one named before.
QString DomandaServer(const QString &identita, const QString &cartella,
                      const QString &prima = QString());
// The database layer's check before a connection to `server` (reached through the link file
// `link`, or given outright when empty): accepted when this user accepted it (for this archive's
// folder, when the link is one of an archive's files); otherwise the user is asked, with the
// server the archive named before when it named another. The root certificate of the user's
// settings comes with the answer.
db::ServerTrust ControllaServer(const QString &server, const QString &link);
// Installs ControllaServer in the database layer; the start-up calls it before any archive opens.
void AttivaControlloServer();
// Asks first (before any connection) whether this user accepts `server` for the archive in
// `cartella`, unless it was accepted before; remembers the answer Yes. True when accepted.
bool AccettaServer(const QString &server, const QString &cartella);
// Remembers `server` as accepted for the archive in `cartella` (empty: for no archive), as a
// Yes to AccettaServer would.
void RicordaServer(const QString &server, const QString &cartella);
// The settings form's command on a server archive: asks the server role of the user to add and
// grants it the archive's group role, so that user may open the archive; says so, or shows the
// server's refusal. An archive kept in its folder has no such users: says that. False when
// nothing changed.
bool AggiungiUtenteServer(const QString &cartella);

// --- The archive's database on a server ---
//
// Who may use a server archive's database is the archive's own rule: the database holds one
// archive; its group role (db::ServerGroupRole) is granted to the user who puts the archive there
// and to the users that one adds; the database is closed to every other role. The database layer
// offers the statements; these decide which of them run.

// The refusals of PreparaDatabaseServer.
constexpr int ArchivioGiaSulServer = 3204; // the database holds an archive already (the layer's
                                           // "database already exists")
constexpr int DatabaseNonPronto = 3033;    // this user may not make the database ready: the
                                           // refusal lists what the server's administrator runs

// The refusals of PreparaDatabaseServer, read from the server without changing anything there:
// throws db::Error for a database that holds an archive (ArchivioGiaSulServer, naming the database
// and how many documents its archive holds, and saying what the user can do) or only the
// unfinished copy of one (ArchivioGiaSulServer, saying so and what the administrator drops), one
// this user may
// not enter, or one this user may not make ready (DatabaseNonPronto); the server's own failures
// as they come.
void ControllaDatabaseServer(const QString &server);

// Makes the database `server` names ready for the archive put there now: made when missing, its
// group role made when missing and granted to this user, closed to every other role (whatever
// else it holds), and the kit statements need made in it, by its owner. Every refusal of
// ControllaDatabaseServer comes before the first statement that changes anything. Throws
// db::Error.
void PreparaDatabaseServer(const QString &server);

// The opening's look at the archive open as `d` (its main file) on its server, before any
// statement of the archive runs there: an archive made before its structure had a role of its own
// is brought over (db::BringOverServerArchive) when this user may, and the user told once; one
// this user may not bring over is refused (DatabaseNonPronto), naming who may. So is an archive
// whose schemas hold anything of a role it does not trust, or give such a role the right to make
// anything there: the refusal names each, and the statements the server's administrator runs to
// take it away, before anything changes. Nothing for a folder archive. Throws db::Error.
void ControllaArchivioServer(const db::Database &d);

// Progress of a long copy to a server, 0 to 100; false stops it (then 3059 is thrown).
using AvanzamentoServer = std::function<bool(int percento)>;

// Puts the database files named in `sorgenti` (file name in the archive's folder -> the database
// to copy from) on `server` as the archive of `cartella`, as the header tells: the database made
// ready first (PreparaDatabaseServer). `dopoCopia` runs once every table is on the server, before
// the marker (the new archive's Setup row). Throws db::Error; the archive's folder is then as it
// was. A failure after which the database holds another archive (or the copy of one under way),
// or one that two moves into one database at the same moment meet, is told as that (3204:
// naming the database and, when they can be read, its archive's documents).
void PortaSuServer(const QString &cartella, const QString &server,
                   const QList<QPair<QString, QString>> &sorgenti,
                   const AvanzamentoServer &avanzamento,
                   const std::function<void()> &dopoCopia = {});

// Finishes or throws away what a killed program left of putting the archive of `cartella` on a
// server (nothing when nobody was at it, or while another program is). Called by the opening.
void CompletaPortaSuServer(const QString &cartella);

// Marks the archive's main file open as `d` in use on its server when it is still marked as the
// whole copy of a move (a move killed once its marker was written, the swap done by the next
// opening without reaching the server, or a move of an earlier version), so the database is
// told as holding an archive. Nothing for a file kept in a folder; never throws (the next opening
// tries again). Called by the opening.
void SegnaArchivioInUso(const db::Database &d);

// Moves the current folder archive to `server`: asks first, closes the archive, holds it for this
// program alone while every table is copied (with progress), swaps the files for links (the old
// files kept beside as "<name>.folder") and opens it again shared. False when nothing changed
// (refused, cancelled, failed: after a message, except for a cancel).
bool SpostaArchivioSuServer(const QString &server, const AvanzamentoServer &avanzamento);

// Moves the archive of `cartella` (closed) to `server` with every row; throws db::Error, the
// archive then as it was. The worker behind SpostaArchivioSuServer.
void SpostaCartellaSuServer(const QString &cartella, const QString &server,
                            const AvanzamentoServer &avanzamento);

// For tests: each step of putting an archive on a server ("copia <file>", "copiato <file>" as its
// copy committed, "segna", "sposta <file>", "collega <file>", "fine") calls this first when it
// is set; so does a look at what a database holds ("letto"), once it has read the marks of
// copies there and before it looks at their locks.
extern std::function<void(const QString &passo)> PassoServer;
// For tests: makes the place a file is copied into on the server, given the staged link's path
// and the server. The program writes the link there; tests copying folder to folder leave it
// empty, so the copy makes a database file in its place.
extern std::function<void(const QString &link, const QString &server)> PreparaCopiaServer;

// The work database of a program on a server archive: the link `appo` (APPO.MDB in the private
// folder) to the schema "appo_<hash>_<hash>" of the archive's server, where the hashes stand for
// the computer and the work folder, and for the private folder, without telling them (every user
// of the archive sees the schemas' names), made afresh from the template `modello`. The work
// schemas that programs of the same work folder on this computer left on that server (their
// private folders gone) are dropped then. Throws db::Error.
void CreaLavoroServer(const QString &appo, const QString &serverArchivio, const QString &modello);
// Drops the work schema that APPO.MDB `appo` links to (a closing program's own, or a dead
// program's), unless a program has it open; nothing for a work database kept in a file. Never
// throws: a server out of reach keeps it for the next opening to drop.
void EliminaLavoroServer(const QString &appo);

} // namespace MainDb
