/*
 * Turns a text id into a string by adding the language offset and looking the sum up in one hash
 * table that every function here shares. Lookups go through loadedTable(), which reads the default
 * file the first time; load() and unload() replace or drop the contents.
 */
#include "common/MainApi.h"
#include "common/StatoModuli.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QtDebug>

namespace MainApi
{

int BaseLingua = 0;

namespace
{
// Resets the language only; a table already loaded stays in memory.
const bool registrato = StatoModuli::registra([] { BaseLingua = 0; });
} // namespace

} // namespace MainApi

namespace
{

constexpr int kEnglishOffset = 5000;

struct Table {
    bool loaded = false;
    QHash<int, QString> entries;
    QSet<int> reported; // entries already logged as missing
};

Table &table()
{
    // Built on the first call, so it exists whenever a lookup needs it, whatever the order of
    // static initialization.
    static Table t;
    return t;
}

QString unescapeText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash at the end, or before any other character, is kept as written. Skipping the
        // second character of a pair keeps a doubled backslash followed by "n" from becoming a
        // line break.
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar n = text[i + 1];
            if (n == u't' || n == u'n' || n == u'r' || n == u'\\') {
                out += n == u't' ? u'\t' : n == u'n' ? u'\n' : n == u'r' ? u'\r' : u'\\';
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

bool readInto(const QString &path, QHash<int, QString> &entries)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        qWarning("string table: cannot read %s", qUtf8Printable(path));
        return false;
    }
    const QString all = QString::fromUtf8(f.readAll());
    int lineNumber = 0;
    for (QStringView line : QStringView(all).split(u'\n')) {
        ++lineNumber;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype tab = line.indexOf(u'\t');
        bool ok = false;
        // A line with no tab, or with nothing before it, leaves ok false and is logged like a bad
        // number.
        const int n = tab > 0 ? line.left(tab).toInt(&ok) : 0;
        if (!ok) {
            qWarning("string table: %s line %d is not an entry", qUtf8Printable(path), lineNumber);
            continue;
        }
        // Later tabs belong to the text, and a repeated number keeps its last text.
        entries.insert(n, unescapeText(line.mid(tab + 1)));
    }
    return true;
}

Table &loadedTable()
{
    Table &t = table();
    if (!t.loaded)
        StringTable::load(StringTable::defaultPath());
    return t;
}

} // namespace

namespace StringTable
{

QString defaultPath()
{
    const QString fromEnv = qEnvironmentVariable("VELMORA_PROGRAM_DIR");
    const QString folder = fromEnv.isEmpty() ? QCoreApplication::applicationDirPath() : fromEnv;
    return folder + QStringLiteral("/velmora32.str");
}

bool load(const QString &path)
{
    Table &t = table();
    t.entries.clear();
    t.reported.clear();
    // Set before reading, so a failed read leaves an empty table that counts as loaded and lookups
    // do not retry the file.
    t.loaded = true;
    return readInto(path, t.entries);
}

void unload()
{
    Table &t = table();
    t.entries.clear();
    t.reported.clear();
    t.loaded = false;
}

bool contains(int n)
{
    return loadedTable().entries.contains(n);
}

QString entry(int n)
{
    return loadedTable().entries.value(n);
}

} // namespace StringTable

namespace MainApi
{

QString Testo(int id)
{
    Table &t = loadedTable();
    const int n = id + BaseLingua;
    const auto found = t.entries.constFind(n);
    if (found != t.entries.constEnd())
        return *found;

    // No text in this language (French, German and Spanish have none): the English one.
    const int english = n > 0 && n % kEnglishOffset != 0 ? n % kEnglishOffset + kEnglishOffset : 0;
    // With id 12 and BaseLingua 10000, n is 10012 and the fallback is 12 + 5000 = 5012. Zero, a
    // negative n or a multiple of 5000 looks up entry 0.
    const auto fallback = t.entries.constFind(english);
    // Keyed by n, so the same id missing in two languages is logged once for each.
    if (!t.reported.contains(n)) {
        t.reported.insert(n);
        if (fallback != t.entries.constEnd())
            qWarning("string table: no text %d, English text %d used", n, english);
        else
            qWarning("string table: no text %d", n);
    }
    return fallback != t.entries.constEnd() ? *fallback : QString();
}

} // namespace MainApi
