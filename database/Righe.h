// Rows of the open archive read and written one at a time: a document, its storage unit, a
// folder, a subfolder, an author, a document type. Each look-up seeks the archive's table on the
// index named beside it and puts the table back on PrimaryKey, so the others always find it
// there; what it found comes back as a value, so no caller depends on where a table was left.
// Texts come as stored (padding and all; Null as an empty text), numbers Null as 0.
//
// The tables are those that MainDb::ApriDatabase opens; with no archive open every function
// raises db::Error like any database failure. Errors reach the caller.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace MainDb
{

// --- Documents (Tdocumenti, TPathDocumenti) ---

struct DatiDocumento {
    std::int32_t coddocumento = 0;
    QString cdprop;   // folder code
    QString tipoprop; // folder kind
    std::int32_t sottocartella = 0;
    QString path; // the file's path on its storage unit
    std::int32_t cdunita = 0;
    std::int32_t cdautore = 0;
    std::int32_t tipodocumento = 0;
    QString titolo;
    QString dtdocumento; // dates as yyyymmdd
    QString dtcreazione;
    QString dtultlettura;
    int pagina = 0;
    QString provenienza;
    QString masterizzato;
};

// The document's row (PrimaryKey); nothing when there is none.
std::optional<DatiDocumento> Documento(std::int32_t coddocumento);
// True when a document is filed in subfolder `scartella` (Index6).
bool DocumentiInSottoCartella(std::int32_t scartella);
// True when the document has its TPathDocumenti row (Index1).
bool HaPathDocumento(std::int32_t coddocumento);
// Points the document at another place: its Tdocumenti row takes `cdunita` and `path` (with
// `azzeraMasterizzato` also an empty mastering mark), its TPathDocumenti row `cdunita` and
// `cdpercorso`, and `nomefile` unless that is empty. False, nothing changed, when either row is
// missing. Runs in the caller's transaction; a failed write drops its pending edit and reaches the
// caller.
bool SpostaDocumento(std::int32_t coddocumento, std::int32_t cdunita, const QString &path,
                     std::int32_t cdpercorso, const QString &nomefile, bool azzeraMasterizzato);

// --- Storage units (Tdevice) ---

struct DatiUnita {
    std::int32_t cdunita = 0;
    QString unita; // its folder (mount point or network name)
    QString label;
    QString descrizione;
    QString tipo; // "FI", "CD", "RE", ...
    QString provenienza;
    QString pathagg; // the local folder a shared unit is also reached through
};

// The unit's row (PrimaryKey); nothing when there is none.
std::optional<DatiUnita> Unita(std::int32_t cdunita);
// The unit registered with that provenance, folder and label (Index1, exact); nothing when none.
std::optional<DatiUnita> UnitaRegistrata(const QString &provenienza, const QString &unita,
                                         const QString &label);
// Every unit, in the order of their codes.
QList<DatiUnita> ElencoUnita();

// The columns a unit's update writes: those given, the others as they are.
struct ModificheUnita {
    std::optional<QString> unita;
    std::optional<QString> label;
    std::optional<QString> tipo;
    std::optional<QString> pathagg;
};
// Writes `modifiche` into unit `cdunita`'s row (an optimistic edit of that row alone, so a change
// another program made to its other columns stays). False when there is no such row. A failed
// write drops its pending edit and reaches the caller.
bool AggiornaUnita(std::int32_t cdunita, const ModificheUnita &modifiche);

// --- Folders (Tnomi) and subfolders (TSottoCartella) ---

struct DatiCartella {
    QString cdprop;
    QString tipo;
    QString descrizione;
};

// The folder of that code and kind (PrimaryKey); nothing when none.
std::optional<DatiCartella> Cartella(const QString &cdprop, const QString &tipo);
// The folder of that name (Index1, the text as given); nothing when none.
std::optional<DatiCartella> CartellaPerNome(const QString &descrizione);

struct DatiSottoCartella {
    std::int32_t scartella = 0;
    QString tipo;     // its folder's kind
    QString cartella; // its folder's code
    QString descrizione;
};

// The subfolder of that code (PrimaryKey); nothing when none.
std::optional<DatiSottoCartella> SottoCartella(std::int32_t scartella);
// The code of the subfolder of that name in folder (`tipo`, `cartella`) (Index2, the texts as
// given); 0 when none.
std::int32_t CodiceSottoCartella(const QString &descrizione, const QString &tipo,
                                 const QString &cartella);

// --- Authors (TAutori) and document types (Ttipodoc) ---

// The author's name (PrimaryKey); nothing when none.
std::optional<QString> NomeAutore(std::int32_t cdautore);
// The code of the author of that name (Index1, the text as given); 0 when none.
std::int32_t CodiceAutore(const QString &descrizione);
// The document type's short description (PrimaryKey); nothing when none.
std::optional<QString> NomeTipoDocumento(std::int32_t tipodocumento);
// The code of the document type of that short description (Index1, the text as given); 0 when
// none.
std::int32_t CodiceTipoDocumento(const QString &shdescrizione);

} // namespace MainDb
