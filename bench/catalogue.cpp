// The authors list with 20,000 authors, as the window runs it and as the same query through
// direct statements of the database layer (every row read, as the grid reads them):
//   Elenco/Apri     FrmAutori opened from the menu (ordered by code)
//   Elenco/Ordina   a header click: the list ordered by name
//   Elenco/Cerca    a search by a name prefix
//   Diretta/...     the same three queries, every row read into memory
#include "bench/support/Banco.h"
#include "catalogue/FrmAutori.h"
#include "database/MainDb.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Forms.h"

#include <QTableView>

#include <benchmark/benchmark.h>

namespace
{

const char *const kNomi[] = {"Rossi",   "Bianchi",  "Verdi",  "Neri",    "Russo",
                             "Ferrari", "Esposito", "Romano", "Colombo", "Ricci"};

bool preparaArchivio()
{
    banco::nuovoArchivio(QStringLiteral("archivio"));
    if (!MainDb::ApriDatabase())
        return false;
    db::Transaction t(MainDb::SpazioLavoro);
    for (int i = 1; i <= 20000; ++i)
        MainDb::DbArchivio.Execute(
            QStringLiteral("INSERT INTO TAutori (cdautore, descrizione) VALUES (?, ?)"),
            {i, QStringLiteral("%1 %2").arg(QLatin1String(kNomi[i % 10])).arg(i)},
            db::dbFailOnError);
    t.commit();
    return true;
}

enum Passo { Apri, Ordina, Cerca };

void Elenco(benchmark::State &state)
{
    FrmAutori *f = ui::Forms::instance<FrmAutori>();
    for (auto _ : state) {
        f->WhereClause.clear();
        f->Ordinamento = QStringLiteral("cdautore");
        if (state.range(0) == Cerca)
            f->WhereClause = Generiche::FiltroIniziaCon(QStringLiteral("descrizione"), "Ross");
        if (state.range(0) == Ordina)
            f->DbNominativi_HeadClick(0);
        else
            f->AttivaForm();
        benchmark::DoNotOptimize(f->DbNominativi->model()->rowCount());
    }
    f->Unload();
}

void Diretta(benchmark::State &state)
{
    QString sql = QStringLiteral("Select descrizione, cdautore From Tautori ");
    QVariantList parametri;
    if (state.range(0) == Cerca) {
        sql += QStringLiteral("where descrizione LIKE ? ESCAPE '\\' ");
        parametri << QStringLiteral("Ross%");
    }
    sql += state.range(0) == Ordina ? QStringLiteral(" order by descrizione")
                                    : QStringLiteral(" order by cdautore");
    for (auto _ : state) {
        db::Recordset rs = MainDb::DbArchivio.OpenRecordset(sql, parametri, db::dbOpenDynaset);
        int righe = 0;
        for (; !rs.EOF_(); rs.MoveNext()) {
            benchmark::DoNotOptimize(rs.value(0));
            ++righe;
        }
        benchmark::DoNotOptimize(righe);
    }
}

BENCHMARK(Elenco)->Arg(Apri)->Arg(Ordina)->Arg(Cerca)->Unit(benchmark::kMillisecond);
BENCHMARK(Diretta)->Arg(Apri)->Arg(Ordina)->Arg(Cerca)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return banco::esegui(argc, argv, preparaArchivio);
}
