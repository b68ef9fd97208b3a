#include "common/Date.h"

#include "common/StatoModuli.h"

#include "platform/registry/Registry.h"

#include <QLocale>

namespace MainApi2
{

QString MascheraData;
QString FormatoData;

namespace
{
const bool registrato = StatoModuli::registra([] {
    MascheraData.clear();
    FormatoData.clear();
});
} // namespace

namespace
{

const QString kInternational = QStringLiteral("Control Panel\\International");

// The regional value is read through a buffer of 30 bytes with its final NUL.
constexpr int kMaxPicture = 29;

void fallback()
{
    MascheraData = QStringLiteral("##-##-####");
    FormatoData = QStringLiteral("dd-mm-yyyy");
}

// The part of a date a picture letter stands for: D or G the day, M the month, Y or A the year;
// 0 for any other character.
char partOf(QChar c)
{
    switch (c.unicode()) {
    case 'D':
    case 'G':
        return 'D';
    case 'M':
        return 'M';
    case 'Y':
    case 'A':
        return 'Y';
    default:
        return 0;
    }
}

} // namespace

void ImpostaFormatoData(const QString &picture)
{
    MascheraData.clear();
    FormatoData.clear();
    const QString p = picture.trimmed().toUpper();
    if (p.isEmpty() || p.contains(QLatin1String("MMM")) || p.contains(QLatin1String("DDD"))) {
        fallback();
        return;
    }
    // Every run of one part's letters becomes that part at full width (DD, MM, YYYY), so the
    // mask always has room for any day, month and four-digit year; separators stay as they are.
    QString format;
    QString seen;
    for (int i = 0; i < p.size();) {
        const QChar c = p.at(i);
        const char part = partOf(c);
        if (part == 0) {
            if (c.unicode() >= 'A' && c.unicode() <= 'Z') {
                fallback(); // a letter that is no date part (an era, a time)
                return;
            }
            format += c;
            ++i;
            continue;
        }
        while (i < p.size() && partOf(p.at(i)) == part)
            ++i;
        if (seen.contains(QLatin1Char(part))) {
            fallback();
            return;
        }
        seen += QLatin1Char(part);
        format += part == 'D'   ? QStringLiteral("DD")
                  : part == 'M' ? QStringLiteral("MM")
                                : QStringLiteral("YYYY");
    }
    if (seen.size() != 3) {
        fallback();
        return;
    }
    FormatoData = format;
    for (const QChar c : format)
        MascheraData += (c.unicode() >= 'A' && c.unicode() <= 'Z') ? QLatin1Char('#') : c;
}

void LeggiFormatoData()
{
    QString picture;
    if (const auto stored = registry::readString(registry::Root::CurrentUser, kInternational,
                                                 QStringLiteral("sShortDate"))) {
        // The text before a NUL, and nothing when the value does not fit the buffer.
        QString value = *stored;
        const int nul = value.indexOf(QChar(0));
        if (nul >= 0)
            value.truncate(nul);
        if (value.size() <= kMaxPicture)
            picture = value;
    } else {
        // The system locale's short format is written with the same letters (d, M, y).
        picture = QLocale::system().dateFormat(QLocale::ShortFormat);
    }
    ImpostaFormatoData(picture);
}

} // namespace MainApi2
