/*
 * Packs a list of files into volume folders that each fit one medium, and has xorriso turn a
 * finished folder into an ISO image or a burned disc. CostruisciVolumi works in two passes: it
 * checks each listed file and assigns it to a volume, then fills the folders and records them in
 * the volumes log. ScriviVolume takes one such folder per call and uses the folder's name as the
 * volume label. Both poll a cancel flag that the signal handler sets, so SeguiFine has to run
 * before them for a cancel to clean up.
 */
#include "tools/cdforge/Motore.h"

#include "common/Folders.h"
#include "common/Percorsi.h"
#include "mastering/CartellaTemporanea.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include <atomic>
#include <cerrno>
#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace cdforge
{

namespace
{

constexpr qint64 kBlocco = 2048;
// Room kept on every volume for the file system, import.txt and VOLUME.MDB.
constexpr qint64 kRiservaFissa = 4 * Master::kMegabyte;
// Four blocks, 8192 bytes, held back for each document on top of what Occupazione counts for it.
constexpr qint64 kRiservaDocumento = 4 * kBlocco;

QString xorriso()
{
    return QStringLiteral("xorriso");
}

// Set by the signal that asks the engine to end; the xorriso running meanwhile.
std::atomic<bool> gAnnullato{false};
// Zero means no xorriso is running, so the handler has nothing to kill.
std::atomic<pid_t> gFiglio{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free,
              "read and written by a signal handler");

// Runs as a signal handler, so it keeps to lock-free atomics and kill(). The flag is set before
// the pid is read, while eseguiXorriso stores the pid before it reads the flag: whichever comes
// first, one of the two sees the other and the child is killed.
void suFine(int)
{
    // kill() may change errno, and the interrupted code could be about to read it.
    const int salvato = errno;
    gAnnullato.store(true);
    if (const pid_t figlio = gFiglio.load(); figlio > 0)
        ::kill(figlio, SIGKILL);
    errno = salvato;
}

// Runs xorriso; its messages go to `uscita`. False when it cannot run, fails, or the engine was
// asked to end (it is then killed at once).
bool eseguiXorriso(const QStringList &argomenti, QString *uscita = nullptr)
{
    if (Annullato())
        return false;
    QProcess p;
    // Error output is merged in, so the text handed back can serve as the failure message.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // xorriso never outlives the engine, however the engine ends.
    p.setChildProcessModifier([genitore = ::getpid()] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal covers only a parent that ends after prctl. If the engine ended between
        // the fork and that call, the parent pid has already changed and the child leaves by
        // itself.
        if (::getppid() != genitore)
            ::_exit(127);
    });
    p.start(xorriso(), argomenti);
    if (!p.waitForStarted())
        return false;
    gFiglio.store(pid_t(p.processId()));
    // Asked to end while it started.
    if (Annullato())
        ::kill(pid_t(p.processId()), SIGKILL);
    // No time limit, since writing a volume can take long; a cancel ends the wait by killing the
    // child.
    const bool finito = p.waitForFinished(-1);
    // Cleared once the process is gone, so that a later signal does not aim at a pid the system
    // may have given to another process.
    gFiglio.store(0);
    if (!finito || Annullato())
        return false;
    const QString testo = QString::fromLocal8Bit(p.readAll());
    // Filled even when the exit code tells of a failure; it stays untouched when the run was
    // cancelled or never started.
    if (uscita)
        *uscita = testo;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The result of the run is ignored on purpose of the text: a failed or cancelled run leaves no
// matching status line, or no text, and then counts as not blank.
bool discoVuoto(const QString &unita)
{
    QString uscita;
    eseguiXorriso({QStringLiteral("-outdev"), unita}, &uscita);
    return uscita.contains(QLatin1String("Media status : is blank"));
}

// QSaveFile replaces the log only on commit, so a reader finds the old list or the new one, never
// half of one. An empty text from Master::ScriviVolumi counts as failure and leaves the old log in
// place.
bool scriviVolumi(int stato, const QStringList &cartelle)
{
    const QByteArray testo = Master::ScriviVolumi(stato, cartelle);
    if (testo.isEmpty())
        return false;
    QSaveFile f(QDir(Master::CartellaTemporanea()).filePath(QLatin1String(Master::kVolumesLog)));
    return f.open(QIODevice::WriteOnly) && f.write(testo) >= 0 && f.commit();
}

} // namespace

// Parts are dropped, not resolved: "docs\..\a.txt" becomes "docs/a.txt". Leading slashes vanish as
// well, so the result is relative. It can be empty, which the caller has to handle.
QString PercorsoSicuro(const QString &percorso)
{
    QStringList parti;
    for (const QString &p : QString(percorso)
                                .replace(QLatin1Char('\\'), QLatin1Char('/'))
                                .split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (p != QLatin1String(".") && p != QLatin1String(".."))
            parti << p;
    return parti.join(QLatin1Char('/'));
}

QString FileDellaRiga(const Master::RigaExport &riga)
{
    const qsizetype marca = riga.percorso.indexOf(QLatin1String(Master::kMarcaPercorso));
    if (marca < 0 || Generiche::CaratteriDiControllo(riga.percorso))
        return QString();
    // For "/mnt/c/./docs/a.txt" the prefix is "/mnt/c"; a marker at position 0 means the root
    // folder. canonicalFilePath follows links and gives an empty string for a path that does not
    // exist.
    const QString radice =
        QFileInfo(marca == 0 ? QStringLiteral("/") : riga.percorso.left(marca)).canonicalFilePath();
    const QString reale = QFileInfo(riga.percorso).canonicalFilePath();
    if (radice.isEmpty() || reale.isEmpty())
        return QString();
    // The added slash keeps "/mnt/cd/a.txt" from passing as inside "/mnt/c". The root is left out
    // of the test because it would become "//", which no canonical path starts with.
    if (radice != QLatin1String("/") && !reale.startsWith(radice + QLatin1Char('/')))
        return QString();
    return reale;
}

// Rounds up to whole blocks, then adds one block for the directory entry: 0 bytes take 2048, 1
// byte takes 4096, 2049 bytes take 6144.
qint64 Occupazione(qint64 dimensione)
{
    return (dimensione + kBlocco - 1) / kBlocco * kBlocco + kBlocco;
}

// Shrinks as documents are added, so it has to be worked out again for each candidate count. It
// can go below zero for a very small volume, and then no file fits.
qint64 Capienza(qint64 dimensioneVolume, int documenti)
{
    return dimensioneVolume - kRiservaFissa - qint64(documenti) * kRiservaDocumento;
}

QStringList Etichette(int volumi, const std::function<bool(const QString &)> &esiste)
{
    const QString base = QStringLiteral("VM") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmmss"));
    // The time is read once and the suffix is shared by the whole set: a single taken label
    // discards them all, and the next attempt tries "A", then "B", so the volumes of one run keep
    // the same base.
    for (int tentativo = 0;; ++tentativo) {
        QString suffisso;
        for (int t = tentativo; t > 0; t /= 27)
            suffisso.prepend(QChar(u'A' + (t - 1) % 26));
        QStringList etichette;
        bool libere = true;
        for (int i = 1; i <= volumi && libere; ++i) {
            const QString e =
                base + suffisso + QStringLiteral("_%1").arg(i, 2, 10, QLatin1Char('0'));
            libere = !esiste(e);
            etichette << e;
        }
        if (libere)
            return etichette;
    }
}

void SeguiFine()
{
    struct sigaction azione = {};
    azione.sa_handler = suFine;
    sigemptyset(&azione.sa_mask);
    // System calls interrupted by the signal are restarted where possible, so ordinary reads and
    // writes do not fail because of it.
    azione.sa_flags = SA_RESTART;
    for (const int segnale : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(segnale, &azione, nullptr);
}

// Nothing sets the flag back, so once true it stays true for the life of the process.
bool Annullato()
{
    return gAnnullato.load();
}

QString CartellaLavoro()
{
    const QString c = QDir(common::dataHome()).filePath(QLatin1String(Master::kCartellaLavoro));
    QDir().mkpath(c);
    return c;
}

bool CostruisciVolumi(const QString &lista, const QString &destinazione,
                      const Master::Passa &risposte, QString &errore,
                      const std::function<void(int, int)> &avanzamento)
{
    // A size of zero or less means none was chosen, and the CD size applies.
    const qint64 volume =
        risposte.dimensioneVolume > 0 ? risposte.dimensioneVolume : Master::kVolumeCd;
    if (Generiche::CaratteriDiControllo(destinazione)) {
        errore = destinazione;
        scriviVolumi(0, {});
        return false;
    }
    QFile file(lista);
    if (!file.open(QIODevice::ReadOnly)) {
        errore = lista + QStringLiteral(": ") + file.errorString();
        scriviVolumi(0, {});
        return false;
    }
    const QList<Master::RigaExport> righe = Master::LeggiExport(file.readAll());
    file.close();

    // The volumes, in the list's order: a volume is closed when the next file does not fit.
    QList<Volume> volumi;
    qint64 occupato = 0;
    for (Master::RigaExport r : righe) {
        // From here on the line names the file it leads to, inside its unit.
        r.percorso = FileDellaRiga(r);
        // The resolved path is now empty, so the message shows the stored one.
        if (r.percorso.isEmpty()) {
            errore = Generiche::PercorsoVisibile(r.percorsoMemorizzato);
            scriviVolumi(0, {});
            return false;
        }
        const QFileInfo info(r.percorso);
        // Opened only to prove that the file can be read before any folder is made.
        QFile prova(r.percorso);
        if (!info.isFile() || !prova.open(QIODevice::ReadOnly)) {
            errore = r.percorso + QStringLiteral(": ") + prova.errorString();
            scriviVolumi(0, {});
            return false;
        }
        const qint64 spazio = Occupazione(info.size());
        // A file too large for a volume of its own fails the whole list. This also guarantees that
        // a file fits whenever a new volume is opened for it below.
        if (spazio > Capienza(volume, 1)) {
            errore = r.percorso;
            scriviVolumi(0, {});
            return false;
        }
        // The count includes the file being placed, because its own reserve lowers the room too: a
        // third file is measured against a capacity reduced by 3 x 8192 = 24576 bytes. Closed
        // volumes are not revisited, which keeps the list's order.
        if (volumi.isEmpty() ||
            occupato + spazio > Capienza(volume, int(volumi.last().documenti.size()) + 1)) {
            volumi.append(Volume{});
            occupato = 0;
        }
        volumi.last().documenti << r;
        occupato += spazio;
    }

    const QString base =
        risposte.uscita == Master::Uscita::Cartelle ? destinazione : CartellaLavoro();
    // Images are built in the work folder but end up in the destination, so a label must be free
    // in both.
    const QStringList etichette = Etichette(int(volumi.size()), [&](const QString &e) {
        return QFileInfo::exists(QDir(base).filePath(e)) ||
               (risposte.uscita == Master::Uscita::Immagini &&
                QFileInfo::exists(QDir(destinazione).filePath(e + QStringLiteral(".iso"))));
    });
    QStringList cartelle;
    const int totale = int(righe.size());
    int fatti = 0;
    // Asked to end: the volume folders made so far go, and no list is left.
    auto annullato = [&](const QString &cartella) {
        if (!Annullato())
            return false;
        // The folder being filled joins the list only when complete, so it is passed separately.
        // Empty names are skipped because QDir takes an empty path as the current folder, which
        // would then be deleted.
        for (const QString &c : std::as_const(cartelle) + QStringList{cartella})
            if (!c.isEmpty())
                QDir(c).removeRecursively();
        errore = QStringLiteral("cancelled");
        scriviVolumi(0, {});
        return true;
    };
    for (qsizetype v = 0; v < volumi.size(); ++v) {
        const QString cartella = QDir(base).filePath(etichette.at(v));
        if (annullato(QString()))
            return false;
        if (!QDir().mkpath(cartella)) {
            errore = cartella;
            scriviVolumi(0, {});
            return false;
        }
        QSaveFile importa(QDir(cartella).filePath(QLatin1String(Master::kImportTxt)));
        importa.open(QIODevice::WriteOnly);
        for (const Master::RigaExport &r : std::as_const(volumi.at(v).documenti)) {
            if (annullato(cartella))
                return false;
            QString relativo = PercorsoSicuro(r.percorsoMemorizzato);
            // A stored path with no usable part falls back to the document's code as its file
            // name.
            if (relativo.isEmpty())
                relativo = QString::number(r.codice);
            const QString copia = QDir(cartella).filePath(relativo);
            QDir().mkpath(QFileInfo(copia).absolutePath());
            // QFile::copy and QFile::link both refuse a name that already exists.
            QFile::remove(copia);
            // A folder that becomes an image or a disc only names the files: xorriso reads them
            // through the links when it writes the volume.
            const bool fatto = risposte.uscita == Master::Uscita::Cartelle
                                   ? QFile::copy(r.percorso, copia)
                                   : QFile::link(QFileInfo(r.percorso).absoluteFilePath(), copia);
            if (!fatto) {
                errore = r.percorso + QStringLiteral(" -> ") + copia;
                scriviVolumi(0, {});
                return false;
            }
            const QByteArray riga = Master::RigaImport(r.codice, relativo);
            if (riga.isEmpty()) {
                errore = Generiche::PercorsoVisibile(relativo);
                scriviVolumi(0, {});
                return false;
            }
            importa.write(riga);
            if (avanzamento)
                avanzamento(++fatti, totale);
        }
        // Catches a request that arrived during the last file, after the check at the top of the
        // loop.
        if (annullato(cartella))
            return false;
        // import.txt appears under its name only here, and an earlier failed write also shows up
        // as a failed commit.
        if (!importa.commit()) {
            errore = importa.fileName() + QStringLiteral(": ") + importa.errorString();
            scriviVolumi(0, {});
            return false;
        }
        cartelle << cartella;
    }
    // Status 1 is written last, once every folder it lists is complete.
    if (!scriviVolumi(1, cartelle)) {
        errore = QString::fromLatin1(Master::kVolumesLog);
        return false;
    }
    return true;
}

bool ScriviVolume(const QString &cartella, const QString &destinazione, Master::Uscita uscita,
                  QString &errore, const std::function<bool(const QString &)> &chiediDisco)
{
    // A path ending in a slash has an empty file name and is refused, since the name becomes the
    // volume label.
    const QString etichetta = QFileInfo(cartella).fileName();
    if (!QFileInfo(cartella).isDir() || etichetta.isEmpty()) {
        errore = cartella;
        return false;
    }
    // Asked to end: what this volume wrote goes, the volume folder with it.
    auto annullato = [&](const QString &parziale) {
        // False lets the caller go on to report an ordinary failure.
        if (!Annullato())
            return false;
        if (!parziale.isEmpty())
            QFile::remove(parziale);
        QDir(cartella).removeRecursively();
        errore = QStringLiteral("cancelled");
        return true;
    };
    QString uscitaXorriso;
    if (uscita == Master::Uscita::Immagini) {
        const QString immagine = QDir(destinazione).filePath(etichetta + QStringLiteral(".iso"));
        // Written under a temporary name and put in place whole.
        const QString parziale = immagine + QStringLiteral(".part");
        QFile::remove(parziale);
        // The option -f makes xorriso store the linked files instead of the links. The cancel flag
        // is read again after a successful run, so that a late request does not put the image in
        // place. QFile::rename does not overwrite an existing image; that counts as failure.
        if (!eseguiXorriso({QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-r"),
                            QStringLiteral("-J"), QStringLiteral("-joliet-long"),
                            QStringLiteral("-f"), QStringLiteral("-V"), etichetta,
                            QStringLiteral("-o"), parziale, cartella},
                           &uscitaXorriso) ||
            Annullato() || !QFile::rename(parziale, immagine)) {
            if (annullato(parziale))
                return false;
            // On an ordinary failure only the partial image goes; the volume folder stays.
            QFile::remove(parziale);
            errore = uscitaXorriso.trimmed();
            return false;
        }
    } else {
        // Checks again after each request until the disc is blank or the user gives up. The cancel
        // test comes before the question because a cancelled check also reads as not blank, and
        // the user would be asked for a disc in vain.
        while (!discoVuoto(destinazione)) {
            if (annullato(QString()))
                return false;
            if (!chiediDisco || !chiediDisco(destinazione)) {
                errore = destinazione;
                return false;
            }
        }
        // Maps the folder's content to the root of the disc, following links to the real files;
        // -commit does the writing.
        if (!eseguiXorriso({QStringLiteral("-outdev"), destinazione, QStringLiteral("-volid"),
                            etichetta, QStringLiteral("-joliet"), QStringLiteral("on"),
                            QStringLiteral("-follow"), QStringLiteral("link"),
                            QStringLiteral("-map"), cartella, QStringLiteral("/"),
                            QStringLiteral("-commit")},
                           &uscitaXorriso)) {
            if (annullato(QString()))
                return false;
            errore = uscitaXorriso.trimmed();
            return false;
        }
    }
    // Reached only after a successful write. For folders of links, this removes the links and
    // leaves the documents they point to.
    QDir(cartella).removeRecursively();
    return true;
}

} // namespace cdforge
