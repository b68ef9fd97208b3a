/*
 * Formats and parses the "Name(i)" object names of control array elements, with controlIndex
 * reading the index back through splitArrayName.
 */
#include "platform/ui/Controls.h"

namespace ui
{

QString arrayName(const QString &name, int index)
{
    return name + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

bool splitArrayName(const QString &objectName, QString *name, int *index)
{
    if (!objectName.endsWith(QLatin1Char(')')))
        return false;
    const qsizetype open = objectName.lastIndexOf(QLatin1Char('('));
    // Refuses both a missing parenthesis (-1) and an empty name such as "(8)".
    if (open <= 0)
        return false;
    const QString digits = objectName.mid(open + 1, objectName.size() - open - 2);
    // Nine digits at most keep the value within int; a minus sign fails too, so no element has
    // index -1.
    if (digits.isEmpty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
        return false;
    const int i = digits.toInt();
    if (name)
        *name = objectName.left(open);
    if (index)
        *index = i;
    return true;
}

int controlIndex(const QObject *control)
{
    int index = -1;
    return control && splitArrayName(control->objectName(), nullptr, &index) ? index : -1;
}

} // namespace ui
