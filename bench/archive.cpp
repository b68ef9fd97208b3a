// The archive's record services on real archives made from the program folder's templates:
//   Inserisci10k/0  10,000 documents archived as the intake does it, one transaction each: the
//                   folder path code, the document and path rows, and the keywords of the
//                   comment, the title and the file name
//   Inserisci10k/1  the same 10,000 documents in one transaction (as a volume import)
//   Apri100k        opening (and closing) an archive of 100,000 documents: full-text index check,
//                   archive database, schema check, the twelve recordsets, the work database
//                   with its 17 links, the protocol settings
// Documents per second are the items per second of Inserisci10k.
#include "bench/support/Banco.h"
#include "common/MainApi.h"
#include "database/MainDb.h"

#include <QDate>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <random>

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

void Inserisci10k(benchmark::State &state)
{
    const bool unaTransazione = state.range(0) == 1;
    constexpr int kDocumenti = 10000;
    for (auto _ : state) {
        state.PauseTiming();
        banco::nuovoArchivio(QStringLiteral("ins"));
        if (!MainDb::ApriDatabase()) {
            state.SkipWithError("the archive does not open");
            return;
        }
        QString descr = QStringLiteral("disco");
        const std::int32_t unita =
            MainDb::NuovoVolume(banco::percorso(), QStringLiteral(" "), descr, QStringLiteral("FI"),
                                QStringLiteral("A"), 0);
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
        benchmark::DoNotOptimize(MainDb::RsDocumenti.RecordCount());
        MainDb::ChiudiDatabase();
    }
}
BENCHMARK(Apri100k)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    return banco::esegui(argc, argv);
}
