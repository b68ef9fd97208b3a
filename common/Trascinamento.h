// What a drag of documents carries between windows: the documents' codes, separated by blanks,
// under this format. The explorer's folder tree takes such a drop from its own lists (a move) and
// from any other window (a link).
#pragma once

namespace Trascinamento
{

inline constexpr char MimeDocumenti[] = "application/x-velmora-documenti";

} // namespace Trascinamento
