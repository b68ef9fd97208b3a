/*
 * Turns SQL written for SQLite into text for PostgreSQL, and lists the server-side functions,
 * operators and collation that this text relies on. pgStatement first looks in a shared cache; on
 * a miss a Rewriter tokenizes the statement, gathers the tokens into atoms by parentheses,
 * rewrites from the innermost level outwards and joins the atoms' text again. The passes within a
 * level run in a fixed order, because some fold several atoms into finished text that later passes
 * do not enter. A result that depends on the tables' columns stays out of the cache. The
 * statements of pgServerKit must have run on the server before text that calls a vm_ function can
 * work there.
 */
#include "platform/db/PgDialect.h"

#include "platform/db/Error.h"
#include "platform/db/SqlText.h"

#include <QHash>
#include <QMutex>
#include <QSet>

#include <optional>
#include <tuple>

namespace db::detail
{

namespace
{

// A piece of a statement at one level of parentheses: a token, a name with its qualifiers, a
// function call or a parenthesised group (rewritten inside), or an expression a rewrite made.
struct Atom {
    // Word is a bare word and Name a quoted one. Path is either of them with dotted parts added,
    // Call is a Word that took in the parentheses after it, and Expr is finished text that the
    // passes treat as one opaque unit.
    enum Kind { Word, Name, String, Number, Param, Punct, Group, Call, Path, Expr };
    Kind kind = Expr;
    // For a Group or Call this already includes the parentheses and their rewritten contents.
    // render() reads text and gap alone, so a later change to `inner` would not reach the output.
    QString text;                      // as written out
    // render() leaves it out for the first atom of a slice, so a pass that replaces atoms hands
    // the gap of the first one on to the replacement.
    QString gap = QStringLiteral(" "); // what stands before it
    // call() changes it together with the text when a function gets another name, so that later
    // passes recognise the new function, as concatenations() does with VM_UPPER.
    QString word;                      // Word and Call: the word in upper case
    // The case is kept as written, unlike in `text`, where quoted parts are folded. A Name has one
    // part; a Path has at least two, and its last may be "*".
    QStringList parts;                 // Name and Path: the names as written, unquoted
    bool subquery = false;             // Group: it holds a SELECT
    // isComparison() has nothing else to go by, since it cannot look into an Expr's text.
    bool condition = false;            // Expr: a condition (a boolean on the server)
    QList<Atom> inner;                 // Group and Call: what the parentheses hold

    // N counts the literal's closing zero, hence N - 1. The literal must be in upper case, as
    // `word` is. A quoted "from" is a Name and so does not match FROM.
    template <qsizetype N> bool isWord(const char (&w)[N]) const
    {
        return kind == Word && word.size() == N - 1 && word == QLatin1StringView(w, N - 1);
    }
    template <qsizetype N> bool isPunct(const char (&p)[N]) const
    {
        return kind == Punct && text.size() == N - 1 && text == QLatin1StringView(p, N - 1);
    }
};

using Atoms = QList<Atom>;

// The words that cannot be a column, an alias or a function here. A word missing from this set is
// taken as a name, so adding or removing one shifts what isValue(), startsCall() and the alias
// checks accept.
const QSet<QString> &keywords()
{
    static const QSet<QString> k = [] {
        QSet<QString> s;
        for (const char *w :
             {"SELECT",     "FROM",   "WHERE",   "GROUP",  "BY",        "HAVING",   "ORDER",
              "LIMIT",      "OFFSET", "UNION",   "ALL",    "INTERSECT", "EXCEPT",   "JOIN",
              "INNER",      "LEFT",   "RIGHT",   "FULL",   "OUTER",     "CROSS",    "NATURAL",
              "ON",         "USING",  "AS",      "AND",    "OR",        "NOT",      "IN",
              "IS",         "NULL",   "LIKE",    "GLOB",   "BETWEEN",   "EXISTS",   "CASE",
              "WHEN",       "THEN",   "ELSE",    "END",    "DISTINCT",  "INTO",     "VALUES",
              "SET",        "INSERT", "UPDATE",  "DELETE", "ESCAPE",    "COLLATE",  "ASC",
              "DESC",       "CAST",   "DEFAULT", "TABLE",  "CREATE",    "VIEW",     "INDEX",
              "REFERENCES", "NULLS",  "FIRST",   "LAST",   "WITH",      "CONFLICT", "DO",
              "NOTHING",    "ISNULL", "NOTNULL", "ANY",    "SOME",      "REGEXP",   "MATCH"})
            s.insert(QLatin1String(w));
        return s;
    }();
    return k;
}

bool isKeyword(const Atom &a)
{
    return a.kind == Atom::Word && keywords().contains(a.word);
}

// Something that stands for a value.
bool isValue(const Atom &a)
{
    switch (a.kind) {
    case Atom::Name:
    case Atom::Path:
    case Atom::String:
    case Atom::Number:
    case Atom::Param:
    case Atom::Group:
    case Atom::Call:
    case Atom::Expr:
        return true;
    // A bare word outside the keyword set is read as a column name.
    case Atom::Word:
        return !isKeyword(a);
    default:
        return false;
    }
}

// The operators that bind tighter than LIKE and the comparisons.
bool isArithmetic(const Atom &a)
{
    if (a.kind != Atom::Punct)
        return false;
    // `*` is listed whether it multiplies or stands for the columns, so operandStart() and
    // operandEnd() also ask for a value on its far side.
    static const QSet<QString> ops = {
        QStringLiteral("*"),  QStringLiteral("/"), QStringLiteral("%"), QStringLiteral("+"),
        QStringLiteral("-"),  QStringLiteral("&"), QStringLiteral("|"), QStringLiteral("<<"),
        QStringLiteral(">>"), QStringLiteral("||")};
    return ops.contains(a.text);
}

// Tells whether an atom shows that the expression around it yields a boolean. AND, OR and NOT
// count because their result is one too. selectList() uses this to find the items that need a cast
// to integer.
bool isComparison(const Atom &a)
{
    if (a.kind == Atom::Expr)
        return a.condition;
    if (a.kind == Atom::Punct) {
        static const QSet<QString> ops = {
            QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("<"),
            QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
        return ops.contains(a.text);
    }
    return a.kind == Atom::Word &&
           (a.word == QLatin1String("IN") || a.word == QLatin1String("IS") ||
            a.word == QLatin1String("BETWEEN") || a.word == QLatin1String("AND") ||
            a.word == QLatin1String("OR") || a.word == QLatin1String("NOT") ||
            a.word == QLatin1String("EXISTS") || a.word == QLatin1String("LIKE"));
}

// Joins the atoms [from, to) into text; a negative `to` means up to the end. The first gap is
// dropped, so a slice can be put inside new text without stray spaces, and an empty range gives an
// empty string.
QString render(const Atoms &atoms, qsizetype from = 0, qsizetype to = -1)
{
    if (to < 0)
        to = atoms.size();
    QString out;
    for (qsizetype i = from; i < to; ++i) {
        if (i > from)
            out += atoms[i].gap;
        out += atoms[i].text;
    }
    return out;
}

// The text must already be in the server's dialect, because no pass rewrites inside an Expr.
Atom expr(const QString &text, const QString &gap, bool condition = false)
{
    Atom a;
    a.kind = Atom::Expr;
    a.text = text;
    a.gap = gap;
    a.condition = condition;
    return a;
}

// The text may hold several words. `AS vm_q1` becomes one atom whose word is "AS VM_Q1", which
// matches neither a keyword nor a test for AS alone.
Atom word(const QString &text, const QString &gap = QStringLiteral(" "))
{
    Atom a;
    a.kind = Atom::Word;
    a.text = text;
    a.word = text.toUpper();
    a.gap = gap;
    return a;
}

// The server folds bare names to lower case but takes quoted ones as they stand, while SQLite
// ignores case in both. Lower-casing quoted names lets "Parts" and Parts reach the same table.
QString folded(const QString &name)
{
    return quoteName(name.toLower());
}

// The atoms split at their commas (each comma at this level separates).
QList<Atoms> splitAtCommas(const Atoms &atoms, qsizetype from = 0, qsizetype to = -1)
{
    if (to < 0)
        to = atoms.size();
    // Starting with one empty part makes `a` give one part and `a, b` two. Commas inside nested
    // parentheses are not seen, as they sit within a single Group or Call atom.
    QList<Atoms> out(1);
    for (qsizetype i = from; i < to; ++i) {
        if (atoms[i].isPunct(","))
            out.append(Atoms());
        else
            out.last().append(atoms[i]);
    }
    // No atoms at all means no parts, so `f()` has zero arguments rather than one empty one.
    if (out.size() == 1 && out[0].isEmpty())
        out.clear();
    return out;
}

QString joinArgs(const QStringList &args)
{
    return args.join(QStringLiteral(", "));
}

// Words that end a condition or a select item.
bool endsOperand(const Atoms &l, qsizetype i)
{
    // Past the end counts as an end, so a caller may pass i + 1 without checking it.
    if (i >= l.size())
        return true;
    const Atom &a = l[i];
    if (a.isPunct(",") || a.isPunct(";"))
        return true;
    if (a.kind != Atom::Word)
        return false;
    // Comparison words such as IN, IS, LIKE and BETWEEN are left out on purpose: after them the
    // operand goes on to form a larger condition.
    static const QSet<QString> enders = {
        QStringLiteral("AND"),    QStringLiteral("OR"),      QStringLiteral("FROM"),
        QStringLiteral("AS"),     QStringLiteral("ORDER"),   QStringLiteral("GROUP"),
        QStringLiteral("LIMIT"),  QStringLiteral("UNION"),   QStringLiteral("INTERSECT"),
        QStringLiteral("EXCEPT"), QStringLiteral("HAVING"),  QStringLiteral("THEN"),
        QStringLiteral("WHERE"),  QStringLiteral("JOIN"),    QStringLiteral("LEFT"),
        QStringLiteral("INNER"),  QStringLiteral("CROSS"),   QStringLiteral("RIGHT"),
        QStringLiteral("FULL"),   QStringLiteral("NATURAL"), QStringLiteral("ELSE"),
        QStringLiteral("END"),    QStringLiteral("ON")};
    return enders.contains(a.word);
}

// One object rewrites one statement: the alias counter and the catalogue flag build up during
// run() and are not reset.
class Rewriter
{
public:
    Rewriter(const QString &sql, const PgColumnsOf &columnsOf)
        : sql_(sql), t_(tokenize(sql)), columnsOf_(columnsOf)
    {
    }

    // Cuts the text at its first ";", has level() build and rewrite the atoms, then applies the
    // rules that need the whole outermost statement, which is why statement() comes last and does
    // not see nested queries.
    QString run()
    {
        qsizetype end = t_.size() - 1; // the End token
        // One statement: a trailing ";" goes.
        for (qsizetype k = 0; k < end; ++k) {
            // Further semicolons may follow, so `DELETE FROM t;;` passes as one statement, while
            // `a; b` raises ExtraCharacters. A ";" inside a string literal belongs to that token
            // and does not count.
            if (t_[k].isPunct(';')) {
                for (qsizetype j = k + 1; j < end; ++j)
                    if (!t_[j].isPunct(';'))
                        raise(err::ExtraCharacters);
                end = k;
                break;
            }
        }
        Atoms l = level(0, end);
        statement(l);
        return render(l);
    }

private:
    // Gives the source text between token k and the one before it, so that line breaks and other
    // spacing survive the rewrite. The commonest gap, a single space, shares one static string
    // instead of making a copy.
    QString gapBefore(qsizetype k) const
    {
        static const QString space = QStringLiteral(" ");
        if (k == 0)
            return QString();
        const qsizetype prevEnd = t_[k - 1].pos + t_[k - 1].len;
        const qsizetype n = t_[k].pos - prevEnd;
        if (n == 0)
            return QString();
        if (n == 1 && sql_[prevEnd] == QLatin1Char(' '))
            return space;
        return sql_.mid(prevEnd, n);
    }

    // Finds the ")" that matches the "(" at `open` by counting depth: in `(a (b) c)` the count
    // goes 1, 2, 1, 0 and the last one is returned. Running out of tokens means the parentheses do
    // not balance, which is raised as a syntax error with the first 80 characters of the
    // statement.
    qsizetype closing(qsizetype open, qsizetype end) const
    {
        int depth = 0;
        for (qsizetype k = open; k < end; ++k) {
            if (t_[k].isPunct('('))
                ++depth;
            else if (t_[k].isPunct(')') && --depth == 0)
                return k;
        }
        raise(err::SyntaxError, sql_.left(80));
    }

    // Decides whether a "(" that follows these atoms opens a function's arguments. The last atom
    // must be a bare word that is no keyword, CAST excepted, since it is a keyword but is written
    // like a function.
    static bool startsCall(const Atoms &l)
    {
        if (l.isEmpty())
            return false;
        const Atom &name = l.last();
        if (name.kind != Atom::Word || (isKeyword(name) && name.word != QLatin1String("CAST")))
            return false;
        if (l.size() >= 2) {
            const Atom &before = l[l.size() - 2];
            // After these words comes a table or index name, and the parentheses behind it hold
            // columns. Without this, `INSERT INTO t (a, b)` would turn into a call of t, and
            // statement() would miss the column list.
            static const QSet<QString> tableWords = {
                QStringLiteral("INTO"),  QStringLiteral("TABLE"), QStringLiteral("UPDATE"),
                QStringLiteral("JOIN"),  QStringLiteral("FROM"),  QStringLiteral("VIEW"),
                QStringLiteral("INDEX"), QStringLiteral("ON"),    QStringLiteral("REFERENCES")};
            if (before.kind == Atom::Word && tableWords.contains(before.word))
                return false;
        }
        return true;
    }

    // The atoms of tokens [from, to), rewritten.
    Atoms level(qsizetype from, qsizetype to)
    {
        // Parentheses recurse before the atoms around them are transformed, so when the passes run
        // on this level each nested part is already one finished atom.
        Atoms l;
        qsizetype k = from;
        while (k < to) {
            const Token &tk = t_[k];
            Atom a;
            // The gap of a level's first token is not kept, but the one before the closing
            // parenthesis is added back when the group's text is made.
            a.gap = k == from ? QString() : gapBefore(k);
            if (tk.isPunct('(')) {
                const qsizetype c = closing(k, to);
                a.kind = Atom::Group;
                a.inner = level(k + 1, c);
                // This looks at the inner atoms after their own rewrite. A leading WITH counts as
                // well, since a common table expression there still makes the group a query.
                a.subquery = !a.inner.isEmpty() &&
                             (a.inner[0].isWord("SELECT") || a.inner[0].isWord("WITH"));
                a.text = QLatin1Char('(') + render(a.inner) + gapBefore(c) + QLatin1Char(')');
                k = c + 1;
                if (startsCall(l)) {
                    // The name takes over the group and becomes a Call in place, so no separate
                    // Group atom is added. Space between the name and "(" disappears on the way:
                    // `max (a)` comes out as `max(a)`.
                    Atom &name = l.last();
                    name.kind = Atom::Call;
                    name.inner = std::move(a.inner);
                    name.text = call(name, a.text);
                    continue;
                }
                l.append(std::move(a));
                continue;
            }
            if (tk.isPunct('.') && !l.isEmpty() &&
                (l.last().kind == Atom::Name || l.last().kind == Atom::Path ||
                 (l.last().kind == Atom::Word && !isKeyword(l.last()))) &&
                k + 1 < to && (t_[k + 1].isName() || t_[k + 1].isPunct('*'))) {
                // The dot and the name after it are merged into the atom before them, and k moves
                // on by two tokens. For `s.t.c` this happens twice and leaves one Path with three
                // parts, which the passes then see as a single value.
                Atom &p = l.last();
                if (p.kind != Atom::Path) {
                    // A Word's part comes from its text, a Name's from the unquoted spelling it
                    // already holds.
                    p.parts = {p.kind == Atom::Word ? p.text : p.parts.value(0)};
                    p.kind = Atom::Path;
                }
                const Token &n = t_[k + 1];
                p.parts << n.text;
                p.text += QLatin1Char('.') + (n.kind == Token::Quoted ? folded(n.text) : n.text);
                k += 2;
                continue;
            }
            switch (tk.kind) {
            case Token::Word:
                a.kind = Atom::Word;
                a.text = tk.text;
                a.word = tk.text.toUpper();
                // As Numbers they fit the rule for lone conditions: `WHERE TRUE` becomes 1 here,
                // and conditions() then makes it `WHERE 1 <> 0`. The server would refuse to
                // compare its own boolean TRUE with an integer column.
                if (a.word == QLatin1String("TRUE") || a.word == QLatin1String("FALSE")) {
                    // The values a YESNO column holds on both engines (SQLite's own TRUE).
                    a.kind = Atom::Number;
                    a.text =
                        a.word == QLatin1String("TRUE") ? QStringLiteral("1") : QStringLiteral("0");
                }
                break;
            case Token::Quoted:
                a.kind = Atom::Name;
                a.text = folded(tk.text);
                a.parts = {tk.text};
                break;
            case Token::String:
                a.kind = Atom::String;
                // Copied from the source rather than from the token, so that the quotes, and
                // doubled quotes inside, stay as written.
                a.text = sql_.mid(tk.pos, tk.len);
                break;
            case Token::Number:
                a.kind = Atom::Number;
                a.text = tk.text;
                break;
            case Token::Param:
                a.kind = Atom::Param;
                a.text = tk.text;
                break;
            default:
                a.kind = Atom::Punct;
                // The server has no `==` operator, and isComparison() looks for the single form.
                a.text = tk.text == QLatin1String("==") ? QStringLiteral("=") : tk.text;
                break;
            }
            l.append(std::move(a));
            ++k;
        }
        // The passes look at neighbours on both sides, so they can start once the whole level has
        // been gathered.
        transform(l);
        return l;
    }

    // A function call's text: `name` with its arguments `group` ("(...)", rewritten).
    QString call(Atom &name, const QString &group)
    {
        // Functions outside this set keep their name and arguments. A function added to the
        // branches below must be listed here too, or its branch is not reached.
        static const QSet<QString> rewritten = {
            QStringLiteral("PRINTF"),      QStringLiteral("UPPER"), QStringLiteral("LOWER"),
            QStringLiteral("MAX"),         QStringLiteral("MIN"),   QStringLiteral("CAST"),
            QStringLiteral("GROUP_CONCAT")};
        if (!rewritten.contains(name.word))
            return name.text + group;
        // The arguments were rewritten as part of the inner level, so rendering them gives text
        // ready for the server.
        const QList<Atoms> args = splitAtCommas(name.inner);
        QStringList texts;
        for (const Atoms &a : args)
            texts << render(a);
        const QString &w = name.word;
        auto asText = [](const QString &t) { return QStringLiteral("CAST(%1 AS text)").arg(t); };
        // The server's printf takes its values as a text array, hence the casts: `printf('%d', n)`
        // becomes `printf('%d', CAST(n AS text))`. The format itself is left alone, and a call
        // with nothing but a format falls through to the kit's one-argument printf.
        if (w == QLatin1String("PRINTF") && texts.size() > 1) {
            for (qsizetype i = 1; i < texts.size(); ++i)
                texts[i] = asText(texts[i]);
            return name.text + QLatin1Char('(') + joinArgs(texts) + QLatin1Char(')');
        }
        // The server's own upper and lower depend on the collation of the value; the kit's do not.
        if (w == QLatin1String("UPPER") || w == QLatin1String("LOWER")) {
            name.word = QStringLiteral("VM_") + w;
            return name.word.toLower() + group;
        }
        // With several arguments these pick among values of one row, which the server's max and
        // min cannot do: `max(a, b)` becomes `vm_max(a, b)`. With one argument they are aggregates
        // and stay.
        if ((w == QLatin1String("MAX") || w == QLatin1String("MIN")) && texts.size() > 1) {
            name.word = QStringLiteral("VM_") + w;
            return name.word.toLower() + group;
        }
        // string_agg wants text and an explicit separator, so the value is cast and a comma is
        // supplied when none is given. DISTINCT has to stay in front of the cast:
        // `group_concat(DISTINCT a)` becomes `string_agg(DISTINCT CAST(a AS text), ',')`.
        if (w == QLatin1String("GROUP_CONCAT") && !texts.isEmpty()) {
            QString first = texts[0];
            QString distinct;
            if (!args[0].isEmpty() && args[0][0].isWord("DISTINCT")) {
                distinct = QStringLiteral("DISTINCT ");
                first = render(args[0], 1).trimmed();
            }
            name.word = QStringLiteral("STRING_AGG");
            return QStringLiteral("string_agg(%1%2, %3)")
                .arg(distinct, asText(first), texts.size() > 1 ? texts[1] : QStringLiteral("','"));
        }
        if (w == QLatin1String("CAST") && args.size() == 1) {
            const Atoms &in = args[0];
            const qsizetype n = in.size();
            // Just a type of one plain word is handled. In `AS VARCHAR(10)` the type has become a
            // Call, so such a cast goes through unchanged.
            if (n >= 3 && in[n - 2].isWord("AS") && in[n - 1].kind == Atom::Word) {
                const QString type = in[n - 1].word;
                const QString value = render(in, 0, n - 2);
                if (type == QLatin1String("INTEGER") || type == QLatin1String("INT") ||
                    type == QLatin1String("BIGINT")) {
                    // SQLite reads a text's leading number, 0 for none; the server refuses.
                    name.word = QStringLiteral("VM_INTEGER");
                    return QStringLiteral("vm_integer(%1)").arg(value);
                }
                // SQLite's REAL has eight bytes, while the type named real on the server has four
                // and would lose digits.
                if (type == QLatin1String("REAL"))
                    return QStringLiteral("CAST(%1 AS double precision)").arg(value);
            }
        }
        // Reached by the cases that need no change, such as max with one argument or a cast to
        // TEXT.
        return name.text + group;
    }

    // Runs the passes over one level. The order matters because likes() and selectList() fold
    // atoms into Expr text that nothing enters afterwards: concatenations() must add its casts
    // before likes() swallows the operands, and selectList() comes last so that the conditions and
    // collations it wraps are already rewritten.
    void transform(Atoms &l)
    {
        isAndCollate(l);
        concatenations(l);
        likes(l);
        conditions(l);
        joins(l);
        limits(l);
        selectList(l);
    }

    // `a IS b` with a value, and the collations SQLite names.
    static void isAndCollate(Atoms &l)
    {
        for (qsizetype i = 0; i + 1 < l.size(); ++i) {
            if (l[i].isWord("IS")) {
                qsizetype j = i + 1;
                const bool negated = l[j].isWord("NOT");
                if (negated)
                    ++j;
                // IS [NOT] NULL and IS [NOT] DISTINCT FROM are the same on the server and stay.
                if (j >= l.size() || l[j].isWord("NULL") || l[j].isWord("DISTINCT"))
                    continue;
                // The server's IS does not take a plain value on its right, and `=` would give
                // NULL for a NULL operand. So `a IS 5` becomes `a IS NOT DISTINCT FROM 5`, and `a
                // IS NOT b` becomes `a IS DISTINCT FROM b`.
                l[i].text = negated ? QStringLiteral("IS DISTINCT FROM")
                                    : QStringLiteral("IS NOT DISTINCT FROM");
                // The atom still answers to IS although its text now has several words, so
                // isComparison() goes on seeing a condition.
                l[i].word = QStringLiteral("IS");
                // The NOT is already part of the new text; leaving the atom in would negate twice.
                if (negated)
                    l.removeAt(i + 1);
            } else if (l[i].isWord("COLLATE") &&
                       (l[i + 1].kind == Atom::Word || l[i + 1].kind == Atom::Name)) {
                const QString c =
                    l[i + 1].kind == Atom::Word ? l[i + 1].word : l[i + 1].parts[0].toUpper();
                // "C" orders by bytes, and vmtext is the collation pgServerKit creates. A
                // collation with a name not listed here is passed on as written.
                if (c == QLatin1String("BINARY") || c == QLatin1String("RTRIM"))
                    l[i + 1] = expr(QStringLiteral("\"C\""), l[i + 1].gap);
                else if (c == QLatin1String("NOCASE") || c == QLatin1String("VMTEXT"))
                    l[i + 1] = expr(QStringLiteral("vmtext"), l[i + 1].gap);
            }
        }
    }

    // `a || b`: SQLite makes text of any value and binds || tighter than any arithmetic.
    static void concatenations(Atoms &l)
    {
        // Calls whose result is text already and needs no cast. The names are those that call()
        // leaves behind, hence VM_UPPER and STRING_AGG and not UPPER and GROUP_CONCAT.
        static const QSet<QString> textFunctions = {
            QStringLiteral("SUBSTR"),    QStringLiteral("TRIM"),     QStringLiteral("LTRIM"),
            QStringLiteral("RTRIM"),     QStringLiteral("PRINTF"),   QStringLiteral("REPLACE"),
            QStringLiteral("VM_UPPER"),  QStringLiteral("VM_LOWER"), QStringLiteral("STRING_AGG"),
            QStringLiteral("SUBSTRING"), QStringLiteral("TYPEOF")};
        for (qsizetype i = 1; i + 1 < l.size(); ++i) {
            if (!l[i].isPunct("||") || !isValue(l[i - 1]) || !isValue(l[i + 1]))
                continue;
            // A whole chain is taken at once: s is its first operand, e its last, and the operands
            // lie two apart with an operator between them. For `a || b || c` with a at 1, s is 1
            // and e is 5.
            const qsizetype s = i - 1;
            qsizetype e = i + 1;
            while (e + 2 < l.size() && l[e + 1].isPunct("||") && isValue(l[e + 2]))
                e += 2;
            QString text;
            for (qsizetype k = s; k <= e; k += 2) {
                const Atom &a = l[k];
                // Literals, parameters and text functions stay bare; columns, numbers, groups and
                // other calls are cast. `'No. ' || n` becomes `'No. ' || CAST(n AS text)`.
                const bool isText = a.kind == Atom::String || a.kind == Atom::Param ||
                                    (a.kind == Atom::Call && textFunctions.contains(a.word));
                if (k > s)
                    text += QStringLiteral(" || ");
                text += isText ? a.text : QStringLiteral("CAST(%1 AS text)").arg(a.text);
            }
            // On the server || binds looser than * and +, so next to arithmetic the chain needs
            // parentheses to keep SQLite's reading: `2 + a || b` becomes `2 + (CAST(a AS text) ||
            // CAST(b AS text))`.
            const bool tight =
                (s > 0 && isArithmetic(l[s - 1])) || (e + 1 < l.size() && isArithmetic(l[e + 1]));
            if (tight)
                text = QLatin1Char('(') + text + QLatin1Char(')');
            // The chain shrinks to one Expr at s. Setting i back to s keeps the loop in step with
            // the atoms that moved down.
            l[s] = expr(text, l[s].gap);
            l.remove(s + 1, e - s);
            i = s;
        }
    }

    // The extent of the operand that ends at `i` (going back) or starts at `i` (going on).
    static qsizetype operandStart(const Atoms &l, qsizetype i)
    {
        // The operand may end in `COLLATE c`; `i` then points at c, and two steps back is the
        // value it applies to.
        if (i >= 2 && l[i - 1].isWord("COLLATE"))
            i -= 2;
        // Walks back over pairs of operator and value, so for `a + b * c LIKE p` it goes from c
        // through b to a. Comparisons and logic words stop it, as they bind looser than LIKE.
        while (i >= 2 && isArithmetic(l[i - 1]) && isValue(l[i - 2]))
            i -= 2;
        // A sign belongs to the operand when no value stands before it, as in `WHERE -a LIKE p`.
        if (i >= 1 && (l[i - 1].isPunct("-") || l[i - 1].isPunct("+")) &&
            (i == 1 || !isValue(l[i - 2])))
            --i;
        return i;
    }

    // Mirrors operandStart() going forward: an optional sign, a value, pairs of operator and
    // value, then an optional COLLATE. It returns the last atom's index, or -1 when no value
    // stands where one must, which likes() reports as a syntax error.
    static qsizetype operandEnd(const Atoms &l, qsizetype i)
    {
        if (i < l.size() && (l[i].isPunct("-") || l[i].isPunct("+")))
            ++i;
        if (i >= l.size() || !isValue(l[i]))
            return -1;
        while (i + 2 < l.size() && isArithmetic(l[i + 1]) && isValue(l[i + 2]))
            i += 2;
        if (i + 2 < l.size() && l[i + 1].isWord("COLLATE"))
            i += 2;
        return i;
    }

    // `a LIKE p`: case ignored and accents kept, as the layer's LIKE matches on SQLite.
    static void likes(Atoms &l)
    {
        for (qsizetype i = 1; i + 1 < l.size(); ++i) {
            if (!l[i].isWord("LIKE"))
                continue;
            // In `a NOT LIKE p` the left operand ends one atom further back. The NOT falls inside
            // the replaced range and is written again in the new text.
            const bool negated = l[i - 1].isWord("NOT");
            const qsizetype leftEnd = negated ? i - 2 : i - 1;
            if (leftEnd < 0 || !isValue(l[leftEnd]))
                raise(err::SyntaxError, render(l).left(80));
            const qsizetype s = operandStart(l, leftEnd);
            const qsizetype rightEnd = operandEnd(l, i + 1);
            if (rightEnd < 0)
                raise(err::SyntaxError, render(l).left(80));
            qsizetype e = rightEnd;
            // An ESCAPE clause is written even if the statement has none: the server would
            // otherwise take a backslash as the escape character, and SQLite has none by default.
            QString escape = QStringLiteral("''");
            if (e + 2 < l.size() && l[e + 1].isWord("ESCAPE") && isValue(l[e + 2])) {
                escape = l[e + 2].text;
                e += 2;
            }
            // Lowering both sides makes the match ignore case, and COLLATE "C" keeps the operand's
            // own collation, such as the nondeterministic vmtext, out of it. The four texts go
            // into a single arg() call because chained calls would also replace a "%1" that stands
            // in a pattern like '%1'.
            const QString text =
                QStringLiteral("vm_lower(%1) COLLATE \"C\" %2LIKE vm_lower(%3) ESCAPE %4")
                    .arg(render(l, s, leftEnd + 1), negated ? QStringLiteral("NOT ") : QString(),
                         render(l, i + 1, rightEnd + 1), escape);
            // Marked as a condition so that selectList() still casts it to 1 or 0 when it is a
            // select item.
            l[s] = expr(text, l[s].gap, true);
            l.remove(s + 1, e - s);
            i = s;
        }
    }

    // A number or a column standing alone as a condition is true when not 0, as on SQLite.
    static void conditions(Atoms &l)
    {
        static const QSet<QString> openers = {QStringLiteral("WHERE"),  QStringLiteral("ON"),
                                              QStringLiteral("HAVING"), QStringLiteral("AND"),
                                              QStringLiteral("OR"),     QStringLiteral("NOT")};
        // The ANDs of BETWEEN ... AND ... join no conditions.
        QSet<qsizetype> betweenAnds;
        // Each BETWEEN claims the next unclaimed AND. In `a BETWEEN 1 AND 5 AND b` the first AND
        // is recorded and the second still joins conditions, so b can become `b <> 0` while 5
        // stays a bound. The recorded positions hold for the whole pass, since it replaces atoms
        // without adding or removing them.
        for (qsizetype i = 0, open = 0; i < l.size(); ++i) {
            if (l[i].isWord("BETWEEN"))
                ++open;
            else if (open > 0 && l[i].isWord("AND")) {
                betweenAnds.insert(i);
                --open;
            }
        }
        auto logic = [&](qsizetype i) {
            return i < l.size() &&
                   (l[i].isWord("OR") || (l[i].isWord("AND") && !betweenAnds.contains(i)));
        };
        for (qsizetype i = 0; i < l.size(); ++i) {
            const Atom &a = l[i];
            // A group's contents were handled on their own level, and an Expr is finished text.
            if (a.kind == Atom::Group || a.kind == Atom::String || a.kind == Atom::Expr ||
                !isValue(a))
                continue;
            // What stands before the atom decides whether it begins a condition; for the first
            // atom of the level there is nothing.
            const Atom *prev = i > 0 ? &l[i - 1] : nullptr;
            const bool afterOpener = prev && prev->kind == Atom::Word &&
                                     openers.contains(prev->word) && !betweenAnds.contains(i - 1);
            // At the start of a select item or of a parenthesised level a lone column is usually a
            // plain value, so this position counts just when a logical AND or OR follows, as in
            // `SELECT a OR b`.
            const bool atItemStart =
                !prev || prev->isPunct(",") || prev->isWord("SELECT") || prev->isWord("DISTINCT");
            // Whether an AND ends the operand is left to logic(), because endsOperand() cannot
            // tell the AND of a BETWEEN from a logical one.
            const bool ends = i + 1 >= l.size() || logic(i + 1) ||
                              (endsOperand(l, i + 1) && !l[i + 1].isWord("AND"));
            // `WHERE active AND n > 3` becomes `WHERE active <> 0 AND n > 3`: active stands alone
            // between WHERE and AND, whereas n is followed by ">" and is left as it is.
            if ((afterOpener && ends) || (atItemStart && logic(i + 1)))
                l[i] = expr(a.text + QStringLiteral(" <> 0"), a.gap, true);
        }
    }

    // CROSS JOIN t ON ...: SQLite's way to keep the join order; the server reads an inner join.
    // A subquery in FROM or JOIN takes an alias when it has none.
    void joins(Atoms &l)
    {
        // Tells a comma that joins tables from one between select items or sort terms, so that a
        // subquery used as a value gets no alias.
        bool inFrom = false;
        for (qsizetype i = 0; i < l.size(); ++i) {
            Atom &a = l[i];
            if (a.isWord("FROM"))
                inFrom = true;
            else if (a.isWord("WHERE") || a.isWord("GROUP") || a.isWord("ORDER") ||
                     a.isWord("LIMIT") || a.isWord("UNION") || a.isWord("HAVING") ||
                     a.isWord("SET") || a.isWord("SELECT") || a.isWord("INTERSECT") ||
                     a.isWord("EXCEPT"))
                inFrom = false;
            if (a.isWord("CROSS") && i + 1 < l.size() && l[i + 1].isWord("JOIN")) {
                // Looks past the table and its alias for an ON. A comma or another keyword first
                // means a true cross join, which stays: `a CROSS JOIN b AS x ON a.i = x.i` turns
                // into `a JOIN b AS x ON a.i = x.i`, but `a CROSS JOIN b WHERE ...` does not
                // change.
                for (qsizetype k = i + 2; k < l.size(); ++k) {
                    const Atom &b = l[k];
                    if (b.isWord("ON")) {
                        // JOIN takes the gap of the CROSS that is removed, which keeps the layout.
                        l[i + 1].gap = a.gap;
                        l.removeAt(i);
                        break;
                    }
                    if (b.isPunct(",") || (b.kind == Atom::Word && isKeyword(b) && !b.isWord("AS")))
                        break;
                }
                continue;
            }
            if (a.kind == Atom::Group && a.subquery && i > 0 &&
                (l[i - 1].isWord("FROM") || l[i - 1].isWord("JOIN") ||
                 (inFrom && l[i - 1].isPunct(",")))) {
                // An alias may follow with AS, as a quoted name or as a bare word that is no
                // keyword. A keyword there, such as WHERE or ON, means the subquery has none.
                const bool named =
                    i + 1 < l.size() && (l[i + 1].isWord("AS") || l[i + 1].kind == Atom::Name ||
                                         (l[i + 1].kind == Atom::Word && !isKeyword(l[i + 1])));
                // The counter belongs to the whole statement, not to the level, so the added
                // aliases vm_q1, vm_q2 and so on differ from one another even across nested
                // queries.
                if (!named)
                    l.insert(i + 1, word(QStringLiteral("AS vm_q%1").arg(++subqueries_)));
            }
        }
    }

    // LIMIT n, m and LIMIT -1.
    static void limits(Atoms &l)
    {
        for (qsizetype i = 0; i + 1 < l.size(); ++i) {
            if (!l[i].isWord("LIMIT"))
                continue;
            // SQLite reads a negative limit as no limit, and the server refuses it. The minus sign
            // becomes ALL and the number goes, so `LIMIT -1 OFFSET 5` ends up as `LIMIT ALL OFFSET
            // 5`.
            if (i + 2 < l.size() && l[i + 1].isPunct("-") && l[i + 2].kind == Atom::Number) {
                l[i + 1] = word(QStringLiteral("ALL"));
                l.removeAt(i + 2);
            } else if (i + 3 < l.size() && isValue(l[i + 1]) && l[i + 2].isPunct(",") &&
                       isValue(l[i + 3])) {
                // In the comma form the offset comes first: `LIMIT 20, 10` becomes `LIMIT 10
                // OFFSET 20`.
                const QString offset = l[i + 1].text;
                l[i + 1] = expr(l[i + 3].text + QStringLiteral(" OFFSET ") + offset, l[i + 1].gap);
                l.remove(i + 2, 2);
            }
        }
    }

    // One item of a select list: its expression's extent and its alias.
    struct Item {
        qsizetype from = 0, to = 0; // the expression: atoms [from, to)
        qsizetype end = 0;          // the item with its alias
        QString alias;              // lower case, unquoted
    };

    // Cuts the select list [from, to) at its commas. The loop runs up to `to` itself so that the
    // last item is closed as well; an empty range therefore gives one empty item.
    static QList<Item> items(const Atoms &l, qsizetype from, qsizetype to)
    {
        QList<Item> out;
        qsizetype s = from;
        for (qsizetype i = from; i <= to; ++i) {
            if (i < to && !l[i].isPunct(","))
                continue;
            Item it;
            it.from = s;
            it.to = it.end = i;
            const qsizetype n = i - s;
            // `e AS x`: the alias is the last atom and AS the one before it, so the expression
            // ends two atoms earlier.
            if (n >= 3 && l[i - 2].isWord("AS")) {
                it.to = i - 2;
                it.alias = l[i - 1].kind == Atom::Name ? l[i - 1].parts[0] : l[i - 1].text;
            } else if (n >= 2 &&
                       (l[i - 1].kind == Atom::Name ||
                        (l[i - 1].kind == Atom::Word && !isKeyword(l[i - 1]))) &&
                       isValue(l[i - 2])) {
                // An alias without AS is a name right after a value, as in `count(*) c`. A single
                // atom is an expression and has no alias.
                it.to = i - 1;
                it.alias = l[i - 1].kind == Atom::Name ? l[i - 1].parts[0] : l[i - 1].text;
            }
            it.alias = it.alias.toLower();
            out.append(it);
            s = i + 1;
        }
        return out;
    }

    // Makes a key for comparing expressions, not text for output: `T."Name"` and `t.name` both
    // give `t.name`.
    static QString normal(const QString &text)
    {
        QString out;
        for (const QChar c : text)
            if (!c.isSpace() && c != QLatin1Char('"'))
                out += c.toLower();
        return out;
    }

    // The end of a select list that starts at `from`.
    static qsizetype listEnd(const Atoms &l, qsizetype from)
    {
        static const QSet<QString> enders = {QStringLiteral("FROM"),   QStringLiteral("INTO"),
                                             QStringLiteral("WHERE"),  QStringLiteral("GROUP"),
                                             QStringLiteral("ORDER"),  QStringLiteral("LIMIT"),
                                             QStringLiteral("UNION"),  QStringLiteral("INTERSECT"),
                                             QStringLiteral("EXCEPT"), QStringLiteral("HAVING")};
        // A FROM within parentheses belongs to a nested atom and does not end the list. With no
        // ender at this level the list runs to the last atom.
        qsizetype i = from;
        while (i < l.size() && !(l[i].kind == Atom::Word && enders.contains(l[i].word)))
            ++i;
        return i;
    }

    void selectList(Atoms &l)
    {
        // A level can hold several SELECTs, joined by UNION for example, and each has its own
        // list.
        for (qsizetype s = 0; s < l.size(); ++s) {
            if (!l[s].isWord("SELECT"))
                continue;
            qsizetype from = s + 1;
            if (from < l.size() && (l[from].isWord("DISTINCT") || l[from].isWord("ALL")))
                ++from;
            // The bound stays right through expandStars(), which puts one atom in the place of
            // one, however many columns its text names.
            qsizetype to = listEnd(l, from);
            expandStars(l, from, to);
            // Conditions in the list give 1 or 0, as on SQLite.
            const QList<Item> its = items(l, from, to);
            // Goes from the last item to the first, because folding an item into one atom moves
            // the atoms behind it, and the extents of items not yet handled must stay valid.
            for (qsizetype k = its.size() - 1; k >= 0; --k) {
                const Item &it = its[k];
                // A comparison between CASE and END chooses a branch and does not make the item
                // itself a boolean.
                int caseDepth = 0;
                bool condition = false;
                for (qsizetype i = it.from; i < it.to; ++i) {
                    if (l[i].isWord("CASE"))
                        ++caseDepth;
                    else if (l[i].isWord("END"))
                        --caseDepth;
                    else if (caseDepth == 0 && isComparison(l[i]))
                        condition = true;
                }
                if (!condition)
                    continue;
                // The expression is wrapped and the alias behind it left in place: `SELECT a > 1
                // AS big` becomes `SELECT CAST((a > 1) AS integer) AS big`. A NULL result stays
                // NULL.
                const QString text =
                    QStringLiteral("CAST((%1) AS integer)").arg(render(l, it.from, it.to));
                l[it.from] = expr(text, l[it.from].gap);
                l.remove(it.from + 1, it.to - it.from - 1);
            }
            // Runs after the casts, so that it compares sort terms with the list as it will be
            // sent.
            distinctOrder(l, s);
        }
    }

    // SELECT DISTINCT ... ORDER BY e, e not in the list: the server refuses what SQLite sorts
    // by any row of each group; grouping by the list does the same.
    static void distinctOrder(Atoms &l, qsizetype s)
    {
        // Applies just to a SELECT DISTINCT that opens the level.
        if (s != 0 || l.size() < 3 || !l[1].isWord("DISTINCT"))
            return;
        qsizetype order = -1;
        int caseDepth = 0;
        for (qsizetype i = 2; i < l.size(); ++i) {
            const Atom &a = l[i];
            if (a.isWord("CASE"))
                ++caseDepth;
            else if (a.isWord("END"))
                --caseDepth;
            else if (caseDepth == 0 && (a.isWord("UNION") || a.isWord("INTERSECT") ||
                                        a.isWord("EXCEPT") || a.isWord("GROUP")))
                return;
            else if (caseDepth == 0 && a.isWord("ORDER") && i + 1 < l.size() &&
                     l[i + 1].isWord("BY"))
                order = i;
        }
        // Without an ORDER BY there is nothing for the server to refuse.
        if (order < 0)
            return;
        const qsizetype to = listEnd(l, 2);
        const QList<Item> its = items(l, 2, to);
        QSet<QString> known;
        for (const Item &it : its) {
            const QString e = normal(render(l, it.from, it.to));
            // With a star in the list the items do not tell how many columns there are, so the
            // grouping ordinals could not be written.
            if (e == QLatin1String("*") || e.endsWith(QLatin1String(".*")))
                return;
            // A sort term may repeat a list expression or use its alias, and both count as listed.
            known << e;
            if (!it.alias.isEmpty())
                known << it.alias;
        }
        qsizetype orderEnd = order + 2;
        while (orderEnd < l.size() && !l[orderEnd].isWord("LIMIT"))
            ++orderEnd;
        const QList<Atoms> terms = splitAtCommas(l, order + 2, orderEnd);
        QStringList rewritten;
        bool needed = false;
        for (const Atoms &t : terms) {
            qsizetype n = t.size();
            // Strips the direction and the NULLS placement to get at the bare expression, but
            // keeps at least one atom. They are put back as the suffix.
            while (n > 1 &&
                   (t[n - 1].isWord("ASC") || t[n - 1].isWord("DESC") || t[n - 1].isWord("FIRST") ||
                    t[n - 1].isWord("LAST") || t[n - 1].isWord("NULLS")))
                --n;
            const QString e = render(t, 0, n);
            QString suffix;
            for (qsizetype k = n; k < t.size(); ++k)
                suffix += t[k].gap + t[k].text;
            // A lone number is a position in the select list and so refers to a listed item.
            const bool listed = (n == 1 && t[0].kind == Atom::Number) || known.contains(normal(e));
            needed |= !listed;
            // Once the rows are grouped, an unlisted expression has to be reduced to one value for
            // the group, and min() does that. Listed terms are constant within their group and
            // stay.
            rewritten << (listed ? e : QStringLiteral("min(%1)").arg(e)) + suffix;
        }
        if (!needed)
            return;
        // Positions save repeating the expressions: three items give `GROUP BY 1, 2, 3`.
        QStringList ordinals;
        for (qsizetype i = 1; i <= its.size(); ++i)
            ordinals << QString::number(i);
        Atom group = word(QStringLiteral("GROUP BY ") + ordinals.join(QStringLiteral(", ")));
        Atom by = expr(QStringLiteral("ORDER BY ") + rewritten.join(QStringLiteral(", ")),
                       QStringLiteral(" "));
        // The ORDER BY goes in first and the GROUP BY at the same index after it, which leaves
        // GROUP BY in front. DISTINCT is removed last because that shifts the other positions.
        // `SELECT DISTINCT name FROM t ORDER BY pos DESC` ends as `SELECT name FROM t GROUP BY 1
        // ORDER BY min(pos) DESC`.
        l.remove(order, orderEnd - order);
        l.insert(order, by);
        l.insert(order, group);
        l.removeAt(1);
    }

    // `*` and `t.*` in the select list [from, to) as the tables' declared columns.
    void expandStars(Atoms &l, qsizetype from, qsizetype to)
    {
        // A cheap look before the FROM clause is read. A multiplication's `*` passes it too; that
        // costs the statement its cache entry, and the loop at the end leaves the operator alone.
        bool star = false;
        for (qsizetype i = from; i < to && !star; ++i)
            star = l[i].isPunct("*") ||
                   (l[i].kind == Atom::Path && l[i].parts.last() == QLatin1String("*"));
        if (!star)
            return;
        // Set before columnsOf_ is tested. If text with its star left in were cached, a later call
        // that does bring a catalogue would get it back unexpanded.
        catalogue_ = true;
        if (!columnsOf_)
            return;
        struct Source {
            QString name;      // how the statement names it (alias or table), lower case
            QString reference; // the text that qualifies a column of it
            QString qualifier, table;
        };
        QList<Source> sources;
        // Turns false when FROM holds something whose columns cannot be looked up. A bare `*` is
        // then left as it is, while `t.*` for a known table can still be expanded.
        bool complete = true;
        qsizetype f = to;
        // Steps over INTO and the single atom that names its target.
        if (f < l.size() && l[f].isWord("INTO"))
            f += 2;
        if (f < l.size() && l[f].isWord("FROM")) {
            qsizetype i = f + 1;
            // True where a table may come next: after FROM, a comma or a JOIN. It keeps the column
            // names of an ON condition from being taken for tables.
            bool expectTable = true;
            while (i < l.size()) {
                const Atom &a = l[i];
                if (a.isWord("WHERE") || a.isWord("GROUP") || a.isWord("ORDER") ||
                    a.isWord("LIMIT") || a.isWord("UNION") || a.isWord("HAVING") ||
                    a.isWord("INTERSECT") || a.isWord("EXCEPT"))
                    break;
                if (a.isPunct(",") || a.isWord("JOIN")) {
                    expectTable = true;
                } else if (a.isWord("ON") || a.isWord("USING")) {
                    expectTable = false;
                } else if (expectTable && (a.kind == Atom::Name || a.kind == Atom::Path ||
                                           (a.kind == Atom::Word && !isKeyword(a)))) {
                    Source src;
                    QStringList parts = a.kind == Atom::Word ? QStringList{a.text} : a.parts;
                    src.table = parts.last();
                    src.qualifier = parts.size() > 1 ? parts[parts.size() - 2] : QString();
                    src.name = src.table.toLower();
                    src.reference = a.text;
                    qsizetype j = i + 1;
                    if (j < l.size() && l[j].isWord("AS"))
                        ++j;
                    if (j < l.size() && (l[j].kind == Atom::Name ||
                                         (l[j].kind == Atom::Word && !isKeyword(l[j])))) {
                        // With an alias the columns have to be qualified by it, since the server
                        // no longer accepts the table's own name there. Moving i to the alias
                        // keeps it from being read again.
                        src.name = (l[j].kind == Atom::Name ? l[j].parts[0] : l[j].text).toLower();
                        src.reference = l[j].text;
                        i = j;
                    }
                    sources << src;
                    expectTable = false;
                } else if (expectTable) {
                    complete = false; // a subquery or a table function
                    expectTable = false;
                }
                ++i;
            }
        }
        // Gives the table's columns, qualified and folded, or an empty list when the catalogue has
        // none for it.
        auto columns = [&](const Source &src) {
            QStringList out;
            for (const QString &c : columnsOf_(src.qualifier, src.table))
                out << src.reference + QLatin1Char('.') + folded(c);
            return out;
        };
        for (qsizetype i = from; i < to; ++i) {
            const Atom &a = l[i];
            QStringList names;
            // A `*` at the start of an item means all columns; anywhere else it multiplies.
            if (a.isPunct("*") && (i == from || l[i - 1].isPunct(",")) && complete) {
                for (const Source &src : sources) {
                    const QStringList c = columns(src);
                    // One table without known columns cancels the whole expansion, because a
                    // partial list would silently leave out that table's columns.
                    if (c.isEmpty()) {
                        names.clear();
                        break;
                    }
                    names << c;
                }
            } else if (a.kind == Atom::Path && a.parts.last() == QLatin1String("*")) {
                // The part just before the star names the source, which for `s.t.*` is t.
                const QString name = a.parts[a.parts.size() - 2].toLower();
                for (const Source &src : sources)
                    if (src.name == name) {
                        names = columns(src);
                        break;
                    }
            }
            // With no columns found the star stays for the server to resolve.
            if (!names.isEmpty())
                l[i] = expr(names.join(QStringLiteral(", ")), a.gap);
        }
    }

    // What the whole statement says: the conflict clauses, Jet's DELETE * FROM.
    void statement(Atoms &l)
    {
        if (l.size() < 3)
            return;
        if ((l[0].isWord("INSERT") || l[0].isWord("UPDATE")) && l[1].isWord("OR")) {
            // A copy, because the atom itself is removed before it is looked at again.
            const Atom how = l[2];
            // Replacing a row has no counterpart among these rewrites, so it is refused instead of
            // being run as a plain insert.
            if (how.isWord("REPLACE"))
                raise(err::SyntaxError, render(l).left(80));
            l.remove(1, 2);
            // The conflict clause belongs at the very end: `INSERT OR IGNORE INTO t VALUES (1)`
            // becomes `INSERT INTO t VALUES (1) ON CONFLICT DO NOTHING`.
            if (how.isWord("IGNORE") && l[0].isWord("INSERT"))
                l.append(word(QStringLiteral("ON CONFLICT DO NOTHING")));
        }
        // INSERT INTO t SELECT ... / VALUES ... names t's declared columns: the hidden rowid
        // takes no value.
        if (l.size() > 3 && l[0].isWord("INSERT") && l[1].isWord("INTO") &&
            (l[2].kind == Atom::Name || l[2].kind == Atom::Path ||
             (l[2].kind == Atom::Word && !isKeyword(l[2]))) &&
            !(l[3].kind == Atom::Group && !l[3].subquery) && !l[3].isWord("DEFAULT") &&
            (catalogue_ = true) && columnsOf_) {
            // The assignment to catalogue_ in the condition above is deliberate. It comes after
            // the tests of the statement's form and before the one for columnsOf_, so an insert
            // without a column list stays out of the cache even when no catalogue was given.
            const QStringList parts = l[2].kind == Atom::Word ? QStringList{l[2].text} : l[2].parts;
            QStringList columns;
            for (const QString &c :
                 columnsOf_(parts.size() > 1 ? parts[parts.size() - 2] : QString(), parts.last()))
                columns << folded(c);
            // With declared columns a and b, `INSERT INTO t VALUES (1, 2)` gets the list (a, b)
            // after t. If the catalogue gives none, the statement is left as written.
            if (!columns.isEmpty())
                l.insert(3, expr(QLatin1Char('(') + columns.join(QStringLiteral(", ")) +
                                     QLatin1Char(')'),
                                 QStringLiteral(" ")));
        }
        if (l[0].isWord("REPLACE")) {
            raise(err::SyntaxError, render(l).left(80));
        } else if (l[0].isWord("DELETE")) {
            // Drops whatever stands between DELETE and FROM, so `DELETE * FROM t` becomes `DELETE
            // FROM t`. A plain DELETE FROM has nothing to drop, and without a FROM nothing is
            // touched.
            qsizetype from = 1;
            while (from < l.size() && !l[from].isWord("FROM"))
                ++from;
            if (from > 1 && from < l.size())
                l.remove(1, from - 1);
        }
    }

public:
    // The rewrite read the catalogue (or would have, given one): it holds for this text only while
    // the tables stay as they are.
    bool catalogue() const { return catalogue_; }

private:
    // Kept beside the tokens because their positions are offsets into this text, from which gaps
    // and string literals are copied.
    QString sql_;
    QList<Token> t_;
    PgColumnsOf columnsOf_;
    int subqueries_ = 0;
    // Goes from false to true once and stays so, whichever nested level set it.
    bool catalogue_ = false;
};

// The rewrites made, by the caller's text: the program runs few distinct texts (values are bound),
// again and again.
class Rewrites
{
public:
    // The text is copied out while the lock is held, so clearing the table from another thread
    // cannot affect the caller.
    std::optional<QString> find(const QString &sql)
    {
        QMutexLocker lock(&mutex_);
        const auto it = done_.constFind(sql);
        if (it == done_.cend())
            return std::nullopt;
        return it.value();
    }
    void keep(const QString &sql, const QString &rewritten)
    {
        QMutexLocker lock(&mutex_);
        // A full table is emptied rather than trimmed: that bounds the memory without tracking
        // use, and texts still in use are simply rewritten and kept again.
        if (done_.size() >= kMost)
            done_.clear();
        done_.insert(sql, rewritten);
    }

private:
    static constexpr qsizetype kMost = 2000;
    QMutex mutex_;
    QHash<QString, QString> done_;
};

Rewrites &rewrites()
{
    // Created on first use, and C++ makes that safe when several threads arrive together.
    static Rewrites r;
    return r;
}

} // namespace

QString pgStatement(const QString &sql)
{
    // Without a catalogue stars and missing column lists stay as written; the other rewrites are
    // made just the same.
    return pgStatement(sql, {});
}

// The cache is keyed by the statement's text alone, so a result may go in only if columnsOf had no
// part in it. When the rewriter raises an error, nothing is kept.
QString pgStatement(const QString &sql, const PgColumnsOf &columnsOf)
{
    // The lock is not held during the rewrite, so two threads may work on the same text at once.
    // Both arrive at the same result, and storing it twice does no harm.
    if (std::optional<QString> done = rewrites().find(sql))
        return *done;
    Rewriter rewriter(sql, columnsOf);
    QString out = rewriter.run();
    if (!rewriter.catalogue())
        rewrites().keep(sql, out);
    return out;
}

// Lists the statements that set up a database for the rewritten text. They can be run again:
// functions are replaced, and the collation and operators are created just when absent. Order
// matters, since the body of an SQL function is checked when it is created: the one-argument
// printf must follow the general one it calls, and the operators at the end need their functions.
QStringList pgServerKit()
{
    // vmtext must be nondeterministic, or texts differing in case alone would still be unequal.
    // The vm_integer overloads are picked by argument type: numbers are truncated, while text
    // gives its leading digits, so '12abc' yields 12 and 'abc' 0; reading at most 18 digits keeps
    // the value within bigint. They are STRICT, so NULL stays NULL. vm_number is not, because
    // printf counts on it to turn a missing value into 0.
    QStringList kit = {
        // The catalogue order: case ignored, accents kept.
        QStringLiteral("CREATE COLLATION IF NOT EXISTS public.vmtext (provider = icu, "
                       "locale = 'und-u-ks-level2', deterministic = false)"),
        // The layer's upper and lower: the whole of Unicode, whatever the value's collation.
        QStringLiteral("CREATE OR REPLACE FUNCTION public.vm_lower(text) RETURNS text "
                       "LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE "
                       "AS $$SELECT lower($1 COLLATE \"und-x-icu\")$$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION public.vm_lower(anynonarray) RETURNS text "
                       "LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE "
                       "AS $$SELECT lower($1::text COLLATE \"und-x-icu\")$$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION public.vm_upper(text) RETURNS text "
                       "LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE "
                       "AS $$SELECT upper($1 COLLATE \"und-x-icu\")$$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION public.vm_upper(anynonarray) RETURNS text "
                       "LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE "
                       "AS $$SELECT upper($1::text COLLATE \"und-x-icu\")$$"),
        // A text's leading number as SQLite reads it (0 for none).
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION public.vm_number(text) RETURNS numeric "
            "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$SELECT coalesce((regexp_match("
            "$1 COLLATE \"C\", '^\\s*([-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][-+]?[0-9]+)?)'))[1]"
            "::numeric, 0)$$"),
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION public.vm_integer(text) RETURNS bigint "
            "LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$SELECT coalesce(("
            "regexp_match($1 COLLATE \"C\", '^\\s*([-+]?[0-9]{1,18})'))[1]::bigint, 0)$$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION public.vm_integer(double precision) RETURNS "
                       "bigint LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE "
                       "AS $$SELECT trunc($1)::bigint$$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION public.vm_integer(bigint) RETURNS bigint "
                       "LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$SELECT $1$$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION public.vm_integer(numeric) RETURNS bigint "
                       "LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE "
                       "AS $$SELECT trunc($1)::bigint$$"),
        // SQLite's functions the server has under other names.
        QStringLiteral("CREATE OR REPLACE FUNCTION public.ifnull(anycompatible, anycompatible) "
                       "RETURNS anycompatible LANGUAGE sql IMMUTABLE PARALLEL SAFE "
                       "AS $$SELECT coalesce($1, $2)$$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION public.ifnull(text, text) RETURNS text "
                       "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$SELECT coalesce($1, $2)$$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION public.instr(text, text) RETURNS integer "
                       "LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE "
                       "AS $$SELECT strpos($1 COLLATE \"C\", $2)$$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION public.iif(boolean, anycompatible, "
                       "anycompatible) RETURNS anycompatible LANGUAGE sql IMMUTABLE PARALLEL SAFE "
                       "AS $$SELECT CASE WHEN $1 THEN $2 ELSE $3 END$$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION public.iif(double precision, anycompatible, "
                       "anycompatible) RETURNS anycompatible LANGUAGE sql IMMUTABLE PARALLEL SAFE "
                       "AS $$SELECT CASE WHEN $1 <> 0 THEN $2 ELSE $3 END$$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION public.round(double precision, integer) "
                       "RETURNS double precision LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE "
                       "AS $$SELECT round($1::numeric, $2)::double precision$$"),
        // SQLite's name of a value's storage class.
        QStringLiteral("CREATE OR REPLACE FUNCTION public.typeof(anyelement) RETURNS text "
                       "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$SELECT CASE WHEN $1 IS NULL "
                       "THEN 'null' WHEN pg_typeof($1) IN ('smallint'::regtype, 'integer', "
                       "'bigint', 'boolean') THEN 'integer' WHEN pg_typeof($1) IN "
                       "('real'::regtype, 'double precision', 'numeric') THEN 'real' WHEN "
                       "pg_typeof($1) = 'bytea'::regtype THEN 'blob' ELSE 'text' END$$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION public.typeof(text) RETURNS text LANGUAGE sql "
                       "IMMUTABLE PARALLEL SAFE AS $$SELECT CASE WHEN $1 IS NULL THEN 'null' "
                       "ELSE 'text' END$$"),
        // Scalar max and min of several values: NULL when any is.
        QStringLiteral("CREATE OR REPLACE FUNCTION public.vm_max(VARIADIC anycompatiblearray) "
                       "RETURNS anycompatible LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$SELECT "
                       "CASE WHEN array_position($1, NULL) IS NULL THEN (SELECT max(v) FROM "
                       "unnest($1) AS v) END$$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION public.vm_min(VARIADIC anycompatiblearray) "
                       "RETURNS anycompatible LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$SELECT "
                       "CASE WHEN array_position($1, NULL) IS NULL THEN (SELECT min(v) FROM "
                       "unnest($1) AS v) END$$"),
        // printf as SQLite has it, for the conversions d i u f s x X c and %%: flags - + space 0,
        // a width and a precision; a missing or NULL value prints as 0 or as nothing.
        QStringLiteral(
            R"SQL(CREATE OR REPLACE FUNCTION public.printf(fmt text, VARIADIC args text[])
RETURNS text LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
    out text := '';
    i integer := 1;
    n integer := 0;
    m text[];
    v text;
    num numeric;
    sign text;
    width integer;
    prec integer;
BEGIN
    IF fmt IS NULL THEN
        RETURN NULL;
    END IF;
    WHILE i <= length(fmt) LOOP
        IF substr(fmt, i, 1) <> '%' THEN
            out := out || substr(fmt, i, 1);
            i := i + 1;
            CONTINUE;
        END IF;
        m := regexp_match(substr(fmt, i), '^%([-+ 0#,!]*)([0-9]*)(\.[0-9]*)?([a-zA-Z%])');
        IF m IS NULL THEN
            out := out || '%';
            i := i + 1;
            CONTINUE;
        END IF;
        i := i + 2 + length(m[1]) + length(m[2]) + coalesce(length(m[3]), 0);
        IF m[4] = '%' THEN
            out := out || '%';
            CONTINUE;
        END IF;
        n := n + 1;
        v := args[n];
        width := coalesce(nullif(m[2], '')::integer, 0);
        prec := nullif(substr(m[3], 2), '')::integer;
        IF m[3] IS NOT NULL AND prec IS NULL THEN
            prec := 0;
        END IF;
        sign := '';
        IF m[4] IN ('d', 'i', 'u', 'f', 'x', 'X') THEN
            num := vm_number(v);
            IF m[4] = 'f' THEN
                num := round(num, coalesce(prec, 6));
            ELSE
                num := trunc(num);
            END IF;
            IF num < 0 THEN
                sign := '-';
                num := -num;
            ELSIF strpos(m[1], '+') > 0 THEN
                sign := '+';
            ELSIF strpos(m[1], ' ') > 0 THEN
                sign := ' ';
            END IF;
            IF m[4] = 'x' THEN
                v := to_hex(num::bigint);
            ELSIF m[4] = 'X' THEN
                v := upper(to_hex(num::bigint));
            ELSE
                v := num::text;
            END IF;
            IF strpos(m[1], '0') > 0 AND strpos(m[1], '-') = 0 THEN
                v := sign || lpad(v, greatest(width - length(sign), length(v)), '0');
            ELSE
                v := sign || v;
            END IF;
        ELSIF m[4] = 'c' THEN
            v := left(coalesce(v, ''), 1);
        ELSE
            v := coalesce(v, '');
            IF prec IS NOT NULL THEN
                v := left(v, prec);
            END IF;
        END IF;
        IF length(v) < width THEN
            IF strpos(m[1], '-') > 0 THEN
                v := rpad(v, width);
            ELSE
                v := lpad(v, width);
            END IF;
        END IF;
        out := out || v;
    END LOOP;
    RETURN out;
END
$$)SQL"),
        QStringLiteral("CREATE OR REPLACE FUNCTION public.printf(text) RETURNS text LANGUAGE sql "
                       "IMMUTABLE PARALLEL SAFE AS $$SELECT public.printf($1, VARIADIC "
                       "ARRAY[]::text[])$$"),
    };
    // A text compared with a number compares with the number's text, as SQLite compares a text
    // column with a number that has no column's type.
    const char *const ops[][2] = {{"=", "eq"}, {"<>", "ne"}, {"<", "lt"},
                                  {">", "gt"}, {"<=", "le"}, {">=", "ge"}};
    // Each comparison gets two functions and two operators, one for either order of the operands.
    // The number is turned into text, so '5' = 5 holds and '05' = 5 does not, and "<" compares as
    // text does.
    for (const auto &[op, name] : ops) {
        const QString o = QLatin1String(op);
        const QString n = QLatin1String(name);
        // %1 is the short name used in the function's name and %2 the operator's sign in its body;
        // for "=" the first function is vm_text_eq_number.
        kit << QStringLiteral("CREATE OR REPLACE FUNCTION public.vm_text_%1_number(text, double "
                              "precision) RETURNS boolean LANGUAGE sql IMMUTABLE STRICT PARALLEL "
                              "SAFE AS $$SELECT $1 %2 $2::text$$")
                   .arg(n, o)
            << QStringLiteral("CREATE OR REPLACE FUNCTION public.vm_number_%1_text(double "
                              "precision, text) RETURNS boolean LANGUAGE sql IMMUTABLE STRICT "
                              "PARALLEL SAFE AS $$SELECT $1::text %2 $2$$")
                   .arg(n, o);
        // Pairs the operand types, left then right, with the function made for that order.
        for (const auto &[left, right, function] :
             {std::tuple{"text", "double precision", "vm_text_%1_number"},
              std::tuple{"double precision", "text", "vm_number_%1_text"}}) {
            // CREATE OPERATOR has neither OR REPLACE nor IF NOT EXISTS, so the block first looks
            // for the same sign, operand types and schema in pg_operator. The function's own %1 is
            // filled in before its name becomes the fourth argument.
            kit << QStringLiteral(
                       "DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_operator WHERE oprname = '%1' "
                       "AND oprleft = '%2'::regtype AND oprright = '%3'::regtype AND "
                       "oprnamespace = 'public'::regnamespace) THEN CREATE OPERATOR public.%1 "
                       "(LEFTARG = %2, RIGHTARG = %3, FUNCTION = public.%4); END IF; END$$")
                       .arg(o, QLatin1String(left), QLatin1String(right),
                            QLatin1String(function).arg(n));
        }
    }
    return kit;
}

} // namespace db::detail
