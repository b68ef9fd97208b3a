// The statements callers write, as the server engine reads them.
//
// Callers write their statements for the folder engine (SQLite's dialect with the layer's own
// functions); on a server the layer runs them through pgStatement first. The server database of an
// archive holds what those statements need of it (the catalogue collation, the functions the
// folder engine has and the server has not): pgServerKit gives those statements.
//
// What the rewrite changes, and only where the server would refuse the text or read it otherwise:
// - quoted names ("Name", [Name], `Name`) fold to lower case, as the server keeps every name;
// - True/False are 1/0, the values a YESNO column holds on both engines (SQLite's TRUE is 1);
//   `==` is `=`; `a IS b` with a value is IS NOT DISTINCT FROM; COLLATE BINARY is "C", COLLATE
//   NOCASE the catalogue collation;
// - a text compared with a number compares with the number's text (the kit's operators), as
//   SQLite compares a text column with a number;
// - `a [NOT] LIKE p [ESCAPE e]` ignores case and keeps accents as the layer's LIKE does:
//   `vm_lower(a) COLLATE "C" [NOT] LIKE vm_lower(p) ESCAPE e` (ESCAPE '' without one: the layer's
//   LIKE has no escape character unless one is named);
// - the operands of `||` that are not texts are cast to text, and the chain keeps SQLite's
//   precedence (it binds tighter than any arithmetic);
// - a lone number or column standing as a condition (`WHERE 0`, `AND flag`) is `<> 0`; a condition
//   in the select list gives 1/0 as SQLite does (`CAST((a = b) AS integer)`);
// - a subquery in FROM or JOIN gets an alias when it has none; `CROSS JOIN t ON` is `JOIN t ON`;
// - `LIMIT n, m` is `LIMIT m OFFSET n`, `LIMIT -1` is `LIMIT ALL`;
// - `SELECT DISTINCT ... ORDER BY e` where e is not in the select list groups by the list instead;
// - `INSERT OR IGNORE` is `INSERT ... ON CONFLICT DO NOTHING`; `UPDATE OR IGNORE` (and the other
//   conflict clauses but REPLACE) lose the clause: an update that skips the rows breaking a key is
//   the layer's to run row by row; `DELETE * FROM` / `DELETE t.* FROM` are `DELETE FROM`;
// - functions: printf's arguments are cast to text for the kit's printf; upper/lower are the kit's
//   vm_upper/vm_lower (the whole of Unicode, whatever the column's collation); two-argument max/min
//   are vm_max/vm_min; group_concat is string_agg; CAST(x AS INTEGER) is vm_integer(x) (a text's
//   leading number, 0 for none, as SQLite reads it); ifnull, instr, iif, typeof, round(x, n) are
//   the kit's own functions of those names;
// - with a catalogue (columnsOf), `*` and `t.*` name the table's declared columns, so the server's
//   hidden rowid column never shows in a result nor takes a value in INSERT ... SELECT t.*.
// The kit's functions live in the schema public: a connection's search_path names it after the
// file's schema.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace db::detail
{

// The declared columns (in order, without the hidden rowid) of `table`, reached as
// `qualifier.table` (an empty qualifier: the connection's own schema); empty when unknown.
using PgColumnsOf = std::function<QStringList(const QString &qualifier, const QString &table)>;

// `sql` (a SELECT, INSERT, UPDATE or DELETE as a caller gives it, "?" or ":name" parameters left
// in place as the layer numbers them) in the server's dialect. Throws db::Error (3075) for a
// statement it cannot read or the server cannot run (INSERT OR REPLACE). A rewrite is kept by its
// text and handed out again (some tens of nanoseconds instead of microseconds), unless it read the
// catalogue. Safe to call from any thread.
QString pgStatement(const QString &sql);
QString pgStatement(const QString &sql, const PgColumnsOf &columnsOf);

// The statements that make a new server database ready for archives (run once, in order, by the
// database's owner; running them again changes nothing).
QStringList pgServerKit();

} // namespace db::detail
