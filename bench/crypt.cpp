// Compression and encryption of a 200 MB text-like file: Zip/UnZip against gzip -6 and gunzip
// run as programs on the same file, and Encode/Decode throughput. The gzip rows are skipped
// when gzip is not installed. Run bench_crypt from a Release build; the ratios are the Zip row
// over the gzip row and the UnZip row over the gunzip row (real time).
#include "platform/crypt/Velmora32.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace
{

// 209,715,200 bytes. The generator treats this as a minimum and can overshoot it slightly, while
// every benchmark reports its throughput from this nominal size.
constexpr qint64 FileSize = 200LL * 1024 * 1024;

// A realistic compressible mix: words of office documents in a skewed distribution, with
// numbers, dates, amounts and line breaks, as in letters, invoices and print files.
void writeTextLike(const QString &path)
{
    static const char *words[] = {
        "il",        "la",        "di",       "che",           "e",           "per",
        "un",        "documento", "fattura",  "cliente",       "protocollo",  "archivio",
        "data",      "importo",   "totale",   "pagamento",     "della",       "del",
        "con",       "ufficio",   "spett.le", "oggetto",       "allegato",    "richiesta",
        "contratto", "the",       "of",       "and",           "invoice",     "customer",
        "payment",   "order",     "delivery", "address",       "Milano",      "Roma",
        "Torino",    "S.p.A.",    "s.r.l.",   "via",           "numero",      "codice",
        "fornitore", "merce",     "scadenza", "IVA",           "euro",        "cordiali",
        "saluti",    "distinti",  "presente", "comunicazione", "riferimento", "nostro",
        "vostro",    "anno",
    };
    constexpr int wordCount = int(sizeof words / sizeof *words);
    // The fixed seed makes each run with the same standard library write the same text, so ratios
    // stay comparable from run to run.
    std::mt19937 rng(42);
    // Low indexes are the likeliest: index 0 has probability 0.08 and the mean draw is 11.5, so
    // words near the front of the table dominate. The distribution has no upper bound, hence the
    // modulo where it is used: with 56 words, a draw of 60 wraps to index 4, "e".
    std::geometric_distribution<int> pick(0.08);
    std::uniform_int_distribution<int> kind(0, 99);
    std::uniform_int_distribution<int> number(0, 999999);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QByteArray chunk;
    chunk.reserve(1 << 20);
    qint64 written = 0;
    int column = 0;
    while (written < FileSize) {
        // One draw from 0 to 99 sets the mix in percent: 80 words, 8 plain numbers, 5 dates, 4
        // amounts and 3 punctuation marks.
        const int k = kind(rng);
        if (k < 80) {
            chunk += words[pick(rng) % wordCount];
        } else if (k < 88) {
            chunk += QByteArray::number(number(rng));
        } else if (k < 93) {
            // Day 1 to 28, month 1 to 12, year 1910 to 1999, without zero padding: draws of 30, 14
            // and 5 give 3/3/1915.
            chunk += QByteArray::number(number(rng) % 28 + 1) + '/' +
                     QByteArray::number(number(rng) % 12 + 1) + "/19" +
                     QByteArray::number(number(rng) % 90 + 10);
        } else if (k < 97) {
            // Draws of 123456 and 5 give "1234,15 EUR"; the decimals run from 10 to 99, so they
            // are two digits wide without padding.
            chunk += QByteArray::number(number(rng) / 100) + ',' +
                     QByteArray::number(number(rng) % 90 + 10) + " EUR";
        } else {
            chunk += k == 97 ? "." : ",";
        }
        // Each token counts as 8 columns whatever its length. Nine tokens reach 72, which does not
        // exceed the limit, and the tenth reaches 80 and ends the line.
        column += 8;
        if (column > 72) {
            chunk += "\r\n";
            column = 0;
        } else {
            chunk += ' ';
        }
        // Only flushed bytes count towards the loop's end, so the size is checked against whole
        // chunks of about 1 MiB.
        if (chunk.size() >= (1 << 20)) {
            f.write(chunk);
            written += chunk.size();
            chunk.clear();
        }
    }
    f.write(chunk);
}

// The inputs shared by all benchmarks, prepared once. The temporary folder is declared first
// because the constructor builds every path from it, and it removes the files when destroyed.
struct Files {
    QTemporaryDir dir;
    QString source, zipped, gzipped, encrypted, output;
    QString gzip = QStandardPaths::findExecutable(QStringLiteral("gzip"));
    Files()
    {
        source = dir.filePath(QStringLiteral("documenti.txt"));
        zipped = dir.filePath(QStringLiteral("documenti.vz"));
        gzipped = dir.filePath(QStringLiteral("documenti.txt.gz"));
        encrypted = dir.filePath(QStringLiteral("documenti.ve"));
        output = dir.filePath(QStringLiteral("output"));
        writeTextLike(source);
        Velmora32::Zip(source, zipped);
        // Encode works in place, so it gets a copy; the plain source is still needed by the
        // compression runs and by BM_Encode.
        QFile::copy(source, encrypted);
        Velmora32::Encode(encrypted, QStringLiteral("parola chiave"));
        if (!gzip.isEmpty())
            runTo(gzip, {QStringLiteral("-6"), QStringLiteral("-c"), source}, gzipped);
    }
    // Runs a program to its end with standard output sent to a file, which must be set before the
    // start. True only if it finished, did not crash and returned exit code 0; the wait has no
    // time limit.
    static bool runTo(const QString &program, const QStringList &args, const QString &out)
    {
        QProcess p;
        p.setStandardOutputFile(out);
        p.start(program, args);
        return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
};

Files &files()
{
    // Built on the first call. Benchmarks call this ahead of their timed loop, so the preparation
    // is not measured.
    static Files f;
    return f;
}

void bytes(benchmark::State &state, qint64 n)
{
    // The total over all iterations, which the library divides by the time. Callers pass the
    // uncompressed size in both directions, so compression and decompression rates compare
    // directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * n);
}

void BM_Zip(benchmark::State &state)
{
    Files &f = files();
    for (auto _ : state)
        if (Velmora32::Zip(f.source, f.output) != 0)
            state.SkipWithError("Zip failed");
    // Plain size over compressed size, so higher is better. It reads the last iteration's output
    // and must therefore come before the removal below.
    state.counters["ratio"] = double(QFile(f.source).size()) / double(QFile(f.output).size());
    bytes(state, FileSize);
    QFile::remove(f.output);
}

void BM_GzipProgram(benchmark::State &state)
{
    Files &f = files();
    if (f.gzip.isEmpty()) {
        state.SkipWithError("gzip is not installed");
        return;
    }
    // Starting the process is part of each timed round. The -c flag writes to standard output,
    // leaving the source file in place.
    for (auto _ : state)
        if (!Files::runTo(f.gzip, {QStringLiteral("-6"), QStringLiteral("-c"), f.source}, f.output))
            state.SkipWithError("gzip failed");
    state.counters["ratio"] = double(QFile(f.source).size()) / double(QFile(f.output).size());
    bytes(state, FileSize);
    QFile::remove(f.output);
}

void BM_UnZip(benchmark::State &state)
{
    Files &f = files();
    for (auto _ : state)
        if (Velmora32::UnZip(f.zipped, f.output) != 0)
            state.SkipWithError("UnZip failed");
    bytes(state, FileSize);
    QFile::remove(f.output);
}

void BM_GunzipProgram(benchmark::State &state)
{
    Files &f = files();
    if (f.gzip.isEmpty()) {
        state.SkipWithError("gzip is not installed");
        return;
    }
    for (auto _ : state)
        if (!Files::runTo(f.gzip, {QStringLiteral("-d"), QStringLiteral("-c"), f.gzipped},
                          f.output))
            state.SkipWithError("gunzip failed");
    bytes(state, FileSize);
    QFile::remove(f.output);
}

// Encrypting in place: each round works on a fresh copy (the copy is not timed). The time
// includes stretching the password (Argon2id, interactive limits).
void BM_Encode(benchmark::State &state)
{
    Files &f = files();
    for (auto _ : state) {
        state.PauseTiming();
        // QFile::copy does not overwrite an existing file, so the previous round's encrypted
        // result has to go first.
        QFile::remove(f.output);
        QFile::copy(f.source, f.output);
        state.ResumeTiming();
        if (Velmora32::Encode(f.output, QStringLiteral("parola chiave")) != 0)
            state.SkipWithError("Encode failed");
    }
    bytes(state, FileSize);
    QFile::remove(f.output);
}

void BM_Decode(benchmark::State &state)
{
    Files &f = files();
    // The password must match the one the Files constructor encrypted with. The result goes to a
    // separate file, so the encrypted input serves every round.
    for (auto _ : state)
        if (Velmora32::Decode(f.encrypted, f.output, QStringLiteral("parola chiave")) != 0)
            state.SkipWithError("Decode failed");
    bytes(state, FileSize);
    QFile::remove(f.output);
}

// Elapsed time is used because gzip's work happens in a child process, outside this program's own
// CPU time. The iteration count is fixed at three instead of being chosen by the library.
#define VELMORA_BENCH(fn)                                                                          \
    BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(1)

VELMORA_BENCH(BM_Zip);
VELMORA_BENCH(BM_GzipProgram);
VELMORA_BENCH(BM_UnZip);
VELMORA_BENCH(BM_GunzipProgram);
VELMORA_BENCH(BM_Encode);
VELMORA_BENCH(BM_Decode);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows, so anything left is a mistake; stopping here
    // avoids preparing the large files for nothing.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
