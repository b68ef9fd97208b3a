// Generiche procedures of printing: the printer font of text printouts.
#pragma once

#include <optional>

class QPainter;

namespace Generiche
{

// Sets the printer font of text printouts on a painter that prints: the system's fixed-pitch font
// at 5.5 points when Compresso, 8.5 otherwise. When Cerchio is given, whatever its value, it also
// draws the page mark: a black dot of radius 1 twip centred 1 twip right of and below the
// printable area's top-left corner.
void ImpostaStampante(QPainter &Stampante, bool Compresso,
                      std::optional<bool> Cerchio = std::nullopt);

} // namespace Generiche
