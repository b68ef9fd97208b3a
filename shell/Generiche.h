// The shell's shared procedures and module variables of Generiche: the settings loader, dates,
// the mastering-phase log, the keyword tokenizer and the small utilities that every subsystem
// calls. Other subsystems keep their own Generiche procedures in their folders
// (access/Generiche.h ...).
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QListWidget;
class QPainter;
class QWidget;

namespace Generiche
{

// --- Module variables ---

// Options of section Opzioni, read by the settings loader.
extern bool Reindicizza;      // Reindex
extern bool AutoThumb;        // AutoThumb: a thumbnail for each archived image
extern std::uint8_t ThOffset; // gap between thumbnails in pixels (10 unless set to 0..255)
extern std::uint8_t DimThumb; // side of a thumbnail cell in pixels (100 unless set to 0..255)

// The current archive's option of also indexing folder, author and type names as keywords; false
// at start, set when an archive opens.
extern bool IndicizzaChiavi;
// How search results are shown: 1 tree, 2 grid (at start), 3 pre-mastering list, 4 burnt ones.
extern std::int16_t ModoRisultati;
// True while a mastering phase of the current archive is open (its MessMaster.Log holds a line).
extern bool FaseMasterizzazioneAperta;
// The full-text criterion of the last search; the result windows mark its hits.
extern QString CriterioFullText;
// The code of the document selected in the active list window, 0 when none.
extern std::int32_t CodDocumentoCorrente;
// The open archive's thumbnail table Immagini is reachable through the work database.
extern bool ThumbnailAttivi;
// How long an automation call to another program may stay busy before the busy notice, in ms.
extern int AttesaAutomazione;

// The recently opened documents, slots 0 to 10 (0 for an empty slot).
extern std::array<std::int32_t, 11> DocumentiRecenti;

// --- Settings ---

// The start-up settings loader: regional date format, language, result-field model, word
// separators, folders, file types, options, installation values, CD-volume options, list of
// archives, recent documents, the mastering-phase reminder and the current archive's slot. Every
// step after the fixed tables is guarded on its own: a failing one is skipped.
void CaricaImpostazioni();

// The CD-volume options in the settings key Master (DWORD values). VolumeSize is kept in bytes
// and handled in megabytes (rounded, a half to the even number). Reading leaves a missing value
// unchanged; saving stops silently at the first failure (VolumeSize * 1048576 beyond 32 bits).
void LeggiOpzioniVolumi(std::int32_t &CompressTarget, std::int32_t &RemoveOriginal,
                        std::int32_t &MakeVolumes, std::int32_t &VolumeSize,
                        std::int32_t &OverWriteOld, std::int32_t &OverWritePrompt,
                        std::int32_t &IgnoreOffLine);
void SalvaOpzioniVolumi(std::int32_t CompressTarget, std::int32_t RemoveOriginal,
                        std::int32_t MakeVolumes, std::int32_t VolumeSize,
                        std::int32_t OverWriteOld, std::int32_t OverWritePrompt,
                        std::int32_t IgnoreOffLine);

// --- Dates (stored as the text yyyymmdd, "00000000" for none) ---

// The SQLite expression that shows the yyyymmdd column `Campo` as day, month and year joined by
// "/" in the order of the regional format (MainApi2::FormatoData), followed by a blank and
// `Alias` (e.g. "AS [Mdtdocumento]").
QString EspressioneDataSql(const QString &Campo, const QString &Alias);
// Day, separator, month, separator, year of a stored date (always in this order).
QString FormattaData(const QString &Data, const QString &Separatore);
// The stored form of a date typed in the regional format (MainApi2::FormatoData); "00000000"
// for an empty box, a text that is no valid date (29/02 of a year that is not a leap year
// included) or a year that has not four digits.
QString DataAAAAMMGG(const QString &Data);

// --- Mastering-phase log: MessMaster.Log in the current archive's folder ---
// `Tipo` is "M" (any case); other kinds do nothing. Writing replaces the log through a temporary
// file and raises std::runtime_error when it cannot (no archive folder, no room, no right).

// Opens a phase: the log holds `Testo` (the export folder) as its one line.
void ScriviLogMaster(const QString &Testo, const QString &Tipo);
// Closes the phase: the log is left empty.
void AzzeraLogMaster(const QString &Tipo);
// Reads the log of the current archive (MainDb::CartellaDati) and sets FaseMasterizzazioneAperta
// from it: true when its first line is not empty. Gives that line (empty when there is none or
// no file). The archive-opening code calls it at every opening.
QString LeggiLogMaster(const QString &Tipo);
// LeggiLogMaster, and when a phase is open the reminder naming its folder (start-up).
void MostraLogMaster(const QString &Tipo);

// --- Keyword tokenizer ---

// The keywords of a free text, in order, joined by ";": upper-cased, split at the separators of
// MainDb::SeparatoriRicerca, a double-quoted phrase kept as one keyword without its quotes, words
// shorter than LunghezzaMinima dropped, the final vowel of a word dropped in Italian
// (MainApi::BaseLingua 0), and keywords that end up empty dropped. The keyword index writer and
// the keyword search both use it unchanged.
QString EstraiTermini(const QString &Testo, int LunghezzaMinima);

// --- Shared utilities ---

// The text before its first NUL; a text without NUL gives as many blanks as it has characters.
QString TogliNull(const QString &Testo);

// The password dialog of document protection as the access subsystem shows it: whether OK was
// chosen and the two boxes' texts.
struct RispostaPassword {
    bool Ok = false;
    QString Password;
    QString Verifica;
};
// Installs the function that shows the password dialog (the access subsystem does, once).
// Without one the question is answered as cancelled.
void ImpostaDialogoPassword(std::function<RispostaPassword()> mostra);
// Asks for a new password and its confirmation. An empty password, or one of blanks only, is
// refused and asked again, as are two different entries; Cancel gives false and leaves
// `Password` unchanged. The password goes nowhere but into `Password`.
bool ChiediPassword(QString &Password);

// True when the text is blank or holds an even number of double quotes; otherwise message 180
// and false. The second form reads the control's "text" property.
bool ControllaVirgolette(const QString &Testo);
bool ControllaVirgolette(const QWidget *Casella);

// The extension of a file name: the text after the last "." of its last component (after the
// last "/"), empty when it has none. An empty or blank name raises std::invalid_argument.
QString Estensione(const QString &NomeFile);
// A path written on Windows in this system's form: every "\" made "/", trimmed.
QString NormalizzaPercorso(const QString &Percorso);
// Splits a path at its last "/" and the last "." of its last component. Nome: the last component
// without extension; Estensione: the text after that "." (empty when none); Cartella: the
// component before the last "/" (empty when none); NomeCompleto: Nome "." Estensione (Nome alone
// without extension), trimmed; Directory: the path up to and including its last "/", "/" for a
// bare name. Every output is set from this path alone.
void DividiPercorso(const QString &Percorso, QString &Nome, QString &Estensione, QString &Cartella,
                    QString &Directory, QString &NomeCompleto);
// The text before its first ":"; a text without one raises std::invalid_argument.
QString PrimaDeiDuePunti(const QString &Testo);
// Removes `Prefisso` (a shared folder's path within its unit) from the start of `Percorso` and
// as many characters from `Directory`, then one leading "/" of each; an empty Directory becomes
// "/". False, with both unchanged, when Percorso does not begin with the prefix.
bool TogliPrefissoUnita(QString &Percorso, QString &Directory, const QString &Prefisso);
// False for the true flag -1, true for every other value.
bool Nega(long long Valore);
// The lock-retry question for the engine's errors 3186, 3197 and 3260: asks message 694 with the
// error number, Yes and No; true on Yes. Any other number: false, nothing asked.
bool RiprovaSeBloccato(int NumeroErrore);
// Splits a picker key "<kind character><text>;<name>;<number>": Tipo the first character, Nome
// the text between the first ";" (searched from the second character on) and the next one (at
// least one character between), Numero the number after it. False, with Nome and Numero
// unchanged, when either ";" is missing or the number does not fit 32 bits.
bool DividiChiave(const QString &Chiave, QString &Tipo, QString &Nome, std::int32_t &Numero);
// Asks every child control of the window to repaint.
void AggiornaControlli(QWidget *Finestra);
// Sets the printer font of text printouts on a painter that prints: Courier New (a fixed-pitch
// font where it is missing) at 5.5 points when Compresso, 8.5 otherwise. When Cerchio is given,
// whatever its value, it also draws a circle of radius 1 twip at the page's top left corner.
void ImpostaStampante(QPainter &Stampante, bool Compresso,
                      std::optional<bool> Cerchio = std::nullopt);
// The full path of a document's file: its storage unit's folder (Tdevice.unita), "/" and its
// stored path, both trimmed. False, with Percorso empty, when the document or its unit is not
// found. Seeks MainDb::RsDocumenti and MainDb::RsDevice on their current (primary) index;
// failures of the recordsets reach the caller.
bool PercorsoDocumento(std::int32_t CodDocumento, QString &Percorso);
// The text of a result code of the compression library (empty for success and unknown codes).
QString ErroreCompressione(int Codice);

// --- Procedures of other parts of the shell, with what their callers need now ---

// Recent documents in section MRU (values "0" to "10"). DocumentiRecenti holds the most recent
// first: "I" puts `CodDocumento` into slot 0, taking it out of the slot where it already stood
// (the others move up one slot; the oldest drops out when all eleven are taken); "L" loads the
// list, stopping at the first value that is missing or no number; "M" saves it; "V" adds to
// `Lista` the title of each listed document that still exists, in slot order, each row carrying
// its slot in Qt::UserRole. An operation stops at its first error, silently.
void GestisciMru(const QString &Operazione, std::int32_t CodDocumento,
                 QListWidget *Lista = nullptr);
// Views (prints) the document of slot `Indice` of the recent documents through document access
// (action "W" or "S"; a linked copy's slot then holds its parent's code), when Indice is 0 or
// more; then lets the engine release its read locks.
void VisualizzaDaHistory(int Indice);
void StampaDaHistory(int Indice);

// Stores the bookmark `Testo` (as typed, at most 30 characters) for the current document. With no
// current document: message 418 and false. A bookmark that exists already: message 190 and false.
// Any other failure: false, nothing stored.
bool AggiungiSegnalibro(const QString &Testo);

// --- Catalogue pickers ---
// Open a catalogue list window (a new one) as a picker, modal, for the window that is active now:
// the list shows the rows whose column begins with the trimmed text (without regard to case; an
// empty text shows them all), sorted by that column. The picked row comes back through the
// calling window's Ritorno.
void ScegliTipoDocumento(const QString &Testo);
void ScegliAutore(const QString &Testo);
void ScegliCartella(const QString &Testo);
void ScegliDevice(const QString &Testo);
// The subfolder picker (the shared FrmSCartella): the folder named `Cartella` (when not blank)
// and the subfolders that begin with `SottoCartella` (when not blank); shown only when something
// qualifies.
void ScegliSottoCartella(const QString &Cartella, const QString &SottoCartella);
// A condition "<colonna> begins with <testo>" for a picker's query: `Condizione` receives the
// text with a "?" for the value and `Parametri` the value, the pattern characters of the text
// escaped so that they match themselves. An empty (blank) text gives an empty condition.
void CondizioneIniziaCon(const QString &Colonna, const QString &Testo, QString &Condizione,
                         QVariantList &Parametri);
// The caption of the window's sort panel PnlDesOrdinamento.
void ImpostaDesOrdinamento(const QString &Testo, QWidget *Finestra);
// Makes the current row of the window's grid DbNominativi its one highlighted row; errors ignored.
void SelezionaRigaGriglia(QWidget *Finestra);

// Hides the main window's menu MnuMelvaris when the main window is loaded.
void NascondiMenuProduttore();

} // namespace Generiche
