// Server archive operations not built yet: each fails with "not supported" until its engine
// work lands.
#include "platform/db/Servers.h"

#include "platform/db/Error.h"

namespace db
{

void CreateServerDatabase(const QString &server)
{
    raise(err::InvalidOperation, server);
}

void CopyDatabase(const QString &from, const QString &, const std::function<bool(qint64, qint64)> &)
{
    raise(err::InvalidOperation, from);
}

} // namespace db
