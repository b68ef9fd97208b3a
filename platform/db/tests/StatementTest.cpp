// Statements lent by a connection's cache stay valid while in use; translations kept by a
// database are served again only while the schema they were made under stands.
// SQLite's alone (the SQLite connection's statement cache and translations): these tests run once,
// on the folder engine.
#include "platform/db/Internal.h"
#include "platform/db/SqlText.h"
#include "platform/db/tests/DbFixture.h"

#include <utility>
#include <vector>

using namespace db;
using namespace db::detail;

namespace
{

// Runs the same statement texts repeatedly to see when a prepared statement or a translation is
// reused and when it must be replaced. The first test works on the connection itself and steps a
// statement while another file is attached; the other two go through Database::Execute, one
// counting translations with translationsMade, the other judging by the effect on indexes and
// rows. Each test makes its own files, but the steps inside a test depend on the rows and schema
// changes left by the steps before them.
TEST_F(DbTest, StatementInUseOutlivesAFlushOfTheCache)
{
    const QString file =
        makeDatabase(QStringLiteral("archive.mdb"), {QStringLiteral("CREATE TABLE t (a LONG)"),
                                                     QStringLiteral("INSERT INTO t VALUES (1)"),
                                                     QStringLiteral("INSERT INTO t VALUES (2)")});
    auto ws = std::make_shared<WorkspaceImpl>();
    Connection &c = ws->sharedConnection();
    Attachment *a = c.attach(file, false, false, false);
    // The table is reached through the alias the attachment reports, quoted because it is used as
    // an identifier.
    const QString select = QStringLiteral("SELECT a FROM %1.t ORDER BY a").arg(quoteName(a->alias));
    for (int pass = 0; pass < 2; ++pass) { // the handle resets the statement when it goes
        Statement s = c.prepare(select);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        // Both passes must read 1. A statement handed out again while still standing on its first
        // row would step on to 2.
        EXPECT_EQ(sqlite3_column_int(s, 0), 1);
    }
    Statement s = c.prepare(select);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    // Another file attached meanwhile flushes the cache.
    c.attach(makeDatabase(QStringLiteral("other.mdb"), {}), false, false, false);
    // The handle was on row 1 before the attach and must move on to row 2, so the flush may
    // neither finalize nor reset a statement still in use.
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s, 0), 2);
}

TEST_F(DbTest, AStatementRunAgainIsTranslatedAfreshAfterEveryChangeOfTheSchema)
{
    const QString file =
        makeDatabase(QStringLiteral("archive.mdb"), {QStringLiteral("CREATE TABLE t (a LONG)"),
                                                     QStringLiteral("CREATE TABLE u (a LONG)")});
    const QString other =
        makeDatabase(QStringLiteral("other.mdb"), {QStringLiteral("CREATE TABLE o (a LONG)")});
    Database d = DBEngine::OpenDatabase(file);
    const QString insert = QStringLiteral("INSERT INTO t (a) VALUES (?)");
    d.Execute(insert, {1}, dbFailOnError);
    // Only differences from a reading taken here are compared, so earlier translations do not
    // matter.
    quint64 made = translationsMade();
    d.Execute(insert, {2}, dbFailOnError);
    EXPECT_EQ(translationsMade(), made) << "a statement run again is not translated again";

    // The order counts, since the index, table v, database x and link lk are each made before they
    // are dropped. Some changes never touch t, yet the INSERT into t is still expected to be
    // translated again.
    const std::vector<std::pair<const char *, std::function<void()>>> changes = {
        {"index created", [&] { d.Execute(QStringLiteral("CREATE INDEX ix ON t (a)")); }},
        {"index dropped", [&] { d.Execute(QStringLiteral("DROP INDEX ix ON t")); }},
        {"table altered", [&] { d.Execute(QStringLiteral("ALTER TABLE u ADD COLUMN b LONG")); }},
        {"table created", [&] { d.Execute(QStringLiteral("CREATE TABLE v (a LONG)")); }},
        {"table dropped", [&] { d.Execute(QStringLiteral("DROP TABLE v")); }},
        {"database attached", [&] { d.AttachDatabase(other, QStringLiteral("x")); }},
        {"database detached", [&] { d.DetachDatabase(QStringLiteral("x")); }},
        {"link made",
         [&] {
             d.TableDefs().Append(d.CreateTableDef(
                 QStringLiteral("lk"), QStringLiteral(";Database=") + other, QStringLiteral("o")));
         }},
        {"link dropped", [&] { d.Execute(QStringLiteral("DROP TABLE lk")); }},
    };
    for (const auto &[change, make] : changes) {
        make();
        // Read after the change, because the change may itself translate a statement and would
        // spoil the count.
        made = translationsMade();
        d.Execute(insert, {3}, dbFailOnError);
        EXPECT_EQ(translationsMade(), made + 1) << change;
        d.Execute(insert, {4}, dbFailOnError);
        // The second run finds the schema unchanged, so it must use the translation made by the
        // run just before it.
        EXPECT_EQ(translationsMade(), made + 1) << change;
    }
    // Two rows come from before the loop and two from each change: 2 + 2 * 9 = 20. This shows that
    // reused translations really insert.
    EXPECT_EQ(d.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM t"), {}, dbOpenSnapshot)
                  .value(0)
                  .toInt(),
              2 + 2 * int(changes.size()));
}

TEST_F(DbTest, IdenticalStatementsFollowTheSchemaAndTheFailOnErrorChoice)
{
    const QString file = makeDatabase(
        QStringLiteral("archive.mdb"),
        {QStringLiteral("CREATE TABLE t (a LONG CONSTRAINT PrimaryKey PRIMARY KEY)"),
         QStringLiteral("CREATE TABLE u (a LONG)"), QStringLiteral("INSERT INTO t VALUES (1)")});
    Database d = DBEngine::OpenDatabase(file);
    // DROP INDEX without ON names the index of whichever table holds it now.
    const QString drop = QStringLiteral("DROP INDEX ix");
    // The first turn drops the index of t, the second that of u, with identical text. A
    // translation kept from the first turn would still name the index of t.
    for (const char *table : {"t", "u"}) {
        d.Execute(QStringLiteral("CREATE INDEX ix ON %1 (a)").arg(QLatin1String(table)));
        d.Execute(drop);
        EXPECT_FALSE(d.TableDefs()(QLatin1String(table)).HasIndex(QStringLiteral("ix"))) << table;
    }
    // The same text with and without fail-on-error: a duplicate is skipped, then refused.
    const QString insert = QStringLiteral("INSERT INTO t VALUES (1)");
    // Row 1 is already in t. The second pass repeats both calls once each has been translated, so
    // a translation kept by text alone, without the option, would give one of them the other's
    // behaviour.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(errorOf([&] { d.Execute(insert); }), 0) << pass;
        EXPECT_EQ(errorOf([&] { d.Execute(insert, dbFailOnError); }), err::DuplicateKey) << pass;
    }
}

} // namespace
