// Master: the CD-mastering services the main window starts. The CD-mastering issue builds them;
// until then the stand-ins in MasterSegnaposto.cpp do nothing.
#pragma once

namespace Master
{

// Runs the outside mastering wizard and, by its answer, prepares the burn.
void AvviaWizardMasterizzazione();
// Adds the selected documents of the active list to the pre-mastering list.
void AggiungiDaMasterizzare();
// Clears the burnt flag of every document and closes the mastering phase.
void AnnullaFlagMasterizzati();
// Deletes, after confirmation, every burnt document and closes the mastering phase.
void EliminaMasterizzati();

} // namespace Master
