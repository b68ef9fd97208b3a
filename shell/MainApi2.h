// MainApi2 procedures of the shell: the regional date format and the list of archives.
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

// With Modo "I", loads the list of archives (MainDb::ElencoPathArchivi, ElencoDescrArchivi) from
// the slots DbPath<nnn> and DbDesc<nnn> of section Database, "*" for a missing value; when no
// slot is in use, registers the default archive in slot 1 (description "DEFAULT", the default
// data folder, keyword option "1"). Any other Modo does nothing.
// (The commands that create, find, set and remove archives come with the settings form.)
void CaricaElencoDatabase(const QString &Modo);

} // namespace MainApi2
