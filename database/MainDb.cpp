// The open archive: opening, closing and reopening it, the work database with its linked tables,
// and the small services on the open archive (thumbnail template copy, engine errors, the test
// whether a file is archived).
#include "database/MainDb.h"
#include "database/RecordsetCondivisi.h"

#include "common/FinestreAperte.h"
#include "common/Folders.h"
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "common/StatoModuli.h"
#include "database/ArchivioServer.h"
#include "database/CartellaPrivata.h"
#include "database/EventiArchivio.h"
#include "database/FileDaEliminare.h"
#include "database/MainDbInterno.h"
#include "database/Registro.h"
#include "database/Strade.h"
#include "platform/db/Servers.h"
#include "platform/fulltext/MotoreFullText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace MainDb
{

db::Workspace SpazioLavoro;
db::Database DbArchivio;
db::Database DbAppoggio;

QString PathDatabase;
QString PathAppo;
QString PathIndiceFullText;
bool IndiceFullTextAssente = false;

db::Recordset RsDocumenti;
db::Recordset RsNomi;
db::Recordset RsCommenti;
db::Recordset RsAutori;
db::Recordset RsTipiDocumento;
db::Recordset RsProgressivi;
db::Recordset RsDevice;
db::Recordset RsParole;
db::Recordset RsCollegamenti;
db::Recordset RsPercorsi;
db::Recordset RsPathDocumenti;
db::Recordset RsSottoCartelle;

namespace detail
{

QString cartellaDati()
{
    QString folder = CartellaDati.trimmed();
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

QString trovaFile(const QString &cartella, const QString &nome)
{
    const QDir dir(cartella);
    if (QFileInfo::exists(dir.filePath(nome)))
        return dir.filePath(nome);
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString &e : entries)
        if (e.compare(nome, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return QString();
}

void annullaModifica(db::Recordset &rs)
{
    try {
        if (!rs.isNothing() && rs.EditMode() != db::dbEditNone)
            rs.CancelUpdate();
    } catch (const std::exception &) {
        // A recordset closed meanwhile has no pending row left to cancel.
    }
}

// Whether the archive opened last is on a server: looked up at its first use, forgotten when an
// archive opens or closes.
static std::optional<bool> suServer;

bool archivioSuServer()
{
    if (!suServer)
        suServer = !DbArchivio.isNothing() && db::IsServerLink(DbArchivio.Name());
    return *suServer;
}

} // namespace detail

using namespace detail;

namespace
{

const QString kProgramTitle = ui::ProductName;

// Copies a template of the program folder to `target`, replacing a file of that name, and makes
// the copy writable (the program folder's files may be read-only). A target that is a server link
// gets the template's tables on its server instead. Throws db::Error.
void copiaModello(const QString &modello, const QString &target)
{
    const QString source = trovaFile(common::programFolder(), modello);
    if (source.isEmpty())
        db::raise(db::err::FileNotFound, common::programFolder() + QLatin1Char('/') + modello);
    if (db::IsServerLink(target)) {
        db::CopyDatabase(source, target, {}, db::SameNamedTable::Replace);
        return;
    }
    if (QFileInfo::exists(target) && !QFile::remove(target))
        db::raiseText(db::err::CannotOpen, QFile(target).errorString());
    QFile file(source);
    if (!file.copy(target))
        db::raiseText(db::err::CannotOpen, file.errorString());
    QFile::setPermissions(target,
                          QFile::permissions(target) | QFile::ReadOwner | QFile::WriteOwner);
}

// The notice of an upgrade that left something missing. Every opening checks the schema again and
// creates what is missing, so the user is asked to open the archive again as its only user.
QString avvisoUpgrade()
{
    return QStringLiteral("Sono stati ricontrati dei problemi durante la fase \n"
                          "di upgrade da una vecchia versione ; Provare a rientrare \n"
                          "e, assicurandosi di essere l'unico utente attivo,  \n"
                          "riaprire l'archivio: le parti mancanti vengono create \n"
                          "a ogni apertura. ");
}

// Closes whatever is open without a word; used after a failed opening.
void chiudiTutto()
{
    for (db::Database *d : {&DbAppoggio, &DbArchivio}) {
        try {
            if (!d->isNothing())
                d->Close();
        } catch (const std::exception &e) {
            qCInfo(lcDatabase) << "closing a database after a failed opening, error"
                               << db::errorInfo(e).number;
        }
        *d = db::Database();
    }
    try {
        if (!SpazioLavoro.isNothing())
            SpazioLavoro.Close();
    } catch (const std::exception &e) {
        qCInfo(lcDatabase) << "closing the workspace after a failed opening, error"
                           << db::errorInfo(e).number;
    }
    suServer.reset();
    Generiche::ThumbnailAttivi = false;
    Q_EMIT EventiArchivio::istanza().archivioChiuso();
}

// Between tests the archive is closed, the private folder removed and the engine's wait put back.
const bool registrato = StatoModuli::registra([] {
    chiudiTutto();
    RimuoviCartellaPrivata();
    db::DBEngine::Workspaces(0).Close();
    db::DBEngine::setBusyTimeout(db::DBEngine::kDefaultBusyTimeout);
    PathDatabase.clear();
    PathAppo.clear();
    PathIndiceFullText.clear();
    IndiceFullTextAssente = false;
    ImpostaLocalizzatoreFile({});
});

struct Collegamento {
    const char *nome;
    const char *file;
    const char *sorgente;
};

// The linked tables of the work database, in the order they are made.
const Collegamento kCollegamenti[] = {
    {"EXPORT", "Service.mdb", "EXPORT"},
    {"TDocumenti", "velmora32.mdb", "TDocumenti"},
    {"Tnomi", "velmora32.mdb", "Tnomi"},
    {"TAutori", "velmora32.mdb", "Tautori"},
    {"Ttipodoc", "velmora32.mdb", "TTipodoc"},
    {"Tdevice", "velmora32.mdb", "TDevice"},
    {"TParole", "velmora32.mdb", "TParole"},
    {"TCollegamenti", "velmora32.mdb", "TCollegamenti"},
    {"TSottoCartella", "velmora32.mdb", "TSottoCartella"},
    {"TLink", "velmora32.mdb", "TLink"},
    {"Progressivi", "velmora32.mdb", "Progressivi"},
    {"Protocolli", "velmora32.mdb", "Protocolli"},
    {"Dati_Aggiuntivi", "velmora32.mdb", "Dati_Aggiuntivi"},
    {"Tcommenti", "velmora32.mdb", "Tcommenti"},
    {"TPathDocumenti", "velmora32.mdb", "TPathDocumenti"},
    {"TfullText", "velmora32.mdb", "TfullText"},
    {"Immagini", "thumb32.mdb", "Immagini"},
};

void mostra268(const std::exception &e)
{
    MostraErrore(MainApi::Testo(268) + QLatin1Char(' ') + QString::number(db::errorInfo(e).number) +
                     QLatin1Char(' ') + db::errorInfo(e).description,
                 db::errorInfo(e).number, ui::vbInformation, kProgramTitle);
}

} // namespace

// --- Opening and closing ---

bool ApriDatabase(bool esclusivo)
{
    chiudiTutto();
    const QString cartella = cartellaDati();
    // Putting the archive on a server, when a killed program left it half done, is finished or
    // thrown away first, so the folder holds one whole archive.
    CompletaPortaSuServer(cartella);
    PathDatabase = cartella + QStringLiteral("/velmora32.mdb");
    PathIndiceFullText =
        cartella + QLatin1Char('/') + QLatin1String(velmora::fulltext::IndexFolderName);
    IndiceFullTextAssente = false;

    // A missing full-text index is made empty; when that is not possible the archive opens
    // without full-text search.
    if (!QFileInfo::exists(PathIndiceFullText)) {
        bool creato = false;
        try {
            velmora::fulltext::MotoreFullText motore;
            creato = motore.CreaIndice(PathIndiceFullText);
        } catch (const std::exception &e) {
            qCWarning(lcDatabase) << "making an empty full-text index, error"
                                  << db::errorInfo(e).number;
            creato = false;
        }
        if (!creato) {
            Chiedi(MainApi::Testo(764), ui::vbOKOnly);
            IndiceFullTextAssente = true;
        }
    }
    Q_EMIT EventiArchivio::istanza().fullTextDisponibile(!IndiceFullTextAssente);

    try {
        SpazioLavoro = db::DBEngine::Workspaces(0);
        suServer.reset();
        DbArchivio = SpazioLavoro.OpenDatabase(PathDatabase, esclusivo, false, QStringLiteral(";"));
        // On a server, nothing of the archive runs before its schemas are known to hold nothing
        // a role it does not trust could have put there.
        ControllaArchivioServer(DbArchivio);
        SegnaArchivioInUso(DbArchivio);

        bool modificato = false;
        if (!AggiornaStruttura(false, modificato))
            Chiedi(avvisoUpgrade(), ui::vbInformation, kProgramTitle);

        const struct {
            db::Recordset *rs;
            const char *tabella;
        } tabelle[] = {
            {&RsDocumenti, "Tdocumenti"},
            {&RsNomi, "Tnomi"},
            {&RsCommenti, "Tcommenti"},
            {&RsAutori, "TAutori"},
            {&RsTipiDocumento, "Ttipodoc"},
            {&RsProgressivi, "tprogressivi"},
            {&RsDevice, "Tdevice"},
            {&RsParole, "Tparole"},
            {&RsCollegamenti, "Tcollegamenti"},
            {&RsPercorsi, "Tpercorsi"},
            {&RsPathDocumenti, "TPathDocumenti"},
            {&RsSottoCartelle, "TSottoCartella"},
        };
        for (const auto &t : tabelle) {
            *t.rs = DbArchivio.OpenRecordset(QString::fromLatin1(t.tabella), db::dbOpenTable);
            t.rs->setIndex(QStringLiteral("PrimaryKey"));
            t.rs->setLockEdits(false);
        }
    } catch (const std::exception &e) {
        MostraErrore(MainApi::Testo(267) + QLatin1Char('\n') + db::errorInfo(e).description,
                     db::errorInfo(e).number, ui::vbOKOnly);
        chiudiTutto();
        return false;
    }

    if (!CollegaTabelleAppo()) {
        chiudiTutto();
        return false;
    }
    // Deletions that a killed program left half done are settled before anyone reads the rows.
    try {
        RecuperaEliminazioni();
    } catch (const std::exception &e) {
        // The deletions stay recorded and are settled at the next opening.
        qCWarning(lcDatabase) << "settling the deletions left half done, error"
                              << db::errorInfo(e).number;
    }

    // The protocol settings and the mastering phase belong to the archive just opened: their
    // modules read them now.
    Q_EMIT EventiArchivio::istanza().archivioAperto();
    db::DBEngine::Idle(db::dbFreeLocks);
    return true;
}

bool ChiudiDatabase()
{
    try {
        if (!DbArchivio.isNothing())
            DbArchivio.Close();
        if (!DbAppoggio.isNothing())
            DbAppoggio.Close();
        if (!SpazioLavoro.isNothing())
            SpazioLavoro.Close();
    } catch (const std::exception &e) {
        qCWarning(lcDatabase) << "closing the archive, error" << db::errorInfo(e).number;
        return false;
    }
    DbArchivio = db::Database();
    suServer.reset();
    DbAppoggio = db::Database();
    Generiche::ThumbnailAttivi = false;
    Q_EMIT EventiArchivio::istanza().archivioChiuso();
    return true;
}

bool ArchivioLiberabile(const QString &Titolo)
{
    if (Generiche::SoloFinestreBase())
        return true;
    Chiedi(Generiche::AvvisoFinestreAperte(), ui::vbInformation, Titolo);
    return false;
}

bool LiberaArchivio(const QString &Titolo)
{
    // Asked before anything closes: a refusal leaves every window as it was.
    if (!ArchivioLiberabile(Titolo))
        return false;
    const QList<ui::FormBase *> rimaste = Generiche::ChiudiFinestreArchivio();
    if (!rimaste.isEmpty()) {
        Chiedi(Generiche::AvvisoFinestreAperte(rimaste), ui::vbInformation, Titolo);
        return false;
    }
    return true;
}

bool RiapriDatabase(bool condiviso)
{
    if (!LiberaArchivio(kProgramTitle))
        return false;
    if (!ChiudiDatabase()) {
        Chiedi(MainApi::Testo(178) + MainApi::Testo(391) + MainApi::Testo(514), ui::vbInformation,
               kProgramTitle);
        return false;
    }
    if (!ApriDatabase(!condiviso)) {
        Chiedi(MainApi::Testo(177) + MainApi::Testo(391) + MainApi::Testo(514), ui::vbInformation,
               kProgramTitle);
        // Back to shared use; the windows follow the archive's events.
        ApriDatabase(false);
        return false;
    }
    return true;
}

void ChiudiProgramma()
{
    ChiudiDatabase();
    // The private folder holds the work database and this program's temporary copies ($$$$*);
    // other programs' folders are left alone.
    RimuoviCartellaPrivata();
}

void TerminaProgramma()
{
    ChiudiProgramma();
    std::fflush(nullptr);
    std::_Exit(0);
}

namespace
{

// A companion database of the archive (`nome`, e.g. thumb32.mdb) made from the program folder's
// template `modello`, replacing the one there. Where the archive is on a server and the companion's
// link is missing, the link to the archive's server is written first: a schema the server still
// holds under that name was only out of reach and keeps its rows; a missing one gets the
// template's tables. Throws db::Error.
void copiaCompagno(const QString &modello, const QString &nome)
{
    const QString cartella = cartellaDati();
    QString target = trovaFile(cartella, nome);
    if (target.isEmpty()) {
        target = cartella + QLatin1Char('/') + nome;
        const QString archivio = trovaFile(cartella, QStringLiteral("velmora32.mdb"));
        const QString server = archivio.isEmpty() ? QString() : db::ServerOf(archivio);
        if (!server.isEmpty()) {
            db::WriteServerLink(target, server);
            db::Workspace ws = db::DBEngine::CreateWorkspace();
            try {
                ws.OpenDatabase(target).Close();
                ws.Close();
                return;
            } catch (const db::Error &e) {
                ws.Close();
                if (e.Number() != db::err::FileNotFound) {
                    QFile::remove(target);
                    throw;
                }
            }
        }
    }
    copiaModello(modello, target);
}

} // namespace

bool CopiaThumbVuoto()
{
    try {
        copiaCompagno(QStringLiteral("Thumb32.mdb"), QStringLiteral("thumb32.mdb"));
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcDatabase) << "copying the empty thumb32.mdb, error" << db::errorInfo(e).number;
        return false;
    }
}

bool CopiaServiceVuoto()
{
    try {
        copiaCompagno(QStringLiteral("svuoto.mdb"), QStringLiteral("Service.mdb"));
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcDatabase) << "copying the empty Service.mdb, error" << db::errorInfo(e).number;
        return false;
    }
}

std::optional<QString> ErroreDao(const std::exception &errore)
{
    try {
        const auto *e = dynamic_cast<const db::Error *>(&errore);
        const db::ErrorCollection &errors = db::DBEngine::Errors();
        if (!e || errors.Count() == 0 || errors.Item(errors.Count() - 1).Number() != e->Number())
            return std::nullopt;
        return errors.Item(0).Description();
    } catch (const std::exception &e) {
        qCInfo(lcDatabase) << "engine's error list not readable, error" << db::errorInfo(e).number;
        return std::nullopt;
    }
}

bool EsistePathDocumento(std::int32_t cdunita, const QString &percorso, const QString &nomefile)
{
    if (percorso.isEmpty())
        return false;
    // Folder codes start at 1: 0 tells that the folder has none.
    const QVariant cdpercorso =
        LeggiCampo(RsPercorsi, percorso, QStringLiteral("Index1"), QStringLiteral("PrimaryKey"),
                   QStringLiteral("cdpercorso"));
    if (cdpercorso.toInt() == 0)
        return false;
    RsPathDocumenti.setIndex(QStringLiteral("PrimaryKey"));
    RsPathDocumenti.Seek(QStringLiteral("="), QVariantList{cdunita, cdpercorso, nomefile});
    return !RsPathDocumenti.NoMatch();
}

// --- Work database ---

bool CollegaTabelleAppo()
{
    Generiche::ThumbnailAttivi = false;
    const QString cartella = cartellaDati();
    try {
        PathAppo = CartellaPrivata() + QStringLiteral("/APPO.MDB");
        if (!DbAppoggio.isNothing()) {
            DbAppoggio.Close();
            DbAppoggio = db::Database();
        }
        if (SpazioLavoro.isNothing())
            SpazioLavoro = db::DBEngine::Workspaces(0);
        // On a server archive the work database is a schema of the same server, this program's
        // own; in a folder archive a file made from the template.
        const QString archivio = trovaFile(cartella, QStringLiteral("velmora32.mdb"));
        const QString server = archivio.isEmpty() ? QString() : db::ServerOf(archivio);
        if (!server.isEmpty()) {
            const QString modello =
                trovaFile(common::programFolder(), QStringLiteral("APPOTMP32.MDB"));
            if (modello.isEmpty())
                db::raise(db::err::FileNotFound,
                          common::programFolder() + QStringLiteral("/APPOTMP32.MDB"));
            CreaLavoroServer(PathAppo, server, modello);
        } else {
            // Left a link by a server archive this program had open before: that work schema is
            // dropped and a file takes the link's place.
            if (db::IsServerLink(PathAppo)) {
                EliminaLavoroServer(PathAppo);
                if (!QFile::remove(PathAppo))
                    db::raise(db::err::CannotOpen, PathAppo);
            }
            copiaModello(QStringLiteral("APPOTMP32.MDB"), PathAppo);
        }
        DbAppoggio = SpazioLavoro.OpenDatabase(PathAppo, false, false, QStringLiteral(";"));
        // Made anew from its template at every opening, it holds nothing to keep: its commits
        // (a search's result tables) need not wait for the disk.
        DbAppoggio.setScratch();
    } catch (const std::exception &e) {
        mostra268(e);
        return false;
    }

    // Each file is linked on its own: a missing service or thumbnail database is made from its
    // template; a table of the archive database that cannot be linked fails the opening.
    for (const Collegamento &c : kCollegamenti) {
        const QString nomeFile = QString::fromLatin1(c.file);
        const bool archivio = nomeFile == QLatin1String("velmora32.mdb");
        const bool immagini = qstrcmp(c.nome, "Immagini") == 0;
        QString file = trovaFile(cartella, nomeFile);
        bool copiaFallita = false;
        if (file.isEmpty() && !archivio) {
            copiaFallita = immagini ? !CopiaThumbVuoto() : !CopiaServiceVuoto();
            file = trovaFile(cartella, nomeFile);
        }
        try {
            if (file.isEmpty())
                db::raise(db::err::FileNotFound, cartella + QLatin1Char('/') + nomeFile);
            const db::TableDef def = DbAppoggio.CreateTableDef(QString::fromLatin1(c.nome),
                                                               QStringLiteral(";Database=") + file,
                                                               QString::fromLatin1(c.sorgente));
            DbAppoggio.TableDefs().Append(def);
            if (immagini)
                Generiche::ThumbnailAttivi = true;
        } catch (const std::exception &e) {
            if (archivio) {
                mostra268(e);
                return false;
            }
            // Without its thumbnails or its pre-mastering list the archive still works; a
            // thumbnail file that was there but cannot be linked is passed over silently.
            if (!immagini || copiaFallita)
                mostra268(e);
        }
    }
    return true;
}

} // namespace MainDb
