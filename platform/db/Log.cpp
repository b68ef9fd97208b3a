/*
 * Defines the database layer's log category and reports swallowed failures at info level, its
 * lowest default.
 */
#include "platform/db/Log.h"

#include "platform/db/Transaction.h"

Q_LOGGING_CATEGORY(lcDb, "velmora.db", QtInfoMsg)

namespace db::detail
{

void logFailure(const char *what)
{
    qCInfo(lcDb).noquote() << what << "failed, error" << currentErrorInfo().number;
}

} // namespace db::detail
