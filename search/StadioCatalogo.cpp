// The catalogue stage: documents by folder, subfolder, document type, author, document date and
// storage unit.
#include "search/ModQueryInterno.h"

#include <QStringList>

namespace ModQuery
{

namespace
{

// A criterion given as a code or as a typed text: a text that reads as a number is a code (0:
// none); any other text, trimmed, is a name prefix.
struct CodiceOTesto {
    bool codice = false;
    qint64 valore = 0;
    QString testo;
    bool presente() const { return codice ? valore != 0 : !testo.isEmpty(); }
};

CodiceOTesto leggi(const QString &argomento)
{
    CodiceOTesto c;
    const QString t = argomento.trimmed();
    bool numero = false;
    const qint64 v = t.toLongLong(&numero);
    if (numero || t.isEmpty()) {
        c.codice = true;
        c.valore = numero ? v : 0;
    } else {
        c.testo = t;
    }
    return c;
}

const QString kSenzaData = QStringLiteral("00000000");

} // namespace

EsitoStadio RicercaCatalogo(const CriteriRicerca &c)
{
    // The comparisons of the document's own columns come first; a typed name is matched once
    // in its catalogue table, and only the documents that passed the others are looked up in
    // what it matched.
    QStringList condizioni, perNome;
    QVariantList parametri, parametriNome;
    int criteri = 0;
    const QString like = QStringLiteral(" LIKE ? ESCAPE '\\'");

    // A folder is one code under one kind: the same code of the other kind is another folder.
    const QString cartella = c.cartella.trimmed();
    if (c.cartellaCodice) {
        if (!cartella.isEmpty() && cartella != QLatin1String("0")) {
            condizioni << QStringLiteral("d.cdprop = ? AND d.tipoprop = ?");
            parametri << cartella << c.tipoCartella.trimmed();
            ++criteri;
        }
    } else if (!cartella.isEmpty()) {
        perNome << QStringLiteral("(d.cdprop, d.tipoprop) IN (SELECT n.cdprop, n.tipo FROM "
                                  "Tnomi AS n WHERE n.descrizione") +
                       like + QLatin1Char(')');
        parametriNome << ModelloLike(cartella + QLatin1Char('*'));
        ++criteri;
    }

    const CodiceOTesto sotto = leggi(c.sottoCartella);
    if (sotto.presente()) {
        if (sotto.codice) {
            condizioni << QStringLiteral("d.sottocartella = ?");
            parametri << sotto.valore;
        } else {
            perNome << QStringLiteral("d.sottocartella IN (SELECT s.scartella FROM "
                                      "TSottoCartella AS s WHERE s.descrizione") +
                           like + QLatin1Char(')');
            parametriNome << ModelloLike(sotto.testo + QLatin1Char('*'));
        }
        ++criteri;
    }

    const CodiceOTesto tipo = leggi(c.tipoDocumento);
    if (tipo.presente()) {
        if (tipo.codice) {
            condizioni << QStringLiteral("d.tipodocumento = ?");
            parametri << tipo.valore;
        } else {
            perNome << QStringLiteral("d.tipodocumento IN (SELECT t.tipodocumento FROM "
                                      "Ttipodoc AS t WHERE t.shdescrizione") +
                           like + QLatin1Char(')');
            parametriNome << ModelloLike(tipo.testo + QLatin1Char('*'));
        }
        ++criteri;
    }

    const CodiceOTesto autore = leggi(c.autore);
    if (autore.presente()) {
        if (autore.codice) {
            condizioni << QStringLiteral("d.cdautore = ?");
            parametri << autore.valore;
        } else {
            perNome << QStringLiteral("d.cdautore IN (SELECT a.cdautore FROM TAutori AS a "
                                      "WHERE a.descrizione") +
                           like + QLatin1Char(')');
            parametriNome << ModelloLike(autore.testo + QLatin1Char('*'));
        }
        ++criteri;
    }

    // The dialog fills an empty "to" with the "from" and orders the two, so a lone "to" asks
    // for every date up to it, documents without date included.
    if (c.dataA != kSenzaData && !c.dataA.trimmed().isEmpty()) {
        if (c.dataDa != c.dataA) {
            condizioni << QStringLiteral("d.dtdocumento >= ? AND d.dtdocumento <= ?");
            parametri << c.dataDa << c.dataA;
        } else {
            condizioni << QStringLiteral("d.dtdocumento = ?");
            parametri << c.dataDa;
        }
        ++criteri;
    }

    if (c.unita != 0) {
        condizioni << QStringLiteral("d.cdunita = ?");
        parametri << c.unita;
        ++criteri;
    }

    if (criteri == 0)
        return {};
    if (!c.collegati)
        condizioni << QStringLiteral("COALESCE(SUBSTR(d.provenienza, 1, 1), '') <> 'L'");

    return interno::Memorizza(QStringLiteral("SELECT d.coddocumento AS coddocumento FROM "
                                             "Tdocumenti AS d WHERE ") +
                                  (condizioni + perNome).join(QStringLiteral(" AND ")),
                              parametri + parametriNome);
}

} // namespace ModQuery
