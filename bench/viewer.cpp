// Paging through a long scanned file in an image window: an 80-page A4 200 dpi bilevel TIFF paged
// forward from the first page to the last, against ImageMagick's convert reading the same pages
// one by one. Aim: within 1.5x of convert and under 150 ms a page.
#include "imaging/Viewer.h"
#include "bench/support/Banco.h"
#include "platform/image/ImageBitmap.h"
#include "platform/image/ImageControl.h"
#include "platform/ui/Forms.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace
{

constexpr int kPagine = 80;

// The test file, made once: pages of 1654 x 2339 pixels with lines of "text".
const QString &fileProva()
{
    static QTemporaryDir dir;
    static const QString file = [] {
        const QString f = dir.filePath(QStringLiteral("pagine.tif"));
        image::ImageControl c;
        for (int p = 0; p < kPagine; ++p) {
            QImage img(1654, 2339, QImage::Format_Indexed8);
            img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
            img.fill(1);
            for (int riga = 200 + p; riga < 2200; riga += 48)
                for (int x = 150; x < 1500; x += 37)
                    for (int y = riga; y < riga + 22; ++y)
                        for (int k = 0; k < 24; ++k)
                            if ((x + y + k) % 5)
                                img.setPixel(x + k, y, 0);
            c.SetBitmap(image::makeBitmap(img, 1));
            c.Save(f, 26, 1, 0, true);
        }
        return f;
    }();
    return file;
}

void perPagina(benchmark::State &state, const QElapsedTimer &t)
{
    state.counters["ms_per_page"] =
        double(t.elapsed()) /
        (double(kPagine) * double(std::max<benchmark::IterationCount>(1, state.iterations())));
}

void Paging_Viewer(benchmark::State &state)
{
    const QString &f = fileProva();
    QElapsedTimer t;
    t.start();
    for (auto _ : state) {
        auto *v = ui::Forms::create<Viewer>();
        v->MultiPage = kPagine;
        v->InitTheForm(f, f, 1);
        long pagina = 1;
        v->VaiAPagina(pagina);
        for (int p = 2; p <= kPagine; ++p)
            v->AvanzaPagina();
        if (v->CurPagina != kPagine)
            state.SkipWithError("paging stopped early");
        ui::Forms::unload(v);
    }
    perPagina(state, t);
}

// ImageMagick's convert on the path, or empty (with the reason) when there is none: a stand-in
// that answers to the name without being ImageMagick does not count.
QString convertImageMagick(QString *perche)
{
    const QString programma = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (programma.isEmpty()) {
        *perche = QStringLiteral("no convert on the path");
        return {};
    }
    QProcess versione;
    versione.start(programma, {QStringLiteral("-version")});
    versione.waitForFinished(-1);
    const QString testo = QString::fromLocal8Bit(versione.readAllStandardOutput());
    if (!testo.startsWith(QLatin1String("Version: ImageMagick"))) {
        *perche = programma + QStringLiteral(" is not ImageMagick's convert");
        return {};
    }
    return programma;
}

void Paging_Convert(benchmark::State &state)
{
    QString perche;
    const QString programma = convertImageMagick(&perche);
    if (programma.isEmpty()) {
        state.SkipWithError(qPrintable(
            QStringLiteral("comparison skipped: %1 (apt-get install imagemagick)").arg(perche)));
        return;
    }
    const QString &f = fileProva();
    QElapsedTimer t;
    t.start();
    for (auto _ : state) {
        for (int p = 0; p < kPagine; ++p) {
            QProcess c;
            // The program's own ImageMagick policy (it allows only the coders the imaging
            // control uses) is not convert's.
            QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
            for (const QString &v : ambiente.keys())
                if (v.startsWith(QLatin1String("MAGICK_")))
                    ambiente.remove(v);
            c.setProcessEnvironment(ambiente);
            c.start(programma, {f + QStringLiteral("[%1]").arg(p), QStringLiteral("null:")});
            c.waitForFinished(-1);
            if (c.exitStatus() != QProcess::NormalExit || c.exitCode() != 0) {
                state.SkipWithError(qPrintable(
                    QStringLiteral("convert failed on page %1: %2")
                        .arg(p)
                        .arg(QString::fromLocal8Bit(c.readAllStandardError().left(300)))));
                return;
            }
        }
    }
    perPagina(state, t);
}

BENCHMARK(Paging_Viewer)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(Paging_Convert)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return banco::esegui(argc, argv, [] { return !fileProva().isEmpty(); });
}
