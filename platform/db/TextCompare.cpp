/*
 * Gives SQLite connections Unicode-aware text ordering and matching. A collation compares two
 * strings through an ASCII byte loop and hands the rest to a letter-by-letter comparison that
 * folds case and ranks base letters, then length, then accents. compareText enters that second
 * stage directly from UTF-16 strings, so sorting in memory and in SQL follows the same order. The
 * SQL functions like, upper and lower replace SQLite's built-in ones, and registration has to run
 * on every connection that uses them.
 */
#include "platform/db/TextCompare.h"

#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <sqlite3.h>

namespace db
{

namespace
{

// The case-folded letter.
inline char32_t fold(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

// The letter without its accent (the first letter of its canonical decomposition).
inline char32_t base(char32_t c)
{
    // No character below U+00C0 has a canonical decomposition, so the lookup is skipped.
    if (c < 0xC0)
        return c;
    // Compatibility decompositions are left alone: é becomes e, but the ligature ﬁ stays itself.
    if (QChar::decompositionTag(c) != QChar::Canonical)
        return c;
    const QString d = QChar::decomposition(c);
    return d.isEmpty() ? c : d.at(0).unicode();
}

using Letters = QVarLengthArray<char32_t, 128>;

void foldAll(QStringView s, Letters &out)
{
    // Works on whole code points, so a character outside the BMP is one element, not two
    // surrogates.
    const auto ucs4 = s.toUcs4();
    out.reserve(ucs4.size());
    for (char32_t c : ucs4)
        out.append(fold(c));
}

int compareFolded(const Letters &a, const Letters &b)
{
    const qsizetype n = qMin(a.size(), b.size());
    // Primary: letters without accents.
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t x = base(a[i]);
        const char32_t y = base(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // Length outranks accents: "á" sorts before "ab", while "a" and "á" tie here and are split by
    // the second loop.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // Secondary: the accents.
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    // Strings that differ only in case are equal, so a unique index using this collation treats
    // "ABC" and "abc" as duplicates.
    return 0;
}

int compareSlow(QStringView a, QStringView b)
{
    Letters fa, fb;
    foldAll(a, fa);
    foldAll(b, fb);
    return compareFolded(fa, fb);
}

int collate(void *, int na, const void *a, int nb, const void *b)
{
    return detail::compareUtf8(static_cast<const char *>(a), na, static_cast<const char *>(b), nb);
}

// LIKE with % and _, case-insensitive (accents significant), an optional escape character.
bool likeMatch(const uint *p, const uint *pe, const uint *s, const uint *se, uint esc)
{
    while (p < pe) {
        uint c = *p;
        if (c == '%' && c != esc) {
            // Consumes a whole run of wildcards at once; each _ still demands one character, so
            // "%_" needs at least one.
            while (p < pe && (*p == '%' || *p == '_') && *p != esc) {
                if (*p == '_') {
                    if (s == se)
                        return false;
                    ++s;
                }
                ++p;
            }
            if (p == pe)
                return true;
            // Tries the rest of the pattern at each remaining position. For "a%b" against "axb",
            // "b" fails at x and then matches at b.
            for (; s <= se; ++s)
                if (likeMatch(p, pe, s, se, esc))
                    return true;
            return false;
        }
        if (c == '_' && c != esc) {
            if (s == se)
                return false;
            ++p;
            ++s;
            continue;
        }
        // An esc of 0 means no escape character. An escaped character is compared literally, and a
        // pattern ending in the escape matches nothing.
        if (c == esc && esc != 0) {
            ++p;
            if (p == pe)
                return false;
            c = *p;
        }
        if (s == se || fold(*s) != fold(c))
            return false;
        ++p;
        ++s;
    }
    return s == se;
}

QString argText(sqlite3_value *v)
{
    // The text call must come before the byte count, because it may convert the value to UTF-8 and
    // so change its length.
    const auto *t = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return QString::fromUtf8(t, sqlite3_value_bytes(v));
}

void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    // SQLite calls like(pattern, text[, escape]).
    const auto pattern = argText(argv[0]).toUcs4();
    const auto text = argText(argv[1]).toUcs4();
    uint esc = 0;
    if (argc == 3) {
        const auto e = argText(argv[2]).toUcs4();
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        esc = e[0];
    }
    sqlite3_result_int(ctx, likeMatch(pattern.constData(), pattern.constData() + pattern.size(),
                                      text.constData(), text.constData() + text.size(), esc)
                                ? 1
                                : 0);
}

void caseFunction(sqlite3_context *ctx, int, sqlite3_value **argv, bool upper)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray out =
        (upper ? argText(argv[0]).toUpper() : argText(argv[0]).toLower()).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because out is destroyed on
    // return.
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

void upperFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    caseFunction(ctx, argc, argv, true);
}

void lowerFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    caseFunction(ctx, argc, argv, false);
}

} // namespace

int compareText(QStringView a, QStringView b)
{
    return compareSlow(a, b);
}

namespace detail
{

int compareUtf8(const char *a, int na, const char *b, int nb)
{
    // ASCII prefix: folded bytes decide as soon as they differ.
    int i = 0;
    const int n = qMin(na, nb);
    for (; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        // One non-ASCII byte on either side ends the loop. Raw bytes would put "é" after "z",
        // whereas its base letter e belongs before it.
        if ((x | y) & 0x80)
            break;
        if (x >= 'A' && x <= 'Z')
            x += 32;
        if (y >= 'A' && y <= 'Z')
            y += 32;
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (i == n)
        return na == nb ? 0 : (na < nb ? -1 : 1);
    // A non-ASCII character starts at i (every byte before it was ASCII).
    return compareSlow(QString::fromUtf8(a + i, na - i), QString::fromUtf8(b + i, nb - i));
}

void registerTextFunctions(sqlite3 *db)
{
    // Indexes built with VMTEXT store rows in this order, so changing the comparison rules
    // requires a REINDEX of existing databases.
    sqlite3_create_collation_v2(db, "VMTEXT", SQLITE_UTF8, nullptr, collate, nullptr);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr,
                               nullptr);
    // The three-argument form serves LIKE with ESCAPE; without it those queries would fall back to
    // the built-in matcher.
    sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "upper", 1, flags, nullptr, upperFunction, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "lower", 1, flags, nullptr, lowerFunction, nullptr, nullptr,
                               nullptr);
}

} // namespace detail

} // namespace db
