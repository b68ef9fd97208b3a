// How catalogue texts compare: without regard to case, accented letters included ("À" equals
// "à"), while accents stay significant ("a" and "à" are different names, as in the program's
// original engine). Accented letters sort beside their base letter: texts are ordered first by
// their letters without accents and case, then by their accents ("cote" < "côte" < "coted").
// File names and paths do not use this order: their columns compare exactly (BINARY).
//
// In SQL the order is the collation VMTEXT, which every text column made by the layer uses unless
// its definition names another; LIKE, UPPER and LOWER are replaced on every connection by
// versions that know accented letters the same way (LIKE ignores case only).
#pragma once

#include <QStringView>

struct sqlite3;

namespace db
{

// <0, 0 or >0 as `a` sorts before, equal to or after `b` in the catalogue order.
int compareText(QStringView a, QStringView b);

namespace detail
{
// Registers the collation and the functions on a connection.
void registerTextFunctions(sqlite3 *db);
// The collation on UTF-8 texts, as SQLite calls it.
int compareUtf8(const char *a, int na, const char *b, int nb);
} // namespace detail

} // namespace db
