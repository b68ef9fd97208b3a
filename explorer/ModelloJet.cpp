/*
 * Turns a wildcard pattern into one regular expression at construction and tests texts against it.
 * The constructor translates the pattern from left to right between \A and \z, so corrisponde
 * needs a match of the whole text. A default-built object has vuoto_ true and accepts any text,
 * while one built from an empty string accepts only the empty text.
 */
#include "explorer/ModelloJet.h"

ModelloJet::ModelloJet(const QString &modello, bool maiuscole) : vuoto_(false)
{
    QString re;
    re.reserve(modello.size() * 2 + 8);
    re += QLatin1String("\\A(?:");
    for (qsizetype i = 0; i < modello.size(); ++i) {
        const QChar c = modello.at(i);
        if (c == u'*') {
            re += QLatin1String(".*");
        } else if (c == u'?') {
            re += QLatin1Char('.');
        } else if (c == u'#') {
            re += QLatin1String("[0-9]");
        } else if (c == u'[' && modello.indexOf(u']', i + 1) > i + 1) {
            const qsizetype fine = modello.indexOf(u']', i + 1);
            QString elenco = modello.mid(i + 1, fine - i - 1);
            QString classe = QStringLiteral("[");
            qsizetype k = 0;
            if (elenco.startsWith(u'!')) {
                classe += QLatin1Char('^');
                k = 1;
            }
            for (; k < elenco.size(); ++k) {
                const QChar e = elenco.at(k);
                // A hyphen between two list characters stays bare and makes a range, as in
                // "[a-z]"; one that closes the list is escaped and stands for itself.
                if (e == u'-' && k > 0 && k + 1 < elenco.size())
                    classe += QLatin1Char('-');
                else
                    classe += QRegularExpression::escape(QString(e));
            }
            classe += QLatin1Char(']');
            // The list "!" alone gives "[^]", which is no complete class, so "[!]" matches an
            // exclamation mark.
            if (classe == QLatin1String("[^]"))
                classe = QStringLiteral("!");
            re += classe;
            i = fine;
        } else {
            re += QRegularExpression::escape(QString(c));
        }
    }
    re += QLatin1String(")\\z");
    QRegularExpression::PatternOptions opzioni = QRegularExpression::DotMatchesEverythingOption |
                                                 QRegularExpression::UseUnicodePropertiesOption;
    if (!maiuscole)
        opzioni |= QRegularExpression::CaseInsensitiveOption;
    espressione_ = QRegularExpression(re, opzioni);
    // A list such as "[z-a]" gives a range out of order and so an invalid expression; the pattern
    // is then compared as plain text.
    if (!espressione_.isValid())
        espressione_ = QRegularExpression(
            QLatin1String("\\A") + QRegularExpression::escape(modello) + QLatin1String("\\z"),
            opzioni);
}

bool ModelloJet::corrisponde(const QString &testo) const
{
    return vuoto_ || espressione_.match(testo).hasMatch();
}
