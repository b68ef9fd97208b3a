// Copying a database whole (CopyDatabase), folder file to folder file, on an archive-shaped table
// of documents (15 columns, five indexes) with 10,000 and 100,000 rows: the time of a move's copy
// of its largest table, and its rows per second.
#include "bench/support/TabellaDocumenti.h"
#include "platform/db/Db.h"
#include "platform/db/Servers.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{

const QString &kTable = bench_support::kTabellaDocumenti;
const QStringList &kIndexes = bench_support::kIndiciDocumenti;

QString makeSource(const QString &path, int rows)
{
    db::Workspace ws = db::DBEngine::CreateWorkspace();
    db::Database d = ws.CreateDatabase(path);
    d.Execute(kTable, db::dbFailOnError);
    for (const QString &ix : kIndexes)
        d.Execute(ix, db::dbFailOnError);
    ws.BeginTrans();
    for (int i = 1; i <= rows; ++i)
        d.Execute(QStringLiteral("INSERT INTO Tdocumenti VALUES (?, '0', 'F', ?, ?, 1, ?, ?, ?, "
                                 "'20240305', '20240607', '20240607', 1, 'ESTER', 'N')"),
                  {i, i % 50, QStringLiteral("cartella/%1/documento %2.pdf").arg(i % 97).arg(i),
                   i % 13, i % 7, QStringLiteral("Titolo del documento %1").arg(i)},
                  db::dbFailOnError);
    ws.CommitTrans();
    d.Close();
    ws.Close();
    return path;
}

void BM_CopyDatabase(benchmark::State &state)
{
    QTemporaryDir dir;
    const int rows = int(state.range(0));
    const QString source = makeSource(dir.filePath(QStringLiteral("source.mdb")), rows);
    const QString target = dir.filePath(QStringLiteral("target.mdb"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
        db::CopyDatabase(source, target);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_CopyDatabase)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
