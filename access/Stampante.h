// Generiche procedures of document access: what the program's printer failed at, and the way on
// (the print dialog, where another printer or a PDF file is chosen).
#pragma once

#include <QString>

class QPrinter;

namespace Generiche
{

// True when `stampante` names where it prints: a printer, or a file. A job begun on a PDF printer
// without a file would leave the printer unusable for the rest of the session, so nothing is
// begun on a printer this answers false for.
bool StampanteScelta(const QPrinter &stampante);

// Why `stampante` did not print, in the program's language: no printer is set up, or printing
// on the printer (or into the file) it names failed.
QString StampanteMancata(const QPrinter &stampante);

// Tells why the program's printer did not print and offers the print dialog, where a printer or
// printing to a PDF file is chosen. True when the user chose there: the caller prints again.
// False when the user declined or cancelled (nothing more is said).
bool OffriStampante();

} // namespace Generiche
