// Eight programs (processes of their own) archiving documents at once on one archive, each
// document a unit of work as the intake makes it (path code, document and path rows, keywords of
// its title). At the end every document is there once, no code was handed out twice and every
// keyword links exactly the documents whose titles hold it. Some keywords are new to all eight at
// once, so their rows are raced for. On a server archive the programs write side by side; on a
// folder archive SQLite takes them one at a time (each waits for the file's lock), the same end.
#include "database/tests/ArchivioSuServer.h"
#include "database/tests/Uccisioni.h"

#include "common/Termini.h"
#include "database/Riprova.h"

#include <QSet>

#include <cstdio>

#include <unistd.h>

using namespace archivio_test;

namespace
{

constexpr int kProgrammi = 8;
constexpr int kDocumenti = 60; // per program; the benchmark archives 1,000 each

const char *const kComuni[] = {"fattura", "contratto", "preventivo", "bolla", "verbale"};

// A word of letters only, its own for program `p` and document `n`.
QString unica(int p, int n)
{
    QString s = QStringLiteral("voce") + QChar(u'a' + p);
    do {
        s += QChar(u'a' + n % 26);
        n /= 26;
    } while (n > 0);
    return s;
}

QString titolo(int p, int n)
{
    return QLatin1String(kComuni[(p + n) % 5]) + QLatin1Char(' ') + unica(p, n);
}

// Answers Yes to every question (the lock question among them) and counts them.
class RispondeSi : public velmora::test::ScriptedInteraction
{
public:
    int domande = 0;
    int messageBox(const ui::MsgBoxRequest &) override
    {
        ++domande;
        return ui::vbYes;
    }
};

} // namespace

class OttoProgrammi : public ArchivioSuMotore
{
protected:
    // One program: opens the archive with a work folder of its own, says it is ready, waits for
    // the start, archives its documents and ends with the number of documents that failed.
    [[noreturn]] void programma(int p, int pronto, int via)
    {
        RispondeSi risposte;
        ui::setInteraction(&risposte);
        db::DBEngine::setBusyTimeout(10000);
        MainDb::CartellaAppo = appo + QStringLiteral("/p%1").arg(p);
        QDir().mkpath(MainDb::CartellaAppo);
        if (!MainDb::ApriDatabase())
            ::_exit(100);
        char c = 1;
        (void)!::write(pronto, &c, 1);
        (void)!::read(via, &c, 1);
        int falliti = 0;
        for (int n = 0; n < kDocumenti; ++n) {
            const QString nome = QStringLiteral("d%1.pdf").arg(n);
            const QString cartella = QStringLiteral("otto/p%1/").arg(p);
            const auto esito = Generiche::RiprovaSeBloccato([&] {
                std::int32_t cdpercorso = MainDb::CodicePercorso(cartella);
                QString file = nome;
                const std::int32_t cod = MainDb::InserisciDocumento(
                    QStringLiteral("0"), QStringLiteral("F"), 0, cartella + nome, 0, 0,
                    titolo(p, n), QDate(2024, 3, 5), QDate(2024, 6, 7), unita(),
                    QStringLiteral("ESTER"), cdpercorso, file);
                return cod != 0 &&
                       MainDb::IndicizzaTesto(cod, titolo(p, n), QStringLiteral("T"), false, false);
            });
            falliti += esito != Generiche::EsitoUnita::Fatto;
        }
        MainDb::ChiudiDatabase();
        ::_exit(std::min(falliti + (risposte.domande ? 50 : 0), 99));
    }
};

ARCHIVIO_SU_ENTRAMBI(OttoProgrammi);

TEST_P(OttoProgrammi, EveryDocumentOnceNoCodeTwiceAndEveryKeywordLinked)
{
    apri();
    unita(); // the storage unit, registered before the programs start
    MainDb::ChiudiDatabase();
    db::DBEngine::Workspaces(0).Close(); // no connection of this process goes into the children

    int via[2];
    ASSERT_EQ(::pipe(via), 0);
    QList<pid_t> figli;
    for (int p = 0; p < kProgrammi; ++p) {
        const pid_t figlio = avviaFiglio([&](int pronto) {
            ::close(via[1]);
            programma(p, pronto, via[0]);
        });
        ASSERT_GT(figlio, 0) << "program " << p << " did not open the archive";
        figli << figlio;
    }
    ::close(via[0]);
    ::close(via[1]); // all start at once
    int chiesero = 0;
    for (int p = 0; p < kProgrammi; ++p) {
        int stato = 0;
        ::waitpid(figli[p], &stato, 0);
        // 0: every document archived; 50: the same after the lock question came (answered Yes,
        // the unit ran again), which a loaded machine can bring within the wait.
        const int esito = WIFEXITED(stato) ? WEXITSTATUS(stato) : -1;
        EXPECT_TRUE(esito == 0 || esito == 50) << "program " << p << " status " << stato;
        chiesero += esito == 50;
    }
    RecordProperty("programs_asked", chiesero);
    if (chiesero)
        std::printf("%d of %d programs were asked the lock question\n", chiesero, kProgrammi);

    apri();
    const int totale = kProgrammi * kDocumenti;
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti")), totale);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(DISTINCT titolo) FROM Tdocumenti")), totale);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TPathDocumenti")), totale);
    // No code twice: the counters stand at or past the highest code they gave.
    EXPECT_GE(conta(QStringLiteral("SELECT progressivo FROM tprogressivi WHERE tipo = 'D'")),
              conta(QStringLiteral("SELECT MAX(coddocumento) FROM Tdocumenti")));
    EXPECT_GE(conta(QStringLiteral("SELECT progressivo FROM tprogressivi WHERE tipo = 'P'")),
              conta(QStringLiteral("SELECT MAX(codParola) FROM Tparole")));
    // Each word once in the dictionary, and every document linked to the words of its title as
    // the index makes them (the same tokenizer), and to no other.
    QSet<QString> tutte;
    int collegamenti = 0, sbagliati = 0;
    for (int p = 0; p < kProgrammi; ++p)
        for (int n = 0; n < kDocumenti; ++n) {
            const QStringList parole =
                Generiche::EstraiTermini(titolo(p, n), 1).split(u';', Qt::SkipEmptyParts);
            const std::int32_t cod =
                conta(QStringLiteral("SELECT coddocumento FROM Tdocumenti WHERE titolo = ?"),
                      {titolo(p, n)});
            bool giusto = cod != 0 && !parole.isEmpty();
            for (const QString &parola : parole) {
                const QString w = parola.trimmed().left(20);
                tutte.insert(w.toUpper());
                giusto = giusto && collegata(w, cod);
                ++collegamenti;
            }
            sbagliati += !giusto;
        }
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tparole")), tutte.size());
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(DISTINCT parola) FROM Tparole")), tutte.size());
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(DISTINCT cdpercorso) FROM TPathDocumenti")),
              kProgrammi);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tcollegamenti")), collegamenti);
    EXPECT_EQ(sbagliati, 0);
}
