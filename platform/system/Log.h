// The program's log: one file in a folder the program names (the data root), written by Qt's
// logging categories, one category per layer (`lcSystem` here, `lcDb` in platform/db, ...).
// Lines carry the time, the level, the category and the text; the file is rotated once it is
// larger than the limit (name.log, name.1.log ... name.N.log, the oldest dropped), so it never
// grows without end. What goes into it is written by the callers: numbers, where, file and
// archive names; never a password, a connection's secret or the contents of a document.
#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcSystem)

namespace velmora::log
{

struct Options {
    qint64 maxBytes = 1024 * 1024; // a file larger than this is rotated before the next line
    int keep = 3;                  // rotated files kept beside the current one
};

// Sends every message of the process to `folder/name.log` from now on (the folder is made when
// missing). Messages below info are dropped unless QT_LOGGING_RULES asks for them. Returns false
// (and logs to standard error) when the file cannot be opened; the program goes on without it.
bool install(const QString &folder, const QString &name, Options options = {});

// Stops writing to the file and gives messages back to Qt's own handler.
void uninstall();

// The file being written, empty when none.
QString path();

} // namespace velmora::log
