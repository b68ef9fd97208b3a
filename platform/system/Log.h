// The program's log: one file in a folder the program names (the data root), written by Qt's
// logging categories, one category per layer (`lcSystem` here, `lcDb` in platform/db, ...).
// Lines carry the time, the level, the category and the text; the file is rotated once it is
// larger than the limit (name.log, name.1.log ... name.N.log, the oldest dropped), so it never
// grows without end. What goes into it is written by the callers: numbers, where, file and
// archive names; never a password, a connection's secret or the contents of a document.
//
// Each program writes its own file in the data root, installed first thing in its main:
// "velmora32.log", "Vistoro.log", "WIZARD.log" and "cdforge32.log". Each is rotated at 1 MiB
// and keeps 3 older files beside it (velmora32.1.log ... velmora32.3.log), so a program's log
// never takes more than 4 MiB. Tests install "velmora32.log" in each test's private data root.
#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcSystem)

namespace velmora::log
{

// The file names of the four programs.
inline constexpr char kVelmora32[] = "velmora32";
inline constexpr char kVistoro[] = "Vistoro";
inline constexpr char kWizard[] = "WIZARD";
inline constexpr char kCdforge[] = "cdforge32";

struct Options {
    qint64 maxBytes = 1024 * 1024; // a file larger than this is rotated before the next line
    int keep = 3;                  // rotated files kept beside the current one
};

// Sends every message of the process to `folder/name.log` from now on (the folder is made when
// missing). The program's categories leave out debug messages unless QT_LOGGING_RULES turns them
// on. Returns false (and says why on standard error) when the file cannot be opened; the program
// goes on without it.
bool install(const QString &folder, const QString &name, Options options = {});

// Stops writing to the file and gives messages back to Qt's own handler.
void uninstall();

// The file being written, empty when none.
QString path();

} // namespace velmora::log
