// Praxo procedures of CD volumes: choosing a volume catalogue, aligning the archive to it or
// importing it, and the pre-mastering list. Choosing, aligning and importing are not built yet:
// their stand-ins are in MasteringSegnaposto.cpp and their menu entries are disabled.
#pragma once

#include <QString>

namespace Praxo
{

// Lets the user choose a volume catalogue (VOLUME.MDB); true with its folder in `Cartella`.
bool ScegliVolume(QString &Cartella);
// Re-points the documents of the volume in `Cartella` to its unit.
bool AllineaVolume(const QString &Cartella);
// Adds the documents of the volume in `Cartella` to the archive.
bool ImportaVolume(const QString &Cartella);
// Asks for the volumes of the volume list one by one and aligns the archive to each.
void LeggiVolumi();
// Removes the selected document, group or (after a question) the root of the active result tree
// from the pre-mastering list, and its node from the tree.
void RimuoviDaMasterizzare();

} // namespace Praxo
