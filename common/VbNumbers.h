// The number rules the program's settings and texts were written with: `Val` reads the leading
// number of a text, the conversions round a half to the even number and fail when the value does
// not fit, and a true flag is -1.
#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>

namespace vb
{

// The value of a true flag where a flag is kept as a number.
inline constexpr int True = -1;
inline constexpr int False = 0;

// Raised by a conversion whose value does not fit its type (the classic "Overflow", error 6).
class Overflow : public std::overflow_error
{
public:
    Overflow() : std::overflow_error("Overflow") {}
    static constexpr int Number = 6;
};

// The numeric value of the text's beginning: blanks, tabs and line feeds are skipped anywhere, an
// optional sign, digits with one "." (never the locale's separator), an exponent with E or D, or
// a "&H"/"&O" prefix for hexadecimal and octal. Reading stops at the first other character; a
// text that begins with no number gives 0.
double Val(const QString &text);

// Rounds to the nearest whole number, a half to the even one (2.5 gives 2, 3.5 gives 4).
double RoundHalfEven(double value);

// Converts with RoundHalfEven and raises Overflow when the result does not fit.
std::int16_t CInt(double value);  // -32768 .. 32767
std::int32_t CLng(double value);  // 32-bit signed
std::uint8_t CByte(double value); // 0 .. 255

// The decimal text of a number as Str writes it: a blank before a number that is not negative.
QString Str(long long value);

} // namespace vb
