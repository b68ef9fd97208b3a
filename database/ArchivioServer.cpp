// Archives on a database server: their links, putting an archive on a server without ever leaving
// half of one, and the work database of a program on such an archive.
#include "database/ArchivioServer.h"

#include "common/MainApi.h"
#include "common/StatoModuli.h"
#include "database/MainDbInterno.h"
#include "database/Registro.h"
#include "database/Strade.h"
#include "platform/db/Dao.h"
#include "platform/db/Error.h"
#include "platform/db/Servers.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Constants.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QSysInfo>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace MainDb
{

std::function<void(const QString &passo)> PassoServer;
std::function<void(const QString &link, const QString &server)> PreparaCopiaServer;

namespace
{

const QString kCartellaServer = QStringLiteral(".velmora-server");
const QString kCopie = QStringLiteral(".velmora-server-copie");
const QString kPresa = QStringLiteral(".velmora-server.lock");
const QString kSegno = QStringLiteral("scambio");
const QString kCopiati = QStringLiteral("copiati");
const QString kAvviati = QStringLiteral("avviati");
const QString kCopiaCartella = QStringLiteral(".folder");

const bool registrato = StatoModuli::registra([] {
    PassoServer = nullptr;
    PreparaCopiaServer = nullptr;
});

void passo(const QString &nome)
{
    if (PassoServer)
        PassoServer(nome);
}

void sincronizza(const QString &percorso)
{
    const int fd = ::open(QFile::encodeName(percorso).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void rinomina(const QString &da, const QString &a)
{
    if (std::rename(QFile::encodeName(da).constData(), QFile::encodeName(a).constData()) != 0)
        db::raise(db::err::CannotOpen, da);
}

// The lock of the program putting an archive on a server: an open-file-description lock on
// ".velmora-server.lock" in the archive's folder, which goes with the process.
class Presa
{
public:
    explicit Presa(const QString &cartella)
    {
        fd_ = ::open(QFile::encodeName(QDir(cartella).filePath(kPresa)).constData(),
                     O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0)
            return;
        struct flock fl = {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        if (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~Presa()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Presa(const Presa &) = delete;
    Presa &operator=(const Presa &) = delete;
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// The file `nome` of the archive's folder: the one there whatever the case of its name, else
// the name itself.
QString fileArchivio(const QString &cartella, const QString &nome)
{
    const QString trovato = detail::trovaFile(cartella, nome);
    return trovato.isEmpty() ? QDir(cartella).filePath(nome) : trovato;
}

void segnaInUso(const QDir &staging, const QStringList &nomi, db::ServerCopyLock *presa);

// The swap: each staged link takes its file's place, the old file going beside as
// "<name>.folder". Every step can be done again after a kill: a link still staged has not taken
// its place yet, and the file in its place then is the old one (or none, once set aside). The
// files on the server are marked in use first (`presa`: the lock of the move that copied them,
// when it is still running).
void scambia(const QString &cartella, db::ServerCopyLock *presa = nullptr)
{
    const QDir staging(QDir(cartella).filePath(kCartellaServer));
    QFile segno(staging.filePath(kSegno));
    if (!segno.open(QIODevice::ReadOnly))
        db::raise(db::err::FileNotFound, segno.fileName());
    const QStringList nomi =
        QString::fromUtf8(segno.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    segno.close();
    segnaInUso(staging, nomi, presa);
    for (const QString &nome : nomi) {
        const QString link = staging.filePath(nome);
        if (!QFileInfo::exists(link))
            continue;
        const QString file = fileArchivio(cartella, nome);
        if (QFileInfo::exists(file)) {
            const QString accanto = file + kCopiaCartella;
            if (QFileInfo::exists(accanto))
                db::raise(db::err::DatabaseExists, accanto);
            passo(QStringLiteral("sposta ") + nome);
            rinomina(file, accanto);
        }
        passo(QStringLiteral("collega ") + nome);
        rinomina(link, file);
        sincronizza(cartella);
    }
    passo(QStringLiteral("fine"));
    QDir(staging).removeRecursively();
    sincronizza(cartella);
}

// The names of the files a copy filled, one a line, in the note `nota`.
QStringList leggiNomi(const QString &nota)
{
    QFile f(nota);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void scriviNomi(const QString &nota, const QStringList &nomi)
{
    QSaveFile f(nota);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(nomi.join(QLatin1Char('\n')).toUtf8() + '\n') < 0 || !f.commit())
        db::raise(db::err::DiskError, nota);
    sincronizza(QFileInfo(nota).absolutePath());
}

// The mark each file a move copies carries on the server (the schema's comment there): the
// move's own token, and whether every file of the move is copied ("completa") or not yet
// ("parziale"); once the move's marker is written, the files are an archive in use
// ("velmora32 archivio", with no token: no copy thrown away drops them). A file of a copy still
// going, of one that stopped, or of one whose move stopped once it was whole, is thus told from
// an archive, and a copy thrown away drops only what carries its own token. The move holds its
// token's lock on the server (db::ServerCopyLock) from before its first copy to its swap.
const QString kMarca = QStringLiteral("velmora32 copia ");
const QString kMarcaArchivio = QStringLiteral("velmora32 archivio");

QString prefissoMarca(const QString &token)
{
    return kMarca + token + QLatin1Char(' ');
}

QString marca(const QString &token, bool completa)
{
    return prefissoMarca(token) +
           (completa ? QStringLiteral("completa") : QStringLiteral("parziale"));
}

bool copiaParziale(const QString &marca)
{
    return marca.startsWith(kMarca) && marca.endsWith(QLatin1String(" parziale"));
}

bool copiaCompleta(const QString &marca)
{
    return marca.startsWith(kMarca) && marca.endsWith(QLatin1String(" completa"));
}

// The token of a copy's mark.
QString tokenDi(const QString &marca)
{
    return marca.mid(kMarca.size()).section(QLatin1Char(' '), 0, 0);
}

// Throws away a copy without its marker: the files this move began to copy are dropped where
// they carry its token, and only there (a copy refuses a table that is there, so a file noted
// before its copy may be another's); those an earlier version of the program noted after their
// copy ("copiati", with no token) are dropped whole; then the staged links. A server out of
// reach keeps the copy, and its notes, for the next opening; throws then.
void scartaCopia(const QString &cartella)
{
    const QDir staging(QDir(cartella).filePath(kCartellaServer));
    const QStringList avviati = leggiNomi(staging.filePath(kAvviati));
    const QString token = avviati.value(0);
    const QStringList nomi = avviati.mid(1);
    for (const QString &nome : nomi) {
        const QString link = staging.filePath(nome);
        if (!token.isEmpty() && db::IsServerLink(link) &&
            !db::DropServerFile(link, prefissoMarca(token)))
            db::raise(db::err::FileInUse, link);
    }
    for (const QString &nome : leggiNomi(staging.filePath(kCopiati))) {
        const QString link = staging.filePath(nome);
        if (!nomi.contains(nome) && db::IsServerLink(link) && !db::DropServerFile(link))
            db::raise(db::err::FileInUse, link);
    }
    QDir(staging).removeRecursively();
}

// Every file of the move is on the server: each is marked whole, all in one transaction; by the
// session holding the move's lock, when it holds one, so that nothing a stopped copy's statements
// may have dropped meanwhile is marked whole.
void segnaCompleta(const QDir &staging, const QStringList &nomi, const QString &token,
                   db::ServerCopyLock *presa)
{
    if (presa) {
        QStringList link;
        for (const QString &nome : nomi)
            link << staging.filePath(nome);
        presa->mark(link, marca(token, true));
        return;
    }
    db::Workspace ws = db::DBEngine::CreateWorkspace();
    try {
        QList<db::Database> aperti;
        db::Transaction t(ws);
        for (const QString &nome : nomi) {
            const QString link = staging.filePath(nome);
            if (!db::IsServerLink(link))
                continue;
            aperti << ws.OpenDatabase(link);
            db::MarkServerFile(aperti.last(), marca(token, true));
        }
        t.commit();
    } catch (...) {
        ws.Close();
        throw;
    }
    ws.Close();
}

// The marker is written: the files on the server are the archive in use. Marked by the move's
// lock when the move is running; else (the swap of a move that was killed, done at the next
// opening) the files still marked whole by the move of the folder's note are, where the server
// can be reached: an archive in use still marked so is told as a move that stopped, never
// dropped, and its next opening marks it (SegnaArchivioInUso).
void segnaInUso(const QDir &staging, const QStringList &nomi, db::ServerCopyLock *presa)
{
    QStringList link;
    for (const QString &nome : nomi)
        if (db::IsServerLink(staging.filePath(nome)))
            link << staging.filePath(nome);
    if (link.isEmpty())
        return;
    try {
        if (presa) {
            presa->mark(link, kMarcaArchivio);
            return;
        }
        const QString token = leggiNomi(staging.filePath(kAvviati)).value(0);
        if (token.isEmpty())
            return;
        db::Workspace ws = db::DBEngine::CreateWorkspace();
        try {
            QList<db::Database> aperti;
            db::Transaction t(ws);
            for (const QString &l : std::as_const(link)) {
                aperti << ws.OpenDatabase(l);
                if (db::ServerFileMark(aperti.last()) == marca(token, true))
                    db::MarkServerFile(aperti.last(), kMarcaArchivio);
            }
            t.commit();
        } catch (...) {
            ws.Close();
            throw;
        }
        ws.Close();
    } catch (const std::exception &e) {
        qCInfo(lcDatabase) << "the archive's files on the server not marked in use, error"
                           << db::errorInfo(e).number;
    }
}

// What a killed program left, settled by one holding the lock.
void completaBloccato(const QString &cartella)
{
    const QDir dir(cartella);
    if (!dir.exists(kCartellaServer))
        return;
    if (QFileInfo::exists(dir.filePath(kCartellaServer + QLatin1Char('/') + kSegno)))
        scambia(cartella);
    else
        scartaCopia(cartella);
}

void rifiutaGara(const QString &server, int numero);

// Copies each source into its staged link, then writes the marker and swaps. The caller holds
// the lock. The database is made ready first (unless the tests make the places themselves).
void portaBloccato(const QString &cartella, const QString &server,
                   const QList<QPair<QString, QString>> &sorgenti,
                   const AvanzamentoServer &avanzamento, const std::function<void()> &dopoCopia)
{
    completaBloccato(cartella);
    const QDir staging(QDir(cartella).filePath(kCartellaServer));
    if (!QDir().mkpath(staging.path()))
        db::raise(db::err::CannotOpen, staging.path());
    const QString token = QUuid::createUuid().toString(QUuid::Id128);
    // Held from before the first copy to the swap: while it is, the copy is one under way.
    std::unique_ptr<db::ServerCopyLock> presaServer;
    try {
        if (!PreparaCopiaServer) {
            PreparaDatabaseServer(server);
            presaServer = std::make_unique<db::ServerCopyLock>(server, token);
        }
        const int n = int(sorgenti.size());
        QStringList nomi;
        for (int i = 0; i < n; ++i) {
            const QString &nome = sorgenti[i].first;
            passo(QStringLiteral("copia ") + nome);
            const QString link = staging.filePath(nome);
            if (PreparaCopiaServer)
                PreparaCopiaServer(link, server);
            else
                db::WriteServerLink(link, server);
            // Noted before the copy starts, with the token its file carries once filled: a
            // failure, a cancel or a kill from here on leave nothing on the server that the
            // note does not name.
            scriviNomi(staging.filePath(kAvviati), QStringList{token} + nomi + QStringList{nome});
            db::CopyDatabase(
                sorgenti[i].second, link,
                [&](qint64 fatto, qint64 totale) {
                    const double parte = totale > 0 ? double(fatto) / double(totale) : 1.0;
                    return !avanzamento || avanzamento(int(100.0 * (i + parte) / n));
                },
                db::SameNamedTable::Refuse, marca(token, false));
            passo(QStringLiteral("copiato ") + nome);
            nomi << nome;
            // The note of earlier versions of the program, which they settle by.
            scriviNomi(staging.filePath(kCopiati), nomi);
        }
        if (dopoCopia)
            dopoCopia();
        try {
            segnaCompleta(staging, nomi, token, presaServer.get());
        } catch (const db::Error &e) {
            // The server ended the session of the move's lock (a restart, its administrator):
            // from then on the others were told the copy as one that stopped.
            if (e.Number() != db::err::CopyLockLost)
                throw;
            db::raiseText(db::err::CopyLockLost,
                          MainApi::Testo(128).arg(detail::partiServer(server).database));
        }
        passo(QStringLiteral("segna"));
        scriviNomi(staging.filePath(kSegno), nomi);
    } catch (...) {
        const int numero = db::currentErrorInfo().number;
        bool scartata = true;
        try {
            scartaCopia(cartella);
        } catch (const std::exception &e) {
            // The copy stays noted for the next opening, which drops it then.
            qCWarning(lcDatabase) << "a copy to the server not thrown away, error"
                                  << db::errorInfo(e).number;
            scartata = false;
        }
        // Nothing of this copy is left on the server: a database another move took meanwhile
        // is told as such.
        presaServer.reset();
        if (scartata && !PreparaCopiaServer)
            rifiutaGara(server, numero);
        throw;
    }
    scambia(cartella, presaServer.get());
}

} // namespace

QStringList FileDatabaseArchivio()
{
    return {QStringLiteral("velmora32.mdb"), QStringLiteral("Service.mdb"),
            QStringLiteral("thumb32.mdb")};
}

QString ServerArchivio(const QString &cartella)
{
    const QString file = detail::trovaFile(cartella, QStringLiteral("velmora32.mdb"));
    try {
        return file.isEmpty() ? QString() : db::ServerOf(file);
    } catch (const db::Error &) {
        return QString(); // a link naming no valid server: its opening says why
    }
}

namespace detail
{

PartiServer partiServer(const QString &server)
{
    PartiServer p;
    for (const QString &parte : server.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString chiave = parte.section(QLatin1Char('='), 0, 0).trimmed().toUpper();
        const QString valore = parte.section(QLatin1Char('='), 1).trimmed();
        if (chiave == QLatin1String("HOST"))
            p.host = valore;
        else if (chiave == QLatin1String("PORT"))
            p.porta = valore;
        else if (chiave == QLatin1String("DATABASE"))
            p.database = valore;
        else if (chiave == QLatin1String("USER"))
            p.utente = valore;
    }
    return p;
}

} // namespace detail

QString DescriviServer(const QString &server)
{
    const detail::PartiServer p = detail::partiServer(server);
    if (p.host.isEmpty())
        return QString();
    return (p.utente.isEmpty() ? QString() : p.utente + QLatin1Char('@')) + p.host +
           (p.porta.isEmpty() ? QString() : QLatin1Char(':') + p.porta) + QLatin1Char('/') +
           p.database;
}

QString NomeServer(const QString &host, int porta, const QString &database, const QString &utente)
{
    // A value holding ";" or "=" would add a key of its own: refused with the name.
    for (const QString &v : {host, database, utente})
        if (v.contains(QLatin1Char(';')) || v.contains(QLatin1Char('=')))
            db::raise(db::err::InvalidPath, v);
    QString nome = QStringLiteral("PGSQL;HOST=%1;PORT=%2;DATABASE=%3")
                       .arg(host.trimmed())
                       .arg(porta)
                       .arg(database.trimmed());
    if (!utente.trimmed().isEmpty())
        nome += QStringLiteral(";USER=") + utente.trimmed();
    if (host.trimmed().isEmpty() || database.trimmed().isEmpty() || porta <= 0 || porta > 65535)
        db::raise(db::err::InvalidPath, nome);
    return nome;
}

namespace
{

// A role's or a database's name as the administrator types it in a statement.
QString nomeSql(const QString &nome)
{
    return db::admin::quoted(nome);
}

// The archive's schemas on its server: its files', and the programs' work schemas.
db::ServerArchiveSchemas schemiArchivio()
{
    return {FileDatabaseArchivio(), QStringLiteral("appo_")};
}

// Why a database that holds an archive's files cannot take this archive, or an empty text when
// it holds none: an archive (any of an archive's files with a table in it and no copy's mark, or
// marked in use: its documents named when they can be read); the copy of a move under way (its
// lock held); the copy of a move that stopped once it was whole, which that move's folder puts
// to use or drops at its next opening; or the unfinished copy that a move left when it stopped,
// with the statements the server's administrator may run to drop it (each dropping its file only
// while it is still that). An empty file (a copy that failed after making it) is no archive, nor
// is a schema of an archive file's name that another role made (`estranei`), unless it is the
// main file holding the documents' table (an archive of an earlier version, made by its user).
// A copy is told as stopped only once its lock was found free with its files' marks as they were
// read (db::ReadServerCopy); marks changed meanwhile (the move ended, or its folder settled it)
// are read again.
QString archivioPresente(const QString &server, const QString &database,
                         const QStringList &estranei = {})
{
    // Marks that change at every look: moves are at work there.
    constexpr int kLetture = 10;
    for (int lettura = 1;; ++lettura) {
        bool archivio = false, completa = false;
        qint64 documenti = -1;
        QStringList file, istruzioni;
        QStringList token;             // the copies the files are of
        QHash<QString, QString> letti; // every file's mark as read, by its name on the server
        for (const QString &nome : FileDatabaseArchivio()) {
            const bool principale = nome == QLatin1String("velmora32.mdb");
            const db::ServerFileContents c =
                db::InspectServerFile(server + QStringLiteral(";FILE=") + nome,
                                      principale ? QStringLiteral("Tdocumenti") : QString());
            letti.insert(c.name, c.mark);
            if (principale)
                documenti = c.rows;
            if (c.tables == 0 || (estranei.contains(c.name) && !(principale && c.rows >= 0)))
                continue;
            if (!copiaParziale(c.mark) && !copiaCompleta(c.mark)) {
                archivio = true;
                continue;
            }
            completa = completa || copiaCompleta(c.mark);
            if (!token.contains(tokenDi(c.mark)))
                token << tokenDi(c.mark);
            file << nome;
            if (copiaParziale(c.mark))
                istruzioni << db::DropStoppedCopyStatement(c.name, c.mark, tokenDi(c.mark));
        }
        if (archivio)
            return documenti >= 0 ? MainApi::Testo(1).arg(database).arg(documenti)
                                  : MainApi::Testo(9).arg(database);
        if (file.isEmpty())
            return QString();
        passo(QStringLiteral("letto"));
        bool cambiati = false;
        for (const QString &t : std::as_const(token)) {
            const db::ServerCopyState stato = db::ReadServerCopy(server, t, letti);
            if (stato == db::ServerCopyState::UnderWay ||
                (stato == db::ServerCopyState::Changed && lettura == kLetture))
                return MainApi::Testo(117).arg(database);
            if (stato == db::ServerCopyState::Changed) {
                cambiati = true;
                break;
            }
        }
        if (cambiati)
            continue;
        if (completa)
            return MainApi::Testo(118).arg(database, file.join(QStringLiteral(", ")));
        // Each statement runs over several lines of the message: an empty line between them.
        return MainApi::Testo(116).arg(database, file.join(QStringLiteral(", ")),
                                       istruzioni.join(QStringLiteral("\n\n")));
    }
}

// Refuses a database that holds an archive, or the copy of one.
void rifiutaArchivioPresente(const QString &server, const QString &database,
                             const QStringList &estranei)
{
    const QString perche = archivioPresente(server, database, estranei);
    if (!perche.isEmpty())
        db::raiseText(ArchivioGiaSulServer, perche);
}

// After a move of this archive into `server` failed with `numero` and its copy was thrown away:
// when the database holds another archive now, or the copy of one under way, or the failure is
// what two moves into one database at the same moment meet (a database, a file, a table or a
// role made meanwhile, a lock of the other's), that is what the user is told (3204), never the
// server's refusal of the program's own statement. Nothing for any other failure, nor for a
// refusal decided before anything changed, nor when the database cannot be read.
void rifiutaGara(const QString &server, int numero)
{
    // A duplicate key is not among them: the archive's own rows may break a unique index on the
    // server, whose catalogue's duplicates the layer tells as what was made meanwhile.
    static const QSet<int> gara = {
        db::err::DatabaseExists, db::err::TableExists,  db::err::ObjectExists, db::err::IndexExists,
        db::err::Locked,         db::err::CouldNotSave, db::err::DataChanged};
    static const QSet<int> altre = {3059,
                                    DatabaseNonPronto,
                                    db::err::ServerUnreachable,
                                    db::err::CopyLockLost,
                                    db::err::CommitUnknown,
                                    db::err::InsecureLogin,
                                    db::err::ServerNotProved,
                                    db::err::ServerNotAccepted};
    if (altre.contains(numero))
        return;
    const QString database = detail::partiServer(server).database;
    QString perche;
    try {
        perche = archivioPresente(server, database);
    } catch (const std::exception &e) {
        qCInfo(lcDatabase) << "the database not read again after a failed move, error"
                           << db::errorInfo(e).number;
    }
    if (perche.isEmpty() && gara.contains(numero))
        perche = MainApi::Testo(117).arg(database);
    if (!perche.isEmpty())
        db::raiseText(ArchivioGiaSulServer, perche);
}

// What in the database `st` stands between the archive's sessions and the server's own
// objects, as the reasons (`motivi`) and the statements run inside the database that take it
// away (`dentro`, each once): the kit's functions and collation as another role's, which the
// kit, made by this user when `kitProprio`, could not replace; a collation of the kit's name that
// compares otherwise; every object of a role the archive does not trust in the schemas its
// sessions look names up in; and the schema public where the kit cannot go or every role may
// make objects.
void intralci(const db::ServerDatabaseState &st, bool kitProprio, QStringList &motivi,
              QStringList &dentro)
{
    const auto aggiungi = [&](const QString &istruzione) {
        if (!dentro.contains(istruzione))
            dentro << istruzione;
    };
    // Named as the kit names them (the server's names, spaces aside).
    QStringList delKit;
    if (kitProprio && !st.othersKit.isEmpty()) {
        for (const QString &funzione : st.othersKit) {
            aggiungi(db::admin::dropFunction(funzione));
            delKit << QString(funzione).remove(QLatin1Char(' '));
        }
        motivi << MainApi::Testo(16).arg(st.database, st.othersKit.join(QStringLiteral(", ")));
    }
    // So too its collation, which the kit would otherwise take as it stands: the archive's
    // columns would compare as that role chose, and be dropped with it by that role.
    if (kitProprio && !st.othersCollations.isEmpty()) {
        for (const QString &collazione : st.othersCollations) {
            aggiungi(db::admin::dropCollation(collazione));
            delKit << collazione;
        }
        motivi << MainApi::Testo(15).arg(st.database,
                                         st.othersCollations.join(QStringLiteral(", ")));
    }
    if (st.collationDiffers) {
        aggiungi(db::admin::dropCollation(QStringLiteral("public.vmtext")));
        delKit << QStringLiteral("public.vmtext");
        motivi << MainApi::Testo(123).arg(st.database, QStringLiteral("public.vmtext"));
    }
    QStringList oggetti;
    for (const db::ServerDatabaseState::Object &o : st.foreignObjects) {
        if (delKit.contains(QString(o.identity).remove(QLatin1Char(' '))))
            continue;
        oggetti << QStringLiteral("%1 (%2)").arg(o.identity, nomeSql(o.owner));
        aggiungi(o.drop);
    }
    if (!oggetti.isEmpty())
        motivi << MainApi::Testo(122).arg(st.database, oggetti.join(QStringLiteral(", ")));
    // The kit goes into the schema public, and the closing keeps every other role from making
    // objects there: both the database owner's to do where the schema is the owner's (as from
    // servers 15 on), which the administrator makes it where it is not. Where the owner made the
    // kit, only a schema open to every role is in the way.
    if (kitProprio && !st.mayClosePublic) {
        aggiungi(db::admin::publicOwner(st.user));
        motivi << MainApi::Testo(125).arg(st.database);
    } else if (!kitProprio && st.publicOpen) {
        aggiungi(db::admin::closePublic());
        motivi << MainApi::Testo(181).arg(st.database);
    }
}

// What the server tells of the archive's database, once every refusal is ruled out.
db::ServerDatabaseState controllaDatabase(const QString &server)
{
    const db::ServerDatabaseState st = db::ReadServerDatabase(server, schemiArchivio());
    const QString alProprietario = db::admin::databaseOwner(st.database, st.user);
    QStringList servono; // what the server's administrator runs first
    QStringList motivi;  // why, where the text alone does not say it
    QStringList dentro;  // what makes way for the archive inside the database, after the rest
    QStringList revoche; // and the grants to roles outside the archive taken back
    if (st.exists) {
        // A database this user may not enter may hold another archive: nothing is done in it.
        if (!st.reachable)
            db::raiseText(DatabaseNonPronto,
                          MainApi::Testo(6).arg(st.database,
                                                st.grouped
                                                    ? db::admin::grantRole(st.group, st.user, false)
                                                    : alProprietario));
        rifiutaArchivioPresente(server, st.database, st.foreignSchemas);
        // Closed to PUBLIC and opened to the group, with the kit (a collation of its name that
        // compares otherwise is no kit): by its owner, unless done; and so the schema public
        // closed to every role, where that is the owner's to do.
        // The owner role, too, makes the archive's files there, and owns its kit: admitted by
        // the database's owner.
        if (!st.owns && (st.open || !st.groupAdmitted || !st.ownerAdmitted || !st.kit ||
                         st.collationDiffers || (st.publicOpen && st.mayClosePublic)))
            servono << alProprietario;
        // A schema of an archive file's name that another role made: the archive's sessions
        // could neither fill it nor drop it. The administrator drops it (refused while it holds
        // anything, which is the administrator's to look at).
        if (!st.foreignSchemas.isEmpty()) {
            QStringList nomi;
            for (const QString &schema : st.foreignSchemas) {
                nomi << nomeSql(schema);
                dentro << db::admin::dropSchema(schema);
            }
            motivi << MainApi::Testo(18).arg(st.database, nomi.join(QStringLiteral(", ")));
            // One that holds anything is refused by DROP SCHEMA: what it holds is the
            // administrator's, moved out of it first, never dropped with it.
            if (!st.foreignSchemasHolding.isEmpty()) {
                QStringList pieni;
                for (const QString &schema : st.foreignSchemasHolding)
                    pieni << nomeSql(schema);
                motivi << MainApi::Testo(124).arg(st.database, pieni.join(QStringLiteral(", ")));
            }
        }
        // What stands between the archive's sessions and the server's own objects, dropped
        // by the administrator; the kit this user makes (as the owner, now or once the
        // administrator made it so) makes its own.
        intralci(st, st.owns || servono.contains(alProprietario), motivi, dentro);
        // A role outside the archive granted the database beforehand: its grant was the
        // administrator's choice, so it is the administrator who takes it back (or lets that
        // role into the archive afterwards). A grant is taken back by the role that gave it.
        if (!st.outsideGrants.isEmpty()) {
            QStringList nomi;
            for (const db::ServerDatabaseState::Grant &g : st.outsideGrants) {
                const QString ruolo = g.role.isEmpty() ? QStringLiteral("PUBLIC") : nomeSql(g.role);
                if (!nomi.contains(ruolo))
                    nomi << ruolo;
                revoche << db::admin::revokeDatabase(
                    st.database, g.role, g.byOwner ? QString() : g.grantor, g.grantable);
            }
            motivi << MainApi::Testo(19).arg(st.database, nomi.join(QStringLiteral(", ")));
        }
    } else if (!st.mayMakeDatabases) {
        servono << db::admin::createDatabase(st.database, st.user);
    }
    // Its two roles: the group, which this user lets other users into, and the role that owns
    // the archive's structure, which this user holds.
    if (!st.grouped && !st.mayMakeRoles)
        servono << db::admin::createRole(st.group) << db::admin::grantRole(st.group, st.user, true);
    else if (st.grouped && !st.member && !st.mayGrantGroup)
        servono << db::admin::grantRole(st.group, st.user, true);
    if (!st.ownerMade && !st.mayMakeRoles)
        servono << db::admin::createRole(st.owner) << db::admin::grantRole(st.owner, st.user, true);
    else if (st.ownerMade && !st.holdsOwner && !st.mayGrantOwner)
        servono << db::admin::grantRole(st.owner, st.user, true);
    // Made beforehand and not to be closed by this user, or else not to be made ready by this
    // user; or made beforehand with nothing in the way but what the texts before name (another
    // role's objects, grants to roles outside the archive), which this user could close.
    const int testo = !servono.isEmpty() ? (st.exists ? 787 : 8) : 14;
    // What is run inside the database, as psql connects to it.
    if (!dentro.isEmpty())
        servono << db::admin::connectTo(st.database) << dentro;
    servono << revoche;
    if (!servono.isEmpty()) {
        motivi << MainApi::Testo(testo).arg(servono.join(QLatin1Char('\n')));
        db::raiseText(DatabaseNonPronto, motivi.join(QLatin1Char('\n')));
    }
    return st;
}

} // namespace

void ControllaArchivioServer(const db::Database &d)
{
    // The files' schemas and public: this program's own work schema is made afresh, as this
    // user's, after the opening; the others' are on their own programs' paths alone.
    const db::ServerArchiveSchemas file{FileDatabaseArchivio(), QString()};
    db::ServerArchiveState st = db::CheckServerArchive(d, file);
    if (st.database.isEmpty())
        return;
    if (st.earlier) {
        if (!st.mayBringOver) {
            QString perche = MainApi::Testo(207).arg(st.database, st.dbOwner);
            // The database's owner makes the owner role itself only where it may make roles.
            if (!st.dbOwnerMayMakeRoles)
                perche += QLatin1Char('\n') + MainApi::Testo(208).arg(QStringList{
                                                  db::admin::createRole(st.owner),
                                                  db::admin::grantRole(st.owner, st.dbOwner, true)}
                                                                          .join(QLatin1Char('\n')));
            db::raiseText(DatabaseNonPronto, perche);
        }
        db::BringOverServerArchive(d, file);
        st = db::CheckServerArchive(d, file);
        if (st.earlier)
            db::raiseText(DatabaseNonPronto, MainApi::Testo(207).arg(st.database, st.dbOwner));
        QStringList chi;
        for (const QString &h : std::as_const(st.holders))
            chi << nomeSql(h);
        Chiedi(MainApi::Testo(204).arg(st.database, st.owner, chi.join(QStringLiteral(", "))),
               ui::vbInformation);
    }
    if (st.findings.isEmpty())
        return;
    QStringList cosa, istruzioni{db::admin::connectTo(st.database)};
    for (const db::ServerArchiveState::Finding &f : std::as_const(st.findings)) {
        cosa << QStringLiteral("%1 (%2)").arg(
            f.what, f.role == QLatin1String("PUBLIC") ? f.role : nomeSql(f.role));
        if (!istruzioni.contains(f.statement))
            istruzioni << f.statement;
    }
    db::raiseText(DatabaseNonPronto,
                  MainApi::Testo(203).arg(st.database, cosa.join(QStringLiteral(", ")),
                                          istruzioni.join(QLatin1Char('\n'))));
}

void ControllaDatabaseServer(const QString &server)
{
    controllaDatabase(server);
}

void PreparaDatabaseServer(const QString &server)
{
    const db::ServerDatabaseState st = controllaDatabase(server);
    // The database first: a user who may not make it has made nothing then. Then its group, with
    // this user in it, so everything the archive's sessions make belongs to the group.
    if (!st.exists)
        db::MakeServerDatabase(server);
    if (!st.grouped)
        db::MakeServerRole(server, st.group);
    if (!st.member && !st.superuser)
        db::GrantServerRole(server, st.group, QString());
    // The role the archive's structure belongs to, held by this user: the files it puts there,
    // their tables and the kit are that role's, so no other user of the archive changes them.
    if (!st.ownerMade)
        db::MakeServerRole(server, st.owner);
    if (!st.holdsOwner && !st.superuser)
        db::GrantServerRole(server, st.owner, QString());
    // Its owner closes it to every role but the group's and makes the kit (again: a newer
    // program's kit replaces an older one); one someone else owns was found closed, with its kit.
    if (st.owns || !st.exists) {
        db::CloseServerDatabase(server, st.group);
        passo(QStringLiteral("chiuso"));
        // Closed, nothing of a role outside the archive gets in any more: what one made before
        // the closing (in a database made a moment ago, say) is looked for once more, before the
        // kit and the archive's sessions could reach it.
        const db::ServerDatabaseState chiuso = db::ReadServerDatabase(server, schemiArchivio());
        QStringList motivi, dentro;
        intralci(chiuso, true, motivi, dentro);
        if (!motivi.isEmpty()) {
            motivi << MainApi::Testo(126).arg(
                (QStringList{db::admin::connectTo(chiuso.database)} + dentro)
                    .join(QLatin1Char('\n')));
            db::raiseText(DatabaseNonPronto, motivi.join(QLatin1Char('\n')));
        }
        db::MakeServerKit(server);
    }
}

void PortaSuServer(const QString &cartella, const QString &server,
                   const QList<QPair<QString, QString>> &sorgenti,
                   const AvanzamentoServer &avanzamento, const std::function<void()> &dopoCopia)
{
    Presa presa(cartella);
    if (!presa)
        db::raise(db::err::FileInUse, QDir(cartella).filePath(kPresa));
    portaBloccato(cartella, server, sorgenti, avanzamento, dopoCopia);
}

void CompletaPortaSuServer(const QString &cartella)
{
    const QDir dir(cartella);
    if (!dir.exists(kCartellaServer) && !dir.exists(kCopie))
        return;
    Presa presa(cartella);
    if (!presa)
        return; // another program is at it
    try {
        QDir(dir.filePath(kCopie)).removeRecursively();
        completaBloccato(cartella);
    } catch (const std::exception &) {
        // Left for the next opening; the archive opens as the files stand.
    }
}

void SegnaArchivioInUso(const db::Database &d)
{
    try {
        if (copiaCompleta(db::ServerFileMark(d)))
            db::MarkServerFile(d, kMarcaArchivio);
    } catch (const std::exception &e) {
        qCInfo(lcDatabase) << "the archive on the server not marked in use, error"
                           << db::errorInfo(e).number;
    }
}

void SpostaCartellaSuServer(const QString &cartella, const QString &server,
                            const AvanzamentoServer &avanzamento)
{
    Presa presa(cartella);
    if (!presa)
        db::raise(db::err::FileInUse, QDir(cartella).filePath(kPresa));
    completaBloccato(cartella);
    // The files there; each is a folder file with no copy of an earlier move beside it.
    QStringList file;
    for (const QString &nome : FileDatabaseArchivio()) {
        const QString f = detail::trovaFile(cartella, nome);
        if (f.isEmpty()) {
            if (nome == QLatin1String("velmora32.mdb"))
                db::raise(db::err::FileNotFound, QDir(cartella).filePath(nome));
            continue;
        }
        if (db::IsServerLink(f))
            db::raise(db::err::InvalidOperation, f);
        if (QFileInfo::exists(f + kCopiaCartella))
            db::raise(db::err::DatabaseExists, f + kCopiaCartella);
        file << f;
    }

    // The files are held for this program alone from the copy to the swap, and copied as they
    // stand then (read once through the layer, so what a killed program left half done is
    // undone first), so no other program changes them under the copy.
    db::Workspace tenuti = db::DBEngine::CreateWorkspace();
    QList<db::Database> aperti; // a database closes with its last handle: kept to the end
    QDir copie(QDir(cartella).filePath(kCopie));
    try {
        QList<QPair<QString, QString>> sorgenti;
        copie.removeRecursively();
        if (!QDir().mkpath(copie.path()))
            db::raise(db::err::CannotOpen, copie.path());
        for (const QString &f : std::as_const(file)) {
            aperti << tenuti.OpenDatabase(f, true);
            aperti.last().TableDefs().Count();
            const QString nome = QFileInfo(f).fileName();
            const QString copia = copie.filePath(nome);
            if (!QFile::copy(f, copia))
                db::raise(db::err::DiskError, copia);
            sorgenti.append({nome, copia});
        }
        portaBloccato(cartella, server, sorgenti, avanzamento, {});
    } catch (...) {
        aperti.clear();
        tenuti.Close();
        copie.removeRecursively();
        throw;
    }
    aperti.clear();
    tenuti.Close();
    copie.removeRecursively();
}

namespace
{

// A part of a work schema's name: a hash of `testo` that does not tell it.
QString impronta(const QString &testo)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(testo.toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
}

// The beginning of the work schemas' names of every program of the work folder `cartellaAppo`
// on this computer.
QString prefissoLavoro(const QString &cartellaAppo)
{
    return QStringLiteral("appo_") +
           impronta(QSysInfo::machineHostName() + QLatin1Char('\n') +
                    QDir::cleanPath(QFileInfo(cartellaAppo).absoluteFilePath())) +
           QLatin1Char('_');
}

// The work schemas that programs of this work folder on this computer left on `server`: those
// whose private folder is gone (a folder still there is a running program's, or one starting).
// Each is dropped unless some program has it open; a failure leaves it for the next opening.
void eliminaLavoriLasciati(const QString &server, const QString &cartellaAppo,
                           const QString &proprio)
{
    const QString prefisso = prefissoLavoro(cartellaAppo);
    try {
        // The schemas first, then the folders: a program makes its folder before its schema and
        // drops its schema before it removes its folder, so a schema seen has its folder seen.
        const QStringList schemi = db::ServerFiles(server, prefisso);
        QStringList vivi;
        const QStringList cartelle =
            QDir(cartellaAppo)
                .entryList({QStringLiteral("run-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &cartella : cartelle)
            vivi << prefisso + impronta(cartella);
        for (const QString &schema : schemi) {
            if (schema == proprio || std::any_of(vivi.cbegin(), vivi.cend(), [&](const QString &v) {
                    return schema.startsWith(v);
                }))
                continue;
            // One left by another user of this work folder is that user's to drop (refused
            // here): the others are dropped all the same.
            try {
                db::DropServerFile(server + QStringLiteral(";SCHEMA=") + schema);
            } catch (const db::Error &e) {
                qCInfo(lcDatabase)
                    << "a work schema left on the server not dropped, error" << e.Number();
            }
        }
    } catch (const std::exception &e) {
        qCInfo(lcDatabase) << "work schemas left on the server not dropped, error"
                           << db::errorInfo(e).number;
    }
}

} // namespace

void CreaLavoroServer(const QString &appo, const QString &serverArchivio, const QString &modello)
{
    // This program's own schema, named by hashes of the computer and the work folder, of the
    // private folder, and of the archive's server name with its user (the schema is that user's:
    // the same program opening the archive as another user makes one of its own): the same for
    // the same program and user, found by the next program of the same work folder when it is
    // left behind, and telling no other user of the archive any of them.
    const QFileInfo privata(QFileInfo(appo).absolutePath());
    const QString cartellaAppo = privata.absolutePath();
    const QString schema = prefissoLavoro(cartellaAppo) + impronta(privata.fileName()) +
                           QLatin1Char('_') + impronta(serverArchivio).left(8);
    db::WriteServerLink(appo, serverArchivio + QStringLiteral(";SCHEMA=") + schema);
    // Made afresh, as this user's own: whatever stands under its name (what this program left,
    // a schema of an earlier version, which every user of the archive could change) is dropped
    // first, and one of another role's is refused (NotPermitted), never used.
    if (!db::DropServerFile(appo))
        db::raise(db::err::FileInUse, appo);
    db::CopyDatabase(modello, appo);
    eliminaLavoriLasciati(serverArchivio, cartellaAppo, schema);
}

void EliminaLavoroServer(const QString &appo)
{
    if (!db::IsServerLink(appo))
        return;
    try {
        db::DropServerFile(appo);
    } catch (const std::exception &e) {
        // A server out of reach keeps the schema; the next program of this work folder drops it.
        qCInfo(lcDatabase) << "work schema not dropped, error" << db::errorInfo(e).number;
    }
}

} // namespace MainDb
