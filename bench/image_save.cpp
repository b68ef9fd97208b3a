// Saving page 50 of a 100-page A4 page file at 200 dpi in group 4 TIFF, as the image window's save
// does (the whole file rebuilt in its own format with the edited page in its place, checked, and
// put in place by a rename), against ImageMagick's `convert` writing the same file with that page
// replaced (pages 1-49, the new page, pages 51-100, group 4), in one run. convert comes from
// Debian's imagemagick package (scripts/bench-image installs it); without it that half is skipped.

#include "imaging/LEAD.h"
#include "platform/image/ImageControl.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

namespace
{

constexpr int kPages = 100, kPage = 50;
constexpr int kWidth = 1654, kHeight = 2339;

QTemporaryDir *cartella()
{
    static QTemporaryDir *dir = [] {
        auto *d = new QTemporaryDir;
        image::ImageControl c;
        c.setEnableMethodErrors(false);
        for (int i = 1; i <= kPages; ++i) {
            QImage page(kWidth, kHeight, QImage::Format_RGB32);
            page.fill(Qt::white);
            QPainter p(&page);
            QFont f = p.font();
            f.setPixelSize(28);
            p.setFont(f);
            for (int y = 150; y < kHeight - 150; y += 40)
                p.drawText(120, y,
                           QStringLiteral("Pagina %1 - riga %2 di una pratica").arg(i).arg(y));
            p.end();
            c.SetBitmap(image::ImageBitmap{page, 24});
            c.ColorRes(1, image::PaletteFixed, image::DitherNone);
            c.Save(d->filePath(QStringLiteral("master.tif")), 29, 1, 0, true);
            if (i == kPage) {
                p.begin(&page);
                p.fillRect(200, 200, 600, 300, Qt::black);
                p.end();
                c.SetBitmap(image::ImageBitmap{page, 24});
                c.ColorRes(1, image::PaletteFixed, image::DitherNone);
                c.Save(d->filePath(QStringLiteral("pagina.tif")), 29, 1, 0);
            }
        }
        return d;
    }();
    return dir;
}

QString copia(const QString &nome)
{
    const QString f = cartella()->filePath(nome);
    QFile::remove(f);
    QFile::copy(cartella()->filePath(QStringLiteral("master.tif")), f);
    return f;
}

void SalvaPagina_Rebuild(benchmark::State &state)
{
    image::ImageControl c;
    c.setEnableMethodErrors(false);
    c.Load(cartella()->filePath(QStringLiteral("pagina.tif")));
    const image::ImageBitmap pagina = c.Bitmap();
    for (auto _ : state) {
        state.PauseTiming();
        const QString f = copia(QStringLiteral("documento.tif"));
        state.ResumeTiming();
        if (LEAD::RicostruisciPagina(f, kPage, pagina) != 0) {
            state.SkipWithError("the rebuild failed");
            break;
        }
    }
    state.counters["pages"] = kPages;
}

// A folder holding an ImageMagick policy whose resource limits hold the whole benchmark file.
QString politicaConvert()
{
    const QString dir = cartella()->filePath(QStringLiteral("magick-policy"));
    QDir().mkpath(dir);
    QFile f(dir + QStringLiteral("/policy.xml"));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write("<policymap>\n"
                "  <policy domain=\"resource\" name=\"memory\" value=\"4GiB\"/>\n"
                "  <policy domain=\"resource\" name=\"map\" value=\"8GiB\"/>\n"
                "  <policy domain=\"resource\" name=\"disk\" value=\"16GiB\"/>\n"
                "  <policy domain=\"resource\" name=\"area\" value=\"4GP\"/>\n"
                "</policymap>\n");
    return dir;
}

void SalvaPagina_Convert(benchmark::State &state)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/convert"))) {
        state.SkipWithError("convert is not installed (scripts/bench-image installs it)");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const QString f = copia(QStringLiteral("documento.tif"));
        const QString out = cartella()->filePath(QStringLiteral("convert.tif"));
        state.ResumeTiming();
        QProcess p;
        // Debian's ImageMagick policy caps the pixel cache below a 100-page file; the peer gets
        // a policy of its own with room for it.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MAGICK_CONFIGURE_PATH"), politicaConvert());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("/usr/bin/convert"),
                {f + QStringLiteral("[0-%1]").arg(kPage - 2),
                 cartella()->filePath(QStringLiteral("pagina.tif")),
                 f + QStringLiteral("[%1-%2]").arg(kPage).arg(kPages - 1),
                 QStringLiteral("-compress"), QStringLiteral("Group4"), out});
        p.waitForFinished(-1);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            // Debian's ImageMagick policy caps its pixel cache: it may not hold the whole file.
            const QByteArray errore = p.readAllStandardError().trimmed();
            state.SkipWithError(("convert failed: " + errore.left(200)).constData());
            break;
        }
        QFile::remove(f);
        QFile::rename(out, f);
    }
    state.counters["pages"] = kPages;
}

BENCHMARK(SalvaPagina_Rebuild)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(SalvaPagina_Convert)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    cartella();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
