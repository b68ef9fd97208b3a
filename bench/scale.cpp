// An office's archive at full size: 100,000 documents made by tools/make-archive (kept in
// <bench build>/scale/archivio100k between runs, made again when missing), each figure of the
// program beside the plain SQL (or the plain full-text engine) doing the same work on the same
// rows, in one run. The run works on a copy of the archive's database files and index, so the
// kept archive never changes. A made archive is marked by the file "archivio100k.fatto" beside
// it, holding the plan's number of distinct files; without it (a run killed while making it) or
// with another number (an archive of an earlier plan) the archive is made again.
//   Apertura/Programma      opening and closing the archive (MainDb::ApriDatabase)
//   Apertura/Sql            the archive file opened by sqlite, its documents counted, closed
//   Esplora/Programma/m/1   the first click on the largest folder (20,000 documents) as a user
//                           makes it: the archive just opened and the explorer just shown on its
//                           folder tree (both done untimed before each click); m is the mode, 3
//                           details and 99 thumbnails; the counter "rss_mb" is the resident size
//                           then
//   Esplora/Programma/m/0   a repeated click on that folder while its list shows
//   Esplora/Sql             the list's query on that folder, every column of every row read
//   Catalogo/Programma      a search by a folder name prefix, to the grid's first rows
//   Catalogo/Sql            the same selection as one query, its first rows read
//   Chiave/Programma, /Sql  the same for one keyword
//   FullText/Programma/f    the search's full-text stage (f: 0 word, 1 phrase, 2 proximity)
//   FullText/Motore/f       the engine alone: the same criterion, every hit walked
//   Albero/Programma        the result tree of every document (FrmQueryTv)
//   Albero/Sql              the tree's own query, every column of every row read
//   Premaster/Programma     the pre-mastering list of 10,000 documents (the run's set-up puts the
//                           first 10,000 that are no linked copy on it, through the adding the
//                           result tree's command does) opened as its menu command does it: the
//                           wait box, the result tree on the list, its nodes filled
//   Premaster/Sql           the list's own tree query, every column of every row read
//   Registro/Programma      the register window opened on the year's 20,000 numbered documents
//                           (as the explorer hands them over, every one selected), then its
//                           option of the numbered documents chosen: its list filled with the
//                           20,000 entries
//   Registro/Sql            the year's entries with their documents, every row read
//   Lotto/Programma         2,000 new text files archived by the batch into the largest folder
//   Lotto/Sql               the same documents' rows (path, document, path row, two keyword
//                           links) written by plain statements in one transaction
// Files per second are the items per second of Lotto.
#include "bench/support/Alberi.h"
#include "bench/support/Banco.h"
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "common/MainDbOpzioni.h"
#include "database/MainDb.h"
#include "explorer/Archiviazione.h"
#include "explorer/FrmExplorer.h"
#include "mastering/Master.h"
#include "platform/db/Transaction.h"
#include "platform/fulltext/MotoreFullText.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Screen.h"
#include "protocol/FrmDatiAggiuntivi.h"
#include "protocol/ModDatiAgg.h"
#include "search/Attesa.h"
#include "search/FrmGrid.h"
#include "search/FrmQueryTv.h"
#include "search/ModQuery.h"
#include "tools/popola/Popola.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QTableView>
#include <QTreeWidget>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>

namespace
{

constexpr int kDocumenti = 100000;
constexpr int kPrimeRighe = 30;
constexpr int kDaMasterizzare = 10000;

QString gCartellaGrande; // the large folder's code
QString gQueryAlbero;

QString archivioTenuto()
{
    const QString env = qEnvironmentVariable("VELMORA_SCALE_ARCHIVE");
    return env.isEmpty() ? QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                           QStringLiteral("/../scale/archivio100k"))
                         : env;
}

double rssMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &riga : f.readAll().split('\n'))
        if (riga.startsWith("VmRSS:"))
            return riga.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

bool copiaAlbero(const QString &da, const QString &a)
{
    QDir().mkpath(a);
    QDirIterator it(da, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        const QString dest = a + p.mid(da.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(dest);
        else if (!QFile::copy(p, dest))
            return false;
    }
    return true;
}

bool prepara()
{
    const QString tenuto = archivioTenuto();
    // The mark holds the plan's number of distinct files: an archive made by an earlier plan is
    // made again.
    const QByteArray piano = QByteArray::number(popola::PianoPer(kDocumenti).file);
    QFile segno(tenuto + QStringLiteral(".fatto"));
    const bool fatto = segno.open(QIODevice::ReadOnly) && segno.readAll().trimmed() == piano;
    segno.close();
    if (!fatto) {
        std::fprintf(stderr, "making the archive of %d documents in %s\n", kDocumenti,
                     qPrintable(tenuto));
        QDir(tenuto).removeRecursively();
        const popola::Esito e =
            popola::Genera(kDocumenti, tenuto, [](const char *passo, std::int32_t n) {
                if (n % 5000 == 0)
                    std::fprintf(stderr, "%s: %d/%d\n", passo, n, kDocumenti);
            });
        if (!e.ok) {
            std::fprintf(stderr, "%s\n", qPrintable(e.errore));
            return false;
        }
        if (segno.open(QIODevice::WriteOnly))
            segno.write(piano);
        segno.close();
    }
    // The run's copy: the database files and the index; the files stay where they are.
    const QString copia = banco::percorso(QStringLiteral("archivio"));
    for (const QString &nome :
         QDir(tenuto).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (nome == QLatin1String("files"))
            continue;
        const QString da = tenuto + QLatin1Char('/') + nome;
        if (QFileInfo(da).isDir()
                ? !copiaAlbero(da, copia + QLatin1Char('/') + nome)
                : (QDir().mkpath(copia), !QFile::copy(da, copia + QLatin1Char('/') + nome)))
            return false;
    }
    MainDb::CartellaDati = copia;
    MainDb::CartellaAppo = banco::percorso(QStringLiteral("appo"));
    if (!MainDb::ApriDatabase())
        return false;
    // The register as the archive keeps it (on, one counter), as the program's opening loads it.
    ModDatiAgg::CaricaImpostazioniProtocollo();
    db::Recordset rs = MainDb::DbArchivio.OpenRecordset(
        QStringLiteral("SELECT cdprop FROM Tnomi WHERE descrizione = 'Corrispondenza'"), {},
        db::dbOpenSnapshot);
    if (rs.EOF_())
        return false;
    gCartellaGrande = rs.value(0).toString();
    rs.Close();
    // The pre-mastering list, on the run's copy.
    QList<std::int32_t> codici;
    db::Recordset originali = MainDb::DbArchivio.OpenRecordset(
        QStringLiteral("SELECT coddocumento FROM Tdocumenti WHERE provenienza NOT LIKE 'L%' "
                       "ORDER BY coddocumento LIMIT ?"),
        QVariantList{kDaMasterizzare}, db::dbOpenSnapshot);
    for (; !originali.EOF_(); originali.MoveNext())
        codici << originali.value(0).toInt();
    originali.Close();
    db::Transaction t(MainDb::SpazioLavoro);
    Master::AggiungiAllaLista(codici);
    t.commit();
    return ModQuery::ContaRecord(QStringLiteral("EXPORT")) == kDaMasterizzare;
}

// --- Opening ---

void AperturaProgramma(benchmark::State &state)
{
    MainDb::ChiudiDatabase();
    for (auto _ : state) {
        if (!MainDb::ApriDatabase()) {
            state.SkipWithError("the archive does not open");
            return;
        }
        state.PauseTiming();
        MainDb::ChiudiDatabase();
        state.ResumeTiming();
    }
    MainDb::ApriDatabase();
}
BENCHMARK(AperturaProgramma)
    ->Name("Apertura/Programma")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void AperturaSql(benchmark::State &state)
{
    const QByteArray file = (MainDb::CartellaDati + QStringLiteral("/velmora32.mdb")).toUtf8();
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM Tdocumenti", -1, &st, nullptr);
        sqlite3_step(st);
        benchmark::DoNotOptimize(sqlite3_column_int(st, 0));
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
}
BENCHMARK(AperturaSql)->Name("Apertura/Sql")->Unit(benchmark::kMillisecond)->UseRealTime();

// --- The explorer on the largest folder ---

// The explorer shown on the archive's folder tree, in mode `modo`, and the large folder's node.
QTreeWidgetItem *esploraCartella(int modo)
{
    FrmExplorer *f = ui::Forms::instance<FrmExplorer>();
    f->resize(900, 600);
    f->show();
    f->CambiaVista(modo);
    ui::DoEvents();
    return f->TrovaNodo(QStringLiteral("CF") + gCartellaGrande);
}

void EsploraProgramma(benchmark::State &state)
{
    const int modo = int(state.range(0));
    const bool primo = state.range(1) != 0;
    QTreeWidgetItem *nodo = esploraCartella(modo);
    if (!nodo) {
        state.SkipWithError("the large folder is not in the tree");
        return;
    }
    FrmExplorer *f = ui::Forms::instance<FrmExplorer>();
    for (auto _ : state) {
        if (primo) {
            // A fresh start: the window closed, the archive closed and opened again (its caches
            // gone), the explorer shown anew on its tree.
            state.PauseTiming();
            ui::Forms::unload(f);
            // Gone as the program's event loop would delete it: no list of an earlier window
            // stays in the resident size.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            MainDb::ChiudiDatabase();
            MainDb::ApriDatabase();
            ModDatiAgg::CaricaImpostazioniProtocollo();
            nodo = esploraCartella(modo);
            f = ui::Forms::instance<FrmExplorer>();
            state.ResumeTiming();
        }
        f->TreeView1_NodeClick(nodo);
        ui::DoEvents();
        benchmark::DoNotOptimize(f->ListView1->topLevelItemCount());
    }
    state.counters["documenti"] = f->ListView1->topLevelItemCount();
    state.counters["rss_mb"] = rssMb();
}
BENCHMARK(EsploraProgramma)
    ->Name("Esplora/Programma")
    ->ArgsProduct({{3, 99}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void EsploraSql(benchmark::State &state)
{
    const QString sql = QStringLiteral(
        "SELECT d.coddocumento, d.titolo, a.descrizione, d.provenienza, d.path, d.dtcreazione, "
        "d.dtdocumento, d.dtultlettura, t.shdescrizione FROM Tdocumenti d INNER JOIN TAutori a "
        "ON d.cdautore = a.cdautore INNER JOIN Ttipodoc t ON d.tipodocumento = t.tipodocumento "
        "WHERE d.tipoprop = 'F' AND d.cdprop = ? AND d.sottocartella = 0");
    int righe = 0;
    for (auto _ : state) {
        db::Recordset rs =
            MainDb::DbArchivio.OpenRecordset(sql, {gCartellaGrande}, db::dbOpenSnapshot);
        righe = 0;
        for (; !rs.EOF_(); rs.MoveNext(), ++righe)
            for (int c = 0; c < 9; ++c)
                benchmark::DoNotOptimize(rs.value(c));
    }
    state.counters["documenti"] = righe;
}
BENCHMARK(EsploraSql)->Name("Esplora/Sql")->Unit(benchmark::kMillisecond)->UseRealTime();

// --- Searches ---

// The search as the dialog hands it over, up to the grid's first rows.
int cercaNellaGriglia(const CriteriRicerca &c)
{
    ModQuery::SubRicercaAttiva = false;
    ModQuery::EseguiRicerca(c);
    int righe = 0;
    const QList<ui::FormBase *> griglie = ui::Forms::findAll(QStringLiteral("FrmGrid"));
    if (auto *g = griglie.isEmpty() ? nullptr : dynamic_cast<FrmGrid *>(griglie.last())) {
        QAbstractItemModel *m = g->GridTrovati->model();
        for (int r = 0; r < m->rowCount() && r < kPrimeRighe; ++r, ++righe)
            for (int k = 0; k < m->columnCount(); ++k)
                benchmark::DoNotOptimize(m->data(m->index(r, k)));
    }
    return righe;
}

void chiudiGriglie()
{
    for (ui::FormBase *f : ui::Forms::findAll(QStringLiteral("FrmGrid")))
        f->Unload();
    ui::DoEvents();
    // A closed window is deleted when control returns to the program's event loop, which the run
    // never enters: without this every window of every search stayed, and each search after it
    // walked more widgets (about 70 a search) than a user's program ever holds.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Ricerca(benchmark::State &state, const CriteriRicerca &c)
{
    int righe = 0;
    for (auto _ : state) {
        righe = cercaNellaGriglia(c);
        state.PauseTiming();
        chiudiGriglie();
        state.ResumeTiming();
    }
    state.counters["righe"] = righe;
    state.counters["trovati"] = ModQuery::ContaRecord(ModQuery::TempCorrente);
}

void RicercaSql(benchmark::State &state, const QString &sql, const QVariantList &parametri)
{
    int righe = 0;
    for (auto _ : state) {
        db::Recordset rs = MainDb::DbArchivio.OpenRecordset(sql, parametri, db::dbOpenSnapshot);
        righe = 0;
        for (; !rs.EOF_() && righe < kPrimeRighe; rs.MoveNext(), ++righe)
            benchmark::DoNotOptimize(rs.value(1));
    }
    state.counters["righe"] = righe;
}

void CatalogoProgramma(benchmark::State &state)
{
    CriteriRicerca c;
    c.cartellaCodice = false;
    c.cartella = QStringLiteral("Pratiche 1");
    Ricerca(state, c);
}
BENCHMARK(CatalogoProgramma)
    ->Name("Catalogo/Programma")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void CatalogoSql(benchmark::State &state)
{
    RicercaSql(state,
               QStringLiteral("SELECT d.coddocumento, d.titolo, d.dtdocumento FROM Tdocumenti d "
                              "JOIN Tnomi n ON n.cdprop = d.cdprop AND n.tipo = d.tipoprop WHERE "
                              "n.descrizione LIKE ? ORDER BY d.titolo"),
               {QStringLiteral("Pratiche 1%")});
}
BENCHMARK(CatalogoSql)->Name("Catalogo/Sql")->Unit(benchmark::kMillisecond)->UseRealTime();

void ChiaveProgramma(benchmark::State &state)
{
    CriteriRicerca c;
    c.parole[0] = QStringLiteral("fascicolo");
    Ricerca(state, c);
}
BENCHMARK(ChiaveProgramma)->Name("Chiave/Programma")->Unit(benchmark::kMillisecond)->UseRealTime();

void ChiaveSql(benchmark::State &state)
{
    RicercaSql(state,
               QStringLiteral("SELECT d.coddocumento, d.titolo, d.dtdocumento FROM Tdocumenti d "
                              "WHERE d.coddocumento IN (SELECT c.coddocumento FROM Tcollegamenti "
                              "c JOIN Tparole p ON p.codParola = c.codparola WHERE p.parola = ?) "
                              "ORDER BY d.titolo"),
               {QStringLiteral("FASCICOL")}); // the word as the keyword index keeps it
}
BENCHMARK(ChiaveSql)->Name("Chiave/Sql")->Unit(benchmark::kMillisecond)->UseRealTime();

// --- Full text ---

QString criterio(int forma)
{
    switch (forma) {
    case 0:
        return QString::fromLatin1(popola::kParolaSonda);
    case 1:
        return QLatin1Char('"') + QString::fromLatin1(popola::kFraseSonda) + QLatin1Char('"');
    default:
        return QStringLiteral("[contratto locazione :3]");
    }
}

void FullTextProgramma(benchmark::State &state)
{
    CriteriRicerca c;
    c.fullText = criterio(int(state.range(0)));
    int trovati = 0;
    for (auto _ : state) {
        trovati = ModQuery::RicercaFullText(c).conteggio;
    }
    state.counters["trovati"] = trovati;
}
BENCHMARK(FullTextProgramma)
    ->Name("FullText/Programma")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void FullTextMotore(benchmark::State &state)
{
    velmora::fulltext::MotoreFullText motore;
    motore.Collega(MainDb::DbArchivio, MainDb::DbAppoggio, MainDb::SpazioLavoro);
    if (!motore.ApriIndice(MainDb::PathIndiceFullText)) {
        state.SkipWithError("the index does not open");
        return;
    }
    const QString q = criterio(int(state.range(0)));
    int trovati = 0;
    for (auto _ : state) {
        trovati = 0;
        motore.EseguiQuery(q);
        qint32 codice = 0, hits = 0;
        for (motore.PrimoRisultato(); motore.RisultatoCorrente(codice, hits);
             motore.RisultatoSuccessivo())
            ++trovati;
    }
    motore.ChiudiIndice();
    motore.Rilascia();
    state.counters["trovati"] = trovati;
}
BENCHMARK(FullTextMotore)
    ->Name("FullText/Motore")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// --- The result tree of every document ---

void AlberoProgramma(benchmark::State &state)
{
    MainDb::CampiAlbero = MainDb::CampiAlberoPredefiniti;
    Generiche::ModoRisultati = 1;
    if (ModQuery::InserisciInTemp(QStringLiteral("SELECT coddocumento FROM Tdocumenti")) !=
        kDocumenti) {
        state.SkipWithError("the selection of every document failed");
        return;
    }
    int nodi = 0;
    for (auto _ : state) {
        FrmQueryTv *albero = banco::apriAlbero(kDocumenti);
        state.PauseTiming();
        nodi = banco::nodiEChiudi(albero, gQueryAlbero);
        state.ResumeTiming();
    }
    state.counters["nodi"] = nodi;
}
BENCHMARK(AlberoProgramma)->Name("Albero/Programma")->Unit(benchmark::kMillisecond)->UseRealTime();

void AlberoSql(benchmark::State &state)
{
    banco::leggiQuery(state, gQueryAlbero);
}
BENCHMARK(AlberoSql)->Name("Albero/Sql")->Unit(benchmark::kMillisecond)->UseRealTime();

// --- The pre-mastering list ---

QString gQueryPremaster;

void PremasterProgramma(benchmark::State &state)
{
    MainDb::CampiAlbero = MainDb::CampiAlberoPredefiniti;
    const std::int32_t lista = ModQuery::ContaRecord(QStringLiteral("EXPORT"));
    int nodi = 0;
    for (auto _ : state) {
        // As the menu command does: the wait box, the result tree in the list's mode.
        Attesa *attesa = ui::Forms::instance<Attesa>();
        attesa->setCaption(MainApi::Testo(521));
        attesa->LblDescrizione->setText(MainApi::Testo(523));
        attesa->Show();
        ui::DoEvents();
        const std::int16_t modo = Generiche::ModoRisultati;
        Generiche::ModoRisultati = 3;
        ModQuery::MostraTutti();
        Generiche::ModoRisultati = modo;
        ui::Forms::unload<Attesa>();
        state.PauseTiming();
        const QList<ui::FormBase *> alberi = ui::Forms::findAll(QStringLiteral("FrmQueryTv"));
        auto *albero = alberi.isEmpty() ? nullptr : dynamic_cast<FrmQueryTv *>(alberi.last());
        if (!albero) {
            state.SkipWithError("the pre-mastering list's window does not open");
            return;
        }
        nodi = banco::nodiEChiudi(albero, gQueryPremaster);
        state.ResumeTiming();
    }
    state.counters["documenti"] = lista;
    state.counters["nodi"] = nodi;
}
BENCHMARK(PremasterProgramma)
    ->Name("Premaster/Programma")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void PremasterSql(benchmark::State &state)
{
    banco::leggiQuery(state, gQueryPremaster);
}
BENCHMARK(PremasterSql)->Name("Premaster/Sql")->Unit(benchmark::kMillisecond)->UseRealTime();

// --- The register window on a year ---

void RegistroProgramma(benchmark::State &state)
try {
    QTreeWidget elenco;
    db::Recordset rs = MainDb::DbArchivio.OpenRecordset(
        QStringLiteral("SELECT Coddocumento FROM Protocolli WHERE Anno = ?"),
        QVariantList{int(ModDatiAgg::AnnoProtocollo)}, db::dbOpenSnapshot);
    for (; !rs.EOF_(); rs.MoveNext()) {
        auto *voce = new QTreeWidgetItem(&elenco);
        voce->setData(0, Qt::UserRole, QStringLiteral("D%1").arg(rs.value(0).toInt()));
    }
    rs.Close();
    elenco.setSelectionMode(QAbstractItemView::ExtendedSelection); // as the explorer's list
    elenco.selectAll(); // as its select-all key does: one range

    int righe = 0;
    for (auto _ : state) {
        ModDatiAgg::ApriDatiAggiuntivi(&elenco, QStringLiteral("F"), gCartellaGrande, 0);
        auto *f = ui::Forms::loadedInstance<FrmDatiAggiuntivi>();
        if (!f) {
            state.SkipWithError("the register window does not open");
            return;
        }
        // It opens on the documents without a number (none here): the user asks for the
        // numbered ones.
        f->OptOpzioni[1]->setChecked(true);
        state.PauseTiming();
        righe = f->ListView1->topLevelItemCount() + f->Lista->topLevelItemCount();
        ui::Forms::unload(f);
        ui::DoEvents();
        state.ResumeTiming();
    }
    state.counters["voci"] = elenco.topLevelItemCount();
    state.counters["righe"] = righe;
} catch (const std::exception &e) {
    state.SkipWithError(e.what());
}
BENCHMARK(RegistroProgramma)
    ->Name("Registro/Programma")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void RegistroSql(benchmark::State &state)
try {
    int righe = 0;
    for (auto _ : state) {
        db::Recordset rs = MainDb::DbArchivio.OpenRecordset(
            QStringLiteral("SELECT p.Coddocumento, p.Protocollo, p.Serie, d.titolo, d.dtdocumento "
                           "FROM Protocolli p JOIN Tdocumenti d ON d.coddocumento = "
                           "p.Coddocumento WHERE p.Anno = ? ORDER BY p.Protocollo"),
            QVariantList{int(ModDatiAgg::AnnoProtocollo)}, db::dbOpenSnapshot);
        righe = 0;
        for (; !rs.EOF_(); rs.MoveNext(), ++righe)
            for (int c = 0; c < 5; ++c)
                benchmark::DoNotOptimize(rs.value(c));
    }
    state.counters["righe"] = righe;
} catch (const std::exception &e) {
    state.SkipWithError(e.what());
}
BENCHMARK(RegistroSql)->Name("Registro/Sql")->Unit(benchmark::kMillisecond)->UseRealTime();

// --- A batch of 2,000 files into the full archive ---

constexpr int kLotto = 2000;

// The batch's files, new at each iteration (a file already archived is refused).
QStringList fileLotto(int giro)
{
    return banco::verbali(MainDb::CartellaDati + QStringLiteral("/files/lotto%1").arg(giro),
                          kLotto);
}

void LottoProgramma(benchmark::State &state)
{
    explorer::Destinazione dest;
    dest.Cartella = QStringLiteral("Corrispondenza");
    dest.TipoCartella = QStringLiteral("F");
    dest.CodCartella = gCartellaGrande;
    ModDatiAgg::ProtocolloAutomatico = false;
    int giro = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QStringList files = fileLotto(giro++);
        state.ResumeTiming();
        const explorer::EsitoLotto e = explorer::InserimentoDoc(files, dest);
        if (e.archiviati != kLotto) {
            state.SkipWithError("not every file was archived");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kLotto);
}
BENCHMARK(LottoProgramma)
    ->Name("Lotto/Programma")
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void LottoSql(benchmark::State &state)
{
    db::Database d = MainDb::DbArchivio;
    int base = 0;
    {
        db::Recordset rs = d.OpenRecordset(
            QStringLiteral("SELECT MAX(coddocumento) FROM Tdocumenti"), {}, db::dbOpenSnapshot);
        base = rs.value(0).toInt() + 1000;
    }
    int parola = 0;
    {
        db::Recordset rs = d.OpenRecordset(QStringLiteral("SELECT MAX(codParola) FROM Tparole"), {},
                                           db::dbOpenSnapshot);
        parola = rs.value(0).toInt() + 1000;
    }
    for (auto _ : state) {
        db::Transaction t(MainDb::SpazioLavoro);
        d.Execute(QStringLiteral("INSERT INTO Tpercorsi (cdpercorso, percorso) VALUES (?, ?)"),
                  {base, QStringLiteral("sql/%1/").arg(base)}, db::dbFailOnError);
        for (int i = 0; i < kLotto; ++i) {
            const int n = ++base;
            const QString nome = QStringLiteral("verbale_%1.txt").arg(i);
            d.Execute(QStringLiteral(
                          "INSERT INTO Tdocumenti (coddocumento, cdprop, tipoprop, sottocartella, "
                          "path, cdunita, cdautore, tipodocumento, titolo, dtdocumento, "
                          "dtcreazione, dtultlettura, pagina, provenienza) VALUES (?, ?, 'F', 0, "
                          "?, 1, 1, 1, ?, '20261214', '20261214', '20261214', 1, 'ESTER')"),
                      {n, gCartellaGrande, QStringLiteral("sql/") + nome,
                       QStringLiteral("verbale_%1").arg(i)},
                      db::dbFailOnError);
            d.Execute(QStringLiteral("INSERT INTO TPathDocumenti (cdunita, cdpercorso, nomefile, "
                                     "coddocumento) VALUES (1, ?, ?, ?)"),
                      {base, nome, n}, db::dbFailOnError);
            for (int k = 0; k < 2; ++k) {
                d.Execute(QStringLiteral("INSERT INTO Tparole (codParola, parola) VALUES (?, ?)"),
                          {++parola, QStringLiteral("SQLW%1").arg(parola)}, db::dbFailOnError);
                d.Execute(QStringLiteral("INSERT INTO Tcollegamenti (codparola, coddocumento) "
                                         "VALUES (?, ?)"),
                          {parola, n}, db::dbFailOnError);
            }
        }
        t.commit();
    }
    state.SetItemsProcessed(state.iterations() * kLotto);
}
BENCHMARK(LottoSql)->Name("Lotto/Sql")->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return banco::esegui(argc, argv, prepara, [] { ui::Forms::reset(); });
}
