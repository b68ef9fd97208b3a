// SQL text handling of the database layer: a tokenizer, the field types as the layer knows them,
// and the translation of the statements the layer runs for its callers:
// - Jet data definition (CREATE TABLE with Text(n), LONG, SHORT, MEMO ..., CONSTRAINT ... PRIMARY
//   KEY, CREATE [UNIQUE] INDEX ... WITH PRIMARY, DROP INDEX x ON t, ALTER TABLE ...) becomes
//   SQLite data definition in the layer's own conventions: a Jet field type is the column's
//   declared type, widths and ranges are CHECK constraints, text columns take the catalogue
//   collation unless a COLLATE is given, and a Jet index (named per table) is an SQLite index
//   named "<table>$<index>" (SQLite names indexes per database);
// - a few cheap Jet idioms: "DELETE * FROM", "SELECT ... INTO t FROM", "INSERT INTO t IN 'file'";
// - a data statement run without the fail-on-error option skips the rows that break a key or a
//   rule, as Jet did ("INSERT OR IGNORE", "UPDATE OR IGNORE").
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace db::detail
{

struct Token {
    enum Kind { End, Word, Quoted, String, Number, Param, Punct };
    Kind kind = End;
    QString text; // Quoted: the name without its quotes; String: the value without its quotes
    qsizetype pos = 0;
    qsizetype len = 0;

    // True for a word equal to `upperWord` without regard to case.
    bool is(const char *upperWord) const;
    // True for a word or a quoted name (something that names an object).
    bool isName() const { return kind == Word || kind == Quoted; }
    bool isPunct(char c) const { return kind == Punct && text.size() == 1 && text[0] == QChar(c); }
};

// Splits SQL text into tokens; the list always ends with an End token. Throws db::Error for an
// unterminated string or quoted name.
QList<Token> tokenize(const QString &sql);

// Quotes a name for SQLite: "name" with inner quotes doubled.
QString quoteName(const QString &name);

// The name of the SQLite index that stands for the Jet index `index` of `table`.
QString sqliteIndexName(const QString &table, const QString &index);

// The field type and size that a column's declared type stands for (dbLong, dbText with its
// width ...). Declared types the layer does not know give type 0 (any value, no conversion).
struct FieldKind {
    int type = 0;
    int size = 0;
};
FieldKind fieldKindFromDecl(const QString &decl);

// What a statement given to Database::Execute becomes.
struct Translation {
    QStringList statements; // SQLite statements, run in this order (in one savepoint when > 1)
    bool schemaChange = false;
    bool isSelect = false; // a plain SELECT (Execute refuses it)
    QString dropLink;      // DROP TABLE of a linked table: the link's name
    QString externalFile;  // INSERT INTO t IN 'file': the file to attach for the statement
    QString externalAlias; // ... and the alias the statement uses for it
};

struct TranslateContext {
    QString schema;          // the database's schema name in the connection
    bool failOnError = true; // false: data statements skip the rows that break a rule
    std::function<bool(const QString &)> isLink;           // a linked table's name?
    std::function<QString(const QString &)> sqliteIndexOf; // DROP INDEX without ON
    QString externalAlias = QStringLiteral("vm_in");
    // Data definition for the database server: its types and collations, names folded to lower
    // case, the hidden rowid column, and the layer's catalogue rows (declared names and types)
    // written with each change; rows that break a key skipped with ON CONFLICT DO NOTHING.
    bool server = false;
};

// The layer's catalogue table of a schema on the server: the declared name and type of every
// table, column and named index ("T", "C", "I"), keyed by the table's and the item's names as
// the server keeps them (lower case).
QString serverCatalogueTable(const QString &schema);
// A table's, column's or index's name as the server keeps it: folded to lower case and, when
// longer than the server's identifiers (63 bytes of UTF-8), cut and ended by a short hash of the
// whole name, so names alike in their first 63 bytes stay apart; the same name always gives the
// same. The layer's catalogue keeps the name as declared.
QString serverIdentifier(const QString &name);
// ... quoted.
QString serverName(const QString &name);

// Translates one statement (Jet or SQLite dialect). Throws db::Error for a statement the layer
// cannot run (several statements, a bad field definition ...).
Translation translate(const QString &sql, const TranslateContext &ctx);
// How many statements translate() has translated since the program started (every thread); the
// layer's tests read it to tell a translation made afresh from one served by a cache.
quint64 translationsMade();

// The text of a CREATE TABLE column definition list item in the layer's conventions; exposed for
// ALTER TABLE and for tests.
struct ColumnDefinition {
    QString name;
    QString typeText; // as written, e.g. "Text(16)"
    FieldKind kind;
    bool notNull = false;
    bool primaryKey = false;
    bool unique = false;
    QString constraintName;  // of the column's PRIMARY KEY or UNIQUE
    QString defaultText;     // "DEFAULT ..." as written, or empty
    QString collation;       // as written, or empty
    QStringList passThrough; // CHECK (...), REFERENCES ... as written
};

} // namespace db::detail
