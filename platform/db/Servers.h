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
#pragma once

#include <QString>

#include <functional>

namespace db
{

// True when `path` is an existing server link file.
bool IsServerLink(const QString &path);

// The server a link file names ("PGSQL;HOST=...;DATABASE=...", without FILE), or an empty string
// for anything else (a missing file, an SQLite file).
QString ServerOf(const QString &path);

// Writes a server link at `path` (a temporary file renamed over it, so a reader sees the old file
// or the new one, never half of one). `server` is a server name as ServerOf gives it; a name with
// a password or an unknown key is refused with 3044. Throws db::Error.
void WriteServerLink(const QString &path, const QString &server);

// Makes the database a server name names (without FILE) ready for archives: created when missing,
// with the catalogue collation and the functions statements use. Throws db::Error.
void CreateServerDatabase(const QString &server);

// Copies every table of database `from` (its definition, named indexes and rows) into database
// `to`, a path or a server link; `to` is made when missing and its tables of the same names are
// replaced. The target changes in one transaction: a failure, a cancel or a killed program leave
// it as it was. `progress(done, total)` is called as rows are copied and returns false to cancel
// (then 3059, cancelled by the user, is thrown). Throws db::Error.
void CopyDatabase(const QString &from, const QString &to,
                  const std::function<bool(qint64 done, qint64 total)> &progress = {});

} // namespace db
