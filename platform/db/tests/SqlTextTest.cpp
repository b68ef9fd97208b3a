// The translation of the statements the program runs into SQLite's dialect in the layer's
// conventions: Jet data definition, Jet idioms, and everything else passed through as written.
#include "platform/db/SqlText.h"
#include "platform/db/Constants.h"
#include "platform/db/Error.h"

#include <gtest/gtest.h>

using namespace db;
using namespace db::detail;

namespace
{

// Feeds tables of statements to the translator and compares what comes back, without opening a
// database. The context function stands in for a connection: it supplies the schema name, the
// fail-on-error choice and the test for link names. One test compares the translated statements
// and their two flags, another the fields filled for links and external files, a third the error
// numbers caught by errorOf, and the last the field kinds read from type words. A fresh context
// goes into every translation, so the tests share no state and run in any order.
enum Kind { Data, Schema, Select };

// A row may leave off its tail: the defaults then make it a data statement run with fail-on-error.
// A row that wants options 0 must spell out its kind first, because the members are filled in
// order.
struct Case {
    const char *sql;
    // Compared as a whole list, so a missing, extra or misplaced statement fails. A CREATE TABLE
    // with a primary key expects two entries, the table and then its unique index.
    QStringList expected; // the SQLite statements, in order
    // One value settles both flags: Schema expects schemaChange alone, Select expects isSelect
    // alone, Data expects neither. SELECT ... INTO counts as Schema because it becomes a CREATE
    // TABLE.
    Kind kind = Data;
    // With 0, a plain INSERT or UPDATE is expected to gain OR IGNORE, while INSERT OR REPLACE
    // keeps the conflict rule it already names.
    int options = dbFailOnError;
};

TranslateContext context(int options)
{
    TranslateContext ctx;
    // This name appears as "f1" in the expected text of the Schema rows, so the two must change
    // together. Data statements keep their table names unqualified.
    ctx.schema = QStringLiteral("f1");
    // Keeps the one bit that matters; the conversion to bool drops its numeric value.
    ctx.failOnError = options & dbFailOnError;
    // EXPORT, in whatever letter case, is the only link. DROP TABLE Temp1 therefore gives SQL,
    // while DROP TABLE Export takes the link path.
    ctx.isLink = [](const QString &name) {
        return name.compare(QLatin1String("EXPORT"), Qt::CaseInsensitive) == 0;
    };
    return ctx;
}

// Returns 0 when the translation succeeds, so a bad statement that is accepted shows up as 0
// against the expected number. An exception of another type is not caught here and fails the test.
int errorOf(const QString &sql)
{
    try {
        translate(sql, context(dbFailOnError));
    } catch (const Error &e) {
        return e.Number();
    }
    return 0;
}

// The match is exact in spacing and letter case: "Delete * From Tnomi" gives "DELETE From Tnomi",
// and the removed IN clause leaves two blanks before Values.
TEST(SqlText, TranslatesEveryStatementFormTheProgramRuns)
{
    // SQLite enforces neither a declared text width nor a narrow integer range, hence the CHECK
    // rules: SHORT must lie between -32768 and 32767, and Text(60) needs length <= 60. The typeof
    // rule also lists 'null', so that an empty field passes unless NOT NULL refuses it. Index
    // names are unique within a whole SQLite schema, not within a table, so the table name goes in
    // front, as in TLink$Index1.
    const Case cases[] = {
        // Jet data definition: field types become declared types with their rules, indexes are
        // named per table.
        {"CREATE TABLE Tcommenti (coddocumento LONG NOT NULL, nriga SHORT NOT NULL, "
         "testo Text(60), CONSTRAINT PrimaryKey PRIMARY KEY (coddocumento, nriga))",
         {R"(CREATE TABLE "f1"."Tcommenti" ()"
          R"("coddocumento" INTEGER NOT NULL CONSTRAINT "type:coddocumento" )"
          R"(CHECK(typeof("coddocumento") IN ('integer','null')) CONSTRAINT "range:coddocumento" )"
          R"(CHECK("coddocumento" BETWEEN -2147483648 AND 2147483647), )"
          R"("nriga" SMALLINT NOT NULL CONSTRAINT "type:nriga" )"
          R"(CHECK(typeof("nriga") IN ('integer','null')) CONSTRAINT "range:nriga" )"
          R"(CHECK("nriga" BETWEEN -32768 AND 32767), )"
          R"("testo" TEXT(60) COLLATE VMTEXT CONSTRAINT "width:testo" CHECK(length("testo") <= 60)))",
          R"(CREATE UNIQUE INDEX "f1"."Tcommenti$PrimaryKey" ON "Tcommenti" (coddocumento, nriga))"},
         Schema},
        {"CREATE TABLE Tfulltext (uupdate DATE NOT NULL, nota MEMO, IMMAGINE LONGBINARY, "
         "path Text(255) COLLATE BINARY, flag BIT)",
         {R"(CREATE TABLE "f1"."Tfulltext" ("uupdate" DATETIME NOT NULL, )"
          R"("nota" TEXT COLLATE VMTEXT, "IMMAGINE" BLOB, )"
          R"("path" TEXT(255) COLLATE BINARY CONSTRAINT "width:path" CHECK(length("path") <= 255), )"
          R"("flag" BOOLEAN))"},
         Schema},
        {"create table appodoc (coddocumento long CONSTRAINT Primarykey PRIMARY KEY)",
         {R"(CREATE TABLE "f1"."appodoc" ("coddocumento" INTEGER NOT NULL )"
          R"(CONSTRAINT "type:coddocumento" CHECK(typeof("coddocumento") IN ('integer','null')) )"
          R"(CONSTRAINT "range:coddocumento" )"
          R"(CHECK("coddocumento" BETWEEN -2147483648 AND 2147483647)))",
          R"(CREATE UNIQUE INDEX "f1"."appodoc$Primarykey" ON "appodoc" ("coddocumento"))"},
         Schema},
        {"CREATE INDEX PrimaryKey ON TLink (cdpadre,cdfiglio) WITH PRIMARY ",
         {R"(CREATE UNIQUE INDEX "f1"."TLink$PrimaryKey" ON "TLink" (cdpadre,cdfiglio))"},
         Schema},
        {"CREATE UNIQUE INDEX Index1 ON TFullText (codfulltext) ",
         {R"(CREATE UNIQUE INDEX "f1"."TFullText$Index1" ON "TFullText" (codfulltext))"},
         Schema},
        {"CREATE INDEX Index2 ON Tdocumenti (cdautore, dtcreazione)",
         {R"(CREATE INDEX "f1"."Tdocumenti$Index2" ON "Tdocumenti" (cdautore, dtcreazione))"},
         Schema},
        {"DROP INDEX Index1 ON TLink", {R"(DROP INDEX "f1"."TLink$Index1")"}, Schema},
        {"ALTER TABLE TLink ADD COLUMN nota Text(5)",
         {R"(ALTER TABLE "f1"."TLink" ADD COLUMN "nota" TEXT(5) COLLATE VMTEXT )"
          R"(CONSTRAINT "width:nota" CHECK(length("nota") <= 5))"},
         Schema},
        {"DROP TABLE Temp1", {R"(DROP TABLE "f1"."Temp1")"}, Schema},
        // Jet idioms.
        {"SELECT coddocumento INTO Temp2 FROM Tdocumenti WHERE dtcreazione >= ? "
         "ORDER BY coddocumento LIMIT 100",
         {R"(CREATE TABLE "f1"."Temp2" AS SELECT coddocumento FROM Tdocumenti )"
          R"(WHERE dtcreazione >= ? ORDER BY coddocumento LIMIT 100)"},
         Schema},
        {"Delete * From Tnomi where cdprop = ?", {"DELETE From Tnomi where cdprop = ?"}},
        {"DELETE Temp1.* FROM Temp1", {"DELETE FROM Temp1"}},
        {R"(Insert into Tid in "/data/VOLUME.MDB" Values (?, ''))",
         {R"(INSERT INTO "vm_in"."Tid"  Values (?, ''))"}},
        // Without the fail-on-error option a row that breaks a key or a rule is skipped.
        {"INSERT INTO Temp1 (coddocumento) SELECT d.coddocumento FROM Tdocumenti d "
         "LEFT JOIN EXPORT e ON e.coddocumento = d.coddocumento WHERE e.coddocumento IS NULL",
         {"INSERT OR IGNORE INTO Temp1 (coddocumento) SELECT d.coddocumento FROM Tdocumenti d "
          "LEFT JOIN EXPORT e ON e.coddocumento = d.coddocumento WHERE e.coddocumento IS NULL"},
         Data,
         0},
        {"UPDATE Tdocumenti SET dtultlettura = strftime('%Y%m%d', 'now') WHERE coddocumento = ?1",
         {"UPDATE OR IGNORE Tdocumenti SET dtultlettura = strftime('%Y%m%d', 'now') "
          "WHERE coddocumento = ?1"},
         Data,
         0},
        {"INSERT OR REPLACE INTO bookm (bookm, coddocumento) VALUES (?, ?)",
         {"INSERT OR REPLACE INTO bookm (bookm, coddocumento) VALUES (?, ?)"},
         Data,
         0},
        // Written in SQLite's dialect already: joins, dates, patterns, limits, parameters.
        {"INSERT INTO Temp1 (coddocumento) SELECT d.coddocumento FROM Tdocumenti d "
         "INNER JOIN TAutori a ON a.cdautore = d.cdautore WHERE a.descrizione LIKE ?",
         {"INSERT INTO Temp1 (coddocumento) SELECT d.coddocumento FROM Tdocumenti d "
          "INNER JOIN TAutori a ON a.cdautore = d.cdautore WHERE a.descrizione LIKE ?"}},
        {"DELETE FROM TfullText WHERE uupdate < datetime('now', '-30 days')",
         {"DELETE FROM TfullText WHERE uupdate < datetime('now', '-30 days')"}},
        {R"(DELETE FROM Tpercorsi WHERE percorso LIKE 'C:\%' ESCAPE '\')",
         {R"(DELETE FROM Tpercorsi WHERE percorso LIKE 'C:\%' ESCAPE '\')"}},
        {"SELECT coddocumento FROM EXPORT ORDER BY coddocumento DESC LIMIT 10",
         {"SELECT coddocumento FROM EXPORT ORDER BY coddocumento DESC LIMIT 10"},
         Select},
        {"UPDATE TSottoCartella SET descrizione = :descrizione WHERE scartella = @scartella",
         {"UPDATE TSottoCartella SET descrizione = :descrizione WHERE scartella = @scartella"}},
        // One statement: a trailing ";" and a comment go, a ";" inside a text stays.
        {"DELETE FROM Protocolli;", {"DELETE FROM Protocolli"}},
        {"INSERT INTO bookm (bookm) VALUES ('it''s; fine') -- the bookmark",
         {"INSERT INTO bookm (bookm) VALUES ('it''s; fine')"}},
    };
    for (const Case &c : cases) {
        // The expectations below carry no message of their own; this puts the failing row's
        // statement in the report.
        SCOPED_TRACE(c.sql);
        const Translation tr = translate(QString::fromUtf8(c.sql), context(c.options));
        EXPECT_EQ(tr.statements, c.expected);
        EXPECT_EQ(tr.schemaChange, c.kind == Schema);
        EXPECT_EQ(tr.isSelect, c.kind == Select);
    }
}

TEST(SqlText, LinksAndOtherFilesAreLeftToTheCaller)
{
    // The spelling differs from EXPORT on purpose: the link is recognised regardless of case, and
    // dropLink hands back the name as the statement wrote it.
    const Translation drop = translate(QStringLiteral("DROP TABLE Export"), context(0));
    EXPECT_EQ(drop.dropLink, QStringLiteral("Export")); // a link is removed, not its table
    // No SQL comes back, so running the statement list alone would remove nothing; the caller has
    // to act on dropLink.
    EXPECT_TRUE(drop.statements.isEmpty());
    // The path stands in single quotes here and in double quotes in the table of the first test;
    // both forms are accepted.
    const Translation in =
        translate(QStringLiteral("Insert into Tid in '/data/VOLUME.MDB' Values (?, '')"),
                  context(dbFailOnError));
    EXPECT_EQ(in.externalFile, QStringLiteral("/data/VOLUME.MDB"));
    // The rewritten INSERT names its table as "vm_in"."Tid", so the file must be attached under
    // exactly this alias before the statement can run.
    EXPECT_EQ(in.externalAlias, QStringLiteral("vm_in"));
}

TEST(SqlText, StatementsTheLayerCannotRunGiveTheEngineErrors)
{
    // Several rows sit just beside an accepted form: one trailing ";" is dropped but a second
    // statement is refused, Text(60) is a field but Text(0) is not, and NOT needs its NULL. Blank
    // text is a syntax error, not an empty list of statements.
    const QList<QPair<const char *, int>> cases = {
        {"DELETE FROM TLink; DELETE FROM TLink", err::ExtraCharacters},
        {"CREATE TABLE x (a WHATEVER)", err::FieldDefinition},
        {"CREATE TABLE x (a Text(0))", err::FieldDefinition},
        {"CREATE TABLE x (a LONG NOT)", err::FieldDefinition},
        {"ALTER TABLE t FROB", err::AlterSyntax},
        {"CREATE INDEX i ON t", err::SyntaxError},
        {"SELECT 'open", err::SyntaxError},
        {"   ", err::SyntaxError},
    };
    for (const auto &[sql, error] : cases)
        EXPECT_EQ(errorOf(QString::fromUtf8(sql)), error) << sql;
}

TEST(SqlText, DeclaredTypesGiveTheFieldKinds)
{
    // The Jet words the program writes, and the declared types the layer writes for them.
    const QList<std::tuple<const char *, int, int>> cases = {
        {"Text(16)", dbText, 16},
        {"TEXT(60)", dbText, 60},
        {"VARCHAR", dbText, 255},
        {"MEMO", dbMemo, 0},
        {"TEXT", dbMemo, 0},
        {"LONG", dbLong, 0},
        {"integer", dbLong, 0},
        {"SHORT", dbInteger, 0},
        {"SMALLINT", dbInteger, 0},
        {"BYTE", dbByte, 0},
        {"TINYINT", dbByte, 0},
        {"DATE", dbDate, 0},
        {"DATETIME", dbDate, 0},
        {"BIT", dbBoolean, 0},
        {"BOOLEAN", dbBoolean, 0},
        {"LONGBINARY", dbLongBinary, 0},
        {"BLOB", dbLongBinary, 0},
        {"DOUBLE", dbDouble, 0},
        {"CURRENCY", dbCurrency, 0},
        {"WHATEVER", 0, 0},
        {"", 0, 0},
    };
    // The width decides what TEXT means: TEXT(60) is dbText of size 60, while bare TEXT is dbMemo,
    // which lets a MEMO column declared as TEXT read back as a memo. VARCHAR without a width is
    // still dbText, with size 255.
    for (const auto &[decl, type, size] : cases) {
        // An unknown or empty word gives type 0 and size 0 and raises nothing, unlike the same
        // unknown word inside a CREATE TABLE, which is a field definition error.
        const FieldKind k = fieldKindFromDecl(QString::fromUtf8(decl));
        EXPECT_EQ(k.type, type) << decl;
        EXPECT_EQ(k.size, size) << decl;
    }
}

} // namespace
