// Two programs on one server archive: the other program (a process of its own) holds a row this
// program's unit of work needs (the document, the counter, the subfolder) and commits a row of
// its own, or keeps a read open; this one updates, adds, edits, deletes and takes in a document.
// The answers are those of a folder archive where the other program writes: no question when it
// commits within the wait, the question once after the wait, Yes runs the whole unit again, No
// rolls back with one message. A read kept open by the other program holds no lock on a server,
// so it never makes this one wait. Nothing committed by either is lost.
#include "database/tests/ArchivioSuServer.h"
#include "database/tests/DueProgrammi.h"

#include "database/Riprova.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <iostream>
#include <string>

using namespace archivio_test;

namespace
{

const char *kAltroServer = "VELMORA_ALTRO_SERVER";
constexpr int kAttesa = 400; // the lock wait of this test, ms

enum class Altro {
    ScriveEFinisce,   // locks the row a moment, then commits with its own new row
    LeggeETiene,      // keeps a read of the row open in a transaction until told
    ScriveETiene,     // locks the row until told, then commits with its own new row
    AggiungeEFinisce, // locks the row, adds the row of kAltroAggiunge, commits a moment later
};

// The row the other program adds in AggiungeEFinisce: an INSERT statement.
const char *kAltroAggiunge = "VELMORA_ALTRO_AGGIUNGE";

// The other program, run as this test program again; it works on the row "table|column|condition".
class AltroServer : public due_programmi::AltroProcesso
{
public:
    AltroServer(Altro modo, const QString &archivio, int codice, const QString &riga)
        : AltroProcesso(
              kAltroServer,
              QStringLiteral("%1|%2|%3|%4").arg(int(modo)).arg(codice).arg(archivio, riga),
              "AltroServer.Lavora")
    {
    }
};

using due_programmi::Risposta;

struct CasoServer {
    const char *nome;
    Altro altro;
    Risposta risposta;
};

const CasoServer kCasi[] = {
    {"the other commits while this one waits", Altro::ScriveEFinisce, Risposta::Nessuna},
    {"the other keeps a read open", Altro::LeggeETiene, Risposta::Nessuna},
    {"the other writes: Yes", Altro::ScriveETiene, Risposta::Si},
    {"the other writes: Yes after it finished", Altro::ScriveETiene, Risposta::SiDopoLaFine},
    {"the other writes: No", Altro::ScriveETiene, Risposta::No},
};

using due_programmi::Interazione;

} // namespace

// The other program's side: runs only when started by the test below. It works through the
// layer on the archive's link, as another workstation's program would.
TEST(AltroServer, Lavora)
{
    const QString env = qEnvironmentVariable(kAltroServer);
    if (env.isEmpty())
        GTEST_SKIP() << "started only as the other program of the two-program test";
    const Altro modo = Altro(env.section(QLatin1Char('|'), 0, 0).toInt());
    const int codice = env.section(QLatin1Char('|'), 1, 1).toInt();
    const QString archivio = env.section(QLatin1Char('|'), 2, 2);
    // The row: "table|column|condition".
    const QString tabella = env.section(QLatin1Char('|'), 3, 3);
    const QString colonna = env.section(QLatin1Char('|'), 4, 4);
    const QString dove = env.section(QLatin1Char('|'), 5);
    db::Workspace ws = db::DBEngine::CreateWorkspace();
    db::Database d = ws.OpenDatabase(archivio);
    ws.BeginTrans();
    if (modo == Altro::LeggeETiene) {
        db::Recordset rs = d.OpenRecordset(
            QStringLiteral("SELECT * FROM %1 WHERE %2").arg(tabella, dove), db::dbOpenSnapshot);
        ASSERT_FALSE(rs.EOF_());
    } else if (modo == Altro::AggiungeEFinisce) {
        d.Execute(QStringLiteral("UPDATE %1 SET %2 = %2 WHERE %3").arg(tabella, colonna, dove),
                  db::dbFailOnError);
        ASSERT_EQ(d.RecordsAffected(), 1) << dove.toStdString();
        d.Execute(qEnvironmentVariable(kAltroAggiunge), db::dbFailOnError);
    } else {
        d.Execute(QStringLiteral("INSERT INTO TAutori (cdautore, descrizione) VALUES (?, ?)"),
                  {codice, QStringLiteral("ALTRO %1").arg(codice)}, db::dbFailOnError);
        // An update that changes nothing still locks the row until the commit.
        d.Execute(QStringLiteral("UPDATE %1 SET %2 = %2 WHERE %3").arg(tabella, colonna, dove),
                  db::dbFailOnError);
        ASSERT_EQ(d.RecordsAffected(), 1) << dove.toStdString();
    }
    std::cout << "pronto" << std::endl;
    if (modo == Altro::ScriveEFinisce) {
        QThread::msleep(kAttesa / 4);
    } else if (modo == Altro::AggiungeEFinisce) {
        QThread::msleep(kAttesa); // this program looks the row up meanwhile
    } else {
        std::string comando;
        std::getline(std::cin, comando);
        if (comando == "dopo")
            QThread::msleep(kAttesa / 4);
    }
    ws.CommitTrans();
    std::cout << "finito" << std::endl;
    d.Close();
    ws.Close();
}

class DueProgrammiServer : public due_programmi::Banco
{
};

ARCHIVIO_SOLO_SERVER(DueProgrammiServer);

TEST_P(DueProgrammiServer, TheLockTableGivesTheFolderArchivesAnswersAndNothingCommittedIsLost)
{
    apri();
    // Every counter the operations take has its row before the other program locks it.
    ASSERT_NE(MainDb::NuovoAutore(QStringLiteral("Primo autore")), 0);
    QList<due_programmi::Caso> casi;
    for (const CasoServer &c : kCasi)
        casi.append(
            {c.nome, c.risposta, c.altro != Altro::ScriveEFinisce, c.altro != Altro::LeggeETiene});
    provaOgniCaso(casi, kAttesa, [this](int c, const due_programmi::Operazione &op, int codice) {
        return std::make_unique<AltroServer>(
            kCasi[c].altro, dati + QStringLiteral("/velmora32.mdb"), codice, op.blocca());
    });
}

// Another program adds the path or the word that this one is about to add: this one looks it up
// before the other commits (not there yet), then waits for the counter the other holds, and saves
// its row after the other's commit. A folder archive would have made it wait before the look-up
// and find the row; here too the other's row is used: no message, no document refused, and the
// code taken meanwhile goes back to the counter.
TEST_P(DueProgrammiServer, APathOrWordAddedByAnotherMeanwhileIsUsed)
{
    apri();
    const std::int32_t documento = archivia(file(QStringLiteral("docs/Primo.txt")),
                                            QStringLiteral("Primo"), QStringLiteral("commento"));
    ASSERT_NE(documento, 0); // the counters of paths and words have their rows
    db::DBEngine::setBusyTimeout(due_programmi::kAttesaSenzaFine);
    const struct {
        const char *nome, *contatore, *aggiunge;
        std::function<std::int32_t()> aggiungi; // this program's unit: the code it got
    } casi[] = {
        {"path", "F",
         "INSERT INTO Tpercorsi (cdpercorso, percorso) VALUES (95001, 'condivisa/alfa/')",
         [] { return MainDb::CodicePercorso(QStringLiteral("condivisa/alfa/")); }},
        // The index keeps the word without its final vowel.
        {"word", "P", "INSERT INTO Tparole (codParola, parola) VALUES (95001, 'CONDIVIS')",
         [&] {
             return MainDb::IndicizzaTesto(documento, QStringLiteral("condivisa"),
                                           QStringLiteral("T"), false, false)
                        ? conta(QStringLiteral("SELECT codparola FROM Tcollegamenti WHERE "
                                               "coddocumento = ? AND codparola = 95001"),
                                {documento})
                        : 0;
         }},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.nome);
        const QString contatore =
            QStringLiteral("SELECT progressivo FROM tprogressivi WHERE tipo = '%1'")
                .arg(QLatin1String(caso.contatore));
        const int prima = conta(contatore);
        Interazione interazione;
        ui::setInteraction(&interazione);
        qputenv(kAltroAggiunge, caso.aggiunge);
        AltroServer altro(Altro::AggiungeEFinisce, dati + QStringLiteral("/velmora32.mdb"), 0,
                          bloccaContatore(caso.contatore));
        qunsetenv(kAltroAggiunge);
        ASSERT_TRUE(altro.pronto());
        std::int32_t codice = 0;
        const auto esito = Generiche::RiprovaSeBloccato([&] { return (codice = caso.aggiungi()); });
        ui::setInteraction(&script());
        EXPECT_TRUE(altro.finito());
        EXPECT_EQ(esito, Generiche::EsitoUnita::Fatto);
        EXPECT_EQ(codice, 95001);
        EXPECT_TRUE(interazione.messaggi.isEmpty()) << interazione.messaggi.value(0).toStdString();
        EXPECT_EQ(conta(contatore), prima);
        EXPECT_EQ(MainDb::SpazioLavoro.TransactionLevel(), 0);
    }
}
