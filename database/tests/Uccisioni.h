// What the kill tests share: a child process (a fork of the test) that opens the archive, says so
// through a pipe and works until it is killed; and plain-connection looks at the archive left
// behind.
#pragma once

#include "common/Termini.h"
#include "platform/db/TextCompare.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace archivio_test
{

// Forks a child that runs `lavoro` with the pipe's writing end (it writes one byte once the
// archive is open) and then exits. Returns the child's pid once that byte came, however long the
// child takes to open the archive, or -1 when the child ended without it.
inline pid_t avviaFiglio(const std::function<void(int pronto)> &lavoro)
{
    int tubo[2];
    if (::pipe(tubo) != 0)
        return -1;
    const pid_t figlio = ::fork();
    if (figlio < 0)
        return -1;
    if (figlio == 0) {
        ::close(tubo[0]);
        lavoro(tubo[1]);
        ::_exit(0);
    }
    ::close(tubo[1]);
    char pronto = 0;
    ssize_t letti = 0;
    do
        letti = ::read(tubo[0], &pronto, 1);
    while (letti < 0 && errno == EINTR);
    ::close(tubo[0]);
    if (letti != 1) {
        ::kill(figlio, SIGKILL);
        ::waitpid(figlio, nullptr, 0);
        return -1;
    }
    return figlio;
}

// Kills the child with SIGKILL and waits for it.
inline void uccidi(pid_t figlio)
{
    ::kill(figlio, SIGKILL);
    int stato = 0;
    ::waitpid(figlio, &stato, 0);
}

// The archive on a plain connection with the archive's own text collation; nullptr on failure.
inline sqlite3 *apriDiretto(const QString &archivio)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(archivio).constData(), &db, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    db::detail::registerTextFunctions(db);
    return db;
}

// The first value of a query, -1 when it gives none.
inline qint64 uno(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *s = nullptr;
    qint64 v = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        v = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return v;
}

// Waits, however long the child takes, until the archive holds a committed document. False when
// the child ended first (it is left to be waited for). The archive is looked at every 50 ms, each
// time for a moment on a connection of its own: the child's commit waits for no more than that.
inline bool attendiUnDocumento(const QString &archivio, pid_t figlio)
{
    for (;;) {
        if (sqlite3 *db = apriDiretto(archivio)) {
            const qint64 documenti = uno(db, "SELECT COUNT(*) FROM Tdocumenti");
            sqlite3_close(db);
            if (documenti > 0)
                return true;
        }
        siginfo_t fine{};
        if (::waitid(P_PID, id_t(figlio), &fine, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            fine.si_pid == figlio)
            return false;
        ::usleep(50000);
    }
}

// The engine's integrity check: "ok" for a whole file.
inline QString integrita(sqlite3 *db)
{
    sqlite3_stmt *s = nullptr;
    QString esito;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        esito = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    return esito;
}

// What a kill may not leave behind, each as a line: a file the engine finds damaged, keyword
// links or path rows of documents that do not exist, documents without their path row, and a
// document or keyword counter below a code already given. Empty when none.
inline QStringList difetti(sqlite3 *db)
{
    QStringList d;
    if (integrita(db) != QLatin1String("ok"))
        d << QStringLiteral("damaged: ") + integrita(db);
    const std::pair<const char *, const char *> orfani[] = {
        {"keyword links of missing documents",
         "SELECT COUNT(*) FROM Tcollegamenti c WHERE NOT EXISTS (SELECT 1 FROM Tdocumenti d "
         "WHERE d.coddocumento = c.coddocumento)"},
        {"path rows of missing documents",
         "SELECT COUNT(*) FROM TPathDocumenti p WHERE NOT EXISTS (SELECT 1 FROM Tdocumenti d "
         "WHERE d.coddocumento = p.coddocumento)"},
        {"documents without their path row",
         "SELECT COUNT(*) FROM Tdocumenti d WHERE NOT EXISTS (SELECT 1 FROM TPathDocumenti p "
         "WHERE p.coddocumento = d.coddocumento)"},
    };
    for (const auto &[cosa, sql] : orfani)
        if (uno(db, sql) != 0)
            d << QString::fromLatin1(cosa);
    if (uno(db, "SELECT COALESCE((SELECT progressivo FROM tprogressivi WHERE UPPER(tipo) = 'D'), "
                "0)") < uno(db, "SELECT COALESCE(MAX(coddocumento), 0) FROM Tdocumenti"))
        d << QStringLiteral("the document counter is below a code given");
    if (uno(db, "SELECT COALESCE((SELECT progressivo FROM tprogressivi WHERE UPPER(tipo) = 'P'), "
                "0)") < uno(db, "SELECT COALESCE(MAX(codParola), 0) FROM Tparole"))
        d << QStringLiteral("the keyword counter is below a word code given");
    return d;
}

// A text column of the current row.
inline QString testo(sqlite3_stmt *s, int colonna)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, colonna)));
}

// The keyword links that committed documents lack, each as a line: every word of a document's
// title and file name, as the index makes them (its own tokenizer, cut to 20 characters), is
// linked to it. Empty when none lacks one.
inline QStringList paroleMancanti(sqlite3 *db)
{
    QHash<qint64, QSet<QString>> collegate;
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT c.coddocumento, p.parola FROM Tcollegamenti c JOIN Tparole p "
                           "ON p.codParola = c.codparola",
                           -1, &s, nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW)
            collegate[sqlite3_column_int64(s, 0)].insert(testo(s, 1).toUpper());
    sqlite3_finalize(s);
    QStringList d;
    if (sqlite3_prepare_v2(db, "SELECT coddocumento, titolo, path FROM Tdocumenti", -1, &s,
                           nullptr) != SQLITE_OK)
        d << QStringLiteral("the documents cannot be read");
    while (s && sqlite3_step(s) == SQLITE_ROW) {
        const qint64 cod = sqlite3_column_int64(s, 0);
        const QString testi[] = {testo(s, 1), QLatin1Char('"') + QFileInfo(testo(s, 2)).fileName() +
                                                  QLatin1Char('"')};
        for (const QString &t : testi)
            for (const QString &termine :
                 Generiche::EstraiTermini(t, 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const QString parola = termine.trimmed().left(20).toUpper();
                if (!parola.isEmpty() && !collegate.value(cod).contains(parola))
                    d << QStringLiteral("document %1 is not linked to %2").arg(cod).arg(parola);
            }
    }
    sqlite3_finalize(s);
    return d;
}

} // namespace archivio_test
