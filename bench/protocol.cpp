// The protocol register's batch run on a real archive made from the program folder's templates,
// the register on for the whole archive (one counter), 10,000 documents of one folder:
//   Lotto           the run of the register window's second tab numbering every document from 1:
//                   the counter read, each document's entry written with the next number, the
//                   counter raised to the last one, all in one transaction; then the rows of the
//                   window's list show their numbers
//   SqlDiretto      the same Protocolli rows inserted straight on the archive file by one
//                   prepared sqlite3 statement in one transaction
// Each runs on 1,000 and on 10,000 documents; documents per second are the items per second.
// Filling the window's lists is not timed there; it is here, on a year of 20,000 numbered
// documents of one folder:
//   Registro/Programma  the register window opened on the year's documents as the explorer hands
//                       them over (every one selected), then its option of the numbered documents
//                       chosen: its list filled with the 20,000 entries
//   Registro/Sql        the year's entries with their documents, every row read
// The timed work of each is one function of its own (numera, inserisci, apri, leggi), so that
// callgrind can count its instructions alone:
//   valgrind --tool=callgrind --toggle-collect='*numera*' bench_protocol
//   --benchmark_filter=Lotto/1000 (and --toggle-collect='*inserisci*' with
//   --benchmark_filter=SqlDiretto/1000; '*::apri(*' with Registro/Programma, '*::leggi(*' with
//   Registro/Sql)
#include "bench/support/Banco.h"
#include "database/MainDb.h"
#include "platform/db/TextCompare.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Screen.h"
#include "protocol/FrmDatiAggiuntivi.h"
#include "protocol/ModDatiAgg.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace
{

constexpr int kAnno = 2024;

// A fresh archive holding `documenti` documents, the register on for the whole archive.
bool nuovoArchivio(int documenti)
{
    ui::Forms::reset();
    MainDb::ChiudiDatabase();
    banco::nuovoArchivio(QStringLiteral("archivio"));
    if (!MainDb::ApriDatabase())
        return false;
    ModDatiAgg::ProtocolloAttivo = true;
    ModDatiAgg::TipoNumerazione = 0;
    ModDatiAgg::AnnoProtocollo = kAnno;
    ModDatiAgg::SerieProtocollo = QStringLiteral(" ");
    db::Database d = MainDb::DbArchivio;
    MainDb::SpazioLavoro.BeginTrans();
    d.Execute(QStringLiteral("INSERT INTO Tnomi (cdprop, tipo, descrizione) VALUES ('7', 'F', "
                             "'Protocollo')"));
    for (int n = 1; n <= documenti; ++n)
        d.Execute(QStringLiteral("INSERT INTO Tdocumenti (coddocumento, cdprop, tipoprop, "
                                 "sottocartella, titolo, dtdocumento) VALUES (?, '7', 'F', 0, ?, "
                                 "'20240305')"),
                  {n, QStringLiteral("Lettera %1").arg(n)}, db::dbFailOnError);
    MainDb::SpazioLavoro.CommitTrans();
    return true;
}

int entrate()
{
    db::Recordset rs = MainDb::DbArchivio.OpenRecordset(
        QStringLiteral("SELECT COUNT(*) FROM Protocolli WHERE Protocollo > 0"), db::dbOpenSnapshot);
    return rs.value(0).toInt();
}

// The run of the window's second tab.
[[gnu::noinline]] void numera(FrmDatiAggiuntivi *f)
{
    f->Aggiorna();
}

// The direct side: the archive file opened as the database layer opens it (its pragmas and text
// functions), and the one prepared INSERT of the entries.
struct Diretto {
    sqlite3 *db = nullptr;
    sqlite3_stmt *ins = nullptr;
    explicit Diretto(const QString &file)
    {
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE,
                            nullptr) != SQLITE_OK)
            return;
        db::detail::registerTextFunctions(db);
        for (const char *pragma : {"PRAGMA synchronous = FULL", "PRAGMA cache_size = -32768",
                                   "PRAGMA journal_mode = DELETE"})
            sqlite3_exec(db, pragma, nullptr, nullptr, nullptr);
        sqlite3_prepare_v3(db,
                           "INSERT INTO Protocolli (Protocollo, Anno, Serie, CodDocumento) VALUES "
                           "(?, ?, ?, ?)",
                           -1, SQLITE_PREPARE_PERSISTENT, &ins, nullptr);
    }
    ~Diretto()
    {
        sqlite3_finalize(ins);
        sqlite3_close(db);
    }
};

// The entries in one transaction, the statement bound and stepped for each.
[[gnu::noinline]] bool inserisci(const Diretto &d, int documenti)
{
    bool ok = d.ins && sqlite3_exec(d.db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (int n = 1; ok && n <= documenti; ++n) {
        sqlite3_bind_int(d.ins, 1, n);
        sqlite3_bind_int(d.ins, 2, kAnno);
        sqlite3_bind_text(d.ins, 3, " ", 1, SQLITE_STATIC);
        sqlite3_bind_int(d.ins, 4, n);
        ok = sqlite3_step(d.ins) == SQLITE_DONE;
        sqlite3_reset(d.ins);
    }
    return ok && sqlite3_exec(d.db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

void Lotto(benchmark::State &state)
{
    const int documenti = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        if (!nuovoArchivio(documenti)) {
            state.SkipWithError("the archive does not open");
            return;
        }
        // The window as the explorer opens it on every document, every row on the right.
        QTreeWidget elenco;
        for (int n = 1; n <= documenti; ++n) {
            auto *voce = new QTreeWidgetItem(&elenco);
            voce->setData(0, Qt::UserRole, QStringLiteral("D%1").arg(n));
            voce->setSelected(true);
        }
        ModDatiAgg::ApriDatiAggiuntivi(&elenco, QStringLiteral("F"), QStringLiteral("7"), 0);
        auto *f = ui::Forms::loadedInstance<FrmDatiAggiuntivi>();
        if (!f) {
            state.SkipWithError("the register window does not open");
            return;
        }
        f->SSTab1->setCurrentIndex(1);
        f->Command4_Click();
        f->ChkValorizza->setChecked(true);
        f->MskProtocollo->setText(QStringLiteral("1"));
        state.ResumeTiming();
        numera(f);
        state.PauseTiming();
        if (entrate() != documenti) {
            state.SkipWithError("the run did not number every document");
            return;
        }
        ui::Forms::unload(f);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * documenti);
}
BENCHMARK(Lotto)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void SqlDiretto(benchmark::State &state)
{
    const int documenti = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        if (!nuovoArchivio(documenti)) {
            state.SkipWithError("the archive does not open");
            return;
        }
        // The archive is the direct side's alone while it writes.
        MainDb::ChiudiDatabase();
        bool scritto = false;
        {
            const Diretto diretto(MainDb::CartellaDati + QStringLiteral("/velmora32.mdb"));
            state.ResumeTiming();
            scritto = inserisci(diretto, documenti);
            state.PauseTiming();
        }
        if (!scritto || !MainDb::ApriDatabase() || entrate() != documenti) {
            state.SkipWithError("the rows were not all written");
            return;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * documenti);
}
BENCHMARK(SqlDiretto)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// --- The register window on a year ---

constexpr int kAnnata = 20000;

// A fresh archive of `documenti` documents of one folder, each numbered in the year.
bool archivioNumerato(int documenti)
{
    if (!nuovoArchivio(documenti))
        return false;
    db::Database d = MainDb::DbArchivio;
    MainDb::SpazioLavoro.BeginTrans();
    for (int n = 1; n <= documenti; ++n)
        d.Execute(QStringLiteral("INSERT INTO Protocolli (Protocollo, Anno, Serie, CodDocumento) "
                                 "VALUES (?, ?, ' ', ?)"),
                  {n, kAnno, n}, db::dbFailOnError);
    MainDb::SpazioLavoro.CommitTrans();
    return entrate() == documenti;
}

// The window opened on the explorer's list and its numbered documents listed; its rows.
[[gnu::noinline]] int apri(const QTreeWidget &elenco)
{
    ModDatiAgg::ApriDatiAggiuntivi(&elenco, QStringLiteral("F"), QStringLiteral("7"), 0);
    auto *f = ui::Forms::loadedInstance<FrmDatiAggiuntivi>();
    if (!f)
        return -1;
    // It opens on the documents without a number (none here): the user asks for the numbered.
    f->OptOpzioni[1]->setChecked(true);
    return f->ListView1->topLevelItemCount() + f->Lista->topLevelItemCount();
}

void RegistroProgramma(benchmark::State &state)
try {
    if (!archivioNumerato(kAnnata)) {
        state.SkipWithError("the archive does not open");
        return;
    }
    QTreeWidget elenco;
    for (int n = 1; n <= kAnnata; ++n) {
        auto *voce = new QTreeWidgetItem(&elenco);
        voce->setData(0, Qt::UserRole, QStringLiteral("D%1").arg(n));
    }
    elenco.setSelectionMode(QAbstractItemView::ExtendedSelection); // as the explorer's list
    elenco.selectAll(); // as its select-all key does: one range
    int righe = 0;
    for (auto _ : state) {
        righe = apri(elenco);
        state.PauseTiming();
        if (righe != kAnnata) {
            state.SkipWithError("the window does not list the year");
            return;
        }
        ui::Forms::unload(ui::Forms::loadedInstance<FrmDatiAggiuntivi>());
        ui::DoEvents();
        state.ResumeTiming();
    }
    state.counters["righe"] = righe;
} catch (const std::exception &e) {
    state.SkipWithError(e.what());
}
BENCHMARK(RegistroProgramma)
    ->Name("Registro/Programma")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The year's entries with their documents, every value of every row read; the rows.
[[gnu::noinline]] int leggi()
{
    db::Recordset rs = MainDb::DbArchivio.OpenRecordset(
        QStringLiteral("SELECT p.Coddocumento, p.Protocollo, p.Serie, d.titolo, d.dtdocumento "
                       "FROM Protocolli p JOIN Tdocumenti d ON d.coddocumento = p.Coddocumento "
                       "WHERE p.Anno = ? ORDER BY p.Protocollo"),
        QVariantList{kAnno}, db::dbOpenSnapshot);
    int righe = 0;
    for (; !rs.EOF_(); rs.MoveNext(), ++righe)
        for (int c = 0; c < 5; ++c)
            benchmark::DoNotOptimize(rs.value(c));
    return righe;
}

void RegistroSql(benchmark::State &state)
try {
    if (!archivioNumerato(kAnnata)) {
        state.SkipWithError("the archive does not open");
        return;
    }
    int righe = 0;
    for (auto _ : state)
        righe = leggi();
    state.counters["righe"] = righe;
} catch (const std::exception &e) {
    state.SkipWithError(e.what());
}
BENCHMARK(RegistroSql)->Name("Registro/Sql")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return banco::esegui(argc, argv, {}, [] {
        ui::Forms::reset();
        MainDb::ChiudiDatabase();
    });
}
