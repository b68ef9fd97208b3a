// The item model over a dynaset, as the data-bound grids use it.
#include "platform/db/tests/DbFixture.h"

#include <QAbstractItemModelTester>

using namespace db;

namespace
{

// Gives each test the table bookm with the rows ('uno', 1), ('due', 2) and ('tre', 3), opened in
// d_ on the engine the test's parameter names.
class Model : public DbTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first: on the server it fills server_, which path(), called by
        // makeDatabase, writes into the link.
        DbTest::SetUp();
        const QString file = makeDatabase(
            QStringLiteral("m.mdb"),
            {QStringLiteral("CREATE TABLE bookm (bookm Text(30), coddocumento LONG)"),
             QStringLiteral("CREATE UNIQUE INDEX PrimaryKey ON bookm (coddocumento, bookm)"),
             QStringLiteral("INSERT INTO bookm VALUES ('uno', 1)"),
             QStringLiteral("INSERT INTO bookm VALUES ('due', 2)"),
             QStringLiteral("INSERT INTO bookm VALUES ('tre', 3)")});
        d_ = DBEngine::OpenDatabase(file);
    }
    Database d_;
};

// Without this instantiation the TEST_P bodies below have no parameter values to run with.
DB_ON_BOTH_ENGINES(Model);

TEST_P(Model, ShowsEditsAndDeletesTheRowsOfAQuery)
{
    // The parameter 1 drops 'uno', so row 0 is 'due' and row 1 is 'tre'.
    RecordsetModel model(
        d_,
        QStringLiteral("SELECT bookm, coddocumento FROM bookm WHERE coddocumento > ? "
                       "ORDER BY coddocumento"),
        {1});
    QAbstractItemModelTester tester(&model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("bookm"));
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("tre"));
    EXPECT_EQ(model.fieldColumn(QStringLiteral("CODDOCUMENTO")), 1);

    // The current row follows the recordset both ways.
    model.setCurrentRow(1);
    EXPECT_EQ(model.recordset()("coddocumento").Value().toInt(), 3);
    model.recordset().MovePrevious();
    EXPECT_EQ(model.currentRow(), 0);

    // Editing a cell stores it; a value the field refuses leaves the cell as it was.
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.setData(model.index(0, 0), QStringLiteral("DUE!")));
    // 31 characters against the field's Text(30).
    EXPECT_FALSE(model.setData(model.index(0, 0), QString(31, 'x')));
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("DUE!"));
    // Row 1 is 'tre'. It goes from the table as well, which leaves 'uno' and 'DUE!' for the check
    // below to count.
    EXPECT_TRUE(model.removeRows(1, 1));
    EXPECT_EQ(model.rowCount(), 1);
    Recordset check =
        d_.OpenRecordset(QStringLiteral("SELECT bookm FROM bookm ORDER BY coddocumento"));
    EXPECT_EQ(check.RecordCount(), 2);
    check.MoveLast();
    EXPECT_EQ(check("bookm").Value().toString(), QStringLiteral("DUE!"));

    d_.Execute(QStringLiteral("INSERT INTO bookm VALUES ('quattro', 4)"));
    // The query runs again with its parameter 1 still in force: codes 2 and 4 pass it, hence two
    // rows.
    model.requery();
    EXPECT_EQ(model.rowCount(), 2);
}

TEST_P(Model, ReadOnlyQueriesCannotBeEdited)
{
    // A count stands for no single row of the table, so an edit or a removal has nothing to be
    // written to.
    RecordsetModel model(d_, QStringLiteral("SELECT count(*) AS n FROM bookm"));
    EXPECT_EQ(model.data(model.index(0, 0)).toInt(), 3);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, 0), 7));
    EXPECT_FALSE(model.removeRows(0, 1));
    EXPECT_EQ(errorOf([&] { RecordsetModel bad(d_.OpenRecordset(QStringLiteral("bookm"))); }),
              err::NotSupported);
}

} // namespace
