// Praxo procedures of the archived printouts that the main window calls. The printouts issue
// builds them; until then the stand-in in PraxoSegnaposto.cpp prints nothing.
#pragma once

namespace Praxo
{

// Prints what the active window shows (an image, a text viewer's text) or else the current
// document; message 433 when there is nothing to print.
void StampaDocumentoAttivo();

} // namespace Praxo
