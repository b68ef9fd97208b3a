// The language of Qt's own texts: the standard buttons of message boxes and dialogs ("Yes",
// "No", "Cancel"), the file, input, colour, font and print dialogs. Qt writes them in English;
// for another language it needs its own translation of that language (qtbase_<language>.qm in
// Qt's translations folder, from Debian's qt6-translations-l10n).
#pragma once

#include <QString>

namespace ui
{

// Puts Qt's own texts in `language` (a language code, "it", or a locale name, "it_IT"), in place
// of the language set before, and makes its locale Qt's default (the names of months, file types
// and sizes that Qt's dialogs show); dialogs made from now on speak it. English is Qt's own and
// needs no translation. False when Qt has no translation of the language: its texts are English
// then.
bool setQtLanguage(const QString &language);

// The language set last: "en" until another is set.
QString qtLanguage();

} // namespace ui
