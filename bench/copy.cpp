// Copying a database whole (CopyDatabase), folder file to folder file, on an archive-shaped table
// of documents (15 columns, five indexes) with 10,000 and 100,000 rows: the time of a move's copy
// of its largest table, and its rows per second. The server side is measured the same way once
// the server engine is built (the target then a link).
#include "platform/db/Db.h"
#include "platform/db/Servers.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{

const QString kTable = QStringLiteral(
    "CREATE TABLE Tdocumenti (coddocumento LONG NOT NULL, cdprop Text(16), tipoprop Text(1), "
    "sottocartella LONG, path Text(255) COLLATE BINARY, cdunita LONG, cdautore LONG, "
    "tipodocumento LONG, titolo Text(50), dtdocumento Text(8) COLLATE BINARY, "
    "dtcreazione Text(8) COLLATE BINARY, dtultlettura Text(8) COLLATE BINARY, pagina SHORT, "
    "provenienza Text(5), masterizzato Text(1), CONSTRAINT PrimaryKey PRIMARY KEY (coddocumento))");
const QStringList kIndexes = {
    QStringLiteral("CREATE INDEX Index2 ON Tdocumenti (cdautore, dtcreazione)"),
    QStringLiteral("CREATE INDEX Index3 ON Tdocumenti (tipodocumento, dtcreazione)"),
    QStringLiteral("CREATE INDEX Index5 ON Tdocumenti (cdunita)"),
    QStringLiteral("CREATE INDEX Index6 ON Tdocumenti (sottocartella)"),
};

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
