// Thumbnails of 500 scanned pages (A4 at 200 dpi: half bilevel G4 TIFF, half colour JPEG) through
// the imaging control, as the thumbnail store makes them (load, resize to 100 on the longer side,
// save to memory, free the image), against ImageMagick's `mogrify -thumbnail 100x100` over the
// same files in one process: all pages, then the bilevel and the colour pages apart (argument 0,
// 1, 2). The thumbnails made at archiving also run over 250 colour TIFF pages coded in JPEG and
// 250 in LZW strips (argument 3, 4). The pages are generated into a temporary folder. mogrify
// comes from Debian's imagemagick package (scripts/bench-image installs it); without it the
// comparison is skipped. VELMORA_BENCH_PAGES=N makes N pages of each kind instead (for a run under
// callgrind, whose counts are then divided by N). Thumbnails_Archiving_Batch runs the explorer's
// batch over each set of pages into a fresh archive, its thumbnails made one by one beside made
// ahead on threads, in one run.

#include "bench/support/Banco.h"
#include "common/Generiche.h"
#include "database/MainDb.h"
#include "explorer/Archiviazione.h"
#include "explorer/MiniatureInAnticipo.h"
#include "explorer/Postit.h"
#include "platform/image/ImageControl.h"
#include "platform/image/Reduced.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <tiffio.h>

#include <algorithm>
#include <string>

namespace
{

// Pages of each kind: half as many as there are scanned pages.
int pagesPerKind()
{
    const int n = qEnvironmentVariableIntValue("VELMORA_BENCH_PAGES");
    return n > 0 ? n : 250;
}
constexpr int kWidth = 1654, kHeight = 2339;

// A colour page as a scanner's driver writes it: RGB in LZW strips of about 8 KB with the
// horizontal predictor.
void writeLzwTiff(const QImage &page, const QString &file)
{
    TIFF *t = TIFFOpen(QFile::encodeName(file).constData(), "w");
    if (!t)
        return;
    const QImage rgb = page.convertToFormat(QImage::Format_RGB888);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, quint32(rgb.width()));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, quint32(rgb.height()));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    for (int y = 0; y < rgb.height(); ++y)
        TIFFWriteScanline(t, const_cast<uchar *>(rgb.constScanLine(y)), quint32(y), 0);
    TIFFClose(t);
}

QTemporaryDir *pagesDir()
{
    static QTemporaryDir *dir = [] {
        auto *d = new QTemporaryDir;
        QImage page(kWidth, kHeight, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        p.setPen(Qt::black);
        QFont f = p.font();
        f.setPixelSize(28);
        p.setFont(f);
        for (int y = 150; y < kHeight - 150; y += 40)
            p.drawText(120, y,
                       QStringLiteral("Fattura numero %1 - riga di testo di una pagina scansionata")
                           .arg(y));
        p.fillRect(1200, 200, 300, 200, QColor(200, 40, 40));
        p.end();
        image::ImageControl c;
        c.setEnableMethodErrors(false);
        image::ImageBitmap b;
        b.bits = 24;
        b.image = page;
        c.SetBitmap(b);
        c.Save(d->filePath("master.jpg"), 10, 24, 20);
        c.Save(d->filePath("master-jpeg.tif"), 22, 24, 20);
        writeLzwTiff(page, d->filePath("master-lzw.tif"));
        c.ColorRes(1, image::PaletteFixed, image::DitherNone);
        c.Save(d->filePath("master.tif"), 29, 1, 0);
        for (int i = 0; i < 2 * pagesPerKind(); ++i) {
            const bool g4 = i % 2 == 0;
            QFile::copy(d->filePath(g4 ? "master.tif" : "master.jpg"),
                        d->filePath(QStringLiteral("page%1.%2")
                                        .arg(i, 3, 10, QLatin1Char('0'))
                                        .arg(g4 ? "tif" : "jpg")));
        }
        for (int i = 0; i < pagesPerKind(); ++i) {
            const QString n = QStringLiteral("%1.tif").arg(i, 3, 10, QLatin1Char('0'));
            QFile::copy(d->filePath("master-jpeg.tif"), d->filePath("jtif" + n));
            QFile::copy(d->filePath("master-lzw.tif"), d->filePath("ltif" + n));
        }
        for (const char *master : {"master.jpg", "master.tif", "master-jpeg.tif", "master-lzw.tif"})
            QFile::remove(d->filePath(master));
        return d;
    }();
    return dir;
}

// The pages of a run: 0 all the scanned pages, 1 the bilevel G4 pages, 2 the colour JPEG pages,
// 3 the JPEG-coded colour TIFF pages, 4 the LZW colour TIFF pages.
QStringList pageFiles(int kind)
{
    QDir d(pagesDir()->path());
    const QString pattern = kind == 1   ? QStringLiteral("page*.tif")
                            : kind == 2 ? QStringLiteral("page*.jpg")
                            : kind == 3 ? QStringLiteral("jtif*.tif")
                            : kind == 4 ? QStringLiteral("ltif*.tif")
                                        : QStringLiteral("page*");
    QStringList out;
    for (const QString &n : d.entryList({pattern}, QDir::Files, QDir::Name))
        out << d.filePath(n);
    return out;
}

const char *kindName(int kind)
{
    return kind == 1   ? "bilevel G4"
           : kind == 2 ? "colour JPEG"
           : kind == 3 ? "colour TIFF JPEG"
           : kind == 4 ? "colour TIFF LZW"
                       : "all";
}

void Thumbnails_Control(benchmark::State &state)
{
    const QStringList files = pageFiles(int(state.range(0)));
    image::ImageControl c;
    c.setEnableMethodErrors(false);
    qint64 made = 0;
    for (auto _ : state) {
        for (const QString &f : files) {
            if (c.Load(f, 0, 1, 1) != 0)
                continue;
            const double r = double(c.BitmapWidth()) / c.BitmapHeight();
            c.Size(r > 1 ? 100 : 100 * r, r > 1 ? 100 / r : 100, 1);
            QByteArray mem;
            const bool bilevel = c.BitmapBits() <= 1;
            if (c.SaveMemory(mem, bilevel ? 26 : 5, bilevel ? 1 : 24, -4) == 0)
                ++made;
            c.SetBitmap(image::ImageBitmap());
            benchmark::DoNotOptimize(mem);
        }
    }
    state.SetLabel(kindName(int(state.range(0))));
    state.counters["pages"] = double(files.size());
    state.counters["thumbs_per_s"] = benchmark::Counter(double(made), benchmark::Counter::kIsRate);
}

void Thumbnails_Mogrify(benchmark::State &state)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/mogrify"))) {
        state.SkipWithError("mogrify is not installed (scripts/bench-image installs it)");
        return;
    }
    const QStringList files = pageFiles(int(state.range(0)));
    QTemporaryDir out;
    for (auto _ : state) {
        QProcess p;
        // mogrify as a user runs it: not under the control's imaging policy.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("MAGICK_CONFIGURE_PATH"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("/usr/bin/mogrify"),
                QStringList{"-path", out.path(), "-thumbnail", "100x100"} + files);
        p.waitForFinished(-1);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            state.SkipWithError("mogrify failed");
    }
    state.SetLabel(kindName(int(state.range(0))));
    state.counters["pages"] = double(files.size());
    state.counters["thumbs_per_s"] = benchmark::Counter(
        double(files.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The thumbnail that archiving stores, two roads side by side: the page decoded whole and its
// pixels copied out before they are reduced to 100 pixels (before), and the page decoded at a
// reduced size where its format allows, then scaled (now).
template <bool Ridotta> void Thumbnails_Archiving(benchmark::State &state)
{
    const QStringList files = pageFiles(int(state.range(0)));
    qint64 made = 0;
    for (auto _ : state) {
        for (const QString &f : files) {
            QImage pagina;
            if constexpr (Ridotta) {
                pagina = image::loadReduced(f, 100);
            } else {
                image::ImageControl c;
                c.setEnableMethodErrors(false);
                if (c.Load(f, 0, 1, 1) == 0)
                    pagina = c.Bitmap().image;
            }
            const QImage miniatura = Postit::Riduci(pagina);
            made += !miniatura.isNull();
            benchmark::DoNotOptimize(miniatura);
        }
    }
    state.SetLabel(kindName(int(state.range(0))));
    state.counters["pages"] = double(files.size());
    state.counters["thumbs_per_s"] = benchmark::Counter(double(made), benchmark::Counter::kIsRate);
}

BENCHMARK_TEMPLATE(Thumbnails_Archiving, false)
    ->Name("Thumbnails_Archiving_WholePage")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_TEMPLATE(Thumbnails_Archiving, true)
    ->Name("Thumbnails_Archiving_Reduced")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// The batch as the program runs it over the same pages: each page examined where it lies,
// checked and archived with its rows, and its thumbnail stored (automatic thumbnails on), in a
// fresh archive; the thumbnails made one by one on the batch's own thread (second argument 0),
// or decoded ahead on one thread for each of the machine's cores, at most 4 (1). Pages a second
// count the whole batch; "threads" is the number of threads, "ahead" the share of thumbnails the
// threads made.
void Thumbnails_Archiving_Batch(benchmark::State &state)
{
    const QStringList files = pageFiles(int(state.range(0)));
    explorer::OpzioniLotto opzioni;
    opzioni.filiMiniature = state.range(1) ? -1 : 0;
    const int fili = state.range(1) ? Postit::MiniatureInAnticipo::FiliDellaMacchina() : 0;
    qint64 anticipate = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!banco::archivioPerLotti(pagesDir()->path(), QStringLiteral("PAGINE"),
                                     {QStringLiteral("jpg"), QStringLiteral("tif")})) {
            state.SkipWithError("the archive does not open");
            return;
        }
        Generiche::AutoThumb = true;
        state.ResumeTiming();
        const explorer::EsitoLotto e = explorer::InserimentoDoc(
            files,
            explorer::DestinazioneDaChiavi(QStringLiteral("CF7"), QStringLiteral("Pratiche")), {},
            opzioni);
        state.PauseTiming();
        db::Recordset rs = MainDb::DbAppoggio.OpenRecordset(
            QStringLiteral("SELECT COUNT(*) FROM Immagini"), db::dbOpenSnapshot);
        const bool tutte = e.archiviati == files.size() && rs.value(0).toInt() == files.size();
        rs.Close();
        MainDb::ChiudiDatabase();
        if (!tutte) {
            state.SkipWithError("not every page was archived with its thumbnail");
            return;
        }
        anticipate += e.miniatureAnticipate;
        state.ResumeTiming();
    }
    state.SetLabel(std::string(kindName(int(state.range(0)))) +
                   (fili ? ", threads ahead" : ", one thread"));
    state.counters["pages"] = double(files.size());
    state.counters["threads"] = fili;
    state.counters["ahead"] =
        double(anticipate) / double(std::max<qint64>(1, files.size() * state.iterations()));
    state.counters["pages_per_s"] = benchmark::Counter(
        double(files.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(Thumbnails_Archiving_Batch)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

BENCHMARK(Thumbnails_Control)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(Thumbnails_Mogrify)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return banco::esegui(argc, argv, [] {
        // The pages lie on the workstation's one fixed unit, where the batch finds them.
        banco::volumeFisso(pagesDir()->path(), QStringLiteral("PAGINE"));
        return true;
    });
}
