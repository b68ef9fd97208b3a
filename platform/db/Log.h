// The database layer's log category. Its lines go to the program's log (platform/system/Log.h):
// what the engine did on the way that its callers do not hear of as an error (a session ended, a
// cleanup that failed after the work itself was done). Never a password or a connection's secret.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDb)

namespace db::detail
{

// Logs under lcDb that `what` failed, with the error of the exception being handled: its number
// alone, as its text may hold a statement and its values. For a failure its caller never hears
// of (a clean-up, a fallback); call it inside the catch.
void logFailure(const char *what);

} // namespace db::detail
