// MainApi procedures of document access: acting on a stored document and testing a file. The
// document-access issue builds them; until then AccediDocumento reaches no file.
#pragma once

#include <QString>

#include <cstdint>

namespace MainApi
{

// Acts on a stored document by the action letter: "W" view, "S" print, "V" open for editing,
// "A" preview, "C" locate only (the path in `Percorso`), "D" delete the file. A linked copy's
// code is replaced by its parent's. False when the document or its file cannot be reached.
bool AccediDocumento(std::int32_t &CodDocumento, const QString &Azione,
                     QString *Percorso = nullptr);

// Whether a file exists: 0 when it does, else the system's file error code (2 file not found,
// 3 path not found ...). With `Mostra` a warning is shown for a non-zero code.
int ControllaFile(const QString &Percorso, bool Mostra);

} // namespace MainApi
