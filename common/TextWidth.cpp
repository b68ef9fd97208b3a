/*
 * Steps through UTF-16 text by whole characters. Counting, cutting, splitting and padding rest on
 * one helper, so they agree on where a character ends.
 */
#include "common/TextWidth.h"

namespace common
{

namespace
{
// The position in UTF-16 units after `n` characters from `from`.
qsizetype advance(const QString &text, qsizetype from, int n)
{
    qsizetype i = from;
    // A surrogate pair is passed as 2 units; a lone half counts as one character of 1 unit.
    for (int c = 0; c < n && i < text.size(); ++c)
        i +=
            (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ? 2
                : 1;
    return i;
}
} // namespace

int charCount(const QString &text)
{
    int n = 0;
    for (qsizetype i = 0; i < text.size(); i = advance(text, i, 1))
        ++n;
    return n;
}

QString leftChars(const QString &text, int n)
{
    return text.left(advance(text, 0, n));
}

QStringList splitChars(const QString &text, int n)
{
    QStringList out;
    // With n at 0 the position would never move and the loop would not end.
    if (n <= 0)
        return out;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype next = advance(text, i, n);
        out << text.mid(i, next - i);
        i = next;
    }
    return out;
}

QString fitChars(const QString &text, int n)
{
    const QString cut = leftChars(text, n);
    return cut + QString(n - charCount(cut), QLatin1Char(' '));
}

} // namespace common
