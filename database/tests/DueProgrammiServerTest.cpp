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
    ScriveEFinisce, // locks the row a moment, then commits with its own new row
    LeggeETiene,    // keeps a read of the row open in a transaction until told
    ScriveETiene,   // locks the row until told, then commits with its own new row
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

enum class Risposta { Nessuna, Si, SiDopoLaFine, No };

struct Caso {
    const char *nome;
    Altro altro;
    Risposta risposta;
};

const Caso kCasi[] = {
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

namespace
{

// One change of this program as a unit of work, the row the other program takes from it
// ("table|column|condition") and whether the change is in the archive.
struct Operazione {
    const char *nome;
    std::function<bool()> esegui;
    std::function<QString()> blocca;
    std::function<bool()> fatta;
};

} // namespace

class DueProgrammiServer : public ArchivioSuMotore
{
protected:
    std::int32_t documento = 0, sottocartella = 0;
    QString percorso, suffisso;
    int avvii = 0;

    bool acquisisci(const QString &relativo, const QString &titolo)
    {
        const auto esito = Generiche::RiprovaSeBloccato([&] {
            ++avvii;
            const QFileInfo info(relativo);
            std::int32_t cdpercorso = MainDb::CodicePercorso(info.path() + QLatin1Char('/'));
            QString nome = info.fileName();
            const std::int32_t cod =
                MainDb::InserisciDocumento(QStringLiteral("0"), QStringLiteral("F"), 0, relativo, 0,
                                           0, titolo, QDate(2024, 3, 5), QDate(2024, 6, 7), unita(),
                                           QStringLiteral("ESTER"), cdpercorso, nome);
            return cod != 0 &&
                   MainDb::IndicizzaTesto(cod, titolo, QStringLiteral("T"), false, false);
        });
        return esito == Generiche::EsitoUnita::Fatto;
    }

    QString bloccaDocumento() const
    {
        return QStringLiteral("Tdocumenti|titolo|coddocumento = %1").arg(documento);
    }
    static QString bloccaContatore(const char *lettera)
    {
        return QStringLiteral("tprogressivi|progressivo|tipo = '%1'").arg(QLatin1String(lettera));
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
             [this] { return bloccaDocumento(); },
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
             [] { return bloccaContatore("A"); },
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
                 return QStringLiteral("TSottoCartella|descrizione|scartella = %1")
                     .arg(sottocartella);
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
             [this] { return bloccaDocumento(); },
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
             [] { return bloccaContatore("D"); },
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

ARCHIVIO_SOLO_SERVER(DueProgrammiServer);

TEST_P(DueProgrammiServer, TheLockTableGivesTheFolderArchivesAnswersAndNothingCommittedIsLost)
{
    apri();
    // Every counter the operations take has its row before the other program locks it.
    ASSERT_NE(MainDb::NuovoAutore(QStringLiteral("Primo autore")), 0);
    int altroCodice = 90000;
    for (const Caso &caso : kCasi) {
        for (const Operazione &op : operazioni()) {
            SCOPED_TRACE(std::string(op.nome) + ": " + caso.nome);
            const int attesa = caso.risposta == Risposta::Nessuna ? 4000
                               : caso.risposta == Risposta::Si    ? 1500
                                                                  : kAttesa;
            db::DBEngine::setBusyTimeout(attesa);
            suffisso = QString::number(altroCodice);
            const QString nome = QStringLiteral("Doc%1.txt").arg(altroCodice);
            documento = archivia(file(QStringLiteral("docs/") + nome, "x"), nome, QString());
            percorso = home + QStringLiteral("/docs/") + nome;
            sottocartella = MainDb::NuovaSottoCartella(
                QStringLiteral("Sotto") + suffisso, QStringLiteral("F"), QStringLiteral("1"), true);
            ASSERT_TRUE(documento && sottocartella);
            avvii = 0;
            const int codice = ++altroCodice;

            Interazione interazione;
            ui::setInteraction(&interazione);
            AltroServer altro(caso.altro, dati + QStringLiteral("/velmora32.mdb"), codice,
                              op.blocca());
            ASSERT_TRUE(altro.pronto());
            QElapsedTimer tempo;
            tempo.start();
            qint64 domandaDopo = -1;
            interazione.prima = [&] {
                domandaDopo = tempo.elapsed();
                if (caso.risposta == Risposta::Si) {
                    altro.comanda("dopo"); // it lets go while the unit's rerun waits
                } else if (caso.risposta == Risposta::SiDopoLaFine) {
                    altro.comanda("fine");
                    EXPECT_TRUE(altro.finito());
                }
            };
            if (caso.risposta == Risposta::No)
                interazione.answerMsgBox(ui::vbNo);
            else if (caso.risposta != Risposta::Nessuna)
                interazione.answerMsgBox(ui::vbYes);
            const bool riuscita = op.esegui();
            ui::setInteraction(&script());
            interazione.verify();
            if (caso.risposta == Risposta::No || caso.altro == Altro::LeggeETiene)
                altro.comanda("fine");
            if (caso.risposta != Risposta::SiDopoLaFine) {
                EXPECT_TRUE(altro.finito());
            }

            if (caso.risposta == Risposta::Nessuna) {
                EXPECT_EQ(interazione.domande, 0);
                EXPECT_TRUE(interazione.messaggi.isEmpty())
                    << interazione.messaggi.value(0).toStdString();
                EXPECT_TRUE(riuscita);
                EXPECT_TRUE(op.fatta());
            } else {
                EXPECT_EQ(interazione.domande, 1);
                EXPECT_GE(domandaDopo, attesa - 50);
                if (caso.risposta == Risposta::No) {
                    EXPECT_FALSE(riuscita);
                    EXPECT_FALSE(op.fatta());
                    EXPECT_LE(interazione.messaggi.size(), 2);
                    if (std::string(op.nome) == "delete") {
                        EXPECT_TRUE(QFileInfo::exists(percorso));
                    }
                } else {
                    EXPECT_EQ(interazione.messaggi.size(), 1);
                    EXPECT_TRUE(riuscita);
                    EXPECT_TRUE(op.fatta());
                    if (std::string(op.nome) == "intake") {
                        EXPECT_EQ(avvii, 2);
                    }
                }
            }
            if (caso.altro != Altro::LeggeETiene) {
                EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TAutori WHERE cdautore = ?"),
                                {codice}),
                          1);
            }
            EXPECT_EQ(MainDb::SpazioLavoro.TransactionLevel(), 0);
        }
    }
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
    db::DBEngine::setBusyTimeout(4000);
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
