// The schema of the archive's databases as code: the tables, fields, widths and indexes of
// velmora32.mdb, Service.mdb, thumb32.mdb, the work database APPO.MDB and the volume catalogue
// VOLUME.MDB, the rows each empty template holds, and the statements of the schema upgrade.
//
// The templates (vuoto32.mdb, svuoto.mdb, Thumb32.mdb, APPOTMP32.MDB, CDEMPTY.MDB) are written into
// the program folder at build time by tools/mktemplates from this code; the program copies them
// as it always did. vuoto32.mdb holds the thirteen tables of an archive but not the seven that the
// upgrade adds (TLink, TfullText, Protocolli, Dati_Aggiuntivi, Progressivi, Setup, TVersion), so an
// archive made from it gains them at its first opening.
//
// Choices made here:
// - widths: descriptions of folders, subfolders, authors and long type descriptions Text(40),
//   short type descriptions Text(20) (the printout types need 13), titles Text(50), paths, file
//   names, units, unit descriptions and shared folders Text(255), labels Text(64), bookmarks
//   Text(30), thumbnail descriptions Text(255);
// - paths, file names, units, shared folders and the yyyymmdd date texts compare exactly; every
//   other text column compares in the catalogue order (without regard to case);
// - Tdocumenti Index2 and Index3 end with dtcreazione, which every document has;
// - unique indexes: every PrimaryKey, the names of folders, authors and short type descriptions,
//   a subfolder's name within its folder, a unit's (provenance, unit, label), folder paths, words;
//   bookm's PrimaryKey is (coddocumento, bookm); Tcollegamenti also has Index1 on coddocumento so
//   that a document's links are found without reading the whole table;
// - the template's rows: the folder "0" of kind "F" and the author 0, both "DEFAULT"; the document
//   type 0 "DEFAULT" (so documents without a type still join their type in the lists); the counter
//   T at 999, so new document types get codes of 1000 or more;
// - Service.mdb's EXPORT keys coddocumento (a document waits once); the volume catalogue has the
//   archive's column types and no unique index but Tdocumenti's, so it accepts every row copied.
#pragma once

#include "platform/db/Dao.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Schema
{

// The templates' file names in the program folder.
inline constexpr const char *kArchiveTemplate = "vuoto32.mdb";
inline constexpr const char *kServiceTemplate = "svuoto.mdb";
inline constexpr const char *kThumbnailTemplate = "Thumb32.mdb";
inline constexpr const char *kWorkTemplate = "APPOTMP32.MDB";
inline constexpr const char *kVolumeTemplate = "CDEMPTY.MDB";

// The five template file names.
QStringList templateNames();

// Each template's content, made in an empty open database (throws db::Error).
void createArchiveTemplate(db::Database &d);   // vuoto32.mdb: 13 tables and their rows
void createServiceTemplate(db::Database &d);   // svuoto.mdb: EXPORT
void createThumbnailTemplate(db::Database &d); // Thumb32.mdb: Immagini
void createWorkTemplate(db::Database &d);      // APPOTMP32.MDB: no table
void createVolumeTemplate(db::Database &d);    // CDEMPTY.MDB: the volume catalogue

// Writes every template into `folder`, replacing files of the same names (throws db::Error).
void writeTemplates(const QString &folder);

// --- The schema upgrade ---

// One statement of the upgrade list, in the order it runs.
struct UpgradeStatement {
    QString sql;   // as the database layer runs it
    QString table; // the table it makes or indexes
    bool creates;  // one of the twenty CREATE statements (counted by the upgrade)
};

// The twenty CREATE statements, then the insert of the engine's version into TVersion
// (statement 21, with one parameter: upgradeVersionValue()).
const QList<UpgradeStatement> &upgradeStatements();
QString upgradeVersionValue();

// The seven tables the upgrade adds, in the order of their statements.
QStringList upgradeTables();
// Runs the CREATE statements of one of them (the table and its indexes); the first failure
// throws.
void createUpgradeTable(db::Database &d, const QString &table);

// Whether the database has a table, or a table with an index of that name (names compare
// without regard to case).
bool tableExists(db::Database &d, const QString &table);
bool indexExists(db::Database &d, const QString &table, const QString &index);

} // namespace Schema
