// Server archive operations not built yet: each fails with "not supported" until its engine
// work lands (copying a database across engines).
#include "platform/db/Servers.h"

#include "platform/db/Error.h"

namespace db
{

void CopyDatabase(const QString &from, const QString &, const std::function<bool(qint64, qint64)> &)
{
    raise(err::InvalidOperation, from);
}

} // namespace db
