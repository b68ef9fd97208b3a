// The full-text stage: the criterion handed to the archive's full-text engine, each document it
// finds stored with its number of hits in a result table of its own.
#include "database/MainDb.h"
#include "platform/db/Db.h"
#include "platform/fulltext/MotoreFullText.h"
#include "search/Attesa.h"
#include "search/ModQueryInterno.h"

#include <QVariantList>

#include <stdexcept>

namespace ModQuery
{

namespace
{

// Rows written by one statement.
constexpr int kRighePerIstruzione = 200;

void scrivi(const QString &tabella, const QVariantList &valori)
{
    if (valori.isEmpty())
        return;
    QString sql = QStringLiteral("INSERT INTO ") + tabella +
                  QStringLiteral(" (coddocumento, Hits) VALUES (?, ?)");
    for (qsizetype i = 2; i < valori.size(); i += 2)
        sql += QStringLiteral(", (?, ?)");
    MainDb::DbAppoggio.Execute(sql, valori, db::dbFailOnError);
}

[[noreturn]] void fallisci(const velmora::fulltext::MotoreFullText &motore)
{
    throw std::runtime_error(motore.lastMessage().toStdString());
}

} // namespace

EsitoStadio RicercaFullText(const CriteriRicerca &Criteri)
{
    const QString criterio = Criteri.fullText.trimmed();
    if (criterio.isEmpty())
        return {};
    EsitoStadio esito;
    esito.tabella = interno::NuovaTemp();
    esito.conteggio = 0;

    velmora::fulltext::MotoreFullText motore;
    motore.Collega(MainDb::DbArchivio, MainDb::DbAppoggio, MainDb::SpazioLavoro);
    if (!motore.ApriIndice(MainDb::PathIndiceFullText, false))
        fallisci(motore);
    // No hits and a message: the engine refused the criterion or failed.
    if (!motore.EseguiQuery(criterio)) {
        if (!motore.lastMessage().isEmpty())
            fallisci(motore);
        return esito;
    }
    QVariantList valori;
    motore.PrimoRisultato();
    while (!motore.FineRisultati() && !motore.FuoriRisultati()) {
        qint32 codice = 0;
        qint32 hits = 0;
        motore.RisultatoCorrente(codice, hits);
        valori << codice << hits;
        ++esito.conteggio;
        if (valori.size() == 2 * kRighePerIstruzione) {
            scrivi(esito.tabella, valori);
            valori.clear();
            Attesa::LasciaScorrere();
        }
        motore.RisultatoSuccessivo();
    }
    scrivi(esito.tabella, valori);
    motore.ChiudiIndice();
    return esito;
}

} // namespace ModQuery
