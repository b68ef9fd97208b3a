// Files archived one by one through the archiving window's checks and transaction, with every file
// compressed after its commit, killed with SIGKILL at random moments in a child process (a fork
// of the test), over and over: after each kill the archive is whole, every document's file
// exists, every compressed file belongs to a committed document, and no code was given twice.
#include "intake/tests/IntakeFixture.h"

#include "database/tests/Uccisioni.h"

#include "platform/crypt/Velmora32.h"

#include <QElapsedTimer>
#include <QMap>
#include <QRandomGenerator>
#include <QThread>

using namespace intake_test;

namespace
{

constexpr int kFilePerGiro = 30;
constexpr int kUccisioni = 100;
// Kills at random moments that have found no document committed yet (a slow machine, a sanitizer
// build): after these the child is killed only once the archive holds one.
constexpr int kUccisioniPrimaDelDocumento = 10;

class CrashIntake : public FixtureIntake
{
};

// The child's work: opens the archive, says so through `pronto`, then archives the round's files
// one by one as the archiving window does, each compressed after its commit.
void lavora(const QStringList &files, int pronto)
{
    if (!MainDb::ApriDatabase())
        ::_exit(1);
    MainDb::ModoCompressione = QStringLiteral("3");
    MainDb::ModoCrittografia = QStringLiteral("1");
    if (::write(pronto, "1", 1) != 1)
        ::_exit(1);
    intake::StatoIntake stato;
    for (const QString &f : files) {
        intake::DatiIntake d;
        d.Percorso = f;
        d.Titolo = QFileInfo(f).baseName();
        d.Commento = QStringLiteral("giro di prova");
        if (intake::Controlla(d, stato, false))
            intake::Acquisisci(d, stato, 0);
    }
}

TEST_F(CrashIntake, LArchiviazioneUccisaACasoNonLasciaNullaAMeta)
{
    const QString vol = home + QStringLiteral("/UNITA");
    ASSERT_GT(registraUnita(), 0);
    MainDb::ChiudiDatabase();
    const QString archivio = dati + QStringLiteral("/velmora32.mdb");
    QMap<qint64, QString> visti;
    int uccisioni = 0;
    qint64 documentiMax = 0;
    QElapsedTimer tempo;
    tempo.start();
    // However long the kills take: the test's own time limit bounds the run.
    while (uccisioni < kUccisioni) {
        QStringList files;
        for (int i = 0; i < kFilePerGiro; ++i)
            files << pieno(QStringLiteral("g%1/f%2.txt").arg(uccisioni).arg(i),
                           QByteArray(2000, char('a' + i % 26)));
        const pid_t figlio = avviaFiglio([&files](int pronto) { lavora(files, pronto); });
        ASSERT_GT(figlio, 0) << "the child did not open the archive";
        // Killed at a random moment of its work; while no kill has yet found a document
        // committed, after the first ones the moment falls once the archive holds one.
        if (documentiMax == 0 && uccisioni >= kUccisioniPrimaDelDocumento &&
            !attendiUnDocumento(archivio, figlio)) {
            uccidi(figlio);
            FAIL() << "the child ended before it committed a document";
        }
        QThread::msleep(QRandomGenerator::global()->bounded(1, 120));
        uccidi(figlio);
        ++uccisioni;

        if (uccisioni % 10 == 0) {
            ASSERT_TRUE(MainDb::ApriDatabase()) << "after kill " << uccisioni;
            MainDb::ChiudiDatabase();
        }
        sqlite3 *db = apriDiretto(archivio);
        ASSERT_NE(db, nullptr);
        EXPECT_EQ(difetti(db), QStringList()) << "after kill " << uccisioni;
        sqlite3_stmt *s = nullptr;
        QSet<QString> registrati;
        ASSERT_EQ(
            sqlite3_prepare_v2(db, "SELECT coddocumento, path FROM Tdocumenti", -1, &s, nullptr),
            SQLITE_OK);
        while (sqlite3_step(s) == SQLITE_ROW) {
            const qint64 cod = sqlite3_column_int64(s, 0);
            const QString path =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 1)));
            registrati.insert(path);
            EXPECT_TRUE(QFileInfo(vol + QLatin1Char('/') + path).isFile())
                << "a document without its file: " << path.toStdString();
            const auto v = visti.constFind(cod);
            if (v != visti.constEnd())
                EXPECT_EQ(*v, path) << "code " << cod << " handed out twice";
            else
                visti.insert(cod, path);
        }
        sqlite3_finalize(s);
        documentiMax = std::max<qint64>(documentiMax, registrati.size());
        sqlite3_close(db);
        // A compressed file belongs to a committed document.
        for (const QString &f : std::as_const(files)) {
            const QString relativo = f.mid(vol.size() + 1);
            if (Velmora32::IsZipped(f) == 1) {
                EXPECT_TRUE(registrati.contains(relativo))
                    << "compressed without its document: " << relativo.toStdString();
            }
        }
        if (HasFailure())
            break;
    }
    EXPECT_GT(documentiMax, 0);
    std::printf("%d kills in %lld ms, %lld documents\n", uccisioni, qint64(tempo.elapsed()),
                documentiMax);
}

} // namespace
