// Praxo procedures of CD volumes: choosing a volume catalogue, aligning the archive to it or
// importing it, and the pre-mastering list.
#pragma once

#include <QString>

namespace ui
{
class CommonDialog;
}

namespace Praxo
{

// Lets the user choose a volume catalogue (VOLUME.MDB) in the main window's shared dialog: true
// with its folder, ending with "/", in `Cartella`; false on Cancel (silently) or a failure (its
// description shown).
bool ScegliVolume(ui::CommonDialog &Dialogo, QString &Cartella);
// Re-points the documents of the volume in `Cartella` (a closing "/" is removed, in the caller's
// variable too) to the volume's unit, after checking that the volume belongs to this archive and
// asking; the update is made whole, after the last question, and closes the mastering phase.
// True only when it was confirmed and committed. Reports its own failures.
bool AllineaVolume(QString &Cartella);
// Adds the documents of the volume in `Cartella` to the archive on the volume's unit, creating
// the folders, subfolders, authors and types it lacks and indexing their words; documents
// already archived at their place are passed over. Shows the totals; closes the mastering phase
// when it ran to its end (true), false after a failure (its message shown).
bool ImportaVolume(const QString &Cartella);
// True when the file `Percorso` is already archived at that place (its unit of provenance "A").
bool DocumentoPresente(const QString &Percorso);
// Asks for the volumes of the volume list one by one and aligns the archive to each, asking
// again for a volume the aligning refused; Cancel ends the reading.
void LeggiVolumi();
// Removes the selected document, group or (after a question) the root of the active result tree
// from the pre-mastering list, and its node from the tree.
void RimuoviDaMasterizzare();

} // namespace Praxo
