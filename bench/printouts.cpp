// The archived printouts, on archives made from the program folder's templates:
//   Importa10k/0    importing a print-archive data file of 10,000 printouts (100 folders of 100)
//   Importa10k/1    inserting the same 10,000 documents with the same keywords directly
//                   (MainDb::InserisciDocumento and MainDb::IndicizzaTesto, one transaction each)
//   ApriTesto50MB/0 opening a 50 MB print file in the text viewer until its first page is painted
//   ApriTesto50MB/1 reading and decoding the same file into a string
#include "access/MainApi.h"
#include "bench/support/Banco.h"
#include "common/MainApi.h"
#include "database/MainDb.h"
#include "platform/fulltext/TextExtractor.h"
#include "platform/ui/Forms.h"
#include "printouts/MainApi2.h"
#include "printouts/VistaTesto.h"
#include "printouts/frmBigFoot.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

namespace
{

// Record and document numbers run from 0 to 9999, so n / 100 gives the 100 folders 0 to 99 with
// 100 printouts in each.
constexpr int kStampe = 10000;

bool nuovoArchivio()
{
    banco::nuovoArchivio(QStringLiteral("archivio"));
    return MainDb::ApriDatabase();
}

// A record of 550 characters; `n` picks its folder, title, author and print file.
QByteArray record(int n)
{
    // Bytes that no field below overwrites stay blank.
    QByteArray b(550, ' ');
    // `da` counts from 1, as in a record layout. Each value replaces as many blanks as it is long,
    // so the record stays at 550 bytes: for n = 9999 the title takes bytes 30 to 47 counted from
    // 0.
    const auto metti = [&](int da, const QByteArray &v) { b.replace(da - 1, v.size(), v); };
    metti(1, "B1998");
    metti(6, "0001");
    metti(31, "Stampa numero " + QByteArray::number(n));
    // Authors repeat every 50 records while folders change every 100: n = 1234 gives AUT34, folder
    // C12 and file stampe/12/s1234.txt.
    metti(211, "AUT" + QByteArray::number(n % 50));
    metti(221, "05/03/1998");
    metti(239, "C" + QByteArray::number(n / 100));
    metti(255, "CLIENTE " + QByteArray::number(n / 100));
    metti(327, "stampe/" + QByteArray::number(n / 100) + "/s" + QByteArray::number(n) + ".txt");
    // This index counts from 0, unlike those given to metti, so the mark is at position 548.
    b[547] = 'X';
    return b;
}

QString datiStampe()
{
    const QString percorso = banco::percorso(QStringLiteral("USR/dati01"));
    QDir().mkpath(banco::percorso(QStringLiteral("USR")));
    QFile f(percorso);
    f.open(QIODevice::WriteOnly);
    // Records follow each other with no separator, so a reader can find them only by their fixed
    // length; the file is 5,500,000 bytes long.
    for (int n = 0; n < kStampe; ++n)
        f.write(record(n));
    return percorso;
}

// The documents of the data file, inserted as the import writes them.
bool inserisci()
{
    QString descr = QStringLiteral("stampe");
    const std::int32_t unita = MainDb::NuovoVolume(banco::percorso(), QStringLiteral(" "), descr,
                                                   QString(), QStringLiteral("T"), 0);
    MainDb::DbArchivio.Execute(QStringLiteral("INSERT INTO Ttipodoc (descrizione, tipodocumento, "
                                              "applicazione, shdescrizione) VALUES "
                                              "('LIBRO GIORNALE', 1, 'PRAXO', 'GIORNALE')"));
    for (int n = 0; n < kStampe; ++n) {
        const QString cartella = QStringLiteral("/USR/stampe/%1/").arg(n / 100);
        QString nome = QStringLiteral("s%1.txt").arg(n);
        const QString titolo = QStringLiteral("Stampa numero %1").arg(n);
        // One transaction covers the path, the document and its keywords, so a failure leaves no
        // half-written document. Documents committed earlier stay.
        MainDb::SpazioLavoro.BeginTrans();
        std::int32_t cdpercorso = MainDb::CodicePercorso(cartella);
        const std::int32_t cod = MainDb::InserisciDocumento(
            QStringLiteral("C%1").arg(n / 100), QStringLiteral("M"), n / 100 + 1, cartella + nome,
            1, n % 50 + 1, titolo, QDate(1998, 12, 31), QDate(1998, 3, 5), unita,
            QStringLiteral("PRAXO"), cdpercorso, nome);
        // The && chain stops at the first failure: a zero code is never indexed, and the second
        // text is indexed only after the title was.
        const bool ok =
            cod != 0 && MainDb::IndicizzaTesto(cod, titolo, QStringLiteral("T"), false, false) &&
            MainDb::IndicizzaTesto(
                cod, QStringLiteral("CLIENTE %1 AUT%2 LIBRO GIORNALE").arg(n / 100).arg(n % 50),
                QStringLiteral("T"), false, false);
        if (!ok) {
            MainDb::SpazioLavoro.Rollback();
            return false;
        }
        MainDb::SpazioLavoro.CommitTrans();
    }
    return true;
}

// Argument 0 times the import and 1 the direct insertion. Both start from a new archive at each
// iteration, made with the timer paused.
void Importa10k(benchmark::State &state)
{
    const QString percorso = datiStampe();
    for (auto _ : state) {
        state.PauseTiming();
        if (!nuovoArchivio()) {
            state.SkipWithError("the archive does not open");
            return;
        }
        MainApi::UnitaCorrente = banco::percorso();
        MainApi::EtichettaVolume = QStringLiteral(" ");
        MainApi::DescrizioneVolume = QStringLiteral("stampe");
        MainApi::TipoUnitaEsaminata.clear();
        MainApi::PercorsoRelativo = QStringLiteral("/USR/dati01");
        state.ResumeTiming();
        const bool ok = state.range(0) == 0 ? MainApi2::ImportaStampe(percorso) : inserisci();
        state.PauseTiming();
        // The rows are counted while the archive is still open, because a successful return alone
        // does not prove that all 10,000 documents were written.
        const int documenti = MainDb::DbArchivio
                                  .OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti"),
                                                 QVariantList(), db::dbOpenSnapshot)
                                  .value(0)
                                  .toInt();
        MainDb::ChiudiDatabase();
        if (!ok || documenti != kStampe) {
            state.SkipWithError("not every printout was written");
            return;
        }
        // The benchmark loop stops the timer itself when it ends, so the timer must be running
        // again by then.
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kStampe);
}
// A single iteration is fixed, and the wall clock is used, so time spent waiting for the disk
// counts too.
BENCHMARK(Importa10k)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void ApriTesto50MB(benchmark::State &state)
{
    const QString percorso = banco::percorso(QStringLiteral("grande.txt"));
    // The file is made once, outside the timed loop, and reused by the other variant.
    if (!QFile::exists(percorso)) {
        QFile f(percorso);
        f.open(QIODevice::WriteOnly);
        const QByteArray riga = QByteArray(118, 'x') + "\r\n";
        // Each line is 120 bytes and every 66th starts with a form feed, which gives about 6,600
        // pages. Writing stops at the first line that reaches 52,428,800 bytes.
        for (int i = 0; f.size() < 50 * 1024 * 1024; ++i)
            f.write((i % 66 == 65 ? "\f" : "") + riga);
    }
    for (auto _ : state) {
        if (state.range(0) == 0) {
            auto *v = ui::Forms::create<frmBigFoot>();
            v->File = percorso;
            v->OpenFile();
            v->Show();
            // repaint() paints before it returns, whereas update() would only queue the painting
            // and leave it out of the measured time.
            v->TxtFile->viewport()->repaint();
            benchmark::DoNotOptimize(v->TxtFile->righe());
            state.PauseTiming();
            ui::Forms::unload(v);
            // No event loop runs between iterations, so deferred deletions are carried out here,
            // untimed; otherwise closed windows could pile up in memory.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            state.ResumeTiming();
        } else {
            QFile f(percorso);
            f.open(QIODevice::ReadOnly);
            // Opening and reading the file are timed along with the decoding, as the viewer's side
            // also starts from the path.
            QString testo = velmora::fulltext::decodePlainText(f.readAll());
            benchmark::DoNotOptimize(testo.size());
        }
    }
}
BENCHMARK(ApriTesto50MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return banco::esegui(argc, argv);
}
