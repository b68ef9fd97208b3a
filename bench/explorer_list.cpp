// The explorer's list of a folder of 20,000 documents, as a node click loads it, against the same
// rows read by one plain query of the database layer:
//   Lista/3       a click on the folder in details mode (query, items, sort, first current)
//   Lista/0       the same in large-icon mode
//   Lista/99      the same in thumbnail mode (the list, then the first page of cells drawn)
//   Diretta       the list's query, every row's columns read into memory
#include "bench/support/Banco.h"
#include "database/MainDb.h"
#include "explorer/FrmExplorer.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Forms.h"

#include <QTreeWidget>

#include <benchmark/benchmark.h>

namespace
{

constexpr int kDocumenti = 20000;

bool preparaArchivio()
{
    banco::nuovoArchivio(QStringLiteral("archivio"));
    if (!MainDb::ApriDatabase())
        return false;
    db::Transaction t(MainDb::SpazioLavoro);
    MainDb::DbArchivio.Execute(
        QStringLiteral("INSERT INTO Tnomi (cdprop, tipo, descrizione) VALUES ('1', 'F', 'Grande')"),
        QVariantList{}, db::dbFailOnError);
    for (int i = 1; i <= kDocumenti; ++i)
        MainDb::DbArchivio.Execute(
            QStringLiteral("INSERT INTO Tdocumenti (coddocumento, cdprop, tipoprop, sottocartella, "
                           "path, cdunita, cdautore, tipodocumento, titolo, dtdocumento, "
                           "dtcreazione, dtultlettura, pagina, provenienza) VALUES (?, '1', 'F', "
                           "0, ?, 1, 0, 0, ?, '20240305', '20240607', '00000000', 1, ?)"),
            {i, QStringLiteral("doc/%1.pdf").arg(i),
             QStringLiteral("Documento %1").arg(i * 7919 % kDocumenti),
             i % 3 == 0 ? QStringLiteral("SCANN") : QStringLiteral("ESTER")},
            db::dbFailOnError);
    t.commit();
    return true;
}

QTreeWidgetItem *cartella(FrmExplorer *f)
{
    return f->TrovaNodo(QStringLiteral("CF1"));
}

void Lista(benchmark::State &state)
{
    FrmExplorer *f = ui::Forms::instance<FrmExplorer>();
    f->resize(900, 600);
    f->show();
    f->CambiaVista(int(state.range(0)));
    QTreeWidgetItem *nodo = cartella(f);
    for (auto _ : state) {
        f->TreeView1_NodeClick(nodo);
        benchmark::DoNotOptimize(f->ListView1->topLevelItemCount());
    }
    if (f->ListView1->topLevelItemCount() != kDocumenti)
        state.SkipWithError("the list is not whole");
    state.counters["documenti"] = f->ListView1->topLevelItemCount();
    state.counters["celle"] = f->NumeroLead;
}

void Diretta(benchmark::State &state)
{
    const QString sql = QStringLiteral(
        "SELECT Tdocumenti.coddocumento, Tdocumenti.titolo, TAutori.descrizione, "
        "Tdocumenti.provenienza, Tdocumenti.path, Tdocumenti.dtcreazione, "
        "Tdocumenti.dtdocumento, Tdocumenti.dtultlettura, Ttipodoc.shdescrizione "
        "FROM Tdocumenti INNER JOIN Tnomi ON Tdocumenti.cdprop = Tnomi.cdprop AND "
        "Tdocumenti.tipoprop = Tnomi.tipo INNER JOIN TAutori ON Tdocumenti.cdautore = "
        "TAutori.cdautore INNER JOIN Ttipodoc ON Tdocumenti.tipodocumento = "
        "Ttipodoc.tipodocumento WHERE Tnomi.tipo = ? AND Tnomi.cdprop = ? AND "
        "Tdocumenti.sottocartella = ?");
    for (auto _ : state) {
        db::Recordset rs = MainDb::DbArchivio.OpenRecordset(
            sql, {QStringLiteral("F"), QStringLiteral("1"), 0}, db::dbOpenSnapshot);
        int righe = 0;
        for (; !rs.EOF_(); rs.MoveNext()) {
            for (int c = 0; c < 9; ++c)
                benchmark::DoNotOptimize(rs.value(c));
            ++righe;
        }
        benchmark::DoNotOptimize(righe);
    }
}

BENCHMARK(Lista)->Arg(3)->Arg(0)->Arg(99)->Unit(benchmark::kMillisecond);
BENCHMARK(Diretta)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return banco::esegui(argc, argv, preparaArchivio, [] { ui::Forms::unload<FrmExplorer>(); });
}
