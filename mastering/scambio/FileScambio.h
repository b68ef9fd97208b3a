// The plain-text files the program exchanges with its mastering wizard and engine: passa.log (the
// wizard's answers), EXPORT.TXT (the burn list), volumes.log (the engine's volume list) and each
// volume's import.txt. Readers and writers only, over bytes, with no window and no database, so
// the program, the two outside programs and the fuzz targets share them.
//
// Reading rule of every value: one field of a comma-delimited line; leading blanks skipped; the
// field ends at a comma or at the end of the line; a field that begins with a double quote runs to
// the next double quote, and the quotes are dropped. Text is UTF-8, or Windows-1252 when it is not
// valid UTF-8; lines end with CR LF or LF.
//
// The writers refuse a value that holds a control character (a line break would make one record
// two): they then give an empty text, and the caller writes nothing.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace Master
{

// The file names, each with its one spelling. passa.log, EXPORT.TXT and Error.Txt live in the data
// root; volumes.log in the private temporary folder.
inline constexpr const char *kPassaLog = "passa.log";
inline constexpr const char *kExportTxt = "EXPORT.TXT";
inline constexpr const char *kErrorTxt = "Error.Txt";
inline constexpr const char *kVolumesLog = "volumes.log";
inline constexpr const char *kImportTxt = "import.txt";
inline constexpr const char *kVolumeMdb = "VOLUME.MDB";
// The engine's work folder in the data root, where it makes the volumes of images and discs.
inline constexpr const char *kCartellaLavoro = "masterizzazione";
// The engine's exit code when it was asked to end (SIGTERM, SIGINT, SIGHUP) and did.
inline constexpr int kMotoreAnnullato = 4;

// What the volumes are written as: folders in the destination, ISO 9660 images in the destination
// folder, or discs in the destination drive.
enum class Uscita { Cartelle, Immagini, Dischi };

// The text of a file's bytes (UTF-8, else Windows-1252).
QString Decodifica(const QByteArray &bytes);
// The lines of a text, CR LF or LF (a last line without its end counts).
QStringList Righe(const QString &testo);
// Every field of one line by the reading rule.
QStringList Campi(const QString &riga);
// The first field of one line.
QString PrimoCampo(const QString &riga);
// A field between double quotes when it would not read back whole otherwise.
QString CampoScritto(const QString &valore);

// --- passa.log ---

struct Passa {
    QString destinazione;   // the text before the first ";" of the first field
    bool modoValido = true; // false when the mode does not fit a 16-bit whole number
    int modo = 0;
    Uscita uscita = Uscita::Cartelle;
    qint64 dimensioneVolume = 0; // bytes; 0 when not given
};
// Reads the wizard's answers. The first field is "<destination>;<mode>": without ";" the
// destination is empty and the mode is read from the start of the field; the mode is the number at
// the start of the text after ";", halves to the even neighbour. The second field names the output
// ("cartelle", "immagini", "dischi"), the third the volume size in megabytes.
Passa LeggiPassa(const QByteArray &bytes);
// Empty when the destination holds a control character.
QByteArray ScriviPassa(const Passa &p);
QString NomeUscita(Uscita u);

// The two volume sizes the wizard offers, in bytes.
inline constexpr qint64 kMegabyte = 1024 * 1024;
inline constexpr qint64 kVolumeCd = 700 * kMegabyte;
inline constexpr qint64 kVolumeDvd = 4482 * kMegabyte; // 4.7 GB

// --- EXPORT.TXT ---

// A line holds the code, one blank and the document's full path. The path is the unit's prefix,
// the marker "/./" and the document's stored path inside its unit: the marker keeps the path valid
// to open and tells the engine where the stored path begins (it is the volume's path of the file).
inline constexpr const char *kMarcaPercorso = "/./";
struct RigaExport {
    std::int32_t codice = 0;
    QString percorso;            // the whole path, to read the file
    QString percorsoMemorizzato; // the stored path (no leading "/"); empty when the line has none
};
// The line of one document, without its CR LF; empty when the prefix or the path holds a control
// character.
QString RigaExportScritta(std::int32_t codice, const QString &prefisso, const QString &percorso);
// The lines of EXPORT.TXT; a line without a code or a path is passed over.
QList<RigaExport> LeggiExport(const QByteArray &bytes);

// --- volumes.log ---

struct ListaVolumi {
    double stato = 0;     // 0: the engine could not build its list
    bool completo = true; // false when the list is shorter than its line 2 announces or n is no
                          // 16-bit whole number
    int numero = 0;       // n
    QStringList cartelle; // the volume folders read, blanks and one closing "/" removed
};
ListaVolumi LeggiListaVolumi(const QByteArray &bytes);
// Empty when a folder holds a control character.
QByteArray ScriviVolumi(int stato, const QStringList &cartelle);

// --- import.txt ---

// The codes of a volume's document list: characters 1 to 10 after the line's leading blanks.
// Lines without a code, and a code listed again, are passed over.
QList<std::int32_t> LeggiCodiciImport(const QByteArray &bytes);
// One line: the code right-aligned in ten characters, then the path on the volume, CR LF; empty
// when the path holds a control character.
QByteArray RigaImport(std::int32_t codice, const QString &percorso);

} // namespace Master
