// A database of the test cluster made ready for the database layer's own tests and benchmarks,
// which stand below the archive services: made when missing, its group role made and granted to
// the cluster's user, closed to every other role, and the kit made. The archive's tests make
// theirs as the program does (MainDb::PreparaDatabaseServer).
#pragma once

#include "platform/db/Servers.h"

namespace velmora::test
{

inline void prepareServerDatabase(const QString &server)
{
    const db::ServerDatabaseState st = db::ReadServerDatabase(server);
    if (!st.exists)
        db::MakeServerDatabase(server);
    if (!st.grouped)
        db::MakeServerRole(server, st.group);
    db::CloseServerDatabase(server, st.group);
    db::MakeServerKit(server);
}

} // namespace velmora::test
