// The archive's record services on real archives made from the program folder's templates:
//   Inserisci10k/0  10,000 documents archived as the intake does it, one transaction each: the
//                   folder path code, the document and path rows, and the keywords of the
//                   comment, the title and the file name
//   Inserisci10k/1  the same 10,000 documents in one transaction (as a volume import)
//   Apri100k        opening (and closing) an archive of 100,000 documents: full-text index check,
//                   archive database, schema check, the twelve recordsets, the work database
//                   with its 17 links, the protocol settings
//   Scrittori8/e   8 programs (processes) archiving 1,000 documents each at once, on a folder
//                  archive (e = 0: SQLite takes their transactions one at a time) and on the same
//                  archive on a database server (e = 1: a private cluster started by the
//                  benchmark); the lock question, should it come, is answered Yes and counted
//   Sposta100k     moving a folder archive of 100,000 documents to the server, then checking
//                  that every table has the same rows (counts and a checksum of their values)
// Documents per second are the items per second of Inserisci10k and Scrittori8.
#include "bench/support/Banco.h"
#include "common/MainApi.h"
#include "database/ArchivioServer.h"
#include "database/MainDb.h"
#include "database/Riprova.h"
#include "platform/db/Servers.h"
#include "tests/support/Impronta.h"
#include "tests/support/PgCluster.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// A vocabulary of Italian-looking words for titles and comments.
const QStringList &vocabolario()
{
    static const QStringList words = [] {
        const char *roots[] = {"fattur",   "contratt", "preventiv", "ordin",   "bolla",
                               "verbal",   "lettera",  "relazion",  "progett", "cantier",
                               "fornitor", "client",   "pagament",  "scadenz", "rinnov",
                               "offert",   "collaud",  "perizi",    "denunci", "ricevut"};
        const char *ends[] = {"a", "e", "o", "i", "ale", "ario", "ivo", "ura", "anza", "ione"};
        QStringList out;
        for (const char *r : roots)
            for (const char *e : ends)
                for (int n = 0; n < 10; ++n)
                    out << QString::fromLatin1(r) + QString::fromLatin1(e) +
                               (n ? QString::number(n) : QString());
        return out;
    }();
    return words;
}

QString frase(std::mt19937 &rng, int parole)
{
    const QStringList &v = vocabolario();
    std::uniform_int_distribution<int> pick(0, int(v.size()) - 1);
    QStringList out;
    for (int i = 0; i < parole; ++i)
        out << v[pick(rng)];
    return out.join(QLatin1Char(' '));
}

// Archives one document as the intake does; false on failure.
bool archivia(std::int32_t unita, int n, std::mt19937 &rng)
{
    const QString cartella = QStringLiteral("documenti/%1/").arg(n % 200);
    QString nome = QStringLiteral("scansione_%1.pdf").arg(n);
    std::int32_t cdpercorso = MainDb::CodicePercorso(cartella);
    const QString titolo = frase(rng, 3).left(50);
    const std::int32_t cod = MainDb::InserisciDocumento(
        QStringLiteral("0"), QStringLiteral("F"), 0, cartella + nome, 0, 0, titolo,
        QDate(2024, 1 + n % 12, 1 + n % 28), QDate::currentDate(), unita, QStringLiteral("ESTER"),
        cdpercorso, nome);
    return cod != 0 &&
           MainDb::IndicizzaTesto(cod, frase(rng, 12), QStringLiteral("C"), false, false) &&
           MainDb::IndicizzaTesto(cod, titolo, QStringLiteral("T"), false, false) &&
           MainDb::IndicizzaTesto(cod, QLatin1Char('"') + nome + QLatin1Char('"'),
                                  QStringLiteral("T"), false, false);
}

// Opens the current archive and registers a storage unit on the run's folder; its code, or 0
// with the benchmark skipped when the archive does not open.
std::int32_t apriConUnita(benchmark::State &state)
{
    if (!MainDb::ApriDatabase()) {
        state.SkipWithError("the archive does not open");
        return 0;
    }
    QString descr = QStringLiteral("disco");
    return MainDb::NuovoVolume(banco::percorso(), QStringLiteral(" "), descr, QStringLiteral("FI"),
                               QStringLiteral("A"), 0);
}

void Inserisci10k(benchmark::State &state)
{
    const bool unaTransazione = state.range(0) == 1;
    constexpr int kDocumenti = 10000;
    for (auto _ : state) {
        state.PauseTiming();
        banco::nuovoArchivio(QStringLiteral("ins"));
        const std::int32_t unita = apriConUnita(state);
        if (unita == 0)
            return;
        std::mt19937 rng(42);
        state.ResumeTiming();

        if (unaTransazione)
            MainDb::SpazioLavoro.BeginTrans();
        for (int n = 0; n < kDocumenti; ++n) {
            if (!unaTransazione)
                MainDb::SpazioLavoro.BeginTrans();
            if (!archivia(unita, n, rng)) {
                MainDb::SpazioLavoro.Rollback();
                state.SkipWithError("a document was not archived");
                return;
            }
            if (!unaTransazione)
                MainDb::SpazioLavoro.CommitTrans();
        }
        if (unaTransazione)
            MainDb::SpazioLavoro.CommitTrans();

        state.PauseTiming();
        MainDb::ChiudiDatabase();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kDocumenti);
}
BENCHMARK(Inserisci10k)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// An archive of 100,000 documents with their path rows and keyword links, written directly.
void prepara100k()
{
    banco::nuovoArchivio(QStringLiteral("grande"));
    if (!MainDb::ApriDatabase())
        return;
    db::Database d = MainDb::DbArchivio;
    std::mt19937 rng(7);
    MainDb::SpazioLavoro.BeginTrans();
    for (int p = 1; p <= 200; ++p)
        d.Execute(QStringLiteral("INSERT INTO Tpercorsi (cdpercorso, percorso) VALUES (?, ?)"),
                  {p, QStringLiteral("documenti/%1/").arg(p)}, db::dbFailOnError);
    const QStringList &v = vocabolario();
    for (int w = 0; w < v.size(); ++w)
        d.Execute(QStringLiteral("INSERT INTO Tparole (codParola, parola) VALUES (?, ?)"),
                  {w + 1, v[w].toUpper().left(20)}, db::dbFailOnError);
    std::uniform_int_distribution<int> pick(1, int(v.size()));
    for (int n = 1; n <= 100000; ++n) {
        d.Execute(QStringLiteral(
                      "INSERT INTO Tdocumenti (coddocumento, cdprop, tipoprop, sottocartella, "
                      "path, cdunita, cdautore, tipodocumento, titolo, dtdocumento, dtcreazione, "
                      "dtultlettura, pagina, provenienza) VALUES (?, '0', 'F', 0, ?, 1, 0, 0, ?, "
                      "'20240101', '20240101', '20240101', 1, 'ESTER')"),
                  {n, QStringLiteral("documenti/%1/doc_%2.pdf").arg(n % 200 + 1).arg(n),
                   frase(rng, 3).left(50)},
                  db::dbFailOnError);
        d.Execute(QStringLiteral("INSERT INTO TPathDocumenti (cdunita, cdpercorso, nomefile, "
                                 "coddocumento) VALUES (1, ?, ?, ?)"),
                  {n % 200 + 1, QStringLiteral("doc_%1.pdf").arg(n), n}, db::dbFailOnError);
        for (int k = 0; k < 5; ++k)
            d.Execute(QStringLiteral("INSERT INTO Tcollegamenti (codparola, coddocumento) VALUES "
                                     "(?, ?)"),
                      {pick(rng), n});
    }
    d.Execute(QStringLiteral("UPDATE tprogressivi SET progressivo = 100000 WHERE tipo = 'D'"));
    MainDb::SpazioLavoro.CommitTrans();
    MainDb::ChiudiDatabase();
}

void Apri100k(benchmark::State &state)
{
    prepara100k();
    for (auto _ : state) {
        if (!MainDb::ApriDatabase()) {
            state.SkipWithError("the archive does not open");
            return;
        }
        benchmark::DoNotOptimize(
            MainDb::DbArchivio
                .OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti"), {},
                               db::dbOpenSnapshot)
                .value(0));
        MainDb::ChiudiDatabase();
    }
}
BENCHMARK(Apri100k)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// --- A server archive ---

// The server name of database `database` on the private cluster, made ready for archives; empty
// with the reason in `perche` when no cluster runs here.
QString serverDiProva(const QString &database, QString &perche)
{
    const velmora::test::PgServer *pg = velmora::test::pgServer(&perche);
    if (!pg)
        return QString();
    const QString server = QStringLiteral("PGSQL;HOST=%1;PORT=%2;DATABASE=%3;USER=%4")
                               .arg(pg->socketDir)
                               .arg(pg->port)
                               .arg(database, pg->user);
    try {
        MainDb::PreparaDatabaseServer(server);
    } catch (const db::Error &e) {
        perche = QStringLiteral("the server database was not made: ") + e.Description();
        return QString();
    }
    return server;
}

// Moves the (closed) current folder archive to `server`; the reason when it fails.
QString sposta(const QString &server)
{
    try {
        MainDb::SpostaCartellaSuServer(MainDb::CartellaDati, server, {});
    } catch (const db::Error &e) {
        return QStringLiteral("the archive was not moved to the server: %1 %2")
            .arg(e.Number())
            .arg(e.Description());
    }
    return QString();
}

// Answers Yes to every question (the lock question: run the unit again), counts them and says
// each on the error stream, with the writer's number, so a run that lost a document shows why.
class RispondeSi : public banco::SenzaDialoghi
{
public:
    int scrittore = 0;
    int domande = 0;
    int messageBox(const ui::MsgBoxRequest &r) override
    {
        ++domande;
        std::fprintf(stderr, "writer %d was told: %s\n", scrittore,
                     qPrintable(r.prompt.simplified()));
        return ui::vbYes;
    }
};

constexpr int kScrittori = 8;
constexpr int kPerScrittore = 1000;

// One writer: opens the archive, waits for the start, archives its documents each as a unit of
// work, and ends with 0 (every document archived, no question), 1 (questions asked, every
// document archived) or 2 (documents lost or the archive not opened).
[[noreturn]] void scrittore(int p, std::int32_t unita, int via)
{
    RispondeSi risposte;
    risposte.scrittore = p;
    ui::setInteraction(&risposte);
    db::DBEngine::setBusyTimeout(30000);
    MainDb::CartellaAppo = banco::percorso(QStringLiteral("appo%1").arg(p));
    QDir().mkpath(MainDb::CartellaAppo);
    if (!MainDb::ApriDatabase())
        ::_exit(2);
    char c = 0;
    (void)!::read(via, &c, 1);
    std::mt19937 rng(p);
    int falliti = 0;
    for (int n = 0; n < kPerScrittore; ++n) {
        db::ErrorInfo errore;
        const auto esito = Generiche::RiprovaSeBloccato(
            [&] { return archivia(unita, p * 100000 + n, rng); }, &errore);
        if (esito == Generiche::EsitoUnita::Errore)
            std::fprintf(stderr, "writer %d, document %d failed: %d %s\n", p, n, errore.number,
                         qPrintable(errore.description.simplified()));
        falliti += esito != Generiche::EsitoUnita::Fatto;
    }
    MainDb::ChiudiDatabase();
    ::_exit(falliti ? 2 : risposte.domande ? 1 : 0);
}

void Scrittori8(benchmark::State &state)
{
    const bool server = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        banco::nuovoArchivio(QStringLiteral("scrittori"));
        if (server) {
            QString perche;
            const QString nome = serverDiProva(QStringLiteral("scrittori"), perche);
            if (nome.isEmpty() || !(perche = sposta(nome)).isEmpty()) {
                state.SkipWithError(perche.toStdString().c_str());
                return;
            }
        }
        const std::int32_t unita = apriConUnita(state);
        if (unita == 0)
            return;
        MainDb::ChiudiDatabase();
        db::DBEngine::Workspaces(0).Close(); // no connection of this process in the writers
        int via[2];
        if (::pipe(via) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        QList<pid_t> figli;
        for (int p = 0; p < kScrittori; ++p) {
            const pid_t f = ::fork();
            if (f == 0) {
                ::close(via[1]);
                scrittore(p, unita, via[0]);
            }
            figli << f;
        }
        ::close(via[0]);
        QThread::msleep(2000); // every writer has opened the archive
        state.ResumeTiming();
        ::close(via[1]); // all start at once
        int esiti[3] = {0, 0, 0};
        for (pid_t f : figli) {
            int stato = 0;
            ::waitpid(f, &stato, 0);
            ++esiti[WIFEXITED(stato) ? std::min(WEXITSTATUS(stato), 2) : 2];
        }
        state.PauseTiming();
        MainDb::ApriDatabase();
        const int documenti = MainDb::DbArchivio
                                  .OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti"),
                                                 db::dbOpenSnapshot)
                                  .value(0)
                                  .toInt();
        MainDb::ChiudiDatabase();
        state.counters["documents"] = documenti;
        state.counters["writers_asked"] = esiti[1];
        state.counters["writers_failed"] = esiti[2];
        if (documenti != kScrittori * kPerScrittore) {
            // Said with the counts (a skipped run shows no counters), and the run ends here.
            state.SkipWithError(QStringLiteral("documents were lost: %1 of %2, %3 writers failed")
                                    .arg(documenti)
                                    .arg(kScrittori * kPerScrittore)
                                    .arg(esiti[2])
                                    .toStdString()
                                    .c_str());
            return;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kScrittori * kPerScrittore);
}
BENCHMARK(Scrittori8)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void Sposta100k(benchmark::State &state)
{
    QString perche;
    const QString server = serverDiProva(QStringLiteral("sposta"), perche);
    if (server.isEmpty()) {
        state.SkipWithError(perche.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        prepara100k();
        QMap<QString, QMap<QString, velmora::test::ImprontaTabella>> prima;
        try {
            for (const QString &f : MainDb::FileDatabaseArchivio())
                prima[f] = velmora::test::impronta(MainDb::CartellaDati + QLatin1Char('/') + f);
        } catch (const db::Error &e) {
            state.SkipWithError(e.Description().toStdString().c_str());
            return;
        }
        if (prima[QStringLiteral("velmora32.mdb")][QStringLiteral("tdocumenti")].righe != 100000) {
            state.SkipWithError("the folder archive of 100,000 documents was not made");
            return;
        }
        state.ResumeTiming();
        perche = sposta(server);
        state.PauseTiming();
        if (!perche.isEmpty()) {
            state.SkipWithError(perche.toStdString().c_str());
            return;
        }
        qint64 righe = 0;
        for (const QString &f : MainDb::FileDatabaseArchivio()) {
            QMap<QString, velmora::test::ImprontaTabella> dopo;
            try {
                dopo = velmora::test::impronta(MainDb::CartellaDati + QLatin1Char('/') + f);
            } catch (const db::Error &e) {
                state.SkipWithError(e.Description().toStdString().c_str());
                return;
            }
            for (auto t = prima[f].cbegin(); t != prima[f].cend(); ++t) {
                righe += t->righe;
                if (!(dopo.value(t.key()) == *t)) {
                    state.SkipWithError(
                        (f + QLatin1Char(' ') + t.key() + QStringLiteral(" differs on the server"))
                            .toStdString()
                            .c_str());
                    return;
                }
            }
        }
        state.counters["rows"] = double(righe);
        state.ResumeTiming();
    }
}
BENCHMARK(Sposta100k)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    const int esito = banco::esegui(argc, argv);
    velmora::test::stopPgServer();
    return esito;
}
