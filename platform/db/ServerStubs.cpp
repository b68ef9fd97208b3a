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

} // namespace db
