// A batch of 500 files and moves of 200 documents, killed with SIGKILL at random moments in a
// child process, over and over: after each kill the archive opens, its integrity holds, no
// keyword link or path row names a missing document, every document's file exists, and no code
// was handed out twice.
#include "database/tests/ArchivioFixture.h"

#include "explorer/Archiviazione.h"
#include "explorer/Spostamento.h"
#include "platform/system/Volumes.h"
#include "protocol/ModDatiAgg.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <sqlite3.h>

#include <csignal>
#include <cstdio>

using namespace archivio_test;
using namespace explorer;

namespace
{

constexpr int kFile = 500;
constexpr int kSpostati = 200;

void impostaVolume(const QString &radice)
{
    velmora::system::Volume v;
    v.mountPoint = v.unit = radice;
    v.label = QStringLiteral("VOLK");
    v.driveType = velmora::system::DriveFixed;
    velmora::system::setVolumeProvider([v] { return QList<velmora::system::Volume>{v}; });
}

// The child's work: the batch, then moves back and forth until it is killed.
TEST(CrashFiglio, Lavora)
{
    const QString dir = qEnvironmentVariable("VELMORA_CRASH_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "run by the crash test only";
    Generiche::CaricaOpzioni();
    MainApi::BaseLingua = 0;
    MainDb::CartellaDati = dir + QStringLiteral("/archivio");
    MainDb::CartellaAppo = dir + QStringLiteral("/appo");
    impostaVolume(dir + QStringLiteral("/vol"));
    ASSERT_TRUE(MainDb::ApriDatabase());
    ModDatiAgg::TipoNumerazione = 3;
    for (int i = 0; i < 4; ++i)
        script().answerMsgBox(ui::vbNo);
    std::fputs("PRONTO\n", stdout);
    std::fflush(stdout);
    QStringList files;
    for (int i = 0; i < kFile; ++i)
        files << dir + QStringLiteral("/vol/f%1.txt").arg(i, 3, 10, QLatin1Char('0'));
    OpzioniLotto opzioni;
    opzioni.dimensioneGruppo = 50;
    InserimentoDoc(files, DestinazioneDaChiavi("CF7", "Fatture"), {}, opzioni);
    for (int giro = 0;; ++giro) {
        db::Recordset rs = MainDb::DbArchivio.OpenRecordset(
            QStringLiteral("SELECT coddocumento FROM Tdocumenti ORDER BY coddocumento"),
            db::dbOpenSnapshot);
        QList<std::int32_t> codici;
        for (; !rs.EOF_() && codici.size() < kSpostati; rs.MoveNext())
            codici << rs.value(0).toInt();
        rs.Close();
        Sposta(codici,
               giro % 2 ? DestinazioneDaChiavi("CF7", "Fatture")
                        : DestinazioneDaChiavi("S12", "Marzo", "CF8", "Lettere"),
               [](const QString &) { return 1; });
        if (codici.isEmpty())
            break;
    }
}

class Crash : public Archivio
{
};

// The first value of a query on a plain connection.
qint64 uno(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *s = nullptr;
    qint64 v = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        v = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return v;
}

TEST_F(Crash, UnLottoEUnoSpostamentoUccisiACasoLascianoLArchivioIntegro)
{
    const QString vol = home + QStringLiteral("/vol");
    QDir().mkpath(vol);
    for (int i = 0; i < kFile; ++i)
        file(QStringLiteral("vol/f%1.txt").arg(i, 3, 10, QLatin1Char('0')),
             QByteArray("documento ") + QByteArray::number(i));
    impostaVolume(vol);
    apri();
    {
        QString descr = QStringLiteral("Disco");
        MainDb::SpazioLavoro.BeginTrans();
        ASSERT_GT(MainDb::NuovoVolume(vol, QStringLiteral("VOLK"), descr, QStringLiteral("FI"),
                                      QStringLiteral("A"), 0),
                  0);
        ASSERT_GT(MainDb::NuovoAutore(NomeUtente()), 0);
        MainDb::DbArchivio.Execute(QStringLiteral("INSERT INTO Tnomi (cdprop, tipo, descrizione) "
                                                  "VALUES ('7', 'F', 'Fatture'), ('8', 'F', "
                                                  "'Lettere')"));
        MainDb::DbArchivio.Execute(QStringLiteral(
            "INSERT INTO TSottoCartella (tipo, cartella, descrizione, scartella) VALUES ('F', "
            "'8', 'Marzo', 12)"));
        MainDb::SpazioLavoro.CommitTrans();
    }
    MainDb::ChiudiDatabase();

    const QString archivio = dati + QStringLiteral("/velmora32.mdb");
    QMap<qint64, QString> visti; // code -> file, across kills
    int uccisioni = 0;
    qint64 documentiMax = 0;
    QElapsedTimer tempo;
    tempo.start();
    while (uccisioni < 100 && tempo.elapsed() < 55000) {
        QProcess figlio;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMORA_CRASH_DIR"), home);
        figlio.setProcessEnvironment(env);
        figlio.setProcessChannelMode(QProcess::SeparateChannels);
        figlio.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=CrashFiglio.Lavora")});
        ASSERT_TRUE(figlio.waitForStarted());
        QByteArray uscita;
        while (!uscita.contains("PRONTO") && figlio.state() == QProcess::Running) {
            figlio.waitForReadyRead(50);
            uscita += figlio.readAllStandardOutput();
        }
        ASSERT_TRUE(uscita.contains("PRONTO"))
            << uscita.constData() << figlio.readAllStandardError().constData();
        QThread::msleep(QRandomGenerator::global()->bounded(5, 400));
        ::kill(pid_t(figlio.processId()), SIGKILL);
        figlio.waitForFinished();
        ++uccisioni;

        // The archive opens through the program's own opening (it settles what the kill left).
        ASSERT_TRUE(MainDb::ApriDatabase()) << "after kill " << uccisioni;
        MainDb::ChiudiDatabase();

        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(archivio).constData(), &db,
                                  SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        sqlite3_stmt *s = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)), "ok");
        sqlite3_finalize(s);
        EXPECT_EQ(uno(db, "SELECT COUNT(*) FROM Tcollegamenti c WHERE NOT EXISTS (SELECT 1 FROM "
                          "Tdocumenti d WHERE d.coddocumento = c.coddocumento)"),
                  0)
            << "keyword links of missing documents after kill " << uccisioni;
        EXPECT_EQ(uno(db, "SELECT COUNT(*) FROM TPathDocumenti p WHERE NOT EXISTS (SELECT 1 FROM "
                          "Tdocumenti d WHERE d.coddocumento = p.coddocumento)"),
                  0)
            << "path rows of missing documents after kill " << uccisioni;
        EXPECT_EQ(uno(db, "SELECT COUNT(*) FROM Tdocumenti d WHERE NOT EXISTS (SELECT 1 FROM "
                          "TPathDocumenti p WHERE p.coddocumento = d.coddocumento)"),
                  0);
        // The counter is past every code given; a code keeps its file.
        const qint64 massimo = uno(db, "SELECT COALESCE(MAX(coddocumento), 0) FROM Tdocumenti");
        EXPECT_GE(uno(db, "SELECT progressivo FROM tprogressivi WHERE UPPER(tipo) = 'D'"), massimo);
        ASSERT_EQ(
            sqlite3_prepare_v2(db, "SELECT coddocumento, path FROM Tdocumenti", -1, &s, nullptr),
            SQLITE_OK);
        qint64 righe = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            ++righe;
            const qint64 cod = sqlite3_column_int64(s, 0);
            const QString path =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 1)));
            EXPECT_TRUE(QFileInfo(vol + QLatin1Char('/') + path).isFile()) << path.toStdString();
            const auto v = visti.constFind(cod);
            if (v != visti.constEnd())
                EXPECT_EQ(*v, path) << "code " << cod << " handed out twice";
            else
                visti.insert(cod, path);
        }
        sqlite3_finalize(s);
        EXPECT_EQ(uno(db, "SELECT COUNT(DISTINCT path) FROM Tdocumenti"), righe);
        documentiMax = std::max(documentiMax, righe);
        sqlite3_close(db);
        if (HasFailure())
            break;
    }
    EXPECT_GE(uccisioni, 100);
    EXPECT_GT(documentiMax, 0);
    std::printf("%d kills in %lld ms, %lld documents\n", uccisioni, qint64(tempo.elapsed()),
                documentiMax);
}

} // namespace
