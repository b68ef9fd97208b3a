// The sources of batch archiving besides the file dialog and the drops: the web-capture log
// "INTERNET.LOG", whose captured files go group by group into subfolders of the selected folder.
// The log is read from the user's own data folder only, and only when it belongs to the user and
// no one else may write it; each line is checked; after a run only the lines not archived stay.
#pragma once

#include "explorer/Archiviazione.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace explorer
{

// <data root>/INTERNET.LOG
QString PercorsoLogInternet();

struct RigaLog {
    QString gruppo; // the text before the first ";"
    QString file;   // the text after it
    int riga = 0;   // its index among the log's lines
};

enum class StatoLog { Assente, NonSicuro, Letto };

// Reads the log: every line in `righe` (for rewriting it), the archivable ones in `valide`. A
// line is archivable when it is not a remark ("'"), holds ";", its group has 0 to 30 characters,
// neither part holds a control character, and the file is an existing regular file.
StatoLog LeggiLogInternet(const QString &percorso, QStringList &righe, QList<RigaLog> &valide);

// Writes the log again with the lines not in `archiviate` (indexes into `righe`); removes it when
// no line naming a file is left (remarks and lines without ";" alone do not keep it). Written to
// a new file that then takes the log's name.
bool RiscriviLogInternet(const QString &percorso, const QStringList &righe,
                         const QList<int> &archiviate);

// Archives the log's files into subfolders (named by their group) of the target's folder: one
// batch per run of lines with the same group. A group whose subfolder does not exist is created
// after the question (text 566); the lines of a group the user declines stay in the log.
// Returns the number of documents archived.
std::int32_t InsertDaInternet(const Destinazione &selezionata, const OpzioniLotto &opzioni = {},
                              const std::function<void(const QString &file)> &mostraMessaggi = {});

} // namespace explorer
