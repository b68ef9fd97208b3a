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

using due_programmi::Risposta;

struct CasoCartella {
    const char *nome;
    Altro altro;
    Risposta risposta;
};

const CasoCartella kCasi[] = {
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

// The other program here is a plain SQLite connection to the archive's file, and what it holds is
// SQLite's own lock of the whole file (a write, or a read kept open in a transaction): a folder
// archive's alone. On a server the locks are the rows' (DueProgrammiServerTest).
class DueProgrammi : public due_programmi::Banco
{
};

ARCHIVIO_SOLO_CARTELLA(DueProgrammi);

TEST_P(DueProgrammi, NothingCommittedIsLostAndTheQuestionComesOnceAfterTheWait)
{
    apri();
    QList<due_programmi::Caso> casi;
    for (const CasoCartella &c : kCasi)
        casi.append({c.nome, c.risposta, tiene(c.altro), scrive(c.altro)});
    provaOgniCaso(casi, kAttesa, [this](int c, const due_programmi::Operazione &, int codice) {
        return std::make_unique<AltroProgramma>(kCasi[c].altro,
                                                dati + QStringLiteral("/velmora32.mdb"), codice);
    });
}
