// The statements callers write, as the server engine reads them.
//
// Callers write their statements for the folder engine (SQLite's dialect with the layer's own
// functions); on a server the layer runs them through pgStatement first. The server database of an
// archive holds what those statements need of it (the catalogue collation, the functions the
// folder engine has and the server has not): pgServerKit gives those statements.
#pragma once

#include <QString>
#include <QStringList>

namespace db::detail
{

// `sql` (a SELECT, INSERT, UPDATE or DELETE as a caller gives it, "?" or ":name" parameters left
// in place as the layer numbers them) in the server's dialect. Throws db::Error (3075) for a
// statement it cannot read.
QString pgStatement(const QString &sql);

// The statements that make a new server database ready for archives (run once, in order, by the
// database's owner).
QStringList pgServerKit();

} // namespace db::detail
