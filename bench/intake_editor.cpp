// The multi-page scan editor on a DCX file of 50 A4 pages scanned at 200 dpi in 256 greys (1654 x
// 2339 pixels, a white page with lines of dark bars as a letter looks):
//   SpostaPagina      the editor's "Posizione": page 1 moved to position 50 (the file rebuilt
//                     beside itself and renamed over it), then the page shown again
//   MagickLeggiScrivi the same 50 pages decoded with Magick++ and encoded again once, page by
//                     page (each page's PCX bytes as a blob: ImageMagick's DCX reader keeps every
//                     page and exceeds the imaging policy's memory limit), as a reference
#include "bench/support/Banco.h"
#include "imaging/LEAD.h"
#include "intake/frmMultiScan.h"
#include "platform/image/ImageBitmap.h"
#include "platform/image/MagickRuntime.h"
#include "platform/image/PcxWriter.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Interaction.h"

#include <Magick++.h>

#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <benchmark/benchmark.h>

namespace
{

constexpr int kPagine = 50;

// The new position asked by the editor is always the last page.
class UltimaPosizione : public banco::SenzaDialoghi
{
public:
    std::optional<QString> inputBox(const ui::InputBoxRequest &) override
    {
        return QString::number(kPagine);
    }
};

QString documento()
{
    static const QString file = [] {
        const QString f = banco::percorso(QStringLiteral("lettere.dcx"));
        QImage pagina(1654, 2339, QImage::Format_RGB32);
        pagina.fill(Qt::white);
        QPainter p(&pagina);
        for (int riga = 0; riga < 80; ++riga)
            p.fillRect(160, 200 + riga * 25, 600 + (riga * 73) % 700, 12, Qt::darkGray);
        p.end();
        QList<QByteArray> pagine;
        for (int i = 0; i < kPagine; ++i)
            pagine << image::encodePcx(image::makeBitmap(pagina, 8));
        QFile out(f);
        if (out.open(QIODevice::WriteOnly))
            out.write(image::buildDcx(pagine));
        return f;
    }();
    return file;
}

void SpostaPagina(benchmark::State &state)
{
    LEAD::FileScansione = documento();
    LEAD::ScansioneSingola = false;
    frmMultiScan *e = ui::Forms::instance<frmMultiScan>();
    for (auto _ : state) {
        e->PaginaCorrente->setText(QStringLiteral("1"));
        e->btCambia->click();
    }
    state.SetItemsProcessed(state.iterations() * kPagine);
    e->Unload();
}
BENCHMARK(SpostaPagina)->Unit(benchmark::kMillisecond)->UseRealTime();

void MagickLeggiScrivi(benchmark::State &state)
{
    image::ensureMagick();
    for (auto _ : state) {
        QFile in(documento());
        in.open(QIODevice::ReadOnly);
        QList<QByteArray> pagine;
        image::splitPcxPages(in.readAll(), pagine);
        QList<QByteArray> scritte;
        for (const QByteArray &p : pagine) {
            Magick::Image pagina(Magick::Blob(p.constData(), size_t(p.size())));
            Magick::Blob uscita;
            pagina.magick("PCX");
            pagina.write(&uscita);
            scritte << QByteArray(static_cast<const char *>(uscita.data()),
                                  qsizetype(uscita.length()));
        }
        QFile out(banco::percorso(QStringLiteral("magick.dcx")));
        out.open(QIODevice::WriteOnly);
        out.write(image::buildDcx(scritte));
    }
    state.SetItemsProcessed(state.iterations() * kPagine);
}
BENCHMARK(MagickLeggiScrivi)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    static UltimaPosizione risposte;
    return banco::esegui(argc, argv, [] {
        ui::setInteraction(&risposte);
        return !documento().isEmpty();
    });
}
