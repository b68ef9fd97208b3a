// An archive shared by an office on a database server: the user makes a new archive on the server
// from the settings form's archive list, and moves the folder archive of the first start to a
// server from the Utility menu, into a database of its own or one the server's administrator
// made beforehand, and is refused a database that holds another archive. They need the private
// test cluster.
#include "tests/journeys/Viaggio.h"

#include "database/ArchivioServer.h"
#include "database/MainDb.h"
#include "explorer/FrmExplorer.h"
#include "platform/db/Servers.h"
#include "shell/FrmArchivioServer.h"
#include "shell/FrmImpostazioni.h"
#include "tests/support/PgCluster.h"
#include "tests/support/ServerLinks.h"

#include <libpq-fe.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>

using namespace viaggi;

namespace
{

class ArchivioServer : public Viaggio
{
protected:
    // The dialog answered with the test cluster's database `database` (and `cartella` when the
    // dialog asks a folder).
    void rispondiServer(const velmora::test::PgServer &pg, const QString &database,
                        const QString &cartella = QString(), const QString &utente = QString())
    {
        modale<FrmArchivioServer>("FrmArchivioServer", [=](FrmArchivioServer &d) {
            d.TxtHost->setText(pg.socketDir);
            d.TxtPorta->setValue(pg.port);
            d.TxtDatabase->setText(database);
            d.TxtUtente->setText(utente.isEmpty() ? pg.user : utente);
            if (!cartella.isEmpty())
                d.TxtCartella->setText(cartella);
            d.CmdOk->click();
        });
    }
};

// The test cluster's database `database` made ready, or the test skipped with the reason.
#define SERVER_DEL_VIAGGIO(pg, database)                                                           \
    VELMORA_REQUIRE_PG(pg);                                                                        \
    {                                                                                              \
        /* An archive an earlier run left there (the other language) would refuse the move. */     \
        ASSERT_EQ(velmora::test::runAsPgAdmin(                                                     \
                      QStringLiteral("DROP DATABASE IF EXISTS " database " WITH (FORCE)")),        \
                  QString());                                                                      \
        const QString nome =                                                                       \
            MainDb::NomeServer(pg->socketDir, pg->port, QStringLiteral(database), pg->user);       \
        MainDb::PreparaDatabaseServer(nome);                                                       \
        QString perche;                                                                            \
        if (!velmora::test::serverLinksWork(nome, &perche))                                        \
            VELMORA_SERVER_MISSING(perche);                                                        \
    }

} // namespace

TEST_P(ArchivioServer, ANewArchiveOnAServerFromTheSettingsForm)
{
    SERVER_DEL_VIAGGIO(pg, "viaggio_nuovo");
    avvia();
    menu("MnuImpGenerali");
    auto *f = forma<FrmImpostazioni>();
    ASSERT_NE(f, nullptr);
    passo("archives tab", [&] { f->TabOpzioni->setCurrentIndex(0); });
    const int prima = f->ListView1->topLevelItemCount();

    // The pop-up on the list: the server, the shared folder, no keyword index of catalogue
    // names, a description.
    // The server's first connection is confirmed (Yes) before anything is sent to it.
    const QString cartella = percorso(QStringLiteral("Condivisa/Ufficio"));
    rispondiServer(*pg, QStringLiteral("viaggio_nuovo"), cartella);
    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbNo).answerInput(QStringLiteral("Ufficio"));
    const int mostrati = int(script().shown().size());
    scegli("mnuCreaDatabaseServer");
    clic(f->ListView1->viewport(), QPoint(5, f->ListView1->viewport()->height() - 3),
         Qt::RightButton, QStringLiteral("archive list, below the entries"));
    scelto("mnuCreaDatabaseServer");
    script().verify();
    ASSERT_GT(script().shown().size(), mostrati + 1);
    EXPECT_TRUE(script().shown()[mostrati + 1].text.startsWith(testo(726).left(20)))
        << script().shown()[mostrati + 1].text.toStdString();

    ASSERT_EQ(f->ListView1->topLevelItemCount(), prima + 1);
    QTreeWidgetItem *voce = f->ListView1->topLevelItem(prima);
    EXPECT_EQ(voce->text(0), QStringLiteral("Ufficio"));
    EXPECT_EQ(QDir::fromNativeSeparators(voce->text(1)), cartella);
    EXPECT_TRUE(voce->text(2).endsWith(QStringLiteral("/viaggio_nuovo")))
        << voce->text(2).toStdString();
    for (const QString &file : MainDb::FileDatabaseArchivio())
        EXPECT_TRUE(db::IsServerLink(cartella + QLatin1Char('/') + file)) << file.toStdString();

    // Made current, it opens, and the explorer works on it. The program's other windows are
    // closed first, the explorer of the start-up too.
    if (auto *explorer = forma<FrmExplorer>())
        passo("close the explorer", [&] { explorer->outerWindow()->close(); });
    passo("back to the settings", [&] { f->SetFocus(); });
    clic(f->ListView1->viewport(), punto(f->ListView1, voce), Qt::LeftButton,
         QStringLiteral("archive list, the new entry selected"));
    scegli("mnuImpDatabasecorr");
    clic(f->ListView1->viewport(), punto(f->ListView1, voce), Qt::RightButton,
         QStringLiteral("archive list, the new entry"));
    scelto("mnuImpDatabasecorr");
    EXPECT_FALSE(MainDb::DbArchivio.isNothing());
    EXPECT_EQ(MainDb::ServerArchivio(MainDb::CartellaDati), MainDb::ServerArchivio(cartella));

    // Another user of the office: a role its administrator made on the server, added from the
    // list's pop-up on the server archive, then opens the archive; a role not added cannot
    // connect to it at all.
    for (const char *ruolo : {"viaggio_collega", "viaggio_estraneo"}) {
        PGconn *c = PQconnectdb(pg->conninfo().toUtf8().constData());
        PQclear(PQexec(c, QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE "
                                         "rolname = '%1') THEN CREATE ROLE %1 LOGIN; END IF; "
                                         "END$$")
                              .arg(QLatin1String(ruolo))
                              .toUtf8()
                              .constData()));
        PQfinish(c);
    }
    clic(f->ListView1->viewport(), punto(f->ListView1, voce), Qt::LeftButton,
         QStringLiteral("archive list, the server archive selected"));
    script().answerInput(QStringLiteral("viaggio_collega")).answerMsgBox(ui::vbOK);
    scegli("mnuUtenteDatabaseServer");
    clic(f->ListView1->viewport(), punto(f->ListView1, voce), Qt::RightButton,
         QStringLiteral("archive list, the server archive"));
    scelto("mnuUtenteDatabaseServer");
    script().verify();
    const auto entra = [&](const char *ruolo) {
        PGconn *c = PQconnectdb(QStringLiteral("host='%1' port=%2 dbname=viaggio_nuovo user=%3")
                                    .arg(pg->socketDir)
                                    .arg(pg->port)
                                    .arg(QLatin1String(ruolo))
                                    .toUtf8()
                                    .constData());
        bool dentro = PQstatus(c) == CONNECTION_OK;
        if (dentro) {
            PGresult *r = PQexec(c, "SET ROLE viaggio_nuovo_users");
            dentro = PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
        }
        PQfinish(c);
        return dentro;
    };
    EXPECT_TRUE(entra("viaggio_collega"));
    EXPECT_FALSE(entra("viaggio_estraneo"));

    clicca(f->CmdOk, QStringLiteral("settings OK"));
    menu("MnuExplorer");
    ASSERT_NE(forma<FrmExplorer>(), nullptr);
}

TEST_P(ArchivioServer, TheFolderArchiveMovesToAServerFromTheUtilityMenu)
{
    SERVER_DEL_VIAGGIO(pg, "viaggio_sposta");
    avvia();
    const QString cartella = MainDb::CartellaDati;
    const int documenti =
        MainDb::DbArchivio.TableDefs()(QStringLiteral("Tdocumenti")).RecordCount();

    // The explorer the start-up opened holds nothing of the user's: the move closes it. The
    // server, confirmed at its first connection, then Yes to the question; the progress runs to
    // its end.
    ASSERT_NE(forma<FrmExplorer>(), nullptr);
    rispondiServer(*pg, QStringLiteral("viaggio_sposta"));
    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbYes);
    menu("MnuSpostaServer");
    script().verify();
    EXPECT_EQ(forma<FrmExplorer>(), nullptr);

    for (const QString &file : MainDb::FileDatabaseArchivio()) {
        EXPECT_TRUE(db::IsServerLink(cartella + QLatin1Char('/') + file)) << file.toStdString();
        EXPECT_TRUE(
            QFileInfo::exists(cartella + QLatin1Char('/') + file + QStringLiteral(".folder")));
    }
    ASSERT_FALSE(MainDb::DbArchivio.isNothing());
    EXPECT_EQ(MainDb::DbArchivio.TableDefs()(QStringLiteral("Tdocumenti")).RecordCount(),
              documenti);
    menu("MnuExplorer");
    auto *explorer = forma<FrmExplorer>();
    ASSERT_NE(explorer, nullptr);

    // The explorer the user opened is the user's: the move is refused at once, naming it, before
    // the server is asked for.
    script().answerMsgBox(ui::vbOK);
    const qsizetype mostrati = script().shown().size();
    menu("MnuSpostaServer");
    script().verify();
    ASSERT_EQ(script().shown().size(), mostrati + 1);
    EXPECT_EQ(script().last().text, testo(276) + QLatin1Char('\n') + explorer->Caption());
    EXPECT_EQ(forma<FrmExplorer>(), explorer);

    // A second move is refused: the archive is on a server already.
    passo("close the explorer", [&] { explorer->outerWindow()->close(); });
    rispondiServer(*pg, QStringLiteral("viaggio_sposta"));
    script().answerMsgBox(ui::vbOK);
    menu("MnuSpostaServer");
    script().verify();
    EXPECT_EQ(script().last().text, testo(942));
}

TEST_P(ArchivioServer, AMoveIntoADatabaseTheAdministratorMadeSaysWhatToRunThenClosesIt)
{
    VELMORA_REQUIRE_PG(pg);
    // The server's administrator made the database beforehand, and owns it; the user who moves
    // the archive there may make roles; another role of the server has nothing to do with it.
    const QString database =
        italiano() ? QStringLiteral("viaggio_prima_it") : QStringLiteral("viaggio_prima_en");
    const QString utente = QStringLiteral("viaggio_utente");
    for (const QString &sql :
         {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database),
          QStringLiteral("DROP ROLE IF EXISTS %1_users, %1_owner").arg(database),
          QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') "
                         "THEN CREATE ROLE %1 LOGIN CREATEROLE; END IF; END$$")
              .arg(utente),
          QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = "
                         "'viaggio_fuori') THEN CREATE ROLE viaggio_fuori LOGIN; END IF; END$$"),
          QStringLiteral("CREATE DATABASE %1").arg(database)})
        ASSERT_EQ(velmora::test::runAsPgAdmin(sql), QString());
    const auto entra = [&](const QString &ruolo) {
        PGconn *c = PQconnectdb(QStringLiteral("host='%1' port=%2 dbname=%3 user=%4")
                                    .arg(pg->socketDir)
                                    .arg(pg->port)
                                    .arg(database, ruolo)
                                    .toUtf8()
                                    .constData());
        const bool dentro = PQstatus(c) == CONNECTION_OK;
        PQfinish(c);
        return dentro;
    };
    ASSERT_TRUE(entra(QStringLiteral("viaggio_fuori")));
    avvia();
    const QString cartella = MainDb::CartellaDati;
    if (auto *explorer = forma<FrmExplorer>())
        passo("close the explorer", [&] { explorer->outerWindow()->close(); });

    // The move is refused before it asks anything more or changes anything, with what the
    // administrator runs.
    rispondiServer(*pg, database, QString(), utente);
    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
    menu("MnuSpostaServer");
    script().verify();
    const QString rifiuto = script().shown().last().text;
    EXPECT_TRUE(rifiuto.contains(testo(787).section(QLatin1Char('\n'), 0, 0)))
        << rifiuto.toStdString();
    QStringList istruzioni;
    for (const QString &riga : rifiuto.split(QLatin1Char('\n')))
        if (riga.endsWith(QLatin1Char(';')))
            istruzioni << riga;
    EXPECT_EQ(istruzioni,
              QStringList{
                  QStringLiteral("ALTER DATABASE \"%1\" OWNER TO \"%2\";").arg(database, utente)});
    for (const QString &file : MainDb::FileDatabaseArchivio())
        EXPECT_FALSE(db::IsServerLink(cartella + QLatin1Char('/') + file)) << file.toStdString();
    EXPECT_TRUE(entra(QStringLiteral("viaggio_fuori")));

    // The administrator runs it; the move goes through, and the database is closed to every role
    // outside the archive.
    for (const QString &sql : std::as_const(istruzioni))
        ASSERT_EQ(velmora::test::runAsPgAdmin(sql), QString());
    if (auto *explorer = forma<FrmExplorer>())
        passo("close the explorer", [&] { explorer->outerWindow()->close(); });
    rispondiServer(*pg, database, QString(), utente);
    script().answerMsgBox(ui::vbYes);
    menu("MnuSpostaServer");
    script().verify();
    for (const QString &file : MainDb::FileDatabaseArchivio())
        EXPECT_TRUE(db::IsServerLink(cartella + QLatin1Char('/') + file)) << file.toStdString();
    ASSERT_FALSE(MainDb::DbArchivio.isNothing());
    EXPECT_FALSE(entra(QStringLiteral("viaggio_fuori")));
    EXPECT_TRUE(entra(utente));
    menu("MnuExplorer");
    ASSERT_NE(forma<FrmExplorer>(), nullptr);
}

TEST_P(ArchivioServer, AMoveIntoADatabaseHoldingAnotherArchiveIsRefusedNamingItsDocuments)
{
    VELMORA_REQUIRE_PG(pg);
    const QString database =
        italiano() ? QStringLiteral("viaggio_occupato_it") : QStringLiteral("viaggio_occupato_en");
    for (const QString &sql :
         {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database),
          QStringLiteral("DROP ROLE IF EXISTS %1_users, %1_owner").arg(database)})
        ASSERT_EQ(velmora::test::runAsPgAdmin(sql), QString());
    avvia();
    const QString cartella = MainDb::CartellaDati;
    const int documenti =
        MainDb::DbArchivio.TableDefs()(QStringLiteral("Tdocumenti")).RecordCount();

    // Another workstation moved its archive (a copy of this one, in its own folder) to that
    // database before.
    const QString server = MainDb::NomeServer(pg->socketDir, pg->port, database, pg->user);
    const QString altra = percorso(QStringLiteral("Altra postazione/Archivio"));
    passo("the other workstation's archive on the server", [&] {
        ASSERT_TRUE(QDir().mkpath(altra));
        for (const QString &file : MainDb::FileDatabaseArchivio())
            ASSERT_TRUE(
                QFile::copy(cartella + QLatin1Char('/') + file, altra + QLatin1Char('/') + file));
        MainDb::RicordaServer(server, altra);
        MainDb::SpostaCartellaSuServer(altra, server, {});
    });
    if (auto *explorer = forma<FrmExplorer>())
        passo("close the explorer", [&] { explorer->outerWindow()->close(); });

    // This workstation's move there is refused before it asks anything more, naming the database
    // and the documents of the archive there, and saying what the user can do.
    rispondiServer(*pg, database);
    script().answerMsgBox(ui::vbOK);
    menu("MnuSpostaServer");
    script().verify();
    const QString rifiuto = script().shown().last().text;
    EXPECT_TRUE(rifiuto.contains(testo(1).arg(database).arg(documenti))) << rifiuto.toStdString();

    // Nothing changed: this archive is in its folder and open, the other keeps its documents.
    for (const QString &file : MainDb::FileDatabaseArchivio()) {
        EXPECT_FALSE(db::IsServerLink(cartella + QLatin1Char('/') + file)) << file.toStdString();
        EXPECT_FALSE(
            QFileInfo::exists(cartella + QLatin1Char('/') + file + QStringLiteral(".folder")));
    }
    ASSERT_FALSE(MainDb::DbArchivio.isNothing());
    EXPECT_EQ(db::InspectServerFile(server + QStringLiteral(";FILE=velmora32.mdb"),
                                    QStringLiteral("Tdocumenti"))
                  .rows,
              documenti);
    menu("MnuExplorer");
    ASSERT_NE(forma<FrmExplorer>(), nullptr);
}

// These journeys put the first start's folder archive on a server themselves, so their archive
// starts in a folder: they run on the folder engine's instances alone.
INSTANTIATE_TEST_SUITE_P(Lingue, ArchivioServer, lingueInCartella(), nomeLingua);
