// Texts cut to a width count whole characters: a character outside the basic plane (an emoji, a
// rare ideograph) is one character, never split in two, so a text cut and stored reads back as
// it was written.
#pragma once

#include <QString>
#include <QStringList>

namespace common
{

// The number of characters of a text.
int charCount(const QString &text);
// The first `n` characters (all of them when the text is shorter).
QString leftChars(const QString &text, int n);
// The text in pieces of `n` characters, the last one shorter; none for an empty text.
QStringList splitChars(const QString &text, int n);
// The text cut or padded with blanks on the right to exactly `n` characters.
QString fitChars(const QString &text, int n);

} // namespace common
