// The first start: a new user starts on an empty archive in the default archive folder, made from
// the program folder's templates as an installation delivers it.
#pragma once

namespace shell
{

// When the current archive is the default archive folder (the data root's DATABASE) and that
// folder holds no archive database yet, makes the folder and copies the templates into it
// (vuoto32.mdb as velmora32.mdb, svuoto.mdb as Service.mdb, Thumb32.mdb as thumb32.mdb; files
// already there are kept). The folder is registered in the list of archives when it is not, and
// becomes the current archive when none is set. True when the folder holds an archive database
// afterwards (also when it held one before); false when the current archive is elsewhere or the
// copy failed (the opening then tells the user).
bool PreparaArchivioPredefinito();

} // namespace shell
