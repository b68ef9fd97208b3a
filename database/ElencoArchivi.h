// MainApi2: the list of archives in the settings.
#pragma once

#include <QString>

namespace MainApi2
{

// With Modo "I", loads the list of archives (MainDb::ElencoPathArchivi, ElencoDescrArchivi) from
// the slots DbPath<nnn> and DbDesc<nnn> of section Database, "*" for a missing value; when no
// slot is in use, registers the default archive in slot 1 (description "DEFAULT", the default
// data folder, keyword option "1"). Any other Modo does nothing.
// (The commands that create, find, set and remove archives come with the settings form.)
void CaricaElencoDatabase(const QString &Modo);

} // namespace MainApi2
