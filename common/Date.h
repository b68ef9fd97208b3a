// Dates: the regional short-date format (MainApi2) and the stored date form yyyymmdd with its
// conversions (Generiche).
#pragma once

#include <QString>

namespace MainApi2
{

// The input mask of date boxes ("##/##/####": a "#" for every digit) and the format picture of
// typed dates ("DD/MM/YYYY"), both with two-digit day and month and a four-digit year in the
// regional order and with the regional separators. Set once at start-up by LeggiFormatoData.
extern QString MascheraData;
extern QString FormatoData;

// Reads the regional short-date format: the value sShortDate of HKEY_CURRENT_USER\Control
// Panel\International when present, else the system locale's short format. A format with month
// or day names, one that lacks day, month or year, or a value of 30 characters or more gives
// "##-##-####" and "dd-mm-yyyy" (letters compare without regard to case).
void LeggiFormatoData();

// The same rules for a given Windows-style date picture (what LeggiFormatoData applies to the
// format it reads); an empty or blank picture gives the fallback.
void ImpostaFormatoData(const QString &picture);

} // namespace MainApi2

namespace Generiche
{

// Dates are stored as the text yyyymmdd, "00000000" for none.

// The SQLite expression that shows the yyyymmdd column `Campo` as day, month and year joined by
// "/" in the order of the regional format (MainApi2::FormatoData), followed by a blank and
// `Alias` (e.g. "AS [Mdtdocumento]").
QString EspressioneDataSql(const QString &Campo, const QString &Alias);
// Day, separator, month, separator, year of a stored date (always in this order).
QString FormattaData(const QString &Data, const QString &Separatore);
// The stored form of a date typed in the regional format (MainApi2::FormatoData); "00000000"
// for an empty box, a text that is no valid date (29/02 of a year that is not a leap year
// included) or a year that has not four digits.
QString DataAAAAMMGG(const QString &Data);

} // namespace Generiche
