// The archives of the list: create, make current, register, remove.
#include "database/GestioneArchivi.h"

#include "common/Date.h"
#include "common/Folders.h"
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "database/ArchivioServer.h"
#include "database/ElencoArchivi.h"
#include "database/MainDb.h"
#include "database/MainDbInterno.h"
#include "database/Strade.h"
#include "platform/db/Servers.h"
#include "platform/db/SideLock.h"
#include "platform/fulltext/MotoreFullText.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Dialogs.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

namespace MainDb
{

namespace
{

const QString kDatabase = QStringLiteral("Database");
const QString kTitolo = ui::ProductName;
const QString kArchivio = QStringLiteral("velmora32.mdb");
const QString kIndice = QStringLiteral("velmora32.in1");

QString testo(int id)
{
    return MainApi::Testo(id);
}

QString senzaBarra(QString cartella)
{
    if (cartella.size() > 1 && cartella.endsWith(QLatin1Char('/')))
        cartella.chop(1);
    return cartella;
}

// Today as day, month and year with the regional separator.
QString oggi()
{
    const QString formato = MainApi2::FormatoData;
    const QString separatore = formato.size() > 2 ? formato.mid(2, 1) : QStringLiteral("/");
    return Generiche::FormattaData(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")),
                                   separatore);
}

// True while another program (or this one) has the archive of `cartella` open.
bool inUso(const QString &cartella)
{
    const QString file = detail::trovaFile(cartella, kArchivio);
    if (file.isEmpty())
        return false;
    if (StessaCartella(cartella, detail::cartellaDati()) && DbArchivio)
        return true;
    return db::detail::SideLock::heldElsewhere(file);
}

// Creates the Setup row of a new archive with its keyword choice.
void scriviSetup(const QString &file, bool indicizzaChiavi)
{
    db::Workspace ws = db::DBEngine::CreateWorkspace();
    db::Database d = ws.OpenDatabase(file, true);
    // Older templates lack the table; the opening's upgrade would make it the same way.
    d.Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS Setup (Tpa integer, AttivaProtocollo "
                             "integer, AutoProtocollo integer, SiKey integer)"),
              QVariantList{}, db::dbFailOnError);
    d.Execute(QStringLiteral("DELETE FROM Setup"), QVariantList{}, db::dbFailOnError);
    d.Execute(QStringLiteral("INSERT INTO Setup (Tpa, AttivaProtocollo, AutoProtocollo, SiKey) "
                             "VALUES (3, 0, 0, ?)"),
              {indicizzaChiavi ? 1 : 0}, db::dbFailOnError);
    d.Close();
    ws.Close();
}

void copia(const QString &sorgente, const QString &target)
{
    QFile::remove(target);
    QFile file(sorgente);
    if (!file.copy(target))
        db::raiseText(db::err::CannotOpen, file.errorString());
    QFile::setPermissions(target,
                          QFile::permissions(target) | QFile::ReadOwner | QFile::WriteOwner);
}

// Makes an empty full-text index at `percorso`, replacing what lies there. Throws db::Error.
void creaIndice(const QString &percorso)
{
    QDir(percorso).removeRecursively();
    velmora::fulltext::MotoreFullText motore;
    const bool indice = motore.CreaIndice(percorso);
    motore.Rilascia();
    if (!indice)
        db::raiseText(db::err::CannotOpen, kIndice);
}

// Asks whether catalogue names are indexed and the description, makes the archive with `crea`
// (given the folder and the choice) and registers it in the lowest free slot, not current. The
// slot, 0 when nothing was made.
int chiediCreaRegistra(QString cartella, const std::function<bool(QString &, bool)> &crea)
{
    const bool chiavi = Chiedi(testo(797), ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2,
                               kTitolo) == ui::vbYes;
    const QString descrizione =
        ChiediTesto(testo(239), kTitolo, testo(1044) + QLatin1Char(' ') + oggi());
    if (descrizione.isEmpty() || !crea(cartella, chiavi))
        return 0;
    const int slot = MainApi2::SlotLibero();
    MainApi2::RegistraSlot(slot, cartella, descrizione,
                           chiavi ? QStringLiteral("-1") : QStringLiteral("0"));
    return slot;
}

// A failed creation's message: 445 for a file in use, else 257 with the error's number and text.
void erroreCreazione(const std::exception &e)
{
    const int numero = db::errorInfo(e).number;
    MostraErrore(numero == 70 ? testo(445)
                              : testo(257) + QStringLiteral("  ") + QString::number(numero) +
                                    QLatin1Char(' ') + db::errorInfo(e).description,
                 numero, ui::vbExclamation, kTitolo);
}

} // namespace

bool StessaCartella(const QString &a, const QString &b)
{
    auto risolta = [](const QString &p) {
        const QFileInfo info(p);
        const QString canonico = info.canonicalFilePath();
        return canonico.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonico;
    };
    return !a.isEmpty() && !b.isEmpty() && risolta(a) == risolta(b);
}

QStringList FileArchivio(const QString &cartella)
{
    QStringList out;
    for (const QString &nome :
         {kArchivio, QStringLiteral("Service.mdb"), QStringLiteral("thumb32.mdb")}) {
        const QString f = detail::trovaFile(cartella, nome);
        if (!f.isEmpty())
            out << f;
    }
    const QDir dir(cartella);
    for (const QString &e : dir.entryList({QStringLiteral("velmora32.in*")},
                                          QDir::Files | QDir::Dirs | QDir::System |
                                              QDir::NoDotAndDotDot | QDir::CaseSensitive))
        out << dir.filePath(e);
    return out;
}

bool CreaArchivio(QString &Cartella, bool indicizzaChiavi)
{
    Cartella = senzaBarra(Cartella);
    const QString programma = common::programFolder();
    struct Modello {
        QString nome, target;
    };
    const Modello modelli[] = {{QStringLiteral("vuoto32.mdb"), kArchivio},
                               {QStringLiteral("svuoto.mdb"), QStringLiteral("Service.mdb")},
                               {QStringLiteral("Thumb32.mdb"), QStringLiteral("thumb32.mdb")}};
    for (const Modello &m : modelli) {
        if (detail::trovaFile(programma, m.nome).isEmpty()) {
            MostraErrore(testo(267), 0, ui::vbExclamation, kTitolo);
            return false;
        }
    }
    QDir dir(Cartella);
    // Everything is made under a temporary name first; a failure removes only those files.
    QStringList fatti;
    const QString indiceNuovo = dir.filePath(QStringLiteral("velmora32.in1.nuovo"));
    try {
        for (const Modello &m : modelli) {
            const QString temp = dir.filePath(m.target + QStringLiteral(".nuovo"));
            fatti << temp;
            copia(detail::trovaFile(programma, m.nome), temp);
        }
        scriviSetup(fatti.first(), indicizzaChiavi);
        creaIndice(indiceNuovo);
        // All made: each file takes its place, replacing one of the same name.
        for (int i = 0; i < 3; ++i) {
            QString target = detail::trovaFile(Cartella, modelli[i].target);
            if (target.isEmpty())
                target = dir.filePath(modelli[i].target);
            if (std::rename(QFile::encodeName(fatti[i]).constData(),
                            QFile::encodeName(target).constData()) != 0)
                db::raiseText(db::err::CannotOpen, QString::fromLocal8Bit(strerror(errno)));
        }
        QDir(dir.filePath(kIndice)).removeRecursively();
        QFile::remove(dir.filePath(kIndice));
        if (!dir.rename(QStringLiteral("velmora32.in1.nuovo"), kIndice))
            db::raiseText(db::err::CannotOpen, kIndice);
        return true;
    } catch (const std::exception &e) {
        for (const QString &f : std::as_const(fatti))
            QFile::remove(f);
        QDir(indiceNuovo).removeRecursively();
        erroreCreazione(e);
        return false;
    }
}

bool CreaArchivioServer(QString &Cartella, const QString &server, bool indicizzaChiavi)
{
    Cartella = senzaBarra(Cartella);
    const QString programma = common::programFolder();
    const QPair<QString, QString> modelli[] = {
        {kArchivio, QStringLiteral("vuoto32.mdb")},
        {QStringLiteral("Service.mdb"), QStringLiteral("svuoto.mdb")},
        {QStringLiteral("thumb32.mdb"), QStringLiteral("Thumb32.mdb")}};
    QList<QPair<QString, QString>> sorgenti;
    for (const auto &[nome, modello] : modelli) {
        const QString file = detail::trovaFile(programma, modello);
        if (file.isEmpty()) {
            MostraErrore(testo(267), 0, ui::vbExclamation, kTitolo);
            return false;
        }
        sorgenti.append({nome, file});
    }
    // A folder that holds an archive's files already is never made over.
    for (const QString &nome : FileDatabaseArchivio()) {
        if (!detail::trovaFile(Cartella, nome).isEmpty()) {
            Chiedi(testo(337) + QLatin1Char(' ') + nome + QLatin1Char(' ') + testo(687) +
                       QStringLiteral("\r\n") + testo(445),
                   ui::vbExclamation, kTitolo);
            return false;
        }
    }
    const QDir dir(Cartella);
    const QString indiceNuovo = dir.filePath(kIndice + QStringLiteral(".nuovo"));
    try {
        if (!QDir().mkpath(Cartella))
            db::raise(db::err::InvalidPath, Cartella);
        // The database made ready, then every table copied; once every table is on the server:
        // the keyword choice and the full-text index beside; the links come last, and the index
        // takes its place after them (an opening makes a missing one).
        PortaSuServer(Cartella, server, sorgenti, {}, [&] {
            scriviSetup(dir.filePath(QStringLiteral(".velmora-server/") + kArchivio),
                        indicizzaChiavi);
            creaIndice(indiceNuovo);
        });
        QDir(dir.filePath(kIndice)).removeRecursively();
        QFile::remove(dir.filePath(kIndice));
        QDir(Cartella).rename(kIndice + QStringLiteral(".nuovo"), kIndice);
        return true;
    } catch (const std::exception &e) {
        QDir(indiceNuovo).removeRecursively();
        erroreCreazione(e);
        return false;
    }
}

int CreaNuovoArchivioServer(const QString &cartella, const QString &server)
{
    if (MainApi2::SlotLibero() == 0) {
        Chiedi(testo(445), ui::vbExclamation, kTitolo);
        return 0;
    }
    // The server is confirmed before anything is sent to it; a database there that cannot take
    // the archive is told before anything is asked.
    if (!AccettaServer(server, senzaBarra(cartella)))
        return 0;
    if (!PreparaCopiaServer) {
        try {
            ControllaDatabaseServer(server);
        } catch (const std::exception &e) {
            erroreCreazione(e);
            return 0;
        }
    }
    return chiediCreaRegistra(senzaBarra(cartella), [&](QString &dove, bool chiavi) {
        return CreaArchivioServer(dove, server, chiavi);
    });
}

bool CambiaArchivio(const QString &Cartella, const QString &Appo)
{
    // Refused before the settings change; the reopening then closes the windows that go with
    // the archive.
    if (!ArchivioLiberabile(kTitolo))
        return false;
    const QString datiPrima = CartellaDati;
    const QString appoPrima = CartellaAppo;
    registry::saveSetting(kDatabase, QStringLiteral("Master"), Cartella);
    CartellaDati = Cartella;
    MainApi2::AggiornaIndiceDatabase();
    if (RiapriDatabase(true))
        return true;
    CartellaDati = datiPrima;
    CartellaAppo = appoPrima;
    registry::saveSetting(kDatabase, QStringLiteral("Master"), datiPrima);
    if (!Appo.isEmpty())
        registry::saveSetting(kDatabase, QStringLiteral("Appo"), appoPrima);
    MainApi2::AggiornaIndiceDatabase();
    // The failed attempt closed the previous archive: it is opened again, so the slot index and
    // the open archive agree.
    if (!DbArchivio)
        ApriDatabase(false);
    return false;
}

int CreaNuovoArchivio()
{
    QString cartella = ScegliCartella(testo(914));
    if (cartella.isEmpty())
        return 0;
    cartella = senzaBarra(cartella);
    if (StessaCartella(cartella, detail::cartellaDati()))
        return 0;
    if (MainApi2::SlotLibero() == 0) {
        Chiedi(testo(445), ui::vbExclamation, kTitolo);
        return 0;
    }
    if (!detail::trovaFile(cartella, kArchivio).isEmpty()) {
        // An archive lies there: never one in the list or in use; else only on the folder's name.
        if (MainApi2::SlotDiCartella(cartella) != 0 || inUso(cartella)) {
            Chiedi(testo(337) + QLatin1Char(' ') + kArchivio + QLatin1Char(' ') + testo(687) +
                       QStringLiteral("\r\n") + testo(445),
                   ui::vbExclamation, kTitolo);
            return 0;
        }
        const QString nome = QFileInfo(cartella).fileName();
        const QString conferma = testo(337) + QLatin1Char(' ') + kArchivio + QLatin1Char(' ') +
                                 testo(687) + QStringLiteral("\r\n") + testo(691) +
                                 QStringLiteral(" (") + nome + QStringLiteral("):");
        if (ChiediTesto(conferma, kTitolo, QString()) != nome)
            return 0;
    }
    return chiediCreaRegistra(
        cartella, [](QString &dove, bool chiavi) { return CreaArchivio(dove, chiavi); });
}

bool ImpostaArchivioCorrente(int slot)
{
    if (slot < 1 || slot > NumeroSlotArchivi)
        return false;
    const QString s = MainApi2::Slot(slot);
    const QString cartella =
        registry::getSetting(kDatabase, QStringLiteral("DbPath") + s, QStringLiteral("*"));
    const int chiave =
        int(registry::getSetting(kDatabase, QStringLiteral("DbKey") + s, QStringLiteral("1"))
                .trimmed()
                .toDouble());
    if (cartella == QLatin1String("*") || !CambiaArchivio(cartella, cartella))
        return false;
    Generiche::IndicizzaChiavi = chiave != 0;
    return true;
}

int CercaArchivio(const QString &cartella, bool &eraRegistrato)
{
    eraRegistrato = false;
    if (cartella.isEmpty())
        return 0;
    if (const int slot = MainApi2::SlotDiCartella(cartella)) {
        eraRegistrato = true;
        return CambiaArchivio(ElencoPathArchivi[slot]) ? slot : 0;
    }
    const int slot = MainApi2::SlotLibero();
    if (slot == 0) {
        Chiedi(testo(445), ui::vbExclamation, kTitolo);
        return 0;
    }
    const QString descrizione =
        ChiediTesto(testo(239), kTitolo, QStringLiteral("Velmora created in ") + oggi());
    if (descrizione.isEmpty())
        return 0;
    MainApi2::RegistraSlot(slot, senzaBarra(cartella), descrizione, QStringLiteral("1"));
    return slot;
}

bool EliminaArchivio(int slot)
{
    if (slot < 1 || slot > NumeroSlotArchivi)
        return false;
    const QString cartella = registry::getSetting(
        kDatabase, QStringLiteral("DbPath") + MainApi2::Slot(slot), QStringLiteral("*"));
    if (StessaCartella(cartella, detail::cartellaDati())) {
        Chiedi(testo(194), ui::vbInformation, kTitolo);
        return false;
    }
    const int risposta =
        Chiedi(testo(557), ui::vbYesNoCancel | ui::vbQuestion | ui::vbDefaultButton3, kTitolo);
    if (risposta == ui::vbCancel)
        return false;
    if (risposta == ui::vbYes && cartella != QLatin1String("*")) {
        // Only the archive's own files, in a folder that is plainly an archive nobody uses.
        if (!QDir::isAbsolutePath(cartella) || detail::trovaFile(cartella, kArchivio).isEmpty()) {
            Chiedi(testo(194), ui::vbInformation, kTitolo);
            return false;
        }
        if (inUso(cartella)) {
            Chiedi(testo(445), ui::vbInformation, kTitolo);
            return false;
        }
        QStringList rimasti;
        for (const QString &f : FileArchivio(cartella)) {
            const QFileInfo info(f);
            const bool via =
                info.isDir() && !info.isSymLink() ? QDir(f).removeRecursively() : QFile::remove(f);
            if (!via)
                rimasti << f;
        }
        if (!rimasti.isEmpty())
            Chiedi(testo(194) + QStringLiteral("\r\n") + rimasti.join(QStringLiteral("\r\n")),
                   ui::vbExclamation, kTitolo);
    }
    MainApi2::LiberaSlot(slot);
    return true;
}

} // namespace MainDb
