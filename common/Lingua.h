// The program's language: the offset of its texts in the string table (MainApi::BaseLingua), and
// Qt's own texts (standard buttons, file and print dialogs) in the same language.
#pragma once

#include <QString>

namespace common
{

// The offset a first start takes when no language is stored, as an installer would choose it:
// Italian (0) when the desktop's language is Italian, English (5000) otherwise. The desktop's
// language is the one of the first set of LC_ALL, LC_MESSAGES and LANG ("it", "it_IT.UTF-8",
// "it_CH" ...).
int desktopLanguage();

// The offset stored in Opzioni\Lingua: its numeric value rounded, -1 (and a number out of range)
// meaning English; the desktop's language when nothing is stored.
int storedLanguage();

// Makes `offset` the program's language: MainApi::BaseLingua, and Qt's own texts in Italian
// for 0, in English for any other offset (those without texts of their own show the English
// ones).
void setLanguage(int offset);

} // namespace common
