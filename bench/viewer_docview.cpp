// The viewer on a 100-page PDF made here (QPdfWriter, about 330 words a page): opening it with the
// first page drawn, opening it and marking 1,000 hits as the viewer marks them, and a find of a
// word on the last page; against Poppler alone loading the same file and taking the text of every
// page (and, for reference, every page's word boxes, which the viewer reads for its text and its
// characters' places), in the same run.
#include "platform/docview/DocumentView.h"
#include "viewer/Annotazioni.h"
#include "viewer/CVistoroApp.h"
#include "viewer/CVistoroDoc.h"
#include "viewer/CVistoroView.h"

#include <QApplication>
#include <QDBusConnection>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <poppler-qt6.h>

namespace
{

constexpr int kPages = 100;
constexpr int kHits = 1000;

QTemporaryDir &dir()
{
    static QTemporaryDir d;
    return d;
}

// Word w of the document: a few dozen distinct words, and a word of its own on the last page.
QString word(int w)
{
    static const char *const words[] = {
        "archivio", "documento", "pagina",  "velmora", "testo",    "ricerca", "indice",
        "parola",   "visore",    "stampa",  "volume",  "cartella", "codice",  "titolo",
        "autore",   "data",      "lettura", "copia",   "gatto",    "nero",    "bianco",
        "altro",    "fine",      "inizio",  "riga",    "numero",   "elenco",  "fascicolo"};
    return QString::fromLatin1(words[(w * 7 + w / 13) % std::size(words)]);
}

const QString &pdf()
{
    static const QString path = [] {
        const QString p = dir().filePath(QStringLiteral("cento.pdf"));
        QPdfWriter writer(p);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        QPainter painter(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(10);
        painter.setFont(font);
        const QRect area = painter.viewport().adjusted(150, 150, -150, -150);
        int w = 0;
        for (int page = 0; page < kPages; ++page) {
            if (page > 0)
                writer.newPage();
            QStringList words;
            for (int i = 0; i < 330; ++i)
                words << word(w++);
            if (page == kPages - 1)
                words << QStringLiteral("ultimissima");
            painter.drawText(area, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                             words.join(QLatin1Char(' ')));
        }
        painter.end();
        return p;
    }();
    return path;
}

// Poppler alone: the file loaded and the text of every page taken.
void BM_PopplerAloneAllPagesText(benchmark::State &state)
{
    qsizetype chars = 0;
    for (auto _ : state) {
        std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(pdf());
        chars = 0;
        for (int i = 0; i < doc->numPages(); ++i) {
            std::unique_ptr<Poppler::Page> page = doc->page(i);
            chars += page->text(QRectF()).size();
        }
        benchmark::DoNotOptimize(chars);
    }
    state.counters["chars"] = double(chars);
}
BENCHMARK(BM_PopplerAloneAllPagesText)->Unit(benchmark::kMillisecond);

// Poppler alone taking every page's word boxes with their characters' rectangles: what the viewer
// reads once per page for both its text and its characters' places.
void BM_PopplerAloneAllPagesWordBoxes(benchmark::State &state)
{
    qsizetype words = 0;
    for (auto _ : state) {
        std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(pdf());
        words = 0;
        for (int i = 0; i < doc->numPages(); ++i) {
            std::unique_ptr<Poppler::Page> page = doc->page(i);
            words += qsizetype(page->textList().size());
        }
        benchmark::DoNotOptimize(words);
    }
    state.counters["words"] = double(words);
}
BENCHMARK(BM_PopplerAloneAllPagesWordBoxes)->Unit(benchmark::kMillisecond);

// The viewer's layer: the file opened in a view of a window's size and the first page drawn.
void BM_ViewerOpenFirstPageShown(benchmark::State &state)
{
    for (auto _ : state) {
        docview::DocumentView view;
        view.resize(1000, 800);
        if (!view.openFile(pdf())) {
            state.SkipWithError("the PDF does not open");
            return;
        }
        const QPixmap shown = view.viewport()->grab();
        benchmark::DoNotOptimize(shown.cacheKey());
    }
}
BENCHMARK(BM_ViewerOpenFirstPageShown)->Unit(benchmark::kMillisecond);

// The viewer program's road: a document window, the file put, 1,000 word numbers added over the
// whole document and the marking applied (the text read, the words counted, the highlights set,
// the first one shown).
void BM_ViewerOpenAndMark1000(benchmark::State &state)
{
    vistoro::CVistoroApp app;
    app.InitInstance({QStringLiteral("/Embedding")}, QDBusConnection(QString()));
    int marked = 0;
    for (auto _ : state) {
        vistoro::CVistoroDoc *doc = app.newDocument(true);
        doc->putFileName(pdf());
        const int words = kPages * 330;
        for (int i = 0; i < kHits; ++i)
            doc->addAnnotation(qint32(qint64(i) * words / kHits + i % 3));
        doc->ApplyAnnotations();
        marked = doc->view()->viewer()->highlightCount(vistoro::MarcaAnnotazioni);
        state.PauseTiming();
        doc->OnCloseDocument();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["marked"] = marked;
    app.ExitInstance();
}
BENCHMARK(BM_ViewerOpenAndMark1000)->Unit(benchmark::kMillisecond);

// Find from the start of a word that stands only on the last page, in a document opened once.
void BM_ViewerFindOnLastPage(benchmark::State &state)
{
    docview::DocumentView view;
    view.resize(1000, 800);
    view.openFile(pdf());
    view.text(); // the text is read once, as a marking or a first find reads it
    docview::FindOptions options;
    options.text = QStringLiteral("ultimissima");
    options.origin = docview::Origin::Start;
    bool found = false;
    for (auto _ : state) {
        found = view.find(options);
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
    state.counters["page"] = view.currentPage() + 1;
}
BENCHMARK(BM_ViewerFindOnLastPage)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pdf();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
