// A server archive an office can trust: the program reaches only the servers this user accepted
// (asking first, before anything is sent, and again when the archive's links name another), and a
// server stopped and started while documents are archived costs nothing: every document reported
// archived is there once, every one reported failed is absent, and the open archive goes on; a
// deletion whose commit reply is lost leaves the document's file as the rows are on the server;
// and a commit lost with the server's process of it, whose id the server hands out again, is
// never told done.
#include "database/tests/ArchivioSuServer.h"

#include "common/Lingua.h"
#include "common/MainApi.h"
#include "database/ArchivioServer.h"
#include "database/GestioneArchivi.h"
#include "platform/db/Error.h"
#include "platform/db/Servers.h"
#include "platform/db/Transaction.h"
#include "platform/registry/Registry.h"
#include "tests/support/PgWire.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cstdio>

#include <atomic>
#include <functional>
#include <thread>

using archivio_test::Archivio;
using velmora::test::script;

namespace
{

class ServerAccettati : public Archivio
{
protected:
    void SetUp() override
    {
        Archivio::SetUp();
        MainDb::AttivaControlloServer();
    }
    void TearDown() override
    {
        db::SetServerCheck({});
        Archivio::TearDown();
    }

    // The archive's database files made links to the (fake) server on `porta`.
    QString collegaA(int porta)
    {
        const QString server =
            QStringLiteral("PGSQL;HOST=127.0.0.1;PORT=%1;DATABASE=ufficio;USER=anna").arg(porta);
        for (const QString &f : MainDb::FileDatabaseArchivio()) {
            QFile::remove(QDir(dati).filePath(f));
            db::WriteServerLink(QDir(dati).filePath(f), server);
        }
        return server;
    }

    // The texts of the message boxes shown since `da`.
    QStringList messaggiDa(int da) const
    {
        QStringList out;
        for (int i = da; i < script().shown().size(); ++i)
            out << script().shown()[i].text;
        return out;
    }
};

TEST_F(ServerAccettati, TheFirstConnectionIsAskedAndAnotherServerLaterAsksAgainShowingBoth)
{
    velmora::test::FakeCleartextServer primo, altro;
    const QString server = collegaA(primo.port());

    // A first connection: asked, with the server and the archive's folder; No sends nothing.
    script().answerMsgBox(ui::vbNo).answerMsgBox(ui::vbOK);
    EXPECT_FALSE(MainDb::ApriDatabase());
    script().verify();
    ASSERT_GE(script().shown().size(), 2);
    const QString domanda = script().shown()[0].text;
    EXPECT_TRUE(domanda.contains(MainDb::IdentitaServer(server))) << domanda.toStdString();
    EXPECT_TRUE(domanda.contains(QDir::toNativeSeparators(dati))) << domanda.toStdString();
    EXPECT_EQ(primo.connections(), 0);

    // Yes: the server is reached (this fake one asks for the password in clear and gets none),
    // and remembered in the user's own settings.
    int da = int(script().shown().size());
    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
    EXPECT_FALSE(MainDb::ApriDatabase());
    script().verify();
    EXPECT_GE(primo.startups(), 1);
    EXPECT_TRUE(primo.afterRequest().isEmpty() || !primo.afterRequest().startsWith('p'));
    EXPECT_EQ(registry::getSetting(QStringLiteral("ServerArchivi"), QDir::cleanPath(dati)),
              MainDb::IdentitaServer(server));

    // Accepted once, never asked again for that folder.
    da = int(script().shown().size());
    script().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(MainDb::ApriDatabase());
    script().verify();
    EXPECT_EQ(messaggiDa(da).size(), 1); // the failure alone

    // A link file changed to name another server: asked before any connection, with the old and
    // the new server; No sends nothing to it.
    const QString nuovo = collegaA(altro.port());
    da = int(script().shown().size());
    script().answerMsgBox(ui::vbNo).answerMsgBox(ui::vbOK);
    EXPECT_FALSE(MainDb::ApriDatabase());
    script().verify();
    const QString cambio = messaggiDa(da).value(0);
    EXPECT_TRUE(cambio.contains(MainDb::IdentitaServer(server))) << cambio.toStdString();
    EXPECT_TRUE(cambio.contains(MainDb::IdentitaServer(nuovo))) << cambio.toStdString();
    EXPECT_EQ(altro.connections(), 0);
    // Nothing of it is kept in the archive's folder: only the links that were there.
    EXPECT_EQ(QDir(dati).entryList({QStringLiteral("*.conf"), QStringLiteral("*.ini")},
                                   QDir::Files | QDir::Hidden),
              QStringList());
}

TEST_F(ServerAccettati, AServerChosenInADialogIsConfirmedOnceForItsArchive)
{
    velmora::test::FakeCleartextServer server;
    const QString nome =
        QStringLiteral("PGSQL;HOST=127.0.0.1;PORT=%1;DATABASE=nuovo").arg(server.port());
    const QString cartella = home + QStringLiteral("/Condivisa");
    script().answerMsgBox(ui::vbNo);
    EXPECT_FALSE(MainDb::AccettaServer(nome, cartella));
    script().answerMsgBox(ui::vbYes);
    EXPECT_TRUE(MainDb::AccettaServer(nome, cartella));
    EXPECT_TRUE(MainDb::AccettaServer(nome, cartella)); // not asked again
    script().verify();
    EXPECT_EQ(script().shown().size(), 2);
    EXPECT_EQ(server.connections(), 0);
}

// A server archive whose server is stopped and started while 100 documents are archived.
class ServerCheRiparte : public archivio_test::ArchivioSuMotore
{
};

ARCHIVIO_SOLO_SERVER(ServerCheRiparte);

TEST_P(ServerCheRiparte, EveryDocumentReportedArchivedIsThereOnceAndTheArchiveGoesOn)
{
    // Every commit waits for its record on disk, so a stop without warning loses none the
    // server confirmed (the test cluster otherwise trades that for speed).
    {
        const velmora::test::PgServer *pg = velmora::test::pgServer();
        PGconn *c = PQconnectdb(pg->conninfo().toUtf8().constData());
        const QString database =
            server.section(QStringLiteral("DATABASE="), 1).section(QLatin1Char(';'), 0, 0);
        PQclear(PQexec(c, QStringLiteral("ALTER DATABASE \"%1\" SET synchronous_commit = on")
                              .arg(database)
                              .toUtf8()
                              .constData()));
        PQfinish(c);
    }
    apri();
    db::DBEngine::setBusyTimeout(30000); // the wait for the server to come back
    // A failed document's messages (the server cannot be reached) are answered as the user
    // would; they are not this test's matter.
    class Risponde : public velmora::test::ScriptedInteraction
    {
    public:
        int messageBox(const ui::MsgBoxRequest &) override { return ui::vbOK; }
    } risponde;
    ui::setInteraction(&risponde);
    auto rimetti = qScopeGuard([] { ui::setInteraction(&script()); });
    enum Esito { Archiviato, Fallito, Ignoto };
    QList<Esito> esiti;
    QStringList titoli;
    for (int i = 0; i < 100; ++i)
        titoli << QStringLiteral("Documento %1").arg(i);
    const std::int32_t cdunita = unita();
    for (int i = 0; i < 100; ++i)
        file(QStringLiteral("riavvio/d%1.txt").arg(i));
    // The documents are archived by another thread (the archive is this test's alone meanwhile),
    // while this one, which owns the cluster's processes, stops the server and starts it again.
    std::atomic<int> fatti{0};
    std::thread archiviazione([&] {
        for (int i = 0; i < 100; ++i) {
            try {
                db::Transaction t(MainDb::SpazioLavoro);
                const QString relativo = QStringLiteral("riavvio/d%1.txt").arg(i);
                std::int32_t cdpercorso = MainDb::CodicePercorso(QStringLiteral("riavvio/"));
                QString nome = QFileInfo(relativo).fileName();
                const std::int32_t cod = MainDb::InserisciDocumento(
                    QStringLiteral("0"), QStringLiteral("F"), 0, relativo, 0, 0, titoli[i],
                    QDate(2024, 3, 5), QDate(2024, 6, 7), cdunita, QStringLiteral("ESTER"),
                    cdpercorso, nome);
                if (cod == 0 ||
                    !MainDb::IndicizzaTesto(cod, titoli[i], QStringLiteral("T"), false, false))
                    throw db::Error(0, QStringLiteral("not archived"));
                t.commit();
                esiti << Archiviato;
            } catch (const db::Error &e) {
                esiti << (e.Number() == db::err::CommitUnknown ? Ignoto : Fallito);
            }
            ++fatti;
            // The restart falls among the documents, not after them.
            while (i == 50 && fatti < 1000)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    while (fatti < 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const bool fermato = velmora::test::pausePgServer(QStringLiteral("immediate"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    QString perche;
    const bool ripartito = velmora::test::resumePgServer(&perche);
    fatti += 1000;
    archiviazione.join();
    ASSERT_TRUE(fermato);
    ASSERT_TRUE(ripartito) << perche.toStdString();
    ASSERT_EQ(esiti.size(), 100);
    int archiviati = 0, falliti = 0;
    for (int i = 0; i < 100; ++i) {
        const int righe =
            conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti WHERE Titolo = ?"), {titoli[i]});
        EXPECT_LE(righe, 1) << titoli[i].toStdString();
        if (esiti[i] == Archiviato) {
            ++archiviati;
            EXPECT_EQ(righe, 1) << titoli[i].toStdString();
        } else if (esiti[i] == Fallito) {
            ++falliti;
            EXPECT_EQ(righe, 0) << titoli[i].toStdString();
        }
    }
    // The archive, never opened again, went on: every document after the restart is there.
    for (int i = 60; i < 100; ++i)
        EXPECT_EQ(esiti[i], Archiviato) << i;
    EXPECT_GE(archiviati, 60);
    std::fprintf(stderr, "archived %d, failed %d, unknown %d\n", archiviati, falliti,
                 100 - archiviati - falliti);
}

// A server archive whose server goes away while a new keyword takes its code.
class ParoleSenzaServer : public archivio_test::ArchivioSuMotore
{
};

ARCHIVIO_SOLO_SERVER(ParoleSenzaServer);

TEST_P(ParoleSenzaServer, AServerGoneWhileAWordTakesItsCodeIsToldOnce)
{
    apri();
    // The server ends the session when the counter of the keywords is written, as a server
    // stopping at that moment does.
    ASSERT_EQ(archivio_test::fermaAlContatore(server, QStringLiteral("P")), QString());
    // One message: the server cannot be reached, and what was being done was not saved.
    script().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(MainDb::IndicizzaTesto(1, QStringLiteral("Parolanuova"), QStringLiteral("T"),
                                        false, false));
    ASSERT_EQ(script().shown().size(), 1);
    const QString nonRaggiunto =
        db::errorText(db::err::ServerUnreachable, QStringLiteral("\x01")).section(QChar(1), 1);
    EXPECT_TRUE(script().shown()[0].text.contains(nonRaggiunto))
        << script().shown()[0].text.toStdString();
}

// A server archive reached through a relay that can lose the reply to a commit.
class AttraversoRelay : public archivio_test::ArchivioSuMotore
{
protected:
    // The archive's links made to reach its server over TCP through `relay`.
    void attraverso(const velmora::test::CommitRelay &relay)
    {
        const QString database =
            server.section(QStringLiteral("DATABASE="), 1).section(QLatin1Char(';'), 0, 0);
        const QString nuovo = QStringLiteral("PGSQL;HOST=127.0.0.1;PORT=%1;DATABASE=%2;USER=%3")
                                  .arg(relay.port())
                                  .arg(database, velmora::test::pgServer()->user);
        for (const QString &f : MainDb::FileDatabaseArchivio()) {
            QFile::remove(QDir(dati).filePath(f));
            db::WriteServerLink(QDir(dati).filePath(f), nuovo);
        }
    }
};

// ... that loses the reply to a deletion's commit.
class EliminazioneSenzaRisposta : public AttraversoRelay
{
};

ARCHIVIO_SOLO_SERVER(EliminazioneSenzaRisposta);

TEST_P(EliminazioneSenzaRisposta, TheFileFollowsWhatTheServerDidWithTheRows)
{
    velmora::test::CommitRelay relay(velmora::test::pgServer()->port);
    attraverso(relay);
    apri();
    db::DBEngine::setBusyTimeout(2000);
    using Cut = velmora::test::CommitRelay::Cut;
    const auto righe = [](std::int32_t cod) {
        return conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti WHERE coddocumento = ?"),
                     {cod});
    };
    const QDir docs(home + QStringLiteral("/docs"));
    bool cancellaFile = true;

    // Committed, its reply lost: the server's record says so, and the file goes.
    const std::int32_t va = archivia(file(QStringLiteral("docs/Va.txt")), QStringLiteral("Va"), {});
    relay.cutNextCommit(Cut::AfterCommit);
    EXPECT_TRUE(MainDb::EliminaDocumento(va, cancellaFile, false));
    EXPECT_EQ(righe(va), 0);
    EXPECT_FALSE(docs.exists(QStringLiteral("Va.txt")));

    // The commit never reached the server: the rows and the file stay.
    const std::int32_t resta =
        archivia(file(QStringLiteral("docs/Resta.txt")), QStringLiteral("Resta"), {});
    relay.cutNextCommit(Cut::BeforeCommit);
    script().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(MainDb::EliminaDocumento(resta, cancellaFile, false));
    EXPECT_EQ(righe(resta), 1);
    EXPECT_TRUE(docs.exists(QStringLiteral("Resta.txt")));

    // The server out of reach past the wait, so its record cannot be read: the document is
    // named, its file is neither put back nor removed, and the next opening settles it as the
    // rows stand, committed or not.
    const auto ignoto = [&](const QString &nome, Cut taglio) {
        const std::int32_t cod = archivia(file(QStringLiteral("docs/%1.txt").arg(nome)), nome, {});
        relay.cutNextCommit(taglio);
        relay.refuseConnections(true);
        script().answerMsgBox(ui::vbOK);
        EXPECT_FALSE(MainDb::EliminaDocumento(cod, cancellaFile, false));
        relay.refuseConnections(false);
        EXPECT_EQ(script().last().text,
                  MainApi::Testo(774).arg(QLatin1Char('\'') + nome + QLatin1Char('\'')));
        return cod;
    };
    const std::int32_t forse = ignoto(QStringLiteral("Forse"), Cut::AfterCommit);
    const std::int32_t ancora = ignoto(QStringLiteral("Ancora"), Cut::BeforeCommit);
    EXPECT_EQ(relay.cuts(), 4);
    EXPECT_FALSE(docs.exists(QStringLiteral("Forse.txt")));
    EXPECT_FALSE(docs.exists(QStringLiteral("Ancora.txt")));
    ASSERT_TRUE(MainDb::ChiudiDatabase());
    apri();
    EXPECT_EQ(righe(forse), 0);
    EXPECT_EQ(righe(ancora), 1);
    EXPECT_EQ(docs.entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("Ancora.txt"), QStringLiteral("Resta.txt")}));
    EXPECT_EQ(QDir(dati + QStringLiteral("/.velmora-deletions")).entryList(QDir::Files),
              QStringList());
    script().verify();
}

// ... that holds a commit while the server's process of its transaction is killed with its log
// unwritten: the server hands the transaction's id out again, here to the program's own
// reconnection (its work database's views of the archive's tables).
class CommitNelCrollo : public AttraversoRelay
{
};

ARCHIVIO_SOLO_SERVER(CommitNelCrollo);

TEST_P(CommitNelCrollo, ADocumentIsToldArchivedOrDeletedOnlyAsItsRowsStand)
{
    velmora::test::CommitRelay relay(velmora::test::pgServer()->port);
    attraverso(relay);
    apri();
    db::DBEngine::setBusyTimeout(10000); // the wait for the server to come back
    ASSERT_EQ(velmora::test::keepPgLogInMemory(true), QString());
    auto rimetti = qScopeGuard([] { velmora::test::keepPgLogInMemory(false); });
    const QString database =
        server.section(QStringLiteral("DATABASE="), 1).section(QLatin1Char(';'), 0, 0);
    // Runs `lavoro` on another thread while this one, once the relay holds its commit, kills the
    // server's process of it; the id the server handed out again, empty when none was.
    const auto nelCrollo = [&](const std::function<void()> &lavoro) {
        EXPECT_EQ(velmora::test::runAsPgAdmin(QStringLiteral("CHECKPOINT")), QString());
        relay.cutNextCommit(velmora::test::CommitRelay::Cut::BeforeCommit, true);
        std::atomic<bool> finito{false};
        std::thread t([&] {
            lavoro();
            finito = true;
        });
        while (!relay.holding() && !finito)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        QString xid, perche;
        if (relay.holding())
            xid = velmora::test::crashPgSessionInTransaction(database, &perche);
        relay.releaseHeld();
        t.join();
        ASSERT_FALSE(xid.isEmpty()) << perche.toStdString();
        // Handed out again, to a transaction that committed.
        PGconn *c = PQconnectdb(velmora::test::pgServer()->conninfo(database).toUtf8().constData());
        PGresult *r = PQexec(c, QStringLiteral("SELECT txid_status(%1)").arg(xid).toUtf8());
        EXPECT_EQ(QByteArray(PQgetvalue(r, 0, 0)), "committed");
        PQclear(r);
        PQfinish(c);
    };

    // A document archived: told not saved, and not there.
    const std::int32_t cdunita = unita();
    file(QStringLiteral("crollo/Nuovo.txt"));
    int errore = -1;
    nelCrollo([&] {
        try {
            db::Transaction t(MainDb::SpazioLavoro);
            std::int32_t cdpercorso = MainDb::CodicePercorso(QStringLiteral("crollo/"));
            QString nome = QStringLiteral("Nuovo.txt");
            MainDb::InserisciDocumento(
                QStringLiteral("0"), QStringLiteral("F"), 0, QStringLiteral("crollo/Nuovo.txt"), 0,
                0, QStringLiteral("Nuovo"), QDate(2024, 3, 5), QDate(2024, 6, 7), cdunita,
                QStringLiteral("ESTER"), cdpercorso, nome);
            t.commit();
            errore = 0;
        } catch (const db::Error &e) {
            errore = e.Number();
        }
    });
    EXPECT_EQ(errore, db::err::ServerUnreachable);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti WHERE Titolo = ?"),
                    {QStringLiteral("Nuovo")}),
              0);

    // A document deleted with its file: told not done, its row and its file still there.
    const std::int32_t resta =
        archivia(file(QStringLiteral("crollo/Resta.txt")), QStringLiteral("Resta"), {});
    ASSERT_NE(resta, 0);
    bool cancellaFile = true;
    bool eliminato = true;
    script().answerMsgBox(ui::vbOK);
    nelCrollo([&] { eliminato = MainDb::EliminaDocumento(resta, cancellaFile, false); });
    EXPECT_FALSE(eliminato);
    EXPECT_EQ(
        conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti WHERE coddocumento = ?"), {resta}),
        1);
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/crollo/Resta.txt")));
    EXPECT_EQ(relay.cuts(), 2);
    script().verify();
}

// A server archive reached over TCP, where the server speaks TLS, by a user whose settings name a
// root certificate.
class CertificatoServer : public archivio_test::ArchivioSuMotore
{
protected:
    void TearDown() override
    {
        db::SetServerCheck({});
        archivio_test::ArchivioSuMotore::TearDown();
    }
};

ARCHIVIO_SOLO_SERVER(CertificatoServer);

TEST_P(CertificatoServer, ARootCertificateThatDoesNotMatchIsToldAsTheCertificateFailure)
{
    QString perche;
    const QString radice = velmora::test::enablePgTls(&perche);
    auto senzaTls = qScopeGuard([] { velmora::test::disablePgTls(); });
    ASSERT_FALSE(radice.isEmpty()) << perche.toStdString();
    const QString altra = velmora::test::otherRootCertificate(&perche);
    ASSERT_FALSE(altra.isEmpty()) << perche.toStdString();
    common::setLanguage(0);
    QString tcp = server;
    tcp.replace(QRegularExpression(QStringLiteral("HOST=[^;]*")), QStringLiteral("HOST=127.0.0.1"));
    for (const QString &f : MainDb::FileDatabaseArchivio())
        db::WriteServerLink(QDir(dati).filePath(f), tcp);
    MainDb::AttivaControlloServer();
    MainDb::RicordaServer(tcp, dati);

    // Another root: the opening fails saying the server did not prove itself, with the reason.
    ASSERT_TRUE(
        registry::saveSetting(QStringLiteral("Server"), QStringLiteral("Certificato"), altra));
    script().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(MainDb::ApriDatabase());
    script().verify();
    const QString mostrato = script().shown().last().text;
    EXPECT_TRUE(mostrato.contains(MainApi::Testo(768).arg(MainDb::IdentitaServer(tcp))))
        << mostrato.toStdString();
    EXPECT_TRUE(mostrato.contains(QStringLiteral("certificate verify failed")))
        << mostrato.toStdString();
    EXPECT_FALSE(mostrato.contains(QStringLiteral("exclusively"))) << mostrato.toStdString();

    // The server's own root: the archive opens over TLS.
    ASSERT_TRUE(
        registry::saveSetting(QStringLiteral("Server"), QStringLiteral("Certificato"), radice));
    EXPECT_TRUE(MainDb::ApriDatabase());
}

} // namespace
