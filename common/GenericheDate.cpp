// Dates: stored as the text yyyymmdd, shown and typed in the regional order.
#include "common/Date.h"

#include <QDate>
#include <QRegularExpression>

namespace Generiche
{

namespace
{

// The order of day ('D'), month ('M') and year ('Y') in the regional format picture.
QString partsOrder()
{
    QString order;
    const QString p = MainApi2::FormatoData.toUpper();
    for (const QChar c : p) {
        char part = 0;
        if (c == QLatin1Char('D') || c == QLatin1Char('G'))
            part = 'D';
        else if (c == QLatin1Char('M'))
            part = 'M';
        else if (c == QLatin1Char('Y') || c == QLatin1Char('A'))
            part = 'Y';
        if (part && !order.contains(QLatin1Char(part)))
            order += QLatin1Char(part);
    }
    return order.size() == 3 ? order : QStringLiteral("DMY");
}

} // namespace

QString EspressioneDataSql(const QString &Campo, const QString &Alias)
{
    // One piece for each part of the regional order, always two-digit day and month and the
    // four-digit year, joined by "/".
    QStringList pieces;
    for (const QChar part : partsOrder()) {
        if (part == QLatin1Char('D'))
            pieces << QStringLiteral("substr(%1,7,2)").arg(Campo);
        else if (part == QLatin1Char('M'))
            pieces << QStringLiteral("substr(%1,5,2)").arg(Campo);
        else
            pieces << QStringLiteral("substr(%1,1,4)").arg(Campo);
    }
    return pieces.join(QStringLiteral(" || '/' || ")) + QLatin1Char(' ') + Alias;
}

QString FormattaData(const QString &Data, const QString &Separatore)
{
    return Data.right(2) + Separatore + Data.mid(4, 2) + Separatore + Data.left(4);
}

QString DataAAAAMMGG(const QString &Data)
{
    static const QString none = QStringLiteral("00000000");
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    QStringList groups;
    for (auto it = digits.globalMatch(Data); it.hasNext();)
        groups << it.next().captured();
    if (groups.size() != 3)
        return none;
    // Nothing but digits and the format's own separators may stand in a typed date.
    for (const QChar c : Data) {
        if (c.isLetter() && !MainApi2::FormatoData.contains(c))
            return none;
    }
    const QString order = partsOrder();
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        const QString &g = groups.at(i);
        switch (order.at(i).unicode()) {
        case 'D':
            if (g.size() > 2)
                return none;
            day = g.toInt();
            break;
        case 'M':
            if (g.size() > 2)
                return none;
            month = g.toInt();
            break;
        default:
            if (g.size() != 4)
                return none;
            year = g.toInt();
            break;
        }
    }
    const QDate date(year, month, day);
    if (!date.isValid() || year < 1000)
        return none;
    return date.toString(QStringLiteral("yyyyMMdd"));
}

} // namespace Generiche
