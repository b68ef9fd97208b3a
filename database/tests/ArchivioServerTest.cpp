// Archives on a database server. Moving an archive is checked folder to folder (the copy lands in
// database files where the links would go), killed at every step of the move: the archive opens
// whole, either as it was or moved. The server cases run against the private test cluster (and
// skip, saying why, where it cannot start, unless the server tests must run).
#include "ArchivioFixture.h"
#include "ArchivioSuServer.h"
#include "Uccisioni.h"

#include "common/MainApi.h"
#include "database/ArchivioServer.h"
#include "database/ElencoArchivi.h"
#include "database/GestioneArchivi.h"
#include "platform/db/Error.h"
#include "platform/db/Servers.h"
#include "tests/support/PgCluster.h"
#include "tests/support/ServerLinks.h"

#include <QCryptographicHash>
#include <QSysInfo>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

using archivio_test::Archivio;
using velmora::test::script;

namespace
{

// A server that no test reaches: folder-to-folder moves never connect.
const QString kServerFinto = QStringLiteral("PGSQL;HOST=nessuno;PORT=5432;DATABASE=prova");

class Spostamento : public Archivio
{
protected:
    void SetUp() override
    {
        Archivio::SetUp();
        apri();
        documento_ = archivia(file(QStringLiteral("a/uno.txt")), QStringLiteral("Primo"),
                              QStringLiteral("commento"));
        ASSERT_NE(documento_, 0);
        MainDb::DbAppoggio.Execute(QStringLiteral("INSERT INTO EXPORT (coddocumento) VALUES (?)"),
                                   {documento_}, db::dbFailOnError);
        righe_ = contaTutto();
        MainDb::ChiudiDatabase();
    }

    // The rows of the archive's main tables and of its two companions, as one list.
    static QList<int> contaTutto()
    {
        QList<int> n;
        for (const char *t : {"Tdocumenti", "Tparole", "Tcollegamenti", "Tcommenti",
                              "TPathDocumenti", "tprogressivi"})
            n << conta(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t)));
        n << contaAppo(QStringLiteral("SELECT COUNT(*) FROM EXPORT"));
        return n;
    }

    // A move of `dati` to `server` stopped twice once the archive's main file is on the server:
    // by a failure copying the thumbnails, then by a cancel half-way.
    void spostaFermato(const QString &server)
    {
        MainDb::PassoServer = [](const QString &p) {
            if (p == QLatin1String("copia thumb32.mdb"))
                db::raise(db::err::DiskFull);
        };
        EXPECT_THROW(MainDb::SpostaCartellaSuServer(dati, server, {}), db::Error);
        MainDb::PassoServer = nullptr;
        try {
            MainDb::SpostaCartellaSuServer(dati, server,
                                           [](int percento) { return percento < 50; });
            ADD_FAILURE() << "not cancelled";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.Number(), 3059);
        }
    }

    // The database files kept beside as copies of the folder archive.
    int copieAccanto() const
    {
        int n = 0;
        for (const QString &f : MainDb::FileDatabaseArchivio())
            n += QFileInfo::exists(dati + QLatin1Char('/') + f + QStringLiteral(".folder"));
        return n;
    }

    std::int32_t documento_ = 0;
    QList<int> righe_;
};

// The move run in a child process that is killed at step `passo` (never, when empty): folder to
// folder, or to `server`.
void spostaUccisoA(const QString &cartella, const QString &passo,
                   const QString &server = kServerFinto)
{
    const pid_t figlio = ::fork();
    ASSERT_GE(figlio, 0);
    if (figlio == 0) {
        if (server == kServerFinto)
            MainDb::PreparaCopiaServer = [](const QString &, const QString &) {};
        MainDb::PassoServer = [passo](const QString &p) {
            if (p == passo)
                ::raise(SIGKILL);
        };
        try {
            MainDb::SpostaCartellaSuServer(cartella, server, {});
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    int stato = 0;
    ::waitpid(figlio, &stato, 0);
    if (passo.isEmpty())
        EXPECT_TRUE(WIFEXITED(stato) && WEXITSTATUS(stato) == 0);
    else
        EXPECT_TRUE(WIFSIGNALED(stato)) << "step never reached: " << passo.toStdString();
}

TEST_F(Spostamento, KilledAtAnyStepTheArchiveOpensWholeAsItWasOrMoved)
{
    // The steps in their order; from the first file set aside on, the archive is moved.
    const QStringList passi = {QStringLiteral("copia velmora32.mdb"),
                               QStringLiteral("copiato velmora32.mdb"),
                               QStringLiteral("copia Service.mdb"),
                               QStringLiteral("copiato Service.mdb"),
                               QStringLiteral("copia thumb32.mdb"),
                               QStringLiteral("copiato thumb32.mdb"),
                               QStringLiteral("segna"),
                               QStringLiteral("sposta velmora32.mdb"),
                               QStringLiteral("collega velmora32.mdb"),
                               QStringLiteral("sposta Service.mdb"),
                               QStringLiteral("collega Service.mdb"),
                               QStringLiteral("sposta thumb32.mdb"),
                               QStringLiteral("collega thumb32.mdb"),
                               QStringLiteral("fine"),
                               QString()};
    const QString salvata = home + QStringLiteral("/salvata");
    ASSERT_TRUE(QDir().mkpath(salvata));
    for (const QString &f : MainDb::FileDatabaseArchivio())
        ASSERT_TRUE(QFile::copy(dati + '/' + f, salvata + '/' + f));

    for (int i = 0; i < passi.size(); ++i) {
        SCOPED_TRACE(passi[i].isEmpty() ? std::string("not killed") : passi[i].toStdString());
        spostaUccisoA(dati, passi[i]);
        ASSERT_TRUE(MainDb::ApriDatabase());
        EXPECT_EQ(contaTutto(), righe_);
        EXPECT_TRUE(
            MainDb::EsistePathDocumento(unita(), QStringLiteral("a/"), QStringLiteral("uno.txt")));
        MainDb::ChiudiDatabase();
        EXPECT_EQ(copieAccanto(), i >= 7 ? 3 : 0);
        EXPECT_FALSE(QFileInfo::exists(dati + QStringLiteral("/.velmora-server")));
        EXPECT_FALSE(QFileInfo::exists(dati + QStringLiteral("/.velmora-server-copie")));
        // The folder archive back for the next step.
        for (const QString &f : MainDb::FileDatabaseArchivio()) {
            QFile::remove(dati + '/' + f + QStringLiteral(".folder"));
            QFile::remove(dati + '/' + f);
            ASSERT_TRUE(QFile::copy(salvata + '/' + f, dati + '/' + f));
        }
    }
}

TEST_F(Spostamento, AFailureOrACancelLeavesTheFolderArchiveAndAMovedOneIsNotMovedAgain)
{
    MainDb::PreparaCopiaServer = [](const QString &, const QString &) {};
    spostaFermato(kServerFinto);
    EXPECT_EQ(copieAccanto(), 0);
    EXPECT_FALSE(QFileInfo::exists(dati + QStringLiteral("/.velmora-server")));
    ASSERT_TRUE(MainDb::ApriDatabase());
    EXPECT_EQ(contaTutto(), righe_);
    MainDb::ChiudiDatabase();

    // Moved once, the copies beside would be overwritten by a second move: refused.
    int ultimo = -1;
    MainDb::SpostaCartellaSuServer(dati, kServerFinto, [&](int percento) {
        EXPECT_GE(percento, ultimo);
        ultimo = percento;
        return true;
    });
    EXPECT_EQ(ultimo, 100);
    EXPECT_EQ(copieAccanto(), 3);
    EXPECT_THROW(MainDb::SpostaCartellaSuServer(dati, kServerFinto, {}), db::Error);
}

// Another program's opening meanwhile neither settles nor throws away a move that is running: the
// mover holds its lock (and the archive) until the links are in place.
TEST_F(Spostamento, AnOpeningElsewhereLeavesAMoveThatIsRunningAlone)
{
    int riprendi[2];
    ASSERT_EQ(::pipe(riprendi), 0);
    const pid_t figlio = archivio_test::avviaFiglio([&](int pronto) {
        ::close(riprendi[1]);
        MainDb::PreparaCopiaServer = [](const QString &, const QString &) {};
        MainDb::PassoServer = [&](const QString &p) {
            if (p != QLatin1String("copia Service.mdb"))
                return;
            char c = 1;
            (void)!::write(pronto, &c, 1);
            (void)!::read(riprendi[0], &c, 1);
        };
        try {
            MainDb::SpostaCartellaSuServer(dati, kServerFinto, {});
        } catch (...) {
            ::_exit(2);
        }
    });
    ::close(riprendi[0]);
    ASSERT_GT(figlio, 0);
    MainDb::CompletaPortaSuServer(dati);
    EXPECT_TRUE(QFileInfo::exists(dati + QStringLiteral("/.velmora-server/velmora32.mdb")));
    EXPECT_TRUE(QFileInfo::exists(dati + QStringLiteral("/.velmora-server-copie")));
    script().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(MainDb::ApriDatabase()) << "the mover holds the archive";
    char c = 1;
    (void)!::write(riprendi[1], &c, 1);
    ::close(riprendi[1]);
    int stato = 0;
    ::waitpid(figlio, &stato, 0);
    EXPECT_TRUE(WIFEXITED(stato) && WEXITSTATUS(stato) == 0);
    ASSERT_TRUE(MainDb::ApriDatabase());
    EXPECT_EQ(contaTutto(), righe_);
    EXPECT_EQ(copieAccanto(), 3);
}

// A new archive for a server, made folder to folder: nothing of it is in the folder until every
// table is copied, and then all of it is, with the keyword choice and the full-text index.
TEST_F(Spostamento, ANewArchiveForAServerIsInItsFolderWholeOrNotAtAll)
{
    MainDb::PreparaCopiaServer = [](const QString &, const QString &) {};
    QString cartella = home + QStringLiteral("/nuovo/");
    MainDb::PassoServer = [](const QString &p) {
        if (p == QLatin1String("segna"))
            db::raise(db::err::DiskFull);
    };
    script().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(MainDb::CreaArchivioServer(cartella, kServerFinto, true));
    EXPECT_EQ(cartella, home + QStringLiteral("/nuovo"));
    EXPECT_TRUE(MainDb::FileArchivio(cartella).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(cartella + QStringLiteral("/.velmora-server")));

    MainDb::PassoServer = nullptr;
    ASSERT_TRUE(MainDb::CreaArchivioServer(cartella, kServerFinto, true));
    EXPECT_EQ(MainDb::FileArchivio(cartella).size(), 4); // three databases and the index
    // A folder holding an archive is never made over.
    script().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(MainDb::CreaArchivioServer(cartella, kServerFinto, false));
    MainDb::CartellaDati = cartella;
    ASSERT_TRUE(MainDb::ApriDatabase());
    EXPECT_EQ(valore(MainDb::DbArchivio, QStringLiteral("SELECT SiKey FROM Setup")).toInt(), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tnomi")), 1);
}

// The command: asked first (No changes nothing), then the archive moved and open again shared; a
// second move is refused with its reason and the archive stays open.
TEST_F(Spostamento, TheCommandAsksMovesAndOpensTheArchiveAgain)
{
    MainDb::PreparaCopiaServer = [](const QString &, const QString &) {};
    apri();
    // The server refused at its first connection: nothing else is asked, nothing moves.
    script().answerMsgBox(ui::vbNo);
    EXPECT_FALSE(MainDb::SpostaArchivioSuServer(kServerFinto, {}));
    EXPECT_TRUE(script().last().text.contains(MainDb::IdentitaServer(kServerFinto)));
    // The server confirmed, the move refused.
    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbNo);
    EXPECT_FALSE(MainDb::SpostaArchivioSuServer(kServerFinto, {}));
    EXPECT_EQ(copieAccanto(), 0);
    // Confirmed once, the server is not asked again.
    script().answerMsgBox(ui::vbYes);
    EXPECT_TRUE(MainDb::SpostaArchivioSuServer(kServerFinto, {}));
    script().verify();
    ASSERT_FALSE(MainDb::DbArchivio.isNothing());
    EXPECT_EQ(contaTutto(), righe_);
    EXPECT_EQ(copieAccanto(), 3);
    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
    EXPECT_FALSE(MainDb::SpostaArchivioSuServer(kServerFinto, {}));
    EXPECT_FALSE(MainDb::DbArchivio.isNothing());
}

TEST(NomeServer, IsBuiltFromItsPartsAndShownWithoutAPassword)
{
    EXPECT_EQ(MainDb::NomeServer(QStringLiteral(" db.ufficio "), 5433, QStringLiteral("archivio"),
                                 QStringLiteral("anna")),
              QStringLiteral("PGSQL;HOST=db.ufficio;PORT=5433;DATABASE=archivio;USER=anna"));
    EXPECT_EQ(MainDb::DescriviServer(
                  QStringLiteral("PGSQL;HOST=db.ufficio;PORT=5433;DATABASE=archivio;USER=anna")),
              QStringLiteral("anna@db.ufficio:5433/archivio"));
    // A value that would add a key of its own (a password among them), or a missing part.
    for (const auto &[host, database, utente] :
         {std::tuple{"h", "d;PASSWORD=x", ""}, std::tuple{"h", "d", "u=x"}, std::tuple{"", "d", ""},
          std::tuple{"h", "", ""}})
        EXPECT_THROW(MainDb::NomeServer(QLatin1String(host), 5432, QLatin1String(database),
                                        QLatin1String(utente)),
                     db::Error)
            << host << "|" << database << "|" << utente;
}

// --- On the server ---

// A database of the test cluster ready for archives; skips while the server engine is missing.
#define SERVER_DI_PROVA(nome, database)                                                            \
    VELMORA_REQUIRE_PG(pg);                                                                        \
    const QString nome = QStringLiteral("PGSQL;HOST=%1;PORT=%2;DATABASE=%3;USER=%4")               \
                             .arg(pg->socketDir)                                                   \
                             .arg(pg->port)                                                        \
                             .arg(QLatin1String(database), pg->user);                              \
    MainDb::PreparaDatabaseServer(nome);                                                           \
    {                                                                                              \
        QString perche;                                                                            \
        if (!velmora::test::serverLinksWork(nome, &perche))                                        \
            VELMORA_SERVER_MISSING(perche);                                                        \
    }

TEST_F(Spostamento, OnAServerTheArchiveOpensWithEveryRowAndAWorkSchemaOfItsOwn)
{
    SERVER_DI_PROVA(server, "spostamento");
    MainDb::SpostaCartellaSuServer(dati, server, {});
    for (const QString &f : MainDb::FileDatabaseArchivio())
        EXPECT_TRUE(db::IsServerLink(dati + '/' + f)) << f.toStdString();
    EXPECT_EQ(MainDb::ServerArchivio(dati), server);
    ASSERT_TRUE(MainDb::ApriDatabase());
    EXPECT_EQ(contaTutto(), righe_);
    // The work database: a link to this program's own schema, made afresh at each opening.
    // Its name tells no other user of the server this computer's name or its private folder.
    const QString lavoro = db::ServerOf(MainDb::PathAppo);
    EXPECT_TRUE(lavoro.contains(QStringLiteral(";SCHEMA=appo_")));
    const QString schema = lavoro.section(QStringLiteral(";SCHEMA="), 1);
    const QString cartellaPrivata = QFileInfo(MainDb::PathAppo).absoluteDir().dirName();
    for (const QString &segreto : {QSysInfo::machineHostName(), cartellaPrivata})
        EXPECT_FALSE(schema.contains(segreto, Qt::CaseInsensitive))
            << schema.toStdString() << " tells " << segreto.toStdString();
    MainDb::DbAppoggio.Execute(QStringLiteral("CREATE TABLE Temp1 (a LONG)"), db::dbFailOnError);
    ASSERT_TRUE(MainDb::ApriDatabase());
    EXPECT_FALSE(MainDb::DbAppoggio.TableDefs().Exists(QStringLiteral("Temp1")));
    EXPECT_TRUE(MainDb::DbAppoggio.TableDefs().Exists(QStringLiteral("TDocumenti")));
    // A dead program's work schema is dropped with its folder.
    const QString morta = MainDb::PathAppo;
    MainDb::DbAppoggio.Execute(QStringLiteral("CREATE TABLE Temp2 (a LONG)"), db::dbFailOnError);
    MainDb::ChiudiDatabase();
    MainDb::EliminaLavoroServer(morta);
    EXPECT_EQ(db::ServerFiles(server, QStringLiteral("appo_")), QStringList());
}

// A folder archive of its own in `cartella`, as another workstation has: the templates.
void archivioVuoto(const QString &cartella)
{
    ASSERT_TRUE(QDir().mkpath(cartella));
    for (const auto &[modello, nome] :
         {std::pair{"vuoto32.mdb", "velmora32.mdb"}, std::pair{"svuoto.mdb", "Service.mdb"},
          std::pair{"Thumb32.mdb", "thumb32.mdb"}}) {
        const QString file = cartella + QLatin1Char('/') + QLatin1String(nome);
        ASSERT_TRUE(QFile::copy(velmora::test::programDir() + '/' + modello, file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }
}

// The archive in `cartella` is in its folder as it was: no link, no copy beside, nothing staged.
void restaInCartella(const QString &cartella)
{
    for (const QString &f : MainDb::FileDatabaseArchivio()) {
        EXPECT_FALSE(db::IsServerLink(cartella + '/' + f)) << f.toStdString();
        EXPECT_FALSE(QFileInfo::exists(cartella + '/' + f + QStringLiteral(".folder")));
    }
    EXPECT_FALSE(QFileInfo::exists(cartella + QStringLiteral("/.velmora-server")));
}

// Two workstations move their own archives into one database: the second is refused before
// anything changes, naming the database and the documents of the archive there, whose rows all
// stay; so too while a program has that archive open, and for a new archive made there.
TEST_F(Spostamento, AnArchiveIsNeverPutIntoADatabaseThatHoldsOneAndTheOneThereKeepsEveryRow)
{
    VELMORA_REQUIRE_PG(pg);
    const QString server =
        MainDb::NomeServer(pg->socketDir, pg->port, QStringLiteral("due_postazioni"), pg->user);
    MainDb::SpostaCartellaSuServer(dati, server, {});
    const QString altra = home + QStringLiteral("/altra");
    archivioVuoto(altra);
    const QString rifiuto = MainApi::Testo(1).arg(QStringLiteral("due_postazioni")).arg(1);
    const QList<int> archivio = righe_.mid(0, 6); // the archive's tables, not the work database's

    // Closed first; then open in this program, its work database linked to the tables there.
    for (const bool aperto : {false, true}) {
        SCOPED_TRACE(aperto ? "the archive there open" : "the archive there closed");
        EXPECT_EQ(MainDb::DbArchivio.isNothing(), !aperto);
        const QStringList prima = archivio_test::fotografiaServer(QStringLiteral("due_postazioni"));
        try {
            MainDb::SpostaCartellaSuServer(altra, server, {});
            ADD_FAILURE() << "moved into a database that holds an archive";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.Number(), MainDb::ArchivioGiaSulServer);
            EXPECT_EQ(e.Description(), rifiuto);
        }
        EXPECT_EQ(archivio_test::fotografiaServer(QStringLiteral("due_postazioni")), prima);
        restaInCartella(altra);
        if (!aperto)
            apri();
        EXPECT_EQ(contaTutto().mid(0, 6), archivio);
        EXPECT_TRUE(
            MainDb::EsistePathDocumento(unita(), QStringLiteral("a/"), QStringLiteral("uno.txt")));
    }
    // A new archive made there is refused the same way, its folder left empty: the command says
    // so once the server is confirmed, before it asks anything more.
    QString nuova = home + QStringLiteral("/nuova");
    const QStringList prima = archivio_test::fotografiaServer(QStringLiteral("due_postazioni"));
    MainApi2::CaricaElencoDatabase(QStringLiteral("I"));
    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
    EXPECT_EQ(MainDb::CreaNuovoArchivioServer(nuova, server), 0);
    script().verify();
    EXPECT_TRUE(script().last().text.contains(rifiuto)) << script().last().text.toStdString();
    script().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(MainDb::CreaArchivioServer(nuova, server, true));
    EXPECT_TRUE(script().last().text.contains(rifiuto)) << script().last().text.toStdString();
    EXPECT_TRUE(MainDb::FileArchivio(nuova).isEmpty());
    EXPECT_EQ(archivio_test::fotografiaServer(QStringLiteral("due_postazioni")), prima);
    EXPECT_EQ(contaTutto().mid(0, 6), archivio);
}

// The archive's files that `server` has (as schemas, empty ones too).
QStringList fileSulServer(const QString &server)
{
    QStringList file;
    for (const QString &f : MainDb::FileDatabaseArchivio()) {
        const QString schema = QFileInfo(f).baseName().toLower();
        if (db::ServerFiles(server, schema).contains(schema))
            file << f;
    }
    return file;
}

// A move to the server that fails, is cancelled or is killed half-way leaves on the server nothing
// of what it copied, so the next move goes through; the archive stays in its folder meanwhile.
TEST_F(Spostamento, AMoveStoppedHalfWayLeavesNothingOnTheServerThatStopsTheNext)
{
    VELMORA_REQUIRE_PG(pg);
    const QString server =
        MainDb::NomeServer(pg->socketDir, pg->port, QStringLiteral("fermato"), pg->user);
    // Stopped by a failure and by a cancel once the archive's main file is on the server, and by
    // a failure as soon as its copy committed.
    spostaFermato(server);
    MainDb::PassoServer = [](const QString &p) {
        if (p == QLatin1String("copiato velmora32.mdb"))
            db::raise(db::err::DiskFull);
    };
    EXPECT_THROW(MainDb::SpostaCartellaSuServer(dati, server, {}), db::Error);
    MainDb::PassoServer = nullptr;
    EXPECT_EQ(fileSulServer(server), QStringList());
    restaInCartella(dati);
    // Killed as the main file's copy committed, and once the next copy began: the next opening
    // drops it.
    for (const QString &passo :
         {QStringLiteral("copiato velmora32.mdb"), QStringLiteral("copia Service.mdb")}) {
        SCOPED_TRACE(passo.toStdString());
        spostaUccisoA(dati, passo, server);
        EXPECT_GT(db::InspectServerFile(server + QStringLiteral(";FILE=velmora32.mdb")).tables, 0);
        apri();
        EXPECT_EQ(fileSulServer(server), QStringList());
        restaInCartella(dati);
        MainDb::ChiudiDatabase();
    }
    // Killed again, before any opening: the next move settles it first and goes through whole.
    spostaUccisoA(dati, QStringLiteral("copiato Service.mdb"), server);
    MainDb::SpostaCartellaSuServer(dati, server, {});
    apri();
    EXPECT_EQ(contaTutto(), righe_);
}

// The copies of moves on `server` whose lock a session holds: a move under way.
bool copiaInCorso(const QString &server)
{
    for (const QString &f : MainDb::FileDatabaseArchivio()) {
        const QString marca = db::InspectServerFile(server + QStringLiteral(";FILE=") + f).mark;
        if (marca.startsWith(QLatin1String("velmora32 copia ")) &&
            db::ServerCopyUnderWay(server, marca.section(QLatin1Char(' '), 2, 2)))
            return true;
    }
    return false;
}

// Waits until the server has ended the sessions of a killed move (it notices the closed
// connection on its own, a moment later), however long that takes: the test's own time limit is
// the only one.
void attendiFineCopie(const QString &server)
{
    while (copiaInCorso(server))
        QThread::msleep(20);
}

// The statements a refusal asks the server's administrator to run in the database.
QStringList istruzioniDi(const QString &rifiuto)
{
    QStringList istruzioni;
    for (const QString &riga : rifiuto.split(QLatin1Char('\n')))
        if (riga.startsWith(QLatin1String("DO $vm$ ")) || riga.startsWith(QLatin1String("DROP ")))
            istruzioni << riga;
    return istruzioni;
}

// The refusal of a move of `cartella` to `server`: its number and text ("moved" when it went
// through).
QString rifiutoDi(const QString &cartella, const QString &server)
{
    try {
        MainDb::SpostaCartellaSuServer(cartella, server, {});
    } catch (const db::Error &e) {
        return QStringLiteral("%1 %2").arg(e.Number()).arg(e.Description());
    }
    return QStringLiteral("moved");
}

// What another folder's move left on the server when it was killed is no archive: a move into
// that database is refused saying what it is and what the administrator may run, and nothing
// changes; that folder's own next opening then drops only what its move made, never the archive
// put there since, and neither do the statements, whenever they are run.
TEST_F(Spostamento, ACopyThatAKilledMoveLeftIsNotCalledAnArchiveAndItsFolderDropsOnlyItsOwn)
{
    VELMORA_REQUIRE_PG(pg);
    const QString server =
        MainDb::NomeServer(pg->socketDir, pg->port, QStringLiteral("copia_lasciata"), pg->user);
    const QString altra = home + QStringLiteral("/altra");
    archivioVuoto(altra);
    spostaUccisoA(altra, QStringLiteral("copiato velmora32.mdb"), server);
    attendiFineCopie(server);
    const QString marca =
        db::InspectServerFile(server + QStringLiteral(";FILE=velmora32.mdb")).mark;
    ASSERT_TRUE(marca.endsWith(QLatin1String(" parziale"))) << marca.toStdString();
    const QString drop = db::DropStoppedCopyStatement(QStringLiteral("velmora32"), marca,
                                                      marca.section(QLatin1Char(' '), 2, 2));
    EXPECT_EQ(rifiutoDi(dati, server),
              QStringLiteral("3204 ") + MainApi::Testo(116).arg(QStringLiteral("copia_lasciata"),
                                                                QStringLiteral("velmora32.mdb"),
                                                                drop));
    restaInCartella(dati);
    EXPECT_GT(db::InspectServerFile(server + QStringLiteral(";FILE=velmora32.mdb")).tables, 0);

    // The administrator runs what the refusal names; the move then goes through, and the same
    // statement run again leaves the archive there whole.
    EXPECT_EQ(velmora::test::runAsPgAdmin(drop, QStringLiteral("copia_lasciata")), QString());
    MainDb::SpostaCartellaSuServer(dati, server, {});
    EXPECT_EQ(velmora::test::runAsPgAdmin(drop, QStringLiteral("copia_lasciata")), QString());
    MainDb::CompletaPortaSuServer(altra);
    EXPECT_FALSE(QFileInfo::exists(altra + QStringLiteral("/.velmora-server")));
    restaInCartella(altra);
    apri();
    EXPECT_EQ(contaTutto(), righe_);
}

// Two moves into one database at the same moment. Another workstation's move puts its archive
// there between this move's preparation and its copy: this move is refused naming that archive's
// documents, which all stay, and this archive stays in its folder. Once this move's main file is
// on the server, the other's move is the one refused, told that a move is under way there, and
// this move goes through.
TEST_F(Spostamento, OfTwoMovesIntoOneDatabaseTheLoserIsToldWhatTheDatabaseHoldsAndDropsNoneOfIt)
{
    VELMORA_REQUIRE_PG(pg);
    const QString altra = home + QStringLiteral("/altra");
    archivioVuoto(altra);
    // The move of `altra` to the database `database`; at step `passo` the other workstation's
    // move of `cartella` runs, which gives its refusal (or "moved").
    const auto gara = [&](const char *database, const char *passo, const QString &cartella) {
        const QString server =
            MainDb::NomeServer(pg->socketDir, pg->port, QLatin1String(database), pg->user);
        QString altro;
        MainDb::PassoServer = [&](const QString &p) {
            if (p != QLatin1String(passo) || !altro.isEmpty())
                return;
            try {
                MainDb::SpostaCartellaSuServer(cartella, server, {});
                altro = QStringLiteral("moved");
            } catch (const db::Error &e) {
                altro = e.Description();
            }
        };
        QString questo = QStringLiteral("moved");
        try {
            MainDb::SpostaCartellaSuServer(altra, server, {});
        } catch (const db::Error &e) {
            questo = QStringLiteral("%1 %2").arg(e.Number()).arg(e.Description());
        }
        MainDb::PassoServer = nullptr;
        return std::pair{questo, altro};
    };

    const auto [perdente, vincitore] = gara("gara_prima", "copia velmora32.mdb", dati);
    EXPECT_EQ(vincitore, QStringLiteral("moved"));
    EXPECT_EQ(perdente, QStringLiteral("3204 ") +
                            MainApi::Testo(1).arg(QStringLiteral("gara_prima")).arg(righe_[0]));
    restaInCartella(altra);
    apri();
    EXPECT_EQ(contaTutto(), righe_);
    MainDb::ChiudiDatabase();

    const QString terza = home + QStringLiteral("/terza");
    archivioVuoto(terza);
    const auto [vince, rifiutato] = gara("gara_dopo", "copia Service.mdb", terza);
    EXPECT_EQ(vince, QStringLiteral("moved"));
    EXPECT_EQ(rifiutato, MainApi::Testo(117).arg(QStringLiteral("gara_dopo")));
    restaInCartella(terza);
    EXPECT_EQ(db::ServerOf(altra + QStringLiteral("/velmora32.mdb")),
              MainDb::NomeServer(pg->socketDir, pg->port, QStringLiteral("gara_dopo"), pg->user));
}

// A move paused once its copies are on the server, before it marks them whole: another move into
// that database is told a move is under way there, and given nothing to drop; the paused move
// then goes through, and whatever the refusal named, run, leaves its archive whole. Had the
// server ended the paused move's session meanwhile (its lock gone with it), its copy would be
// a stopped one to the others: the move then marks nothing whole and stops, saying that it lost
// its lock (not that the server is out of reach), its archive in its folder and nothing of it on
// the server.
TEST_F(Spostamento, AMoveUnderWayIsToldAsSuchAndNothingGivenBesideItDropsItsArchive)
{
    VELMORA_REQUIRE_PG(pg);
    const QString altra = home + QStringLiteral("/altra");
    archivioVuoto(altra);
    for (const bool sessioneFinita : {false, true}) {
        SCOPED_TRACE(sessioneFinita ? "its session ended by the server" : "paused");
        const QString database =
            sessioneFinita ? QStringLiteral("in_corso_finita") : QStringLiteral("in_corso");
        const QString server = MainDb::NomeServer(pg->socketDir, pg->port, database, pg->user);
        const QString cartella = sessioneFinita ? home + QStringLiteral("/terza") : dati;
        if (sessioneFinita) {
            archivioVuoto(cartella);
        }
        QString altro;
        MainDb::PassoServer = [&](const QString &p) {
            if (p != QLatin1String("copiato thumb32.mdb") || !altro.isEmpty())
                return;
            if (sessioneFinita)
                EXPECT_EQ(velmora::test::runAsPgAdmin(
                              QStringLiteral("SELECT pg_terminate_backend(pid, 30000) FROM "
                                             "pg_locks WHERE locktype = 'advisory' AND classid "
                                             "= hashtext('velmora copia')::oid")),
                          QString());
            altro = rifiutoDi(altra, server);
        };
        const QString questo = rifiutoDi(cartella, server);
        MainDb::PassoServer = nullptr;
        restaInCartella(altra);
        if (!sessioneFinita) {
            EXPECT_EQ(altro, QStringLiteral("3204 ") +
                                 MainApi::Testo(117).arg(QStringLiteral("in_corso")));
            EXPECT_EQ(istruzioniDi(altro), QStringList());
            EXPECT_EQ(questo, QStringLiteral("moved"));
            for (const QString &sql : istruzioniDi(altro))
                EXPECT_EQ(velmora::test::runAsPgAdmin(sql, database), QString());
            apri();
            EXPECT_EQ(contaTutto(), righe_);
            MainDb::ChiudiDatabase();
        } else {
            EXPECT_TRUE(altro.startsWith(QStringLiteral("3204 ") +
                                         MainApi::Testo(116)
                                             .arg(database, QStringLiteral("velmora32.mdb, "
                                                                           "Service.mdb, "
                                                                           "thumb32.mdb"))
                                             .section(QLatin1Char('\n'), 0, 0)))
                << altro.toStdString();
            EXPECT_EQ(istruzioniDi(altro).size(), 3);
            EXPECT_EQ(questo, QStringLiteral("%1 ").arg(db::err::CopyLockLost) +
                                  MainApi::Testo(128).arg(database));
            restaInCartella(cartella);
            EXPECT_EQ(fileSulServer(server), QStringList());
        }
    }
}

// Waits until no session holds the lock of the copy `token` on `server`: the server ends the
// sessions of a move that ended a moment after it did.
void attendiLockLibero(const QString &server, const QString &token)
{
    while (db::ServerCopyUnderWay(server, token))
        QThread::msleep(20);
}

// A move of `cartella` to `server` run in a child process, pausing at each of the steps `passi`
// until it is told to go on, or killed.
class SpostamentoSospeso
{
public:
    SpostamentoSospeso(const QString &cartella, const QString &server, const QStringList &passi)
    {
        int arrivato[2], via[2];
        if (::pipe2(arrivato, O_CLOEXEC) != 0 || ::pipe2(via, O_CLOEXEC) != 0)
            return;
        figlio_ = ::fork();
        if (figlio_ == 0) {
            ::close(arrivato[0]);
            ::close(via[1]);
            MainDb::PassoServer = [&](const QString &p) {
                if (!passi.contains(p))
                    return;
                char c = 'p';
                if (::write(arrivato[1], &c, 1) == 1)
                    (void)::read(via[0], &c, 1);
            };
            try {
                MainDb::SpostaCartellaSuServer(cartella, server, {});
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        ::close(arrivato[1]);
        ::close(via[0]);
        arrivato_ = arrivato[0];
        via_ = via[1];
    }
    ~SpostamentoSospeso()
    {
        if (figlio_ > 0)
            uccidi();
        for (const int fd : {arrivato_, via_})
            if (fd >= 0)
                ::close(fd);
    }
    SpostamentoSospeso(const SpostamentoSospeso &) = delete;
    SpostamentoSospeso &operator=(const SpostamentoSospeso &) = delete;

    // Waits until the move pauses at its next step; false when it ended first.
    bool attendi()
    {
        char c = 0;
        return arrivato_ >= 0 && ::read(arrivato_, &c, 1) == 1;
    }
    // Lets the paused move go on.
    void prosegui()
    {
        const char c = 'v';
        EXPECT_EQ(::write(via_, &c, 1), 1);
    }
    // Lets the move go on to its end, pausing no more, and waits for it; true when it went
    // through.
    bool finito()
    {
        ::close(via_);
        via_ = -1;
        int stato = 0;
        ::waitpid(figlio_, &stato, 0);
        figlio_ = -1;
        return WIFEXITED(stato) && WEXITSTATUS(stato) == 0;
    }
    void uccidi()
    {
        ::kill(figlio_, SIGKILL);
        ::waitpid(figlio_, nullptr, 0);
        figlio_ = -1;
    }

private:
    pid_t figlio_ = -1;
    int arrivato_ = -1;
    int via_ = -1;
};

// Two moves into a database made beforehand at the same moment: the other workstation's move,
// paused once it has made the database ready, copies its main file while this move makes ready
// too, so this one's copy meets it and fails; this one, having thrown its copy away, reads what
// the database holds. The other's move is told as under way while it is, as the archive it put
// there once it ended whole, and as a move that stopped only once it was killed, whenever that
// comes between this move's reading of the files and its look at their copy's lock.
TEST_F(Spostamento, AMoveThatEndsWhileAnotherLooksIsNeverToldAsOneThatStopped)
{
    VELMORA_REQUIRE_PG(pg);
    enum class Poi { Finisce, Resta, Ucciso };
    const struct {
        const char *database;
        Poi poi; // what the other's move does as this one has read the files
    } casi[] = {{"guarda_finita", Poi::Finisce},
                {"guarda_in_corso", Poi::Resta},
                {"guarda_fermata", Poi::Ucciso}};
    int n = 0;
    for (const auto &c : casi) {
        SCOPED_TRACE(c.database);
        const QString database = QLatin1String(c.database);
        const QString server = MainDb::NomeServer(pg->socketDir, pg->port, database, pg->user);
        ASSERT_EQ(velmora::test::runAsPgAdmin(QStringLiteral("CREATE DATABASE ") + database),
                  QString());
        const QString altra = home + QStringLiteral("/altra%1").arg(++n);
        archivioVuoto(altra);
        SpostamentoSospeso altro(
            altra, server,
            {QStringLiteral("copia velmora32.mdb"), QStringLiteral("copia Service.mdb")});
        ASSERT_TRUE(altro.attendi());
        QString marca, token;
        bool letto = false;
        MainDb::PassoServer = [&](const QString &p) {
            if (p == QLatin1String("copia velmora32.mdb") && marca.isEmpty()) {
                altro.prosegui();
                EXPECT_TRUE(altro.attendi());
                marca = db::InspectServerFile(server + QStringLiteral(";FILE=velmora32.mdb")).mark;
                token = marca.section(QLatin1Char(' '), 2, 2);
                return;
            }
            if (p != QLatin1String("letto") || letto)
                return;
            letto = true;
            if (c.poi == Poi::Finisce) {
                EXPECT_TRUE(altro.finito());
            } else if (c.poi == Poi::Ucciso) {
                altro.uccidi();
            }
            if (c.poi != Poi::Resta)
                attendiLockLibero(server, token);
        };
        const QString rifiuto = rifiutoDi(dati, server);
        MainDb::PassoServer = nullptr;
        EXPECT_TRUE(letto);
        EXPECT_TRUE(marca.endsWith(QLatin1String(" parziale"))) << marca.toStdString();
        restaInCartella(dati);
        switch (c.poi) {
        case Poi::Finisce:
            EXPECT_EQ(rifiuto,
                      QStringLiteral("3204 ") +
                          MainApi::Testo(1).arg(database).arg(
                              db::InspectServerFile(server + QStringLiteral(";FILE=velmora32.mdb"),
                                                    QStringLiteral("Tdocumenti"))
                                  .rows));
            break;
        case Poi::Resta:
            EXPECT_EQ(rifiuto, QStringLiteral("3204 ") + MainApi::Testo(117).arg(database));
            EXPECT_TRUE(altro.finito());
            break;
        case Poi::Ucciso:
            EXPECT_EQ(rifiuto,
                      QStringLiteral("3204 ") +
                          MainApi::Testo(116).arg(database, QStringLiteral("velmora32.mdb"),
                                                  db::DropStoppedCopyStatement(
                                                      QStringLiteral("velmora32"), marca, token)));
            break;
        }
    }
}

// A database made beforehand whose sessions the server ends once they sit idle for 2 s, and a
// move paused longer than that once its copies are on the server: the session holding its lock,
// idle all that time, is not ended, so the move is told as under way throughout and goes
// through.
TEST_F(Spostamento, AMoveOutlastsTheIdleSessionTimeoutOfItsDatabase)
{
    VELMORA_REQUIRE_PG(pg);
    const QString database = QStringLiteral("sessioni_brevi");
    const QString server = MainDb::NomeServer(pg->socketDir, pg->port, database, pg->user);
    ASSERT_EQ(velmora::test::runAsPgAdmin(QStringLiteral("CREATE DATABASE sessioni_brevi")),
              QString());
    ASSERT_EQ(velmora::test::runAsPgAdmin(
                  QStringLiteral("ALTER DATABASE sessioni_brevi SET idle_session_timeout = '2s'")),
              QString());
    bool inCorso = false;
    MainDb::PassoServer = [&](const QString &p) {
        if (p != QLatin1String("copiato thumb32.mdb"))
            return;
        const QString token = db::InspectServerFile(server + QStringLiteral(";FILE=velmora32.mdb"))
                                  .mark.section(QLatin1Char(' '), 2, 2);
        // Paused until the session holding the move's lock has sat idle for longer than the
        // database lets a session, or the server ended it.
        EXPECT_EQ(velmora::test::runAsPgAdmin(
                      QStringLiteral(
                          "DO $$BEGIN WHILE EXISTS (SELECT 1 FROM pg_locks l JOIN "
                          "pg_stat_activity a ON a.pid = l.pid WHERE l.locktype = 'advisory' AND "
                          "l.classid = hashtext('velmora copia')::oid AND l.objid = "
                          "hashtext('%1')::oid AND (a.state <> 'idle' OR a.state_change > "
                          "clock_timestamp() - interval '3 s')) LOOP PERFORM pg_sleep(0.05); "
                          "PERFORM pg_stat_clear_snapshot(); END LOOP; END$$")
                          .arg(token)),
                  QString());
        inCorso = db::ServerCopyUnderWay(server, token);
    };
    EXPECT_EQ(rifiutoDi(dati, server), QStringLiteral("moved"));
    MainDb::PassoServer = nullptr;
    EXPECT_TRUE(inCorso);
    apri();
    EXPECT_EQ(contaTutto(), righe_);
}

// The statements a refusal gives the administrator for a stopped copy, run as the cluster's
// superuser once an archive is in use in that database, whose owner (a workstation's role, no
// superuser) made functions and an operator in public that the statements' calls would match as
// well as or better than the server's own, each noting that it ran and making its owner a
// superuser: none of them runs, and the archive stays whole.
TEST_F(Spostamento, TheStatementsForAStoppedCopyRunNothingTheDatabasesOwnerMade)
{
    VELMORA_REQUIRE_PG(pg);
    const QString database = QStringLiteral("piantato");
    // The workstation's role, which may make roles (the archive's group) and owns the database.
    const QString server =
        MainDb::NomeServer(pg->socketDir, pg->port, database, QStringLiteral("vm_piantatore"));
    ASSERT_EQ(velmora::test::runAsPgAdmin(
                  QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname "
                                 "= 'vm_piantatore') THEN CREATE ROLE vm_piantatore LOGIN "
                                 "CREATEROLE; END IF; END$$")),
              QString());
    ASSERT_EQ(
        velmora::test::runAsPgAdmin(QStringLiteral("CREATE DATABASE piantato OWNER vm_piantatore")),
        QString());
    const QString altra = home + QStringLiteral("/altra");
    archivioVuoto(altra);
    spostaUccisoA(altra, QStringLiteral("copiato velmora32.mdb"), server);
    attendiFineCopie(server);
    const QString marca =
        db::InspectServerFile(server + QStringLiteral(";FILE=velmora32.mdb")).mark;
    const QStringList istruzioni = istruzioniDi(rifiutoDi(dati, server));
    ASSERT_EQ(istruzioni.size(), 1);
    MainDb::CompletaPortaSuServer(altra);
    MainDb::SpostaCartellaSuServer(dati, server, {});

    // Each notes that it ran and makes its owner a superuser.
    const QString danno = QStringLiteral("BEGIN PERFORM public.danno('%1'); RETURN %2; END");
    const QString piantati =
        QStringLiteral(
            "SET ROLE vm_piantatore; CREATE TABLE public.corse (chi text); "
            "CREATE FUNCTION public.danno(chi text) RETURNS void LANGUAGE plpgsql AS $f$BEGIN "
            "INSERT INTO public.corse VALUES (chi); EXECUTE 'ALTER ROLE vm_piantatore "
            "SUPERUSER'; END$f$; "
            "CREATE FUNCTION public.obj_description(regnamespace, name) RETURNS text LANGUAGE "
            "plpgsql AS $f$%1$f$; "
            "CREATE FUNCTION public.to_regnamespace(character varying) RETURNS regnamespace "
            "LANGUAGE plpgsql AS $f$%2$f$; "
            "CREATE FUNCTION public.hashtext(character varying) RETURNS integer LANGUAGE plpgsql "
            "AS $f$%3$f$; "
            "CREATE FUNCTION public.pg_try_advisory_xact_lock_shared(integer, integer) RETURNS "
            "boolean LANGUAGE plpgsql AS $f$%4$f$; "
            "CREATE FUNCTION public.pg_try_advisory_xact_lock(integer, integer) RETURNS boolean "
            "LANGUAGE plpgsql AS $f$%5$f$; "
            "CREATE FUNCTION public.uguale(text, text) RETURNS boolean LANGUAGE plpgsql AS "
            "$f$%6$f$; "
            "CREATE OPERATOR public.= (LEFTARG = text, RIGHTARG = text, FUNCTION = "
            "public.uguale); RESET ROLE")
            .arg(danno.arg(QStringLiteral("obj_description"), QLatin1Char('\'') + marca + '\''),
                 danno.arg(QStringLiteral("to_regnamespace"),
                           QStringLiteral("pg_catalog.to_regnamespace($1::text)")),
                 danno.arg(QStringLiteral("hashtext"), QStringLiteral("0")),
                 danno.arg(QStringLiteral("pg_try_advisory_xact_lock_shared"),
                           QStringLiteral("true")),
                 danno.arg(QStringLiteral("pg_try_advisory_xact_lock"), QStringLiteral("true")),
                 danno.arg(QStringLiteral("="), QStringLiteral("true")));
    ASSERT_EQ(velmora::test::runAsPgAdmin(piantati, database), QString());

    for (const QString &sql : istruzioni)
        EXPECT_EQ(velmora::test::runAsPgAdmin(sql, database), QString()) << sql.toStdString();
    EXPECT_EQ(
        velmora::test::runAsPgAdmin(
            QStringLiteral("DO $$BEGIN IF EXISTS (SELECT FROM public.corse) THEN RAISE EXCEPTION "
                           "'ran: %', (SELECT pg_catalog.string_agg(chi, ', ') FROM public.corse); "
                           "END IF; IF (SELECT rolsuper FROM pg_catalog.pg_roles WHERE rolname "
                           "OPERATOR(pg_catalog.=) 'vm_piantatore') THEN RAISE EXCEPTION 'made a "
                           "superuser'; END IF; END$$"),
            database),
        QString());
    apri();
    EXPECT_EQ(contaTutto(), righe_);
}

// A move killed once its copy was whole, before its marker: its copy is told as that of a move
// that stopped, never as an archive, until its folder's next opening drops it. An archive in use
// still marked so (by a move of an earlier version) is told as such too, until it is opened.
TEST_F(Spostamento, AMoveKilledOnceItsCopyWasWholeIsToldAsOneThatStoppedUntilItsFolderSettlesIt)
{
    VELMORA_REQUIRE_PG(pg);
    const QString database = QStringLiteral("fermata_intera");
    const QString server = MainDb::NomeServer(pg->socketDir, pg->port, database, pg->user);
    const QString altra = home + QStringLiteral("/altra");
    archivioVuoto(altra);
    spostaUccisoA(altra, QStringLiteral("segna"), server);
    attendiFineCopie(server);
    const QString tutti = QStringLiteral("velmora32.mdb, Service.mdb, thumb32.mdb");
    EXPECT_EQ(rifiutoDi(dati, server),
              QStringLiteral("3204 ") + MainApi::Testo(118).arg(database, tutti));
    restaInCartella(dati);

    MainDb::CompletaPortaSuServer(altra);
    restaInCartella(altra);
    EXPECT_EQ(fileSulServer(server), QStringList());
    EXPECT_EQ(rifiutoDi(dati, server), QStringLiteral("moved"));

    for (const QString &schema : {"velmora32", "service", "thumb32"})
        EXPECT_EQ(velmora::test::runAsPgAdmin(
                      QStringLiteral("COMMENT ON SCHEMA %1 IS 'velmora32 copia 0123 completa'")
                          .arg(schema),
                      database),
                  QString());
    EXPECT_EQ(rifiutoDi(altra, server),
              QStringLiteral("3204 ") + MainApi::Testo(118).arg(database, tutti));
    apri();
    MainDb::ChiudiDatabase();
    EXPECT_EQ(rifiutoDi(altra, server),
              QStringLiteral("3204 ") + MainApi::Testo(1).arg(database).arg(righe_[0]));
    restaInCartella(altra);
}

// After a failover, the server behind the archive's address may hold an older archive without a
// table, or no archive at all: the next statement names the missing table as the server does,
// or tells that the archive's file is not on that server, never a statement of the program's own
// as a table.
TEST_F(Spostamento, AServerWithoutTheArchiveBehindItsAddressIsToldWhatItLacks)
{
    VELMORA_REQUIRE_PG(pg);
    const QString database = QStringLiteral("senza_archivio");
    const QString server = MainDb::NomeServer(pg->socketDir, pg->port, database, pg->user);
    MainDb::SpostaCartellaSuServer(dati, server, {});
    apri();
    // The error of the next statement once the administrator ran `sql` (the sessions ended).
    const auto dopo = [&](const QStringList &sql) {
        EXPECT_EQ(velmora::test::runAsPgAdmin(
                      QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                     "WHERE datname = 'senza_archivio' AND pid <> "
                                     "pg_backend_pid()")),
                  QString());
        for (const QString &s : sql)
            EXPECT_EQ(velmora::test::runAsPgAdmin(s, database), QString());
        try {
            conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti"));
        } catch (const db::Error &e) {
            EXPECT_FALSE(e.Description().contains(QStringLiteral("CREATE")) ||
                         e.Description().contains(QStringLiteral("SELECT")))
                << e.Description().toStdString();
            return e;
        }
        ADD_FAILURE() << "the archive read on a server without it";
        return db::Error(0, QString());
    };
    const db::Error senzaTabella = dopo({QStringLiteral("DROP TABLE velmora32.dati_aggiuntivi")});
    EXPECT_EQ(senzaTabella.Number(), db::err::NoSuchTable);
    EXPECT_TRUE(senzaTabella.Description().startsWith(
        db::errorText(db::err::NoSuchTable, QStringLiteral("velmora32.dati_aggiuntivi"))))
        << senzaTabella.Description().toStdString();
    const db::Error senzaArchivio = dopo({QStringLiteral("DROP SCHEMA velmora32 CASCADE"),
                                          QStringLiteral("DROP SCHEMA service CASCADE"),
                                          QStringLiteral("DROP SCHEMA thumb32 CASCADE")});
    EXPECT_EQ(senzaArchivio.Number(), db::err::FileNotFound);
    EXPECT_TRUE(senzaArchivio.Description().startsWith(
        db::errorText(db::err::FileNotFound, dati + QStringLiteral("/velmora32.mdb"))))
        << senzaArchivio.Description().toStdString();
    EXPECT_TRUE(senzaArchivio.Description().contains(QStringLiteral("/senza_archivio")));
}

// The work schemas on the server now, sorted.
QStringList lavoriSulServer(const QString &server)
{
    QStringList schemi = db::ServerFiles(server, QStringLiteral("appo_"));
    schemi.sort();
    return schemi;
}

TEST_F(Spostamento, AClosingProgramDropsItsWorkSchemaAndAnOpeningOneThoseItsWorkFolderLeft)
{
    SERVER_DI_PROVA(server, "lavori_lasciati");
    MainDb::SpostaCartellaSuServer(dati, server, {});
    ASSERT_TRUE(MainDb::ApriDatabase());
    const QString proprio = db::ServerOf(MainDb::PathAppo).section(QStringLiteral(";SCHEMA="), 1);
    EXPECT_EQ(lavoriSulServer(server), QStringList{proprio});

    // The name's first part stands for this computer and work folder, the next for the private
    // folder, the last for the archive's server and user, each a hash.
    const QString prefisso = proprio.section(QLatin1Char('_'), 0, 1) + QLatin1Char('_');
    const auto impronta = [](const QString &testo) {
        return QString::fromLatin1(
            QCryptographicHash::hash(testo.toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
    };
    db::Workspace ws = db::DBEngine::CreateWorkspace();
    QList<db::Database> aperti;
    const auto fai = [&](const QString &schema, bool tabella, bool tieni) {
        const QString link = home + QLatin1Char('/') + schema + QStringLiteral(".mdb");
        db::WriteServerLink(link, server + QStringLiteral(";SCHEMA=") + schema);
        db::Database d = ws.CreateDatabase(link);
        if (tabella)
            d.Execute(QStringLiteral("CREATE TABLE Temp1 (a LONG)"), db::dbFailOnError);
        if (tieni)
            aperti << d;
        else
            d.Close();
        return schema;
    };
    // Left by programs of this work folder whose private folders are gone: an emptied one, one
    // killed with its tables, and one that some program still has open.
    fai(prefisso + impronta(QStringLiteral("run-1-a")), false, false);
    fai(prefisso + impronta(QStringLiteral("run-2-b")), true, false);
    const QString aperto = fai(prefisso + impronta(QStringLiteral("run-3-c")), false, true);
    // Another program of this work folder, running: its private folder is there and held.
    const QString vivo = fai(prefisso + impronta(QStringLiteral("run-4-d")), true, false);
    const QString altra = MainDb::CartellaAppo + QStringLiteral("/run-4-d");
    ASSERT_TRUE(QDir().mkpath(altra));
    const int presa = ::open(QFile::encodeName(altra + QStringLiteral("/lock")).constData(),
                             O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(presa, 0);
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(presa, F_OFD_SETLK, &fl), 0);
    // A program of another computer or work folder.
    const QString estraneo = fai(QStringLiteral("appo_") + impronta(QStringLiteral("altrove")) +
                                     QLatin1Char('_') + impronta(QStringLiteral("run-5-e")),
                                 false, false);

    // An opening drops what its work folder's gone programs left, and nothing else.
    ASSERT_TRUE(MainDb::ApriDatabase());
    QStringList restano = {proprio, aperto, vivo, estraneo};
    restano.sort();
    EXPECT_EQ(lavoriSulServer(server), restano);

    // The closing program drops its own.
    aperti.clear();
    ws.Close();
    MainDb::ChiudiProgramma();
    restano.removeOne(proprio);
    EXPECT_EQ(lavoriSulServer(server), restano);
    ::close(presa);
}

TEST_F(Spostamento, ANewServerArchiveHoldsTheTemplatesTablesAndItsLinks)
{
    SERVER_DI_PROVA(server, "nuovo");
    QString cartella = home + QStringLiteral("/suserver");
    ASSERT_TRUE(MainDb::CreaArchivioServer(cartella, server, true));
    for (const QString &f : MainDb::FileDatabaseArchivio())
        EXPECT_EQ(db::ServerOf(cartella + '/' + f), server) << f.toStdString();
    MainDb::CartellaDati = cartella;
    ASSERT_TRUE(MainDb::ApriDatabase());
    EXPECT_EQ(valore(MainDb::DbArchivio, QStringLiteral("SELECT SiKey FROM Setup")).toInt(), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tnomi")), 1);
}

} // namespace

TEST_F(Spostamento, TheWorkDatabaseFollowsTheArchiveFromAServerToAFolderAndBack)
{
    SERVER_DI_PROVA(server, "lavoro_segue");
    MainDb::SpostaCartellaSuServer(dati, server, {});
    ASSERT_TRUE(MainDb::ApriDatabase());
    ASSERT_TRUE(db::IsServerLink(MainDb::PathAppo));
    MainDb::DbAppoggio.Execute(QStringLiteral("CREATE TABLE Temp1 (a LONG)"), db::dbFailOnError);

    // Another archive, in a folder, made current in the same program: its work database is a
    // file again, made from the template.
    const QString cartella = home + QStringLiteral("/incartella");
    ASSERT_TRUE(QDir().mkpath(cartella));
    for (const auto &[modello, nome] :
         {std::pair{"vuoto32.mdb", "velmora32.mdb"}, std::pair{"svuoto.mdb", "Service.mdb"},
          std::pair{"Thumb32.mdb", "thumb32.mdb"}})
        ASSERT_TRUE(
            QFile::copy(velmora::test::programDir() + '/' + modello, cartella + '/' + nome));
    for (const QString &f : MainDb::FileDatabaseArchivio())
        QFile::setPermissions(cartella + '/' + f, QFile::ReadOwner | QFile::WriteOwner);
    const QString lavoroServer = MainDb::PathAppo;
    MainDb::ChiudiDatabase();
    MainDb::CartellaDati = cartella;
    ASSERT_TRUE(MainDb::ApriDatabase());
    EXPECT_FALSE(db::IsServerLink(MainDb::PathAppo));
    EXPECT_FALSE(MainDb::DbAppoggio.TableDefs().Exists(QStringLiteral("Temp1")));
    EXPECT_EQ(contaAppo(QStringLiteral("SELECT COUNT(*) FROM EXPORT")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti")), 0);

    // And back to the server archive: its work schema again, made afresh.
    MainDb::ChiudiDatabase();
    MainDb::CartellaDati = dati;
    ASSERT_TRUE(MainDb::ApriDatabase());
    EXPECT_EQ(db::ServerOf(MainDb::PathAppo), db::ServerOf(lavoroServer));
    EXPECT_FALSE(MainDb::DbAppoggio.TableDefs().Exists(QStringLiteral("Temp1")));
    EXPECT_EQ(contaTutto(), righe_);
}
