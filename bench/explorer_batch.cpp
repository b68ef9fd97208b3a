// The explorer's batch archiving on a real archive made from the program folder's templates:
//   Lotto2000/250   2,000 files archived in place by the batch (each file examined where it lies,
//                   checked, its document row, path row and keywords written), 250 documents a
//                   commit, each document in a savepoint of its own; no thumbnails
//   Immagini2000/250/0 and /1
//                   2,000 page images (PNG, 850 x 1100) archived the same way, without and with
//                   the thumbnails stored at archiving (automatic thumbnails on)
//   SqlDiretto2000  the same rows (folder path, document, path row, the keywords of title and
//                   file name) written by plain SQL statements in one transaction
// Files per second are the items per second.
#include "bench/support/Banco.h"
#include "common/Generiche.h"
#include "database/MainDb.h"
#include "explorer/Archiviazione.h"
#include "explorer/Postit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Interaction.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <optional>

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

// Archives `elenco` into a new archive at every iteration, timing the batch alone; `miniature`
// (when given) turns automatic thumbnails on or off and is checked on the last document.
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
        if (miniature && !Postit::LeggiThumbnail(e.codici.value(kFile - 1)).isNull() != *miniature)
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
