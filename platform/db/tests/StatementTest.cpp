// Statements lent by a connection's cache stay valid while in use.
#include "platform/db/Internal.h"
#include "platform/db/SqlText.h"
#include "platform/db/tests/DbFixture.h"

using namespace db;
using namespace db::detail;

namespace
{

TEST_F(DbTest, StatementInUseOutlivesAFlushOfTheCache)
{
    const QString file =
        makeDatabase(QStringLiteral("archive.mdb"), {QStringLiteral("CREATE TABLE t (a LONG)"),
                                                     QStringLiteral("INSERT INTO t VALUES (1)"),
                                                     QStringLiteral("INSERT INTO t VALUES (2)")});
    auto ws = std::make_shared<WorkspaceImpl>();
    Connection &c = ws->sharedConnection();
    Attachment *a = c.attach(file, false, false, false);
    const QString select = QStringLiteral("SELECT a FROM %1.t ORDER BY a").arg(quoteName(a->alias));
    for (int pass = 0; pass < 2; ++pass) { // the handle resets the statement when it goes
        Statement s = c.prepare(select);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(s, 0), 1);
    }
    Statement s = c.prepare(select);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    // Another file attached meanwhile flushes the cache.
    c.attach(makeDatabase(QStringLiteral("other.mdb"), {}), false, false, false);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s, 0), 2);
}

} // namespace
