/*
 * Opens a result tree on the current result table, counts its nodes and closes it, and times a
 * bare read of a tree's grouped query. The text leggiQuery runs is the one nodiEChiudi hands back,
 * so a tree has to be opened first.
 */
#include "bench/support/Alberi.h"

#include "database/MainDb.h"
#include "platform/ui/Forms.h"
#include "search/FrmQueryTv.h"
#include "search/ModQuery.h"

#include <QCoreApplication>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

namespace banco
{

FrmQueryTv *apriAlbero(int totale)
{
    auto *albero = ui::Forms::create<FrmQueryTv>();
    albero->numero = QString::number(ModQuery::NumTempCorrente);
    albero->temp = ModQuery::TempCorrente;
    albero->TotRec = totale;
    albero->AttivaForm();
    return albero;
}

int nodiEChiudi(FrmQueryTv *albero, QString &query)
{
    query = albero->Query();
    int nodi = 0;
    for (QTreeWidgetItemIterator it(albero->Tree); *it; ++it)
        ++nodi;
    albero->Unload();
    // Deletions posted with deleteLater wait for the event loop, which a benchmark loop does not
    // return to; running them here keeps closed trees from piling up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return nodi;
}

void leggiQuery(benchmark::State &state, const QString &query)
{
    int righe = 0;
    for (auto _ : state) {
        db::Recordset rs = MainDb::DbAppoggio.OpenRecordset(query, db::dbOpenForwardOnly);
        const int colonne = rs.Fields().Count();
        righe = 0;
        for (; !rs.EOF_(); rs.MoveNext(), ++righe)
            for (int c = 0; c < colonne; ++c)
                benchmark::DoNotOptimize(rs.value(c).toString());
    }
    state.counters["righe"] = righe;
}

} // namespace banco
