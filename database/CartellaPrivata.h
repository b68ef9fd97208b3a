// The running program's own folder inside the work folder: "<work folder>/run-<pid>-<random>".
// It holds the work database APPO.MDB and the read-only temporary copies ("$$$$*"), so two
// programs that share a work folder never open, overwrite or delete each other's files.
//
// The folder carries a lock file ("lock") held with an open-file-description lock for as long as
// the folder is in use; the lock goes with the process. When a folder is made, the folders of
// programs that are gone (a lock file that nobody holds) are removed; a folder whose lock is held,
// or that has no lock file yet, is never touched.
#pragma once

#include <QString>

namespace MainDb
{

// The private folder in the current work folder (MainDb::CartellaAppo), made on first use; a
// change of the work folder gives a new folder there (the old one is removed). No final "/".
// Raises std::runtime_error when the folder cannot be made.
QString CartellaPrivata();

// On a server archive APPO.MDB is a link to this program's work schema on the server: removing a
// folder (this program's or a dead one's) drops that schema first.

// Removes the private folder with everything in it and gives its lock back; the next
// CartellaPrivata() makes a new one. Nothing when there is none.
void RimuoviCartellaPrivata();

// Removes the folders "run-*" of `cartellaAppo` whose lock file exists and is held by nobody.
// Gives how many were removed.
int PulisciCartelleAbbandonate(const QString &cartellaAppo);

} // namespace MainDb
