// Generiche: the keyword tokenizer shared by the keyword index writer and the keyword search.
#pragma once

#include <QString>

namespace Generiche
{

// The keywords of a free text, in order, joined by ";": upper-cased, split at the separators of
// MainDb::SeparatoriRicerca, a double-quoted phrase kept as one keyword without its quotes, words
// shorter than LunghezzaMinima dropped, the final vowel of a word dropped in Italian
// (MainApi::BaseLingua 0), and keywords that end up empty dropped. The keyword index writer and
// the keyword search both use it unchanged.
QString EstraiTermini(const QString &Testo, int LunghezzaMinima);

} // namespace Generiche
