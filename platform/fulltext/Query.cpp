#include "platform/fulltext/Query.h"

#include "platform/fulltext/Tokenizer.h"

#include <QRegularExpression>

#include <algorithm>
#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <span>

namespace velmora::fulltext
{

// ---- lexing -----------------------------------------------------------------------------------

namespace
{

struct Token {
    enum Type { Quoted, Bare, Open, Close, And, Or, Not, End };
    Type type = End;
    QString text;
};

bool isSpecial(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('[') || c == QLatin1Char(']') ||
           c == QLatin1Char('&') || c == QLatin1Char('|') || c == QLatin1Char('^');
}

bool lex(const QString &s, std::vector<Token> &out, QString &error)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        switch (c.unicode()) {
        case '"': {
            const qsizetype close = s.indexOf(QLatin1Char('"'), i + 1);
            if (close < 0) {
                error = QStringLiteral("A double quote is not closed.");
                return false;
            }
            t.type = Token::Quoted;
            t.text = s.mid(i + 1, close - i - 1);
            i = close + 1;
            break;
        }
        case '[':
            t.type = Token::Open;
            ++i;
            break;
        case ']':
            t.type = Token::Close;
            ++i;
            break;
        case '&':
            t.type = Token::And;
            ++i;
            break;
        case '|':
            t.type = Token::Or;
            ++i;
            break;
        case '^':
            t.type = Token::Not;
            ++i;
            break;
        default: {
            const qsizetype start = i;
            while (i < n && !s[i].isSpace() && !isSpecial(s[i])) {
                ++i;
            }
            t.type = Token::Bare;
            t.text = s.mid(start, i - start);
            break;
        }
        }
        out.push_back(std::move(t));
    }
    out.push_back(Token{});
    return true;
}

// ---- terms --------------------------------------------------------------------------------------

struct Proximity {
    int distance = 0;
    int skip = 0;
};

// Splits a trailing ":n" or ":n:m" off a term's text.
std::optional<Proximity> takeProximity(QString &text)
{
    static const QRegularExpression re(QStringLiteral("\\s*:(\\d+)(?::(\\d*))?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    Proximity proximity;
    proximity.distance = int(std::min<qlonglong>(m.captured(1).toLongLong(), 1000000));
    proximity.skip = int(std::min<qlonglong>(m.captured(2).toLongLong(), 1000000));
    text.truncate(m.capturedStart(0));
    return proximity;
}

std::vector<QueryWord> wordsOf(const QString &text)
{
    std::vector<QueryWord> words;
    forEachWord(text, [&](qint64, QStringView word, WordSpan span) {
        const qsizetype after = span.start + span.length;
        QueryWord w;
        w.term = termOf(foldWord(word));
        w.prefix = after < text.size() && text[after] == QLatin1Char('*');
        if (!w.term.empty()) {
            words.push_back(std::move(w));
        }
    });
    return words;
}

std::shared_ptr<QueryNode> makeGroup(std::vector<QueryWord> words, bool ordered,
                                     std::optional<Proximity> proximity)
{
    if (words.empty()) {
        return nullptr;
    }
    auto node = std::make_shared<QueryNode>();
    if (words.size() == 1) {
        node->kind = QueryNode::Word;
        node->word = std::move(words.front());
        return node;
    }
    node->kind = QueryNode::Group;
    const int n = int(words.size());
    node->words = std::move(words);
    node->ordered = ordered;
    if (proximity) {
        node->required = std::max(1, n - proximity->skip);
        node->distance = std::max(proximity->distance, node->required - 1);
        node->exact = false;
    } else {
        node->required = n;
        node->distance = n - 1;
        node->exact = ordered;
    }
    return node;
}

std::shared_ptr<QueryNode> binary(QueryNode::Kind kind, std::shared_ptr<QueryNode> l,
                                  std::shared_ptr<QueryNode> r)
{
    auto node = std::make_shared<QueryNode>();
    node->kind = kind;
    node->left = std::move(l);
    node->right = std::move(r);
    return node;
}

class Parser
{
public:
    explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    std::shared_ptr<QueryNode> parse(QString &error)
    {
        auto root = sequence(false, error);
        if (root == nullptr && error.isEmpty()) {
            error = QStringLiteral("The criterion holds no word to look for.");
        }
        return root;
    }

private:
    const Token &peek() const { return tokens_[at_]; }

    std::shared_ptr<QueryNode> sequence(bool inBracket, QString &error)
    {
        std::shared_ptr<QueryNode> acc;
        QueryNode::Kind pending = QueryNode::Word; // Word: none
        bool sawOperator = false;
        bool allPlain = true; // every operand a word or a phrase, for a proximity group
        std::vector<QueryWord> plainWords;
        std::optional<Proximity> proximity;
        for (;;) {
            const Token &t = peek();
            if (t.type == Token::End) {
                if (inBracket) {
                    error = QStringLiteral("A square bracket is not closed.");
                    return nullptr;
                }
                break;
            }
            if (t.type == Token::Close) {
                if (!inBracket) {
                    error = QStringLiteral("A closing square bracket has no opening one.");
                    return nullptr;
                }
                ++at_;
                break;
            }
            if (proximity) {
                error = QStringLiteral("A distance must end its group.");
                return nullptr;
            }
            if (t.type == Token::And || t.type == Token::Or || t.type == Token::Not) {
                if (acc == nullptr) {
                    error = QStringLiteral("An operator has no term before it.");
                    return nullptr;
                }
                if (pending != QueryNode::Word) {
                    error = QStringLiteral("Two operators stand one after the other.");
                    return nullptr;
                }
                pending = t.type == Token::And  ? QueryNode::And
                          : t.type == Token::Or ? QueryNode::Or
                                                : QueryNode::AndNot;
                sawOperator = true;
                ++at_;
                continue;
            }
            std::shared_ptr<QueryNode> operand;
            if (t.type == Token::Open) {
                ++at_;
                operand = sequence(true, error);
                if (operand == nullptr) {
                    if (error.isEmpty()) {
                        error = QStringLiteral("A pair of square brackets holds no word.");
                    }
                    return nullptr;
                }
                allPlain = false;
            } else {
                QString text = t.text;
                const bool quoted = t.type == Token::Quoted;
                ++at_;
                std::optional<Proximity> termProximity;
                if (quoted) {
                    termProximity = takeProximity(text);
                } else if (inBracket) {
                    // "[alfa beta :20]": the distance of the bracket, written on its own or
                    // straight after the last word.
                    std::optional<Proximity> found = takeProximity(text);
                    if (found) {
                        proximity = found;
                    }
                }
                std::vector<QueryWord> words = wordsOf(text);
                if (words.empty()) {
                    if (quoted) {
                        error = QStringLiteral("A term in double quotes holds no word.");
                        return nullptr;
                    }
                    continue; // punctuation between terms
                }
                plainWords.insert(plainWords.end(), words.begin(), words.end());
                operand = makeGroup(std::move(words), true, termProximity);
                if (termProximity) {
                    allPlain = false;
                }
            }
            if (acc == nullptr) {
                acc = std::move(operand);
            } else {
                acc = binary(pending == QueryNode::Word ? QueryNode::And : pending, std::move(acc),
                             std::move(operand));
            }
            pending = QueryNode::Word;
        }
        if (proximity) {
            if (sawOperator || !allPlain) {
                error = QStringLiteral("A group with a distance may hold only words.");
                return nullptr;
            }
            return makeGroup(std::move(plainWords), false, proximity);
        }
        return acc;
    }

    std::vector<Token> tokens_;
    size_t at_ = 0;
};

} // namespace

ParsedQuery parseCriterion(const QString &criterion)
{
    ParsedQuery result;
    if (criterion.trimmed().isEmpty()) {
        result.error = QStringLiteral("The criterion is empty.");
        return result;
    }
    std::vector<Token> tokens;
    if (!lex(criterion, tokens, result.error)) {
        return result;
    }
    Parser parser(std::move(tokens));
    result.root = parser.parse(result.error);
    if (result.root == nullptr && result.error.isEmpty()) {
        result.error = QStringLiteral("The criterion cannot be read.");
    }
    if (result.root != nullptr) {
        result.error.clear();
    }
    return result;
}

// ---- index query ----------------------------------------------------------------------------

namespace
{

// True when the index matches a group exactly by itself: every word a different plain word, and
// none may be missing. Its words then stand in the given order (a phrase, or within a distance)
// or in any order within a distance exactly as the index's phrase and near operators find them.
bool groupIsExact(const QueryNode &g)
{
    if (g.required < int(g.words.size())) {
        return false;
    }
    std::set<std::string> seen;
    for (const QueryWord &w : g.words) {
        if (w.prefix || !seen.insert(w.term).second) {
            return false;
        }
    }
    return true;
}

bool isExact(const QueryNode &n)
{
    switch (n.kind) {
    case QueryNode::Word:
        return true;
    case QueryNode::Group:
        return groupIsExact(n);
    default:
        return isExact(*n.left) && isExact(*n.right);
    }
}

Xapian::Query wordQuery(const QueryWord &w)
{
    if (w.prefix) {
        return Xapian::Query(Xapian::Query::OP_WILDCARD, w.term);
    }
    return Xapian::Query(w.term);
}

// The index query of a node. A group the index matches exactly is its phrase (in order) or near
// (any order) operator over the words, within the group's distance; any other group finds the
// documents that hold its words, and the check of each document decides.
Xapian::Query build(const QueryNode &n)
{
    switch (n.kind) {
    case QueryNode::Word:
        return wordQuery(n.word);
    case QueryNode::Group: {
        std::vector<Xapian::Query> parts;
        for (const QueryWord &w : n.words) {
            parts.push_back(wordQuery(w));
        }
        if (groupIsExact(n)) {
            // A window of w positions holds words at most w - 1 apart.
            const auto window =
                Xapian::termcount(std::max<qint64>(qint64(n.distance) + 1, qint64(parts.size())));
            return Xapian::Query(n.ordered ? Xapian::Query::OP_PHRASE : Xapian::Query::OP_NEAR,
                                 parts.begin(), parts.end(), window);
        }
        const auto op =
            n.required >= int(n.words.size()) ? Xapian::Query::OP_AND : Xapian::Query::OP_OR;
        return Xapian::Query(op, parts.begin(), parts.end());
    }
    case QueryNode::And:
        return Xapian::Query(Xapian::Query::OP_AND, build(*n.left), build(*n.right));
    case QueryNode::Or:
        return Xapian::Query(Xapian::Query::OP_OR, build(*n.left), build(*n.right));
    case QueryNode::AndNot:
        // Only an exact query may be taken away; otherwise the check decides.
        if (isExact(*n.right)) {
            return Xapian::Query(Xapian::Query::OP_AND_NOT, build(*n.left), build(*n.right));
        }
        return build(*n.left);
    }
    return Xapian::Query();
}

// ---- one document ---------------------------------------------------------------------------

class DocumentWords
{
public:
    DocumentWords(const Xapian::Database &db, Xapian::docid doc) : db_(db), doc_(doc) {}

    // A criterion holds few words: they are looked for one by one, without building a key.
    const std::vector<quint32> &positions(const QueryWord &w)
    {
        for (const Read &r : read_) {
            if (r.prefix == w.prefix && *r.term == w.term) {
                return r.positions;
            }
        }
        std::vector<quint32> out;
        if (w.prefix) {
            Xapian::TermIterator t = db_.termlist_begin(doc_);
            const Xapian::TermIterator end = db_.termlist_end(doc_);
            t.skip_to(w.term);
            for (; t != end; ++t) {
                const std::string term = *t;
                if (term.compare(0, w.term.size(), w.term) != 0) {
                    break;
                }
                for (auto p = t.positionlist_begin(); p != t.positionlist_end(); ++p) {
                    out.push_back(quint32(*p - PositionBase));
                }
            }
            std::sort(out.begin(), out.end());
            out.erase(std::unique(out.begin(), out.end()), out.end());
        } else {
            out.reserve(64);
            const Xapian::PositionIterator end = db_.positionlist_end(doc_, w.term);
            for (auto p = db_.positionlist_begin(doc_, w.term); p != end; ++p) {
                out.push_back(quint32(*p - PositionBase));
            }
        }
        read_.push_back({&w.term, w.prefix, std::move(out)});
        return read_.back().positions;
    }

private:
    struct Read {
        const std::string *term; // in the criterion, which outlives the reading
        bool prefix;
        std::vector<quint32> positions;
    };
    const Xapian::Database &db_;
    Xapian::docid doc_;
    std::deque<Read> read_; // a deque: the lists handed out stay where they are
};

struct Outcome {
    bool match = false;
    std::vector<quint32> marked; // ascending, unique
};

void mergeInto(std::vector<quint32> &into, const std::vector<quint32> &more)
{
    std::vector<quint32> merged;
    merged.reserve(into.size() + more.size());
    std::set_union(into.begin(), into.end(), more.begin(), more.end(), std::back_inserter(merged));
    into.swap(merged);
}

struct Occurrence {
    quint32 pos;
    int word;
};

// Maximum matching of the group's words to distinct positions of a window, with the window's
// first occurrence fixed; the positions used when it reaches `required`.
bool matchUnordered(std::span<const Occurrence> window, int words, int required,
                    std::vector<quint32> &used)
{
    // Distinct positions of the window, and the positions each word may take.
    std::vector<quint32> positions;
    std::vector<std::vector<int>> options(static_cast<size_t>(words));
    for (const Occurrence &o : window) {
        if (positions.empty() || positions.back() != o.pos) {
            positions.push_back(o.pos);
        }
        options[size_t(o.word)].push_back(int(positions.size()) - 1);
    }
    std::vector<int> owner(positions.size(), -1);
    const int first = window.front().word;
    owner[0] = first;
    int matched = 1;
    std::function<bool(int, std::vector<char> &)> augment = [&](int w, std::vector<char> &seen) {
        for (int p : options[size_t(w)]) {
            if (seen[size_t(p)] || p == 0) {
                continue;
            }
            seen[size_t(p)] = 1;
            const int o = owner[size_t(p)];
            if (o < 0 || augment(o, seen)) {
                owner[size_t(p)] = w;
                return true;
            }
        }
        return false;
    };
    for (int w = 0; w < words && matched < required; ++w) {
        if (w == first) {
            continue;
        }
        std::vector<char> seen(positions.size(), 0);
        if (augment(w, seen)) {
            ++matched;
        }
    }
    if (matched < required) {
        return false;
    }
    for (size_t p = 0; p < positions.size(); ++p) {
        if (owner[p] >= 0) {
            used.push_back(positions[p]);
        }
    }
    return true;
}

// Longest chain of words in their order at rising positions that starts with the window's first
// occurrence; its positions when it reaches `required`.
bool matchOrdered(std::span<const Occurrence> window, int words, int required,
                  std::vector<quint32> &used)
{
    const size_t n = window.size();
    std::vector<int> length(n, 0), parent(n, -1);
    std::vector<int> bestLen(size_t(words), 0), bestAt(size_t(words), -1);
    size_t i = 0;
    int longest = 0;
    int longestAt = -1;
    while (i < n) {
        size_t j = i;
        while (j < n && window[j].pos == window[i].pos) {
            ++j;
        }
        for (size_t e = i; e < j; ++e) {
            if (e == 0) {
                length[e] = 1;
                continue;
            }
            int bestPrev = 0;
            int prevAt = -1;
            for (int k = 0; k < window[e].word; ++k) {
                if (bestLen[size_t(k)] > bestPrev) {
                    bestPrev = bestLen[size_t(k)];
                    prevAt = bestAt[size_t(k)];
                }
            }
            if (bestPrev > 0) {
                length[e] = bestPrev + 1;
                parent[e] = prevAt;
            }
        }
        for (size_t e = i; e < j; ++e) {
            const int w = window[e].word;
            if (length[e] > bestLen[size_t(w)]) {
                bestLen[size_t(w)] = length[e];
                bestAt[size_t(w)] = int(e);
            }
            if (length[e] > longest) {
                longest = length[e];
                longestAt = int(e);
            }
        }
        i = j;
    }
    if (longest < required) {
        return false;
    }
    for (int e = longestAt; e >= 0; e = parent[size_t(e)]) {
        used.push_back(window[size_t(e)].pos);
    }
    return true;
}

Outcome evaluateGroup(const QueryNode &g, DocumentWords &words)
{
    Outcome out;
    const int n = int(g.words.size());
    std::vector<const std::vector<quint32> *> lists;
    for (const QueryWord &w : g.words) {
        lists.push_back(&words.positions(w));
    }
    if (g.exact) {
        for (quint32 p : *lists[0]) {
            bool all = true;
            for (int i = 1; i < n && all; ++i) {
                all = std::binary_search(lists[size_t(i)]->begin(), lists[size_t(i)]->end(),
                                         p + quint32(i));
            }
            if (all) {
                for (int i = 0; i < n; ++i) {
                    out.marked.push_back(p + quint32(i));
                }
            }
        }
    } else {
        std::vector<Occurrence> occ;
        for (int i = 0; i < n; ++i) {
            for (quint32 p : *lists[size_t(i)]) {
                occ.push_back({p, i});
            }
        }
        std::sort(occ.begin(), occ.end(), [](const Occurrence &a, const Occurrence &b) {
            return a.pos != b.pos ? a.pos < b.pos : a.word > b.word;
        });
        // Words that cannot share an occurrence need no matching: a window holds the first
        // occurrence of each word it contains.
        bool distinct = true;
        for (int i = 0; i < n && distinct; ++i) {
            for (int j = 0; j < n && distinct; ++j) {
                const QueryWord &a = g.words[size_t(i)];
                const QueryWord &b = g.words[size_t(j)];
                distinct = i == j || !(a.term == b.term ||
                                       (a.prefix && b.term.compare(0, a.term.size(), a.term) == 0));
            }
        }
        int present = 0;
        for (const auto *list : lists) {
            present += list->empty() ? 0 : 1;
        }
        std::vector<quint32> used;
        if (present >= g.required || !distinct) {
            std::vector<int> first(size_t(n), -1);
            size_t e = 0;
            for (size_t s = 0; s < occ.size(); ++s) {
                const quint64 limit = quint64(occ[s].pos) + quint64(g.distance);
                e = std::max(e, s);
                while (e < occ.size() && occ[e].pos <= limit) {
                    ++e;
                }
                const std::span<const Occurrence> window(occ.data() + s, e - s);
                if (g.ordered) {
                    matchOrdered(window, n, g.required, used);
                } else if (distinct) {
                    std::fill(first.begin(), first.end(), -1);
                    int found = 0;
                    for (size_t k = 0; k < window.size(); ++k) {
                        int &f = first[size_t(window[k].word)];
                        if (f < 0) {
                            f = int(k);
                            ++found;
                        }
                    }
                    if (found >= g.required) {
                        for (int f : first) {
                            if (f >= 0) {
                                used.push_back(window[size_t(f)].pos);
                            }
                        }
                    }
                } else {
                    matchUnordered(window, n, g.required, used);
                }
            }
        }
        out.marked = std::move(used);
    }
    std::sort(out.marked.begin(), out.marked.end());
    out.marked.erase(std::unique(out.marked.begin(), out.marked.end()), out.marked.end());
    out.match = !out.marked.empty();
    return out;
}

Outcome evaluate(const QueryNode &n, DocumentWords &words)
{
    switch (n.kind) {
    case QueryNode::Word: {
        Outcome out;
        out.marked = words.positions(n.word);
        out.match = !out.marked.empty();
        return out;
    }
    case QueryNode::Group:
        return evaluateGroup(n, words);
    case QueryNode::And: {
        Outcome l = evaluate(*n.left, words);
        if (!l.match) {
            return {};
        }
        Outcome r = evaluate(*n.right, words);
        if (!r.match) {
            return {};
        }
        mergeInto(l.marked, r.marked);
        return l;
    }
    case QueryNode::Or: {
        Outcome l = evaluate(*n.left, words);
        Outcome r = evaluate(*n.right, words);
        if (!r.match) {
            return l;
        }
        if (!l.match) {
            return r;
        }
        mergeInto(l.marked, r.marked);
        return l;
    }
    case QueryNode::AndNot: {
        Outcome l = evaluate(*n.left, words);
        if (!l.match || evaluate(*n.right, words).match) {
            return {};
        }
        return l;
    }
    }
    return {};
}

} // namespace

namespace
{

void positiveWords(const QueryNode &n, std::vector<const QueryWord *> &out, bool &groups)
{
    switch (n.kind) {
    case QueryNode::Word:
        out.push_back(&n.word);
        return;
    case QueryNode::Group:
        groups = true;
        return;
    case QueryNode::AndNot:
        positiveWords(*n.left, out, groups);
        if (!isExact(*n.right)) {
            groups = true;
        }
        return;
    default:
        positiveWords(*n.left, out, groups);
        positiveWords(*n.right, out, groups);
    }
}

} // namespace

bool weightCountsHits(const QueryNode &root)
{
    std::vector<const QueryWord *> words;
    bool groups = false;
    positiveWords(root, words, groups);
    if (groups) {
        return false;
    }
    for (size_t i = 0; i < words.size(); ++i) {
        for (size_t j = 0; j < words.size(); ++j) {
            if (i == j) {
                continue;
            }
            const QueryWord &a = *words[i];
            const QueryWord &b = *words[j];
            // The same occurrence reached twice would be counted twice.
            if (a.term == b.term || (a.prefix && b.term.compare(0, a.term.size(), a.term) == 0)) {
                return false;
            }
        }
    }
    return true;
}

HitCountWeight::HitCountWeight()
{
    need_stat(WDF);
    need_stat(WDF_MAX);
}

HitCountWeight *HitCountWeight::clone() const
{
    return new HitCountWeight;
}

std::string HitCountWeight::name() const
{
    return "velmora.HitCountWeight";
}

std::string HitCountWeight::serialise() const
{
    return {};
}

HitCountWeight *HitCountWeight::unserialise(const std::string &) const
{
    return new HitCountWeight;
}

void HitCountWeight::init(double) {}

double HitCountWeight::get_sumpart(Xapian::termcount wdf, Xapian::termcount,
                                   Xapian::termcount) const
{
    return double(wdf);
}

double HitCountWeight::get_maxpart() const
{
    return double(get_wdf_upper_bound());
}

double HitCountWeight::get_sumextra(Xapian::termcount, Xapian::termcount) const
{
    return 0;
}

double HitCountWeight::get_maxextra() const
{
    return 0;
}

Xapian::Query toXapianQuery(const QueryNode &root, bool *needsCheck)
{
    if (needsCheck != nullptr) {
        *needsCheck = !isExact(root);
    }
    return build(root);
}

std::vector<quint32> evaluateDocument(const QueryNode &root, const Xapian::Database &db,
                                      Xapian::docid doc)
{
    DocumentWords words(db, doc);
    Outcome out = evaluate(root, words);
    return out.match ? std::move(out.marked) : std::vector<quint32>{};
}

namespace
{

// The counting of a group of different plain words that must all be there (a group the index
// matches by itself), in one document from its words' position lists. The buffers are kept from
// one document to the next, so a run of documents allocates nothing once they have grown.
class GroupCounter
{
public:
    explicit GroupCounter(const QueryNode &g)
        : g_(g), n_(g.words.size()), lists_(n_), at_(n_), last_(n_)
    {
    }

    // The word numbers the group marks in a document, from `words` (each word's position list
    // there, just opened); `rarest` is the word with the fewest occurrences.
    size_t count(std::span<Xapian::PositionIterator> words, size_t rarest)
    {
        if (g_.exact) {
            return phrase(words, rarest);
        }
        const Xapian::PositionIterator end;
        for (size_t i = 0; i < n_; ++i) {
            std::vector<quint32> &out = lists_[i];
            out.clear();
            for (Xapian::PositionIterator &p = words[i]; p != end; ++p) {
                out.push_back(quint32(*p - PositionBase));
            }
            if (out.empty()) {
                return 0;
            }
        }
        std::fill(at_.begin(), at_.end(), size_t(0));
        std::fill(last_.begin(), last_.end(), None);
        return g_.ordered ? ordered() : unordered();
    }

private:
    static constexpr quint32 None = std::numeric_limits<quint32>::max();

    // Word i marks position p; a place found again marks nothing new.
    size_t mark(size_t i, quint32 p)
    {
        if (last_[i] == p) {
            return 0;
        }
        last_[i] = p;
        return 1;
    }

    // The words one after the other: its words at each place where they stand so. The rarest
    // word's positions are read one by one; the others are only skipped to the places they must
    // take.
    size_t phrase(std::span<Xapian::PositionIterator> words, size_t rarest)
    {
        const Xapian::PositionIterator end;
        size_t marked = 0;
        Xapian::termpos lastEnd = 0; // just past the previous place found
        for (Xapian::PositionIterator &r = words[rarest]; r != end; ++r) {
            if (*r < PositionBase + rarest) {
                continue; // the words before it would stand before the first
            }
            const Xapian::termpos start = *r - Xapian::termpos(rarest);
            bool all = true;
            for (size_t i = 0; i < n_ && all; ++i) {
                if (i == rarest) {
                    continue;
                }
                Xapian::PositionIterator &it = words[i];
                it.skip_to(start + Xapian::termpos(i));
                if (it == end) {
                    return marked; // the word does not come again: neither does the phrase
                }
                all = *it == start + Xapian::termpos(i);
            }
            if (all) {
                // Places that share words mark them once.
                marked += n_ - std::min<size_t>(n_, lastEnd > start ? lastEnd - start : 0);
                lastEnd = start + Xapian::termpos(n_);
            }
        }
        return marked;
    }

    // The words in their order within the distance. A place starts at an occurrence of the first
    // word and takes, word after word, the next occurrence after the word before (the earliest
    // chain there is); it counts when its last word lies within the distance of its first. As
    // the first word moves on, so does each chain's word, so each word is marked in order.
    size_t ordered()
    {
        size_t marked = 0;
        for (const quint32 first : lists_[0]) {
            const quint64 limit = quint64(first) + quint64(g_.distance);
            quint32 before = first;
            bool within = true;
            for (size_t i = 1; i < n_ && within; ++i) {
                const std::vector<quint32> &list = lists_[i];
                size_t &k = at_[i];
                while (k < list.size() && list[k] <= before) {
                    ++k;
                }
                if (k == list.size()) {
                    return marked; // no later first word finds this word after it either
                }
                before = list[k];
                within = before <= limit;
            }
            if (within) {
                marked += mark(0, first);
                for (size_t i = 1; i < n_; ++i) {
                    marked += mark(i, lists_[i][at_[i]]);
                }
            }
        }
        return marked;
    }

    // The words in any order within the distance. A place starts at every occurrence of any of
    // them and takes each word's first occurrence from there on; it counts when all of them lie
    // within the distance. Different words never share a word number, and each word's first
    // occurrence moves on with the start, so each word is marked in order.
    size_t unordered()
    {
        size_t marked = 0;
        for (;;) {
            // The start: the next occurrence of any word; each word's next one is its first
            // occurrence from there on.
            quint32 start = None;
            quint32 furthest = 0;
            size_t startWord = 0;
            for (size_t i = 0; i < n_; ++i) {
                if (at_[i] == lists_[i].size()) {
                    return marked; // a word that does not come again: no place is left
                }
                const quint32 p = lists_[i][at_[i]];
                if (p < start) {
                    start = p;
                    startWord = i;
                }
                furthest = std::max(furthest, p);
            }
            if (quint64(furthest) <= quint64(start) + quint64(g_.distance)) {
                for (size_t i = 0; i < n_; ++i) {
                    marked += mark(i, lists_[i][at_[i]]);
                }
            }
            ++at_[startWord];
        }
    }

    const QueryNode &g_;
    const size_t n_;
    std::vector<std::vector<quint32>> lists_; // each word's positions in the document
    std::vector<size_t> at_;                  // each word's place in its list
    std::vector<quint32> last_;               // each word's last marked position
};

// The index opens every position list with a cursor of its own, which starts from the blocks
// that the table's own cursor holds and reads from the disk every block it lacks: opened one by
// one, each list costs a read or two. The length of a position list asked through a document's
// term list is looked up with the table's own cursor, which then holds the blocks down to that
// list. Asked for a short document (a short term list) of a share just before the share's lists
// of that word are opened, it puts their blocks in place: the lists of a word lie side by side
// in document order, so most of them then open without reading at all.
// Only the reading is spared: a lookup that fails changes nothing the count reads.
void placeCursor(const Xapian::Database &db, Xapian::docid doc, const std::string &term)
{
    try {
        Xapian::TermIterator t = db.termlist_begin(doc);
        t.skip_to(term);
        if (t != db.termlist_end(doc) && *t == term) {
            (void)t.positionlist_count();
        }
    } catch (const Xapian::Error &) {
        // Only the reading is spared: a failure here changes nothing (see above).
    }
}

} // namespace

void countHits(const QueryNode &root, const Xapian::Database &db,
               std::span<const Xapian::docid> docs, std::span<qint32> hits, bool matched)
{
    auto clamp = [](size_t count) { return qint32(std::min<size_t>(count, INT32_MAX)); };
    if (root.kind != QueryNode::Group || !groupIsExact(root)) {
        for (size_t i = 0; i < docs.size(); ++i) {
            hits[i] = clamp(evaluateDocument(root, db, docs[i]).size());
        }
        return;
    }
    // The words' frequencies in each document, and its length, come from the postings, read in
    // one sweep.
    const size_t n = root.words.size();
    std::vector<Xapian::termcount> wdf(docs.size() * n, 0);
    std::vector<Xapian::termcount> length(docs.size(), 0);
    for (size_t w = 0; w < n; ++w) {
        Xapian::PostingIterator post = db.postlist_begin(root.words[w].term);
        const Xapian::PostingIterator postEnd = db.postlist_end(root.words[w].term);
        for (size_t i = 0; i < docs.size() && post != postEnd; ++i) {
            post.skip_to(docs[i]);
            if (post != postEnd && *post == docs[i]) {
                wdf[i * n + w] = post.get_wdf();
                if (w == 0) {
                    length[i] = post.get_doclength();
                }
            }
        }
    }
    // The documents whose hits need the words' positions, each with its rarest word.
    std::vector<size_t> read;
    std::vector<size_t> rarest(docs.size(), 0);
    for (size_t i = 0; i < docs.size(); ++i) {
        const std::span<const Xapian::termcount> f(wdf.data() + i * n, n);
        rarest[i] = size_t(std::min_element(f.begin(), f.end()) - f.begin());
        const bool eachOnce = std::all_of(f.begin(), f.end(), [](auto c) { return c == 1; });
        if (f[rarest[i]] == 0) {
            hits[i] = 0; // a word is not there
        } else if (matched && root.exact && f[rarest[i]] == 1) {
            // A word that occurs once: the phrase the index found stands there once.
            hits[i] = clamp(n);
        } else if (matched && eachOnce) {
            // Every word once, within the distance the index found them: each is marked.
            hits[i] = clamp(n);
        } else {
            read.push_back(i);
        }
    }
    if (read.empty()) {
        return;
    }
    // Word after word, its lists in document order (see placeCursor).
    const size_t shortest = *std::min_element(
        read.begin(), read.end(), [&](size_t a, size_t b) { return length[a] < length[b]; });
    std::vector<Xapian::PositionIterator> lists(read.size() * n);
    for (size_t w = 0; w < n; ++w) {
        placeCursor(db, docs[shortest], root.words[w].term);
        for (size_t k = 0; k < read.size(); ++k) {
            lists[k * n + w] = db.positionlist_begin(docs[read[k]], root.words[w].term);
        }
    }
    GroupCounter counter(root);
    for (size_t k = 0; k < read.size(); ++k) {
        const size_t i = read[k];
        hits[i] = clamp(counter.count(std::span(lists.data() + k * n, n), rarest[i]));
    }
}

} // namespace velmora::fulltext
