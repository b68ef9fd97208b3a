// The result tree of every document of an archive of 100,000 documents, grouped by the default
// levels (folder, subfolder, document type, title), against reading the same grouped query row by
// row in the same run:
//   Albero/Finestra   a new FrmQueryTv and its AttivaForm, with the progress window on show
//   Albero/Query      the tree's own query, every column of every row read
#include "bench/support/Alberi.h"
#include "bench/support/Banco.h"
#include "common/Generiche.h"
#include "common/MainDbOpzioni.h"
#include "database/MainDb.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Forms.h"
#include "search/FrmQueryTv.h"
#include "search/ModQuery.h"
#include "shell/StradeProgramma.h"

#include <QDate>

#include <benchmark/benchmark.h>

namespace
{

constexpr int kDocumenti = 100000;
constexpr int kCartelle = 200;
constexpr int kSottoCartelle = 5; // per folder
constexpr int kTipi = 20;

QString gQuery;

bool preparaArchivio()
{
    banco::nuovoArchivio(QStringLiteral("archivio"));
    if (!MainDb::ApriDatabase())
        return false;
    db::Database a = MainDb::DbArchivio;
    db::Transaction t(MainDb::SpazioLavoro);
    for (int i = 1; i <= kCartelle; ++i) {
        a.Execute(QStringLiteral("INSERT INTO Tnomi (cdprop, tipo, descrizione) VALUES (?, ?, ?)"),
                  {QString::number(i), QStringLiteral("F"), QStringLiteral("Cartella %1").arg(i)},
                  db::dbFailOnError);
        for (int s = 1; s <= kSottoCartelle; ++s)
            a.Execute(QStringLiteral("INSERT INTO TSottoCartella (tipo, cartella, descrizione, "
                                     "scartella) VALUES ('F', ?, ?, ?)"),
                      {QString::number(i), QStringLiteral("Anno %1").arg(2015 + s),
                       i * kSottoCartelle + s},
                      db::dbFailOnError);
    }
    for (int i = 1; i <= kTipi; ++i)
        a.Execute(QStringLiteral("INSERT INTO Ttipodoc (descrizione, tipodocumento, applicazione, "
                                 "shdescrizione) VALUES (?, ?, '', ?)"),
                  {QStringLiteral("Tipo %1").arg(i), i, QStringLiteral("T%1").arg(i)},
                  db::dbFailOnError);
    for (int i = 1; i <= kDocumenti; ++i) {
        // Folders spread evenly, one document in ten without subfolder.
        const int cartella = i % kCartelle + 1;
        const int sotto = i % 10 == 0 ? 0 : cartella * kSottoCartelle + i % kSottoCartelle + 1;
        a.Execute(
            QStringLiteral(
                "INSERT INTO Tdocumenti (coddocumento, cdprop, tipoprop, sottocartella, path, "
                "cdunita, cdautore, tipodocumento, titolo, dtdocumento, dtcreazione, "
                "dtultlettura, pagina, provenienza, masterizzato) VALUES (?, ?, 'F', ?, ?, "
                "1, 0, ?, ?, '20200101', '20250101', '20250101', 1, 'ESTER', ' ')"),
            {i, QString::number(cartella), sotto, QStringLiteral("doc/%1.pdf").arg(i),
             i % kTipi + 1, QStringLiteral("Documento %1").arg(i)},
            db::dbFailOnError);
    }
    t.commit();
    MainDb::CampiAlbero = MainDb::CampiAlberoPredefiniti;
    Generiche::ModoRisultati = 1;
    StradeProgramma::Installa();
    return ModQuery::InserisciInTemp(QStringLiteral("SELECT coddocumento FROM Tdocumenti")) ==
           kDocumenti;
}

void Finestra(benchmark::State &state)
{
    int nodi = 0;
    for (auto _ : state) {
        FrmQueryTv *albero = banco::apriAlbero(kDocumenti);
        state.PauseTiming();
        nodi = banco::nodiEChiudi(albero, gQuery);
        state.ResumeTiming();
    }
    state.counters["nodi"] = nodi;
}

void Query(benchmark::State &state)
{
    banco::leggiQuery(state, gQuery);
}

BENCHMARK(Finestra)->Name("Albero/Finestra")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Query)->Name("Albero/Query")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return banco::esegui(argc, argv, preparaArchivio);
}
