#include "platform/db/Transaction.h"

#include "platform/db/Internal.h"
#include "platform/db/Log.h"

namespace db
{

Transaction::Transaction(const Workspace &ws, TransactionLocks locks) : ws_(ws)
{
    ws_.BeginTrans(locks);
    level_ = ws_.TransactionLevel();
    active_ = true;
}

Transaction::~Transaction()
{
    if (!active_)
        return;
    detail::KeepErrors keep;
    try {
        rollback();
    } catch (...) {
        // A destructor throws nothing; a transaction that could not be rolled back ends with
        // its connection.
        detail::logFailure("rolling back a transaction left unfinished");
    }
}

void Transaction::commit()
{
    ws_.CommitTrans();
    active_ = false;
}

void Transaction::rollback()
{
    if (!active_)
        return;
    active_ = false;
    while (ws_.TransactionLevel() >= level_)
        ws_.Rollback();
}

bool Transaction::isActive() const
{
    return active_;
}

ErrorInfo errorInfo(const std::exception &e)
{
    if (const auto *error = dynamic_cast<const Error *>(&e))
        return {error->Number(), error->Description()};
    return {0, QString::fromUtf8(e.what())};
}

ErrorInfo currentErrorInfo()
{
    try {
        if (const std::exception_ptr p = std::current_exception())
            std::rethrow_exception(p);
    } catch (const std::exception &e) {
        return errorInfo(e);
    } catch (...) {
        // Not an exception of the program's: its caller tells it as an unknown error.
    }
    return {0, QStringLiteral("Unknown error")};
}

} // namespace db
