/*
 * Archives the files named in the web-capture log and takes the finished lines out of it.
 * InsertDaInternet drives the run: LeggiLogInternet returns the raw lines and the accepted
 * entries, each run of equal groups goes to InserimentoDoc as one batch, and RiscriviLogInternet
 * writes back what is left. The link between these steps is RigaLog::riga, an index into righe, so
 * that list must not change between reading and rewriting.
 */
#include "explorer/Sorgenti.h"

#include "access/MainApi.h"
#include "common/Errori.h"
#include "common/Folders.h"
#include "common/MainApi.h"
#include "database/MainDb.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace explorer
{

namespace
{

bool haControlli(const QString &t)
{
    // Tabs belong to this category too, so a tab in a group or file name rejects the line.
    for (const QChar ch : t)
        if (ch.category() == QChar::Other_Control)
            return true;
    return false;
}

// A line that names a captured file: not a remark, and a group before a ";".
bool eVoce(const QString &riga)
{
    return !riga.startsWith(QLatin1Char('\'')) && riga.contains(QLatin1Char(';'));
}

} // namespace

QString PercorsoLogInternet()
{
    return common::dataHome() + QStringLiteral("/INTERNET.LOG");
}

StatoLog LeggiLogInternet(const QString &percorso, QStringList &righe, QList<RigaLog> &valide)
{
    righe.clear();
    valide.clear();
    // Opened without following a link, then the open file itself is looked at.
    const int fd = ::open(QFile::encodeName(percorso).constData(),
                          O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    // O_NOFOLLOW makes the open fail when the log's name is itself a symbolic link, which counts
    // as NonSicuro, like a refused permission; only a missing file is Assente. O_NONBLOCK keeps
    // the open from waiting on a FIFO, which the S_ISREG test below then turns away.
    if (fd < 0)
        return errno == ENOENT ? StatoLog::Assente : StatoLog::NonSicuro;
    struct stat st {
    };
    // The checks use the descriptor and not the path, so they concern the very file that is read,
    // even if the name is given to another one meanwhile. Mode 0644 passes, 0664 does not.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        ::close(fd);
        return StatoLog::NonSicuro;
    }
    QFile f;
    // QFile takes over the descriptor only when this open succeeds; on failure it must still be
    // closed by hand.
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return StatoLog::NonSicuro;
    }
    QByteArray contenuto = f.readAll();
    f.close();
    QString testo = QString::fromLocal8Bit(contenuto);
    testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    righe = testo.split(QLatin1Char('\n'));
    // A closing line break leaves one empty piece after the split, which is not a line of the log.
    if (!righe.isEmpty() && righe.last().isEmpty())
        righe.removeLast();
    for (int i = 0; i < righe.size(); ++i) {
        const QString &r = righe.at(i);
        if (!eVoce(r))
            continue;
        const int pv = r.indexOf(QLatin1Char(';'));
        // Only the first ";" divides: "Casa;a;b.html" gives the group "Casa" and the file
        // "a;b.html". An entry refused below stays in righe and so survives the rewriting.
        RigaLog l{r.left(pv), r.mid(pv + 1), i};
        if (l.gruppo.size() > 30 || haControlli(l.gruppo) || haControlli(l.file) ||
            l.file.isEmpty() || MainApi::ControllaFile(l.file, false) != 0)
            continue;
        valide.append(l);
    }
    return StatoLog::Letto;
}

bool RiscriviLogInternet(const QString &percorso, const QStringList &righe,
                         const QList<int> &archiviate)
{
    QStringList restano;
    bool voci = false;
    for (int i = 0; i < righe.size(); ++i)
        if (!archiviate.contains(i) && !righe.at(i).trimmed().isEmpty()) {
            restano << righe.at(i);
            voci = voci || eVoce(righe.at(i));
        }
    // Remarks and lines without a file are read over at every run: they keep no log alive.
    if (!voci)
        return QFile::remove(percorso) || !QFile::exists(percorso);
    QSaveFile f(percorso);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Owner-only rights let the new file pass the mode check at the next reading. The old log
    // stays in place until commit succeeds.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    f.write((restano.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLocal8Bit());
    return f.commit();
}

std::int32_t InsertDaInternet(const Destinazione &selezionata, const OpzioniLotto &opzioni,
                              const std::function<void(const QString &)> &mostraMessaggi)
{
    using namespace MainDb;
    const QString percorso = PercorsoLogInternet();
    QStringList righe;
    QList<RigaLog> valide;
    if (LeggiLogInternet(percorso, righe, valide) != StatoLog::Letto) {
        ui::MsgBox(MainApi::Testo(786), ui::vbInformation, ui::ProductName);
        return 0;
    }
    // Comes before the check of the target, so a log without usable entries ends the call with no
    // message.
    if (valide.isEmpty())
        return 0;
    if (!selezionata.valida()) {
        ui::MsgBox(MainApi::Testo(64), ui::vbInformation, ui::ProductName);
        return 0;
    }
    std::int32_t archiviati = 0;
    QList<int> fatte;
    int inizio = 0;
    while (inizio < valide.size()) {
        int fine = inizio;
        // Only neighbouring entries are joined: groups A, A, B, A make three batches. If the user
        // declines A in the first, the question comes again for the last.
        while (fine < valide.size() && valide.at(fine).gruppo == valide.at(inizio).gruppo)
            ++fine;
        const QString gruppo = valide.at(inizio).gruppo;
        Destinazione d = selezionata;
        d.SottoCartella = gruppo;
        // The selected subfolder's code is dropped; for a blank group no lookup follows and it
        // stays 0.
        d.CodScartella = 0;
        bool procedi = true;
        if (!gruppo.trimmed().isEmpty()) {
            try {
                db::Recordset rs = DbArchivio.OpenRecordset(
                    QStringLiteral("SELECT scartella FROM TSottoCartella WHERE descrizione = ? "
                                   "AND tipo = ? AND cartella = ?"),
                    QVariantList{gruppo.trimmed(), d.TipoCartella, d.CodCartella.trimmed()},
                    db::dbOpenSnapshot);
                if (!rs.EOF_())
                    d.CodScartella = rs.value(0).toInt();
                rs.Close();
                if (d.CodScartella == 0) {
                    // Asked first; then created in a transaction of its own.
                    procedi = ui::MsgBox(QLatin1Char('\'') + gruppo.trimmed() +
                                             QStringLiteral("'\r\n") + MainApi::Testo(566),
                                         ui::vbOKCancel + ui::vbQuestion + ui::vbSystemModal,
                                         ui::ProductName) == ui::vbOK;
                    if (procedi) {
                        db::Transaction t(SpazioLavoro);
                        d.CodScartella = NuovaSottoCartella(gruppo, d.TipoCartella,
                                                            d.CodCartella.trimmed(), true);
                        // Without a commit the creation is undone and the group skipped. The
                        // transaction ends before InserimentoDoc starts, so a new subfolder
                        // remains even if no file is then archived.
                        if (d.CodScartella != 0)
                            t.commit();
                        procedi = d.CodScartella != 0;
                    }
                }
            } catch (const std::exception &e) {
                Errori::Mostra(e, QString(), ui::vbExclamation, ui::ProductName);
                procedi = false;
            }
        }
        if (procedi) {
            QStringList files;
            for (int k = inizio; k < fine; ++k)
                files << valide.at(k).file;
            const EsitoLotto e = InserimentoDoc(files, d, {}, opzioni, mostraMessaggi);
            // The codes are in the order of files, so entry k has its code at k - inizio. A
            // position beyond the list reads as 0, and its line stays in the log.
            for (int k = inizio; k < fine; ++k)
                if (e.codici.value(k - inizio) > 0)
                    fatte << valide.at(k).riga;
            archiviati += e.archiviati;
            // Tested after the finished lines are noted, so documents archived before the
            // interruption still leave the log.
            if (e.interrotto)
                break;
        }
        inizio = fine;
    }
    RiscriviLogInternet(percorso, righe, fatte);
    return archiviati;
}

} // namespace explorer
