// The wildcard patterns of the explorer's filter and find: "*" any run of characters (also none),
// "?" any one character, "#" any one digit, "[abc]" or "[a-z]" any one character of the list,
// "[!abc]" any one not in it; every other character stands for itself. A "[" without its "]"
// stands for itself too. The filter compares without regard to case, the find as asked.
#pragma once

#include <QRegularExpression>
#include <QString>

class ModelloJet
{
public:
    ModelloJet() = default;
    ModelloJet(const QString &modello, bool maiuscole);
    // True when the whole text matches the pattern.
    bool corrisponde(const QString &testo) const;
    bool vuoto() const { return vuoto_; }

private:
    QRegularExpression espressione_;
    bool vuoto_ = true;
};
