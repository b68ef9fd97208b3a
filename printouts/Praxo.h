// Praxo procedures of the archived printouts: printing what the user looks at, printing a text
// printout page by page, and the helpers of the print-archive import.
#pragma once

#include <QString>

#include <cstdint>

class QIODevice;

namespace Praxo
{

// Prints what the active window shows: an image window's image, a text viewer's selection (as it
// is, without options) or its file (StampaFileTesto), else the current document through document
// access. Message 433 when there is nothing to print.
void StampaDocumentoAttivo();

// Prints a plain-text print file on the program's printer after the options dialog FrmOpzStampa
// (compressed or normal type, 66 or 72 rows). A page holds 65 (71) counted lines; the first form
// feed of a line starts a new page. The whole file is read and laid out before the printer is
// touched, so a file that cannot be read prints nothing; a printer failure aborts the job.
void StampaFileTesto(QString Percorso, const QString &Provenienza, const QString &TipoUnita);

// The print itself, on data already open: false after a message on failure, with no job left.
bool StampaTesto(QIODevice &Dati, bool Compresso, int LimitePagina);

// Reads a line from byte `Posizione` (1-based) in chunks of 512 bytes: the text before the next
// line feed (a carriage return stays), `Posizione` moved past the line feed; without one, the
// rest of the data, `Posizione` past the end. A read that fails before the data's end throws
// std::runtime_error.
QString LeggiRiga(QIODevice &NumeroFile, std::int64_t &Posizione);

// The text without a last carriage return.
QString TogliFineRiga(const QString &Testo);

} // namespace Praxo
