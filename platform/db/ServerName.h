// The server engine's pieces that do not need a connection: how a server archive is named, which
// schema a database file of the program is on the server, and which error number the layer gives
// for the server's error codes (SQLSTATE). platform/db/ENGINES.md tells how they fit.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace db::detail
{

// A database of a server archive. Its name, as the archive list keeps it and as OpenDatabase takes
// it in place of a path:
// "PGSQL;HOST=<host>;PORT=<port>;DATABASE=<database>;USER=<user>;FILE=<file>;SCHEMA=<schema>"
// (keys in any case and order; PORT, USER, FILE and SCHEMA may be left out). It never holds a
// password.
struct ServerName {
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString file;    // the database file the program names ("velmora32.mdb")
    QString schema_; // a schema named outright (a work database of one program), else empty

    // The schema that holds that file's tables: the one named outright by SCHEMA=, else the
    // file's base name; in lower case, anything but letters, digits and "_" made "_", and "f_"
    // before a leading digit ("Service.mdb" -> "service").
    QString schema() const;
    // The connection's parameters for libpq, passed as keyword/value arrays (never spliced into a
    // connection string, so no value can add a parameter of its own); TCP keepalives and a limit
    // on unacknowledged data among them, so a dropped network is noticed (kDeadPeer...).
    QList<QPair<QByteArray, QByteArray>> connectionParameters() const;
    // The same name with another file of the same archive.
    QString withFile(const QString &otherFile) const;
    QString toString() const;
};

// How soon either end of a connection notices that the other is gone (a dropped network, a
// machine turned off): after kDeadPeerIdle seconds of silence the other end is probed every
// kDeadPeerInterval seconds, and after kDeadPeerCount probes unanswered, or data unacknowledged
// for kDeadPeerMs, the connection ends. The program's side is set by libpq, the server's for
// each session of the program, so a session the program lost does not keep its locks for the
// system's default of about two hours.
constexpr int kDeadPeerIdle = 30;
constexpr int kDeadPeerInterval = 10;
constexpr int kDeadPeerCount = 3;
constexpr int kDeadPeerMs = (kDeadPeerIdle + kDeadPeerInterval * kDeadPeerCount) * 1000;

// True when `name` names a database on a server (it starts with "PGSQL;"): then `out` holds it.
// Throws 3044 for a server name without a host or a database, with a bad port, with a key of
// its own (a password among them) or with a value holding "=" (a key hidden in a value); the
// error's text shows the name as safeServerText gives it.
bool parseServerName(const QString &name, ServerName *out);

// A server name fit for a message: the keys the layer knows with their values, and of anything
// else (a password, an unknown key, a value holding "=") the key alone, its value left out
// ("PGSQL;HOST=srv;DATABASE=arch;PASSWORD=..."). No text the layer shows or logs holds more.
QString safeServerText(const QString &name);

// Where a server error happened, for the lock errors that differ by it.
enum class ServerSite {
    Statement,      // any statement
    LockRow,        // locking a row to edit or delete it
    SaveRow,        // writing a row (Update)
    OptimisticSave, // writing a row whose version is checked
};

// The layer's error number for a server's SQLSTATE; 0 when the layer has no number of its own
// for it (the caller reports the server's message).
int errorForSqlState(const QByteArray &sqlState, ServerSite site);

} // namespace db::detail
