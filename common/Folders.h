// Where the program's folders are: the program folder (executables and read-only resources) and
// the data root, which holds what the program writes beside its archives.
#pragma once

#include <QString>

namespace common
{

// The program folder: $VELMORA_PROGRAM_DIR when set, else the executable's folder. No final "/".
QString programFolder();

// The data root: $VELMORA_DATA_HOME when set, else ~/.local/share/Velmora. No final "/".
QString dataHome();

// The default archive and work folder: the data root's "DATABASE" folder.
QString defaultDatabaseFolder();

// The user's private temporary folder, where reports and lists for the user are written: the
// data root's "tmp" folder, made when missing and kept readable by its owner alone (mode 0700).
// No final "/". Raises std::runtime_error when it cannot be made.
QString temporaryFolder();

} // namespace common
