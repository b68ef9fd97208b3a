// A mastering run to an ISO image, on an archive made from the program folder's templates, with
// 2,000 documents of 300 KB (600 MB) on a fixed volume, all on the pre-mastering list:
//   Iso2000/0  the run: the burn list, the engine making the volume folder, the catalogue, the
//              engine writing the image with xorriso, the documents flagged and off the list
//   Iso2000/1  xorriso -as mkisofs making an image of the same files alone
#include "bench/support/Banco.h"
#include "database/MainDb.h"
#include "mastering/Masterizzazione.h"
#include "platform/db/Transaction.h"
#include "platform/system/Volumes.h"
#include "shell/StradeProgramma.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <benchmark/benchmark.h>

namespace
{

constexpr int kDocumenti = 2000;
// 2,000 files of 307,200 bytes make 614,400,000 bytes, about 586 in the "MB" counter's unit of
// 1024 * 1024. Iso2000 accepts exactly one .iso, so the documents have to fit one volume.
constexpr qint64 kDimensione = 300 * 1024;

// The folder that plays the volume. The files, the Tdevice row, the volume list in main and the
// xorriso reference run all take the path from here, so they agree.
QString unita()
{
    return banco::percorso(QStringLiteral("VOL"));
}

// The files, written once for the whole run: the same bytes with the number in front, so no two
// are alike.
void creaFile()
{
    QByteArray dati(kDimensione, 'x');
    // The i / 97 term shifts the letters by one every 97 bytes, so the text does not simply repeat
    // every 26: byte 97 gives (679 + 1) % 26 = 4, an 'e', where i * 7 alone would give 'd'.
    for (qsizetype i = 0; i < dati.size(); ++i)
        dati[i] = char('a' + (i * 7 + i / 97) % 26);
    for (int n = 0; n < kDocumenti; ++n) {
        const QString cartella = unita() + QStringLiteral("/docs/%1").arg(n / 100);
        QDir().mkpath(cartella);
        QFile f(cartella + QStringLiteral("/d%1.pdf").arg(n));
        f.open(QIODevice::WriteOnly);
        // The number replaces the first bytes instead of being added, so the size stays the same:
        // 1999 takes 4 bytes and 307,196 of the pattern follow.
        const QByteArray testa = QByteArray::number(n);
        f.write(testa + dati.mid(testa.size()));
    }
}

bool nuovoArchivio()
{
    banco::nuovoArchivio(QStringLiteral("archivio"));
    if (!MainDb::ApriDatabase())
        return false;
    db::Transaction t(MainDb::SpazioLavoro);
    // Unit code 11 ties this row to the document rows below, whose paths are relative to the
    // folder stored here.
    MainDb::DbArchivio.Execute(QStringLiteral("INSERT INTO Tdevice (cdunita, unita, label, "
                                              "descrizione, tipo, provenienza, pathagg) VALUES "
                                              "(11, ?, 'VOL', 'Disco', 'FI', 'A', ' ')"),
                               {unita()}, db::dbFailOnError);
    for (int n = 1; n <= kDocumenti; ++n) {
        // Document codes start at 1 but file numbers at 0, hence n - 1: document 101 is
        // docs/1/d100.pdf, the name creaFile gives file 100.
        MainDb::DbArchivio.Execute(
            QStringLiteral("INSERT INTO Tdocumenti (coddocumento, cdprop, tipoprop, "
                           "sottocartella, path, cdunita, cdautore, tipodocumento, titolo, "
                           "dtdocumento, dtcreazione, dtultlettura, pagina, provenienza) VALUES "
                           "(?, '0', 'F', 0, ?, 11, 0, 0, ?, '20240105', '20240105', "
                           "'20240105', 1, 'ESTER')"),
            {n, QStringLiteral("docs/%1/d%2.pdf").arg((n - 1) / 100).arg(n - 1),
             QStringLiteral("Documento %1").arg(n)},
            db::dbFailOnError);
        MainDb::DbAppoggio.Execute(QStringLiteral("INSERT INTO EXPORT (coddocumento) VALUES (?)"),
                                   {n}, db::dbFailOnError);
    }
    t.commit();
    return true;
}

void Iso2000(benchmark::State &state)
{
    const QString dest = banco::percorso(QStringLiteral("dest"));
    for (auto _ : state) {
        state.PauseTiming();
        // An image left by an earlier run would upset the count of .iso files below, as both
        // variants write to this folder.
        QDir(dest).removeRecursively();
        QDir().mkpath(dest);
        if (state.range(0) == 0 && !nuovoArchivio()) {
            state.SkipWithError("the archive does not open");
            break;
        }
        Master::Passa risposte;
        risposte.destinazione = dest;
        risposte.modo = 1;
        risposte.uscita = Master::Uscita::Immagini;
        risposte.dimensioneVolume = Master::kVolumeCd;
        // PreparaMasterizzazione is given only the destination, while CreaCataloghiVolumi also
        // takes the answers directly. The file is closed before timing resumes, so its content is
        // flushed by then.
        QFile passa(Master::FileDati(Master::kPassaLog));
        passa.open(QIODevice::WriteOnly);
        passa.write(Master::ScriviPassa(risposte));
        passa.close();
        state.ResumeTiming();
        bool ok = false;
        if (state.range(0) == 0) {
            ok = Praxo::PreparaMasterizzazione(dest) && Praxo::CreaCataloghiVolumi(1, risposte);
        } else {
            QProcess x;
            x.start(QStringLiteral("xorriso"),
                    {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-r"),
                     QStringLiteral("-J"), QStringLiteral("-joliet-long"), QStringLiteral("-V"),
                     QStringLiteral("VMBANCO"), QStringLiteral("-o"),
                     dest + QStringLiteral("/solo.iso"), unita()});
            // The -1 lifts QProcess's default limit of 30 seconds. If xorriso cannot start, the
            // wait returns false and the run is reported as failed.
            ok = x.waitForFinished(-1) && x.exitCode() == 0;
        }
        state.PauseTiming();
        const QStringList immagini = QDir(dest).entryList({QStringLiteral("*.iso")}, QDir::Files);
        if (!ok || immagini.size() != 1) {
            state.SkipWithError("no image was written");
            break;
        }
        state.counters["MB"] =
            double(QFileInfo(dest + QLatin1Char('/') + immagini.first()).size()) / (1024 * 1024);
        // Only the full run opened an archive; it is closed off the clock, before another
        // iteration would build a new one.
        if (state.range(0) == 0)
            MainDb::ChiudiDatabase();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kDocumenti);
}
// Wall-clock time is needed because xorriso works in a separate process, whose CPU time the
// benchmark's own CPU clock does not count.
BENCHMARK(Iso2000)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return banco::esegui(argc, argv, [] {
        creaFile();
        const QList<velmora::system::Volume> volumi = {
            {unita(), unita(), QString(), QStringLiteral("VOL"), QStringLiteral("ext4"),
             QStringLiteral("/dev/banco"), velmora::system::DriveFixed}};
        // The list is captured by value because the provider outlives this setup function.
        velmora::system::setVolumeProvider([volumi] { return volumi; });
        StradeProgramma::Installa();
        return true;
    });
}
