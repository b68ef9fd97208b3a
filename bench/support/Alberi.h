// The result tree as the benchmarks measure it: the window opened on a result table, its nodes
// counted, and its grouped query read by itself.
#pragma once

#include <QString>

namespace benchmark
{
class State;
}
class FrmQueryTv;

namespace banco
{

// A new result tree on the current result table (ModQuery::TempCorrente) of `totale` documents,
// filled as a search's result opens it.
FrmQueryTv *apriAlbero(int totale);

// The nodes of `albero`, its grouped query kept in `query`; the window is closed and deleted.
int nodiEChiudi(FrmQueryTv *albero, QString &query);

// The benchmark's loop over the tree query `query` on the work database: every column of every
// row read; the counter "righe".
void leggiQuery(benchmark::State &state, const QString &query);

} // namespace banco
