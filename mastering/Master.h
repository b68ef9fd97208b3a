// Master: the CD-mastering services the main window starts. The mastering run is not built yet:
// its stand-in is in MasteringSegnaposto.cpp and its menu entry is disabled.
#pragma once

namespace Master
{

// Runs the outside mastering wizard and, by its answer, prepares the burn.
void AvviaWizardMasterizzazione();
// Adds the documents under the selected node of the active result tree to the pre-mastering
// list EXPORT (each once); linked copies are refused and listed in "Premasterizzati" of the
// private temporary folder, offered afterwards; burnt documents leave the list at the end. With
// a mastering phase open nothing is added (809).
void AggiungiDaMasterizzare();
// After confirmation, clears the burnt flag of every document and closes the mastering phase.
void AnnullaFlagMasterizzati();
// Deletes, after confirmation, every burnt document with every row the single-document delete
// removes (their linked copies too, after a second question) in one transaction, then their
// full-text entries, and closes the mastering phase.
void EliminaMasterizzati();

} // namespace Master
