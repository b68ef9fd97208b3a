// A document search on an archive of 100,000 documents: a folder typed as a name prefix, a
// document date range and one keyword, as the search dialog hands them to the engine, up to the
// first rows of the result grid; against the same selection as one SQL query on the same files,
// its first rows read:
//   Ricerca/Motore   ModQuery::EseguiRicerca and the grid's first rows
//   Ricerca/Query    one SELECT with the same conditions, its first rows read
#include "bench/support/Banco.h"
#include "common/Generiche.h"
#include "database/MainDb.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Screen.h"
#include "search/FrmGrid.h"
#include "search/ModQuery.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QTableView>

#include <benchmark/benchmark.h>

namespace
{

constexpr int kDocumenti = 100000;
constexpr int kCartelle = 200;  // 10 of them named "Fatture ..."
constexpr int kParole = 2000;   // the keyword vocabulary
constexpr int kPrimeRighe = 30; // the rows a grid shows first

bool preparaArchivio()
{
    banco::nuovoArchivio(QStringLiteral("archivio"));
    if (!MainDb::ApriDatabase())
        return false;
    db::Database a = MainDb::DbArchivio;
    db::Transaction t(MainDb::SpazioLavoro);
    for (int i = 1; i <= kCartelle; ++i)
        a.Execute(
            QStringLiteral("INSERT INTO Tnomi (cdprop, tipo, descrizione) VALUES (?, ?, ?)"),
            {QString::number(i), QStringLiteral("F"),
             i <= 10 ? QStringLiteral("Fatture %1").arg(i) : QStringLiteral("Cartella %1").arg(i)},
            db::dbFailOnError);
    for (int i = 1; i <= kParole; ++i)
        a.Execute(QStringLiteral("INSERT INTO Tparole (codParola, parola) VALUES (?, ?)"),
                  {i, QStringLiteral("PAROLA%1").arg(i)}, db::dbFailOnError);
    const QDate inizio(2015, 1, 1);
    for (int i = 1; i <= kDocumenti; ++i) {
        // Folders spread evenly; dates over ten years; three keywords each, word 1 on one
        // document in ten.
        a.Execute(
            QStringLiteral(
                "INSERT INTO Tdocumenti (coddocumento, cdprop, tipoprop, sottocartella, path, "
                "cdunita, cdautore, tipodocumento, titolo, dtdocumento, dtcreazione, "
                "dtultlettura, pagina, provenienza, masterizzato) VALUES (?, ?, 'F', 0, ?, "
                "1, 0, 0, ?, ?, '20250101', '20250101', 1, 'ESTER', ' ')"),
            {i, QString::number(i % kCartelle + 1), QStringLiteral("doc/%1.pdf").arg(i),
             QStringLiteral("Documento %1").arg(i),
             inizio.addDays((i * 37) % 3650).toString(QStringLiteral("yyyyMMdd"))},
            db::dbFailOnError);
        const int parole[] = {i % 10 == 0 ? 1 : 2 + i % 997, 1000 + i % 991, 1 + (i * 7) % kParole};
        for (int p : parole)
            a.Execute(QStringLiteral("INSERT INTO Tcollegamenti (codparola, coddocumento) "
                                     "VALUES (?, ?)"),
                      {p, i});
    }
    t.commit();
    return true;
}

CriteriRicerca criteri()
{
    CriteriRicerca c;
    c.cartellaCodice = false;
    c.cartella = QStringLiteral("Fatture");
    c.dataDa = QStringLiteral("20180101");
    c.dataA = QStringLiteral("20191231");
    c.parole[0] = QStringLiteral("parola1");
    return c;
}

// The first rows of a result as a grid shows them.
int primeRighe(const QString &sql, const QVariantList &parametri = {})
{
    db::Recordset rs = MainDb::DbAppoggio.OpenRecordset(sql, parametri, db::dbOpenSnapshot);
    int righe = 0;
    for (; !rs.EOF_() && righe < kPrimeRighe; rs.MoveNext()) {
        benchmark::DoNotOptimize(rs.value(1));
        ++righe;
    }
    return righe;
}

void Motore(benchmark::State &state)
{
    const CriteriRicerca c = criteri();
    int righe = 0;
    for (auto _ : state) {
        ModQuery::SubRicercaAttiva = false;
        ModQuery::EseguiRicerca(c);
        // The grid the search opened, its first rows read as its view paints them.
        righe = 0;
        const QList<ui::FormBase *> griglie = ui::Forms::findAll(QStringLiteral("FrmGrid"));
        if (auto *g = griglie.isEmpty() ? nullptr : dynamic_cast<FrmGrid *>(griglie.last())) {
            QAbstractItemModel *m = g->GridTrovati->model();
            for (int r = 0; r < m->rowCount() && r < kPrimeRighe; ++r, ++righe)
                for (int c = 0; c < m->columnCount(); ++c)
                    benchmark::DoNotOptimize(m->data(m->index(r, c)));
        }
        state.PauseTiming();
        for (ui::FormBase *f : ui::Forms::findAll(QStringLiteral("FrmGrid")))
            f->Unload();
        ui::DoEvents();
        state.ResumeTiming();
    }
    state.counters["righe"] = righe;
    state.counters["trovati"] = ModQuery::ContaRecord(ModQuery::TempCorrente);
}

void Query(benchmark::State &state)
{
    const QString sql = QStringLiteral(
        "SELECT d.coddocumento, d.titolo, d.dtdocumento FROM Tdocumenti AS d JOIN Tnomi AS n ON "
        "n.cdprop = d.cdprop AND n.tipo = d.tipoprop WHERE n.descrizione LIKE ? ESCAPE '\\' AND "
        "d.dtdocumento >= ? AND d.dtdocumento <= ? AND COALESCE(SUBSTR(d.provenienza, 1, 1), '') "
        "<> 'L' AND d.coddocumento IN (SELECT c.coddocumento FROM Tcollegamenti AS c JOIN "
        "Tparole AS p ON p.codParola = c.codparola WHERE p.parola = ?) ORDER BY d.titolo");
    const QVariantList parametri = {QStringLiteral("Fatture%"), QStringLiteral("20180101"),
                                    QStringLiteral("20191231"), QStringLiteral("PAROLA1")};
    int righe = 0;
    for (auto _ : state)
        righe = primeRighe(sql, parametri);
    state.counters["righe"] = righe;
}

BENCHMARK(Motore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Query)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return banco::esegui(argc, argv, [] {
        Generiche::ModoRisultati = 2;
        return preparaArchivio();
    });
}
