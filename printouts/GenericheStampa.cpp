// The printer font of text printouts.
#include "printouts/Generiche.h"

#include <QFont>
#include <QFontDatabase>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

namespace Generiche
{

void ImpostaStampante(QPainter &Stampante, bool Compresso, std::optional<bool> Cerchio)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(Compresso ? 5.5 : 8.5);
    Stampante.setFont(font);
    if (Cerchio && Stampante.device()) {
        // One twip in the device's units, at least one device pixel so the mark exists.
        const double twip = std::max(1.0, Stampante.device()->logicalDpiX() / 1440.0);
        Stampante.save();
        Stampante.setPen(QPen(Qt::black));
        Stampante.setBrush(Qt::black);
        Stampante.drawEllipse(QPointF(twip, twip), twip, twip);
        Stampante.restore();
    }
}

} // namespace Generiche
