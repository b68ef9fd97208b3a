// The two programs' own command lines: `--help` (or `-h`) prints the program's usage text and ends
// with 0 before anything starts; an option the program does not know ends it with 2 and a clear
// error. Qt's own options (-platform, -session ...) are taken away by QApplication before the
// program's arguments are looked at, so they stay valid.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace common
{

// The exit code of a command line that asks for help: 0 once the usage text is on stdout; none
// when the program is to start. Looks at argv alone, so it runs before QApplication is made (and
// so before a display is needed).
std::optional<int> helpRequested(int argc, char **argv, const QString &usage);

// The exit code of arguments (without the program's name, Qt's own options already removed)
// that hold one the program does not accept: 2, with the error and the way to the usage text on
// stderr; none when every argument is accepted.
std::optional<int> refusedArguments(const QString &program, const QStringList &args,
                                    const std::function<bool(const QString &)> &accepted);

} // namespace common
