// Generiche procedures of the catalogue: bookmarks and the catalogue pickers.
#pragma once

#include <QString>

#include <cstdint>

namespace Generiche
{

// Stores the bookmark `Testo` (as typed, at most 30 characters) for the current document. With no
// current document: message 418 and false. A bookmark that exists already: message 190 and false.
// Any other failure: false, nothing stored.
bool AggiungiSegnalibro(const QString &Testo);

// Open a catalogue list window (a new one) as a picker, modal, for the window that is active now:
// the list shows the rows whose column begins with the trimmed text (without regard to case; an
// empty text shows them all), sorted by that column. The picked row comes back through the
// calling window's Ritorno (RitornoScelta, common/FinestraElenco.h).
void ScegliTipoDocumento(const QString &Testo);
void ScegliAutore(const QString &Testo);
void ScegliCartella(const QString &Testo);
void ScegliDevice(const QString &Testo);
// The subfolder picker (the shared FrmSCartella): the folder named `Cartella` (when not blank)
// and the subfolders that begin with `SottoCartella` (when not blank); shown only when something
// qualifies.
void ScegliSottoCartella(const QString &Cartella, const QString &SottoCartella);

} // namespace Generiche
