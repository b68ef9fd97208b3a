// The maintenance commands of the archive that the Utility menu starts. Each takes the archive out
// of shared use for its run and, on every way out, closes it and opens it shared again. Each is
// refused first, naming them, while windows of the user's work are open (ArchivioLiberabile); its
// questions then come before any transaction.
#pragma once

#include <QString>

#include <functional>

namespace MainDb
{

// Aligns every code counter (C, T, A, D, S, F, P, V) with the highest code in use, each letter
// in a transaction of its own; no code is used up by looking. False when the archive could not
// be held or a letter failed (after a message).
bool AllineaProgressivi();
// Deletes the storage units that no document uses, in one transaction.
void EliminaDeviceVuoti();
// Progress of the dictionary rebuild, told as the batch runs tell theirs: mode "V" after every
// document (false stops the rebuild before the next one), then "S" once, for the closing tally;
// with the documents written and skipped so far and how many there are.
using AvanzamentoRicostruzione =
    std::function<bool(const QString &modo, int scritti, int scartati, int totale)>;
// Rebuilds the keyword links of every document (title, file name, catalogue names with
// Generiche::IndicizzaChiavi, comment), one transaction a document. Words stay in Tparole.
void RicostruisciDizionario(const AvanzamentoRicostruzione &avanzamento = {});
// Compacts velmora32.mdb (and thumb32.mdb when linked). Refused while document windows are open.
// False on refusal or failure; the archive is then as it was.
bool CompattaDatabase();
// Empties the full-text index and its bookkeeping TfullText together.
void AzzeraIndiceFullText();

// Compacts one database file that nobody else has open: held exclusively for the whole run, copied
// into CmpDb32.mdb (Thumbtmp.mdb for thumb32.mdb) beside it, the copy checked (soundness and every
// table's rows), synced, and put in place by an atomic rename. A target left by an earlier run is
// removed first. Raises db::Error; on any failure the file is as it was.
void CompattaFile(const QString &file);
// How the compacted copy takes the file's place (tests make it fail): std::rename when not set.
using Rinomina = std::function<bool(const QString &da, const QString &a)>;
void ImpostaRinomina(Rinomina rinomina);

} // namespace MainDb
