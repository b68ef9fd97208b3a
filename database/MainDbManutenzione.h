// The maintenance commands of the archive that the Utility menu starts. Their own issue builds
// them beside the archive's services in database/ and takes this header along; until then the
// stand-ins in MainDbManutenzione.cpp do nothing.
#pragma once

namespace MainDb
{

// Raises each code counter to the highest code in use.
void AllineaProgressivi();
// Deletes the storage units that no document uses.
void EliminaDeviceVuoti();
// Rebuilds the keyword dictionary of every document.
void RicostruisciDizionario();
// Compacts the archive's databases.
void CompattaDatabase();
// Empties the full-text index.
void AzzeraIndiceFullText();

} // namespace MainDb
