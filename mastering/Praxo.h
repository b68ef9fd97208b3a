// Praxo procedures of CD volumes: choosing a volume catalogue, aligning the archive to it or
// importing it, and the pre-mastering list. The CD-mastering issue builds them; until then the
// stand-ins in MasteringSegnaposto.cpp do nothing.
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
// Removes the selected document or group of the result tree from the pre-mastering list.
void RimuoviDaMasterizzare();

} // namespace Praxo
