/*
 * Keeps the rows in a plain list in the order they were stored; lookups walk it, and all sorts a
 * copy.
 */
#include "platform/fulltext/FullTextCatalog.h"

#include <algorithm>

namespace velmora::fulltext
{

void MemoryCatalog::put(const QList<FullTextRow> &rows)
{
    for (const FullTextRow &row : rows) {
        // Same rule as the table: a row goes when either of its codes matches, so the list holds
        // one row per document and per entry.
        rows_.removeIf([&](const FullTextRow &r) {
            return r.coddocumento == row.coddocumento || r.codfulltext == row.codfulltext;
        });
        rows_.append(row);
    }
}

void MemoryCatalog::remove(const QList<qint32> &documents)
{
    rows_.removeIf([&](const FullTextRow &r) { return documents.contains(r.coddocumento); });
}

std::optional<FullTextRow> MemoryCatalog::find(qint32 document)
{
    for (const FullTextRow &r : rows_) {
        if (r.coddocumento == document) {
            return r;
        }
    }
    return std::nullopt;
}

QList<FullTextRow> MemoryCatalog::all()
{
    // Sorting a copy leaves the stored order alone.
    QList<FullTextRow> out = rows_;
    std::sort(out.begin(), out.end(), [](const FullTextRow &a, const FullTextRow &b) {
        return a.coddocumento < b.coddocumento;
    });
    return out;
}

void MemoryCatalog::replaceAll(const QList<FullTextRow> &rows)
{
    rows_ = rows;
}

} // namespace velmora::fulltext
