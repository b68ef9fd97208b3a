// The full-text criterion: its grammar, its meaning as an index query, and the words it marks in
// one document.
//
// Grammar (all operators have the same rank and join left to right; brackets first):
//   "words"            a quoted term: one word, or a phrase (the words one after the other)
//   word               a term written without quotes; one holding several words (l'arte) is a
//                      phrase of them
//   word*              a word prefix (inside or outside quotes)
//   A & B   A | B      and, or
//   A ^ B              and not
//   [ ... ]            grouping
//   "w1 w2 :n"         the words in this order, the first and the last at most n words apart
//   "w1 w2 :n:m"       the same, m of the words may be missing
//   [w1 w2 :n]         the words in any order, at most n words apart (":n:m": m may be missing)
//   A B                two terms side by side count as A & B
// An operator at the very end is ignored. A distance shorter than the words need is taken as the
// shortest that fits. Anything else the grammar refuses gives a message and no hits.
//
// The words of a term are read by the shared tokenizer and folded, exactly as the indexer reads the
// documents; a document's hits are the word occurrences the criterion marks in it.
#pragma once

#include <QList>
#include <QString>

#include <xapian.h>

#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace velmora::fulltext
{

struct QueryWord {
    std::string term; // the folded word as an index term (a prefix when `prefix`)
    bool prefix = false;
};

struct QueryNode {
    enum Kind { Word, Group, And, Or, AndNot };
    Kind kind = Word;
    QueryWord word;               // Word
    std::vector<QueryWord> words; // Group
    bool ordered = true;          // Group: in the given order
    bool exact = false;           // Group: adjacent, every word (a plain phrase)
    int distance = 0;             // Group: last minus first word number, at most
    int required = 0;             // Group: words that must be there
    std::shared_ptr<QueryNode> left, right;
};

struct ParsedQuery {
    std::shared_ptr<QueryNode> root; // null when refused
    QString error;                   // why it was refused
};

ParsedQuery parseCriterion(const QString &criterion);

// The index query for a parsed criterion. When `needsCheck` comes back true, the query may find
// documents the criterion does not match, and each must be checked with evaluateDocument.
Xapian::Query toXapianQuery(const QueryNode &root, bool *needsCheck);

// True when the index can count the hits of the query itself: a query of words and prefixes whose
// words cannot mark the same occurrence twice. Run it with HitCountWeight: a document's weight is
// then its number of hits.
bool weightCountsHits(const QueryNode &root);

// The weight of a document is the number of occurrences of the query's words in it.
class HitCountWeight : public Xapian::Weight
{
public:
    HitCountWeight();
    HitCountWeight *clone() const override;
    std::string name() const override;
    std::string serialise() const override;
    HitCountWeight *unserialise(const std::string &) const override;
    void init(double) override;
    double get_sumpart(Xapian::termcount wdf, Xapian::termcount, Xapian::termcount) const override;
    double get_maxpart() const override;
    double get_sumextra(Xapian::termcount, Xapian::termcount) const override;
    double get_maxextra() const override;
};

// The word numbers (from 0) the criterion marks in one document, ascending; empty when the document
// does not match it.
std::vector<quint32> evaluateDocument(const QueryNode &root, const Xapian::Database &db,
                                      Xapian::docid doc);

// The hits of each of `docs` (ascending codes) into `hits`: the number of word numbers
// evaluateDocument gives. A group the index matches by itself (different plain words, none of
// them missing) is counted in one pass over its words' positions: a phrase from its rarest word's
// positions, the others only skipped to the places it gives; words in order within a distance by
// the earliest chain from each occurrence of the first word; words in any order by each word's
// first occurrence from every occurrence on. Its lists are opened word after word, in code order.
// With `matched` (the query of toXapianQuery matched each of `docs` in this very state of the
// index), such a group is counted from the words' frequencies where they settle it, without
// reading positions. Any other criterion is counted document by document.
void countHits(const QueryNode &root, const Xapian::Database &db,
               std::span<const Xapian::docid> docs, std::span<qint32> hits, bool matched);

// Index positions are word numbers plus one.
constexpr Xapian::termpos PositionBase = 1;

} // namespace velmora::fulltext
