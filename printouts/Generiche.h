// Generiche procedures of printing: the printer font of text printouts.
#pragma once

#include <optional>

class QPainter;

namespace Generiche
{

// Sets the printer font of text printouts on a painter that prints: Courier New (a fixed-pitch
// font where it is missing) at 5.5 points when Compresso, 8.5 otherwise. When Cerchio is given,
// whatever its value, it also draws a circle of radius 1 twip at the page's top left corner.
void ImpostaStampante(QPainter &Stampante, bool Compresso,
                      std::optional<bool> Cerchio = std::nullopt);

} // namespace Generiche
