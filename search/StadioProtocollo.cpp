// The protocol register stage: documents by their protocol entry and their additional data.
#include "search/ModQueryInterno.h"

#include <QStringList>

#include <utility>

namespace ModQuery
{

namespace
{

const QString kSenzaData = QStringLiteral("00000000");

// A pair of bounds as the dialog hands it on: an empty "to" takes the "from", and the two are
// put in order.
template <class T> std::pair<T, T> limiti(T da, T a, const T &vuoto)
{
    if (a == vuoto)
        a = da;
    if (da != vuoto && a < da)
        std::swap(da, a);
    return {da, a};
}

// "<colonna> = ?" for equal bounds, else "<colonna> BETWEEN ? AND ?".
template <class T>
void confronto(QStringList &condizioni, QVariantList &parametri, const QString &colonna,
               const std::pair<T, T> &l)
{
    if (l.first == l.second) {
        condizioni << colonna + QStringLiteral(" = ?");
        parametri << QVariant::fromValue(l.first);
    } else {
        condizioni << colonna + QStringLiteral(" BETWEEN ? AND ?");
        parametri << QVariant::fromValue(l.first) << QVariant::fromValue(l.second);
    }
}

bool dataData(const QString &da, const QString &a)
{
    return (da != kSenzaData && !da.trimmed().isEmpty()) ||
           (a != kSenzaData && !a.trimmed().isEmpty());
}

} // namespace

EsitoStadio RicercaProtocollo(const CriteriRicerca &c)
{
    const bool numero = c.protocolloDa != 0 || c.protocolloA != 0;
    // A year alone selects the documents whose protocol entry has that year.
    const bool anno = c.annoDa != 0 || c.annoA != 0;
    const bool numeroDocumento = !c.numeroDa.trimmed().isEmpty() || !c.numeroA.trimmed().isEmpty();
    const bool emissione = dataData(c.emissioneDa, c.emissioneA);
    const bool ricezione = dataData(c.ricezioneDa, c.ricezioneA);
    const bool mittente = !c.mittente.trimmed().isEmpty();
    const bool destinatario = !c.destinatario.trimmed().isEmpty();
    const bool protocolli = numero || anno;
    const bool dati = numeroDocumento || emissione || ricezione || mittente || destinatario;
    if (!protocolli && !dati)
        return {};

    QStringList tabelle;
    QStringList condizioni;
    QVariantList parametri;
    if (protocolli)
        tabelle << QStringLiteral("Protocolli AS p");
    if (dati)
        tabelle << QStringLiteral("Dati_Aggiuntivi AS a");
    if (protocolli && dati)
        condizioni << QStringLiteral("p.Coddocumento = a.Coddocumento");

    if (numero) {
        confronto(condizioni, parametri, QStringLiteral("p.Protocollo"),
                  limiti<std::int32_t>(c.protocolloDa, c.protocolloA, 0));
        // An entry without series is stored with one blank: series compare trimmed.
        condizioni << QStringLiteral("COALESCE(TRIM(p.Serie), '') = ? COLLATE VMTEXT");
        parametri << c.serie.trimmed();
    }
    if (anno)
        confronto(condizioni, parametri, QStringLiteral("p.Anno"),
                  limiti<int>(c.annoDa, c.annoA, 0));
    if (emissione)
        confronto(condizioni, parametri, QStringLiteral("a.Data_Emissione"),
                  limiti<QString>(c.emissioneDa, c.emissioneA, kSenzaData));
    if (ricezione)
        confronto(condizioni, parametri, QStringLiteral("a.Data_ricezione"),
                  limiti<QString>(c.ricezioneDa, c.ricezioneA, kSenzaData));
    if (numeroDocumento) {
        const QString vuoto(10, QLatin1Char(' '));
        auto dieci = [](const QString &t) { return t.leftJustified(10, QLatin1Char(' '), true); };
        confronto(condizioni, parametri, QStringLiteral("a.Numero_Documento"),
                  limiti<QString>(dieci(c.numeroDa), dieci(c.numeroA), vuoto));
    }
    // Sender and addressee: "*" and "?" as typed, otherwise equal, case ignored.
    if (mittente) {
        condizioni << QStringLiteral("TRIM(a.Mittente) LIKE ? ESCAPE '\\'");
        parametri << ModelloLike(c.mittente.trimmed());
    }
    if (destinatario) {
        condizioni << QStringLiteral("TRIM(a.Destinatario) LIKE ? ESCAPE '\\'");
        parametri << ModelloLike(c.destinatario.trimmed());
    }

    const QString principale = protocolli ? QStringLiteral("p") : QStringLiteral("a");
    return interno::Memorizza(
        QStringLiteral("SELECT DISTINCT %1.Coddocumento AS coddocumento FROM ").arg(principale) +
            tabelle.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") +
            condizioni.join(QStringLiteral(" AND ")),
        parametri);
}

} // namespace ModQuery
