// Archives kept on a database server.
//
// A server archive still has a folder of its own: its documents stay where they lie, and the
// folder keeps what is a file by nature (the full-text index, the notes of files to delete). In
// that folder each database file the program names (velmora32.mdb, Service.mdb, thumb32.mdb) is a
// short text file, a server link, naming the server that holds its tables:
//     PGSQL;HOST=<host>;PORT=<port>;DATABASE=<database>;USER=<user>
// with no password (libpq reads it from the user's password file). Opening a server link opens
// that file's schema on the server; nothing above the layer needs to know which engine it has,
// except the archive services that make a workstation's work database on the same server.
//
// Reaching a server safely (ENGINES.md, "Reaching the server"): before each new connection the
// layer asks the check the program installs (SetServerCheck) whether this user accepts the
// server, and nothing is sent to a server it refuses; TLS is asked for wherever the server
// offers it (verify-full, the server's name proved, when the check names a root certificate);
// a server that asks for the password in clear over a connection without TLS gets no password.
// A server archive's database admits only the archive's roles: its group role (named after the
// database, ServerGroupRole) and the users granted it (AddServerUser). Its structure (the files'
// schemas, their tables, the kit) belongs to another role, ServerOwnerRole, that no session works
// as: a user may read and write the rows, and changes the structure only while holding that role.
// What an archive on a server is allowed (its roles, rights and owners, the checks when a database
// is made ready and when an archive opens, the statements given to the server's administrator,
// and the settings every session pins) is ServerArchive.cpp's; the archive services decide which
// of its statements run.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace db
{

class Database;

// The layer's numbers of a server archive's own failures (beside Error.h's).
namespace err
{
constexpr int InsecureLogin = 3029;     // a server asked for the password in a form that can be
                                        // read or guessed on the way: it was not sent
constexpr int ServerNotProved = 3030;   // the server's certificate did not prove its name with
                                        // the user's root certificate (or it offers no TLS)
constexpr int ServerNotAccepted = 3032; // the user did not accept the server: nothing was sent
constexpr int CommitUnknown = 3146;     // the server's reply to a commit was lost, and its record
                                        // of the transaction could not be read
constexpr int ServerUnreachable = 3151; // the server cannot be reached (the work under way was
                                        // not saved)
constexpr int CopyLockLost = 3050;      // the session holding a copy's lock on the server ended
                                        // (ServerCopyLock): the copy may have been dropped since
constexpr int NotPermitted = 3033;      // a change of an archive's structure by a user who does
                                        // not hold the role that owns it (ServerOwnerRole): the
                                        // text names the role and who holds it
constexpr int SettingHeld = 3031;       // the configuration of the server, the database or the
                                        // role holds a session to a setting the program cannot
                                        // set back: the text names it; nothing was done
constexpr int ArchiveLost = 3052;       // the server ended the session that held a file (or a
                                        // table) for this workstation alone: others may have
                                        // worked on it since; nothing more is written through it
} // namespace err

// The text of one of those numbers in the program's language, in place of the built-in English
// one; "%1" stands for the server. An empty text gives the built-in one back. The program sets
// them once it knows its language.
void setErrorText(int number, const QString &text);

// What this user's own settings say of a server, before the layer connects to it.
struct ServerTrust {
    bool accepted = true;    // false: nothing is sent to the server (3032)
    QString rootCertificate; // a file of root certificates the server's must chain to, its name
                             // checked (TLS verify-full); empty: TLS wherever the server offers it
};

// The check asked before each new connection to a server: `server` as ServerOf gives it (no
// file), `link` the link file that names it, or empty for a server name given outright. It may
// ask the user (it runs before anything is sent). An empty check accepts every server, with TLS
// where offered: the layer's own tools and tests run so; the program installs its check at
// start-up. Returns the check it replaces.
using ServerCheck = std::function<ServerTrust(const QString &server, const QString &link)>;
ServerCheck SetServerCheck(ServerCheck check);

// The group role of the archive in database `database`: its name with "_users" after it (cut to
// the server's 63 bytes, with a hash of the whole, when longer). Every role granted it may open
// the archive; no other role may connect to its database.
QString ServerGroupRole(const QString &database);

// The role that owns the structure of the archive in database `database`: the archive's schemas
// and everything in them, and the kit. Its name with "_owner" after it (cut as the group's is). It
// cannot log in; the user who makes the archive holds it, and the server's administrator may
// grant it to another. A session works as the user who logged in, never as this role: it takes
// the role only for a change of the structure (making a file, its tables and indexes, an
// upgrade, compacting, dropping, marking), and only when that user holds it; a user who does not
// is refused (NotPermitted) before anything changes.
QString ServerOwnerRole(const QString &database);

// Which schemas of a database are an archive's: the files' (as the links name them), and the
// programs' own work schemas, found by the beginning of their names. Statements of the archive
// look names up in these and in public.
struct ServerArchiveSchemas {
    QStringList files;  // "velmora32.mdb" ...
    QString workPrefix; // "" for none
};

// Lets role `user` (made on the server by its administrator, with its password) open the
// archive on `server`: grants it the archive's group role. The connection is this user's own
// (the server's user of `server`), which must be allowed to grant the group: the role that made
// the archive, or a superuser. Throws db::Error: 3044 for an empty name, the server's message
// when the role is missing or the grant is not allowed.
void AddServerUser(const QString &server, const QString &user);

// True when `path` is an existing server link file.
bool IsServerLink(const QString &path);

// The server a link file names ("PGSQL;HOST=...;DATABASE=...", without FILE), or an empty string
// for anything else (a missing file, an SQLite file).
QString ServerOf(const QString &path);

// Writes a server link at `path` (a temporary file renamed over it, so a reader sees the old file
// or the new one, never half of one). `server` is a server name as ServerOf gives it; a name with
// a password or an unknown key is refused with 3044. Throws db::Error.
void WriteServerLink(const QString &path, const QString &server);

// Removes the database file a server link names (`path`, or a server name with its SCHEMA): its
// schema with everything in it; with `markedWith`, only when its mark (MarkServerFile) begins
// with that text, and nothing otherwise. False, removing nothing, while a workstation has it
// open. Throws db::Error (3044 for a path that names no server file).
bool DropServerFile(const QString &path, const QString &markedWith = QString());

// Marks the server file open as `d` with `mark` (ASCII letters, digits, spaces, '-' and '_';
// empty: no mark), in the workspace's transaction when one is open, so the mark comes and goes
// with what that transaction does to the file; the server keeps it as the schema's comment,
// which its administrator sees. A file that is not on a server takes no mark. Throws db::Error
// (3001 for a mark with any other character).
void MarkServerFile(const Database &d, const QString &mark);

// The mark of the server file open as `d` (MarkServerFile), as it stands on the server now; empty
// when it has none, and for a file that is not on a server. Throws db::Error.
QString ServerFileMark(const Database &d);

// A copy into a server's database under way: the program making it holds the copy's lock there,
// named by the copy's own token, on a session of its own, from before the copy makes its first
// file to its end. What a copy made is thus told from what a stopped copy left: nobody holds the
// lock of a copy that stopped, and nobody takes it again.
class ServerCopyLock
{
public:
    // Takes the lock of the copy `token` (letters, digits, '-' and '_') on the database `server`
    // names, its FILE aside. Throws db::Error: 3204 while another session holds it, the
    // server's failures as they come.
    ServerCopyLock(const QString &server, const QString &token);
    ~ServerCopyLock(); // the lock goes with its session
    ServerCopyLock(const ServerCopyLock &) = delete;
    ServerCopyLock &operator=(const ServerCopyLock &) = delete;

    // Marks the server files `links` (links, or server names with FILE) with `mark`, as
    // MarkServerFile does, all in one transaction of the lock's own session, and only while that
    // session holds the lock: once the server ended it (a restart, its administrator; the
    // connection made again since holds none), what the copy made may have been dropped as left
    // by a stopped copy, so nothing is marked and 3050 (CopyLockLost) is thrown. The session
    // sits idle meanwhile: the server's idle_session_timeout does not end it.
    void mark(const QStringList &links, const QString &mark);

private:
    struct State;
    std::unique_ptr<State> d_;
};

// True while a session holds the lock of the copy `token` on the database `server` names; read
// from the server's list of locks, taking none. Throws db::Error.
bool ServerCopyUnderWay(const QString &server, const QString &token);

// What the copy `token` into the database `server` names is doing, read as one answer with the
// marks of its files: `marks` holds the files (schemas) as they were read before, each with its
// mark then (empty for none, or for a file that was not there).
enum class ServerCopyState {
    UnderWay, // a session holds the copy's lock: the copy is running
    Stopped,  // nobody holds it, and every file still carries the mark it was read with: the
              // copy stopped, and nothing marks those files under its token any more
    Changed,  // nobody holds it, and a file's mark is no longer the one read (the copy ended,
              // or its files were put to use or dropped since): read them again
};
ServerCopyState ReadServerCopy(const QString &server, const QString &token,
                               const QHash<QString, QString> &marks);

// The statement the server's administrator runs in a database to drop its file (schema) `schema`
// that the copy `token` left, marked `mark`: one statement, which drops the file only when, as
// it runs, no session holds that copy's lock and the file still carries that mark, so a copy
// still under way, a copy finished since, or a file of that name another copy made since, stays.
// It calls the server's own functions and operators alone (pg_catalog), never another role's.
// Throws db::Error (3001) for a mark or a token with other characters than a mark's.
QString DropStoppedCopyStatement(const QString &schema, const QString &mark, const QString &token);

// The files (schemas) of the database `server` names whose names begin with `prefix`, as the
// server keeps them (lower case). Throws db::Error.
QStringList ServerFiles(const QString &server, const QString &prefix);

// What the server tells of the database a server name names (its FILE aside) and of this user
// there, read without changing anything.
struct ServerDatabaseState {
    QString database; // the database's name
    QString group;    // its group role's name (ServerGroupRole)
    QString owner;    // the name of the role that owns its structure (ServerOwnerRole)
    QString user;     // the role this user is on the server
    bool superuser = false;
    bool mayMakeDatabases = false; // CREATEDB
    bool mayMakeRoles = false;     // CREATEROLE
    bool exists = false;
    bool owns = false;          // this user owns it, or is a superuser: may close it, makes its kit
    bool open = false;          // PUBLIC may connect to it or make temporary tables in it
    bool grouped = false;       // its group role is there
    bool member = false;        // this user is granted the group (a superuser is)
    bool groupAdmitted = false; // the group may connect, make schemas and temporary tables
    bool mayGrantGroup = false; // this user may grant the group to a role
    bool ownerMade = false;     // the owner role is there
    bool holdsOwner = false;    // this user is granted the owner role (a superuser is)
    bool mayGrantOwner = false; // this user may grant the owner role to a role
    bool ownerAdmitted = false; // the owner role may make schemas in it and objects in public
    bool reachable = false;     // this user may connect to it, and so look into it
    bool kit = false;           // it holds the kit statements need (read when reachable)
    // A grant of CONNECT or TEMPORARY on the database that lets a role outside the archive in:
    // one to a role that is neither the group, nor granted it, nor this user (who is granted it),
    // nor a superuser (whom no grant keeps out); or one to PUBLIC given by a role other than the
    // owner (the owner's is what CloseServerDatabase takes away).
    struct Grant {
        QString role;           // empty for PUBLIC
        QString grantor;        // the role that gave it
        bool byOwner = false;   // given by the database's owner (or a superuser, on its behalf)
        bool grantable = false; // given with the grant option: it may have been passed on
    };
    QList<Grant> outsideGrants; // by role, then grantor
    // The schemas named as the files ReadServerDatabase was asked about that are there already
    // and that the owner role does not own: the archive could neither fill them as its own nor
    // drop them. By name; read when reachable.
    QStringList foreignSchemas;
    // The kit's functions there already that this user may not replace (another role's), as
    // their signatures: "public.vm_lower(text)". Read when reachable.
    QStringList othersKit;
    // The kit's collation there already as another role's ("public.vmtext"), which this user's
    // kit would take as it stands, whatever it compares. Read when reachable.
    QStringList othersCollations;
    // The kit's collation is there (`kit`), whoever made it, but does not compare as the kit's
    // does (case ignored, accents kept, nondeterministic): the archive's columns would take it
    // as it stands. Read when reachable.
    bool collationDiffers = false;
    // Every object in a schema the archive's sessions look names up in (public, the schemas
    // named as the files asked about, the programs' work schemas) that belongs to a role the
    // archive does not trust: neither the owner role nor a role holding it, nor this user, nor a
    // superuser, nor the database's owner (the group is not trusted: every user of the archive
    // is in it). A statement of the archive could reach any of them (an operator or a function
    // declared on `character varying` matches a column better than the server's own on `text`),
    // and would run it as the user. Found by owner, whatever its name. In the order their
    // statements run: whatever depends on another (by the server's own records of what depends
    // on what: a table whose default calls a function, a cast on a type) is dropped first.
    // Read when reachable.
    struct Object {
        QString identity; // as the server names it, qualified: "public.=(character
                          // varying,character varying)"
        QString owner;    // its owner's name
        QString drop;     // the statement that drops it, never with CASCADE
    };
    QList<Object> foreignObjects;
    // The schema public admits objects of roles outside the archive: PUBLIC may make objects
    // in it (servers before 15 grant it so). `mayClosePublic`: the database's owner may take
    // that away, as CloseServerDatabase does (the schema is the owner's, as from servers 15 on,
    // or this user's, or this user is a superuser). Read when reachable.
    bool publicOpen = false;
    bool mayClosePublic = false;
    // Of `foreignSchemas`, those that hold anything (a table of the administrator's, say),
    // which a plain DROP SCHEMA refuses. Read when reachable.
    QStringList foreignSchemasHolding;
};
ServerDatabaseState ReadServerDatabase(const QString &server,
                                       const ServerArchiveSchemas &schemas = {});

// What a file on a server holds (`file`: a link, or a server name with FILE), read from the
// server's catalogue as this user without taking the file, so a workstation that holds it for
// itself alone does not stop the look.
struct ServerFileContents {
    QString name;     // the file's name on the server (its schema)
    int tables = 0;   // its tables (none for a file the server does not have)
    qint64 rows = -1; // the rows of the table asked for; -1 when it has no such table or this
                      // user may not read it
    QString mark;     // its mark (MarkServerFile), empty when it has none
};
ServerFileContents InspectServerFile(const QString &file, const QString &counted = QString());

// The statements that make a database ready for an archive, each as this user itself on the
// server `server` names; each throws db::Error with the server's refusal. The grant, the closing
// and the kit, which another session (another move into the database) may be doing at the same
// moment, are run again when the server refuses them for a row of its catalogue that session
// changed meanwhile; one refused so every time throws 3204 naming the database.
// Makes the database, empty, in UTF-8.
void MakeServerDatabase(const QString &server);
// Makes `role`, a role that cannot log in (a group, the owner role).
void MakeServerRole(const QString &server, const QString &role);
// Grants `role` to `member` (to this user when empty).
void GrantServerRole(const QString &server, const QString &role, const QString &member);
// Closes the database to every role but `role`: CONNECT and TEMP taken from PUBLIC, CONNECT, TEMP
// and CREATE given to `role`; both or neither. Where the owner role (ServerOwnerRole) is there,
// it may make schemas in the database and objects in public (its kit), and nothing else. Its
// owner's statements. Where PUBLIC may make objects in the schema public and this user may take
// that away, it is taken away first.
void CloseServerDatabase(const QString &server, const QString &role);
// Makes the kit in the database: the catalogue collation and the functions statements use. Its
// owner's statements; the owner role owns the kit then, where it is there and this user holds it.
void MakeServerKit(const QString &server);

// What an archive's opening finds on its server (CheckServerArchive), read in one catalogue
// query without changing anything, before any statement of the archive runs.
struct ServerArchiveState {
    QString database, group, owner;
    QString user;        // the role this user is on the server
    QString dbOwner;     // the database's owner
    QStringList holders; // the roles that may log in and hold the owner role
    // Made before its structure had a role of its own: the owner role is missing, or a file's
    // schema is the group's. Brought over by BringOverServerArchive, which this user may run
    // (`mayBringOver`) when it owns the database (or is a superuser), is in the group and holds
    // the owner role or may make it.
    bool earlier = false;
    bool mayBringOver = false;
    bool dbOwnerMayMakeRoles = false; // the database's owner may make the owner role itself
    // What stands between the archive's sessions and the server's own objects, each named with
    // the role it belongs to (or that holds the right) and the statement that takes it away, in
    // the order the statements run: an object of a role the archive does not trust (see
    // ServerDatabaseState::foreignObjects) in public or a file's schema, a trigger there that
    // calls a function of such a role, a file's schema such a role owns, the right to make
    // objects in public or a file's schema, or to make triggers on a file's table, held by such
    // a role or by every role, and the group holding the owner role.
    struct Finding {
        QString what;      // "public.=(character varying,character varying)", "schema public" ...
        QString role;      // the role it belongs to, or that holds the right ("PUBLIC": every role)
        QString statement; // run by the server's administrator, in the database
    };
    QList<Finding> findings;
};
// `d`: the archive's main file, open. Nothing for a file kept in a folder. Throws db::Error.
ServerArchiveState CheckServerArchive(const Database &d, const ServerArchiveSchemas &schemas);
// Brings an archive made before its structure had a role of its own over, in one transaction:
// the owner role made (where missing) and granted to this user, admitted to the database, every
// object of the group's in the files' schemas and public, and the kit, given to it, and the group
// left with the rights daily work needs (rows read and written, sequences used, the schemas
// looked into). Throws db::Error; nothing changed then.
void BringOverServerArchive(const Database &d, const ServerArchiveSchemas &schemas);

// The statements a refusal gives the server's administrator, to run in psql as a superuser (or
// as the role named), each whole: names quoted, every word the server's own.
namespace admin
{
QString quoted(const QString &name); // "name", its quotes doubled
QString connectTo(const QString &database);
QString createDatabase(const QString &database, const QString &owner);
QString databaseOwner(const QString &database, const QString &role);
QString createRole(const QString &role);
QString grantRole(const QString &role, const QString &member, bool withAdmin);
QString dropSchema(const QString &schema);
QString dropFunction(const QString &signature);
QString dropCollation(const QString &name);
QString publicOwner(const QString &role);
QString closePublic();
// Takes CONNECT and TEMPORARY on `database` from `role` (empty: PUBLIC), as the role that gave
// them (`grantor`, empty: the database's owner), with CASCADE where they were given with the
// grant option.
QString revokeDatabase(const QString &database, const QString &role, const QString &grantor,
                       bool cascade);
} // namespace admin

// What CopyDatabase does with a table of the target named as one it copies.
enum class SameNamedTable {
    Refuse, // 3010, the target as it was: a copy never drops a table it did not make
    Replace // dropped and made again (a companion file made afresh from its template)
};

// Copies every table of database `from` (its definition, named indexes and rows) into database
// `to`, a path or a server link; `to` is made when missing; a table of the same name there is
// refused or replaced as `same` says. The target changes in one transaction (on a server the
// file's schema, when the copy makes it, too): a failure, a cancel or a killed program leave it
// as it was. A server file made or filled so carries `mark` (MarkServerFile), set in that
// transaction. `progress(done, total)` is called as rows are copied and returns false to cancel
// (then 3059, cancelled by the user, is thrown). Throws db::Error.
void CopyDatabase(const QString &from, const QString &to,
                  const std::function<bool(qint64 done, qint64 total)> &progress = {},
                  SameNamedTable same = SameNamedTable::Refuse, const QString &mark = QString());

} // namespace db
