// The program killed at random moments: a worker process inserts documents with keywords,
// comments, thumbnails and export rows, deletes documents with their files and takes codes, each
// in a unit of work over several files, and is killed with SIGKILL again and again. After every
// kill the archive is checked once as it is and once with the temporary folder emptied (as a
// reboot leaves it): the archive opens through the program's own opening, every document's file
// exists, every row of a document's belongs to a document, every counter lies above the codes it
// gave, and nothing of the dead program is left. On a folder archive every file passes SQLite's
// integrity check too, and no journal of the dead program is left; on a server archive the units
// of work span the server's schemas and the files in the archive's folder alike.
#include "database/tests/ArchivioSuServer.h"

#include "database/Riprova.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <sys/wait.h>
#include <unistd.h>

using namespace archivio_test;

namespace
{

constexpr int kUccisioni = 100;
// On a server each opening of the worker costs more, and what a kill can leave half done is the
// services' own (the server undoes a dead session's transaction whole): fewer kills cover it.
constexpr int kUccisioniServer = 20;
// Kills at random moments that leave the archive without some of the work (a slow machine, a
// sanitizer build): after these, the worker is killed only once it has said it committed what is
// missing.
constexpr int kUccisioniPrimaDelLavoro = 10;

// What the worker says on its pipe after each unit of work it committed.
constexpr char kDocumento = 'D';
constexpr char kEliminazione = 'X';
constexpr char kAutore = 'A';

// The worker's own unit root: its documents' files lie under it.
QString radiceDocumenti(const QString &home)
{
    return home + QStringLiteral("/docs");
}

// Copies a folder tree (hidden files too), keeping file times out of it.
bool copiaAlbero(const QString &da, const QString &a)
{
    QDir().mkpath(a);
    QDirIterator it(da, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        const QString rel = QDir(da).relativeFilePath(p);
        const QFileInfo fi(p);
        if (fi.isDir()) {
            QDir().mkpath(a + QLatin1Char('/') + rel);
        } else if (!QFile::copy(p, a + QLatin1Char('/') + rel)) {
            return false;
        }
    }
    return true;
}

// SQLite's integrity check of one file, read on a connection of its own.
QString integrita(const QString &file)
{
    sqlite3 *d = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &d, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(d);
        return QStringLiteral("cannot open");
    }
    db::detail::registerTextFunctions(d);
    QString esito;
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(d, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK) {
        while (sqlite3_step(s) == SQLITE_ROW)
            esito += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    } else {
        esito = QString::fromUtf8(sqlite3_errmsg(d));
    }
    sqlite3_finalize(s);
    sqlite3_close(d);
    return esito;
}

} // namespace

namespace
{

// The worker, in a process of its own forked from the test with nothing open: opens the archive
// through the program's own opening, says so on `pronto`, and works until it is killed, saying on
// `pronto` each unit of work it committed (never waiting for the test to read it).
[[noreturn]] void lavora(const QString &home, int giro, int pronto)
{
    Generiche::CaricaOpzioni();
    MainApi::BaseLingua = 0;
    db::DBEngine::setBusyTimeout(2000);
    MainDb::CartellaDati = home + QStringLiteral("/archivio");
    MainDb::CartellaAppo = home + QStringLiteral("/appo");
    if (!MainDb::ApriDatabase())
        std::_Exit(2);
    const QString radice = radiceDocumenti(home);

    // The unit root, registered once.
    std::int32_t unita =
        Archivio::valore(MainDb::DbArchivio, QStringLiteral("SELECT MIN(cdunita) FROM Tdevice"))
            .toInt();
    if (unita == 0) {
        QString descr = QStringLiteral("Documenti");
        unita = MainDb::NuovoVolume(radice, QStringLiteral(" "), descr, QStringLiteral("FI"),
                                    QStringLiteral("A"), 0);
    }
    if (unita == 0)
        std::_Exit(3);
    const char si = 1;
    if (::write(pronto, &si, 1) != 1)
        std::_Exit(4);
    ::fcntl(pronto, F_SETFL, ::fcntl(pronto, F_GETFL) | O_NONBLOCK);
    auto fatto = [pronto](char cosa) {
        [[maybe_unused]] const ssize_t n = ::write(pronto, &cosa, 1);
    };

    QRandomGenerator caso(quint32(giro) * 7919u + 1);
    for (int n = 0;; ++n) {
        const int scelta = int(caso.bounded(10));
        if (scelta < 6) {
            // Intake: the file first, then one unit over the archive, thumbnail and export
            // files.
            const QString cartella = QStringLiteral("g%1").arg(giro % 7);
            const QString nome = QStringLiteral("d%1-%2.txt").arg(giro).arg(n);
            const QString relativo = cartella + QLatin1Char('/') + nome;
            QDir().mkpath(radice + QLatin1Char('/') + cartella);
            QFile f(radice + QLatin1Char('/') + relativo);
            if (!f.open(QIODevice::WriteOnly))
                continue;
            f.write("contenuto del documento");
            f.close();
            const Generiche::EsitoUnita esito = Generiche::RiprovaSeBloccato([&] {
                std::int32_t cdpercorso = MainDb::CodicePercorso(cartella + QLatin1Char('/'));
                QString nomeFile = nome;
                const std::int32_t cod = MainDb::InserisciDocumento(
                    QStringLiteral("0"), QStringLiteral("F"), 0, relativo, 0, 0,
                    QStringLiteral("Fattura %1 marzo").arg(n), QDate(2024, 3, 5), QDate(2024, 6, 7),
                    unita, QStringLiteral("ESTER"), cdpercorso, nomeFile);
                if (cod == 0)
                    return false;
                if (!MainDb::IndicizzaTesto(cod, QStringLiteral("commento %1 per la prova").arg(n),
                                            QStringLiteral("C"), false, false) ||
                    !MainDb::IndicizzaTesto(cod, QStringLiteral("Fattura %1 marzo").arg(n),
                                            QStringLiteral("T"), false, false))
                    return false;
                MainDb::DbAppoggio.Execute(
                    QStringLiteral("INSERT INTO Immagini (CODICE, IMMAGINE, DESCRIZIONE) VALUES "
                                   "(?, ?, ?)"),
                    {cod, QByteArray(2048, 'x'), nome}, db::dbFailOnError);
                MainDb::DbAppoggio.Execute(
                    QStringLiteral("INSERT INTO EXPORT (coddocumento) VALUES (?)"), {cod},
                    db::dbFailOnError);
                return true;
            });
            if (esito == Generiche::EsitoUnita::Fatto)
                fatto(kDocumento);
        } else if (scelta < 9) {
            // A deletion with its file.
            const std::int32_t cod =
                Archivio::valore(MainDb::DbArchivio,
                                 QStringLiteral("SELECT coddocumento FROM Tdocumenti ORDER BY "
                                                "random() LIMIT 1"))
                    .toInt();
            if (cod == 0)
                continue;
            bool cancellaFile = true;
            if (MainDb::EliminaDocumento(cod, cancellaFile, false))
                fatto(kEliminazione);
        } else {
            // Codes: an author takes one.
            if (MainDb::NuovoAutore(QStringLiteral("Autore %1 %2").arg(giro).arg(n)) != 0)
                fatto(kAutore);
        }
    }
}

} // namespace

class Uccisioni : public ArchivioSuMotore
{
protected:
    // The work the archive holds, as the last check found it: what the test expects of the kills
    // taken together.
    struct Lavoro {
        int documenti = 0;
        int dati = 0; // the document counter: codes given, deleted documents' too
        int autori = 0;
    } lavoro;

    // What the archive lacks of that work, as the worker's words for it; empty when nothing.
    QByteArray mancante() const
    {
        QByteArray m;
        if (lavoro.documenti == 0)
            m += kDocumento;
        if (lavoro.dati <= lavoro.documenti)
            m += kEliminazione;
        if (lavoro.autori == 0)
            m += kAutore;
        return m;
    }

    // Checks the archive after a kill through the program's own opening; adds what is wrong.
    void controlla(QStringList &guasti)
    {
        // The opening rolls back what the dead program left half done; the files are checked
        // after it.
        if (!MainDb::ApriDatabase()) {
            guasti << QStringLiteral("the archive does not open");
            return;
        }
        for (const char *f : {"velmora32.mdb", "Service.mdb", "thumb32.mdb"}) {
            if (suServer())
                break; // the server keeps its own tables whole
            const QString esito = integrita(dati + QLatin1Char('/') + QLatin1String(f));
            if (esito != QLatin1String("ok"))
                guasti << QStringLiteral("%1: %2").arg(QLatin1String(f), esito);
        }
        // Every document's file exists.
        {
            db::Recordset rs = MainDb::DbArchivio.OpenRecordset(
                QStringLiteral("SELECT d.path, u.unita FROM Tdocumenti d JOIN Tdevice u ON "
                               "u.cdunita = d.cdunita"),
                db::dbOpenSnapshot);
            for (; !rs.EOF_(); rs.MoveNext()) {
                const QString p = rs.value(1).toString().trimmed() + QLatin1Char('/') +
                                  rs.value(0).toString().trimmed();
                if (!QFileInfo::exists(p))
                    guasti << QStringLiteral("missing file %1").arg(p);
            }
        }
        auto nessuna = [&](const QString &cosa, db::Database d, const QString &sql) {
            const int n = valore(d, sql).toInt();
            if (n != 0)
                guasti << QStringLiteral("%1: %2").arg(cosa).arg(n);
        };
        const QString orfani = QStringLiteral(
            "SELECT COUNT(*) FROM %1 WHERE %2 NOT IN (SELECT coddocumento FROM Tdocumenti)");
        nessuna("orphan keywords", MainDb::DbArchivio,
                orfani.arg(QStringLiteral("Tcollegamenti"), QStringLiteral("coddocumento")));
        nessuna("orphan comments", MainDb::DbArchivio,
                orfani.arg(QStringLiteral("Tcommenti"), QStringLiteral("coddocumento")));
        nessuna("orphan paths", MainDb::DbArchivio,
                orfani.arg(QStringLiteral("TPathDocumenti"), QStringLiteral("coddocumento")));
        nessuna("orphan exports", MainDb::DbAppoggio,
                orfani.arg(QStringLiteral("EXPORT"), QStringLiteral("coddocumento")));
        nessuna("orphan thumbnails", MainDb::DbAppoggio,
                orfani.arg(QStringLiteral("Immagini"), QStringLiteral("CODICE")));
        nessuna("documents without their path", MainDb::DbArchivio,
                QStringLiteral("SELECT COUNT(*) FROM Tdocumenti WHERE coddocumento NOT IN "
                               "(SELECT coddocumento FROM TPathDocumenti)"));
        // Every counter lies above the codes it gave.
        const QList<QPair<QString, QString>> contatori = {
            {QStringLiteral("D"), QStringLiteral("SELECT MAX(coddocumento) FROM Tdocumenti")},
            {QStringLiteral("P"), QStringLiteral("SELECT MAX(codParola) FROM Tparole")},
            {QStringLiteral("F"), QStringLiteral("SELECT MAX(cdpercorso) FROM Tpercorsi")},
            {QStringLiteral("A"), QStringLiteral("SELECT MAX(cdautore) FROM TAutori")},
            {QStringLiteral("V"), QStringLiteral("SELECT MAX(cdunita) FROM Tdevice")},
        };
        for (const auto &[lettera, sql] : contatori) {
            const int massimo = valore(MainDb::DbArchivio, sql).toInt();
            const int contatore = valore(MainDb::DbArchivio,
                                         QStringLiteral("SELECT progressivo FROM tprogressivi "
                                                        "WHERE tipo = ?"),
                                         {lettera})
                                      .toInt();
            if (contatore < massimo)
                guasti << QStringLiteral("counter %1 at %2 below %3")
                              .arg(lettera)
                              .arg(contatore)
                              .arg(massimo);
        }
        // Nothing of the dead program is left: no scratch file, super-journal or journal but
        // this program's own, no set-aside file, no deletion note.
        const QString mio = QStringLiteral("scratch-%1-").arg(::getpid());
        for (const QString &n : QDir(dati + QStringLiteral("/.velmora-journal"))
                                    .entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (!n.startsWith(mio))
                guasti << QStringLiteral("left in the journal folder: %1").arg(n);
        if (!QDir(dati + QStringLiteral("/.velmora-deletions"))
                 .entryList(QDir::Files | QDir::Hidden | QDir::System)
                 .isEmpty())
            guasti << QStringLiteral("a deletion note is left");
        QDirIterator it(radiceDocumenti(home), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            if (p.contains(QStringLiteral(".velmora-del-")))
                guasti << QStringLiteral("a set-aside file is left: %1").arg(p);
        }
        lavoro.documenti =
            valore(MainDb::DbArchivio, QStringLiteral("SELECT COUNT(*) FROM Tdocumenti")).toInt();
        lavoro.dati =
            valore(MainDb::DbArchivio,
                   QStringLiteral("SELECT progressivo FROM tprogressivi WHERE tipo = 'D'"))
                .toInt();
        lavoro.autori =
            valore(MainDb::DbArchivio, QStringLiteral("SELECT COUNT(*) FROM TAutori")).toInt();
        MainDb::ChiudiDatabase();
        db::DBEngine::Workspaces(0).Close();
    }
};

ARCHIVIO_SU_ENTRAMBI(Uccisioni);

TEST_P(Uccisioni, NothingIsLostWhenTheProgramIsKilledAtAnyMoment)
{
    // A kill leaves the page cache as it was, so a folder archive may lie in memory: the test
    // then waits on no disk.
    QTemporaryDir memoria(QStringLiteral("/dev/shm/velmora-kill-XXXXXX"));
    if (memoria.isValid() && !suServer()) {
        home = memoria.path();
        dati = home + QStringLiteral("/archivio");
        appo = home + QStringLiteral("/appo");
        ASSERT_TRUE(QDir().mkpath(dati));
        ASSERT_TRUE(QDir().mkpath(appo));
        copia("vuoto32.mdb", "velmora32.mdb");
        copia("svuoto.mdb", "Service.mdb");
        copia("Thumb32.mdb", "thumb32.mdb");
        MainDb::CartellaDati = dati;
        MainDb::CartellaAppo = appo;
    }
    const QString tmp = home + QStringLiteral("/tmp");
    QDir().mkpath(tmp);
    QDir().mkpath(radiceDocumenti(home));
    const QString copiaHome = home + QStringLiteral("-copia");
    QRandomGenerator caso(20241214);
    int uccisioni = 0;
    QStringList guasti;
    QElapsedTimer tempo;
    tempo.start();
    const int quante = suServer() ? kUccisioniServer : kUccisioni;
    // However long the kills take: the test's own time limit bounds the run. They go on past
    // their number until the archive holds the work expected of them.
    for (int giro = 0; (uccisioni < quante || !mancante().isEmpty()) && guasti.isEmpty(); ++giro) {
        // Nothing of the archive is open here while the worker is made.
        int canale[2];
        ASSERT_EQ(::pipe(canale), 0);
        const pid_t lavoratore = ::fork();
        ASSERT_GE(lavoratore, 0);
        if (lavoratore == 0) {
            ::close(canale[0]);
            qputenv("TMPDIR", QFile::encodeName(tmp));
            try {
                lavora(home, giro, canale[1]);
            } catch (...) {
            }
            std::_Exit(1);
        }
        ::close(canale[1]);
        char si = 0;
        const bool pronto = ::read(canale[0], &si, 1) == 1;
        if (!pronto)
            ::close(canale[0]);
        ASSERT_TRUE(pronto) << "the worker did not open the archive";
        // Once the first kills have left some of the work undone, the worker is first let commit
        // what is missing.
        QByteArray manca = uccisioni >= kUccisioniPrimaDelLavoro ? mancante() : QByteArray();
        while (!manca.isEmpty()) {
            char detto = 0;
            const ssize_t n = ::read(canale[0], &detto, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n != 1) {
                ::close(canale[0]);
                ::waitpid(lavoratore, nullptr, 0);
                FAIL() << "the worker ended before it committed " << manca.constData();
            }
            manca.replace(QByteArray(1, detto), QByteArray());
        }
        ::close(canale[0]);
        // A random moment of its work.
        QThread::msleep(caso.bounded(20, 250));
        ::kill(lavoratore, SIGKILL);
        int stato = 0;
        ASSERT_EQ(::waitpid(lavoratore, &stato, 0), lavoratore);
        ASSERT_TRUE(WIFSIGNALED(stato)) << "the worker ended by itself: " << stato;
        ++uccisioni;

        // The state the kill left, kept for the second check.
        QDir(copiaHome).removeRecursively();
        ASSERT_TRUE(copiaAlbero(home, copiaHome));

        // As it is.
        controlla(guasti);
        for (QString &g : guasti)
            g = QStringLiteral("kill %1, as left: %2").arg(uccisioni).arg(g);
        if (!guasti.isEmpty())
            break;

        // With the temporary folder emptied, as after a reboot.
        QDir(home).removeRecursively();
        ASSERT_TRUE(copiaAlbero(copiaHome, home));
        QDir(tmp).removeRecursively();
        QDir().mkpath(tmp);
        QStringList secondi;
        controlla(secondi);
        for (const QString &g : std::as_const(secondi))
            guasti << QStringLiteral("kill %1, temporary folder emptied: %2").arg(uccisioni).arg(g);
    }
    QDir(copiaHome).removeRecursively();
    EXPECT_TRUE(guasti.isEmpty()) << guasti.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(uccisioni, quante);
    // Work was done between the kills: documents taken in and deleted, codes taken.
    apri();
    const int documenti = conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti"));
    const int dati = conta(QStringLiteral("SELECT progressivo FROM tprogressivi WHERE tipo = 'D'"));
    const int autori = conta(QStringLiteral("SELECT COUNT(*) FROM TAutori"));
    EXPECT_GT(dati, documenti); // some were deleted
    EXPECT_GT(documenti, 0);
    EXPECT_GT(autori, 0);
    std::cout << "documents: " << documenti << " of " << dati << ", authors: " << autori
              << std::endl;
    std::cout << "kills: " << uccisioni << ", " << tempo.elapsed() << " ms" << std::endl;
}
