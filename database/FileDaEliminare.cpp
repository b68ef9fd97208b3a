/*
 * Ties the removal of a document's file to the fate of its database row. The constructor writes
 * and locks a note, then renames the file aside; the caller deletes the rows and calls elimina()
 * after the commit, or inSospeso() when the outcome is unknown. Without either call the destructor
 * undoes the rename. RecuperaEliminazioni goes through the notes whose lock is free and lets
 * RsDocumenti decide where each file belongs.
 */
#include "database/FileDaEliminare.h"

#include "database/MainDb.h"
#include "database/MainDbInterno.h"
#include "database/RecordsetCondivisi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace MainDb
{

namespace
{

const QString kCartellaNote = QStringLiteral(".velmora-deletions");

// Locks the whole file without waiting. The lock belongs to this open descriptor, not to the
// process, so a second open in the same program is refused too, and closing another descriptor of
// the note does not release it.
bool blocca(int fd)
{
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Makes created, renamed or removed names in the folder durable; a failure is ignored.
void sincronizzaCartella(const QString &cartella)
{
    const int fd = ::open(QFile::encodeName(cartella).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The note's lines: the document's code, the file's path, the set-aside path.
QByteArray testoNota(std::int32_t cod, const QString &file, const QString &aside)
{
    return QByteArray::number(cod) + '\n' + file.toUtf8() + '\n' + aside.toUtf8() + '\n';
}

} // namespace

FileDaEliminare::FileDaEliminare(const QString &file, std::int32_t coddocumento) : file_(file)
{
    const QFileInfo info(file);
    // Stays in the same folder, so the rename does not cross file systems: "a.pdf" under process
    // 42 becomes ".a.pdf.velmora-del-42".
    aside_ = info.dir().filePath(QStringLiteral(".%1.velmora-del-%2")
                                     .arg(info.fileName())
                                     .arg(QCoreApplication::applicationPid()));
    const QString cartella = detail::cartellaDati() + QLatin1Char('/') + kCartellaNote;
    if (!QDir().mkpath(cartella))
        throw std::runtime_error("the deletion cannot be noted in " + cartella.toStdString());
    note_ = cartella + QStringLiteral("/%1-%2")
                           .arg(coddocumento)
                           .arg(QRandomGenerator::global()->generate(), 0, 36);
    fd_ = ::open(QFile::encodeName(note_).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const QByteArray nota = testoNota(coddocumento, file_, aside_);
    if (fd_ < 0 || !blocca(fd_) ||
        ::write(fd_, nota.constData(), size_t(nota.size())) != nota.size() || ::fsync(fd_) != 0) {
        if (fd_ >= 0)
            ::close(fd_);
        QFile::remove(note_);
        throw std::runtime_error("the deletion cannot be noted in " + cartella.toStdString());
    }
    // The note must be on disk before the rename, or a crash could leave a hidden file that no
    // note explains.
    sincronizzaCartella(cartella);
    QFile f(file);
    if (!f.rename(aside_)) {
        const std::string errore = f.errorString().toStdString();
        QFile::remove(note_);
        ::close(fd_);
        throw std::runtime_error(errore);
    }
    sincronizzaCartella(info.absolutePath());
}

FileDaEliminare::~FileDaEliminare()
{
    if (!done_) {
        QFile::rename(aside_, file_);
        sincronizzaCartella(QFileInfo(file_).absolutePath());
    }
    // When suspended, the note stays and closing the descriptor frees its lock, which lets
    // RecuperaEliminazioni take it.
    if (!sospeso_)
        QFile::remove(note_);
    ::close(fd_);
}

void FileDaEliminare::elimina()
{
    // Set before the removal, so the destructor does not bring the file back even if removing it
    // fails.
    done_ = true;
    QFile::remove(aside_);
}

void FileDaEliminare::inSospeso()
{
    done_ = true;
    sospeso_ = true;
}

int RecuperaEliminazioni()
{
    const QDir cartella(detail::cartellaDati() + QLatin1Char('/') + kCartellaNote);
    if (!cartella.exists())
        return 0;
    int sistemate = 0;
    const QStringList note = cartella.entryList(QDir::Files);
    for (const QString &nome : note) {
        const QString nota = cartella.filePath(nome);
        const int fd = ::open(QFile::encodeName(nota).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (!blocca(fd)) {
            ::close(fd); // its deletion is still running in another program
            continue;
        }
        // Reads through a second descriptor while fd keeps the lock.
        QFile lettura(nota);
        const QList<QByteArray> righe =
            lettura.open(QIODevice::ReadOnly) ? lettura.readAll().split('\n') : QList<QByteArray>();
        // A complete note splits into four pieces, the last one empty. Fewer than three means it
        // was cut short, and so the file had not been renamed yet.
        if (righe.size() >= 3) {
            bool ok = false;
            const std::int32_t cod = righe.at(0).toInt(&ok);
            const QString file = QString::fromUtf8(righe.at(1));
            const QString aside = QString::fromUtf8(righe.at(2));
            // With no set-aside file there is nothing to move: it was never renamed, or was
            // already removed or put back.
            if (ok && QFileInfo::exists(aside)) {
                RsDocumenti.setIndex(QStringLiteral("PrimaryKey"));
                RsDocumenti.Seek(QStringLiteral("="), cod);
                if (RsDocumenti.NoMatch())
                    QFile::remove(aside);
                else if (!QFileInfo::exists(file))
                    QFile::rename(aside, file);
                else // a new file took the name meanwhile: the old one comes back beside it
                    QFile::rename(aside, file + QStringLiteral(".recovered"));
            }
        }
        // Removed while still locked, and counted even when no file had to be moved.
        QFile::remove(nota);
        ::close(fd);
        ++sistemate;
    }
    return sistemate;
}

} // namespace MainDb
