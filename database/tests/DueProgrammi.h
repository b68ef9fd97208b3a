// What the two-program tests share, on a folder archive and on a server archive: the other
// program (this test program run again, driven through its input and output), the way this
// program answers the lock question, this program's units of work and the run of every unit
// against every case.
#pragma once

#include "common/MainApi.h"
#include "database/Riprova.h"
#include "database/tests/ArchivioSuServer.h"
#include "platform/ui/Constants.h"
#include "tests/support/ScriptedInteraction.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

namespace due_programmi
{

// A lock wait that only ctest's time limit ends, ms: where the other program lets go by itself,
// the outcome never depends on how long it takes to.
constexpr int kAttesaSenzaFine = 10 * 60 * 1000;

// The other program: this test program run again with `valore` in the environment variable
// `variabile`, running only the test `filtro`. It says "pronto" once it holds its lock and
// "finito" once its transaction has ended; on its input "fine" ends it now, "dopo" a moment later.
class AltroProcesso
{
public:
    AltroProcesso(const char *variabile, const QString &valore, const char *filtro)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(variabile), valore);
        p_.setProcessEnvironment(env);
        p_.start(QStringLiteral("/proc/self/exe"),
                 {QStringLiteral("--gtest_filter=") + QLatin1String(filtro)});
        ok_ = p_.waitForStarted(10000) && attendi("pronto");
    }
    ~AltroProcesso()
    {
        if (p_.state() != QProcess::NotRunning) {
            comanda("fine");
            p_.waitForFinished(10000);
        }
    }
    AltroProcesso(const AltroProcesso &) = delete;
    AltroProcesso &operator=(const AltroProcesso &) = delete;
    bool pronto() const { return ok_; }
    void comanda(const char *comando)
    {
        p_.write(comando);
        p_.write("\n");
        p_.waitForBytesWritten(1000);
    }
    // Waits for the other program to end its transaction.
    bool finito() { return attendi("finito"); }

private:
    // Waits for `riga` from the other program; false when it ended first. The limit only ends a
    // run where the line never comes: the other program is this whole test program started
    // again, slow to come up on a loaded machine under the sanitizers.
    bool attendi(const QByteArray &riga)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 120000) {
            while (p_.canReadLine())
                if (p_.readLine().trimmed() == riga)
                    return true;
            if (!p_.waitForReadyRead(200) && p_.state() == QProcess::NotRunning)
                return false;
        }
        return false;
    }
    QProcess p_;
    bool ok_ = false;
};

// Answers the lock question from the script (after running `prima`) and every other message with
// OK; records all of them.
class Interazione : public velmora::test::ScriptedInteraction
{
public:
    std::function<void()> prima;
    QStringList messaggi;
    int domande = 0;
    int messageBox(const ui::MsgBoxRequest &request) override
    {
        messaggi << request.prompt;
        if (!request.prompt.startsWith(MainApi::Testo(694).left(20)))
            return ui::vbOK;
        ++domande;
        if (prima)
            prima();
        return ScriptedInteraction::messageBox(request);
    }
};

// How this program answers the lock question, if it comes.
enum class Risposta {
    Nessuna,      // no question expected
    Si,           // Yes while the other still holds its lock (it lets go during the wait)
    SiDopoLaFine, // Yes once the other has ended
    No,
};

// One case as the shared run sees it: the answer, whether the other program holds its lock or
// read until told, and whether it commits a row of its own.
struct Caso {
    const char *nome;
    Risposta risposta;
    bool tiene;
    bool scrive;
};

// One change of this program as a unit of work: the change (true when it reports success), the
// row the other program takes from it on a server ("table|column|condition") and whether the
// change is in the archive.
struct Operazione {
    const char *nome;
    std::function<bool()> esegui;
    std::function<QString()> blocca;
    std::function<bool()> fatta;
};

// Starts the other program for case `caso` (its index) against operation `op`; `codice` is the
// author code of the row it commits.
using AvviaAltro =
    std::function<std::unique_ptr<AltroProcesso>(int caso, const Operazione &op, int codice)>;

class Banco : public archivio_test::ArchivioSuMotore
{
protected:
    std::int32_t documento = 0, sottocartella = 0;
    QString percorso;
    int avvii = 0;    // how many times the intake unit began
    QString suffisso; // makes each case's names its own

    // The intake: one unit of work with the path's code, the document row and its keywords.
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

    // Every operation against every case, on fresh rows each time: the other program starts and
    // takes its lock or read, this one runs the unit and answers the question as the case says.
    // Nothing committed by either is lost; the question comes after the wait (`attesaBreve` ms;
    // where the other ends by itself, and in the rerun it lets go under, the wait has no end but
    // ctest's) and once per conflict; Yes runs the whole unit again; No rolls back with one report
    // at most.
    void provaOgniCaso(const QList<Caso> &casi, int attesaBreve, const AvviaAltro &avviaAltro)
    {
        int altroCodice = 90000;
        for (int c = 0; c < casi.size(); ++c) {
            const Caso &caso = casi[c];
            for (const Operazione &op : operazioni()) {
                SCOPED_TRACE(std::string(op.nome) + ": " + caso.nome);
                // Where the other program ends by itself the wait has no end but ctest's time
                // limit, so however slowly it commits the answer is the same; where it holds on
                // until told, the short wait ends in the question.
                const int attesa =
                    caso.risposta == Risposta::Nessuna ? kAttesaSenzaFine : attesaBreve;
                db::DBEngine::setBusyTimeout(attesa);
                suffisso = QString::number(altroCodice);
                const QString nome = QStringLiteral("Doc%1.txt").arg(altroCodice);
                documento = archivia(file(QStringLiteral("docs/") + nome, "x"), nome, QString());
                percorso = home + QStringLiteral("/docs/") + nome;
                sottocartella =
                    MainDb::NuovaSottoCartella(QStringLiteral("Sotto") + suffisso,
                                               QStringLiteral("F"), QStringLiteral("1"), true);
                ASSERT_TRUE(documento && sottocartella);
                avvii = 0;
                const int codice = ++altroCodice;

                Interazione interazione;
                ui::setInteraction(&interazione);
                const std::unique_ptr<AltroProcesso> altro = avviaAltro(c, op, codice);
                ASSERT_TRUE(altro->pronto());
                QElapsedTimer tempo;
                tempo.start();
                qint64 domandaDopo = -1;
                interazione.prima = [&] {
                    domandaDopo = tempo.elapsed();
                    // The rerun after Yes waits for the other program however long it takes.
                    db::DBEngine::setBusyTimeout(kAttesaSenzaFine);
                    if (caso.risposta == Risposta::Si) {
                        altro->comanda("dopo"); // it lets go while the unit's rerun waits
                    } else if (caso.risposta == Risposta::SiDopoLaFine) {
                        altro->comanda("fine");
                        EXPECT_TRUE(altro->finito());
                    }
                };
                if (caso.risposta == Risposta::No)
                    interazione.answerMsgBox(ui::vbNo);
                else if (caso.risposta != Risposta::Nessuna)
                    interazione.answerMsgBox(ui::vbYes);
                const bool riuscita = op.esegui();
                ui::setInteraction(&velmora::test::script());
                interazione.verify();
                if (caso.risposta == Risposta::No ||
                    (caso.tiene && caso.risposta == Risposta::Nessuna))
                    altro->comanda("fine");
                if (caso.risposta != Risposta::SiDopoLaFine)
                    EXPECT_TRUE(altro->finito());

                if (caso.risposta == Risposta::Nessuna) {
                    EXPECT_EQ(interazione.domande, 0);
                    EXPECT_TRUE(interazione.messaggi.isEmpty())
                        << interazione.messaggi.value(0).toStdString();
                    EXPECT_TRUE(riuscita);
                    EXPECT_TRUE(op.fatta());
                } else {
                    // The question after the busy wait, once for this conflict.
                    EXPECT_EQ(interazione.domande, 1);
                    EXPECT_GE(domandaDopo, attesa - 50);
                    if (caso.risposta == Risposta::No) {
                        EXPECT_FALSE(riuscita);
                        EXPECT_FALSE(op.fatta());
                        EXPECT_LE(interazione.messaggi.size(), 2); // the question and a report
                        if (std::string(op.nome) == "delete")
                            EXPECT_TRUE(QFileInfo::exists(percorso)); // the file is back
                    } else {
                        EXPECT_EQ(interazione.messaggi.size(), 1);
                        EXPECT_TRUE(riuscita);
                        EXPECT_TRUE(op.fatta());
                        if (std::string(op.nome) == "intake")
                            EXPECT_EQ(avvii, 2); // the whole unit ran again
                    }
                }
                // The other program's committed row is there.
                if (caso.scrive)
                    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TAutori WHERE cdautore "
                                                   "= ?"),
                                    {codice}),
                              1);
                // This program's archive is whole and holds no transaction.
                EXPECT_EQ(MainDb::SpazioLavoro.TransactionLevel(), 0);
            }
        }
    }
};

} // namespace due_programmi
