// Master: the CD-mastering services the main window starts.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

namespace Master
{

// The mastering run: with the archive held exclusively, runs the outside wizard WIZARD.EXE and, by
// its answers in passa.log, the burn list and the engine cdforge32.exe, then by the chosen mode
// the volume catalogues, the mastering phase or the reading back of the volumes; the archive is
// opened again for shared use on every way out.
void AvviaWizardMasterizzazione();
// Adds the documents under the selected node of the active result tree to the pre-mastering
// list EXPORT (each once); linked copies are refused and listed in "Premasterizzati" of the
// private temporary folder, offered afterwards; burnt documents leave the list at the end. With
// a mastering phase open nothing is added (809).
void AggiungiDaMasterizzare();
// What it does for each document of `codici`, in their order: adds it to EXPORT in a transaction
// of its own unless it is there already; a linked copy is not added and its trimmed title goes
// to `rifiutato` (when given). Throws what the database throws; the documents before stay added.
void AggiungiAllaLista(const QList<std::int32_t> &codici,
                       const std::function<void(const QString &titolo)> &rifiutato = {});
// After confirmation, clears the burnt flag of every document and closes the mastering phase.
void AnnullaFlagMasterizzati();
// Deletes, after confirmation, every burnt document with every row the single-document delete
// removes (their linked copies too, after a second question) in one transaction, then their
// full-text entries, and closes the mastering phase.
void EliminaMasterizzati();

} // namespace Master
