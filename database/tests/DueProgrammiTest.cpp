// Two programs on one archive: the other program (a process of its own) writes, keeps a read open
// in a transaction, or commits while this one waits; this one updates, adds, edits, deletes and
// takes in a document as units of work. Nothing committed by either is lost; the lock question
// comes only after the busy wait and once per conflict; Yes runs the whole unit again; No rolls
// back with one message.
#include "database/tests/DueProgrammi.h"
#include "database/tests/ArchivioSuServer.h"

#include "database/Riprova.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <sqlite3.h>

#include <cstdio>
#include <iostream>
#include <string>

using namespace archivio_test;

namespace
{

const char *kAltro = "VELMORA_ALTRO_PROGRAMMA";

// What the other program does with the archive.
enum class Altro {
    ScriveEFinisce, // holds the write lock a moment, then commits its row by itself
    LeggeEFinisce,  // keeps a read open in a transaction a moment, then ends it
    ScriveETiene,   // holds the write lock until told, then commits its row
    LeggeETiene,    // keeps a read open until told
};

bool scrive(Altro a)
{
    return a == Altro::ScriveEFinisce || a == Altro::ScriveETiene;
}

bool tiene(Altro a)
{
    return a == Altro::ScriveETiene || a == Altro::LeggeETiene;
}

// The other program, run as this test program again with the archive in its environment.
class AltroProgramma : public due_programmi::AltroProcesso
{
public:
    AltroProgramma(Altro modo, const QString &archivio, int codice)
        : AltroProcesso(kAltro, QStringLiteral("%1|%2|%3").arg(int(modo)).arg(codice).arg(archivio),
                        "AltroProgramma.Lavora")
    {
    }
};

// How this program answers the question, if it comes.
enum class Risposta {
    Nessuna,      // no question expected
    Si,           // Yes while the other still holds its lock (it lets go during the wait)
    SiDopoLaFine, // Yes once the other has ended
    No,
};

struct Caso {
    const char *nome;
    Altro altro;
    Risposta risposta;
};

const Caso kCasi[] = {
    {"the other commits while this one waits", Altro::ScriveEFinisce, Risposta::Nessuna},
    {"the other's short read", Altro::LeggeEFinisce, Risposta::Nessuna},
    {"the other writes: Yes", Altro::ScriveETiene, Risposta::Si},
    {"the other writes: Yes after it finished", Altro::ScriveETiene, Risposta::SiDopoLaFine},
    {"the other writes: No", Altro::ScriveETiene, Risposta::No},
    {"the other keeps a read past the wait: Yes after it finished", Altro::LeggeETiene,
     Risposta::SiDopoLaFine},
    {"the other keeps a read past the wait: No", Altro::LeggeETiene, Risposta::No},
};

constexpr int kAttesa = 400; // the busy wait of this test, ms

using due_programmi::Interazione;

} // namespace

// The other program's side: runs only when started by the test below.
TEST(AltroProgramma, Lavora)
{
    const QString env = qEnvironmentVariable(kAltro);
    if (env.isEmpty())
        GTEST_SKIP() << "started only as the other program of the two-program test";
    const Altro modo = Altro(env.section(QLatin1Char('|'), 0, 0).toInt());
    const int codice = env.section(QLatin1Char('|'), 1, 1).toInt();
    const QString archivio = env.section(QLatin1Char('|'), 2);
    sqlite3 *d = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(archivio).constData(), &d, SQLITE_OPEN_READWRITE,
                              nullptr),
              SQLITE_OK);
    db::detail::registerTextFunctions(d);
    sqlite3_busy_timeout(d, 10000);
    auto exec = [&](const std::string &sql) {
        return sqlite3_exec(d, sql.c_str(), nullptr, nullptr, nullptr);
    };
    if (scrive(modo)) {
        ASSERT_EQ(exec("BEGIN IMMEDIATE"), SQLITE_OK);
        ASSERT_EQ(exec("INSERT INTO TAutori (cdautore, descrizione) VALUES (" +
                       std::to_string(codice) + ", 'ALTRO " + std::to_string(codice) + "')"),
                  SQLITE_OK);
    } else {
        // A read inside a transaction, kept open: the file's shared lock stays.
        ASSERT_EQ(exec("BEGIN"), SQLITE_OK);
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(d, "SELECT COUNT(*) FROM Tdocumenti", -1, &s, nullptr);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        sqlite3_finalize(s);
    }
    std::cout << "pronto" << std::endl;
    if (tiene(modo)) {
        std::string comando;
        std::getline(std::cin, comando);
        if (comando == "dopo")
            QThread::msleep(kAttesa / 4);
    } else {
        QThread::msleep(kAttesa / 4);
    }
    // The other program's commit waits for this one's lock like any program's.
    ASSERT_EQ(exec("COMMIT"), SQLITE_OK);
    std::cout << "finito" << std::endl;
    sqlite3_close(d);
}

namespace
{

// One change of this program, as a unit of work through the archive's services.
struct Operazione {
    const char *nome;
    // The change; true when it reports success.
    std::function<bool()> esegui;
    // Whether the change is in the archive.
    std::function<bool()> fatta;
};

} // namespace

// The other program here is a plain SQLite connection to the archive's file, and what it holds is
// SQLite's own lock of the whole file (a write, or a read kept open in a transaction): a folder
// archive's alone. On a server the locks are the rows' (DueProgrammiServerTest).
class DueProgrammi : public ArchivioSuMotore
{
protected:
    std::int32_t documento = 0, sottocartella = 0;
    QString percorso;
    int avvii = 0;    // how many times the intake unit began
    QString suffisso; // makes each case's names its own

    std::int32_t archiviaQui(const QString &nome)
    {
        return archivia(file(QStringLiteral("docs/") + nome, "x"), nome, QString());
    }

    // The intake: one unit of work with the path's code, the document row and its keywords.
    bool acquisisci(const QString &relativo, const QString &titolo)
    {
        std::int32_t cod = 0;
        const auto esito = Generiche::RiprovaSeBloccato([&] {
            ++avvii;
            const QFileInfo info(relativo);
            std::int32_t cdpercorso = MainDb::CodicePercorso(info.path() + QLatin1Char('/'));
            QString nome = info.fileName();
            cod = MainDb::InserisciDocumento(QStringLiteral("0"), QStringLiteral("F"), 0, relativo,
                                             0, 0, titolo, QDate(2024, 3, 5), QDate(2024, 6, 7),
                                             unita(), QStringLiteral("ESTER"), cdpercorso, nome);
            return cod != 0 &&
                   MainDb::IndicizzaTesto(cod, titolo, QStringLiteral("T"), false, false);
        });
        return esito == Generiche::EsitoUnita::Fatto;
    }

    QList<Operazione> operazioni()
    {
        return {
            {"update",
             [this] {
                 return MainDb::AggiornaDocumento(documento, QStringLiteral("Titolo nuovo"),
                                                  QStringLiteral("commento nuovo"), QString(),
                                                  QString(), 0, QString(), 0);
             },
             [this] {
                 return conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti WHERE coddocumento "
                                             "= ? AND titolo = 'Titolo nuovo'"),
                              {documento}) == 1 &&
                        conta(QStringLiteral("SELECT COUNT(*) FROM Tcommenti WHERE coddocumento "
                                             "= ?"),
                              {documento}) == 1;
             }},
            {"add",
             [this] { return MainDb::NuovoAutore(QStringLiteral("Autore ") + suffisso) != 0; },
             [this] {
                 return conta(QStringLiteral("SELECT COUNT(*) FROM TAutori WHERE descrizione = ?"),
                              {QStringLiteral("Autore ") + suffisso}) == 1;
             }},
            {"edit",
             [this] {
                 return MainDb::RinominaSottoCartella(
                     sottocartella, QStringLiteral("Rinominata") + suffisso, true);
             },
             [this] {
                 return conta(QStringLiteral("SELECT COUNT(*) FROM TSottoCartella WHERE scartella "
                                             "= ? AND descrizione = ?"),
                              {sottocartella, QStringLiteral("Rinominata") + suffisso}) == 1;
             }},
            {"delete",
             [this] {
                 bool cancellaFile = true;
                 return MainDb::EliminaDocumento(documento, cancellaFile, false);
             },
             [this] {
                 return conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti WHERE coddocumento "
                                             "= ?"),
                              {documento}) == 0 &&
                        !QFileInfo::exists(percorso);
             }},
            {"intake",
             [this] {
                 return acquisisci(file(QStringLiteral("nuovi/E%1.txt").arg(suffisso)),
                                   QStringLiteral("Entrato") + suffisso);
             },
             [this] {
                 const QString titolo = QStringLiteral("Entrato") + suffisso;
                 return conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti WHERE titolo = ?"),
                              {titolo}) == 1 &&
                        conta(QStringLiteral("SELECT COUNT(*) FROM TPathDocumenti p JOIN "
                                             "Tdocumenti d ON d.coddocumento = p.coddocumento "
                                             "WHERE d.titolo = ?"),
                              {titolo}) == 1;
             }},
        };
    }
};

ARCHIVIO_SOLO_CARTELLA(DueProgrammi);

TEST_P(DueProgrammi, NothingCommittedIsLostAndTheQuestionComesOnceAfterTheWait)
{
    apri();
    int altroCodice = 90000;
    for (const Caso &caso : kCasi) {
        for (const Operazione &op : operazioni()) {
            SCOPED_TRACE(std::string(op.nome) + ": " + caso.nome);
            // Fresh rows for every case. Where the other program ends by itself the wait is
            // long, so that a slow disk under its commit does not turn into a question.
            const int attesa = caso.risposta == Risposta::Nessuna ? 4000
                               : caso.risposta == Risposta::Si    ? 1500
                                                                  : kAttesa;
            db::DBEngine::setBusyTimeout(attesa);
            suffisso = QString::number(altroCodice);
            const QString nome = QStringLiteral("Doc%1.txt").arg(altroCodice);
            documento = archiviaQui(nome);
            percorso = home + QStringLiteral("/docs/") + nome;
            sottocartella = MainDb::NuovaSottoCartella(
                QStringLiteral("Sotto") + suffisso, QStringLiteral("F"), QStringLiteral("1"), true);
            ASSERT_TRUE(documento && sottocartella);
            avvii = 0;
            const int codice = ++altroCodice;

            Interazione interazione;
            ui::setInteraction(&interazione);
            AltroProgramma altro(caso.altro, dati + QStringLiteral("/velmora32.mdb"), codice);
            ASSERT_TRUE(altro.pronto());
            QElapsedTimer tempo;
            tempo.start();
            qint64 domandaDopo = -1;
            interazione.prima = [&] {
                domandaDopo = tempo.elapsed();
                switch (caso.risposta) {
                case Risposta::Si:
                    altro.comanda("dopo"); // it lets go while the unit's rerun waits
                    break;
                case Risposta::SiDopoLaFine:
                    altro.comanda("fine");
                    EXPECT_TRUE(altro.finito());
                    break;
                default:
                    break;
                }
            };
            switch (caso.risposta) {
            case Risposta::Nessuna:
                break;
            case Risposta::Si:
            case Risposta::SiDopoLaFine:
                interazione.answerMsgBox(ui::vbYes);
                break;
            case Risposta::No:
                interazione.answerMsgBox(ui::vbNo);
                break;
            }
            const bool riuscita = op.esegui();
            ui::setInteraction(&script());
            interazione.verify();
            const QStringList mostrati = interazione.messaggi;
            const int domande = interazione.domande;
            if (caso.risposta == Risposta::No)
                altro.comanda("fine");
            else if (tiene(caso.altro) && caso.risposta == Risposta::Nessuna)
                altro.comanda("fine");
            if (caso.risposta != Risposta::SiDopoLaFine)
                EXPECT_TRUE(altro.finito());

            if (caso.risposta == Risposta::Nessuna) {
                EXPECT_EQ(domande, 0);
                EXPECT_TRUE(mostrati.isEmpty()) << mostrati.value(0).toStdString();
                EXPECT_TRUE(riuscita);
                EXPECT_TRUE(op.fatta());
            } else {
                // The question after the busy wait, once for this conflict.
                EXPECT_EQ(domande, 1);
                EXPECT_GE(domandaDopo, attesa - 50);
                if (caso.risposta == Risposta::No) {
                    EXPECT_FALSE(riuscita);
                    EXPECT_FALSE(op.fatta());
                    EXPECT_LE(mostrati.size(), 2); // the question and one report at most
                    if (std::string(op.nome) == "delete")
                        EXPECT_TRUE(QFileInfo::exists(percorso)); // the file is back
                } else {
                    EXPECT_EQ(mostrati.size(), 1);
                    EXPECT_TRUE(riuscita);
                    EXPECT_TRUE(op.fatta());
                    if (std::string(op.nome) == "intake")
                        EXPECT_EQ(avvii, 2); // the whole unit ran again
                }
            }
            // The other program's committed row is there.
            if (scrive(caso.altro))
                EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TAutori WHERE cdautore = ?"),
                                {codice}),
                          1);
            // This program's archive is whole and holds no transaction.
            EXPECT_EQ(MainDb::SpazioLavoro.TransactionLevel(), 0);
        }
    }
}
