// The test's archive on the private database cluster: the fixture's folder archive moved to a
// database of its own on the cluster, so that its folder holds server links in place of the
// database files. Tests that need it skip, saying why, where no cluster can run.
#pragma once

#include "database/tests/ArchivioFixture.h"

#include "database/ArchivioServer.h"
#include "platform/db/Servers.h"
#include "tests/support/PgCluster.h"

namespace archivio_test
{

class ArchivioSuServer : public Archivio
{
protected:
    // Moves the (closed) folder archive of the test to the cluster's database `database` and
    // sets `server`. Returns an empty text, or why the archive cannot be on a server here.
    QString portaSuServer(const QString &database)
    {
        QString perche;
        const velmora::test::PgServer *pg = velmora::test::pgServer(&perche);
        if (!pg)
            return perche;
        server = QStringLiteral("PGSQL;HOST=%1;PORT=%2;DATABASE=%3;USER=%4")
                     .arg(pg->socketDir)
                     .arg(pg->port)
                     .arg(database.toLower(), pg->user);
        try {
            db::CreateServerDatabase(server);
            MainDb::SpostaCartellaSuServer(dati, server, {});
        } catch (const db::Error &e) {
            if (e.Number() == db::err::InvalidOperation)
                return QStringLiteral("the server engine is not built");
            return QStringLiteral("the archive was not moved to the server: %1 %2")
                .arg(e.Number())
                .arg(e.Description());
        }
        // The archive must open on the server, as every test of it begins.
        Catturante messaggi;
        ui::setInteraction(&messaggi);
        const bool aperto = MainDb::ApriDatabase();
        ui::setInteraction(&script());
        MainDb::ChiudiDatabase();
        if (!aperto)
            return QStringLiteral("the archive moved to the server does not open: ") +
                   messaggi.testi.join(QStringLiteral(" / "));
        return QString();
    }

    QString server;

private:
    // Keeps every message and answers OK.
    class Catturante : public velmora::test::ScriptedInteraction
    {
    public:
        QStringList testi;
        int messageBox(const ui::MsgBoxRequest &request) override
        {
            testi << request.prompt;
            return ui::vbOK;
        }
    };
};

} // namespace archivio_test

// Puts the test's archive on the cluster (database `nome`); skips when it cannot run here.
#define ARCHIVIO_SU_SERVER(nome)                                                                   \
    do {                                                                                           \
        const QString perche = portaSuServer(QStringLiteral(nome));                                \
        if (!perche.isEmpty())                                                                     \
            GTEST_SKIP() << qPrintable(perche);                                                    \
    } while (false)
