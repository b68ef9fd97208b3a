/*
 * Hosts a benchmark run: esegui creates a temporary root, sets up the environment and the
 * application, then calls the preparation, the benchmarks and the cleanup in turn. The other
 * functions build test archives, a simulated volume and input files, usually from that preparation
 * step. Archive paths hang from the shared root pointer, so they can be asked for only while
 * esegui is running.
 */
#include "bench/support/Banco.h"

#include "common/MainApi.h"
#include "database/CartellaPrivata.h"
#include "database/MainDb.h"
#include "explorer/Archiviazione.h"
#include "platform/system/Volumes.h"
#include "protocol/ModDatiAgg.h"
#include "shell/Generiche.h"
#include "shell/StradeProgramma.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace banco
{

namespace
{
// Points at a local of esegui and is null outside it; percorso dereferences it without a check.
QTemporaryDir *gRadice = nullptr;
}

QString percorso(const QString &nome)
{
    return nome.isEmpty() ? gRadice->path() : gRadice->filePath(nome);
}

QString nuovoArchivio(const QString &nome)
{
    const QString dati = percorso(nome);
    // QFile::copy does not overwrite, so files left from an earlier archive of this name would
    // stay in place of the fresh templates.
    QDir(dati).removeRecursively();
    QDir().mkpath(dati);
    const QString program = qEnvironmentVariable("VELMORA_PROGRAM_DIR");
    const struct {
        const char *modello, *nome;
    } files[] = {{"vuoto32.mdb", "velmora32.mdb"},
                 {"svuoto.mdb", "Service.mdb"},
                 {"Thumb32.mdb", "thumb32.mdb"}};
    for (const auto &f : files) {
        const QString target = dati + QLatin1Char('/') + QLatin1String(f.nome);
        QFile::copy(program + QLatin1Char('/') + QLatin1String(f.modello), target);
        // A copy takes over the permissions of its template, which may be read-only in the program
        // folder.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
    MainDb::CartellaDati = dati;
    MainDb::CartellaAppo = percorso(QStringLiteral("appo"));
    return dati;
}

void volumeFisso(const QString &cartella, const QString &etichetta)
{
    QDir().mkpath(cartella);
    velmora::system::Volume v;
    // canonicalFilePath gives an empty string for a path that does not exist, hence the mkpath
    // first.
    v.mountPoint = v.unit = QFileInfo(cartella).canonicalFilePath();
    v.label = etichetta;
    v.driveType = velmora::system::DriveFixed;
    velmora::system::setVolumeProvider([v] { return QList<velmora::system::Volume>{v}; });
}

bool archivioPerLotti(const QString &cartella, const QString &etichetta, const QStringList &tipi)
{
    nuovoArchivio(QStringLiteral("archivio"));
    if (!MainDb::ApriDatabase())
        return false;
    ModDatiAgg::TipoNumerazione = 3;
    QString descr = QStringLiteral("disco");
    MainDb::SpazioLavoro.BeginTrans();
    MainDb::NuovoVolume(QFileInfo(cartella).canonicalFilePath(), etichetta, descr,
                        QStringLiteral("FI"), QStringLiteral("A"), 0);
    MainDb::NuovoAutore(explorer::NomeUtente());
    for (const QString &t : tipi)
        MainDb::NuovoTipoDocumento(t);
    MainDb::DbArchivio.Execute(QStringLiteral("INSERT INTO Tnomi (cdprop, tipo, descrizione) "
                                              "VALUES ('7', 'F', 'Pratiche')"));
    MainDb::SpazioLavoro.CommitTrans();
    return true;
}

QStringList verbali(const QString &cartella, int quanti, int sottoCartelle)
{
    QStringList out;
    for (int i = 0; i < quanti; ++i) {
        const QString dove = sottoCartelle > 0
                                 ? cartella + QLatin1Char('/') + QString::number(i % sottoCartelle)
                                 : cartella;
        // The first indices visit each subfolder once: with 3 subfolders, 0, 1 and 2 create them
        // and 3 goes back to "0". Without subfolders the maximum is 1, so only index 0 creates the
        // folder.
        if (i < std::max(sottoCartelle, 1))
            QDir().mkpath(dove);
        const QString f = dove + QStringLiteral("/verbale_%1.txt").arg(i);
        QFile file(f);
        if (file.open(QIODevice::WriteOnly))
            file.write("verbale di prova\n");
        out << f;
    }
    return out;
}

int esegui(int argc, char **argv, const std::function<bool()> &prima,
           const std::function<void()> &dopo)
{
    // Qt reads the platform while QApplication is constructed, so it has to be set before that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir radice;
    gRadice = &radice;
    qputenv("VELMORA_DATA_HOME", radice.filePath(QStringLiteral("data")).toUtf8());
    qputenv("VELMORA_CONFIG_HOME", radice.filePath(QStringLiteral("config")).toUtf8());
    QApplication app(argc, argv);
    SenzaDialoghi senzaDialoghi;
    ui::setInteraction(&senzaDialoghi);
    // applicationDirPath needs the application object, so this default cannot move up to the other
    // variables.
    if (qEnvironmentVariableIsEmpty("VELMORA_PROGRAM_DIR"))
        qputenv("VELMORA_PROGRAM_DIR", QCoreApplication::applicationDirPath().toUtf8());
    // As the program's start-up does: the roads first, then the settings.
    StradeProgramma::Installa();
    Generiche::CaricaImpostazioni();
    MainApi::BaseLingua = 0;

    int esito = 0;
    // A failed preparation skips only the benchmarks; `dopo` and the closing steps below still
    // run.
    if (prima && !prima()) {
        std::fprintf(stderr, "the benchmarks could not be prepared\n");
        esito = 1;
    } else {
        // Initialize removes the flags it knows from argv, so whatever remains is reported as an
        // error and nothing is measured.
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            esito = 1;
        else
            benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    if (dopo)
        dopo();
    MainDb::ChiudiDatabase();
    MainDb::RimuoviCartellaPrivata();
    gRadice = nullptr;
    return esito;
}

} // namespace banco
