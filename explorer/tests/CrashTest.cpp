// A batch of 500 files and moves of 200 documents, killed with SIGKILL at random moments in a
// child process (a fork of the test), over and over: after each kill the archive opens, its
// integrity holds, no keyword link or path row names a missing document, every committed document
// keeps the keyword links of its title and file name, every document's file exists, and no code
// (document or word) was handed out twice.
#include "database/tests/ArchivioFixture.h"
#include "database/tests/Uccisioni.h"

#include "explorer/Archiviazione.h"
#include "explorer/Spostamento.h"
#include "platform/db/TextCompare.h"
#include "platform/system/Volumes.h"
#include "protocol/ModDatiAgg.h"

#include <QElapsedTimer>
#include <QMap>
#include <QRandomGenerator>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace archivio_test;
using namespace explorer;

namespace
{

constexpr int kFile = 500;
constexpr int kSpostati = 200;
constexpr int kUccisioni = 100;
// Kills at random moments that have found no document committed yet (a slow machine, a sanitizer
// build): after these the child is killed only once the archive holds one.
constexpr int kUccisioniPrimaDelDocumento = 10;

void impostaVolume(const QString &radice)
{
    velmora::system::Volume v;
    v.mountPoint = v.unit = radice;
    v.label = QStringLiteral("VOLK");
    v.driveType = velmora::system::DriveFixed;
    velmora::system::setVolumeProvider([v] { return QList<velmora::system::Volume>{v}; });
}

// The child's work: opens the archive, writes a byte to `pronto`, then the batch and moves back
// and forth until it is killed.
void lavora(const QString &dir, int pronto)
{
    if (!MainDb::ApriDatabase())
        ::_exit(1);
    ModDatiAgg::TipoNumerazione = 3;
    for (int i = 0; i < 4; ++i)
        script().answerMsgBox(ui::vbNo);
    if (::write(pronto, "1", 1) != 1)
        ::_exit(1);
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
        if (codici.isEmpty())
            return;
        Sposta(codici,
               giro % 2 ? DestinazioneDaChiavi("CF7", "Fatture")
                        : DestinazioneDaChiavi("S12", "Marzo", "CF8", "Lettere"),
               [](const QString &) { return 1; });
    }
}

class Crash : public Archivio
{
};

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
    qint64 tApertura = 0, tControllo = 0;
    // However long the kills take: the test's own time limit bounds the run.
    while (uccisioni < kUccisioni) {
        // The child is a fork of this process: it opens the archive, says so through a pipe,
        // and works until it is killed.
        QElapsedTimer fase;
        fase.start();
        const pid_t figlio = avviaFiglio([this](int pronto) { lavora(home, pronto); });
        ASSERT_GT(figlio, 0) << "the child did not open the archive";
        tApertura += fase.restart();
        // Killed at a random moment of its work; while no kill has yet found a document
        // committed, after the first ones the moment falls once the archive holds one, so the
        // run also kills children that have committed some.
        if (documentiMax == 0 && uccisioni >= kUccisioniPrimaDelDocumento &&
            !attendiUnDocumento(archivio, figlio)) {
            uccidi(figlio);
            FAIL() << "the child ended before it committed a document";
        }
        QThread::msleep(QRandomGenerator::global()->bounded(2, 250));
        uccidi(figlio);
        ++uccisioni;
        fase.restart();

        // The archive opens through the program's own opening (every fifth kill, so the run
        // stays short; in between the engine's own opening settles what the kill left).
        if (uccisioni % 5 == 0) {
            ASSERT_TRUE(MainDb::ApriDatabase()) << "after kill " << uccisioni;
            MainDb::ChiudiDatabase();
        }

        sqlite3 *db = apriDiretto(archivio);
        ASSERT_NE(db, nullptr);
        EXPECT_EQ(difetti(db), QStringList()) << "after kill " << uccisioni;
        EXPECT_EQ(paroleMancanti(db), QStringList()) << "after kill " << uccisioni;
        sqlite3_stmt *s = nullptr;
        // A code keeps its file.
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
        tControllo += fase.elapsed();
        if (HasFailure())
            break;
    }
    EXPECT_GT(documentiMax, 0);
    std::printf("%d kills in %lld ms (child's opening %lld ms, checks %lld ms), %lld documents\n",
                uccisioni, qint64(tempo.elapsed()), tApertura, tControllo, documentiMax);
}

} // namespace
