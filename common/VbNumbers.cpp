/*
 * Reads numbers out of text and narrows them to fixed integer types. Val sends prefixed numbers to
 * the radix reader and gathers the characters of decimal ones for Qt to convert. The narrowing
 * conversions share one template, which rounds first and then checks the range, throwing Overflow
 * instead of wrapping. No state is kept between calls.
 */
#include "common/VbNumbers.h"

#include <cmath>
#include <limits>

namespace vb
{

namespace
{

bool skippable(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r');
}

double radixValue(const QString &text, int from, int radix)
{
    // "&H" and "&O" numbers are read as unsigned digits and then taken as 16-bit values when
    // they fit, as 32-bit values otherwise, like the classic reader does.
    unsigned long long v = 0;
    int digits = 0;
    for (int i = from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (skippable(c))
            continue;
        const int d =
            c.isDigit() ? c.digitValue()
            : (radix == 16 && c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F'))
                ? c.toUpper().unicode() - 'A' + 10
                : -1;
        if (d < 0 || d >= radix)
            break;
        v = v * radix + d;
        if (++digits > 16)
            break;
    }
    // The sign comes from the narrowest width that holds the digits: "&HFFFF" gives -1, "&H10000"
    // gives 65536 and "&HFFFFFFFF" gives -1 again.
    if (v <= 0xFFFF)
        return double(std::int16_t(std::uint16_t(v)));
    if (v <= 0xFFFFFFFFull)
        return double(std::int32_t(std::uint32_t(v)));
    return double(v);
}

} // namespace

double Val(const QString &text)
{
    int i = 0;
    const int n = text.size();
    while (i < n && skippable(text.at(i)))
        ++i;
    if (i + 1 < n && text.at(i) == QLatin1Char('&')) {
        const QChar k = text.at(i + 1).toUpper();
        if (k == QLatin1Char('H'))
            return radixValue(text, i + 2, 16);
        if (k == QLatin1Char('O'))
            return radixValue(text, i + 2, 8);
    }

    // Gather the number's characters without the blanks, then let the C library read them.
    QByteArray number;
    bool digits = false, dot = false, exponent = false;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (skippable(c))
            continue;
        // A sign is taken only at the start or right after the exponent mark. Anywhere else it
        // ends the number, so "5-3" gives 5.
        if ((c == QLatin1Char('+') || c == QLatin1Char('-')) &&
            (number.isEmpty() || number.endsWith('E'))) {
            number.append(char(c.unicode()));
        } else if (c.unicode() >= '0' && c.unicode() <= '9') {
            number.append(char(c.unicode()));
            digits = true;
        } else if (c == QLatin1Char('.') && !dot && !exponent) {
            number.append('.');
            dot = true;
        } else if ((c.toUpper() == QLatin1Char('E') || c.toUpper() == QLatin1Char('D')) && digits &&
                   !exponent) {
            number.append('E');
            exponent = true;
        } else {
            break;
        }
    }
    if (!digits)
        return 0;
    // A dangling exponent mark or sign reads as if it were not there.
    while (!number.isEmpty() &&
           (number.endsWith('E') || number.endsWith('+') || number.endsWith('-')))
        number.chop(1);
    return number.toDouble(); // always "." as the decimal point, whatever the locale
}

double RoundHalfEven(double value)
{
    const double down = std::floor(value);
    const double diff = value - down;
    if (diff < 0.5)
        return down;
    if (diff > 0.5)
        return down + 1;
    // Floor makes this hold below zero too: -2.5 has down -3, which is odd, so the result is -2.
    return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

namespace
{
template <typename T> T convert(double value)
{
    // NaN compares false with both bounds, so it would pass the range check below and reach the
    // cast.
    if (std::isnan(value))
        throw Overflow();
    const double r = RoundHalfEven(value);
    // The rounded value is what must fit: for CInt 32767.4 becomes 32767, while 32767.5 becomes
    // 32768 and throws.
    if (r < double(std::numeric_limits<T>::min()) || r > double(std::numeric_limits<T>::max()))
        throw Overflow();
    return T(r);
}
} // namespace

std::int16_t CInt(double value)
{
    return convert<std::int16_t>(value);
}
std::int32_t CLng(double value)
{
    return convert<std::int32_t>(value);
}
std::uint8_t CByte(double value)
{
    return convert<std::uint8_t>(value);
}

QString Str(long long value)
{
    return value < 0 ? QString::number(value) : QLatin1Char(' ') + QString::number(value);
}

} // namespace vb
