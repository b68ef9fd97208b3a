// The module variables of MainDb that the settings loader fills at start-up and every subsystem
// reads: the archive and work folders, the general options, the result-field model, the
// file-type table, the word separators and the list of archives. The archive's own procedures
// and its open databases are in database/MainDb.h.
//
// Arrays keep the numbering the program has always used: element 0 is unused and stays empty,
// so CampiTitolo[1] is field 1 and ElencoEstensioni[19] the text-file type.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace MainDb
{

// The current archive's data folder (setting Database\Master) and the work folder (Database\Appo).
extern QString CartellaDati;
extern QString CartellaAppo;

// --- General options (section Opzioni) ---
extern bool ProponiCartella;      // CartellaDir: propose the file's folder as archive folder
extern bool ProponiTitolo;        // FileTitolo: propose the file name as title
extern bool ProponiTipoDocumento; // EsteDoc: propose the extension as document type
extern bool UndoImmagine;         // UndoImmagine: keep an undo copy of an edited image
extern QString ModoCrittografia;  // Crittografa: "1" never, "2" on request, "3" always
extern QString ModoCompressione;  // Compatta: "1" never, "2" on request, "3" always
extern bool UsaWordPad;           // PraxoLanch
extern bool MostraListaDoc;       // ListaDoc: show the window of documents archived
extern bool MantieniDati;         // Mantieni: keep the previous intake's data

// --- Result-field model: fields 1 to 14, element 15 empty in every array ---
//
// Each field gives a caption, a SELECT expression with its column alias (empty for field 9,
// whose column every result query selects anyway), the result column a grid column binds to, an
// ORDER BY expression and a join. Expressions are SQLite. A field that shows a column of another
// table brings its own join in CampiJoin: a whole " LEFT JOIN <table> ON <condition> " clause to
// append after "FROM Tdocumenti" (once per field used), so documents without a subfolder, type or
// unit are kept. A reader appends the join and never adds the table to a FROM list or the
// condition to a WHERE clause. Dates show as text in the regional order and sort by their stored
// yyyymmdd column; the protocol sorts by year, series and number.
inline constexpr int NumeroCampi = 14;
extern std::array<QString, 16> CampiTitolo;
extern std::array<QString, 16> CampiSelect;
extern std::array<QString, 16> CampiDataField;
extern std::array<QString, 16> CampiOrdinamento;
extern std::array<QString, 16> CampiJoin;
extern std::array<std::int16_t, 16> CampiLarghezza; // twips

// The chosen fields: two-digit field numbers 01 to 14 joined by ",", no repeats. A stored setting
// of any other form is replaced by the default when it is loaded.
extern QString CampiGriglia; // grid columns, left to right (default "04,01,02,03,05,06")
extern QString CampiAlbero;  // tree levels, root first (default "01,02,03,05")
inline const QString CampiGrigliaPredefiniti = QStringLiteral("04,01,02,03,05,06");
inline const QString CampiAlberoPredefiniti = QStringLiteral("01,02,03,05");

// True when `campi` is made of two-digit field numbers 01 to 14 joined by ",", none repeated,
// at least one.
bool CampiRisultatoValidi(const QString &campi);

// --- File-type table: elements 1 to 19 fixed, 20 on the user's types (section Estensioni) ---
// Extensions are kept at exactly 3 characters and descriptions at exactly 20 (padded with blanks
// or cut), as the settings form shows them. Both lists have the same size, element 0 unused.
extern QStringList ElencoEstensioni;
extern QStringList ElencoDescrEstensioni;
inline constexpr int NumeroEstensioniFisse = 19;

// Stores a text as a fixed-length element: padded with blanks on the right or cut.
QString TestoFisso(const QString &testo, int lunghezza);

// --- Month lengths ---
// The number of days of month 1..12 of `anno` as two characters ("31", "29" for February of a
// leap year); the empty text for a month outside 1..12.
QString GiorniMese(int mese, int anno);

// The word separators of the keyword tokenizer, in their fixed order (34 characters).
extern QString SeparatoriRicerca;

// --- The list of archives (section Database, slots 1 to 999) ---
inline constexpr int NumeroSlotArchivi = 999;
// Elements 0 to 1000 exist; slots use 1 to 999. "*" marks a free slot once the list is loaded.
extern std::array<QString, 1001> ElencoPathArchivi;
extern std::array<QString, 1001> ElencoDescrArchivi;
// The current archive's slot, 0 when its folder is not in the list.
extern int IndiceDatabase;

} // namespace MainDb
