/*
 * Turns one SQL statement, Jet forms included, into the statements that SQLite or the PostgreSQL
 * server runs. translate() cuts the text into tokens and picks a branch by the first word. Table
 * and index definitions go through a Parser cursor into column and index records, which are
 * written out again for the engine named in TranslateContext; queries and row changes stay source
 * text with small edits. Keys and unique constraints become separate named indexes, and on the
 * server a catalogue table keeps the declared names beside the folded ones. Errors leave through
 * raise().
 */
#include "platform/db/SqlText.h"

#include "platform/db/Constants.h"
#include "platform/db/Error.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>

#include <atomic>

namespace db::detail
{

namespace
{

bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

// A "$" may stand inside a word but not begin one, because tokenize() reads a leading "$" as a
// parameter. An index name such as Item$Key is therefore one word.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

} // namespace

// Only bare words match, so a quoted "Select" or [Order] stays a name and is not taken for a
// keyword.
bool Token::is(const char *upperWord) const
{
    return kind == Word && text.compare(QLatin1String(upperWord), Qt::CaseInsensitive) == 0;
}

// A token's pos and len cover the source with its quotes, while text holds the value without them;
// Parser::text() depends on those positions to copy source unchanged. Blanks and comments give no
// token. Each branch has to move i forward, or the loop would not end.
QList<Token> tokenize(const QString &sql)
{
    QList<Token> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // The error shows at most 40 characters from the opening quote on. The quote loop counts on
    // raise() not coming back, since its next step reads sql[j].
    auto unterminated = [&](qsizetype from) { raise(err::SyntaxError, sql.mid(from, 40)); };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            // A block comment that is not closed runs to the end of the text without an error.
            i = end < 0 ? n : end + 2;
            continue;
        }
        Token t;
        t.pos = i;
        if (isWordStart(c)) {
            qsizetype j = i + 1;
            while (j < n && isWordChar(sql[j]))
                ++j;
            t.kind = Token::Word;
            t.text = sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[') ||
                   c == QLatin1Char('\'')) {
            // A bracket closes with a different character and knows no doubling. The other quotes
            // stand for themselves when doubled, so 'it''s' gives the value it's.
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            qsizetype j = i + 1;
            QString value;
            for (;;) {
                if (j >= n)
                    unterminated(i);
                if (sql[j] == close) {
                    if (close != QLatin1Char(']') && j + 1 < n && sql[j + 1] == close) {
                        value += close;
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += sql[j++];
            }
            t.kind = c == QLatin1Char('\'') ? Token::String : Token::Quoted;
            t.text = value;
            i = j;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql[i + 1].isDigit())) {
            qsizetype j = i;
            // A sign belongs to the number only right after an e: 1.5e-3 is one token, 1-3 is
            // three. Reading sql[j - 1] stays in range because the first character is a digit or a
            // dot, so the sign test is not reached there. Letters are taken too, which keeps 0x1F
            // together.
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('.') ||
                             ((sql[j] == QLatin1Char('+') || sql[j] == QLatin1Char('-')) &&
                              (sql[j - 1] == QLatin1Char('e') || sql[j - 1] == QLatin1Char('E')))))
                ++j;
            t.kind = Token::Number;
            t.text = sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('?') || c == QLatin1Char(':') || c == QLatin1Char('@') ||
                   c == QLatin1Char('$')) {
            // The marker stays in the text: ?1 and :name come out whole, and a lone ? is a token
            // of one character.
            qsizetype j = i + 1;
            while (j < n && isWordChar(sql[j]))
                ++j;
            t.kind = Token::Param;
            t.text = sql.mid(i, j - i);
            i = j;
        } else {
            static const char *two[] = {"<=", ">=", "<>", "!=", "==", "||", "<<", ">>"};
            t.kind = Token::Punct;
            t.text = QString(c);
            // The single character is only the fallback: a<=b gives one <= token, not < and =. The
            // step after the loop uses the length of whichever was kept.
            for (const char *op : two) {
                if (i + 1 < n && sql[i] == QLatin1Char(op[0]) && sql[i + 1] == QLatin1Char(op[1])) {
                    t.text = QString::fromLatin1(op, 2);
                    break;
                }
            }
            i += t.text.size();
        }
        t.len = i - t.pos;
        out.append(t);
    }
    // The end marker covers no source text. Parser stops on it instead of running off the list,
    // and size() - 1 means "all but the marker" wherever a range of tokens is copied.
    Token end;
    end.pos = n;
    out.append(end);
    return out;
}

// Doubling the inner quotes keeps any name one identifier: a"b becomes "a""b".
QString quoteName(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// PostgreSQL cuts longer identifiers at its limit, so two long names with the same beginning would
// meet. Here a long name keeps its start and gets an underscore and eight hex digits of the SHA-1
// of its whole lower-case form. The result fits the limit, so folding it again changes nothing,
// which serverIndex() and catalogueRow() rely on.
QString serverIdentifier(const QString &name)
{
    QString lower = name.toLower();
    constexpr qsizetype kMost = 63; // the server's identifier length in bytes
    // Three bytes of UTF-8 at most per UTF-16 unit: a short name needs no count.
    if (lower.size() * 3 <= kMost)
        return lower;
    // Up to 21 units have returned already (21 * 3 = 63). From 22 on the real byte count decides:
    // 40 ASCII letters are 40 bytes and stay whole.
    const QByteArray utf8 = lower.toUtf8();
    if (utf8.size() <= kMost)
        return lower;
    const QByteArray hash =
        QCryptographicHash::hash(utf8, QCryptographicHash::Sha1).toHex().left(8);
    // 63 - 1 - 8 leaves 54 bytes of the name itself.
    qsizetype keep = kMost - 1 - hash.size();
    // utf8[keep] is the first byte to be dropped. When it continues a character, the cut would
    // split that character, so it moves back to the character's first byte and the result is a
    // little shorter than the limit.
    while (keep > 0 && (uchar(utf8[keep]) & 0xC0) == 0x80) // not inside a character
        --keep;
    return QString::fromUtf8(utf8.left(keep)) + QLatin1Char('_') + QString::fromLatin1(hash);
}

QString serverName(const QString &name)
{
    return quoteName(serverIdentifier(name));
}

// Each schema has its own catalogue table. The schema is lower-cased just as in serverQualified(),
// so the rows land in the schema that holds the tables.
QString serverCatalogueTable(const QString &schema)
{
    return quoteName(schema.toLower()) + QStringLiteral(".vm_catalog");
}

// Index names share one namespace within a schema, on SQLite and on PostgreSQL alike. With the
// table in front, Item$PrimaryKey and Loan$PrimaryKey can exist side by side.
QString sqliteIndexName(const QString &table, const QString &index)
{
    return table + QLatin1Char('$') + index;
}

FieldKind fieldKindFromDecl(const QString &decl)
{
    QString d = decl.trimmed().toUpper();
    int size = 0;
    const qsizetype paren = d.indexOf(QLatin1Char('('));
    if (paren >= 0) {
        const qsizetype close = d.indexOf(QLatin1Char(')'), paren);
        // Without a closing parenthesis the length -1 takes the rest of the text. Only the first
        // number counts, so (10, 2) gives 10, and toInt() yields 0 for anything unreadable, which
        // then means "no size".
        const QString arg = d.mid(paren + 1, close < 0 ? -1 : close - paren - 1);
        size = arg.section(QLatin1Char(','), 0, 0).trimmed().toInt();
        d = d.left(paren).trimmed();
    }
    static const QSet<QString> textWords = {
        QStringLiteral("TEXT"),
        QStringLiteral("VARCHAR"),
        QStringLiteral("CHAR"),
        QStringLiteral("CHARACTER"),
        QStringLiteral("NVARCHAR"),
        QStringLiteral("NCHAR"),
        QStringLiteral("ALPHANUMERIC"),
        QStringLiteral("STRING"),
        QStringLiteral("VARYING CHARACTER"),
        QStringLiteral("NATIVE CHARACTER"),
        QStringLiteral("NTEXT"),
        QStringLiteral("CHARACTER VARYING"),
    };
    // VARCHAR(50) gives {dbText, 50} and a bare VARCHAR {dbText, 255}, while a bare TEXT or
    // NVARCHAR is a memo without a width.
    if (textWords.contains(d)) {
        if (size > 0)
            return {dbText, size};
        if (d == QLatin1String("VARCHAR") || d == QLatin1String("CHAR") ||
            d == QLatin1String("CHARACTER") || d == QLatin1String("ALPHANUMERIC"))
            return {dbText, 255};
        return {dbMemo, 0};
    }
    static const QHash<QString, int> words = {
        {QStringLiteral("MEMO"), dbMemo},
        {QStringLiteral("LONGTEXT"), dbMemo},
        {QStringLiteral("LONGCHAR"), dbMemo},
        {QStringLiteral("NOTE"), dbMemo},
        {QStringLiteral("CLOB"), dbMemo},
        {QStringLiteral("LONG"), dbLong},
        {QStringLiteral("INT"), dbLong},
        {QStringLiteral("INTEGER"), dbLong},
        {QStringLiteral("INTEGER4"), dbLong},
        {QStringLiteral("INT4"), dbLong},
        {QStringLiteral("LONG INTEGER"), dbLong},
        {QStringLiteral("COUNTER"), dbLong},
        {QStringLiteral("AUTOINCREMENT"), dbLong},
        {QStringLiteral("IDENTITY"), dbLong},
        {QStringLiteral("MEDIUMINT"), dbLong},
        {QStringLiteral("SHORT"), dbInteger},
        {QStringLiteral("SMALLINT"), dbInteger},
        {QStringLiteral("INTEGER2"), dbInteger},
        {QStringLiteral("INT2"), dbInteger},
        {QStringLiteral("BYTE"), dbByte},
        {QStringLiteral("TINYINT"), dbByte},
        {QStringLiteral("INTEGER1"), dbByte},
        {QStringLiteral("BIGINT"), dbBigInt},
        {QStringLiteral("INT8"), dbBigInt},
        {QStringLiteral("INTEGER8"), dbBigInt},
        {QStringLiteral("DATE"), dbDate},
        {QStringLiteral("DATETIME"), dbDate},
        {QStringLiteral("TIME"), dbDate},
        {QStringLiteral("TIMESTAMP"), dbDate},
        {QStringLiteral("DOUBLE"), dbDouble},
        {QStringLiteral("FLOAT"), dbDouble},
        {QStringLiteral("FLOAT8"), dbDouble},
        {QStringLiteral("IEEEDOUBLE"), dbDouble},
        {QStringLiteral("NUMBER"), dbDouble},
        {QStringLiteral("REAL"), dbDouble},
        {QStringLiteral("NUM"), dbDouble},
        {QStringLiteral("NUMERIC"), dbDouble},
        {QStringLiteral("DECIMAL"), dbDouble},
        {QStringLiteral("DOUBLE PRECISION"), dbDouble},
        {QStringLiteral("SINGLE"), dbSingle},
        {QStringLiteral("FLOAT4"), dbSingle},
        {QStringLiteral("IEEESINGLE"), dbSingle},
        {QStringLiteral("CURRENCY"), dbCurrency},
        {QStringLiteral("MONEY"), dbCurrency},
        {QStringLiteral("BIT"), dbBoolean},
        {QStringLiteral("YESNO"), dbBoolean},
        {QStringLiteral("LOGICAL"), dbBoolean},
        {QStringLiteral("LOGICAL1"), dbBoolean},
        {QStringLiteral("BOOLEAN"), dbBoolean},
        {QStringLiteral("LONGBINARY"), dbLongBinary},
        {QStringLiteral("OLEOBJECT"), dbLongBinary},
        {QStringLiteral("GENERAL"), dbLongBinary},
        {QStringLiteral("IMAGE"), dbLongBinary},
        {QStringLiteral("BLOB"), dbLongBinary},
        {QStringLiteral("BINARY"), dbLongBinary},
        {QStringLiteral("VARBINARY"), dbLongBinary},
    };
    // A size on these types is dropped: DECIMAL(10, 2) is looked up as DECIMAL and gives
    // {dbDouble, 0}. An unknown word gives type 0, which parseColumn() turns into an error.
    const auto it = words.constFind(d);
    if (it != words.cend())
        return {it.value(), 0};
    return {0, 0};
}

namespace
{

// A cursor over the tokens of one statement.
class Parser
{
public:
    Parser(const QString &sql, QList<Token> tokens) : sql_(sql), t_(std::move(tokens)) {}

    // Looking past the last token gives the end marker again, so a caller may look ahead without
    // checking the length first.
    const Token &peek(int ahead = 0) const
    {
        const qsizetype k = qMin(i_ + ahead, t_.size() - 1);
        return t_[k];
    }
    // Returns the current token and then steps on, except at the end marker, where the cursor
    // stays. The reference points into t_, which does not change after construction, so it remains
    // valid while the cursor moves.
    const Token &next() { return t_[i_ < t_.size() - 1 ? i_++ : i_]; }
    bool atEnd() const { return peek().kind == Token::End; }
    bool accept(const char *word)
    {
        if (peek().is(word)) {
            ++i_;
            return true;
        }
        return false;
    }
    bool acceptPunct(char c)
    {
        if (peek().isPunct(c)) {
            ++i_;
            return true;
        }
        return false;
    }
    void expect(const char *word, int error)
    {
        if (!accept(word))
            fail(error);
    }
    void expectPunct(char c, int error)
    {
        if (!acceptPunct(c))
            fail(error);
    }
    QString name(int error)
    {
        const Token &t = next();
        if (!t.isName())
            fail(error);
        return t.text;
    }
    // The source text from token index `from` up to (not including) token index `to`.
    QString text(qsizetype from, qsizetype to) const
    {
        // An empty range is normal, for example the missing column list of an INSERT.
        if (to <= from)
            return QString();
        // Copying from the source keeps the spacing, quotes and comments between the tokens. Token
        // `to` - 1 is the last one included, so `to` = size() - 1 leaves out the end marker.
        const qsizetype a = t_[from].pos;
        const qsizetype b = t_[to - 1].pos + t_[to - 1].len;
        return sql_.mid(a, b - a);
    }
    // Skips a balanced (...) group that starts at the current token; returns its inner text.
    QString group(int error)
    {
        expectPunct('(', error);
        // The cursor now stands behind the opening parenthesis. For (a, (b)) the depth goes 1, 2,
        // 1, 0; the loop stops on the matching parenthesis without consuming it, and the inner
        // text is "a, (b)". If the statement ends first, the closing expectPunct() fails.
        const qsizetype start = i_;
        int depth = 1;
        while (!atEnd()) {
            if (peek().isPunct('('))
                ++depth;
            else if (peek().isPunct(')') && --depth == 0)
                break;
            ++i_;
        }
        const QString inner = text(start, i_);
        expectPunct(')', error);
        return inner;
    }
    qsizetype index() const { return i_; }
    void setIndex(qsizetype i) { i_ = i; }
    // Only a syntax error carries text, the first 80 characters of the statement. Because it does
    // not return, callers such as alterTable() can end on it without a value.
    [[noreturn]] void fail(int error) const
    {
        if (error == err::SyntaxError)
            raise(error, sql_.left(80));
        raise(error);
    }
    const QString &sql() const { return sql_; }
    const QList<Token> &tokens() const { return t_; }

private:
    QString sql_;
    QList<Token> t_;
    qsizetype i_ = 0;
};

// These words end a column's type and also a REFERENCES clause. GENERATED and AS have no branch in
// parseColumn(), so a computed column ends there as a field definition error instead of being read
// as part of the type.
bool isConstraintStart(const Token &t)
{
    return t.is("NOT") || t.is("NULL") || t.is("PRIMARY") || t.is("UNIQUE") || t.is("DEFAULT") ||
           t.is("CONSTRAINT") || t.is("CHECK") || t.is("COLLATE") || t.is("REFERENCES") ||
           t.is("GENERATED") || t.is("AS");
}

QString qualified(const QString &schema, const QString &name)
{
    return schema.isEmpty() ? quoteName(name)
                            : quoteName(schema) + QLatin1Char('.') + quoteName(name);
}

// Reads one column definition at the parser's position (up to a top-level comma or ")").
ColumnDefinition parseColumn(Parser &p)
{
    ColumnDefinition c;
    c.name = p.name(err::FieldDefinition);
    // The type: words, possibly with (n) or (p, s).
    const qsizetype typeStart = p.index();
    // A type may have several words: "Qty LONG INTEGER NOT NULL" collects LONG and INTEGER and
    // stops at NOT. Upper case is needed for the lookup of the joined words.
    QStringList words;
    while (p.peek().kind == Token::Word && !isConstraintStart(p.peek()))
        words << p.next().text.toUpper();
    int size = 0;
    if (p.peek().isPunct('(')) {
        const QString arg = p.group(err::FieldDefinition);
        bool ok = false;
        // Stricter than fieldKindFromDecl(): TEXT(0) or TEXT(x) is an error here, not a text
        // without a width. DECIMAL(10, 2) passes with 10, which the type then ignores.
        size = arg.section(QLatin1Char(','), 0, 0).trimmed().toInt(&ok);
        if (!ok || size <= 0)
            p.fail(err::FieldDefinition);
    }
    // The spelling of the type is kept because isCounter() needs it later: COUNTER and LONG both
    // end up as dbLong in `kind`.
    c.typeText = p.text(typeStart, p.index());
    if (words.isEmpty())
        p.fail(err::FieldDefinition);
    const QString base = words.join(QLatin1Char(' '));
    // Built again from the words with single blanks between them, so a type written over two lines
    // or with a comment inside still finds its entry.
    c.kind = fieldKindFromDecl(size > 0 ? base + QStringLiteral("(%1)").arg(size) : base);
    if (c.kind.type == 0)
        p.fail(err::FieldDefinition);
    if (c.kind.type != dbText)
        c.kind.size = 0;
    // Constraints.
    for (;;) {
        const Token &t = p.peek();
        if (t.kind == Token::End || t.isPunct(',') || t.isPunct(')'))
            break;
        // Declared inside the loop, so a name applies only to the constraint that follows it
        // directly.
        QString constraintName;
        if (p.accept("CONSTRAINT"))
            constraintName = p.name(err::FieldDefinition);
        if (p.accept("NOT")) {
            p.expect("NULL", err::FieldDefinition);
            c.notNull = true;
        } else if (p.accept("NULL")) {
        } else if (p.accept("PRIMARY")) {
            p.expect("KEY", err::FieldDefinition);
            // At most one direction word is read, and it is dropped: the key becomes an index on
            // the bare column name.
            p.accept("ASC") || p.accept("DESC");
            p.accept("AUTOINCREMENT");
            c.primaryKey = true;
            // A unique index accepts several Nulls on both engines, so the index that stands for
            // the key cannot keep them out; NOT NULL has to.
            c.notNull = true;
            c.constraintName = constraintName;
        } else if (p.accept("UNIQUE")) {
            c.unique = true;
            c.constraintName = constraintName;
        } else if (p.peek().is("DEFAULT")) {
            // The kept text begins with the word DEFAULT, so the emitters append it as it is. A
            // sign is a token of its own, which is why DEFAULT -1 takes two steps below; a longer
            // expression needs parentheses.
            const qsizetype from = p.index();
            p.next();
            if (p.peek().isPunct('('))
                p.group(err::FieldDefinition);
            else {
                if (p.peek().isPunct('-') || p.peek().isPunct('+'))
                    p.next();
                const Token &v = p.next();
                if (v.kind == Token::End || v.kind == Token::Punct)
                    p.fail(err::FieldDefinition);
            }
            c.defaultText = p.text(from, p.index());
        } else if (p.accept("COLLATE")) {
            c.collation = p.name(err::FieldDefinition);
        } else if (p.peek().is("CHECK")) {
            const qsizetype from = p.index();
            p.next();
            p.group(err::FieldDefinition);
            QString text = p.text(from, p.index());
            // The name was consumed before `from`, so the copied text lacks it and it is put back
            // in front.
            if (!constraintName.isEmpty())
                text = QStringLiteral("CONSTRAINT %1 %2").arg(quoteName(constraintName), text);
            c.passThrough << text;
        } else if (p.peek().is("REFERENCES")) {
            const qsizetype from = p.index();
            p.next();
            // Follows the clause up to the next constraint or the end of the column. NULL alone
            // does not stop it, which keeps ON DELETE SET NULL whole; a NOT NULL after the clause
            // still ends it, at NOT.
            while (!p.atEnd() && !p.peek().isPunct(',') && !p.peek().isPunct(')') &&
                   !(isConstraintStart(p.peek()) && !p.peek().is("NULL"))) {
                if (p.peek().isPunct('('))
                    p.group(err::FieldDefinition);
                else
                    p.next();
            }
            c.passThrough << p.text(from, p.index());
        } else {
            p.fail(err::FieldDefinition);
        }
    }
    return c;
}

// SQLite would store a value of another type in these columns, so type and limits become CHECKs.
// Null passes both: typeof() lists it, and BETWEEN on Null gives Null, which a CHECK accepts. The
// names, such as type:Qty and range:Qty, say which rule failed on which column.
QString rangeCheck(const QString &col, qint64 lo, qint64 hi)
{
    return QStringLiteral("CONSTRAINT %1 CHECK(typeof(%2) IN ('integer','null')) "
                          "CONSTRAINT %3 CHECK(%2 BETWEEN %4 AND %5)")
        .arg(quoteName(QStringLiteral("type:") + col), quoteName(col),
             quoteName(QStringLiteral("range:") + col))
        .arg(lo)
        .arg(hi);
}

// The column's definition in the layer's conventions.
QString emitColumn(const ColumnDefinition &c)
{
    static const QHash<int, const char *> decls = {
        {dbMemo, "TEXT"},       {dbLong, "INTEGER"},    {dbInteger, "SMALLINT"},
        {dbByte, "TINYINT"},    {dbBigInt, "BIGINT"},   {dbDate, "DATETIME"},
        {dbDouble, "DOUBLE"},   {dbSingle, "SINGLE"},   {dbCurrency, "CURRENCY"},
        {dbBoolean, "BOOLEAN"}, {dbLongBinary, "BLOB"},
    };
    const QString q = quoteName(c.name);
    QString decl = c.kind.type == dbText ? QStringLiteral("TEXT(%1)").arg(c.kind.size)
                                         : QString::fromLatin1(decls.value(c.kind.type));
    // PRIMARY KEY and UNIQUE are not written here; createTable() and alterTable() make separate
    // indexes from the flags in the definition.
    QString out = q + QLatin1Char(' ') + decl;
    if (c.notNull)
        out += QLatin1String(" NOT NULL");
    if (!c.defaultText.isEmpty())
        out += QLatin1Char(' ') + c.defaultText;
    // VMTEXT is not one of SQLite's built-in collations, so a connection has to register it before
    // it can work with such a column. A collation given in the definition takes its place.
    if (c.kind.type == dbText || c.kind.type == dbMemo)
        out += QLatin1String(" COLLATE ") +
               (c.collation.isEmpty() ? QStringLiteral("VMTEXT") : c.collation);
    else if (!c.collation.isEmpty())
        out += QLatin1String(" COLLATE ") + c.collation;
    for (const QString &extra : c.passThrough)
        out += QLatin1Char(' ') + extra;
    switch (c.kind.type) {
    case dbText:
        // SQLite does not enforce the 50 in TEXT(50), so the width needs its own CHECK. length()
        // counts characters, and for Null it gives Null, which passes.
        out += QStringLiteral(" CONSTRAINT %1 CHECK(length(%2) <= %3)")
                   .arg(quoteName(QStringLiteral("width:") + c.name), q)
                   .arg(c.kind.size);
        break;
    case dbLong:
        out += QLatin1Char(' ') + rangeCheck(c.name, -2147483648LL, 2147483647LL);
        break;
    case dbInteger:
        out += QLatin1Char(' ') + rangeCheck(c.name, -32768, 32767);
        break;
    case dbByte:
        out += QLatin1Char(' ') + rangeCheck(c.name, 0, 255);
        break;
    case dbBigInt:
        // No range is needed here: an SQLite integer has 64 bits, just what BIGINT allows.
        out += QStringLiteral(" CONSTRAINT %1 CHECK(typeof(%2) IN ('integer','null'))")
                   .arg(quoteName(QStringLiteral("type:") + c.name), q);
        break;
    case dbDouble:
    case dbSingle:
    case dbCurrency:
        // Whole numbers must be allowed beside reals, since a value such as 5 may be kept as an
        // integer.
        out += QStringLiteral(" CONSTRAINT %1 CHECK(typeof(%2) IN ('integer','real','null'))")
                   .arg(quoteName(QStringLiteral("type:") + c.name), q);
        break;
    default:
        break;
    }
    return out;
}

// --- The server's data definition ---

QString literal(const QString &s)
{
    // The counterpart of quoteName() for values: it's becomes 'it''s'. Names stored in the
    // catalogue are values and go through here, names in statements through quoteName().
    QString q = s;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// An empty schema, as for a temporary table, leaves the name bare: PostgreSQL keeps temporary
// tables in a schema of their own and refuses another one in the statement.
QString serverQualified(const QString &schema, const QString &name)
{
    return schema.isEmpty() ? serverName(name)
                            : quoteName(schema.toLower()) + QLatin1Char('.') + serverName(name);
}

// A column list as written ("a, \"B\" DESC") with its names as the server keeps them.
QString serverColumns(const QString &text)
{
    QStringList out;
    // The tokens come back in their order, joined by blanks: a, "B" DESC gives "a" , "b" DESC. A
    // column quoted as "Desc" does not count as the direction word and is folded like other names.
    for (const Token &t : tokenize(text)) {
        if (t.kind == Token::End)
            break;
        if (t.isName() && !t.is("ASC") && !t.is("DESC"))
            out << serverName(t.text);
        else
            out << text.mid(t.pos, t.len);
    }
    return out.join(QLatin1Char(' '));
}

// The key of a server index in the order the layer reads a table by it (Null first, then by
// rowid among equal keys: a walk's and a Seek's ORDER BY), so the server reads those rows
// straight from the index instead of sorting the table: each column NULLS FIRST, and the rowid
// last where a key may come twice. A key that names a direction or an expression stays as
// written.
QString serverIndexKey(const QString &text, bool unique)
{
    // Only a plain list of names is rebuilt. "Year, No" gives "year" NULLS FIRST, "no" NULLS
    // FIRST, rowid for an ordinary index and the same without rowid for a unique one.
    QStringList columns;
    QString column;
    for (const Token &t : tokenize(text)) {
        if (t.kind == Token::End)
            break;
        if (t.is("ASC") || t.is("DESC") || t.isPunct('(') || t.isPunct(')'))
            return serverColumns(text);
        if (t.isPunct(',')) {
            columns << column;
            column.clear();
            continue;
        }
        // A second token within one column, as in "a COLLATE b", means more than a bare name, so
        // the whole key falls back to the form as written.
        if (!t.isName() || !column.isEmpty())
            return serverColumns(text);
        column = serverName(t.text);
    }
    columns << column;
    for (QString &c : columns) {
        // An empty entry comes from an empty list or a stray comma. The text then goes on as
        // written and the server reports the error.
        if (c.isEmpty())
            return serverColumns(text);
        c += QStringLiteral(" NULLS FIRST");
    }
    if (!unique)
        columns << QStringLiteral("rowid");
    return columns.join(QStringLiteral(", "));
}

// The declared type the layer keeps for a column (the one SQLite's definition carries), so a
// field reads the same type and width on both engines.
QString declaredType(const ColumnDefinition &c)
{
    // This map repeats the one in emitColumn(). A type changed in only one of them would make the
    // same field read differently on the two engines.
    static const QHash<int, const char *> decls = {
        {dbMemo, "TEXT"},       {dbLong, "INTEGER"},    {dbInteger, "SMALLINT"},
        {dbByte, "TINYINT"},    {dbBigInt, "BIGINT"},   {dbDate, "DATETIME"},
        {dbDouble, "DOUBLE"},   {dbSingle, "SINGLE"},   {dbCurrency, "CURRENCY"},
        {dbBoolean, "BOOLEAN"}, {dbLongBinary, "BLOB"},
    };
    return c.kind.type == dbText ? QStringLiteral("TEXT(%1)").arg(c.kind.size)
                                 : QString::fromLatin1(decls.value(c.kind.type));
}

// `kind` cannot tell a counter, because these words all map to dbLong, so the declared text is
// tested. Comparing only the beginning also accepts arguments, as in IDENTITY(1, 1).
bool isCounter(const ColumnDefinition &c)
{
    const QString t = c.typeText.trimmed().toUpper();
    return t.startsWith(QLatin1String("COUNTER")) || t.startsWith(QLatin1String("AUTOINCREMENT")) ||
           t.startsWith(QLatin1String("IDENTITY"));
}

QString serverColumn(const ColumnDefinition &c)
{
    // PostgreSQL has no one-byte integer, so a byte is a smallint with a CHECK added below. Its
    // other integer types keep their own ranges and varchar its own width, so the checks of
    // emitColumn() are not needed here. timestamp(0) holds whole seconds and numeric(19,4) four
    // decimals.
    static const QHash<int, const char *> types = {
        {dbMemo, "text"},
        {dbLong, "integer"},
        {dbInteger, "smallint"},
        {dbByte, "smallint"},
        {dbBigInt, "bigint"},
        {dbDate, "timestamp(0)"},
        {dbDouble, "double precision"},
        {dbSingle, "real"},
        {dbCurrency, "numeric(19,4)"},
        {dbBoolean, "smallint"},
        {dbLongBinary, "bytea"},
    };
    const QString q = serverName(c.name);
    QString out = q + QLatin1Char(' ') +
                  (c.kind.type == dbText ? QStringLiteral("varchar(%1)").arg(c.kind.size)
                                         : QString::fromLatin1(types.value(c.kind.type)));
    // BY DEFAULT lets an INSERT bring its own number. ALWAYS, as used for the rowid column,
    // refuses one unless the statement overrides it expressly.
    if (c.kind.type == dbLong && isCounter(c))
        out += QLatin1String(" GENERATED BY DEFAULT AS IDENTITY");
    if (c.notNull)
        out += QLatin1String(" NOT NULL");
    if (!c.defaultText.isEmpty())
        out += QLatin1Char(' ') + c.defaultText;
    if (c.kind.type == dbText || c.kind.type == dbMemo) {
        // Exact columns compare byte for byte; every other text in the catalogue order.
        const bool exact = c.collation.compare(QLatin1String("BINARY"), Qt::CaseInsensitive) == 0 ||
                           c.collation == QLatin1String("C");
        out += exact ? QStringLiteral(" COLLATE \"C\"") : QStringLiteral(" COLLATE vmtext");
    }
    for (const QString &extra : c.passThrough)
        out += QLatin1Char(' ') + extra;
    if (c.kind.type == dbByte)
        out += QStringLiteral(" CHECK (%1 BETWEEN 0 AND 255)").arg(q);
    return out;
}

// The catalogue row of a table, a column or an index (`key`: its name as the server keeps it).
QString catalogueRow(const QString &schema, const QString &table, char kind, const QString &key,
                     const QString &name, const QString &decl)
{
    // An existing row with the same tbl, kind and key is updated, so a definition that runs again
    // does not fail here. A column declared as Title has the key title and the name Title. All
    // values go into a single arg() call, so a "%1" inside a name is not taken for a marker.
    return QStringLiteral("INSERT INTO %1 (tbl, kind, key, name, decl) VALUES (%2, '%3', %4, %5, "
                          "%6) ON CONFLICT (tbl, kind, key) DO UPDATE SET name = EXCLUDED.name, "
                          "decl = EXCLUDED.decl")
        .arg(serverCatalogueTable(schema), literal(serverIdentifier(table)),
             QChar::fromLatin1(kind), literal(serverIdentifier(key)), literal(name), literal(decl));
}

// With the default the table is the only condition, so its own row goes together with those of its
// columns and indexes. Other text is appended unchanged and has to bring its own AND.
QString forgetCatalogue(const QString &schema, const QString &table, const char *kindAndKey = "")
{
    return QStringLiteral("DELETE FROM %1 WHERE tbl = %2%3")
        .arg(serverCatalogueTable(schema), literal(serverIdentifier(table)),
             QLatin1String(kindAndKey));
}

QString columnRow(const QString &schema, const QString &table, const ColumnDefinition &c)
{
    return catalogueRow(schema, table, 'C', c.name, c.name, declaredType(c));
}

// Primary keys, unique constraints and plain indexes all take this form. On SQLite the column list
// goes out unchanged; on the server serverIndexKey() rewrites it.
struct IndexSpec {
    QString name;
    QString columns; // the column list as written (names, ASC/DESC)
    bool unique = true;
};

// Declared ahead because indexStatements() uses it before its definition.
QString emitIndex(const QString &schema, const QString &table, const IndexSpec &ix);

// A named index on the server ("<table>$<index>", in the table's schema) and its catalogue row.
QStringList serverIndex(const QString &schema, const QString &table, const IndexSpec &ix,
                        bool ifNotExists = false, const QString &where = QString())
{
    // Table and index name are joined first and then folded and shortened as one. drop() and
    // alterTable() have to build the name in the same way, or they would miss both the index and
    // its catalogue row.
    const QString name = serverIdentifier(sqliteIndexName(table, ix.name));
    // PostgreSQL takes no schema in front of a new index name; the index goes to the schema of its
    // table. The catalogue row is the second statement, after the one that makes the index.
    return {QStringLiteral("CREATE %1INDEX %2%3 ON %4 (%5)%6")
                .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(),
                     ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString(), quoteName(name),
                     serverQualified(schema, table), serverIndexKey(ix.columns, ix.unique), where),
            catalogueRow(schema, table, 'I', name, ix.name, QString())};
}

QStringList indexStatements(const TranslateContext &ctx, const QString &schema,
                            const QString &table, const IndexSpec &ix)
{
    if (ctx.server)
        return serverIndex(schema, table, ix);
    return {emitIndex(schema, table, ix)};
}

QString emitIndex(const QString &schema, const QString &table, const IndexSpec &ix)
{
    // SQLite wants the schema before the index name and accepts none before the table: CREATE
    // UNIQUE INDEX "main"."Item$Unique1" ON "Item" (Code).
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(),
             qualified(schema, sqliteIndexName(table, ix.name)), quoteName(table), ix.columns);
}

// A table constraint: [CONSTRAINT name] PRIMARY KEY (...) | UNIQUE (...) | CHECK (...) |
// FOREIGN KEY ... Returns false when the item is not a table constraint.
bool parseTableConstraint(Parser &p, QList<IndexSpec> &indexes, QStringList &passThrough,
                          QSet<QString> &pkColumns, int &uniqueCount)
{
    // Kept for two uses: a CHECK or FOREIGN KEY is copied from here, so its CONSTRAINT name comes
    // along, and an item of another kind sets the cursor back here so that parseColumn() reads it
    // from its start.
    const qsizetype start = p.index();
    QString name;
    if (p.accept("CONSTRAINT"))
        name = p.name(err::FieldDefinition);
    if (p.accept("PRIMARY")) {
        p.expect("KEY", err::FieldDefinition);
        // The key becomes a unique index, and its column names go to the caller in lower case:
        // PRIMARY KEY (A, B DESC) adds a and b. createTable() uses them to mark the columns NOT
        // NULL.
        const QString cols = p.group(err::FieldDefinition);
        for (const Token &t : tokenize(cols))
            if (t.isName() && !t.is("ASC") && !t.is("DESC"))
                pkColumns.insert(t.text.toLower());
        indexes.append({name.isEmpty() ? QStringLiteral("PrimaryKey") : name, cols, true});
        return true;
    }
    if (p.accept("UNIQUE")) {
        const QString cols = p.group(err::FieldDefinition);
        // The counter belongs to the caller and moves only for unnamed constraints, which are
        // called Unique1, Unique2 and so on.
        indexes.append(
            {name.isEmpty() ? QStringLiteral("Unique%1").arg(++uniqueCount) : name, cols, true});
        return true;
    }
    if (p.peek().is("CHECK") || p.peek().is("FOREIGN")) {
        // Groups are skipped whole, so the comma in FOREIGN KEY (a, b) does not end the item; only
        // one outside parentheses does.
        while (!p.atEnd() && !p.peek().isPunct(',') && !p.peek().isPunct(')')) {
            if (p.peek().isPunct('('))
                p.group(err::FieldDefinition);
            else
                p.next();
        }
        passThrough << p.text(start, p.index());
        return true;
    }
    p.setIndex(start);
    return false;
}

Translation createTable(Parser &p, const TranslateContext &ctx, bool temp)
{
    Translation tr;
    tr.schemaChange = true;
    bool ifNotExists = false;
    if (p.accept("IF")) {
        p.expect("NOT", err::SyntaxError);
        p.expect("EXISTS", err::SyntaxError);
        ifNotExists = true;
    }
    QString table = p.name(err::SyntaxError);
    // A temporary table takes no default schema, since both engines keep such tables apart from
    // the ordinary ones.
    QString schema = temp ? QString() : ctx.schema;
    if (p.acceptPunct('.')) { // an explicit schema stays as written
        schema = table;
        table = p.name(err::SyntaxError);
    }
    const QString head =
        QStringLiteral("CREATE %1TABLE %2%3")
            .arg(temp ? QStringLiteral("TEMP ") : QString(),
                 ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString(),
                 ctx.server ? serverQualified(schema, table) : qualified(schema, table));
    if (p.accept("AS")) {
        // The query decides the columns, so there is no list to parse and its text is copied up to
        // the end marker. On the server the rowid column can only be added afterwards, in a second
        // statement.
        tr.statements << head + QStringLiteral(" AS ") + p.text(p.index(), p.tokens().size() - 1);
        if (ctx.server)
            tr.statements << QStringLiteral("ALTER TABLE %1 ADD COLUMN rowid bigint GENERATED "
                                            "ALWAYS AS IDENTITY UNIQUE")
                                 .arg(serverQualified(schema, table));
        return tr;
    }
    p.expectPunct('(', err::FieldDefinition);
    QList<ColumnDefinition> columns;
    QList<IndexSpec> indexes;
    QStringList tableChecks;
    QSet<QString> pkColumns;
    int uniqueCount = 0;
    for (;;) {
        // The constraint is tried first because it can step back; parseColumn() fails outright on
        // what it cannot read. A comma promises another item, so a list that ends in a comma is an
        // error.
        if (!parseTableConstraint(p, indexes, tableChecks, pkColumns, uniqueCount))
            columns.append(parseColumn(p));
        if (p.acceptPunct(','))
            continue;
        p.expectPunct(')', err::FieldDefinition);
        break;
    }
    // Table options are not the layer's business.
    while (!p.atEnd() && !p.peek().isPunct(';'))
        p.next();
    QStringList defs;
    // A second pass, because PRIMARY KEY (...) may follow the columns it names. Numbering goes on
    // from the table constraints: in "a INT, b INT UNIQUE, UNIQUE (a)" the index on a is Unique1
    // and the one on b Unique2.
    for (ColumnDefinition &c : columns) {
        if (pkColumns.contains(c.name.toLower()))
            c.notNull = true;
        if (c.primaryKey)
            indexes.append(
                {c.constraintName.isEmpty() ? QStringLiteral("PrimaryKey") : c.constraintName,
                 quoteName(c.name), true});
        else if (c.unique)
            indexes.append({c.constraintName.isEmpty()
                                ? QStringLiteral("Unique%1").arg(++uniqueCount)
                                : c.constraintName,
                            quoteName(c.name), true});
        defs << (ctx.server ? serverColumn(c) : emitColumn(c));
    }
    // SQLite accepts table constraints only after the last column, so they are added here wherever
    // they stood in the list.
    defs << tableChecks;
    if (ctx.server) {
        // Every table has a rowid, as on SQLite: the layer's bookmarks and `rowid` in statements.
        // It comes last, so a row given by position (INSERT ... VALUES without columns) fills
        // the declared columns and the server numbers it. Its index finds a row by its rowid
        // (every write of a recordset, a bookmark) without reading the table through.
        defs << QStringLiteral("rowid bigint GENERATED ALWAYS AS IDENTITY UNIQUE");
        tr.statements << head + QStringLiteral(" (") + defs.join(QStringLiteral(", ")) +
                             QLatin1Char(')');
        if (temp)
            return tr;
        // One row for the table, one for each column and, through serverIndex(), one for each
        // index. They follow the CREATE TABLE in the list.
        tr.statements << catalogueRow(schema, table, 'T', table, table, QString());
        for (const ColumnDefinition &c : std::as_const(columns))
            tr.statements << columnRow(schema, table, c);
        // IF NOT EXISTS is handed on to the indexes. Together with the updating catalogue rows
        // this lets the whole list run again over a table that is already there.
        for (const IndexSpec &ix : std::as_const(indexes))
            tr.statements << serverIndex(schema, table, ix, ifNotExists);
        return tr;
    }
    tr.statements << head + QStringLiteral(" (") + defs.join(QStringLiteral(", ")) +
                         QLatin1Char(')');
    for (const IndexSpec &ix : indexes)
        tr.statements << emitIndex(schema, table, ix);
    return tr;
}

Translation createIndex(Parser &p, const TranslateContext &ctx, bool unique)
{
    Translation tr;
    tr.schemaChange = true;
    bool ifNotExists = false;
    if (p.accept("IF")) {
        p.expect("NOT", err::SyntaxError);
        p.expect("EXISTS", err::SyntaxError);
        ifNotExists = true;
    }
    QString schema = ctx.schema;
    QString index = p.name(err::SyntaxError);
    // The first name is the index unless a dot follows; then it was the schema and the index comes
    // next.
    if (p.acceptPunct('.')) {
        schema = index;
        index = p.name(err::SyntaxError);
    }
    p.expect("ON", err::SyntaxError);
    const QString table = p.name(err::SyntaxError);
    const QString cols = p.group(err::SyntaxError);
    QString where;
    if (p.accept("WITH")) {
        // WITH PRIMARY | DISALLOW NULL | IGNORE NULL, in any combination.
        for (;;) {
            // WITH PRIMARY makes the index unique even when the statement began with a plain
            // CREATE INDEX.
            if (p.accept("PRIMARY"))
                unique = true;
            else if (p.accept("DISALLOW") || p.accept("IGNORE"))
                p.expect("NULL", err::SyntaxError);
            else
                break;
        }
    }
    if (p.peek().is("WHERE")) {
        // The condition of a partial index is copied as written. It gets a leading blank because
        // it is placed directly behind the closing parenthesis of the columns.
        const qsizetype from = p.index();
        while (!p.atEnd() && !p.peek().isPunct(';'))
            p.next();
        where = QLatin1Char(' ') + p.text(from, p.index());
    }
    // Words left over at this point are refused, so an option that is not understood does not
    // vanish silently.
    if (!p.atEnd() && !p.peek().isPunct(';'))
        p.fail(err::SyntaxError);
    if (ctx.server) {
        tr.statements << serverIndex(schema, table, {index, cols, unique}, ifNotExists, where);
        return tr;
    }
    tr.statements << QStringLiteral("CREATE %1INDEX %2%3 ON %4 (%5)%6")
                         .arg(unique ? QStringLiteral("UNIQUE ") : QString(),
                              ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString(),
                              qualified(schema, sqliteIndexName(table, index)), quoteName(table),
                              cols, where);
    return tr;
}

Translation drop(Parser &p, const TranslateContext &ctx)
{
    Translation tr;
    tr.schemaChange = true;
    if (p.accept("TABLE")) {
        bool ifExists = false;
        if (p.accept("IF")) {
            p.expect("EXISTS", err::SyntaxError);
            ifExists = true;
        }
        QString schema = ctx.schema;
        QString table = p.name(err::SyntaxError);
        if (p.acceptPunct('.')) {
            schema = table;
            table = p.name(err::SyntaxError);
        }
        // For a link only its name goes back in dropLink and no statement is made, so the caller
        // has to act on it. The callback is optional and is tested before the call; a table in
        // another schema is not looked up at all.
        if (schema == ctx.schema && ctx.isLink && ctx.isLink(table)) {
            tr.dropLink = table;
            return tr;
        }
        if (ctx.server) {
            tr.statements << QStringLiteral("DROP TABLE %1%2")
                                 .arg(ifExists ? QStringLiteral("IF EXISTS ") : QString(),
                                      serverQualified(schema, table))
                          << forgetCatalogue(schema, table);
            return tr;
        }
        tr.statements << QStringLiteral("DROP TABLE %1%2")
                             .arg(ifExists ? QStringLiteral("IF EXISTS ") : QString(),
                                  qualified(schema, table));
        return tr;
    }
    if (p.accept("INDEX")) {
        bool ifExists = false;
        if (p.accept("IF")) {
            p.expect("EXISTS", err::SyntaxError);
            ifExists = true;
        }
        const QString index = p.name(err::SyntaxError);
        QString full;
        // Indexes are stored as table$index. ON names the table directly: DROP INDEX Code ON Item
        // looks for Item$Code. Without it the callback searches for the full name, and if that
        // gives nothing the name is used as it was written.
        if (p.accept("ON"))
            full = sqliteIndexName(p.name(err::SyntaxError), index);
        else if (ctx.sqliteIndexOf)
            full = ctx.sqliteIndexOf(index);
        if (full.isEmpty())
            full = index;
        if (ctx.server) {
            // Folded as in serverIndex(), so the DROP and the catalogue row meet the same name.
            const QString name = serverIdentifier(full);
            tr.statements << QStringLiteral("DROP INDEX %1%2.%3")
                                 .arg(ifExists ? QStringLiteral("IF EXISTS ") : QString(),
                                      quoteName(ctx.schema), quoteName(name))
                          << QStringLiteral("DELETE FROM %1 WHERE kind = 'I' AND key = %2")
                                 .arg(serverCatalogueTable(ctx.schema), literal(name));
            return tr;
        }
        tr.statements << QStringLiteral("DROP INDEX %1%2")
                             .arg(ifExists ? QStringLiteral("IF EXISTS ") : QString(),
                                  qualified(ctx.schema, full));
        return tr;
    }
    if (p.accept("VIEW")) {
        bool ifExists = false;
        if (p.accept("IF")) {
            p.expect("EXISTS", err::SyntaxError);
            ifExists = true;
        }
        // p.name() stands twice, but ?: evaluates only one side, so just one token is consumed.
        tr.statements << QStringLiteral("DROP VIEW %1%2")
                             .arg(ifExists ? QStringLiteral("IF EXISTS ") : QString(),
                                  ctx.server ? serverQualified(ctx.schema, p.name(err::SyntaxError))
                                             : qualified(ctx.schema, p.name(err::SyntaxError)));
        return tr;
    }
    tr.statements << p.sql();
    return tr;
}

Translation alterTable(Parser &p, const TranslateContext &ctx)
{
    Translation tr;
    tr.schemaChange = true;
    const QString table = p.name(err::AlterSyntax);
    const QString target =
        QStringLiteral("ALTER TABLE ") +
        (ctx.server ? serverQualified(ctx.schema, table) : qualified(ctx.schema, table));
    if (p.accept("ADD")) {
        if (p.peek().is("CONSTRAINT") || p.peek().is("PRIMARY") || p.peek().is("UNIQUE")) {
            QList<IndexSpec> indexes;
            QStringList checks;
            QSet<QString> pk;
            int n = 0;
            // Keys and unique constraints can be added because they are only indexes here. A named
            // CHECK or FOREIGN KEY ends up in `checks` and is refused.
            if (!parseTableConstraint(p, indexes, checks, pk, n) || !checks.isEmpty())
                p.fail(err::AlterSyntax);
            for (const IndexSpec &ix : indexes)
                tr.statements << indexStatements(ctx, ctx.schema, table, ix);
            return tr;
        }
        p.accept("COLUMN");
        ColumnDefinition c = parseColumn(p);
        tr.statements << target + QStringLiteral(" ADD COLUMN ") +
                             (ctx.server ? serverColumn(c) : emitColumn(c));
        if (ctx.server)
            tr.statements << columnRow(ctx.schema, table, c);
        // The index comes after the statement that adds the column, since it needs the column to
        // exist. Adding "Code TEXT(10) UNIQUE" to Item makes an index called Item$Unique_Code.
        if (c.primaryKey || c.unique)
            tr.statements << indexStatements(
                ctx, ctx.schema, table,
                {c.constraintName.isEmpty() ? (c.primaryKey ? QStringLiteral("PrimaryKey")
                                                            : QStringLiteral("Unique_") + c.name)
                                            : c.constraintName,
                 quoteName(c.name), true});
        return tr;
    }
    if (p.accept("DROP")) {
        if (p.accept("CONSTRAINT")) {
            // A key or unique constraint exists only as the index table$name, so dropping the
            // constraint means dropping that index.
            const QString index = sqliteIndexName(table, p.name(err::AlterSyntax));
            if (ctx.server) {
                tr.statements << QStringLiteral("DROP INDEX %1.%2")
                                     .arg(quoteName(ctx.schema), serverName(index))
                              << QStringLiteral("DELETE FROM %1 WHERE kind = 'I' AND key = %2")
                                     .arg(serverCatalogueTable(ctx.schema),
                                          literal(serverIdentifier(index)));
                return tr;
            }
            tr.statements << QStringLiteral("DROP INDEX ") + qualified(ctx.schema, index);
            return tr;
        }
        p.accept("COLUMN");
        const QString column = p.name(err::AlterSyntax);
        if (ctx.server) {
            // The column's catalogue row is found by its folded name, the key columnRow() wrote,
            // so the spelling in the statement need not match the declared one.
            tr.statements << target + QStringLiteral(" DROP COLUMN ") + serverName(column)
                          << QStringLiteral("DELETE FROM %1 WHERE tbl = %2 AND kind = 'C' AND "
                                            "key = %3")
                                 .arg(serverCatalogueTable(ctx.schema),
                                      literal(serverIdentifier(table)),
                                      literal(serverIdentifier(column)));
            return tr;
        }
        tr.statements << target + QStringLiteral(" DROP COLUMN ") + quoteName(column);
        return tr;
    }
    if (p.peek().is("RENAME") && ctx.server) {
        // The server's catalogue keeps the declared names under the server's: it follows the
        // rename in the same statement.
        p.next();
        if (p.accept("TO")) {
            const QString to = p.name(err::AlterSyntax);
            if (!p.atEnd() && !p.peek().isPunct(';'))
                p.fail(err::AlterSyntax);
            // The order counts: the second statement moves the rows to the new table name, except
            // those of kind L, and the third finds the table's own row under that new name to give
            // it its new key and declared spelling.
            tr.statements << target + QStringLiteral(" RENAME TO ") + serverName(to)
                          << QStringLiteral("UPDATE %1 SET tbl = %2 WHERE tbl = %3 AND kind <> 'L'")
                                 .arg(serverCatalogueTable(ctx.schema),
                                      literal(serverIdentifier(to)),
                                      literal(serverIdentifier(table)))
                          << QStringLiteral("UPDATE %1 SET key = %2, name = %3 WHERE tbl = %2 AND "
                                            "kind = 'T'")
                                 .arg(serverCatalogueTable(ctx.schema),
                                      literal(serverIdentifier(to)), literal(to));
            return tr;
        }
        p.accept("COLUMN");
        const QString from = p.name(err::AlterSyntax);
        p.expect("TO", err::AlterSyntax);
        const QString to = p.name(err::AlterSyntax);
        if (!p.atEnd() && !p.peek().isPunct(';'))
            p.fail(err::AlterSyntax);
        // The old column is matched by its folded name; `name` takes the new spelling as written,
        // while the server's column gets the folded one.
        tr.statements << target + QStringLiteral(" RENAME COLUMN %1 TO %2")
                                      .arg(serverName(from), serverName(to))
                      << QStringLiteral("UPDATE %1 SET key = %2, name = %3 WHERE tbl = %4 AND "
                                        "kind = 'C' AND key = %5")
                             .arg(serverCatalogueTable(ctx.schema), literal(serverIdentifier(to)),
                                  literal(to), literal(serverIdentifier(table)),
                                  literal(serverIdentifier(from)));
        return tr;
    }
    if (p.peek().is("RENAME")) {
        // SQLite gets the words from RENAME on as written; only the table name in front is
        // rewritten.
        tr.statements << target + QLatin1Char(' ') + p.text(p.index(), p.tokens().size() - 1);
        return tr;
    }
    p.fail(err::AlterSyntax);
}

// Index of the first top-level token equal to `word` from `from` on, or -1.
qsizetype findTopLevel(const QList<Token> &t, qsizetype from, const char *word)
{
    // A FROM inside a subquery is passed over: in SELECT (SELECT a FROM b) FROM c the second one
    // is found. Quoted names and strings do not match either, since Token::is() wants a bare word.
    int depth = 0;
    for (qsizetype k = from; k < t.size(); ++k) {
        if (t[k].isPunct('('))
            ++depth;
        else if (t[k].isPunct(')'))
            --depth;
        else if (depth == 0 && t[k].is(word))
            return k;
    }
    return -1;
}

} // namespace

namespace
{
// A mere count that publishes no other data, so relaxed ordering is enough.
std::atomic<quint64> translations{0};
} // namespace

quint64 translationsMade()
{
    return translations.load(std::memory_order_relaxed);
}

Translation translate(const QString &sql, const TranslateContext &ctx)
{
    translations.fetch_add(1, std::memory_order_relaxed);
    QList<Token> tokens = tokenize(sql);
    // One statement only: a trailing ";" is allowed.
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        // A ";" inside a string, a quoted name or a comment is not a punctuation token and does
        // not end the statement.
        if (tokens[k].isPunct(';')) {
            for (qsizetype j = k + 1; j < tokens.size(); ++j)
                if (tokens[j].kind != Token::End && !tokens[j].isPunct(';'))
                    raise(err::ExtraCharacters);
            // Removes everything from the first ";" on but keeps the end marker, which Parser and
            // the ranges below need as the last token.
            tokens.erase(tokens.begin() + k, tokens.end() - 1);
            break;
        }
    }
    // The parser holds its own copy of the tokens. Both lists have the same indexes, so positions
    // found in `tokens` can be passed to p.text().
    Parser p(sql, tokens);
    Translation tr;
    if (p.atEnd())
        raise(err::SyntaxError, sql);
    const Token first = p.peek();
    // The statement from its first to its last token, without leading comments or a closing ";".
    const QString body = p.text(0, tokens.size() - 1);

    if (first.is("CREATE")) {
        p.next();
        bool temp = p.accept("TEMP") || p.accept("TEMPORARY");
        if (p.accept("TABLE"))
            return createTable(p, ctx, temp);
        if (p.accept("UNIQUE")) {
            p.expect("INDEX", err::SyntaxError);
            return createIndex(p, ctx, true);
        }
        if (p.accept("INDEX"))
            return createIndex(p, ctx, false);
        if (p.accept("VIEW")) {
            tr.schemaChange = true;
            const QString view = p.name(err::SyntaxError);
            // Only the name is rewritten; the text from behind it to the end is copied. A
            // temporary view gets no schema, for the same reason as a temporary table.
            tr.statements << QStringLiteral("CREATE %1VIEW %2 ")
                                     .arg(temp ? QStringLiteral("TEMP ") : QString(),
                                          temp         ? quoteName(view)
                                          : ctx.server ? serverQualified(ctx.schema, view)
                                                       : qualified(ctx.schema, view)) +
                                 p.text(p.index(), tokens.size() - 1);
            return tr;
        }
        tr.schemaChange = true;
        tr.statements << body;
        return tr;
    }
    if (first.is("DROP")) {
        p.next();
        return drop(p, ctx);
    }
    if (first.is("ALTER")) {
        p.next();
        p.expect("TABLE", err::AlterSyntax);
        return alterTable(p, ctx);
    }
    if (first.is("SELECT")) {
        // SELECT ... INTO t FROM ...: a new table of the database made from the rows.
        const qsizetype into = findTopLevel(tokens, 1, "INTO");
        const qsizetype from = findTopLevel(tokens, 1, "FROM");
        // INTO counts only before the first top-level FROM. The end marker makes tokens[into + 1]
        // readable even when INTO is the last word.
        if (into > 0 && (from < 0 || into < from) && tokens[into + 1].isName()) {
            tr.schemaChange = true;
            // Leaves out INTO and the name after it: "SELECT a INTO n FROM t" becomes CREATE TABLE
            // n AS SELECT a FROM t, with the name quoted and qualified.
            const QString select =
                p.text(0, into) + QLatin1Char(' ') + p.text(into + 2, tokens.size() - 1);
            if (ctx.server) {
                const QString t = serverQualified(ctx.schema, tokens[into + 1].text);
                tr.statements << QStringLiteral("CREATE TABLE %1 AS %2").arg(t, select)
                              << QStringLiteral("ALTER TABLE %1 ADD COLUMN rowid bigint "
                                                "GENERATED ALWAYS AS IDENTITY UNIQUE")
                                     .arg(t);
                return tr;
            }
            tr.statements << QStringLiteral("CREATE TABLE %1 AS %2")
                                 .arg(qualified(ctx.schema, tokens[into + 1].text), select);
            return tr;
        }
        tr.isSelect = true;
        tr.statements << body;
        return tr;
    }
    if (first.is("DELETE")) {
        // Jet's "DELETE * FROM t" and "DELETE t.* FROM t": what stands before FROM goes.
        const qsizetype from = findTopLevel(tokens, 1, "FROM");
        // In "DELETE FROM t" the FROM is token 1 and the text stays as it is. In "DELETE * FROM t"
        // it is token 2, so the star goes and "DELETE FROM t" remains.
        if (from > 1) {
            tr.statements << QStringLiteral("DELETE ") + p.text(from, tokens.size() - 1);
            return tr;
        }
        tr.statements << body;
        return tr;
    }
    if (first.is("INSERT") || first.is("UPDATE")) {
        QString text = body;
        // INSERT INTO t [(cols)] IN 'file' ...: the row goes to a table of another file.
        if (first.is("INSERT") && tokens[1].is("INTO") && tokens[2].isName()) {
            // In "INSERT INTO t (a, b) IN 'x.db' SELECT ..." the column list is tokens 3 to 7, so
            // k ends at 8 on IN. The file name goes to externalFile, tokens 3 to 7 are copied as
            // the columns and the rest from token 10 on; without a list that middle part is empty.
            qsizetype k = 3;
            if (tokens[k].isPunct('(')) {
                int depth = 0;
                for (; k < tokens.size(); ++k) {
                    if (tokens[k].isPunct('('))
                        ++depth;
                    else if (tokens[k].isPunct(')') && --depth == 0) {
                        ++k;
                        break;
                    }
                }
            }
            if (tokens[k].is("IN") &&
                (tokens[k + 1].kind == Token::String || tokens[k + 1].kind == Token::Quoted)) {
                tr.externalFile = tokens[k + 1].text;
                tr.externalAlias = ctx.externalAlias;
                text = QStringLiteral("INSERT INTO %1 %2 %3")
                           .arg(qualified(ctx.externalAlias, tokens[2].text), p.text(3, k),
                                p.text(k + 2, tokens.size() - 1));
            }
        }
        // Without the fail-on-error option a row that breaks a key or a rule is skipped.
        if (ctx.server) {
            // PostgreSQL has this clause for INSERT only, and it stands behind the rows, so an
            // UPDATE goes out without it.
            if (!ctx.failOnError && first.is("INSERT"))
                text += QStringLiteral(" ON CONFLICT DO NOTHING");
        } else if (!ctx.failOnError && !tokens[1].is("OR")) {
            // The text begins with the verb in either form, so cutting first.len characters
            // removes just that word: "INSERT INTO t" becomes "INSERT OR IGNORE INTO t". A
            // statement that brings its own OR clause keeps it.
            text = first.text + QStringLiteral(" OR IGNORE") + text.mid(first.len);
        }
        tr.statements << text;
        return tr;
    }
    // Statements with any other first word run as written, without leading comments and the
    // closing ";".
    tr.statements << body;
    return tr;
}

} // namespace db::detail
