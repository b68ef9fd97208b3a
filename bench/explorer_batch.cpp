// The explorer's batch archiving on a real archive made from the program folder's templates:
//   Lotto2000/250   2,000 files archived in place by the batch (each file examined where it lies,
//                   checked, its document row, path row and keywords written), 250 documents a
//                   commit, each document in a savepoint of its own; no thumbnails
//   Immagini2000/250/0 and /1
//                   2,000 page images (PNG, 850 x 1100) archived the same way, without and with
//                   the thumbnails stored at archiving (automatic thumbnails on)
//   PagineConMiniature/<kind>/<size>
//                   scanned pages of each kind a scanner or a user brings (lines of text, a colour
//                   photograph and a scanner's noise), each page a file of its own with its own
//                   number on it: 500 pages of 850 x 1100 (size 0) and 200 of A4 at 200 dpi,
//                   1654 x 2339 (size 1); VELMORA_BENCH_PAGES=N: N of either. They are archived
//                   the same way with their thumbnails, beside the same batch without thumbnails
//                   in the same run: pages_per_s and cpu_ms_per_page with thumbnails,
//                   baseline_per_s and baseline_cpu_ms_per_page without (CPU time of the whole
//                   process, threads included: steadier than the clock on a busy machine), "ahead"
//                   the share of thumbnails the threads made. The pages of a kind are written
//                   before its run and removed after it.
//   GifDocumentoEsterno
//                   a GIF file is archived as an external document, not as a page, so it gets no
//                   thumbnail: 500 GIF files of 850 x 1100 archived asked for thumbnails, storing
//                   none, beside the same batch without them; files_per_s and cpu_ms_per_file
//   SqlDiretto2000  the same rows (folder path, document, path row, the keywords of title and
//                   file name) written by plain SQL statements in one transaction
// Files per second are the items per second.
#include "bench/support/Banco.h"
#include "common/Generiche.h"
#include "database/MainDb.h"
#include "explorer/Archiviazione.h"
#include "explorer/Postit.h"
#include "platform/image/ImageControl.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Interaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <map>
#include <optional>
#include <thread>
#include <vector>

namespace
{

constexpr int kFile = 2000;

QString volume()
{
    return banco::percorso(QStringLiteral("vol"));
}

QStringList files()
{
    static const QStringList elenco =
        banco::verbali(volume() + QStringLiteral("/pratiche"), kFile, 20);
    return elenco;
}

// Page images: a white page with a few lines of dark bars, as a scanned letter looks.
QStringList immagini()
{
    static const QStringList elenco = [] {
        QStringList out;
        QImage pagina(850, 1100, QImage::Format_RGB32);
        pagina.fill(Qt::white);
        QPainter p(&pagina);
        for (int riga = 0; riga < 40; ++riga)
            p.fillRect(80, 100 + riga * 22, 300 + (riga * 37) % 400, 10, Qt::darkGray);
        p.end();
        for (int i = 0; i < kFile; ++i) {
            const QString cartella = volume() + QStringLiteral("/scansioni/%1").arg(i % 20);
            QDir().mkpath(cartella);
            const QString f = cartella + QStringLiteral("/pagina_%1.png").arg(i);
            pagina.save(f, "PNG");
            out << f;
        }
        return out;
    }();
    return elenco;
}

// --- Every page kind -------------------------------------------------------------------------

// The two page sizes: a page as a scanner at 100 dpi gives it, and A4 at 200 dpi; each file
// says its resolution where its format keeps one.
const QSize kFormati[] = {QSize(850, 1100), QSize(1654, 2339)};
const int kDpi[] = {100, 200};

// The pages of each kind of a size: 500 and 200, or VELMORA_BENCH_PAGES (a few, for a run under
// callgrind, whose counts are then divided by their number).
int pagineTipo(int formato)
{
    const int n = qEnvironmentVariableIntValue("VELMORA_BENCH_PAGES");
    return n > 0 ? n : formato == 0 ? 500 : 200;
}

enum class Tipo {
    Png,
    Jpeg,
    TiffNone,
    TiffLzw,
    TiffPackBits,
    TiffDeflate,
    TiffG3,
    TiffG4,
    TiffJpeg,
    Bmp,
    Gif,
};

const char *nomeTipo(Tipo t)
{
    static const char *const nomi[] = {
        "PNG colour",           "JPEG colour",         "TIFF none colour", "TIFF LZW colour",
        "TIFF PackBits colour", "TIFF Deflate colour", "TIFF G3 bilevel",  "TIFF G4 bilevel",
        "TIFF JPEG colour",     "BMP 24-bit",          "GIF 8-bit",
    };
    return nomi[int(t)];
}

// A scanned page of a size and resolution: lines of text, a colour photograph and a scanner's
// faint noise (drawn on the 850 x 1100 page, in proportion on a larger one).
QImage paginaScansionata(QSize formato, int dpi)
{
    QImage pagina(formato, QImage::Format_RGB32);
    pagina.fill(Qt::white);
    pagina.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    pagina.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    const double k = formato.width() / 850.0;
    QPainter p(&pagina);
    QFont f = p.font();
    f.setPixelSize(int(14 * k));
    p.setFont(f);
    p.setPen(Qt::black);
    for (int y = 80; y < 700; y += 20)
        p.drawText(int(70 * k), int(y * k),
                   QStringLiteral("Verbale numero %1 - una riga di testo della pagina").arg(y));
    p.end();
    for (int y = int(740 * k); y < int(1040 * k); ++y) {
        QRgb *riga = reinterpret_cast<QRgb *>(pagina.scanLine(y));
        for (int x = int(300 * k); x < int(780 * k); ++x) {
            const int xs = int(x / k), ys = int(y / k);
            riga[x] = qRgb((xs * 3 + ys) % 256, (ys * 2) % 256, (xs + 2 * ys) / 5 % 256);
        }
    }
    std::uint32_t seme = 12345;
    for (int y = 0; y < pagina.height(); ++y) {
        QRgb *riga = reinterpret_cast<QRgb *>(pagina.scanLine(y));
        for (int x = 0; x < pagina.width(); ++x) {
            seme = seme * 1103515245u + 12345u;
            const int d = int((seme >> 16) % 7) - 3;
            const QRgb c = riga[x];
            riga[x] = qRgb(std::clamp(qRed(c) + d, 0, 255), std::clamp(qGreen(c) + d, 0, 255),
                           std::clamp(qBlue(c) + d, 0, 255));
        }
    }
    return pagina;
}

// A page through libtiff as scanners' drivers write it: colour RGB in strips of about 8 KB
// (LZW and Deflate with the horizontal predictor), or bilevel (black 1) in strips of 64 rows;
// at the page's resolution.
void scriviTiff(const QImage &pagina, const QString &file, int compressione, bool bilevel)
{
    TIFF *t = TIFFOpen(QFile::encodeName(file).constData(), "w");
    if (!t)
        return;
    const int w = pagina.width(), h = pagina.height();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, quint32(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, quint32(h));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compressione);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, float(std::lround(pagina.dotsPerMeterX() * 0.0254)));
    TIFFSetField(t, TIFFTAG_YRESOLUTION, float(std::lround(pagina.dotsPerMeterY() * 0.0254)));
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (bilevel) {
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 64);
        if (compressione == COMPRESSION_CCITTFAX3)
            TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_2DENCODING);
        std::vector<uchar> riga(size_t((w + 7) / 8));
        for (int y = 0; y < h; ++y) {
            std::fill(riga.begin(), riga.end(), 0);
            const QRgb *s = reinterpret_cast<const QRgb *>(pagina.constScanLine(y));
            for (int x = 0; x < w; ++x)
                if (qGray(s[x]) < 128)
                    riga[size_t(x / 8)] |= uchar(0x80 >> (x % 8));
            TIFFWriteScanline(t, riga.data(), quint32(y), 0);
        }
    } else {
        const QImage rgb = pagina.convertToFormat(QImage::Format_RGB888);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        if (compressione == COMPRESSION_LZW || compressione == COMPRESSION_ADOBE_DEFLATE)
            TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
        for (int y = 0; y < h; ++y)
            TIFFWriteScanline(t, const_cast<uchar *>(rgb.constScanLine(y)), quint32(y), 0);
    }
    TIFFClose(t);
}

// One page of a kind, written as a scanner's driver or the program itself writes it.
bool scriviPagina(Tipo tipo, const QImage &pagina, const QString &file)
{
    auto controllo = [&](int codice, int bit) {
        image::ImageControl c;
        c.setEnableMethodErrors(false);
        c.SetBitmap(image::ImageBitmap{pagina, 24});
        if (bit == 8 && c.ColorRes(8, image::PaletteOptimized, image::DitherNone, 256) != 0)
            return false;
        return c.Save(file, codice, bit, 20) == 0;
    };
    switch (tipo) {
    case Tipo::Png:
        return pagina.save(file, "PNG");
    case Tipo::Jpeg:
        return controllo(10, 24);
    case Tipo::TiffNone:
        scriviTiff(pagina, file, COMPRESSION_NONE, false);
        break;
    case Tipo::TiffLzw:
        scriviTiff(pagina, file, COMPRESSION_LZW, false);
        break;
    case Tipo::TiffPackBits:
        scriviTiff(pagina, file, COMPRESSION_PACKBITS, false);
        break;
    case Tipo::TiffDeflate:
        scriviTiff(pagina, file, COMPRESSION_ADOBE_DEFLATE, false);
        break;
    case Tipo::TiffG3:
        scriviTiff(pagina, file, COMPRESSION_CCITTFAX3, true);
        break;
    case Tipo::TiffG4:
        scriviTiff(pagina, file, COMPRESSION_CCITTFAX4, true);
        break;
    case Tipo::TiffJpeg:
        return controllo(22, 24);
    case Tipo::Bmp:
        return pagina.save(file, "BMP");
    case Tipo::Gif:
        return controllo(2, 8);
    }
    return QFile::exists(file);
}

// Page `i` of a run: the scanned page with its own number in the top margin, so that no two
// files of a kind hold the same page.
QImage paginaNumero(const QImage &base, int i)
{
    QImage pagina = base;
    const double k = pagina.width() / 850.0;
    QPainter p(&pagina);
    QFont f = p.font();
    f.setPixelSize(int(18 * k));
    p.setFont(f);
    p.fillRect(QRectF(70 * k, 20 * k, 300 * k, 30 * k), Qt::white);
    p.setPen(Qt::black);
    p.drawText(QPointF(70 * k, 44 * k), QStringLiteral("Pagina %1").arg(i + 1));
    return pagina;
}

// The pages of a kind and size, written afresh in their folder (ten subfolders, as a scanning
// run leaves them) by a few threads; empty when one cannot be written.
QStringList scriviPagineTipo(Tipo tipo, int formato, int quante)
{
    static const char *const estensioni[] = {"png", "jpg", "tif", "tif", "tif", "tif",
                                             "tif", "tif", "tif", "bmp", "gif"};
    static std::map<int, QImage> basi;
    QImage &base = basi[formato];
    if (base.isNull())
        base = paginaScansionata(kFormati[formato], kDpi[formato]);
    const QString cartella = volume() + QStringLiteral("/tipi/%1-%2").arg(int(tipo)).arg(formato);
    QDir(cartella).removeRecursively();
    QStringList out;
    for (int i = 0; i < quante; ++i) {
        const QString sotto = cartella + QStringLiteral("/%1").arg(i % 10);
        QDir().mkpath(sotto);
        out << sotto + QStringLiteral("/pagina_%1.").arg(i) + QLatin1String(estensioni[int(tipo)]);
    }
    std::atomic<int> prossima{0};
    std::atomic<bool> riuscite{true};
    std::vector<std::thread> fili;
    for (int f = 0; f < 3; ++f)
        fili.emplace_back([&] {
            for (int i = prossima++; i < quante && riuscite; i = prossima++)
                if (!scriviPagina(tipo, paginaNumero(base, i), out[i]))
                    riuscite = false;
        });
    for (std::thread &f : fili)
        f.join();
    return riuscite ? out : QStringList();
}

// True when a page file says the resolution of its size, or its format keeps none (GIF). Qt reads
// the resolution of the formats it knows; the imaging control that of the others (TIFF).
bool risoluzioneScritta(Tipo tipo, int formato, const QString &file)
{
    if (tipo == Tipo::Gif)
        return true;
    double x = 0, y = 0;
    QImageReader lettore(file);
    if (lettore.canRead()) {
        const QImage pagina = lettore.read();
        x = pagina.dotsPerMeterX() * 0.0254;
        y = pagina.dotsPerMeterY() * 0.0254;
    } else {
        image::ImageControl c;
        c.setEnableMethodErrors(false);
        if (c.GetFileInfo(file, 1) != 0)
            return false;
        x = c.InfoXRes();
        y = c.InfoYRes();
    }
    return std::lround(x) == kDpi[formato] && std::lround(y) == kDpi[formato];
}

// The folder of a kind's pages, removed.
void rimuoviPagineTipo(Tipo tipo, int formato)
{
    QDir(volume() + QStringLiteral("/tipi/%1-%2").arg(int(tipo)).arg(formato)).removeRecursively();
}

double cpuSecondi()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Misura {
    double secondi = 0, cpu = 0;
    std::int32_t archiviati = 0, anticipate = 0;
    int miniature = 0; // the batch's documents that have their thumbnail in the store
};

// How many of a batch's documents have a thumbnail in the store.
int miniatureSalvate(const explorer::EsitoLotto &e)
{
    int n = 0;
    for (const std::int32_t codice : e.codici)
        if (codice != 0 && !Postit::LeggiThumbnail(codice).isNull())
            ++n;
    return n;
}

// One batch of `elenco` into a fresh archive, automatic thumbnails on or off.
std::optional<Misura> lotto(const QStringList &elenco, bool miniature)
{
    if (!banco::archivioPerLotti(volume(), QStringLiteral("BENCH"),
                                 {QStringLiteral("txt"), QStringLiteral("png"),
                                  QStringLiteral("jpg"), QStringLiteral("tif"),
                                  QStringLiteral("bmp"), QStringLiteral("gif")}))
        return std::nullopt;
    Generiche::AutoThumb = miniature;
    explorer::OpzioniLotto opzioni;
    opzioni.dimensioneGruppo = 250;
    QElapsedTimer orologio;
    const double cpu0 = cpuSecondi();
    orologio.start();
    const explorer::EsitoLotto e = explorer::InserimentoDoc(
        elenco, explorer::DestinazioneDaChiavi(QStringLiteral("CF7"), QStringLiteral("Pratiche")),
        {}, opzioni);
    Misura m;
    m.secondi = double(orologio.nsecsElapsed()) / 1e9;
    m.cpu = cpuSecondi() - cpu0;
    m.archiviati = e.archiviati;
    m.anticipate = e.miniatureAnticipate;
    m.miniature = miniatureSalvate(e);
    MainDb::ChiudiDatabase();
    return m;
}

// The files of a kind and size written, archived by each iteration without and with thumbnails
// (the iteration's time is the batch with them), then removed: the two sums, or nothing when the
// files do not say their resolution, a batch did not archive every file, or stored thumbnails
// for other than every file (`miniature`) or none.
std::optional<std::pair<Misura, Misura>> senzaEConMiniature(benchmark::State &state, Tipo tipo,
                                                            int formato, bool miniature)
{
    const int quante = pagineTipo(formato);
    const QStringList elenco = scriviPagineTipo(tipo, formato, quante);
    if (elenco.size() != quante) {
        state.SkipWithError("the files were not written");
        return std::nullopt;
    }
    if (!risoluzioneScritta(tipo, formato, elenco.first()) ||
        !risoluzioneScritta(tipo, formato, elenco.last())) {
        rimuoviPagineTipo(tipo, formato);
        state.SkipWithError("the files do not say their resolution");
        return std::nullopt;
    }
    Misura senza, con;
    bool riuscito = true;
    for (auto _ : state) {
        const std::optional<Misura> a = lotto(elenco, false);
        const std::optional<Misura> b = lotto(elenco, true);
        if (!a || !b || a->archiviati != quante || b->archiviati != quante || a->miniature != 0 ||
            b->miniature != (miniature ? quante : 0)) {
            state.SkipWithError("not every file was archived with its thumbnail as asked");
            riuscito = false;
            break;
        }
        state.SetIterationTime(b->secondi);
        senza.secondi += a->secondi;
        senza.cpu += a->cpu;
        con.secondi += b->secondi;
        con.cpu += b->cpu;
        con.anticipate += b->anticipate;
    }
    rimuoviPagineTipo(tipo, formato);
    if (!riuscito)
        return std::nullopt;
    return std::pair{senza, con};
}

void PagineConMiniature(benchmark::State &state)
{
    const Tipo tipo = Tipo(state.range(0));
    const int formato = int(state.range(1));
    const auto misure = senzaEConMiniature(state, tipo, formato, true);
    if (!misure)
        return;
    const auto &[senza, con] = *misure;
    const double pagine = double(pagineTipo(formato)) * double(state.iterations());
    const QSize f = kFormati[formato];
    state.SetLabel(QStringLiteral("%1, %2 x %3, %4 pages")
                       .arg(QLatin1String(nomeTipo(tipo)))
                       .arg(f.width())
                       .arg(f.height())
                       .arg(pagineTipo(formato))
                       .toStdString());
    state.counters["pages_per_s"] = pagine / con.secondi;
    state.counters["baseline_per_s"] = pagine / senza.secondi;
    state.counters["cpu_ms_per_page"] = 1000.0 * con.cpu / pagine;
    state.counters["baseline_cpu_ms_per_page"] = 1000.0 * senza.cpu / pagine;
    state.counters["ahead"] = double(con.anticipate) / pagine;
}
BENCHMARK(PagineConMiniature)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(Tipo::Bmp), 1), {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// GIF files, which the program archives as external documents: asked for thumbnails, the batch
// stores none.
void GifDocumentoEsterno(benchmark::State &state)
{
    const auto misure = senzaEConMiniature(state, Tipo::Gif, 0, false);
    if (!misure)
        return;
    const auto &[senza, con] = *misure;
    const double file = double(pagineTipo(0)) * double(state.iterations());
    state.SetLabel(QStringLiteral("GIF 8-bit, 850 x 1100, %1 files: archived as an external "
                                  "document: no thumbnail")
                       .arg(pagineTipo(0))
                       .toStdString());
    state.counters["files_per_s"] = file / con.secondi;
    state.counters["baseline_per_s"] = file / senza.secondi;
    state.counters["cpu_ms_per_file"] = 1000.0 * con.cpu / file;
}
BENCHMARK(GifDocumentoEsterno)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

// Archives `elenco` into a new archive at every iteration, timing the batch alone; `miniature`
// (when given) turns automatic thumbnails on or off, and then every document or none has one.
void ArchiviaLotto(benchmark::State &state, const QStringList &elenco,
                   std::optional<bool> miniature = std::nullopt)
{
    explorer::OpzioniLotto opzioni;
    opzioni.dimensioneGruppo = std::int32_t(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        if (!banco::archivioPerLotti(volume(), QStringLiteral("BENCH"),
                                     {QStringLiteral("txt"), QStringLiteral("png")})) {
            state.SkipWithError("the archive does not open");
            return;
        }
        if (miniature)
            Generiche::AutoThumb = *miniature;
        state.ResumeTiming();
        const explorer::EsitoLotto e = explorer::InserimentoDoc(
            elenco,
            explorer::DestinazioneDaChiavi(QStringLiteral("CF7"), QStringLiteral("Pratiche")), {},
            opzioni);
        state.PauseTiming();
        if (e.archiviati != kFile)
            state.SkipWithError("not every file was archived");
        if (miniature && miniatureSalvate(e) != (*miniature ? kFile : 0))
            state.SkipWithError("the thumbnails are not as asked");
        MainDb::ChiudiDatabase();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFile);
}

void Lotto2000(benchmark::State &state)
{
    ArchiviaLotto(state, files());
}
BENCHMARK(Lotto2000)->Arg(250)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void Immagini2000(benchmark::State &state)
{
    ArchiviaLotto(state, immagini(), state.range(1) != 0);
}
BENCHMARK(Immagini2000)
    ->Args({250, 0})
    ->Args({250, 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same rows by plain statements: a folder path row per folder, the document and its path
// row, and the keyword links of its title and file name (words and links as the index writer
// leaves them).
void SqlDiretto2000(benchmark::State &state)
{
    const QStringList elenco = files();
    for (auto _ : state) {
        state.PauseTiming();
        if (!banco::archivioPerLotti(volume(), QStringLiteral("BENCH"),
                                     {QStringLiteral("txt"), QStringLiteral("png")})) {
            state.SkipWithError("the archive does not open");
            return;
        }
        db::Database d = MainDb::DbArchivio;
        state.ResumeTiming();
        MainDb::SpazioLavoro.BeginTrans();
        for (int p = 0; p < 20; ++p)
            d.Execute(QStringLiteral("INSERT INTO Tpercorsi (cdpercorso, percorso) VALUES (?, ?)"),
                      {p + 1, QStringLiteral("pratiche/%1/").arg(p)}, db::dbFailOnError);
        d.Execute(QStringLiteral("INSERT INTO Tparole (codParola, parola) VALUES (1, 'VERBALE')"),
                  {}, db::dbFailOnError);
        for (int n = 1; n <= kFile; ++n) {
            const int i = n - 1;
            const QString nome = QStringLiteral("verbale_%1.txt").arg(i);
            d.Execute(QStringLiteral(
                          "INSERT INTO Tdocumenti (coddocumento, cdprop, tipoprop, sottocartella, "
                          "path, cdunita, cdautore, tipodocumento, titolo, dtdocumento, "
                          "dtcreazione, dtultlettura, pagina, provenienza) VALUES (?, '7', 'F', 0, "
                          "?, 1, 1, 1, ?, '20261214', '20261214', '20261214', 1, 'ESTER')"),
                      {n, QStringLiteral("pratiche/%1/").arg(i % 20) + nome,
                       QStringLiteral("verbale_%1").arg(i)},
                      db::dbFailOnError);
            d.Execute(QStringLiteral("INSERT INTO TPathDocumenti (cdunita, cdpercorso, nomefile, "
                                     "coddocumento) VALUES (1, ?, ?, ?)"),
                      {i % 20 + 1, nome, n}, db::dbFailOnError);
            d.Execute(QStringLiteral("INSERT INTO Tparole (codParola, parola) VALUES (?, ?)"),
                      {2 * n, QStringLiteral("VERBALE_%1").arg(i).left(20)}, db::dbFailOnError);
            d.Execute(QStringLiteral("INSERT INTO Tparole (codParola, parola) VALUES (?, ?)"),
                      {2 * n + 1, nome.toUpper().left(20)}, db::dbFailOnError);
            for (int w : {2 * n, 2 * n + 1})
                d.Execute(QStringLiteral("INSERT INTO Tcollegamenti (codparola, coddocumento) "
                                         "VALUES (?, ?)"),
                          {w, n}, db::dbFailOnError);
        }
        d.Execute(QStringLiteral("UPDATE tprogressivi SET progressivo = ? WHERE tipo = 'D'"),
                  {kFile}, db::dbFailOnError);
        MainDb::SpazioLavoro.CommitTrans();
        state.PauseTiming();
        MainDb::ChiudiDatabase();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFile);
}
BENCHMARK(SqlDiretto2000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Every question printed, and answered no.
    static popola::SenzaDomande rispondeNo(ui::vbNo);
    return banco::esegui(argc, argv, [] {
        ui::setInteraction(&rispondeNo);
        banco::volumeFisso(volume(), QStringLiteral("BENCH"));
        return true;
    });
}
