// Generiche: paths with control characters, which no road takes in. Kept apart from the other
// path helpers, with nothing but QtCore, so that the readers and writers of the mastering
// exchange files (and their fuzz target) use the same test.
#include "common/Percorsi.h"

#include <algorithm>

namespace Generiche
{

namespace
{

bool controllo(QChar c)
{
    const QChar::Category k = c.category();
    return k == QChar::Other_Control || k == QChar::Separator_Line ||
           k == QChar::Separator_Paragraph;
}

} // namespace

bool CaratteriDiControllo(const QString &Percorso)
{
    return std::any_of(Percorso.cbegin(), Percorso.cend(), controllo);
}

QString PercorsoVisibile(const QString &Percorso)
{
    QString visibile;
    visibile.reserve(Percorso.size());
    for (const QChar c : Percorso) {
        if (!controllo(c))
            visibile += c;
        else if (c.unicode() < 0x20)
            visibile += QChar(0x2400 + c.unicode());
        else if (c.unicode() == 0x7f)
            visibile += QChar(0x2421);
        else
            visibile += QStringLiteral("<U+%1>").arg(
                QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')));
    }
    return visibile;
}

} // namespace Generiche
