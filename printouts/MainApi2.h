// MainApi2 procedures of the printout import: the run, its catalogue look-ups, the folder check
// and the end-of-run totals that other batch runs show as well.
#pragma once

#include <QString>

#include <cstdint>

namespace MainApi2
{

// Imports the print-archive data file at `percorso` as documents of provenance "PRAXO", in the
// subfolder "MELVARIS" of each record's folder, on the storage unit of the data file (as the last
// unit examination, MainApi::LeggiInfoUnita, left it). The data file is only read. The archive is
// held for this program alone during the run and opened for shared use again on every way out.
// True when something was written or skipped; false when the file is unusable, the archive
// cannot be held alone, the unit is refused, or no record was handled (message 294).
bool ImportaStampe(const QString &percorso);

// The description of document type `tipo`; false after message 169/696 when there is none.
bool CercaTipoDocumento(std::int32_t tipo, QString &descrizione);
// A new author (counter "A") in the caller's transaction; 0 on failure (messages 506, 697 when
// `mostraMessaggio`).
std::int32_t CreaAutore(const QString &nome, bool mostraMessaggio);
// The code of the subfolder "MELVARIS" of folder (`tipo`, `cartella`), created when missing; 0 on
// failure after message 250.
std::int32_t CercaSottoCartella(const QString &tipo, const QString &cartella);
// Checks a folder group's code and name against the archive's folders, asking with FrmTOpz and
// FrmInput where they disagree; may change all three. True when the group is to be imported. A
// folder it creates or renames is committed at once.
bool VerificaCartella(QString &codice, QString &descrizione, QString &tipo);
// Progress ("V": the progress window's bar, when it is shown) and totals (any other mode: a box
// with the written and skipped counts, only when something was skipped) of a batch run.
void StatoImportazione(const QString &modo, double scritti, double scartati, double totale);

} // namespace MainApi2

namespace Praxo
{

// Adds the sixteen document types of the printouts, each on its own; a type the archive refuses
// (it exists already) is left as it is.
void CreaTipiDocumentoStampe();
// The storage unit of the imported prints: the registered one after the question 798, or a new
// one (provenance "T"); 0 when refused or on failure. A new unit is committed at once.
std::int32_t CodiceUnitaStampe();
// Indexes the title, then the folder, author and type names, as keywords of the document.
bool IndicizzaDocumentoStampa(std::int32_t coddocumento, const QString &titolo,
                              const QString &cartella, const QString &autore, const QString &tipo);

} // namespace Praxo
