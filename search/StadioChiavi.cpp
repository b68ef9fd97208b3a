// The keyword stage: the free words looked up in the keyword index, chained by their connectors.
#include "common/MainApi.h"
#include "common/Termini.h"
#include "search/ModQueryInterno.h"

namespace ModQuery
{

namespace
{

// The word a box is looked up by: a text with "*" or "?" as typed (in Italian without a final
// vowel), any other text as the keyword index stores it; at most 20 characters.
QString parolaDelRiquadro(const QString &testo)
{
    QString parola;
    if (HaJolly(testo)) {
        parola = testo.trimmed();
        if (MainApi::BaseLingua == 0 && !parola.isEmpty() &&
            QStringLiteral("AEIOUaeiou").contains(parola.back()))
            parola.chop(1);
    } else {
        parola = Generiche::EstraiTermini(testo, 1);
    }
    return parola.trimmed().left(20);
}

// The documents linked to the keywords that match one word, in a table of their own. A document
// linked to several matching keywords comes once per link: the table's key keeps the first and
// skips the others as the store goes (no DISTINCT, which would sort every link first).
EsitoStadio cercaParola(const QString &parola)
{
    const QString sql = QStringLiteral("SELECT c.coddocumento AS coddocumento FROM "
                                       "Tcollegamenti AS c JOIN Tparole AS p ON p.codParola = "
                                       "c.codparola WHERE p.parola ");
    if (HaJolly(parola))
        return interno::Memorizza(sql + QStringLiteral("LIKE ? ESCAPE '\\'"),
                                  {ModelloLike(parola)});
    // Without wildcards the index's own order finds the word (case ignored, as LIKE does).
    return interno::Memorizza(sql + QStringLiteral("= ?"), {parola});
}

} // namespace

EsitoStadio RicercaParoleChiave(const CriteriRicerca &c)
{
    EsitoStadio catena; // no word yet
    for (int i = 0; i < 6 && i < c.parole.size(); ++i) {
        const QString parola = parolaDelRiquadro(c.parole.at(i));
        if (parola.isEmpty())
            continue;
        if (catena.conteggio < 0) {
            catena = cercaParola(parola);
            continue;
        }
        // The connector before box i; the first word found has none.
        const int connettore = c.connettori[i - 1] == 1 ? 1 : 0;
        if (connettore == 0 && catena.conteggio == 0)
            continue; // nothing left to narrow
        const EsitoStadio documenti = cercaParola(parola);
        if (connettore == 1 && documenti.conteggio == 0)
            continue; // adds nothing
        if (connettore == 0 && documenti.conteggio == 0) {
            catena = documenti;
            continue;
        }
        if (connettore == 1 && catena.conteggio == 0) {
            catena = documenti;
            continue;
        }
        catena = interno::Memorizza(
            interno::Unisci(interno::Codici(catena), connettore, interno::Codici(documenti)), {});
    }
    return catena;
}

} // namespace ModQuery
