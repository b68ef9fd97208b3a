// Documents dragged from one window to another (the explorer's list, the result tree) carry their
// codes, as decimal numbers separated by blanks, under this format.
#pragma once

inline constexpr char MimeDocumenti[] = "application/x-velmora-documenti";
