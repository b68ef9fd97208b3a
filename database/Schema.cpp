/*
 * Creates the databases' tables, indexes and starting rows by running SQL texts kept in the code.
 * One half fills empty databases: writeTemplates pairs a file name with the function that fills
 * it, builds the database under a temporary name and then swaps it in. The other half works from
 * one static list of upgrade statements, from which the table names and the statements of a single
 * table are both derived, so a change to that list reaches them together. Failures travel as
 * exceptions, and no transaction is opened here, so statements run before a failure are not undone
 * by this code.
 */
#include "database/Schema.h"

#include <QDir>
#include <QFile>

namespace Schema
{

namespace
{

// Runs the texts in list order and stops at the first one that throws, so a table has to stand
// before its indexes and its rows. A caller that gets the exception is left with a half-filled
// database to discard; writeTemplates meets it while the file still has its temporary name.
void run(db::Database &d, const QStringList &statements)
{
    for (const QString &s : statements)
        d.Execute(s, db::dbFailOnError);
}

// Tdocumenti's columns, in the order that the volume catalogue repeats.
const char *const kDocumentColumns =
    "coddocumento LONG NOT NULL, cdprop Text(16), tipoprop Text(1), sottocartella LONG, "
    "path Text(255) COLLATE BINARY, cdunita LONG, cdautore LONG, tipodocumento LONG, "
    "titolo Text(50), dtdocumento Text(8) COLLATE BINARY, dtcreazione Text(8) COLLATE BINARY, "
    "dtultlettura Text(8) COLLATE BINARY, pagina SHORT, provenienza Text(5), "
    "masterizzato Text(1)";

// The archive and the volume catalogue both take Tdocumenti from here, so a column added to the
// list reaches both. The tables they otherwise have in common are written out twice and must be
// changed in both places.
QString documentsTable()
{
    return QStringLiteral("CREATE TABLE Tdocumenti (%1, CONSTRAINT PrimaryKey PRIMARY KEY "
                          "(coddocumento))")
        .arg(QLatin1String(kDocumentColumns));
}

} // namespace

// The names are listed here and again beside their makers in writeTemplates; a new template has to
// be added to both.
QStringList templateNames()
{
    return {QLatin1String(kArchiveTemplate), QLatin1String(kServiceTemplate),
            QLatin1String(kThumbnailTemplate), QLatin1String(kWorkTemplate),
            QLatin1String(kVolumeTemplate)};
}

// Needs a database without these tables, since CREATE TABLE fails on a name already taken. Index
// names such as Index1 come back on several tables: they are unique within a table, not in the
// database.
void createArchiveTemplate(db::Database &d)
{
    // The unique indexes decide what an archive accepts. Tnomi's covers descrizione alone, so a
    // second 'DEFAULT' is refused even with another tipo; TSottoCartella's covers (descrizione,
    // tipo, cartella), so the same name may stand under cartella '1' and cartella '2'. In
    // TPathDocumenti the file name compares exactly, so 'Nota.txt' and 'nota.txt' in one place are
    // two entries. The starting rows come last, when the tables and indexes they must satisfy are
    // there.
    run(d,
        {
            documentsTable(),
            QStringLiteral("CREATE INDEX Index2 ON Tdocumenti (cdautore, dtcreazione)"),
            QStringLiteral("CREATE INDEX Index3 ON Tdocumenti (tipodocumento, dtcreazione)"),
            QStringLiteral("CREATE INDEX Index5 ON Tdocumenti (cdunita)"),
            QStringLiteral("CREATE INDEX Index6 ON Tdocumenti (sottocartella)"),

            QStringLiteral(
                "CREATE TABLE Tnomi (cdprop Text(16) NOT NULL, tipo Text(1) NOT NULL, "
                "descrizione Text(40), CONSTRAINT PrimaryKey PRIMARY KEY (cdprop, tipo))"),
            QStringLiteral("CREATE UNIQUE INDEX Index1 ON Tnomi (descrizione)"),

            QStringLiteral("CREATE TABLE TSottoCartella (tipo Text(1), cartella Text(16), "
                           "descrizione Text(40), scartella LONG NOT NULL, "
                           "CONSTRAINT PrimaryKey PRIMARY KEY (scartella))"),
            QStringLiteral("CREATE INDEX Index1 ON TSottoCartella (tipo, cartella, scartella)"),
            QStringLiteral(
                "CREATE UNIQUE INDEX Index2 ON TSottoCartella (descrizione, tipo, cartella)"),

            QStringLiteral("CREATE TABLE TAutori (cdautore LONG NOT NULL, descrizione Text(40), "
                           "CONSTRAINT PrimaryKey PRIMARY KEY (cdautore))"),
            QStringLiteral("CREATE UNIQUE INDEX Index1 ON TAutori (descrizione)"),

            QStringLiteral(
                "CREATE TABLE Ttipodoc (descrizione Text(40), tipodocumento LONG NOT NULL, "
                "applicazione Text(15), shdescrizione Text(20), "
                "CONSTRAINT PrimaryKey PRIMARY KEY (tipodocumento))"),
            QStringLiteral("CREATE UNIQUE INDEX Index1 ON Ttipodoc (shdescrizione)"),

            QStringLiteral(
                "CREATE TABLE Tdevice (cdunita LONG NOT NULL, unita Text(255) COLLATE BINARY, "
                "label Text(64), descrizione Text(255), tipo Text(2), provenienza Text(1), "
                "pathagg Text(255) COLLATE BINARY, "
                "CONSTRAINT PrimaryKey PRIMARY KEY (cdunita))"),
            QStringLiteral("CREATE UNIQUE INDEX Index1 ON Tdevice (provenienza, unita, label)"),

            QStringLiteral("CREATE TABLE Tpercorsi (cdpercorso LONG NOT NULL, "
                           "percorso Text(255) COLLATE BINARY, "
                           "CONSTRAINT PrimaryKey PRIMARY KEY (cdpercorso))"),
            QStringLiteral("CREATE UNIQUE INDEX Index1 ON Tpercorsi (percorso)"),

            QStringLiteral(
                "CREATE TABLE TPathDocumenti (cdunita LONG NOT NULL, cdpercorso LONG NOT NULL, "
                "nomefile Text(255) COLLATE BINARY NOT NULL, coddocumento LONG NOT NULL, "
                "CONSTRAINT PrimaryKey PRIMARY KEY (cdunita, cdpercorso, nomefile))"),
            QStringLiteral("CREATE INDEX Index1 ON TPathDocumenti (coddocumento)"),

            QStringLiteral("CREATE TABLE Tparole (codParola LONG NOT NULL, parola Text(20), "
                           "CONSTRAINT PrimaryKey PRIMARY KEY (codParola))"),
            QStringLiteral("CREATE UNIQUE INDEX Index1 ON Tparole (parola)"),

            QStringLiteral(
                "CREATE TABLE Tcollegamenti (codparola LONG NOT NULL, coddocumento LONG NOT NULL, "
                "CONSTRAINT PrimaryKey PRIMARY KEY (codparola, coddocumento))"),
            QStringLiteral("CREATE INDEX Index1 ON Tcollegamenti (coddocumento)"),

            QStringLiteral(
                "CREATE TABLE Tcommenti (coddocumento LONG NOT NULL, nriga SHORT NOT NULL, "
                "testo Text(60), CONSTRAINT PrimaryKey PRIMARY KEY (coddocumento, nriga))"),

            QStringLiteral("CREATE TABLE tprogressivi (tipo Text(1) NOT NULL, progressivo LONG, "
                           "CONSTRAINT PrimaryKey PRIMARY KEY (tipo))"),

            QStringLiteral("CREATE TABLE bookm (bookm Text(30), coddocumento LONG)"),
            QStringLiteral("CREATE UNIQUE INDEX PrimaryKey ON bookm (coddocumento, bookm)"),

            // The rows an archive starts with.
            QStringLiteral(
                "INSERT INTO Tnomi (cdprop, tipo, descrizione) VALUES ('0', 'F', 'DEFAULT')"),
            QStringLiteral("INSERT INTO TAutori (cdautore, descrizione) VALUES (0, 'DEFAULT')"),
            QStringLiteral(
                "INSERT INTO Ttipodoc (descrizione, tipodocumento, applicazione, shdescrizione) "
                "VALUES ('DEFAULT', 0, '               ', 'DEFAULT')"),
            QStringLiteral("INSERT INTO tprogressivi (tipo, progressivo) VALUES ('T', 999)"),
        });
}

// The key is the table's one column, so the table works as a set: inserting the same coddocumento
// again breaks the key instead of adding a second row.
void createServiceTemplate(db::Database &d)
{
    run(d, {QStringLiteral("CREATE TABLE EXPORT (coddocumento LONG NOT NULL, "
                           "CONSTRAINT PrimaryKey PRIMARY KEY (coddocumento))")});
}

// CODICE alone is required: a row with CODICE 5, a description and no IMMAGINE is accepted. The
// table's name matters to the opening of an archive, which leaves thumbnails off when Immagini
// cannot be reached.
void createThumbnailTemplate(db::Database &d)
{
    run(d, {QStringLiteral("CREATE TABLE Immagini (CODICE LONG NOT NULL, IMMAGINE LONGBINARY, "
                           "DESCRIZIONE Text(255), CONSTRAINT PrimaryKey PRIMARY KEY (CODICE))")});
}

// Still needed as a maker, so that writeTemplates creates this file in the same way as the others.
void createWorkTemplate(db::Database &)
{
    // The work database starts empty: its links and result tables are made at run time, and a
    // table already there with one of their names would make that fail.
}

// Columns do not all stand in the archive's order: Tnomi starts with descrizione here and with
// cdprop there, and the subfolder table differs too. Rows copied between the two must therefore
// name their columns, or values land in the wrong ones. Tid has neither key nor index, so nothing
// limits it to one row.
void createVolumeTemplate(db::Database &d)
{
    run(d,
        {
            QStringLiteral("CREATE TABLE Tid (des1 Text(255) COLLATE BINARY, des2 Text(255), "
                           "des3 Text(255), des4 Text(255), des5 Text(255))"),
            documentsTable(),
            QStringLiteral(
                "CREATE TABLE Tnomi (descrizione Text(40), cdprop Text(16), tipo Text(1))"),
            QStringLiteral("CREATE INDEX Index1 ON Tnomi (cdprop, tipo)"),
            QStringLiteral("CREATE TABLE TsottoCartella (Descrizione Text(40), Cartella Text(16), "
                           "Tipo Text(1), SCartella LONG)"),
            QStringLiteral("CREATE INDEX Index1 ON TsottoCartella (SCartella)"),
            QStringLiteral("CREATE TABLE TTipodoc (Descrizione Text(40), tipodocumento LONG, "
                           "applicazione Text(15), shdescrizione Text(20))"),
            QStringLiteral("CREATE INDEX Index1 ON TTipodoc (tipodocumento)"),
            QStringLiteral("CREATE TABLE Tautori (cdautore LONG, descrizione Text(40))"),
            QStringLiteral("CREATE INDEX Index1 ON Tautori (cdautore)"),
            QStringLiteral(
                "CREATE TABLE Tcommenti (coddocumento LONG, nriga SHORT, Testo Text(60))"),
            QStringLiteral("CREATE INDEX Index1 ON Tcommenti (coddocumento, nriga)"),
        });
}

// Templates are replaced one after another, not as a group: if the third fails, the first two are
// already new and the last two are still the old ones.
void writeTemplates(const QString &folder)
{
    QDir().mkpath(folder);
    using Maker = void (*)(db::Database &);
    // Each name must stand beside its own maker. The makers share one signature, so a swapped pair
    // would compile and put the wrong tables in a file.
    const QList<QPair<const char *, Maker>> makers = {
        {kArchiveTemplate, createArchiveTemplate},     {kServiceTemplate, createServiceTemplate},
        {kThumbnailTemplate, createThumbnailTemplate}, {kWorkTemplate, createWorkTemplate},
        {kVolumeTemplate, createVolumeTemplate},
    };
    for (const auto &[name, make] : makers) {
        // Made under a temporary name, then put in place whole.
        const QString target = QDir(folder).filePath(QLatin1String(name));
        // For example vuoto32.mdb.new, in the same folder as the target, so that the rename stays
        // within one file system.
        const QString temp = target + QStringLiteral(".new");
        // A run that broke off may have left this file, and its tables would make the CREATE
        // statements fail. Finding nothing to remove is the usual case, so the result is not
        // looked at.
        QFile::remove(temp);
        {
            db::Workspace ws = db::DBEngine::CreateWorkspace();
            db::Database d = ws.CreateDatabase(temp);
            make(d);
            // The database is closed before its workspace, and both before the rename, so that the
            // file is complete and no longer in use when its name changes. If the maker throws,
            // control leaves before the old template is touched.
            d.Close();
            ws.Close();
        }
        // QFile::rename does not overwrite an existing file, so the old template has to go first.
        // A removal that fails shows up as a failed rename, which raises the error.
        QFile::remove(target);
        if (!QFile::rename(temp, target))
            db::raise(db::err::DiskError);
    }
}

// Order carries meaning: a CREATE TABLE precedes its indexes, and the INSERT comes last, once
// TVersion exists. Positions are used too: at(6) is the CREATE TABLE of Protocolli, so a statement
// added before it shifts such callers. The list is built at the first call and lives until the
// program ends, so references into it stay valid.
const QList<UpgradeStatement> &upgradeStatements()
{
    // The statements as the program always ran them; the database layer translates their data
    // definition.
    static const QList<UpgradeStatement> list = {
        {QStringLiteral("CREATE TABLE TLink (cdpadre LONG NOT NULL, cdfiglio LONG NOT NULL) "),
         QStringLiteral("TLink"), true},
        {QStringLiteral("CREATE INDEX PrimaryKey ON TLink (cdpadre,cdfiglio) WITH PRIMARY "),
         QStringLiteral("TLink"), true},
        {QStringLiteral("CREATE INDEX Index1 ON TLink (cdfiglio) "), QStringLiteral("TLink"), true},
        {QStringLiteral("CREATE TABLE Tfulltext (codfulltext LONG NOT NULL, coddocumento LONG NOT "
                        "NULL, uusize LONG NOT NULL,uupdate DATE NOT NULL)"),
         QStringLiteral("TfullText"), true},
        {QStringLiteral("CREATE INDEX PrimaryKey  ON TFullText (coddocumento)  WITH PRIMARY"),
         QStringLiteral("TfullText"), true},
        {QStringLiteral("CREATE UNIQUE INDEX Index1 ON TFullText (codfulltext) "),
         QStringLiteral("TfullText"), true},
        {QStringLiteral("CREATE TABLE Protocolli (Protocollo LONG NOT NULL, Anno integer NOT NULL, "
                        "Coddocumento LONG NOT NULL, Serie Text(1))"),
         QStringLiteral("Protocolli"), true},
        {QStringLiteral("CREATE INDEX PrimaryKey ON Protocolli(Coddocumento) WITH PRIMARY "),
         QStringLiteral("Protocolli"), true},
        {QStringLiteral("CREATE INDEX Index1 ON Protocolli(Protocollo,Serie,Anno) "),
         QStringLiteral("Protocolli"), true},
        {QStringLiteral("CREATE TABLE Dati_Aggiuntivi (Coddocumento LONG NOT NULL, Data_Emissione "
                        "Text(8) NOT NULL, Data_ricezione Text(8) NOT NULL, Mittente Text(30) NOT "
                        "NULL, Destinatario Text(30) NOT NULL,Nota Text(250) NOT "
                        "NULL,Numero_Documento Text(10) NOT NULL, Ubicazione_Documento Text(50))"),
         QStringLiteral("Dati_Aggiuntivi"), true},
        {QStringLiteral("CREATE INDEX PrimaryKey ON Dati_Aggiuntivi (coddocumento) WITH PRIMARY "),
         QStringLiteral("Dati_Aggiuntivi"), true},
        {QStringLiteral("CREATE INDEX Index1 ON Dati_Aggiuntivi (Data_Emissione) "),
         QStringLiteral("Dati_Aggiuntivi"), true},
        {QStringLiteral("CREATE INDEX Index2 ON Dati_Aggiuntivi (Data_Ricezione) "),
         QStringLiteral("Dati_Aggiuntivi"), true},
        {QStringLiteral("CREATE INDEX Index3 ON Dati_Aggiuntivi (Mittente) "),
         QStringLiteral("Dati_Aggiuntivi"), true},
        {QStringLiteral("CREATE INDEX Index4 ON Dati_Aggiuntivi (Destinatario) "),
         QStringLiteral("Dati_Aggiuntivi"), true},
        {QStringLiteral("CREATE INDEX Index5 ON Dati_Aggiuntivi (Numero_Documento) "),
         QStringLiteral("Dati_Aggiuntivi"), true},
        {QStringLiteral("CREATE TABLE Progressivi (Protocollo LONG NOT NULL,Anno INTEGER NOT NULL, "
                        "SottoCartella LONG NOT NULL, TipoCartella Text(1) NOT NULL, Serie Text(1) "
                        "NOT NULL, Cartella Text(16) NOT NULL) "),
         QStringLiteral("Progressivi"), true},
        {QStringLiteral(
             "CREATE INDEX PrimaryKey ON Progressivi "
             "(anno,tipocartella,cartella,sottocartella,serie,protocollo) WITH PRIMARY "),
         QStringLiteral("Progressivi"), true},
        {QStringLiteral("CREATE TABLE Setup (Tpa integer, AttivaProtocollo integer, AutoProtocollo "
                        "integer,SiKey integer)"),
         QStringLiteral("Setup"), true},
        {QStringLiteral("CREATE TABLE TVersion(numver Text(10) NOT NULL)"),
         QStringLiteral("TVersion"), true},
        // The engine's version is bound as a parameter, never pasted into the text.
        {QStringLiteral("INSERT INTO  TVersion values (?)"), QStringLiteral("TVersion"), false},
    };
    return list;
}

// Returns the engine's text uncut, although numver is Text(10): compare a stored row with the
// first ten characters only.
QString upgradeVersionValue()
{
    return db::DBEngine::Version();
}

// Keeps the first appearance of each name, so the 21 statements give seven tables: TLink comes
// from the first statement and its two indexes add nothing.
QStringList upgradeTables()
{
    QStringList tables;
    // This test is case-sensitive, so all statements of a table must spell the `table` field
    // alike. The SQL says Tfulltext and TFullText, but the field says TfullText each time; another
    // spelling would list the table twice.
    for (const UpgradeStatement &s : upgradeStatements())
        if (!tables.contains(s.table))
            tables << s.table;
    return tables;
}

// Meant for a table that is wholly missing: its CREATE TABLE runs first and would fail on an
// existing one. Dati_Aggiuntivi takes seven statements, the table and six indexes. A name that is
// not in the list runs nothing and raises nothing.
void createUpgradeTable(db::Database &d, const QString &table)
{
    // Testing `creates` leaves out the INSERT, which needs a parameter, so TVersion is made here
    // without a row.
    for (const UpgradeStatement &s : upgradeStatements())
        if (s.creates && s.table.compare(table, Qt::CaseInsensitive) == 0)
            d.Execute(s.sql);
}

// Linked tables count as well, as in the work database, so true does not mean that the rows are
// stored in `d` itself.
bool tableExists(db::Database &d, const QString &table)
{
    return d.TableDefs().Exists(table);
}

// The table is part of the question because index names repeat: TLink and Protocolli both have an
// Index1.
bool indexExists(db::Database &d, const QString &table, const QString &index)
{
    const db::TableDefCollection defs = d.TableDefs();
    // The table is looked up only after Exists has found it, so a missing table answers false.
    return defs.Exists(table) && defs(table).HasIndex(index);
}

} // namespace Schema
