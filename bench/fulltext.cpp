// The full-text engine against recollindex, on the same corpus in one run.
//
//   Index/Velmora   indexes the corpus (PDFs and text files) into a fresh index: documents per
//                   second and the index size.
//   Rebuild/Velmora a full rebuild of that index, which leaves it compacted: its size before and
//                   after.
//   Index/Recoll    recollindex on a private configuration folder over the same files (skipped
//                   when recoll is not installed; bench/fulltext-recoll.sh installs it).
//   Query/Velmora/* a query with its whole hit walk (codes and hit counts) on an index of
//                   QueryDocuments documents.
//   Query/Recoll/*  the same query through recollq on the same documents (one process each, so
//                   its start-up is counted; the row "Recoll/startup" gives that part alone).
//   Real/Velmora/*  phrase and near queries of frequent words (and a word beside them) on a real
//                   corpus, with their whole hit walk (codes and hit counts).
//   Real/Xapian/*   the same query as the index's own operator (a phrase or near query over the
//                   same words, every match, no weights) on the same index, in this process: what
//                   the match alone costs, without hit counts.
//   Real/Positions/* every position of the query's words in each document the operator finds,
//                   read through the index's position lists on one thread: what any exact
//                   count of hits reads at least.
//   Real/Peer/*     the same operator over the same words on recoll's index of the same files:
//                   the peer's engine finding every document, in this process.
//   Real/Recoll/*   the same query as recoll itself runs it, in one process (its Python module):
//                   the median of repeated runs, start-up left out. recoll ranks its documents
//                   and stops counting them past the first thousand or so, so its "documents"
//                   is a lower bound for the frequent words.
//
// The written corpus is made once in $VELMORA_BENCH_DIR (default: the temporary folder) and
// reused. Sizes: VELMORA_BENCH_FILES (default 2400: a third PDFs) and VELMORA_BENCH_QUERY_DOCS
// (default 10000). The real corpus is every plain-text and HTML file under VELMORA_BENCH_REAL
// (default /usr/share/doc, the documentation of the installed system; compressed files are left
// out), copied once, in path order, as numbered .txt and .html files, so that both engines read
// the same bytes as the same kinds.
#include "platform/fulltext/MotoreFullText.h"
#include "platform/fulltext/Query.h"
#include "platform/fulltext/TextExtractor.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <map>
#include <random>

#include <xapian.h>

using namespace velmora::fulltext;

namespace
{

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

QString benchRoot()
{
    QString root = qEnvironmentVariable("VELMORA_BENCH_DIR");
    if (root.isEmpty()) {
        root = QDir::temp().filePath(QStringLiteral("velmora-bench-fulltext"));
    }
    QDir().mkpath(root);
    return root;
}

// A vocabulary with a skewed use, like the words of office documents.
class Words
{
public:
    Words()
    {
        std::mt19937 rng(7);
        const char *syllables[] = {"ar",  "chi", "vio", "do", "cu",  "men", "to",  "pro", "to",
                                   "col", "lo",  "fat", "tu", "ra",  "cli", "en",  "te",  "sca",
                                   "den", "za",  "uf",  "fi", "cio", "ri",  "ces", "ta",  "con",
                                   "tra", "ne",  "mi",  "la", "ro",  "ma",  "tò",  "cit", "tà"};
        std::uniform_int_distribution<int> syl(0, int(sizeof syllables / sizeof *syllables) - 1);
        std::uniform_int_distribution<int> len(1, 4);
        while (list.size() < 30000) {
            QString w;
            for (int i = len(rng); i > 0; --i) {
                w += QString::fromUtf8(syllables[syl(rng)]);
            }
            list << w;
        }
        list.removeDuplicates();
    }
    const QString &pick(std::mt19937 &rng) const
    {
        // Zipf-like: small indexes far more often.
        std::uniform_real_distribution<double> u(0.0, 1.0);
        const double x = std::pow(u(rng), 3.0);
        return list[qsizetype(x * double(list.size() - 1))];
    }
    QStringList list;
};

const Words &words()
{
    static const Words w;
    return w;
}

QString paragraph(std::mt19937 &rng, int count)
{
    QString out;
    for (int i = 0; i < count; ++i) {
        out += words().pick(rng);
        out += (i % 14 == 13) ? QStringLiteral(".\n") : QStringLiteral(" ");
    }
    return out;
}

void writePdf(const QString &path, std::mt19937 &rng, int pages)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&printer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(10);
    painter.setFont(font);
    const int lineHeight = painter.fontMetrics().height() * 5 / 4;
    for (int p = 0; p < pages; ++p) {
        if (p > 0) {
            printer.newPage();
        }
        for (int line = 0; line < 45; ++line) {
            painter.drawText(300, lineHeight * (line + 2), paragraph(rng, 12).simplified());
        }
    }
}

// Writes `count` files (every third a PDF when `pdfs`) into `folder`, once.
QStringList corpus(const QString &name, int count, bool pdfs)
{
    const QString folder = QDir(benchRoot()).filePath(name);
    const QString marker = QDir(folder).filePath(QStringLiteral(".complete"));
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const bool pdf = pdfs && i % 3 == 0;
        files << QDir(folder).filePath(
            QStringLiteral("d%1.%2")
                .arg(i, 6, 10, QLatin1Char('0'))
                .arg(pdf ? QStringLiteral("pdf") : QStringLiteral("txt")));
    }
    if (QFile::exists(marker)) {
        return files;
    }
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    std::mt19937 rng{static_cast<quint32>(count)};
    std::uniform_int_distribution<int> size(150, 1500);
    std::uniform_int_distribution<int> pages(1, 4);
    for (int i = 0; i < count; ++i) {
        if (files[i].endsWith(QLatin1String(".pdf"))) {
            writePdf(files[i], rng, pages(rng));
        } else {
            QFile f(files[i]);
            f.open(QIODevice::WriteOnly);
            f.write(paragraph(rng, size(rng)).toUtf8());
        }
    }
    QFile m(marker);
    m.open(QIODevice::WriteOnly);
    return files;
}

qint64 folderSize(const QString &folder)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

// Indexes files as the explorer's batch does; returns the number indexed.
int indexWithEngine(const QString &indexPath, const QStringList &files)
{
    MotoreFullText engine;
    engine.CreaIndice(indexPath);
    engine.Collega(std::make_shared<MemoryCatalog>(indexPath));
    if (engine.IniziaScrittura(indexPath, false) != -1) {
        return 0;
    }
    engine.NumeroElementi(qint32(files.size()));
    engine.AvviaLotto(0);
    int indexed = 0;
    for (int i = 0; i < files.size() && engine.PassoLotto() != -1; ++i) {
        QString message;
        int state = 0;
        bool stop = false;
        engine.ElementoCorrente(i + 1);
        engine.FileElemento(files[i]);
        if (engine.IndicizzaFile(files[i], QString::number(i + 1), message, state, stop) == -1) {
            ++indexed;
        }
    }
    engine.FineScrittura(1);
    return indexed;
}

// ---- recoll ---------------------------------------------------------------------------------

QString recollConfig(const QString &name, const QString &topdir)
{
    const QString conf = QDir(benchRoot()).filePath(name);
    QDir(conf).removeRecursively();
    QDir().mkpath(conf);
    QFile f(QDir(conf).filePath(QStringLiteral("recoll.conf")));
    f.open(QIODevice::WriteOnly);
    f.write(QStringLiteral("topdirs = %1\ndbdir = %2\nloglevel = 1\nnoaspell = 1\n"
                           "skippedNames = .complete\n")
                .arg(topdir, QDir(conf).filePath(QStringLiteral("xapiandb")))
                .toUtf8());
    return conf;
}

bool runRecollIndex(const QString &conf)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("recollindex"), {QStringLiteral("-c"), conf, QStringLiteral("-z")});
    if (!p.waitForStarted()) {
        return false;
    }
    p.waitForFinished(-1);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

int recollQuery(const QString &conf, const QString &query)
{
    QProcess p;
    p.start(QStringLiteral("recollq"),
            {QStringLiteral("-c"), conf, QStringLiteral("-b"), QStringLiteral("-n"),
             QStringLiteral("0-1000000"), QStringLiteral("-q"), query});
    p.waitForFinished(-1);
    return int(p.readAllStandardOutput().count('\n'));
}

bool haveRecoll()
{
    return !QStandardPaths::findExecutable(QStringLiteral("recollindex")).isEmpty();
}

// ---- benchmarks -----------------------------------------------------------------------------

QStringList indexCorpus()
{
    return corpus(QStringLiteral("corpus-index-%1").arg(envInt("VELMORA_BENCH_FILES", 2400)),
                  envInt("VELMORA_BENCH_FILES", 2400), true);
}

void BM_Index_Velmora(benchmark::State &state)
{
    const QStringList files = indexCorpus();
    const QString indexPath = QDir(benchRoot()).filePath(QStringLiteral("velmora32.in1"));
    int indexed = 0;
    for (auto _ : state) {
        QDir(indexPath).removeRecursively();
        QElapsedTimer t;
        t.start();
        indexed = indexWithEngine(indexPath, files);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    state.counters["docs"] = indexed;
    state.counters["docs_per_s"] = benchmark::Counter(double(indexed) * double(state.iterations()),
                                                      benchmark::Counter::kIsRate);
    state.counters["index_MB"] = double(folderSize(indexPath)) / (1024.0 * 1024.0);
    state.counters["corpus_MB"] =
        double(folderSize(QFileInfo(files.first()).absolutePath())) / (1024.0 * 1024.0);
}
BENCHMARK(BM_Index_Velmora)
    ->Name("Index/Velmora")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// A full rebuild of the index Index/Velmora made (every file read again), which leaves the index
// compacted: its size before and after.
void BM_Rebuild_Velmora(benchmark::State &state)
{
    const QStringList files = indexCorpus();
    const QString indexPath = QDir(benchRoot()).filePath(QStringLiteral("velmora32.in1"));
    if (!QFileInfo::exists(indexPath)) {
        indexWithEngine(indexPath, files);
    }
    const double before = double(folderSize(indexPath)) / (1024.0 * 1024.0);
    bool ok = false;
    for (auto _ : state) {
        MotoreFullText engine;
        engine.Collega(std::make_shared<MemoryCatalog>(indexPath));
        engine.ApriIndice(indexPath);
        QElapsedTimer t;
        t.start();
        ok = engine.RicostruisciIndice();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    if (!ok) {
        state.SkipWithError("the rebuild did not run to its end");
    }
    state.counters["index_MB_before"] = before;
    state.counters["index_MB"] = double(folderSize(indexPath)) / (1024.0 * 1024.0);
    state.counters["corpus_MB"] =
        double(folderSize(QFileInfo(files.first()).absolutePath())) / (1024.0 * 1024.0);
}
BENCHMARK(BM_Rebuild_Velmora)
    ->Name("Rebuild/Velmora")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The text extraction alone, the part of indexing that does not write.
void BM_Extract_Velmora(benchmark::State &state)
{
    const QStringList files = indexCorpus();
    qint64 chars = 0;
    for (auto _ : state) {
        chars = 0;
        for (const QString &f : files) {
            chars += extractText(f).text.size();
        }
    }
    state.counters["docs_per_s"] = benchmark::Counter(
        double(files.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["text_MB"] = double(chars * 2) / (1024.0 * 1024.0);
}
BENCHMARK(BM_Extract_Velmora)->Name("Extract/Velmora")->Iterations(1)->Unit(benchmark::kSecond);

void BM_Index_Recoll(benchmark::State &state)
{
    if (!haveRecoll()) {
        state.SkipWithError("recollindex is not installed (bench/fulltext-recoll.sh installs it)");
        for (auto _ : state) {
        }
        return;
    }
    const QStringList files = indexCorpus();
    const QString conf =
        recollConfig(QStringLiteral("recoll-index"), QFileInfo(files.first()).absolutePath());
    for (auto _ : state) {
        QDir(QDir(conf).filePath(QStringLiteral("xapiandb"))).removeRecursively();
        QElapsedTimer t;
        t.start();
        if (!runRecollIndex(conf)) {
            state.SkipWithError("recollindex failed");
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    state.counters["docs"] = double(files.size());
    state.counters["docs_per_s"] = benchmark::Counter(
        double(files.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["index_MB"] =
        double(folderSize(QDir(conf).filePath(QStringLiteral("xapiandb")))) / (1024.0 * 1024.0);
}
BENCHMARK(BM_Index_Recoll)
    ->Name("Index/Recoll")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The query corpus: text files, indexed once by each engine.
struct QueryIndex {
    QString velmora;
    QString recollConf;
    bool recoll = false;
    int documents = 0;
};

// Both engines' indexes of `files`, made once: ours in "<name>.in1", recoll's in "recoll-<name>".
QueryIndex indexBoth(const QString &name, const QStringList &files)
{
    QueryIndex q;
    q.documents = int(files.size());
    q.velmora = QDir(benchRoot()).filePath(name + QStringLiteral(".in1"));
    const QString done = q.velmora + QStringLiteral(".complete");
    if (!QFile::exists(done) || !QFileInfo::exists(q.velmora)) {
        QDir(q.velmora).removeRecursively();
        indexWithEngine(q.velmora, files);
        QFile(done).open(QIODevice::WriteOnly);
    }
    if (haveRecoll() && !files.isEmpty()) {
        const QString conf = QStringLiteral("recoll-") + name;
        q.recollConf = QDir(benchRoot()).filePath(conf);
        if (!QFile::exists(q.recollConf + QStringLiteral(".complete"))) {
            recollConfig(conf, QFileInfo(files.first()).absolutePath());
            q.recoll = runRecollIndex(q.recollConf);
            if (q.recoll) {
                QFile(q.recollConf + QStringLiteral(".complete")).open(QIODevice::WriteOnly);
            }
        } else {
            q.recoll = true;
        }
    }
    return q;
}

const QueryIndex &queryIndex()
{
    static const QueryIndex index = [] {
        const int documents = envInt("VELMORA_BENCH_QUERY_DOCS", 10000);
        return indexBoth(
            QStringLiteral("query"),
            corpus(QStringLiteral("corpus-query-%1").arg(documents), documents, false));
    }();
    return index;
}

struct NamedQuery {
    const char *name;
    QString velmora;
    QString recoll;
};

QList<NamedQuery> queries()
{
    const QStringList &w = words().list;
    return {
        {"word_common", QStringLiteral("\"%1\"").arg(w[0]), w[0]},
        {"word_mid", QStringLiteral("\"%1\"").arg(w[300]), w[300]},
        {"word_rare", QStringLiteral("\"%1\"").arg(w[4000]), w[4000]},
        {"and", QStringLiteral("\"%1\" & \"%2\"").arg(w[10], w[40]),
         QStringLiteral("%1 %2").arg(w[10], w[40])},
        {"or", QStringLiteral("\"%1\" | \"%2\"").arg(w[200], w[400]),
         QStringLiteral("%1 OR %2").arg(w[200], w[400])},
        {"and_not", QStringLiteral("\"%1\" ^ \"%2\"").arg(w[30], w[5]),
         QStringLiteral("%1 -%2").arg(w[30], w[5])},
        {"phrase", QStringLiteral("\"%1 %2\"").arg(w[0], w[1]),
         QStringLiteral("\"%1 %2\"").arg(w[0], w[1])},
        {"prefix", QStringLiteral("\"%1*\"").arg(w[50].left(3)),
         QStringLiteral("%1*").arg(w[50].left(3))},
        {"phrase_mid", QStringLiteral("\"%1 %2\"").arg(w[20], w[30]),
         QStringLiteral("\"%1 %2\"").arg(w[20], w[30])},
        // A distance of 10 between the first and the last of two words is recoll's slack 9 ("o9"),
        // any order ("p").
        {"near", QStringLiteral("[%1 %2 :10]").arg(w[3], w[7]),
         QStringLiteral("\"%1 %2\"po9").arg(w[3], w[7])},
        {"near_mid", QStringLiteral("[%1 %2 :10]").arg(w[60], w[90]),
         QStringLiteral("\"%1 %2\"po9").arg(w[60], w[90])},
        {"mixed",
         QStringLiteral("[\"%1\" | \"%2\"] & \"%3\" ^ \"%4\"").arg(w[60], w[70], w[2], w[900]),
         QStringLiteral("(%1 OR %2) %3 -%4").arg(w[60], w[70], w[2], w[900])},
    };
}

void walkQuery(benchmark::State &state, const QueryIndex &index, const QString &criterion)
{
    MotoreFullText engine;
    engine.ApriIndice(index.velmora);
    qint64 found = 0;
    qint64 totalHits = 0;
    for (auto _ : state) {
        found = 0;
        totalHits = 0;
        engine.EseguiQuery(criterion);
        engine.PrimoRisultato();
        while (!engine.FineRisultati() && !engine.FuoriRisultati()) {
            qint32 code = 0, hits = 0;
            engine.RisultatoCorrente(code, hits);
            ++found;
            totalHits += hits;
            engine.RisultatoSuccessivo();
        }
    }
    state.counters["documents"] = double(found);
    state.counters["hits"] = double(totalHits);
    state.counters["index_docs"] = index.documents;
}

void BM_Query_Velmora(benchmark::State &state, int which)
{
    walkQuery(state, queryIndex(), queries()[which].velmora);
}

void BM_Query_Recoll(benchmark::State &state, int which)
{
    const QueryIndex &index = queryIndex();
    if (!index.recoll) {
        state.SkipWithError("recoll is not installed (bench/fulltext-recoll.sh installs it)");
        for (auto _ : state) {
        }
        return;
    }
    const NamedQuery q = queries()[which];
    int found = 0;
    for (auto _ : state) {
        found = recollQuery(index.recollConf, q.recoll);
    }
    state.counters["documents"] = found;
    state.counters["index_docs"] = index.documents;
}

void BM_Recoll_Startup(benchmark::State &state)
{
    const QueryIndex &index = queryIndex();
    if (!index.recoll) {
        state.SkipWithError("recoll is not installed");
        for (auto _ : state) {
        }
        return;
    }
    for (auto _ : state) {
        recollQuery(index.recollConf, QStringLiteral("zzzzqqqq"));
    }
}

// ---- the real corpus ------------------------------------------------------------------------

// The plain-text and HTML files under VELMORA_BENCH_REAL, copied once (see the top).
QStringList realCorpus()
{
    QString source = qEnvironmentVariable("VELMORA_BENCH_REAL");
    if (source.isEmpty()) {
        source = QStringLiteral("/usr/share/doc");
    }
    const QString folder = QDir(benchRoot()).filePath(QStringLiteral("corpus-real"));
    const QString marker = QDir(folder).filePath(QStringLiteral(".complete"));
    QFile mark(marker);
    if (mark.open(QIODevice::ReadOnly) && QString::fromUtf8(mark.readAll()) == source) {
        QStringList files;
        QDirIterator it(folder, QDir::Files);
        while (it.hasNext()) {
            files << it.next();
        }
        files.sort();
        return files;
    }
    mark.close();
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QStringList sources;
    QDirIterator it(source, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        sources << it.next();
    }
    sources.sort();
    QStringList files;
    for (const QString &path : sources) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || f.size() == 0) {
            continue;
        }
        const FileKind kind = sniffKind(path, f.read(8192));
        if (kind != FileKind::PlainText && kind != FileKind::Html) {
            continue; // compressed files, images and the like
        }
        const QString copy = QDir(folder).filePath(
            QStringLiteral("%1.%2")
                .arg(files.size() + 1, 5, 10, QLatin1Char('0'))
                .arg(kind == FileKind::Html ? QStringLiteral("html") : QStringLiteral("txt")));
        if (QFile::copy(path, copy)) {
            files << copy;
        }
    }
    if (mark.open(QIODevice::WriteOnly)) {
        mark.write(source.toUtf8());
    }
    return files;
}

const QueryIndex &realIndex()
{
    static const QueryIndex index = indexBoth(QStringLiteral("real"), realCorpus());
    return index;
}

// Phrases and near groups of the corpus's most frequent words (the hardest case: nearly every
// document holds them, many times over), of mid-frequency words and of a long phrase. A
// distance of n words between the first and the last of two words is recoll's slack n - 1 ("o"),
// in any order with "p".
QList<NamedQuery> realQueries()
{
    return {
        {"word", QStringLiteral("\"the\""), QStringLiteral("the")},
        {"phrase", QStringLiteral("\"of the\""), QStringLiteral("\"of the\"")},
        {"phrase_mid", QStringLiteral("\"free software\""), QStringLiteral("\"free software\"")},
        {"phrase_long", QStringLiteral("\"gnu general public license\""),
         QStringLiteral("\"gnu general public license\"")},
        {"near", QStringLiteral("[the of :10]"), QStringLiteral("\"the of\"po9")},
        {"near_mid", QStringLiteral("[license software :10]"),
         QStringLiteral("\"license software\"po9")},
        {"near_ordered", QStringLiteral("\"the to :10\""), QStringLiteral("\"the to\"o9")},
    };
}

void BM_Real_Velmora(benchmark::State &state, int which)
{
    walkQuery(state, realIndex(), realQueries()[which].velmora);
}

// The index's own operator over the criterion's words: what matching alone costs, on our index
// (`peer` false) or on recoll's index of the same files (true: recoll keeps the words of a text
// unprefixed and folded as we do).
void matchOnly(benchmark::State &state, int which, bool peer)
{
    const QueryIndex &index = realIndex();
    const ParsedQuery parsed = parseCriterion(realQueries()[which].velmora);
    if (!parsed.root) {
        state.SkipWithError("the criterion is refused");
        return;
    }
    if (peer && !index.recoll) {
        state.SkipWithError("recoll is not installed (bench/fulltext-recoll.sh installs it)");
        for (auto _ : state) {
        }
        return;
    }
    Xapian::Database db(
        peer ? QDir(index.recollConf).filePath(QStringLiteral("xapiandb")).toStdString()
             : index.velmora.toStdString());
    const Xapian::Query query = toXapianQuery(*parsed.root, nullptr);
    Xapian::doccount found = 0;
    for (auto _ : state) {
        Xapian::Enquire enquire(db);
        enquire.set_query(query);
        enquire.set_weighting_scheme(Xapian::BoolWeight());
        enquire.set_docid_order(Xapian::Enquire::ASCENDING);
        found = enquire.get_mset(0, db.get_doccount()).size();
    }
    state.counters["documents"] = double(found);
    state.counters["index_docs"] = index.documents;
}

// What any exact count of hits must read at least: every position of each of the criterion's
// words in each document the index's own operator finds (found once, before the timing), through
// the index's position lists, one list a word a document, on one thread. No matching and no
// counting: the floor under Real/Velmora beside the operator's own time in Real/Xapian.
void BM_Real_Positions(benchmark::State &state, int which)
{
    const QueryIndex &index = realIndex();
    const ParsedQuery parsed = parseCriterion(realQueries()[which].velmora);
    if (!parsed.root) {
        state.SkipWithError("the criterion is refused");
        return;
    }
    std::vector<std::string> terms;
    if (parsed.root->kind == QueryNode::Group) {
        for (const QueryWord &w : parsed.root->words) {
            terms.push_back(w.term);
        }
    } else if (parsed.root->kind == QueryNode::Word) {
        terms.push_back(parsed.root->word.term);
    }
    Xapian::Database db(index.velmora.toStdString());
    std::vector<Xapian::docid> docs;
    {
        Xapian::Enquire enquire(db);
        enquire.set_query(toXapianQuery(*parsed.root, nullptr));
        enquire.set_weighting_scheme(Xapian::BoolWeight());
        enquire.set_docid_order(Xapian::Enquire::ASCENDING);
        const Xapian::MSet mset = enquire.get_mset(0, db.get_doccount());
        for (auto it = mset.begin(); it != mset.end(); ++it) {
            docs.push_back(*it);
        }
    }
    qint64 positions = 0;
    for (auto _ : state) {
        positions = 0;
        for (const std::string &term : terms) {
            for (const Xapian::docid d : docs) {
                const Xapian::PositionIterator end = db.positionlist_end(d, term);
                for (Xapian::PositionIterator p = db.positionlist_begin(d, term); p != end; ++p) {
                    ++positions;
                }
            }
        }
    }
    state.counters["documents"] = double(docs.size());
    state.counters["positions"] = double(positions);
    state.counters["index_docs"] = index.documents;
}

void BM_Real_Xapian(benchmark::State &state, int which)
{
    matchOnly(state, which, false);
}

void BM_Real_Peer(benchmark::State &state, int which)
{
    matchOnly(state, which, true);
}

// recoll's engine in one process: its Python module runs each query (stemming off, as our
// engine has none) once to warm up, then `repeats` times; it prints the median time of a run
// and the number of documents found.
const char RecollPeer[] = R"(
import statistics, sys, time
from recoll import recoll
db = recoll.connect(confdir=sys.argv[1])
repeats = int(sys.argv[2])
for line in sys.stdin:
    name, text = line.rstrip("\n").split("\t", 1)
    times = []
    count = 0
    for i in range(repeats + 1):
        query = db.query()
        start = time.perf_counter()
        count = query.execute(text, stemming=0)
        elapsed = time.perf_counter() - start
        if i > 0:
            times.append(elapsed)
    print("%s\t%.6f\t%d" % (name, statistics.median(times), count), flush=True)
)";

struct PeerRun {
    double seconds = 0;
    int documents = 0;
};

// Every real query through recoll's Python module, in one process, once per run of the
// benchmark program.
const std::map<QString, PeerRun> &recollPeer()
{
    static const std::map<QString, PeerRun> runs = [] {
        std::map<QString, PeerRun> out;
        const QueryIndex &index = realIndex();
        if (!index.recoll) {
            return out;
        }
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QString::fromUtf8(RecollPeer), index.recollConf,
                 QString::number(envInt("VELMORA_BENCH_PEER_REPEATS", 15))});
        if (!p.waitForStarted()) {
            return out;
        }
        for (const NamedQuery &q : realQueries()) {
            p.write((QString::fromLatin1(q.name) + QLatin1Char('\t') + q.recoll + QLatin1Char('\n'))
                        .toUtf8());
        }
        p.closeWriteChannel();
        p.waitForFinished(-1);
        for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.split('\t');
            if (f.size() == 3) {
                out[QString::fromUtf8(f[0])] = {f[1].toDouble(), f[2].toInt()};
            }
        }
        return out;
    }();
    return runs;
}

void BM_Real_Recoll(benchmark::State &state, int which)
{
    const auto &runs = recollPeer();
    const auto it = runs.find(QString::fromLatin1(realQueries()[which].name));
    if (it == runs.end()) {
        state.SkipWithError("recoll's Python module is not installed "
                            "(bench/fulltext-recoll.sh installs it)");
        for (auto _ : state) {
        }
        return;
    }
    for (auto _ : state) {
        state.SetIterationTime(it->second.seconds);
    }
    state.counters["documents"] = it->second.documents;
    state.counters["index_docs"] = realIndex().documents;
}

void registerQueries()
{
    const QList<NamedQuery> list = queries();
    for (int i = 0; i < list.size(); ++i) {
        benchmark::RegisterBenchmark((std::string("Query/Velmora/") + list[i].name).c_str(),
                                     BM_Query_Velmora, i)
            ->Unit(benchmark::kMillisecond);
    }
    for (int i = 0; i < list.size(); ++i) {
        benchmark::RegisterBenchmark((std::string("Query/Recoll/") + list[i].name).c_str(),
                                     BM_Query_Recoll, i)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }
    benchmark::RegisterBenchmark("Query/Recoll/startup", BM_Recoll_Startup)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    const QList<NamedQuery> real = realQueries();
    for (int i = 0; i < real.size(); ++i) {
        benchmark::RegisterBenchmark((std::string("Real/Velmora/") + real[i].name).c_str(),
                                     BM_Real_Velmora, i)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Real/Xapian/") + real[i].name).c_str(),
                                     BM_Real_Xapian, i)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Real/Positions/") + real[i].name).c_str(),
                                     BM_Real_Positions, i)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Real/Peer/") + real[i].name).c_str(),
                                     BM_Real_Peer, i)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Real/Recoll/") + real[i].name).c_str(),
                                     BM_Real_Recoll, i)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    registerQueries();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
