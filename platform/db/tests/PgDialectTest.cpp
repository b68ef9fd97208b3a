// The statements the program gives the layer, as the server reads them: the rewrite of each idiom
// the program uses (and of the SQLite idioms it may come to use), and the rows each statement gives
// on the server equal to the rows it gives on SQLite over the same data.
#include "DbFixture.h"

#include "platform/db/Constants.h"
#include "platform/db/Error.h"
#include "platform/db/PgDialect.h"
#include "platform/db/SqlText.h"
#include "tests/support/PgCluster.h"

#include <algorithm>
#include <span>

#include <gtest/gtest.h>
#include <libpq-fe.h>

using namespace db;
using namespace db::detail;

// GoogleTest finds PrintTo by argument-dependent lookup, so the overload has to stand in the
// namespace of QString itself. These macros open that namespace when Qt was built inside one and
// expand to nothing otherwise. Without the overload a failed comparison would not show the
// statements as readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace
{

// One statement with the rewrite expected of it. The rewrite test compares sql with expected as
// text. The row test ignores expected: it rewrites sql again and compares what the two engines
// return, so a case has to hold in both ways unless it stands in kGrammarOnly.
struct Case {
    // A label for failure messages; no lookup depends on it.
    const char *idiom;
    // The statement as the layer receives it, in SQLite's words and with "?" for its parameters.
    // The SQLite side runs this text as it stands.
    const char *sql;
    // Compared character by character, so spacing and letter case count. The double space in
    // "INSERT INTO  TVersion" is there because the rewrite keeps what lies between the words it
    // changes.
    const char *expected;
    // One value for each "?", in order; a null QVariant is sent as NULL. The default lets a case
    // without parameters end after expected, but a case that has a check and no parameters must
    // write {} to reach the next field.
    QVariantList params = {};
    // It is rewritten for the server like sql and run without parameters, so it cannot contain
    // "?". Left null, sql itself is opened as a recordset on SQLite, which suits a query and not a
    // data statement.
    const char *check = nullptr; // a data statement: the query whose rows it leaves
};

// clang-format off
const Case kProgram[] = {
    {"quoted name", R"(SELECT COUNT(*) FROM "Temp1")", R"(SELECT COUNT(*) FROM "temp1")"},
    {"bracketed alias",
     "SELECT Tdocumenti.coddocumento, substr(dtdocumento,1,4) AS [Manno] FROM Tdocumenti",
     R"(SELECT Tdocumenti.coddocumento, substr(dtdocumento,1,4) AS "manno" FROM Tdocumenti)"},
    {"like with escape",
     "SELECT d.coddocumento AS coddocumento FROM Tdocumenti AS d WHERE d.cdautore IN (SELECT "
     "a.cdautore FROM TAutori AS a WHERE a.descrizione LIKE ? ESCAPE '\\')",
     R"(SELECT d.coddocumento AS coddocumento FROM Tdocumenti AS d WHERE d.cdautore IN (SELECT a.cdautore FROM TAutori AS a WHERE vm_lower(a.descrizione) COLLATE "C" LIKE vm_lower(?) ESCAPE '\'))", {QStringLiteral("c_te%")}},
    {"like on a function",
     "SELECT DISTINCT a.Coddocumento AS coddocumento FROM Dati_Aggiuntivi a WHERE "
     "TRIM(a.Mittente) LIKE ? ESCAPE '\\'",
     R"(SELECT DISTINCT a.Coddocumento AS coddocumento FROM Dati_Aggiuntivi a WHERE vm_lower(TRIM(a.Mittente)) COLLATE "C" LIKE vm_lower(?) ESCAPE '\')", {QStringLiteral("%ÉLAN%")}},
    {"like in a join",
     "SELECT DISTINCT c.coddocumento AS coddocumento FROM Tcollegamenti AS c JOIN Tparole AS p ON "
     "p.codParola = c.codparola WHERE p.parola LIKE ? ESCAPE '\\'",
     R"(SELECT DISTINCT c.coddocumento AS coddocumento FROM Tcollegamenti AS c JOIN Tparole AS p ON p.codParola = c.codparola WHERE vm_lower(p.parola) COLLATE "C" LIKE vm_lower(?) ESCAPE '\')", {QStringLiteral("CÔ%")}},
    {"printf, || and ifnull",
     "SELECT Tdocumenti.coddocumento, (SELECT printf('%04d', Protocolli.Anno) || '-' || "
     "printf('%011d', Protocolli.Protocollo) || '/' || ifnull(Protocolli.Serie, '') FROM "
     "Protocolli WHERE Protocolli.coddocumento = Tdocumenti.coddocumento) AS [NProtocollo] FROM "
     "Tdocumenti",
     R"(SELECT Tdocumenti.coddocumento, (SELECT printf('%04d', CAST(Protocolli.Anno AS text)) || '-' || printf('%011d', CAST(Protocolli.Protocollo AS text)) || '/' || CAST(ifnull(Protocolli.Serie, '') AS text) FROM Protocolli WHERE Protocolli.coddocumento = Tdocumenti.coddocumento) AS "nprotocollo" FROM Tdocumenti)"},
    {"substr joined by ||",
     "SELECT coddocumento, substr(DtDocumento,7,2) || '/' || substr(DtDocumento,5,2) || '/' || "
     "substr(DtDocumento,1,4) AS [Mdtdocumento] FROM Tdocumenti",
     R"(SELECT coddocumento, substr(DtDocumento,7,2) || '/' || substr(DtDocumento,5,2) || '/' || substr(DtDocumento,1,4) AS "mdtdocumento" FROM Tdocumenti)"},
    {"IS with a value, exact", "UPDATE TAutori SET descrizione = ? WHERE cdautore = ? AND "
     "descrizione IS ? COLLATE BINARY", R"(UPDATE TAutori SET descrizione = ? WHERE cdautore = ? AND descrizione IS NOT DISTINCT FROM ? COLLATE "C")", {QStringLiteral("Nuovo"), 2, QStringLiteral("côte")},
     "SELECT cdautore, descrizione FROM TAutori ORDER BY cdautore"},
    {"a number as a condition", "SELECT 0 AS coddocumento WHERE 0", "SELECT 0 AS coddocumento WHERE 0 <> 0"},
    {"subquery without alias, union",
     "SELECT coddocumento FROM (SELECT coddocumento FROM Temp1) UNION SELECT coddocumento FROM "
     "(SELECT coddocumento FROM Temp2)", "SELECT coddocumento FROM (SELECT coddocumento FROM Temp1) AS vm_q1 UNION SELECT coddocumento FROM (SELECT coddocumento FROM Temp2) AS vm_q2"},
    {"subquery without alias, limit 0", "SELECT * FROM (SELECT coddocumento FROM Temp1) LIMIT 0",
     "SELECT * FROM (SELECT coddocumento FROM Temp1) AS vm_q1 LIMIT 0"},
    {"count of a subquery", "SELECT COUNT(*) FROM (SELECT coddocumento FROM Temp2)", "SELECT COUNT(*) FROM (SELECT coddocumento FROM Temp2) AS vm_q1"},
    {"exists over aliased subqueries",
     "SELECT x.coddocumento AS coddocumento FROM (SELECT coddocumento FROM Temp1) AS x WHERE "
     "EXISTS (SELECT 1 FROM (SELECT coddocumento FROM Temp2) AS y WHERE y.coddocumento = "
     "x.coddocumento)", "SELECT x.coddocumento AS coddocumento FROM (SELECT coddocumento FROM Temp1) AS x WHERE EXISTS (SELECT 1 FROM (SELECT coddocumento FROM Temp2) AS y WHERE y.coddocumento = x.coddocumento)"},
    {"cross join with on",
     R"(SELECT Tdocumenti.coddocumento, titolo AS [Mtitolo] FROM "Temp1" CROSS JOIN Tdocumenti )"
     R"(ON Tdocumenti.coddocumento = "Temp1".coddocumento)", R"(SELECT Tdocumenti.coddocumento, titolo AS "mtitolo" FROM "temp1" JOIN Tdocumenti ON Tdocumenti.coddocumento = "temp1".coddocumento)"},
    {"distinct ordered by what it does not list",
     R"(SELECT DISTINCT Tdocumenti.coddocumento,substr(DtDocumento,7,2) || '/' || )"
     R"(substr(DtDocumento,5,2) || '/' || substr(DtDocumento,1,4) AS [Mdtdocumento] FROM "Temp1" )"
     R"(CROSS JOIN Tdocumenti ON Tdocumenti.coddocumento = "Temp1".coddocumento ORDER BY )"
     R"(Tdocumenti.dtdocumento, Tdocumenti.coddocumento)", R"(SELECT Tdocumenti.coddocumento,substr(DtDocumento,7,2) || '/' || substr(DtDocumento,5,2) || '/' || substr(DtDocumento,1,4) AS "mdtdocumento" FROM "temp1" JOIN Tdocumenti ON Tdocumenti.coddocumento = "temp1".coddocumento GROUP BY 1, 2 ORDER BY min(Tdocumenti.dtdocumento), Tdocumenti.coddocumento)"},
    {"distinct ordered by its own columns",
     "SELECT DISTINCT Tdocumenti.coddocumento,Tnomi.descrizione AS [descartella] FROM Tdocumenti "
     "LEFT JOIN Tnomi ON Tdocumenti.cdprop = Tnomi.cdprop AND Tdocumenti.tipoprop = Tnomi.tipo "
     "ORDER BY Tnomi.descrizione, Tdocumenti.coddocumento", R"(SELECT DISTINCT Tdocumenti.coddocumento,Tnomi.descrizione AS "descartella" FROM Tdocumenti LEFT JOIN Tnomi ON Tdocumenti.cdprop = Tnomi.cdprop AND Tdocumenti.tipoprop = Tnomi.tipo ORDER BY Tnomi.descrizione, Tdocumenti.coddocumento)"},
    {"distinct ordered by a subquery",
     R"(SELECT DISTINCT Tdocumenti.coddocumento,(SELECT printf('%04d', Protocolli.Anno) || '-' || )"
     R"(printf('%011d', Protocolli.Protocollo) || '/' || ifnull(Protocolli.Serie, '') FROM )"
     R"(Protocolli WHERE Protocolli.coddocumento = Tdocumenti.coddocumento) AS [NProtocollo]  )"
     R"(FROM "Temp1" CROSS JOIN Tdocumenti ON Tdocumenti.coddocumento = "Temp1".coddocumento )"
     R"(ORDER BY (SELECT printf('%04d', Protocolli.Anno) || substr(ifnull(Protocolli.Serie, '') )"
     R"(|| ' ', 1, 1) || printf('%011d', Protocolli.Protocollo) FROM Protocolli WHERE )"
     R"(Protocolli.coddocumento = Tdocumenti.coddocumento), Tdocumenti.coddocumento)",
     R"(SELECT Tdocumenti.coddocumento,(SELECT printf('%04d', CAST(Protocolli.Anno AS text)) || '-' || printf('%011d', CAST(Protocolli.Protocollo AS text)) || '/' || CAST(ifnull(Protocolli.Serie, '') AS text) FROM Protocolli WHERE Protocolli.coddocumento = Tdocumenti.coddocumento) AS "nprotocollo"  FROM "temp1" JOIN Tdocumenti ON Tdocumenti.coddocumento = "temp1".coddocumento GROUP BY 1, 2 ORDER BY min((SELECT printf('%04d', CAST(Protocolli.Anno AS text)) || substr(CAST(ifnull(Protocolli.Serie, '') AS text) || ' ', 1, 1) || printf('%011d', CAST(Protocolli.Protocollo AS text)) FROM Protocolli WHERE Protocolli.coddocumento = Tdocumenti.coddocumento)), Tdocumenti.coddocumento)"},
    {"cast of a text to integer",
     "SELECT MAX(CAST(cdprop AS INTEGER)) FROM Tnomi WHERE tipo = 'F'", "SELECT MAX(vm_integer(cdprop)) FROM Tnomi WHERE tipo = 'F'"},
    {"insert or ignore",
     "INSERT OR IGNORE INTO Temp1 (coddocumento) SELECT coddocumento FROM Tdocumenti", "INSERT INTO Temp1 (coddocumento) SELECT coddocumento FROM Tdocumenti ON CONFLICT DO NOTHING", {},
     "SELECT coddocumento, Hits FROM Temp1 ORDER BY coddocumento"},
    {"insert or ignore from a subquery",
     "INSERT OR IGNORE INTO Temp2 (coddocumento) SELECT coddocumento FROM (SELECT coddocumento "
     "FROM Tdocumenti WHERE masterizzato = 'M')", "INSERT INTO Temp2 (coddocumento) SELECT coddocumento FROM (SELECT coddocumento FROM Tdocumenti WHERE masterizzato = 'M') AS vm_q1 ON CONFLICT DO NOTHING", {},
     "SELECT coddocumento FROM Temp2 ORDER BY coddocumento"},
    {"select into", "SELECT coddocumento AS Coddocumento INTO AppoDelTmp FROM Tdocumenti WHERE "
     "masterizzato = 'M'", "SELECT coddocumento AS Coddocumento INTO AppoDelTmp FROM Tdocumenti WHERE masterizzato = 'M'", {}, "SELECT Coddocumento FROM AppoDelTmp ORDER BY 1"},
    {"row value in", "SELECT d.coddocumento AS coddocumento FROM Tdocumenti AS d WHERE "
     "(d.cdprop, d.tipoprop) IN (SELECT n.cdprop, n.tipo FROM Tnomi AS n WHERE n.descrizione "
     "LIKE ? ESCAPE '\\') AND COALESCE(SUBSTR(d.provenienza, 1, 1), '') <> 'L'", R"(SELECT d.coddocumento AS coddocumento FROM Tdocumenti AS d WHERE (d.cdprop, d.tipoprop) IN (SELECT n.cdprop, n.tipo FROM Tnomi AS n WHERE vm_lower(n.descrizione) COLLATE "C" LIKE vm_lower(?) ESCAPE '\') AND COALESCE(SUBSTR(d.provenienza, 1, 1), '') <> 'L')",
     {QStringLiteral("%e%")}},
    {"collate vmtext", "SELECT COUNT(*) FROM Protocolli p WHERE COALESCE(TRIM(p.Serie), '') = ? "
     "COLLATE VMTEXT", "SELECT COUNT(*) FROM Protocolli p WHERE COALESCE(TRIM(p.Serie), '') = ? COLLATE vmtext", {QStringLiteral("a")}},
    {"ifnull with a parameter", "SELECT cdunita FROM Tdevice WHERE provenienza = 'T' AND unita = ? "
     "AND trim(ifnull(label, '')) = trim(ifnull(?, ''))", "SELECT cdunita FROM Tdevice WHERE provenienza = 'T' AND unita = ? AND trim(ifnull(label, '')) = trim(ifnull(?, ''))",
     {QStringLiteral("/media/Scan"), QVariant()}},
    {"rowid order and limit",
     "SELECT d.coddocumento, (SELECT n.descrizione FROM Tnomi n WHERE n.cdprop = d.cdprop AND "
     "n.tipo = d.tipoprop ORDER BY n.rowid LIMIT 1) FROM Tdocumenti d ORDER BY d.rowid", "SELECT d.coddocumento, (SELECT n.descrizione FROM Tnomi n WHERE n.cdprop = d.cdprop AND n.tipo = d.tipoprop ORDER BY n.rowid LIMIT 1) FROM Tdocumenti d ORDER BY d.rowid"},
    {"not exists", "DELETE FROM Tdevice WHERE NOT EXISTS (SELECT 1 FROM Tdocumenti d WHERE "
     "d.cdunita = Tdevice.cdunita)", "DELETE FROM Tdevice WHERE NOT EXISTS (SELECT 1 FROM Tdocumenti d WHERE d.cdunita = Tdevice.cdunita)", {}, "SELECT cdunita FROM Tdevice ORDER BY cdunita"},
    {"is not null", "UPDATE Tdocumenti SET masterizzato = '' WHERE masterizzato IS NOT NULL AND "
     "masterizzato <> ''", "UPDATE Tdocumenti SET masterizzato = '' WHERE masterizzato IS NOT NULL AND masterizzato <> ''", {},
     "SELECT coddocumento, masterizzato FROM Tdocumenti ORDER BY coddocumento"},
    {"rows of values", "INSERT INTO Temp2 (coddocumento, Hits) VALUES (?, ?), (?, ?)", "INSERT INTO Temp2 (coddocumento, Hits) VALUES (?, ?), (?, ?)",
     {7, 70, 8, 80}, "SELECT coddocumento, Hits FROM Temp2 ORDER BY coddocumento"},
    {"case-insensitive equality", "SELECT cdautore, descrizione FROM TAutori WHERE descrizione = ?",
     "SELECT cdautore, descrizione FROM TAutori WHERE descrizione = ?", {QStringLiteral("CÔTE")}},
    {"catalogue order", "SELECT descrizione FROM TAutori ORDER BY descrizione, cdautore", "SELECT descrizione FROM TAutori ORDER BY descrizione, cdautore"},
    {"between", "SELECT Coddocumento FROM Protocolli WHERE Anno BETWEEN ? AND ? ORDER BY 1", "SELECT Coddocumento FROM Protocolli WHERE Anno BETWEEN ? AND ? ORDER BY 1",
     {2020, 2023}},
    {"select *", "SELECT * FROM Dati_Aggiuntivi WHERE coddocumento = ?", R"(SELECT Dati_Aggiuntivi."coddocumento", Dati_Aggiuntivi."mittente" FROM Dati_Aggiuntivi WHERE coddocumento = ?)", {1}},
    {"insert of t.*", "INSERT INTO VolDocumenti SELECT Tdocumenti.* FROM Tdocumenti, appodoc "
     "WHERE Tdocumenti.coddocumento = appodoc.coddocumento ORDER BY Tdocumenti.coddocumento", R"(INSERT INTO VolDocumenti ("coddocumento", "cdprop", "tipoprop", "path", "cdunita", "cdautore", "titolo", "dtdocumento", "provenienza", "masterizzato") SELECT Tdocumenti."coddocumento", Tdocumenti."cdprop", Tdocumenti."tipoprop", Tdocumenti."path", Tdocumenti."cdunita", Tdocumenti."cdautore", Tdocumenti."titolo", Tdocumenti."dtdocumento", Tdocumenti."provenienza", Tdocumenti."masterizzato" FROM Tdocumenti, appodoc WHERE Tdocumenti.coddocumento = appodoc.coddocumento ORDER BY Tdocumenti.coddocumento)",
     {}, "SELECT * FROM VolDocumenti ORDER BY coddocumento"},
    {"insert without columns", "INSERT INTO  TVersion values (?)", R"(INSERT INTO  TVersion ("numver") values (?))", {QStringLiteral("3.45")},
     "SELECT * FROM TVersion"},
    {"joins in parentheses",
     "SELECT Tdocumenti.Titolo, Protocolli.Protocollo, Protocolli.Anno, Tdocumenti.coddocumento, "
     "Protocolli.Serie FROM (Tdocumenti LEFT JOIN Protocolli ON Tdocumenti.coddocumento = "
     "Protocolli.Coddocumento) INNER JOIN Temp1 ON Tdocumenti.coddocumento = Temp1.coddocumento "
     "WHERE (Protocolli.Protocollo IS NULL OR Protocolli.Protocollo = 0) ORDER BY "
     "Tdocumenti.coddocumento", "SELECT Tdocumenti.Titolo, Protocolli.Protocollo, Protocolli.Anno, Tdocumenti.coddocumento, Protocolli.Serie FROM (Tdocumenti LEFT JOIN Protocolli ON Tdocumenti.coddocumento = Protocolli.Coddocumento) INNER JOIN Temp1 ON Tdocumenti.coddocumento = Temp1.coddocumento WHERE (Protocolli.Protocollo IS NULL OR Protocolli.Protocollo = 0) ORDER BY Tdocumenti.coddocumento"},
    {"where 1 = 1", "SELECT p.Protocollo, p.Anno, p.Coddocumento, d.titolo FROM Protocolli p "
     "INNER JOIN Tdocumenti d ON d.coddocumento = p.Coddocumento WHERE 1 = 1 AND p.Anno >= ? "
     "ORDER BY p.Protocollo", "SELECT p.Protocollo, p.Anno, p.Coddocumento, d.titolo FROM Protocolli p INNER JOIN Tdocumenti d ON d.coddocumento = p.Coddocumento WHERE 1 = 1 AND p.Anno >= ? ORDER BY p.Protocollo", {2022}},
};

// Here the two engines differ in meaning as well as in grammar. SQLite's LIKE has no escape
// character by default and the server's has the backslash, so ESCAPE '' is added and 'a\%' still
// finds the author 'a\b'. A condition in the select list is 1 or 0 on SQLite but a boolean on the
// server, hence the cast to integer. LIMIT 1, 2 puts the offset first and becomes LIMIT 2 OFFSET
// 1. LIMIT -1 becomes LIMIT ALL, since the server refuses a negative count.
const Case kIdioms[] = {
    {"true and false", "SELECT coddocumento FROM Flags WHERE attivo = True OR chiuso = False",
     "SELECT coddocumento FROM Flags WHERE attivo = 1 OR chiuso = 0"},
    {"a yes/no column as a condition", "SELECT coddocumento FROM Flags WHERE attivo AND NOT chiuso",
     "SELECT coddocumento FROM Flags WHERE attivo <> 0 AND NOT chiuso <> 0"},
    {"a condition in the select list",
     "SELECT coddocumento, attivo = 1 AS acceso, titolo LIKE 'c%' FROM Flags",
     R"(SELECT coddocumento, CAST((attivo = 1) AS integer) AS acceso, CAST((vm_lower(titolo) COLLATE "C" LIKE vm_lower('c%') ESCAPE '') AS integer) FROM Flags)"},
    {"a text column compared with a number", "SELECT cdprop FROM Tnomi WHERE cdprop = 3",
     "SELECT cdprop FROM Tnomi WHERE cdprop = 3"},
    {"integer division and a number compared with a text",
     "SELECT cdautore / 2, cdautore / 2.0 FROM TAutori WHERE cdautore >= '2'",
     "SELECT cdautore / 2, cdautore / 2.0 FROM TAutori WHERE cdautore >= '2'"},
    {"a number joined to a text", "SELECT coddocumento || '-' || cdprop FROM Tdocumenti",
     "SELECT CAST(coddocumento AS text) || '-' || CAST(cdprop AS text) FROM Tdocumenti"},
    {"like without escape", "SELECT cdautore FROM TAutori WHERE descrizione LIKE 'a\\%'",
     R"(SELECT cdautore FROM TAutori WHERE vm_lower(descrizione) COLLATE "C" LIKE vm_lower('a\%') ESCAPE '')"},
    {"like on a number column", "SELECT descrizione FROM TAutori WHERE cdautore LIKE ? ESCAPE '\\'",
     R"(SELECT descrizione FROM TAutori WHERE vm_lower(cdautore) COLLATE "C" LIKE vm_lower(?) ESCAPE '\')",
     {QStringLiteral("1%")}},
    {"not like", "SELECT cdautore FROM TAutori WHERE descrizione NOT LIKE '%e%'",
     R"(SELECT cdautore FROM TAutori WHERE vm_lower(descrizione) COLLATE "C" NOT LIKE vm_lower('%e%') ESCAPE '')"},
    {"like with ||", "SELECT cdautore FROM TAutori WHERE descrizione LIKE ? || '%'",
     R"(SELECT cdautore FROM TAutori WHERE vm_lower(descrizione) COLLATE "C" LIKE vm_lower(? || '%') ESCAPE '')",
     {QStringLiteral("É")}},
    {"upper and lower", "SELECT upper(descrizione), lower(?) FROM TAutori",
     "SELECT vm_upper(descrizione), vm_lower(?) FROM TAutori", {QStringLiteral("ÀB")}},
    {"scalar max and min", "SELECT max(cdautore, 2), min(cdautore, 2, NULL) FROM TAutori",
     "SELECT vm_max(cdautore, 2), vm_min(cdautore, 2, NULL) FROM TAutori"},
    {"group_concat", "SELECT group_concat(cdprop), group_concat(DISTINCT tipo) FROM Tnomi",
     "SELECT string_agg(CAST(cdprop AS text), ','), string_agg(DISTINCT CAST(tipo AS text), ',') FROM Tnomi"},
    {"instr, iif, round", "SELECT instr(descrizione, 'e'), iif(cdautore > 1, 'x', 'y'), "
     "round(cdautore / 3.0, 2) FROM TAutori",
     "SELECT instr(descrizione, 'e'), iif(cdautore > 1, 'x', 'y'), round(cdautore / 3.0, 2) FROM TAutori"},
    {"typeof", "SELECT typeof(cdautore), typeof(descrizione), typeof(cdautore / 2.0), typeof(NULL) "
     "FROM TAutori",
     "SELECT typeof(cdautore), typeof(descrizione), typeof(cdautore / 2.0), typeof(NULL) FROM TAutori"},
    {"printf", "SELECT printf('%5.2f|%-4s|%+d|%x|%%', 3.14159, 'ab', 7, 255)",
     "SELECT printf('%5.2f|%-4s|%+d|%x|%%', CAST(3.14159 AS text), CAST('ab' AS text), CAST(7 AS text), CAST(255 AS text))"},
    {"is with a value", "SELECT cdautore FROM TAutori WHERE descrizione IS NOT ?",
     "SELECT cdautore FROM TAutori WHERE descrizione IS DISTINCT FROM ?", {QStringLiteral("x")}},
    {"==", "SELECT cdautore FROM TAutori WHERE cdautore == 2",
     "SELECT cdautore FROM TAutori WHERE cdautore = 2"},
    {"limit n, m", "SELECT cdautore FROM TAutori ORDER BY cdautore LIMIT 1, 2",
     "SELECT cdautore FROM TAutori ORDER BY cdautore LIMIT 2 OFFSET 1"},
    {"limit -1", "SELECT cdautore FROM TAutori ORDER BY cdautore LIMIT -1 OFFSET 1",
     "SELECT cdautore FROM TAutori ORDER BY cdautore LIMIT ALL OFFSET 1"},
    {"delete *", "DELETE * FROM Temp1 WHERE coddocumento = 1",
     "DELETE FROM Temp1 WHERE coddocumento = 1", {}, "SELECT coddocumento FROM Temp1 ORDER BY 1"},
    {"update or ignore", "UPDATE OR IGNORE Temp1 SET Hits = 5", "UPDATE Temp1 SET Hits = 5", {},
     "SELECT coddocumento, Hits FROM Temp1 ORDER BY 1"},
    {"a cast to real", "SELECT CAST(cdautore AS REAL) / 2 FROM TAutori",
     "SELECT CAST(cdautore AS double precision) / 2 FROM TAutori"},
};

// Rewritten for the server's grammar, though the server then refuses what SQLite reads (text in
// arithmetic), or naming what only SQLite has.
const Case kGrammarOnly[] = {
    {"|| binds tighter than +", "SELECT coddocumento + 1 || '0' FROM Tdocumenti",
     "SELECT coddocumento + (CAST(1 AS text) || '0') FROM Tdocumenti"},
    {"not like on SQLite's catalogue",
     "SELECT name FROM main.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
     R"(SELECT name FROM main.sqlite_master WHERE type = 'table' AND vm_lower(name) COLLATE "C" NOT LIKE vm_lower('sqlite_%') ESCAPE '')"},
    {"comments and a trailing semicolon", "SELECT cdautore -- the code\n FROM TAutori;",
     "SELECT cdautore -- the code\n FROM TAutori"},
};
// clang-format on

// The same archive tables on both engines: the layer's definitions on SQLite, the decided server
// types by hand (texts in the catalogue collation, exact ones in "C", YESNO as smallint, the
// hidden rowid).
const QStringList kLayerTables = {
    "CREATE TABLE Tdocumenti (coddocumento LONG NOT NULL, cdprop Text(16), tipoprop Text(1), "
    "path Text(255) COLLATE BINARY, cdunita LONG, cdautore LONG, titolo Text(50), "
    "dtdocumento Text(8) COLLATE BINARY, provenienza Text(5), masterizzato Text(1), "
    "CONSTRAINT PrimaryKey PRIMARY KEY (coddocumento))",
    "CREATE TABLE Tnomi (cdprop Text(16) NOT NULL, tipo Text(1) NOT NULL, descrizione Text(40), "
    "CONSTRAINT PrimaryKey PRIMARY KEY (cdprop, tipo))",
    "CREATE TABLE TAutori (cdautore LONG NOT NULL, descrizione Text(40), "
    "CONSTRAINT PrimaryKey PRIMARY KEY (cdautore))",
    "CREATE TABLE Tdevice (cdunita LONG NOT NULL, unita Text(255) COLLATE BINARY, "
    "label Text(64), provenienza Text(1), CONSTRAINT PrimaryKey PRIMARY KEY (cdunita))",
    "CREATE TABLE Tparole (codParola LONG NOT NULL, parola Text(20), "
    "CONSTRAINT PrimaryKey PRIMARY KEY (codParola))",
    "CREATE TABLE Tcollegamenti (codparola LONG NOT NULL, coddocumento LONG NOT NULL, "
    "CONSTRAINT PrimaryKey PRIMARY KEY (codparola, coddocumento))",
    "CREATE TABLE Protocolli (Protocollo LONG NOT NULL, Anno integer NOT NULL, "
    "Coddocumento LONG NOT NULL, Serie Text(1))",
    "CREATE TABLE Dati_Aggiuntivi (Coddocumento LONG NOT NULL, Mittente Text(30) NOT NULL)",
    "CREATE TABLE Temp1 (coddocumento LONG NOT NULL, Hits LONG, "
    "CONSTRAINT PrimaryKey PRIMARY KEY (coddocumento))",
    "CREATE TABLE Temp2 (coddocumento LONG NOT NULL, Hits LONG, "
    "CONSTRAINT PrimaryKey PRIMARY KEY (coddocumento))",
    "CREATE TABLE Flags (coddocumento LONG NOT NULL, titolo Text(40), attivo YESNO, chiuso YESNO)",
    "CREATE TABLE appodoc (coddocumento LONG NOT NULL)",
    "CREATE TABLE VolDocumenti (coddocumento LONG NOT NULL, cdprop Text(16), tipoprop Text(1), "
    "path Text(255) COLLATE BINARY, cdunita LONG, cdautore LONG, titolo Text(50), "
    "dtdocumento Text(8) COLLATE BINARY, provenienza Text(5), masterizzato Text(1))",
    "CREATE TABLE TVersion (numver Text(10) NOT NULL)",
};

// Table by table these must match kLayerTables, or the row comparison would measure the schemas
// and not the rewrite. Names are in lower case because the server folds unquoted names and the
// rewrite lowers quoted ones ("Temp1" becomes "temp1"). In appodoc, voldocumenti and tversion
// rowid comes first, so an insert without a column list would aim its first value at rowid; the
// lists that the rewrite adds prevent that.
const QStringList kServerTables = {
    "CREATE TABLE tdocumenti (coddocumento integer NOT NULL PRIMARY KEY, "
    "cdprop varchar(16) COLLATE vmtext, tipoprop varchar(1) COLLATE vmtext, "
    "path varchar(255) COLLATE \"C\", cdunita integer, cdautore integer, "
    "titolo varchar(50) COLLATE vmtext, dtdocumento varchar(8) COLLATE \"C\", "
    "provenienza varchar(5) COLLATE vmtext, masterizzato varchar(1) COLLATE vmtext, "
    "rowid bigint GENERATED ALWAYS AS IDENTITY)",
    "CREATE TABLE tnomi (cdprop varchar(16) COLLATE vmtext NOT NULL, "
    "tipo varchar(1) COLLATE vmtext NOT NULL, descrizione varchar(40) COLLATE vmtext, "
    "rowid bigint GENERATED ALWAYS AS IDENTITY, PRIMARY KEY (cdprop, tipo))",
    "CREATE TABLE tautori (cdautore integer NOT NULL PRIMARY KEY, "
    "descrizione varchar(40) COLLATE vmtext, rowid bigint GENERATED ALWAYS AS IDENTITY)",
    "CREATE TABLE tdevice (cdunita integer NOT NULL PRIMARY KEY, "
    "unita varchar(255) COLLATE \"C\", label varchar(64) COLLATE vmtext, "
    "provenienza varchar(1) COLLATE vmtext, rowid bigint GENERATED ALWAYS AS IDENTITY)",
    "CREATE TABLE tparole (codparola integer NOT NULL PRIMARY KEY, "
    "parola varchar(20) COLLATE vmtext, rowid bigint GENERATED ALWAYS AS IDENTITY)",
    "CREATE TABLE tcollegamenti (codparola integer NOT NULL, coddocumento integer NOT NULL, "
    "rowid bigint GENERATED ALWAYS AS IDENTITY, PRIMARY KEY (codparola, coddocumento))",
    "CREATE TABLE protocolli (protocollo integer NOT NULL, anno integer NOT NULL, "
    "coddocumento integer NOT NULL, serie varchar(1) COLLATE vmtext, "
    "rowid bigint GENERATED ALWAYS AS IDENTITY)",
    "CREATE TABLE dati_aggiuntivi (coddocumento integer NOT NULL, "
    "mittente varchar(30) COLLATE vmtext NOT NULL, rowid bigint GENERATED ALWAYS AS IDENTITY)",
    "CREATE TABLE temp1 (coddocumento integer NOT NULL PRIMARY KEY, hits integer, "
    "rowid bigint GENERATED ALWAYS AS IDENTITY)",
    "CREATE TABLE temp2 (coddocumento integer NOT NULL PRIMARY KEY, hits integer, "
    "rowid bigint GENERATED ALWAYS AS IDENTITY)",
    "CREATE TABLE flags (coddocumento integer NOT NULL, titolo varchar(40) COLLATE vmtext, "
    "attivo smallint, chiuso smallint, rowid bigint GENERATED ALWAYS AS IDENTITY)",
    "CREATE TABLE appodoc (rowid bigint GENERATED ALWAYS AS IDENTITY, "
    "coddocumento integer NOT NULL)",
    "CREATE TABLE voldocumenti (rowid bigint GENERATED ALWAYS AS IDENTITY, "
    "coddocumento integer NOT NULL, cdprop varchar(16) COLLATE vmtext, "
    "tipoprop varchar(1) COLLATE vmtext, path varchar(255) COLLATE \"C\", cdunita integer, "
    "cdautore integer, titolo varchar(50) COLLATE vmtext, dtdocumento varchar(8) COLLATE \"C\", "
    "provenienza varchar(5) COLLATE vmtext, masterizzato varchar(1) COLLATE vmtext)",
    "CREATE TABLE tversion (rowid bigint GENERATED ALWAYS AS IDENTITY, "
    "numver varchar(10) COLLATE vmtext NOT NULL)",
};

// The layer's catalogue of the tables that statements name with *.
QStringList columnsOf(const QString &, const QString &table)
{
    // One list serves both tables, so in the case "insert of t.*" the columns named for
    // VolDocumenti and those selected from Tdocumenti pair up position by position.
    static const QStringList documents = {"coddocumento", "cdprop",      "tipoprop", "path",
                                          "cdunita",      "cdautore",    "titolo",   "dtdocumento",
                                          "provenienza",  "masterizzato"};
    // Statements write the table names in mixed case, such as Tdocumenti or TVersion, so the
    // lookup ignores case.
    const QString t = table.toLower();
    if (t == QLatin1String("tdocumenti") || t == QLatin1String("voldocumenti"))
        return documents;
    // The names come back in the capitals of the layer's definition. The expected texts have
    // "coddocumento" and "mittente", so these cases also check that the rewrite lowers the names
    // it quotes. Hits for Temp1 does the same.
    if (t == QLatin1String("dati_aggiuntivi"))
        return {"Coddocumento", "Mittente"};
    // Hits is included although some cases select coddocumento alone: the list has to give the
    // table's columns in full and in order, because an insert without a column list takes its
    // values by position.
    if (t == QLatin1String("temp1") || t == QLatin1String("temp2"))
        return {"coddocumento", "Hits"};
    // This is the column that turns "INSERT INTO  TVersion values (?)" into an insert naming
    // "numver", which keeps the value away from the server's leading rowid.
    if (t == QLatin1String("tversion"))
        return {"numver"};
    // An empty list means the table is not known, and the rewrite then leaves the star as it is.
    // Tables such as Flags and Tnomi also end here, so a case that uses a star on one of them
    // needs an entry above first.
    return {};
}

// The rows, in both engines' words.
const QStringList kRows = {
    "INSERT INTO Tdocumenti (coddocumento, cdprop, tipoprop, path, cdunita, cdautore, titolo, "
    "dtdocumento, provenienza, masterizzato) VALUES "
    "(1, '1', 'F', 'a/b.pdf', 1, 1, 'Côte d''Azur', '20230105', 'ESTE', 'M'), "
    "(2, '2', 'F', 'c.tif', 1, 2, 'cote', '20221231', 'LESTE', ''), "
    "(3, '1', 'F', 'd.txt', 2, 3, 'Coted', '20230105', NULL, 'M'), "
    "(4, '3', 'M', 'e.doc', NULL, 2, 'élan', '19991201', 'SCAN', NULL), "
    "(5, '2', 'F', 'f', 3, 4, 'Elan', '20240229', 'A', 'M')",
    "INSERT INTO Tnomi (cdprop, tipo, descrizione) VALUES ('1', 'F', 'Fatture'), "
    "('2', 'F', 'Contratti'), ('3', 'M', 'Élan posta'), ('x', 'F', 'Varie')",
    "INSERT INTO TAutori (cdautore, descrizione) VALUES (0, 'DEFAULT'), (1, 'cote'), "
    "(2, 'côte'), (3, 'coted'), (4, 'Côte'), (5, 'CÔTE DE'), (6, 'Élan'), (7, 'a\\b')",
    "INSERT INTO Tdevice (cdunita, unita, label, provenienza) VALUES "
    "(1, '/media/Scan', NULL, 'T'), (2, '/media/scan', '', 'T'), (3, '/mnt/x', 'L1', 'A'), "
    "(9, '/orphan', NULL, 'T')",
    "INSERT INTO Tparole (codParola, parola) VALUES (1, 'côte'), (2, 'cote'), "
    "(3, 'CÔTELETTE'), (4, 'porta')",
    "INSERT INTO Tcollegamenti (codparola, coddocumento) VALUES (1, 1), (2, 2), (3, 3), (4, 4), "
    "(1, 5)",
    "INSERT INTO Protocolli (Protocollo, Anno, Coddocumento, Serie) VALUES "
    "(10, 2023, 1, 'A'), (11, 2022, 2, NULL), (12, 2020, 3, 'a'), (1, 2024, 5, 'B')",
    "INSERT INTO Dati_Aggiuntivi (Coddocumento, Mittente) VALUES (1, ' Élan srl '), "
    "(2, 'elan'), (3, 'Porta')",
    "INSERT INTO Temp1 (coddocumento, Hits) VALUES (1, 10), (3, 30)",
    "INSERT INTO Temp2 (coddocumento, Hits) VALUES (3, 0), (5, 0)",
    "INSERT INTO appodoc (coddocumento) VALUES (1), (3)",
    "INSERT INTO Flags (coddocumento, titolo, attivo, chiuso) VALUES (1, 'casa', 1, 0), "
    "(2, 'Cane', 0, 1), (3, 'albero', 1, 1), (4, NULL, 0, 0)",
};

// One cell as both sides compare it: numbers by value, NULL apart.
QString cell(const QVariant &v)
{
    // A null has to be told from an empty text, because the rows hold both: Tdevice has a label
    // NULL and a label ''. An empty text is not a number and passes through below unchanged.
    if (v.isNull() || !v.isValid())
        return QStringLiteral("NULL");
    const QString text = v.toString();
    // The test is made on the text and not on the type, because the server's values arrive as text
    // while SQLite's arrive as typed variants. The price is that the number 2 and the text '2'
    // compare equal, so a difference in type alone does not show.
    bool number = false;
    const double d = text.toDouble(&number);
    // Twelve significant digits hide differences of notation and of the last decimals. For
    // cdautore 1, cdautore / 2.0 may arrive from the server as 0.50000000000000000000 and from
    // SQLite as 0.5; both become "0.5".
    return number ? QString::number(d, 'g', 12) : text;
}

using Rows = QList<QStringList>;

// The server side: a database of its own made with the kit, the tables in the archive file's
// schema, a connection whose search path is that schema then the kit's.
class Server
{
public:
    // Makes the database "dialect" on first use in a cluster and finds it ready afterwards. The
    // order matters: the kit comes before the tables, which name the collation vmtext, and the
    // search path is set before the tables, which name no schema. The tables and rows are
    // committed once, and the tests rely on compare() undoing its changes.
    explicit Server(const velmora::test::PgServer &server)
    {
        // The name is repeated as a literal in the two statements below, so a change has to be
        // made in all three places.
        const QString database = QStringLiteral("dialect");
        // A connection is bound to one database, and "dialect" may not exist yet. This first
        // connection therefore goes to the database that conninfo() names by itself, and is used
        // just to look for the other and create it.
        PGconn *admin = PQconnectdb(server.conninfo().toUtf8().constData());
        PGresult *r = PQexec(admin, "SELECT 1 FROM pg_database WHERE datname = 'dialect'");
        // One row means that an earlier Server object in this cluster has done the set-up. The
        // kit, the schema, the tables and the rows are then skipped, because creating the tables a
        // second time would fail.
        const bool made = PQntuples(r) == 1;
        PQclear(r);
        // Sent as a command of its own, since the server refuses CREATE DATABASE inside a
        // transaction block. Its result is not looked at here; if it failed, the connection opened
        // next reports it.
        if (!made)
            PQclear(PQexec(admin, "CREATE DATABASE dialect"));
        PQfinish(admin);
        c_ = PQconnectdb(server.conninfo(database).toUtf8().constData());
        // An EXPECT and not an ASSERT, because GoogleTest's fatal assertions return from the
        // function and cannot be used in a constructor. A failed connection is recorded and the
        // constructor goes on.
        EXPECT_EQ(PQstatus(c_), CONNECTION_OK) << PQerrorMessage(c_);
        if (!made) {
            // One statement at a time, because run() uses PQexecParams, which accepts a single
            // command in each call.
            for (const QString &s : pgServerKit())
                exec(s);
            exec(QStringLiteral("CREATE SCHEMA velmora32"));
        }
        // The setting belongs to the session, so it is made for each new connection, also when the
        // database was already there. With velmora32 first, the unqualified names in the cases
        // find the archive's tables, and new tables such as AppoDelTmp are made there.
        exec(QStringLiteral("SET search_path = velmora32, public"));
        // Keeps the server's notices out of the test output; libpq would otherwise print them to
        // standard error. Warnings and errors still come through.
        exec(QStringLiteral("SET client_min_messages = warning"));
        if (!made) {
            // Sent without the rewrite, because these definitions are already in the server's own
            // words.
            for (const QString &s : kServerTables)
                exec(s);
            // The rows are written once for both engines, so here they pass through the rewrite as
            // the layer's statements do. Each insert names its columns, which leaves the server to
            // number rowid in the order of the rows; the cases that order by rowid depend on that.
            for (const QString &s : kRows)
                exec(pgStatement(s, columnsOf));
        }
    }
    ~Server() { PQfinish(c_); }
    // The object owns its connection and closes it in the destructor; a copy would close the same
    // one twice.
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // Runs `sql` (the server's text, "?" numbered here as the layer numbers them); the rows, or
    // the server's error in `error`.
    Rows run(const QString &sql, const QVariantList &params, QString *error)
    {
        // Rebuilds the statement with numbered parameters. done is the position just after the
        // last piece copied, and n counts the parameters met so far. "VALUES (?, ?), (?, ?)"
        // becomes "VALUES ($1, $2), ($3, $4)".
        QString text;
        int n = 0;
        // The statement is split into tokens so that a question mark inside a quoted text or a
        // comment is not taken for a parameter, as a plain search for the character would do.
        const QList<Token> tokens = tokenize(sql);
        qsizetype done = 0;
        for (const Token &t : tokens)
            if (t.kind == Token::Param && t.text == QLatin1String("?")) {
                // Copies the text between the previous parameter and this one as it stands, then
                // writes the number in place of the "?".
                text += sql.mid(done, t.pos - done) + QStringLiteral("$%1").arg(++n);
                done = t.pos + t.len;
            }
        // The rest after the last parameter; with no parameters at all, this is the whole
        // statement.
        text += sql.mid(done);
        // values owns the bytes and pointers only refers to them, so values has to outlive the
        // PQexecParams call and is filled before any pointer is taken.
        QList<QByteArray> values;
        QList<const char *> pointers;
        for (const QVariant &v : params)
            values << (v.isNull() ? QByteArray() : v.toString().toUtf8());
        // A null pointer is how libpq is told NULL. Passing the empty byte array would send an
        // empty text instead, and the case "ifnull with a parameter" would no longer test a
        // missing value.
        for (qsizetype i = 0; i < params.size(); ++i)
            pointers << (params[i].isNull() ? nullptr : values[i].constData());
        // No parameter types are given, so the server infers each one from its place in the
        // statement. Values travel as text in both directions (the final 0 asks for text results),
        // which is why cell() has to recognise numbers by their spelling.
        PGresult *r = PQexecParams(c_, text.toUtf8().constData(), int(pointers.size()), nullptr,
                                   pointers.constData(), nullptr, nullptr, 0);
        Rows rows;
        // Both outcomes are successes: PGRES_TUPLES_OK for a statement that returns rows,
        // PGRES_COMMAND_OK for one that does not, such as BEGIN or an INSERT.
        const ExecStatusType status = PQresultStatus(r);
        // error is written on failure and is not cleared on success, so a caller passes an empty
        // string and tests it afterwards. The statement is added with its numbered parameters, as
        // the server received it.
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            *error = QString::fromUtf8(PQresultErrorMessage(r)) + QStringLiteral(" in ") + text;
        // After a failure the result holds no tuples, so the loop does nothing and the caller gets
        // an empty list.
        for (int i = 0; i < PQntuples(r); ++i) {
            QStringList row;
            // PQgetvalue returns an empty text for a NULL as well, so PQgetisnull is asked first;
            // otherwise NULL and '' would look the same in the comparison.
            for (int j = 0; j < PQnfields(r); ++j)
                row << cell(PQgetisnull(r, i, j)
                                ? QVariant()
                                : QVariant(QString::fromUtf8(PQgetvalue(r, i, j))));
            rows << row;
        }
        // The values were copied into QStrings above, so the result can be released before the
        // rows are returned.
        PQclear(r);
        return rows;
    }

    // For statements that must succeed and whose rows do not matter. A failure marks the test as
    // failed but does not stop it, so the caller carries on with the next statement.
    void exec(const QString &sql)
    {
        QString error;
        run(sql, {}, &error);
        EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    }

private:
    // A single connection carries all the statements, so the SET commands of the constructor and
    // the BEGIN and ROLLBACK sent by compare() apply to what is run between them.
    PGconn *c_ = nullptr;
};

// Holds the SQLite half of the comparison and the comparison itself; the server half is the Server
// object that the test passes in. It is used with TEST_F, so onServer() is false and path() gives
// a plain SQLite file although DbTest can run on both engines.
class PgDialectRows : public DbTest
{
protected:
    // The SQLite side: the layer's database with the same tables and rows.
    db::Database sqlite()
    {
        // The workspace is kept in the fixture because compare() begins and rolls back its
        // transactions through it. sqlite() therefore has to be called before compare().
        ws_ = db::DBEngine::CreateWorkspace();
        db::Database d = ws_.CreateDatabase(path(QStringLiteral("dialect.mdb")));
        // The joined list puts all the tables before all the rows, so an insert finds its table.
        // dbFailOnError makes a statement that fails throw, and the test ends here with that error
        // rather than with unequal rows later.
        for (const QString &s : kLayerTables + kRows)
            d.Execute(s, db::dbFailOnError);
        return d;
    }

    // Reads from the recordset's current row to its end, so it expects a freshly opened one. An
    // empty result gives an empty list.
    static Rows rowsOf(db::Recordset rs)
    {
        Rows rows;
        for (; !rs.EOF_(); rs.MoveNext()) {
            QStringList row;
            // Cells are taken by position and the column names are not compared. The server side
            // does the same, so a different alias or a different case in a name shows up in the
            // rewrite test and not here.
            for (int i = 0; i < rs.Fields().Count(); ++i)
                row << cell(rs.value(i));
            rows << row;
        }
        return rows;
    }

    // The case on both engines, each in a transaction undone afterwards.
    void compare(db::Database &d, Server &server, const Case &c)
    {
        // Adds the idiom to the message of any failure below, including those raised inside
        // server.exec().
        SCOPED_TRACE(c.idiom);
        const QString sql = QString::fromUtf8(c.sql);
        // For a query, the statement whose rows are compared is sql itself; for a data statement
        // it is the check that reads back what was changed.
        const QString check = QString::fromUtf8(c.check ? c.check : c.sql);
        Rows lite;
        // The transaction lets the cases share one set of rows without depending on their order.
        // "insert or ignore" brings Temp1 from the codes 1 and 3 to 1 to 5, and later cases that
        // join Temp1 need the two rows back.
        ws_.BeginTrans();
        if (c.check)
            d.Execute(sql, c.params, db::dbFailOnError);
        // The parameters belong to sql, so the check of a data statement gets none. The recordset
        // is a temporary passed to rowsOf(), read to its end there and gone before the rollback.
        lite =
            rowsOf(d.OpenRecordset(check, c.check ? QVariantList() : c.params, db::dbOpenSnapshot));
        ws_.Rollback();

        // Shared by both server calls below: whatever the first one writes here decides whether
        // the second is made at all.
        QString error;
        server.exec(QStringLiteral("BEGIN"));
        if (c.check)
            server.run(pgStatement(sql, columnsOf), c.params, &error);
        // A failed statement aborts the server's transaction, and the check would then be refused
        // with an error of its own that replaces the real one. The check is skipped in that case
        // and the first error is kept.
        Rows pg = error.isEmpty() ? server.run(pgStatement(check, columnsOf),
                                               c.check ? QVariantList() : c.params, &error)
                                  : Rows();
        // Sent before the assertion, because ASSERT_TRUE leaves the function on failure and the
        // transaction would stay open for the next case. The server accepts ROLLBACK in an aborted
        // transaction too.
        server.exec(QStringLiteral("ROLLBACK"));
        ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
        // Without ORDER BY neither engine promises an order, so both lists are sorted before they
        // are compared. With it the order is part of the result: "catalogue order" holds just if
        // both engines sort 'cote', 'côte' and 'Côte' alike. The search is for the words in
        // capitals anywhere in the text, a subquery included.
        if (!check.contains(QLatin1String("ORDER BY"))) {
            std::sort(lite.begin(), lite.end());
            std::sort(pg.begin(), pg.end());
        }
        EXPECT_EQ(pg, lite);
    }

    // Set by sqlite(). The database it returns was created in this workspace, so a rollback here
    // undoes what was done through that database.
    db::Workspace ws_;
};

} // namespace

// Compares text alone, so it needs no server. It covers all three tables, kGrammarOnly included.
// The least obvious rewrite is a DISTINCT ordered by a column it does not list, which the server
// refuses: with two listed columns it becomes GROUP BY 1, 2 and the order uses
// min(Tdocumenti.dtdocumento), which gives each group one value to sort by.
TEST(PgDialect, RewritesEveryIdiomForTheServer)
{
    // The tables are arrays of different lengths and so of different types; wrapping each in a
    // span lets one loop go through them.
    for (const auto &table : {std::span<const Case>(kProgram), std::span<const Case>(kIdioms),
                              std::span<const Case>(kGrammarOnly)})
        for (const Case &c : table)
            EXPECT_EQ(pgStatement(QString::fromUtf8(c.sql), columnsOf),
                      QString::fromUtf8(c.expected))
                << c.idiom;
}

// The catalogue is the function passed as second argument. It lets the rewrite spell out stars and
// missing column lists, which keeps the server's extra rowid column out of the results and of the
// inserts.
TEST(PgDialect, StarsFollowTheCatalogue)
{
    // Without a catalogue, or for a table it does not know, or a subquery's columns, they stay.
    EXPECT_EQ(pgStatement(QStringLiteral("SELECT * FROM Temp1")),
              QStringLiteral("SELECT * FROM Temp1"));
    // With no catalogue the column list cannot be known, so the insert is left as written and no
    // error is thrown.
    EXPECT_EQ(pgStatement(QStringLiteral("INSERT INTO Temp1 VALUES (1, 2)")),
              QStringLiteral("INSERT INTO Temp1 VALUES (1, 2)"));
    // A rewrite that reads the catalogue is made afresh each time: the tables may change.
    EXPECT_EQ(pgStatement(QStringLiteral("SELECT * FROM Temp1"), columnsOf),
              QStringLiteral(R"(SELECT Temp1."coddocumento", Temp1."hits" FROM Temp1)"));
    // The text is the same as in the check before, with a catalogue that reports one more column.
    // A rewrite remembered by its text alone would still give two columns here.
    EXPECT_EQ(
        pgStatement(QStringLiteral("SELECT * FROM Temp1"),
                    [](const QString &, const QString &) {
                        return QStringList{"coddocumento", "Hits", "Added"};
                    }),
        QStringLiteral(R"(SELECT Temp1."coddocumento", Temp1."hits", Temp1."added" FROM Temp1)"));
    // The table is known, but the statement gives no values, so there is nothing for a column list
    // to pair with.
    EXPECT_EQ(pgStatement(QStringLiteral("INSERT INTO Temp1 DEFAULT VALUES"), columnsOf),
              QStringLiteral("INSERT INTO Temp1 DEFAULT VALUES"));
    // Other is not in the catalogue, and that keeps the bare star whole although Temp1 is known:
    // spelling out Temp1 alone would drop the columns of Other from the result.
    EXPECT_EQ(pgStatement(QStringLiteral("SELECT *, x.* FROM Other AS x, Temp1"), columnsOf),
              QStringLiteral("SELECT *, x.* FROM Other AS x, Temp1"));
    // The star stands for the columns of the subquery, which is not a table the catalogue can be
    // asked about.
    EXPECT_EQ(pgStatement(QStringLiteral("SELECT * FROM (SELECT Hits FROM Temp1) AS s"), columnsOf),
              QStringLiteral("SELECT * FROM (SELECT Hits FROM Temp1) AS s"));
    // Two things at once: the columns are qualified by the alias t and not by the table's name,
    // and the quoted "Temp2" is lowered wherever it occurs, so that qualifier and table still
    // match.
    EXPECT_EQ(pgStatement(QStringLiteral("SELECT t.*, \"Temp2\".* FROM Temp1 t JOIN \"Temp2\" "
                                         "USING (coddocumento)"),
                          columnsOf),
              QStringLiteral(R"(SELECT t."coddocumento", t."hits", "temp2"."coddocumento", )"
                             R"("temp2"."hits" FROM Temp1 t JOIN "temp2" USING (coddocumento))"));
}

// A statement the rewrite cannot turn into the server's words is refused with an error rather than
// passed on half changed. No catalogue is given, so the refusals rest on the text alone.
TEST(PgDialect, RefusesWhatItCannotRead)
{
    // A second statement after the semicolon has its own error, ExtraCharacters, while a lone
    // semicolon at the end is dropped, as a case in kGrammarOnly shows. The others are syntax
    // errors: the two forms of REPLACE, an unclosed text, an unclosed parenthesis and a LIKE with
    // nothing on its left.
    const struct {
        const char *sql;
        int error;
    } cases[] = {
        {"INSERT OR REPLACE INTO Temp1 (coddocumento) VALUES (1)", err::SyntaxError},
        {"REPLACE INTO Temp1 (coddocumento) VALUES (1)", err::SyntaxError},
        {"SELECT 'open FROM Temp1", err::SyntaxError},
        {"SELECT (1 FROM Temp1", err::SyntaxError},
        {"SELECT 1; DELETE FROM Temp1", err::ExtraCharacters},
        {"SELECT 1 FROM Temp1 WHERE LIKE 'a'", err::SyntaxError},
    };
    // errorOf gives 0 when nothing is thrown, so a statement that is wrongly accepted fails the
    // comparison as well.
    for (const auto &c : cases)
        EXPECT_EQ(errorOf([&] { pgStatement(QString::fromUtf8(c.sql)); }), c.error) << c.sql;
}

// Runs each case of kProgram and kIdioms on both engines. kGrammarOnly is left out because the
// server refuses those statements or lacks what they name. The assertion inside compare() leaves
// that function alone, so one failing case does not keep the following ones from running.
TEST_F(PgDialectRows, EveryStatementGivesTheRowsSqliteGives)
{
    // Declares pg, the running cluster. Where the cluster cannot start, the test ends at this
    // line, skipped or failed according to the environment.
    VELMORA_REQUIRE_PG(pg);
    Server server(*pg);
    // The kit again changes nothing.
    for (const QString &s : pgServerKit())
        server.exec(s);
    // Has to come before the loop: it also sets ws_, on which compare() begins its transactions.
    db::Database d = sqlite();
    for (const auto &table : {std::span<const Case>(kProgram), std::span<const Case>(kIdioms)})
        for (const Case &c : table)
            compare(d, server, c);
}
