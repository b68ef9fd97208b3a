/*
 * Checks a program's arguments and answers with an exit code when it should end at once, or with
 * nothing when it may go on.
 */
#include "common/CommandLine.h"

#include <cstdio>
#include <cstring>

namespace common
{

std::optional<int> helpRequested(int argc, char **argv, const QString &usage)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage.toLocal8Bit().constData(), stdout);
            std::fflush(stdout);
            return 0;
        }
    }
    return std::nullopt;
}

std::optional<int> refusedArguments(const QString &program, const QStringList &args,
                                    const std::function<bool(const QString &)> &accepted)
{
    // Stops at the first refused argument; later ones are not reported.
    for (const QString &arg : args) {
        if (accepted(arg))
            continue;
        // Both values go in with one arg call, so a "%1" inside the refused argument is printed as
        // typed.
        const QString text =
            QStringLiteral("%1: unknown option or argument '%2'\nTry '%1 --help' for the usage.\n")
                .arg(program, arg);
        std::fputs(text.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        return 2;
    }
    return std::nullopt;
}

} // namespace common
