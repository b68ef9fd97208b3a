// The servers this user accepts, kept in the user's own settings (never in the shared folder,
// where anyone who can write a link file could add one): the program connects to a server only
// once the user has said yes to it, and asks again when an archive's links name another server
// than before. The database layer asks this check before each new connection, so nothing is sent
// to a server the user refused, a password least of all.
//
// Velmora.conf:
//     [ServerAccettati]  host:port/database = 1          a server the user accepted
//     [ServerArchivi]    <archive folder> = host:port/database
//                                                        the server the archive's links named
//     [Server]           Certificato = <file>            root certificates: the server's name
//                                                        must be proved by TLS (verify-full)
#include "database/ArchivioServer.h"

#include "common/MainApi.h"
#include "common/StatoModuli.h"
#include "database/MainDbInterno.h"
#include "database/Strade.h"
#include "platform/db/Error.h"
#include "platform/db/Servers.h"
#include "platform/db/Transaction.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace MainDb
{

namespace
{

const QString kAccettati = QStringLiteral("ServerAccettati");
const QString kArchivi = QStringLiteral("ServerArchivi");
const QString kServer = QStringLiteral("Server");

const bool registrato = StatoModuli::registra([] { db::SetServerCheck({}); });

QString testo(int id)
{
    return MainApi::Testo(id);
}

// The folder of an archive as the settings keep it.
QString chiaveCartella(const QString &cartella)
{
    return QDir::cleanPath(QFileInfo(cartella).absoluteFilePath());
}

// True when `link` is one of an archive's own database files in its folder (not a link the
// program writes for itself: a work database, a copy being put on a server).
bool linkArchivio(const QString &link)
{
    const QFileInfo info(link);
    if (info.absoluteDir().dirName() == QLatin1String(".velmora-server"))
        return false;
    for (const QString &nome : FileDatabaseArchivio())
        if (info.fileName().compare(nome, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool accettato(const QString &identita)
{
    return registry::settingExists(kAccettati, identita);
}

void ricorda(const QString &identita, const QString &cartella)
{
    registry::saveSetting(kAccettati, identita, QStringLiteral("1"));
    if (!cartella.isEmpty())
        registry::saveSetting(kArchivi, chiaveCartella(cartella), identita);
}

// Asks the user; `prima` the server the archive in `cartella` named before (empty: none).
bool chiedi(const QString &identita, const QString &cartella, const QString &prima)
{
    return Chiedi(DomandaServer(identita, cartella, prima),
                  ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2,
                  ui::ProductName) == ui::vbYes;
}

} // namespace

QString DomandaServer(const QString &identita, const QString &cartella, const QString &prima)
{
    if (!prima.isEmpty())
        return testo(727).arg(QDir::toNativeSeparators(cartella), prima, identita);
    return testo(726).arg(identita, cartella.isEmpty() ? QString()
                                                       : testo(470) + QLatin1Char(' ') +
                                                             QDir::toNativeSeparators(cartella));
}

QString IdentitaServer(const QString &server)
{
    const detail::PartiServer p = detail::partiServer(server);
    if (p.host.isEmpty())
        return QString();
    return p.host + QLatin1Char(':') + (p.porta.isEmpty() ? QStringLiteral("5432") : p.porta) +
           QLatin1Char('/') + p.database;
}

db::ServerTrust ControllaServer(const QString &server, const QString &link)
{
    db::ServerTrust fiducia;
    fiducia.rootCertificate =
        registry::getSetting(kServer, QStringLiteral("Certificato")).trimmed();
    const QString identita = IdentitaServer(server);
    const QString cartella =
        !link.isEmpty() && linkArchivio(link) ? QFileInfo(link).absolutePath() : QString();
    const QString prima =
        cartella.isEmpty() ? QString() : registry::getSetting(kArchivi, chiaveCartella(cartella));
    if (!identita.isEmpty() && prima == identita)
        return fiducia;
    if (prima.isEmpty() && accettato(identita)) {
        ricorda(identita, cartella);
        return fiducia;
    }
    fiducia.accepted = !identita.isEmpty() && chiedi(identita, cartella, prima);
    if (fiducia.accepted)
        ricorda(identita, cartella);
    return fiducia;
}

bool AccettaServer(const QString &server, const QString &cartella)
{
    const QString identita = IdentitaServer(server);
    const QString prima =
        cartella.isEmpty() ? QString() : registry::getSetting(kArchivi, chiaveCartella(cartella));
    if (!identita.isEmpty() && (prima == identita || (prima.isEmpty() && accettato(identita)))) {
        ricorda(identita, cartella);
        return true;
    }
    if (identita.isEmpty() || !chiedi(identita, cartella, prima))
        return false;
    ricorda(identita, cartella);
    return true;
}

void RicordaServer(const QString &server, const QString &cartella)
{
    const QString identita = IdentitaServer(server);
    if (!identita.isEmpty())
        ricorda(identita, cartella);
}

void AttivaControlloServer()
{
    db::SetServerCheck(&ControllaServer);
}

bool AggiungiUtenteServer(const QString &cartella)
{
    const QString server = ServerArchivio(cartella);
    if (server.isEmpty()) {
        Chiedi(testo(758), ui::vbInformation, ui::ProductName);
        return false;
    }
    const QString utente = ChiediTesto(testo(742), ui::ProductName, QString()).trimmed();
    if (utente.isEmpty())
        return false;
    try {
        db::AddServerUser(server, utente);
    } catch (const std::exception &e) {
        MostraErrore(db::errorInfo(e).description, db::errorInfo(e).number, ui::vbExclamation,
                     ui::ProductName);
        return false;
    }
    Chiedi(testo(748).arg(utente), ui::vbInformation, ui::ProductName);
    return true;
}

} // namespace MainDb
