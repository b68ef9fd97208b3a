// Table-type recordsets: seeks on named indexes, moves in index order, rows added while the
// recordset is open, Null keys.
#include "platform/db/tests/DbFixture.h"

#include <QMap>

using namespace db;

namespace
{

class Seek : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        file_ = makeDatabase(
            QStringLiteral("a.mdb"),
            {QStringLiteral("CREATE TABLE Tdocumenti (coddocumento LONG NOT NULL, cdautore LONG, "
                            "dtcreazione Text(8), titolo Text(50), "
                            "CONSTRAINT PrimaryKey PRIMARY KEY (coddocumento))"),
             QStringLiteral("CREATE INDEX Index2 ON Tdocumenti (cdautore, dtcreazione)"),
             QStringLiteral("CREATE TABLE TSottoCartella (tipo Text(1), cartella Text(16), "
                            "descrizione Text(40), scartella LONG NOT NULL)"),
             QStringLiteral(
                 "CREATE UNIQUE INDEX PrimaryKey ON TSottoCartella (scartella) WITH PRIMARY"),
             QStringLiteral("CREATE INDEX Index1 ON TSottoCartella (tipo, cartella, scartella)")});
        d_ = DBEngine::OpenDatabase(file_);
        // Authors 1, 3 and 5 with documents on several dates; author 5 has two on one date.
        const QList<QVariantList> docs = {
            {1, 3, "20240105", "c"}, {2, 1, "20231201", "a"}, {3, 3, "20230101", "b"},
            {4, 5, "20220202", "d"}, {5, 5, "20220202", "e"}, {6, 1, "20240301", "f"},
        };
        for (const QVariantList &r : docs)
            d_.Execute(QStringLiteral("INSERT INTO Tdocumenti VALUES (?, ?, ?, ?)"), r,
                       dbFailOnError);
        const QList<QVariantList> subs = {
            {"F", "10", "Fatture", 7},
            {"F", "10", "Note", 2},
            {"F", "2", "Varie", 3},
            {"M", "10", "Altro", 4},
        };
        for (const QVariantList &r : subs)
            d_.Execute(QStringLiteral("INSERT INTO TSottoCartella VALUES (?, ?, ?, ?)"), r,
                       dbFailOnError);
    }

    QList<int> walk(Recordset &rs)
    {
        QList<int> codes;
        for (; !rs.EOF_(); rs.MoveNext())
            codes << rs("coddocumento").Value().toInt();
        return codes;
    }

    // Documents 100 to 699 (five authors, nine dates, titles "t<code>"), in one transaction.
    void addDocuments()
    {
        Workspace ws = DBEngine::Workspaces(0);
        ws.BeginTrans();
        for (int i = 100; i < 700; ++i)
            d_.Execute(QStringLiteral("INSERT INTO Tdocumenti VALUES (?, ?, ?, ?)"),
                       {i, i % 5, QStringLiteral("2024%1").arg(i % 9, 4, 10, QLatin1Char('0')),
                        QStringLiteral("t%1").arg(i)},
                       dbFailOnError);
        ws.CommitTrans();
    }

    // The codes of every document in the order of Index2, read by a query.
    QList<int> index2Order()
    {
        QList<int> order;
        Recordset q = d_.OpenRecordset(QStringLiteral("SELECT coddocumento FROM Tdocumenti ORDER "
                                                      "BY cdautore, dtcreazione, rowid"),
                                       dbOpenSnapshot);
        for (; !q.EOF_(); q.MoveNext())
            order << q(0).Value().toInt();
        return order;
    }

    QString file_;
    Database d_;
};

DB_ON_BOTH_ENGINES(Seek);

TEST_P(Seek, TwoColumnIndexFirstDocumentOfAnAuthor)
{
    Recordset rs = d_.OpenRecordset(QStringLiteral("Tdocumenti"));
    rs.setIndex(QStringLiteral("Index2"));
    // The author's first document by date.
    rs.Seek(QStringLiteral(">="), 3, QStringLiteral("00000000"));
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs("coddocumento").Value().toInt(), 3);
    // An author without documents lands on the next author's first row ...
    rs.Seek(QStringLiteral(">="), 2, QStringLiteral("00000000"));
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs("cdautore").Value().toInt(), 3);
    // ... or on no row after the last author.
    rs.Seek(QStringLiteral(">="), 9, QStringLiteral("00000000"));
    EXPECT_TRUE(rs.NoMatch());
    EXPECT_TRUE(rs.EOF_());
    EXPECT_EQ(errorOf([&] { rs("titolo").Value(); }), err::NoCurrentRecord);
    // "=" on both columns; from there the walk goes on in index order, through equal keys.
    rs.Seek(QStringLiteral("="), 5, QStringLiteral("20220202"));
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(walk(rs), (QList<int>{4, 5}));
}

TEST_P(Seek, WalksInIndexOrderBothWays)
{
    Recordset rs = d_.OpenRecordset(QStringLiteral("Tdocumenti"));
    rs.setIndex(QStringLiteral("index2")); // names compare without regard to case
    rs.MoveFirst();
    EXPECT_EQ(walk(rs), (QList<int>{2, 6, 3, 1, 4, 5}));
    QList<int> back;
    for (rs.MoveLast(); !rs.BOF(); rs.MovePrevious())
        back << rs("coddocumento").Value().toInt();
    EXPECT_EQ(back, (QList<int>{5, 4, 1, 3, 6, 2}));
    EXPECT_EQ(errorOf([&] { rs.MovePrevious(); }), err::NoCurrentRecord);
    // No index: the rows in their stored order.
    rs.setIndex(QString());
    rs.MoveFirst();
    EXPECT_EQ(walk(rs), (QList<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(rs.RecordCount(), 6);
}

TEST_P(Seek, ComparisonsAndPartialKeys)
{
    Recordset rs = d_.OpenRecordset(QStringLiteral("Tdocumenti"));
    rs.setIndex(QStringLiteral("Index2"));
    struct Case {
        const char *cmp;
        QVariantList keys;
        int expected; // 0: no match
    } cases[] = {
        {"=", {5}, 4},
        {"=", {4}, 0},
        {">", {1}, 3},
        {">", {3, "20240105"}, 4},
        {"<=", {3}, 1},
        {"<", {3}, 6},
        {"<", {1}, 0},
        {"<=", {3, "20231231"}, 3},
        {">=", {1, "20240101"}, 6},
    };
    for (const Case &c : cases) {
        rs.Seek(QString::fromLatin1(c.cmp), c.keys);
        if (c.expected == 0) {
            EXPECT_TRUE(rs.NoMatch()) << c.cmp;
        } else {
            ASSERT_FALSE(rs.NoMatch()) << c.cmp;
            EXPECT_EQ(rs("coddocumento").Value().toInt(), c.expected) << c.cmp;
        }
    }
    EXPECT_EQ(errorOf([&] { rs.Seek(QStringLiteral("=="), 1); }), err::InvalidArgument);
    EXPECT_EQ(errorOf([&] { rs.Seek(QStringLiteral("="), 1, "x", 3); }), err::InvalidArgument);
    EXPECT_EQ(errorOf([&] { rs.setIndex(QStringLiteral("Index9")); }), err::NotAnIndex);
    rs.setIndex(QString());
    EXPECT_EQ(errorOf([&] { rs.Seek(QStringLiteral("="), 1); }), err::NoCurrentIndex);
}

TEST_P(Seek, ThreeColumnIndexFirstSubfolderOfAFolder)
{
    Recordset rs = d_.OpenRecordset(QStringLiteral("TSottoCartella"));
    rs.setIndex(QStringLiteral("Index1"));
    rs.Seek(QStringLiteral(">="), "F", "10", 0);
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs("scartella").Value().toInt(), 2);
    rs.MoveNext();
    EXPECT_EQ(rs("scartella").Value().toInt(), 7);
    rs.MoveNext();
    EXPECT_EQ(rs("cartella").Value().toString(), QStringLiteral("2")); // the next folder
    // The same index name on another table is that table's own.
    rs.setIndex(QStringLiteral("PrimaryKey"));
    rs.Seek(QStringLiteral("="), 4);
    EXPECT_EQ(rs("descrizione").Value().toString(), QStringLiteral("Altro"));
}

TEST_P(Seek, SeesRowsAddedAndChangedElsewhereWhileOpen)
{
    Recordset rs = d_.OpenRecordset(QStringLiteral("Tdocumenti"));
    rs.setIndex(QStringLiteral("PrimaryKey"));
    rs.Seek(QStringLiteral("="), 2);
    // Another statement of the program adds rows between the current one and the next.
    d_.Execute(QStringLiteral("INSERT INTO Tdocumenti (coddocumento, cdautore) VALUES (3000, 1)"));
    rs.Seek(QStringLiteral("="), 3000);
    EXPECT_FALSE(rs.NoMatch());
    d_.Execute(QStringLiteral("UPDATE Tdocumenti SET titolo = 'nuovo' WHERE coddocumento = 3000"));
    EXPECT_EQ(rs("titolo").Value().toString(), QStringLiteral("nuovo"));
    // The current row deleted elsewhere: the walk goes on from its key.
    rs.Seek(QStringLiteral("="), 5);
    d_.Execute(QStringLiteral("DELETE FROM Tdocumenti WHERE coddocumento = 5"));
    EXPECT_EQ(errorOf([&] { rs("titolo").Value(); }), err::RecordDeleted);
    rs.MoveNext();
    EXPECT_EQ(rs("coddocumento").Value().toInt(), 6);
    EXPECT_EQ(rs.RecordCount(), 6);
}

TEST_P(Seek, AWalkReadAheadInPagesKeepsTheIndexOrderAndSeesChangesMadeMeanwhile)
{
    // Far more rows than a page, with many alike keys: pages end inside runs of one key.
    Workspace ws = DBEngine::Workspaces(0);
    ws.BeginTrans();
    for (int i = 100; i < 1300; ++i)
        d_.Execute(QStringLiteral("INSERT INTO Tdocumenti VALUES (?, ?, ?, 'x')"),
                   {i, i % 7, QStringLiteral("2024%1").arg(i % 3, 4, 10, QLatin1Char('0'))},
                   dbFailOnError);
    ws.CommitTrans();
    const QList<int> expected = index2Order();
    Recordset rs = d_.OpenRecordset(QStringLiteral("Tdocumenti"));
    rs.setIndex(QStringLiteral("Index2"));
    rs.MoveFirst();
    EXPECT_EQ(walk(rs), expected);

    // Half-way through, a row is added after the current one and a later one changed: the walk
    // meets both as they are now.
    rs.MoveFirst();
    for (int i = 0; i < 40; ++i)
        rs.MoveNext();
    d_.Execute(QStringLiteral("INSERT INTO Tdocumenti VALUES (5000, 6, '20991231', 'nuovo')"),
               dbFailOnError);
    d_.Execute(QStringLiteral("UPDATE Tdocumenti SET titolo = 'cambiato' WHERE coddocumento = "
                              "1299"),
               dbFailOnError);
    bool nuovo = false, cambiato = false;
    for (; !rs.EOF_(); rs.MoveNext()) {
        nuovo = nuovo || rs("coddocumento").Value().toInt() == 5000;
        if (rs("coddocumento").Value().toInt() == 1299)
            cambiato = rs("titolo").Value().toString() == QStringLiteral("cambiato");
    }
    EXPECT_TRUE(nuovo);
    EXPECT_TRUE(cambiato);
}

// A walk far past the rows read ahead goes on through its own edits: fields changed, the
// current row deleted, a row added that comes later in the walk; outside a transaction and
// inside one.
TEST_P(Seek, AWalkPastTheRowsReadAheadGoesOnThroughItsOwnEdits)
{
    Workspace ws = DBEngine::Workspaces(0);
    addDocuments();
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "inside a transaction" : "outside a transaction");
        QList<int> order = index2Order();
        const int added = inTransaction ? 9001 : 9000;
        order << added; // its author comes after every other
        if (inTransaction)
            ws.BeginTrans();
        Recordset rs = d_.OpenRecordset(QStringLiteral("Tdocumenti"));
        rs.setIndex(QStringLiteral("Index2"));
        rs.MoveFirst();
        QList<int> codes, edited;
        int deleted = 0;
        for (int n = 0; !rs.EOF_(); rs.MoveNext(), ++n) {
            const int code = rs("coddocumento").Value().toInt();
            codes << code;
            if (n % 37 == 5) {
                rs.Edit();
                rs("titolo") = QStringLiteral("e%1").arg(code);
                rs.Update();
                EXPECT_EQ(rs("titolo").Value().toString(), QStringLiteral("e%1").arg(code));
                edited << code;
            }
            if (n == 100) {
                deleted = code;
                rs.Delete();
            }
            if (n == 200) {
                rs.AddNew();
                rs("coddocumento") = added;
                rs("cdautore") = 9;
                rs("dtcreazione") = QStringLiteral("20991231");
                rs.Update();
                EXPECT_EQ(rs("coddocumento").Value().toInt(), code); // still the current row
            }
        }
        if (inTransaction)
            ws.CommitTrans();
        EXPECT_EQ(codes, order);
        QMap<int, QString> titles;
        Recordset q = d_.OpenRecordset(QStringLiteral("SELECT coddocumento, titolo FROM "
                                                      "Tdocumenti"),
                                       dbOpenSnapshot);
        for (; !q.EOF_(); q.MoveNext())
            titles.insert(q(0).Value().toInt(), q(1).Value().toString());
        EXPECT_FALSE(titles.contains(deleted));
        EXPECT_TRUE(titles.contains(added));
        for (int code : std::as_const(edited))
            EXPECT_EQ(titles.value(code), QStringLiteral("e%1").arg(code)) << code;
    }
}

TEST_P(Seek, NullKeysTakeTheirPlaceFirst)
{
    d_.Execute(QStringLiteral("INSERT INTO Tdocumenti (coddocumento) VALUES (10)"));
    d_.Execute(QStringLiteral("INSERT INTO Tdocumenti (coddocumento) VALUES (11)"));
    Recordset rs = d_.OpenRecordset(QStringLiteral("Tdocumenti"));
    rs.setIndex(QStringLiteral("Index2"));
    rs.MoveFirst();
    EXPECT_EQ(walk(rs), (QList<int>{10, 11, 2, 6, 3, 1, 4, 5}));
    QList<int> back;
    for (rs.MoveLast(); !rs.BOF(); rs.MovePrevious())
        back << rs("coddocumento").Value().toInt();
    EXPECT_EQ(back, (QList<int>{5, 4, 1, 3, 6, 2, 11, 10}));
    rs.Seek(QStringLiteral("="), QVariant());
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs("coddocumento").Value().toInt(), 10);
    rs.Seek(QStringLiteral("<"), 1);
    EXPECT_EQ(rs("coddocumento").Value().toInt(), 11);
}

} // namespace

// A recordset sought again and again reads only the fields the program reads there; any other
// field still gives the row's value when asked for, a walk from a sought row goes on in index
// order, Edit outside a transaction still finds a change made meanwhile to a field not read
// before it, and a row deleted meanwhile shows as deleted.
TEST_P(Seek, RepeatedSeeksReadTheFieldsInUseAndTheOthersWhenAsked)
{
    const QMap<int, QVariantList> docs = {
        {1, {3, "20240105", "c"}}, {2, {1, "20231201", "a"}}, {3, {3, "20230101", "b"}},
        {4, {5, "20220202", "d"}}, {5, {5, "20220202", "e"}}, {6, {1, "20240301", "f"}},
    };
    auto learnt = [&] {
        Recordset rs = d_.OpenRecordset(QStringLiteral("Tdocumenti"));
        rs.setIndex(QStringLiteral("PrimaryKey"));
        for (int i = 0; i < 40; ++i) {
            rs.Seek(QStringLiteral("="), 1 + i % 6);
            EXPECT_EQ(rs("cdautore").Value(), docs[1 + i % 6][0]);
        }
        return rs;
    };
    Recordset rs = learnt();
    for (int code : {4, 2, 6}) {
        rs.Seek(QStringLiteral("="), code);
        EXPECT_EQ(rs("titolo").Value(), docs[code][2]);
        EXPECT_EQ(rs("dtcreazione").Value(), docs[code][1]);
        EXPECT_EQ(rs("cdautore").Value(), docs[code][0]);
    }
    rs.Seek(QStringLiteral(">="), 3);
    EXPECT_EQ(walk(rs), QList<int>({3, 4, 5, 6}));

    Workspace other = DBEngine::CreateWorkspace();
    Database o = other.OpenDatabase(file_);
    Recordset ed = learnt(), del = learnt();
    ed.Seek(QStringLiteral("="), 3);
    ed.Edit();
    o.Execute(QStringLiteral("UPDATE Tdocumenti SET titolo = 'altro' WHERE coddocumento = 3"),
              dbFailOnError);
    ed("cdautore") = 9;
    EXPECT_EQ(errorOf([&] { ed.Update(); }), err::DataChanged);
    ed.CancelUpdate();
    // Inside a transaction the write lock keeps others out: the edit goes through as it is.
    Workspace ws = DBEngine::Workspaces(0);
    ws.BeginTrans();
    ed.Seek(QStringLiteral("="), 1);
    ed.Edit();
    ed("cdautore") = 7;
    ed.Update();
    EXPECT_EQ(ed("titolo").Value().toString(), QStringLiteral("c"));
    EXPECT_EQ(ed("cdautore").Value().toInt(), 7);
    ws.CommitTrans();

    del.Seek(QStringLiteral("="), 2);
    o.Execute(QStringLiteral("DELETE FROM Tdocumenti WHERE coddocumento = 2"), dbFailOnError);
    // A field the Seek left out is read when asked for, and the row is gone. (On the server a
    // Seek reads every field.)
    if (!onServer())
        EXPECT_EQ(errorOf([&] { del("titolo").Value(); }), err::RecordDeleted);
    o.Close();
    other.Close();
}

// A long forward walk reads in its pages only the fields the program reads there (and the
// index's keys): the others still give each row's value when asked for, the walk keeps the
// index order, a change made meanwhile by another statement shows, and Edit outside a
// transaction still finds another program's change to a field the walk left out.
TEST_P(Seek, ALongWalkReadsTheFieldsInUseAndTheOthersWhenAsked)
{
    addDocuments();
    const QList<int> order = index2Order();
    auto title = [](int code) {
        static const QStringList first = {"c", "a", "b", "d", "e", "f"};
        return code < 100 ? first[code - 1] : QStringLiteral("t%1").arg(code);
    };
    Recordset rs = d_.OpenRecordset(QStringLiteral("Tdocumenti"));
    rs.setIndex(QStringLiteral("Index2"));
    rs.MoveFirst();
    QList<int> codes;
    for (int n = 0; !rs.EOF_(); rs.MoveNext(), ++n) {
        const int code = rs("coddocumento").Value().toInt();
        codes << code;
        if (n == 150) // the first field asked for that the walk left out
            EXPECT_EQ(rs("titolo").Value().toString(), title(code)) << code;
        // Another statement changes a row further on, after the choice of fields is made.
        if (n == 300)
            d_.Execute(QStringLiteral("UPDATE Tdocumenti SET titolo = 'nuovo' WHERE "
                                      "coddocumento = ?"),
                       {order[320]}, dbFailOnError);
        if (n == 320)
            EXPECT_EQ(rs("titolo").Value().toString(), QStringLiteral("nuovo"));
    }
    EXPECT_EQ(codes, order);

    // Edit on a row read without its title.
    Recordset ed = d_.OpenRecordset(QStringLiteral("Tdocumenti"));
    ed.setIndex(QStringLiteral("Index2"));
    ed.MoveFirst();
    for (int n = 0; n < 200; ++n) {
        ed.MoveNext();
        ed("coddocumento").Value();
    }
    const int code = ed("coddocumento").Value().toInt();
    Workspace other = DBEngine::CreateWorkspace();
    Database o = other.OpenDatabase(file_);
    ed.Edit();
    o.Execute(QStringLiteral("UPDATE Tdocumenti SET titolo = 'altro' WHERE coddocumento = ?"),
              {code}, dbFailOnError);
    ed("cdautore") = 9;
    EXPECT_EQ(errorOf([&] { ed.Update(); }), err::DataChanged);
    ed.CancelUpdate();
    o.Close();
    other.Close();
}
