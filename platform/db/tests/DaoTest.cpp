// The database layer's objects against real files: values, field rules and their errors,
// editing through table-type recordsets and dynasets, Jet data definition, links, compaction.
#include "platform/db/tests/DbFixture.h"

#include <QDateTime>
#include <QFile>

using namespace db;

namespace
{

// Two tables the tests below share. Tnomi has four fields, so an INSERT without a column list must
// give four values, and its rows are unique both by (cdprop, tipo) and by descrizione. Tcounts has
// seven fields with path last, at position 6; tests read it by that position and count on the
// total. Its path column compares exactly, while tipo follows the catalogue order. Adding or
// moving a column here means changing those tests.
const QStringList kCatalogue = {
    QStringLiteral("CREATE TABLE Tnomi (cdprop Text(16) NOT NULL, tipo Text(1) NOT NULL, "
                   "descrizione Text(40), masterizzato Text(1), "
                   "CONSTRAINT PrimaryKey PRIMARY KEY (cdprop, tipo))"),
    QStringLiteral("CREATE UNIQUE INDEX Index1 ON Tnomi (descrizione)"),
    QStringLiteral("CREATE TABLE Tcounts (tipo Text(1) NOT NULL, progressivo LONG, anno SHORT, "
                   "uupdate DATE, flag BIT, blob LONGBINARY, path Text(255) COLLATE BINARY)"),
    QStringLiteral("CREATE INDEX PrimaryKey ON Tcounts (tipo) WITH PRIMARY"),
};

// Gives each test its own archive file, made from kCatalogue and opened through DBEngine directly.
// That puts d_ in the default workspace, so tests that need a transaction around it begin one on
// DBEngine::Workspaces(0). Tests that play another program or workstation call CreateWorkspace
// instead and open file_ a second time there.
class Dao : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        file_ = makeDatabase(QStringLiteral("archive.mdb"), kCatalogue);
        d_ = DBEngine::OpenDatabase(file_);
    }
    QString file_;
    Database d_;
};

// The cases below are TEST_P, so they run once for each parameter given here. A body that holds on
// one engine alone has to say so itself, with onServer() or one of the guard macros at its top.
DB_ON_BOTH_ENGINES(Dao);

TEST_P(Dao, ValuesKeepTheirTypesAndNullStaysApartFromEmpty)
{
    Recordset rs = d_.OpenRecordset(QStringLiteral("Tcounts"));
    rs.AddNew();
    rs("tipo") = "A";
    rs("progressivo") = 12.5; // halves go to even, as the program's conversions do
    // Blanks around the digits do not make the text a failed conversion: the field reads back as
    // the number 2024 below.
    rs("anno") = QStringLiteral(" 2024 ");
    rs("uupdate") = QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30));
    rs("flag") = true;
    // The length is given because the first byte is zero: QByteArray made from the bare literal
    // would stop there and store an empty blob.
    rs("blob") = QByteArray("\x00\x01\x02", 3);
    rs("path") = QString(); // a null QString is the empty string, not Null
    rs.Update();
    // The second row leaves path unset, which makes it Null. The first row stored an empty text
    // there, and the rest of the test tells the two apart.
    rs.AddNew();
    rs("tipo") = "B";
    rs.Update();
    rs.setIndex(QStringLiteral("PrimaryKey"));
    // The lower-case "a" must find the row stored as "A", since tipo follows the catalogue order.
    // The index has to be chosen before the Seek, which compares its values with that index's
    // fields.
    rs.Seek(QStringLiteral("="), "a");
    ASSERT_FALSE(rs.NoMatch());
    // 12.5 lies halfway between 12 and 13 and goes to the even one, 12. Rounding halves up would
    // give 13 and fail here.
    EXPECT_EQ(rs("progressivo").Value(), QVariant(12));
    EXPECT_EQ(rs("anno").Value(), QVariant(2024));
    EXPECT_EQ(rs("uupdate").Value().toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30)));
    EXPECT_EQ(rs("flag").Value(), QVariant(true));
    EXPECT_EQ(rs("blob").Value().toByteArray(), QByteArray("\x00\x01\x02", 3));
    EXPECT_TRUE(rs("path").Value().isValid());
    EXPECT_EQ(rs("path").Value().toString(), QString());
    rs.Seek(QStringLiteral("="), "B");
    // Null comes out as an invalid QVariant, an empty text as a valid one holding "". Code that
    // looks at toString() alone cannot tell them apart, because both give an empty string.
    EXPECT_FALSE(rs("path").Value().isValid());
    EXPECT_TRUE(rs("progressivo").isNull());
    // SQL sees the same: one Null, one empty text.
    Recordset q = d_.OpenRecordset(
        QStringLiteral("SELECT count(*) AS n FROM Tcounts WHERE path = '' OR path IS NULL"));
    // Row A matches the first condition and row B the second. A Null compared with '' is not true
    // in SQL, so without IS NULL the count would be 1.
    EXPECT_EQ(q("n").Value().toInt(), 2);
    // Fields are found whatever the case of the name asked for, but Name() gives the name as the
    // table declares it.
    EXPECT_EQ(rs("PROGRESSIVO").Name(), QStringLiteral("progressivo"));
    EXPECT_EQ(rs("path").Size(), 255);
    EXPECT_EQ(rs("anno").Type(), dbInteger);
    EXPECT_EQ(errorOf([&] { rs("nothere"); }), err::ItemNotFound);
    // A number parameter that holds no value (what a failed conversion leaves) writes Null, not 0.
    for (const QMetaType tipo : {QMetaType::fromType<int>(), QMetaType::fromType<qlonglong>()}) {
        // Puts a real number back before each round. Without it the second type would start from
        // the Null left by the first, and the check would pass even if its UPDATE wrote nothing.
        d_.Execute(QStringLiteral("UPDATE Tcounts SET anno = 7 WHERE tipo = 'A'"), dbFailOnError);
        // This variant has a type but no value. Its toInt() would give 0, so a binding that
        // converts before it looks for null would store 0 in anno.
        d_.Execute(QStringLiteral("UPDATE Tcounts SET anno = ? WHERE tipo = 'A'"),
                   {QVariant(tipo, nullptr)}, dbFailOnError);
        Recordset n = d_.OpenRecordset(
            QStringLiteral("SELECT count(*) AS n FROM Tcounts WHERE tipo = 'A' AND anno IS NULL"));
        EXPECT_EQ(n("n").Value().toInt(), 1) << tipo.name();
    }
}

// Recordset::textUtf8 gives every field's text as value(i).toString() gives it, in UTF-8: texts
// as read (accents included), numbers, dates, truth values, Null and the empty text, on a table,
// a snapshot and a dynaset, during an edit and after a change through the recordset; the views of
// several fields read one after the other all hold; the errors are value()'s.
TEST_P(Dao, TextUtf8GivesTheTextOfWhatValueGives)
{
    // The path begins and ends with a blank and holds accented letters, so trimming it or passing
    // it through a narrower encoding would show. anno is Null, to compare the text of a missing
    // number as well.
    d_.Execute(QStringLiteral("INSERT INTO Tcounts (tipo, progressivo, anno, uupdate, flag, path) "
                              "VALUES ('A', 7, NULL, '2024-03-01 10:20:30', 1, ' città/à.pdf ')"),
               dbFailOnError);
    d_.Execute(QStringLiteral("INSERT INTO Tcounts (tipo, path) VALUES ('B', '')"), dbFailOnError);
    // Takes the views of all the fields first and compares them afterwards. If textUtf8 built its
    // text in one buffer used again by the next call, the earlier views would by then show a later
    // field's text; comparing inside the first loop would miss that.
    const auto same = [](const Recordset &r, const char *where) {
        std::vector<QByteArrayView> views;
        for (int i = 0; i < r.Fields().Count(); ++i)
            views.push_back(r.textUtf8(i));
        for (int i = 0; i < r.Fields().Count(); ++i)
            EXPECT_EQ(QString::fromUtf8(views[std::size_t(i)]), r.value(i).toString())
                << where << " " << i;
    };
    Recordset snap = d_.OpenRecordset(QStringLiteral("SELECT * FROM Tcounts ORDER BY tipo"),
                                      QVariantList(), dbOpenSnapshot);
    for (; !snap.EOF_(); snap.MoveNext())
        same(snap, "snapshot");
    snap.MoveFirst();
    EXPECT_EQ(snap.textUtf8(6), QByteArrayView(" città/à.pdf "));
    // A position equal to the count and a negative one are both refused, with the error that an
    // unknown field name gives.
    EXPECT_EQ(errorOf([&] { snap.textUtf8(snap.Fields().Count()); }), err::ItemNotFound);
    EXPECT_EQ(errorOf([&] { snap.textUtf8(-1); }), err::ItemNotFound);
    snap.MoveLast();
    // MoveLast stands on row B, so one more step leaves no current record. Position 0 is still a
    // valid field, and so the error is about the record and not about the field.
    snap.MoveNext();
    EXPECT_EQ(errorOf([&] { snap.textUtf8(0); }), err::NoCurrentRecord);

    Recordset dyn = d_.OpenRecordset(QStringLiteral("SELECT * FROM Tcounts ORDER BY tipo"),
                                     QVariantList(), dbOpenDynaset);
    same(dyn, "dynaset");
    // The dynaset still stands on its first row, A, whose anno was Null. The texts are compared
    // while the edit is open, when they must come from the edit's buffer, and again after Update,
    // when they must come from the changed row.
    dyn.Edit();
    dyn("path") = QStringLiteral("nuovo");
    dyn("anno") = 2025;
    same(dyn, "dynaset edit");
    EXPECT_EQ(dyn.textUtf8(6), QByteArrayView("nuovo"));
    dyn.Update();
    same(dyn, "dynaset changed");
    EXPECT_EQ(dyn.textUtf8(2), QByteArrayView("2025"));

    Recordset table = d_.OpenRecordset(QStringLiteral("Tcounts"));
    for (; !table.EOF_(); table.MoveNext())
        same(table, "table");
    table.MoveFirst();
    table.Edit();
    table("path") = QStringLiteral("altro");
    same(table, "table edit");
    table.CancelUpdate();
    table.Close();
    EXPECT_EQ(errorOf([&] { table.textUtf8(0); }), err::ObjectInvalid);
}

// Recordset::value reads a field without a Field: by name and by position it gives what the
// field gives, on a table and on a snapshot, during an edit, and the same errors.
TEST_P(Dao, ValueShortcutGivesWhatTheFieldGives)
{
    Recordset rs = d_.OpenRecordset(QStringLiteral("Tcounts"));
    rs.AddNew();
    rs("tipo") = "A";
    rs("anno") = 2024;
    rs("uupdate") = QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30));
    rs("flag") = true;
    // No row is current yet, since the table was empty; value() reads the record being added. A
    // field not yet assigned, such as path on the next line, reads there as Null.
    EXPECT_EQ(rs.value(QStringLiteral("anno")), QVariant(2024)); // the new record's buffer
    EXPECT_FALSE(rs.value(QStringLiteral("path")).isValid());
    rs.Update();
    // Compares the routes to a value, by position and by name, with the one through a Field. The
    // name is taken from the field at the same position, so a mismatch points to the lookup and
    // not to the test's data.
    const auto same = [](const Recordset &r) {
        for (int i = 0; i < r.Fields().Count(); ++i) {
            EXPECT_EQ(r.value(i), r(i).Value()) << i;
            EXPECT_EQ(r.value(r(i).Name()), r(i).Value()) << i;
        }
    };
    rs.setIndex(QStringLiteral("PrimaryKey"));
    rs.Seek(QStringLiteral("="), "A");
    ASSERT_FALSE(rs.NoMatch());
    same(rs);
    EXPECT_EQ(rs.value(QStringLiteral("flag")), QVariant(true));
    EXPECT_EQ(rs.value(QStringLiteral("UUPDATE")).toDateTime(),
              QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30)));
    rs.Edit();
    rs("anno") = 2025;
    EXPECT_EQ(rs.value(QStringLiteral("anno")), QVariant(2025)); // the edit's buffer
    rs.CancelUpdate();
    EXPECT_EQ(rs.value(QStringLiteral("anno")), QVariant(2024));
    Recordset snap =
        d_.OpenRecordset(QStringLiteral("SELECT * FROM Tcounts WHERE tipo = 'A'"), dbOpenSnapshot);
    same(snap);
    EXPECT_EQ(errorOf([&] { snap.value(QStringLiteral("nothere")); }), err::ItemNotFound);
    EXPECT_EQ(errorOf([&] { snap.value(snap.Fields().Count()); }), err::ItemNotFound);
    // The snapshot holds a single row, so one step passes its end. The errors then follow the
    // recordset's state: no current record while it is open, an invalid object once it is closed.
    snap.MoveNext();
    EXPECT_EQ(errorOf([&] { snap.value(0); }), err::NoCurrentRecord);
    snap.Close();
    EXPECT_EQ(errorOf([&] { snap.value(0); }), err::ObjectInvalid);
}

// Shows when each rule is applied. Width, range and conversion are checked as the value is
// assigned, a required field when the record is written. A refused assignment leaves the new
// record open, so the test can go on to assign a good value to the same field.
TEST_P(Dao, FieldRulesGiveTheEngineErrors)
{
    Recordset rs = d_.OpenRecordset(QStringLiteral("Tnomi"));
    EXPECT_EQ(errorOf([&] { rs("descrizione") = "x"; }), err::UpdateWithoutEdit);
    rs.AddNew();
    EXPECT_EQ(errorOf([&] { rs("tipo") = "FF"; }), err::FieldTooSmall);
    rs("tipo") = "F";
    rs("cdprop") = 1; // a number into a text field is its digits
    EXPECT_EQ(rs("cdprop").Value().toString(), QStringLiteral("1"));
    rs.Update();
    Recordset c = d_.OpenRecordset(QStringLiteral("Tcounts"));
    c.AddNew();
    // SHORT is a 16-bit number that ends at 32767, so 40000 does not fit and is refused rather
    // than wrapped round to a negative value.
    EXPECT_EQ(errorOf([&] { c("anno") = 40000; }), err::NumericOverflow);
    EXPECT_EQ(errorOf([&] { c("progressivo") = "abc"; }), err::ConversionError);
    // An empty text is no number: it becomes neither 0 nor Null. Callers that want Null in a
    // numeric field must not assign "" to it.
    EXPECT_EQ(errorOf([&] { c("progressivo") = ""; }), err::ConversionError);
    // The assignments above all failed and tipo was never set. The failed Update keeps the new
    // record open, which is why CancelUpdate follows; once that has run, another Update has
    // nothing to write and gives UpdateWithoutEdit.
    EXPECT_EQ(errorOf([&] { c.Update(); }), err::RequiredField); // tipo is required
    c.CancelUpdate();
    EXPECT_EQ(errorOf([&] { c.Update(); }), err::UpdateWithoutEdit);
    // The same rules hold for SQL.
    const QString ins =
        QStringLiteral("INSERT INTO Tnomi (cdprop, tipo, descrizione) VALUES (?, ?, ?)");
    // 41 characters go into a Text(40). The key ("2", "F") is still free, so the width is the one
    // rule this row breaks. The next statement has a text that fits and repeats the key ("1", "F")
    // written through the recordset.
    EXPECT_EQ(errorOf([&] {
                  d_.Execute(ins, {"2", "F", QString(41, 'x')}, dbFailOnError);
              }),
              err::FieldTooSmall);
    EXPECT_EQ(errorOf([&] {
                  d_.Execute(ins, {"1", "F", "Due"}, dbFailOnError);
              }),
              err::DuplicateKey);
    EXPECT_EQ(errorOf([&] {
                  d_.Execute(QStringLiteral("INSERT INTO Tcounts (tipo, anno) VALUES ('Z', 99999)"),
                             dbFailOnError);
              }),
              err::NumericOverflow);
    // The same kind of mistake has two numbers: text that is no number gives ConversionError when
    // assigned to a field, as above, and TypeMismatch when a statement writes it. Code that
    // handles the error must know which way the value went.
    EXPECT_EQ(errorOf([&] {
                  d_.Execute(
                      QStringLiteral("INSERT INTO Tcounts (tipo, progressivo) VALUES ('Z', 'x')"),
                      dbFailOnError);
              }),
              err::TypeMismatch);
    // Neither this statement nor the SELECT below asks for dbFailOnError, and both still throw.
    // Leaving the flag out excuses rows that break a rule, not a statement that cannot run at all.
    EXPECT_EQ(errorOf([&] { d_.Execute(QStringLiteral("DELETE FROM Nowhere")); }),
              err::NoSuchTable);
    EXPECT_EQ(errorOf([&] { d_.Execute(QStringLiteral("SELECT * FROM Tnomi")); }),
              err::CannotExecuteSelect);
    EXPECT_EQ(errorOf([&] { d_.Execute(ins, {"3"}, dbFailOnError); }), err::TooFewParameters);
    // The engine's error collection holds the last failure.
    ASSERT_EQ(DBEngine::Errors().Count(), 1);
    // Many calls have failed by now, yet the collection holds one error: each failure replaces the
    // one before and does not add to it. Code that wants the details of a failure must read them
    // before the next one.
    EXPECT_EQ(DBEngine::Errors()[0].Number(), err::TooFewParameters);
}

TEST_P(Dao, WithoutFailOnErrorRowsThatBreakAKeyAreSkipped)
{
    for (const char *row : {"('a', 'F', 'uno')", "('b', 'F', 'due')", "('c', 'F', 'tre')"})
        d_.Execute(QStringLiteral("INSERT INTO Tnomi (cdprop, tipo, descrizione) VALUES ") +
                       QLatin1String(row),
                   dbFailOnError);
    // The key ('a', 'F') is taken and the description 'altro' is free, so the row is dropped for
    // its key. Nothing is thrown; RecordsAffected is the caller's sign that the row did not go in.
    d_.Execute(QStringLiteral("INSERT INTO Tnomi (cdprop, tipo, descrizione) VALUES "
                              "('a', 'F', 'altro')"));
    EXPECT_EQ(d_.RecordsAffected(), 0);
    // The first row would take the second's description (a unique index): it stays as it was,
    // the others change.
    d_.Execute(QStringLiteral("UPDATE Tnomi SET descrizione = CASE cdprop WHEN 'a' THEN 'due' "
                              "ELSE descrizione || '!' END WHERE tipo = ?"),
               QVariantList{QStringLiteral("F")});
    // Row a would become 'due' while b still has that text, so a is skipped and stays 'uno',
    // although b moves on to 'due!' in the same statement. b and c change, which makes 2. The
    // skipped row is not tried again at the end.
    EXPECT_EQ(d_.RecordsAffected(), 2);
    Recordset rs = d_.OpenRecordset(QStringLiteral("SELECT descrizione FROM Tnomi ORDER BY cdprop"),
                                    QVariantList{});
    QStringList got;
    for (; !rs.EOF_(); rs.MoveNext())
        got << rs("descrizione").Value().toString();
    EXPECT_EQ(got,
              QStringList({QStringLiteral("uno"), QStringLiteral("due!"), QStringLiteral("tre!")}));
}

// A width such as Text(4) counts whole characters. The page sign takes two UTF-16 units and four
// UTF-8 bytes, so four of them are 8 units and 16 bytes and still fit, while a fifth is one
// character too many. Checking QString::size() or the byte length would refuse texts that are
// allowed.
TEST_P(Dao, TextWidthCountsCharactersNotUtf16Units)
{
    d_.Execute(QStringLiteral("CREATE TABLE Twidth (t Text(4))"), dbFailOnError);
    const QString page = QString::fromUtf8("\xF0\x9F\x93\x84"); // outside the basic plane
    ASSERT_EQ(page.size(), 2);
    const QList<QPair<QString, bool>> cases = {
        {page.repeated(4), true},
        {page.repeated(5), false},
        {QStringLiteral("ab") + page + QStringLiteral("c"), true},
        {QStringLiteral("ab") + page + QStringLiteral("cd"), false},
        {QStringLiteral("\u00e9").repeated(4), true}, // two bytes each in UTF-8
        {QStringLiteral("\u00e9").repeated(5), false},
    };
    Recordset rs = d_.OpenRecordset(QStringLiteral("Twidth"));
    for (const auto &[text, fits] : cases) {
        SCOPED_TRACE(text.toStdString());
        const int expected = fits ? 0 : err::FieldTooSmall;
        rs.AddNew();
        // Assignment and Update stand in one lambda, so the test does not depend on which of them
        // refuses the text. A refused one leaves the added record open, and CancelUpdate drops it
        // before the next round.
        EXPECT_EQ(errorOf([&] {
                      rs("t") = text;
                      rs.Update();
                  }),
                  expected);
        if (!fits)
            rs.CancelUpdate();
        EXPECT_EQ(errorOf([&] {
                      d_.Execute(QStringLiteral("INSERT INTO Twidth (t) VALUES (?)"), {text},
                                 dbFailOnError);
                  }),
                  expected);
    }
    Recordset stored = d_.OpenRecordset(
        QStringLiteral("SELECT count(*) AS n FROM Twidth WHERE t = ?"), {page.repeated(4)});
    // The text was stored twice, once through the recordset and once by the INSERT. Finding both
    // by a bound parameter also shows that characters outside the basic plane come back unchanged
    // from either way of writing.
    EXPECT_EQ(stored("n").Value().toInt(), 2);
}

TEST_P(Dao, WithoutFailOnErrorRowsBreakingARuleAreSkipped)
{
    d_.Execute(
        QStringLiteral("INSERT INTO Tnomi (cdprop, tipo, descrizione) VALUES ('1', 'F', 'Uno')"));
    // A duplicate, as the search engine's result tables rely on: skipped without an error.
    d_.Execute(
        QStringLiteral("INSERT INTO Tnomi (cdprop, tipo, descrizione) VALUES ('1', 'F', 'Altro')"));
    EXPECT_EQ(d_.RecordsAffected(), 0);
    // One statement brings a new row ('2') and a duplicate ('1'). The duplicate is left out and
    // the other is written, so the count is 1; the statement is not undone as a whole.
    d_.Execute(QStringLiteral("INSERT INTO Tnomi (cdprop, tipo, descrizione) "
                              "SELECT '2', 'F', 'Due' UNION ALL SELECT '1', 'F', 'Tre'"));
    EXPECT_EQ(d_.RecordsAffected(), 1);
    // The star after Delete is Jet's way of writing it, not standard SQL, and the layer has to
    // accept it along with a bound parameter.
    d_.Execute(QStringLiteral("Delete * From Tnomi where cdprop = ?"), {"2"});
    EXPECT_EQ(d_.RecordsAffected(), 1);
}

// Without fail-on-error a row that breaks a rule of any kind is left out of an INSERT and left as
// it was by an UPDATE, and the statement writes the other rows; with fail-on-error the statement
// fails with the rule's error.
TEST_P(Dao, WithoutFailOnErrorEachKindOfBreakSkipsItsRowAlone)
{
    // One column for each kind of rule: id for the key, w for the width, q for a required value, v
    // for the CHECK, n for the range of a SHORT. Each case breaks one of them and keeps the other
    // values legal, so the error can come from one rule alone.
    d_.Execute(QStringLiteral("CREATE TABLE Tregole (id LONG NOT NULL, w Text(3), q Text(3) NOT "
                              "NULL, v LONG, n SHORT, CONSTRAINT PrimaryKey PRIMARY KEY (id), "
                              "CONSTRAINT Positivo CHECK (v >= 0))"),
               dbFailOnError);
    // `bad` and `good` are pieces of SQL, not values, which is why texts carry their own quotes.
    // For the key, the bad value 1 repeats the id of the first row, while id + 100 moves row 3 to
    // the free id 103.
    const struct {
        const char *kind;
        int column; // of (id, w, q, v, n)
        const char *bad;
        const char *good; // for the UPDATE
        int error;
    } cases[] = {
        {"key", 0, "1", "id + 100", err::DuplicateKey},
        {"width", 1, "'abcd'", "'ok'", err::FieldTooSmall},
        {"required", 2, "NULL", "'ok'", err::RequiredField},
        {"validation", 3, "-1", "5", err::ValidationRule},
        {"range", 4, "40000", "5", err::NumericOverflow},
    };
    const QStringList names = {QStringLiteral("id"), QStringLiteral("w"), QStringLiteral("q"),
                               QStringLiteral("v"), QStringLiteral("n")};
    auto count = [&](const QString &where) {
        Recordset rs = d_.OpenRecordset(
            QStringLiteral("SELECT count(*) AS c FROM Tregole WHERE ") + where, QVariantList{});
        return rs("c").Value().toInt();
    };
    // Describes a row still as it was first written. The limit on id keeps out the rows inserted
    // later, and also row 3 once the key case has moved it to 103.
    const QString original = QStringLiteral("id <= 3 AND w = 'a' AND q = 'a' AND v = 1 AND n = 1");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        d_.Execute(QStringLiteral("DELETE FROM Tregole"), dbFailOnError);
        for (int id = 1; id <= 3; ++id)
            d_.Execute(QStringLiteral("INSERT INTO Tregole VALUES (%1, 'a', 'a', 1, 1)").arg(id),
                       dbFailOnError);
        // Builds the value list of one row and, when asked, puts the bad value in the column under
        // test. In the key case this replaces the id itself: row(5, true) carries id 1, not 5. So
        // id 5 must be missing afterwards in each case, whichever rule was broken.
        auto row = [&](int id, bool bad) {
            QStringList v = {QString::number(id), QStringLiteral("'x'"), QStringLiteral("'x'"),
                             QStringLiteral("1"), QStringLiteral("1")};
            if (bad)
                v[c.column] = QLatin1String(c.bad);
            return v.join(QStringLiteral(", "));
        };
        const QString insert = QStringLiteral("INSERT INTO Tregole (id, w, q, v, n) ");
        const QString one = insert + QStringLiteral("VALUES (") + row(7, true) + QLatin1Char(')');
        EXPECT_EQ(errorOf([&] { d_.Execute(one, dbFailOnError); }), c.error);
        d_.Execute(one);
        EXPECT_EQ(d_.RecordsAffected(), 0);
        // The bad row stands between two good ones. Ids 4 and 6 must both arrive, so writing has
        // to go on after the skipped row and must not lose what came before it.
        d_.Execute(insert + QStringLiteral("SELECT %1 UNION ALL SELECT %2 UNION ALL SELECT %3")
                                .arg(row(4, false), row(5, true), row(6, false)));
        EXPECT_EQ(d_.RecordsAffected(), 2);
        EXPECT_EQ(count(QStringLiteral("id IN (4, 6)")), 2);
        EXPECT_EQ(count(QStringLiteral("id IN (5, 7)")), 0);

        const QString update =
            QStringLiteral("UPDATE Tregole SET %1 = CASE WHEN id = 2 THEN %2 "
                           "ELSE %3 END WHERE id IN (2, 3)")
                .arg(names[c.column], QLatin1String(c.bad), QLatin1String(c.good));
        EXPECT_EQ(errorOf([&] { d_.Execute(update, dbFailOnError); }), c.error);
        // With fail-on-error the statement is undone whole. Row 3 was given a legal value, but all
        // three rows must still be as they were; a count of 2 would mean that part of the failed
        // UPDATE had stayed.
        EXPECT_EQ(count(original), 3);
        d_.Execute(update);
        EXPECT_EQ(d_.RecordsAffected(), 1);
        EXPECT_EQ(count(QStringLiteral("id = 2 AND ") + original), 1);
        EXPECT_EQ(count(original), 2);
        // Five rows remain: the three first ones, changed or not, and the inserted 4 and 6. A
        // skipped UPDATE leaves its row in place; it neither deletes nor replaces it.
        EXPECT_EQ(count(QStringLiteral("1 = 1")), 5);
    }
}

TEST_P(Dao, CatalogueTextComparesWithoutCaseAccentsIncluded)
{
    SERVER_NEEDS_DIALECT();
    EXPECT_EQ(compareText(u"CITTÀ", u"città"), 0);
    EXPECT_NE(compareText(u"città", u"citta"), 0);
    // The letters without accents are equal here, so the accent decides. In the next line the
    // letters decide before accents are looked at: "cote" is shorter than "coted" and comes first,
    // although ô alone would sort after o.
    EXPECT_LT(compareText(u"cote", u"côte"), 0);
    EXPECT_LT(compareText(u"côte", u"coted"), 0);
    EXPECT_LT(compareText(u"Abc", u"abd"), 0);
    const QString ins =
        QStringLiteral("INSERT INTO Tnomi (cdprop, tipo, descrizione) VALUES (?, 'F', ?)");
    d_.Execute(ins, {"1", QStringLiteral("Città")}, dbFailOnError);
    EXPECT_EQ(errorOf([&] {
                  d_.Execute(ins, {"2", QStringLiteral("CITTÀ")}, dbFailOnError);
              }),
              err::DuplicateKey);
    // The unique index on descrizione takes this row beside "Città", because the accent makes it
    // another text. The key differs too, so the index is what this insert puts to the test.
    d_.Execute(ins, {"3", QStringLiteral("Citta")}, dbFailOnError); // accents count
    Recordset rs = d_.OpenRecordset(QStringLiteral("Tnomi"));
    rs.setIndex(QStringLiteral("Index1"));
    rs.Seek(QStringLiteral("="), QStringLiteral("cITTà"));
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs("cdprop").Value().toString(), QStringLiteral("1"));
    // LIKE, UPPER and LOWER know accented letters.
    Recordset q =
        d_.OpenRecordset(QStringLiteral("SELECT count(*) AS n FROM Tnomi WHERE descrizione LIKE ?"),
                         {QStringLiteral("%À")});
    // The pattern asks for a text that ends in À in either case. "Città" matches and "Citta" does
    // not, which gives 1; a LIKE that ignored accents would give 2.
    EXPECT_EQ(q("n").Value().toInt(), 1);
    q = d_.OpenRecordset(
        QStringLiteral("SELECT upper(descrizione) AS u FROM Tnomi WHERE cdprop = '1'"));
    EXPECT_EQ(q("u").Value().toString(), QStringLiteral("CITTÀ"));
    // File names and paths compare exactly.
    d_.Execute(QStringLiteral("INSERT INTO Tcounts (tipo, path) VALUES ('P', '/Doc/A.txt')"));
    q = d_.OpenRecordset(
        QStringLiteral("SELECT count(*) AS n FROM Tcounts WHERE path = '/doc/a.txt'"));
    EXPECT_EQ(q("n").Value().toInt(), 0);
}

TEST_P(Dao, TableRecordsetEditsAddsAndDeletes)
{
    Recordset rs = d_.OpenRecordset(QStringLiteral("Tnomi"));
    // An empty recordset is at its beginning and its end at once. There is no record to edit then,
    // but AddNew works, as the loop below shows.
    EXPECT_TRUE(rs.EOF_() && rs.BOF());
    EXPECT_EQ(errorOf([&] { rs.Edit(); }), err::NoCurrentRecord);
    for (int i = 1; i <= 3; ++i) {
        rs.AddNew();
        rs("cdprop") = QString::number(i);
        rs("tipo") = "F";
        rs("descrizione") = QStringLiteral("Folder %1").arg(i);
        rs.Update();
    }
    EXPECT_EQ(rs.RecordCount(), 3);
    rs.setIndex(QStringLiteral("PrimaryKey"));
    // Seek takes one value for each field of the chosen index, in the index's order: cdprop first,
    // then tipo.
    rs.Seek(QStringLiteral("="), "2", "F");
    const QVariant mark = rs.Bookmark();
    rs.Edit();
    rs("descrizione") = "Changed";
    EXPECT_EQ(rs("descrizione").Value().toString(), QStringLiteral("Changed")); // the copy buffer
    rs.Update();
    EXPECT_EQ(rs.LastModified(), mark);
    // Moves away to row 1 first, so that setting the bookmark really has to bring row 2 back.
    rs.MoveFirst();
    rs.setBookmark(mark);
    EXPECT_EQ(rs("descrizione").Value().toString(), QStringLiteral("Changed"));
    rs.Edit();
    rs("descrizione") = "Dropped";
    rs.CancelUpdate();
    EXPECT_EQ(rs("descrizione").Value().toString(), QStringLiteral("Changed"));
    // After Delete the recordset still stands on the removed row, and reading it gives
    // RecordDeleted until a move. MoveNext goes on from that place in the index: of rows 1, 2 and
    // 3 with 2 gone, it lands on 3 and skips nothing.
    rs.Delete();
    EXPECT_EQ(errorOf([&] { rs("descrizione").Value(); }), err::RecordDeleted);
    rs.MoveNext();
    EXPECT_EQ(rs("cdprop").Value().toString(), QStringLiteral("3"));
    EXPECT_EQ(rs.RecordCount(), 2);
    // A read-only recordset refuses changes.
    Recordset ro = d_.OpenRecordset(QStringLiteral("Tnomi"), dbOpenTable, dbReadOnly);
    EXPECT_EQ(errorOf([&] { ro.AddNew(); }), err::ReadOnly);
}

TEST_P(Dao, DynasetsEditTheirTableAndSnapshotsDoNot)
{
    d_.Execute(QStringLiteral("INSERT INTO Tnomi VALUES ('1', 'F', 'Uno', NULL)"));
    d_.Execute(QStringLiteral("INSERT INTO Tnomi VALUES ('2', 'F', 'Due', NULL)"));
    // The query names the table by an alias and leaves out tipo, and it can still be edited, being
    // on one table. The descending order puts row 2 first, which decides what the edit and the
    // delete below act on.
    Recordset rs = d_.OpenRecordset(
        QStringLiteral(
            "SELECT n.descrizione, n.cdprop FROM Tnomi n WHERE tipo = ? ORDER BY cdprop DESC"),
        {"F"});
    ASSERT_TRUE(rs.Updatable());
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs("cdprop").Value().toString(), QStringLiteral("2"));
    rs.Edit();
    rs("descrizione") = "Due bis";
    rs.Update();
    rs.AddNew();
    rs("descrizione") = "Tre";
    rs("cdprop") = "3";
    EXPECT_EQ(errorOf([&] { rs.Update(); }), err::RequiredField); // tipo is not in the query
    rs.CancelUpdate();
    // AddNew followed by CancelUpdate has not moved the recordset from row 2. This step therefore
    // reaches row 1, and Delete removes that one; "Due bis" is what the check below finds left.
    rs.MoveNext();
    rs.Delete();
    Recordset check = d_.OpenRecordset(QStringLiteral("SELECT descrizione FROM Tnomi"),
                                       QVariantList(), dbOpenSnapshot);
    EXPECT_FALSE(check.Updatable());
    EXPECT_EQ(check.RecordCount(), 1);
    EXPECT_EQ(check("descrizione").Value().toString(), QStringLiteral("Due bis"));
    EXPECT_EQ(errorOf([&] { check.Edit(); }), err::ReadOnly);
    EXPECT_EQ(errorOf([&] { check.Seek(QStringLiteral("="), 1); }), err::NotSupported);
    // A query over several tables or with aggregates is read-only.
    Recordset agg = d_.OpenRecordset(QStringLiteral("SELECT count(*) AS n FROM Tnomi"));
    EXPECT_FALSE(agg.Updatable());
}

// A query's rows are kept as SQLite gave them and made into values field by field: every type
// comes out as a table-type recordset gives it, each row shows its own values however the walk
// goes, and a row written through the dynaset shows what was written.
TEST_P(Dao, QueryRowsGiveEachRowsOwnValuesOfEveryType)
{
    SERVER_NEEDS_DIALECT();
    d_.Execute(QStringLiteral("INSERT INTO Tcounts (tipo, progressivo, anno, uupdate, flag, blob, "
                              "path) VALUES ('A', 7, 2024, ?, True, ?, 'uno')"),
               {QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30)), QByteArray("\x00\x01\x02", 3)},
               dbFailOnError);
    // Row B has an empty blob beside a Null path, and row C an empty path beside a blob that was
    // never set. Between them the rows hold both sides of the difference between empty and Null.
    d_.Execute(QStringLiteral("INSERT INTO Tcounts (tipo, progressivo, blob, path) "
                              "VALUES ('B', 5, ?, NULL)"),
               {QByteArray("")}, dbFailOnError);
    d_.Execute(QStringLiteral("INSERT INTO Tcounts (tipo, path) VALUES ('C', '')"), dbFailOnError);
    Recordset table = d_.OpenRecordset(QStringLiteral("Tcounts"));
    table.setIndex(QStringLiteral("PrimaryKey"));
    Recordset rs = d_.OpenRecordset(QStringLiteral("SELECT * FROM Tcounts ORDER BY tipo"));
    const QStringList names = {"tipo", "progressivo", "anno", "uupdate", "flag", "blob", "path"};
    for (const char *tipo : {"A", "B", "C"}) {
        table.Seek(QStringLiteral("="), tipo);
        ASSERT_FALSE(table.NoMatch());
        for (const QString &n : names) {
            const QVariant fromTable = table(n).Value(), fromQuery = rs(n).Value();
            // The types are compared as well as the values, because QVariant finds numbers of
            // different types equal when their values match. Without this line an int from one
            // side and a longer integer from the other would pass.
            EXPECT_EQ(fromQuery.metaType(), fromTable.metaType()) << tipo << " " << qPrintable(n);
            EXPECT_EQ(fromQuery, fromTable) << tipo << " " << qPrintable(n);
        }
        rs.MoveNext();
    }
    EXPECT_TRUE(rs.EOF_());
    // Back and forth: a field read on one row is not shown on another.
    rs.MoveFirst();
    EXPECT_EQ(rs("path").Value().toString(), QStringLiteral("uno"));
    rs.MoveNext();
    // The path of row B is Null. If the value made for the row before were kept after the move,
    // "uno" would show here instead.
    EXPECT_FALSE(rs("path").Value().isValid());
    rs.MovePrevious();
    EXPECT_EQ(rs("path").Value().toString(), QStringLiteral("uno"));
    // The middle row written; the rows around it still read as they were.
    rs.MoveNext();
    rs.Edit();
    rs("path") = "due";
    rs.Update();
    EXPECT_EQ(rs("path").Value().toString(), QStringLiteral("due"));
    EXPECT_EQ(rs("progressivo").Value(), QVariant(5));
    rs.MoveNext();
    EXPECT_EQ(rs("path").Value().toString(), QString());
    EXPECT_TRUE(rs("path").Value().isValid());
    rs.MovePrevious();
    EXPECT_EQ(rs("path").Value().toString(), QStringLiteral("due"));
    // Until now the new text could have come from the rows kept in memory. Requery runs the query
    // again and starts at the first row, so one step forward reads row B as it is stored.
    rs.Requery();
    rs.MoveNext();
    EXPECT_EQ(rs("path").Value().toString(), QStringLiteral("due"));
    EXPECT_EQ(rs("blob").Value().toByteArray(), QByteArray(""));
    EXPECT_TRUE(rs("blob").Value().isValid());
}

// A recordset keeps the names it was asked for and looks first where the order of the last
// reads points: names read in any order, more of them than it keeps, each give their own field,
// on a table and on a query, and a name it never had is still refused.
TEST_P(Dao, FieldsReadByNameInAnyOrderGiveTheirOwnValues)
{
    constexpr int kColumns = 20;
    QStringList names, declared, values;
    for (int i = 0; i < kColumns; ++i) {
        names << QStringLiteral("c%1").arg(i);
        declared << names.last() + QStringLiteral(" LONG");
        values << QString::number(100 + i);
    }
    d_.Execute(QStringLiteral("CREATE TABLE Tmolte (%1)").arg(declared.join(QLatin1Char(','))),
               dbFailOnError);
    d_.Execute(QStringLiteral("INSERT INTO Tmolte (%1) VALUES (%2)")
                   .arg(names.join(QLatin1Char(',')), values.join(QLatin1Char(','))),
               dbFailOnError);
    QList<int> forward, backward, bySeven, pairs;
    for (int i = 0; i < kColumns; ++i) {
        forward << i;
        backward << kColumns - 1 - i;
        // 7 and 20 have no common factor, so the steps 0, 7, 14, 1, 8 and so on visit each of the
        // 20 columns once, with no two neighbours read in a row.
        bySeven << (i * 7) % kColumns;
        // Gives 0, 0, 2, 0, 4, 0 and so on: the reads keep coming back to the first column, so a
        // guess based on the column read last is wrong nearly each time. A wrong guess may cost
        // time, but must not give another field's value.
        pairs << (i % 2 ? 0 : i);
    }
    for (Recordset rs :
         {d_.OpenRecordset(QStringLiteral("Tmolte")),
          d_.OpenRecordset(QStringLiteral("SELECT * FROM Tmolte"), db::dbOpenSnapshot)}) {
        // The first round meets names the recordset has not seen, and the later ones meet names it
        // may have kept. Each column holds 100 plus its number, so a read that lands on a wrong
        // field shows in the value itself.
        for (int round = 0; round < 3; ++round)
            for (const QList<int> &order : {forward, backward, bySeven, pairs, forward})
                for (int i : order) {
                    ASSERT_EQ(rs(names[i]).Value(), QVariant(100 + i)) << qPrintable(names[i]);
                    // The same name made anew (another text) finds the same field.
                    ASSERT_EQ(rs(QStringLiteral("C") + QString::number(i)).Value(),
                              QVariant(100 + i));
                }
        EXPECT_EQ(errorOf([&] { rs(QStringLiteral("c%1").arg(kColumns)).Value(); }),
                  err::ItemNotFound);
        // The refused name must not disturb what the recordset has learned: a known name still
        // gives its own value afterwards.
        EXPECT_EQ(rs(names[3]).Value(), QVariant(103));
    }
}

// Two states give two errors. A Database never opened gives ObjectNotSet, one that was closed
// gives ObjectInvalid. Closing the database also ends the recordsets opened from it, so rs fails
// although nobody closed it.
TEST_P(Dao, UnsetAndClosedObjects)
{
    Database none;
    EXPECT_EQ(errorOf([&] { none.Close(); }), err::ObjectNotSet);
    Recordset rs = d_.OpenRecordset(QStringLiteral("Tnomi"));
    d_.Close();
    EXPECT_EQ(errorOf([&] { rs.MoveFirst(); }), err::ObjectInvalid);
    EXPECT_EQ(errorOf([&] { d_.Execute(QStringLiteral("DELETE FROM Tnomi")); }),
              err::ObjectInvalid);
}

TEST_P(Dao, JetDataDefinitionWithIndexesNamedPerTable)
{
    // The upgrade's statements, as the program runs them.
    const QStringList ddl = {
        QStringLiteral("CREATE TABLE TLink (cdpadre LONG NOT NULL, cdfiglio LONG NOT NULL) "),
        QStringLiteral("CREATE INDEX PrimaryKey ON TLink (cdpadre,cdfiglio) WITH PRIMARY "),
        QStringLiteral("CREATE INDEX Index1 ON TLink (cdfiglio) "),
        QStringLiteral(
            "CREATE TABLE Tfulltext (codfulltext LONG NOT NULL, coddocumento LONG NOT NULL, "
            "uusize LONG NOT NULL,uupdate DATE NOT NULL)"),
        QStringLiteral("CREATE INDEX PrimaryKey  ON TFullText (coddocumento)  WITH PRIMARY"),
        QStringLiteral("CREATE UNIQUE INDEX Index1 ON TFullText (codfulltext) "),
        QStringLiteral(
            "create table appodoc (coddocumento long CONSTRAINT Primarykey PRIMARY KEY)"),
    };
    // The names PrimaryKey and Index1 each come up for more than one table, so an index name has
    // to be unique within its table and not in the whole file. The statements also write TFullText
    // for a table made as Tfulltext, which must be taken as the same name.
    for (const QString &s : ddl)
        d_.Execute(s);
    EXPECT_EQ(errorOf([&] { d_.Execute(ddl[0]); }), err::TableExists);
    EXPECT_EQ(errorOf([&] { d_.Execute(ddl[1]); }), err::IndexExists);
    TableDefCollection defs = d_.TableDefs();
    ASSERT_TRUE(defs.Exists(QStringLiteral("tlink")));
    EXPECT_FALSE(defs.Exists(QStringLiteral("vm_links")));
    TableDef link = defs(QStringLiteral("TLink"));
    ASSERT_EQ(link.Indexes().size(), 2);
    EXPECT_TRUE(link.HasIndex(QStringLiteral("primarykey")));
    EXPECT_TRUE(defs(QStringLiteral("appodoc")).HasIndex(QStringLiteral("PrimaryKey")));
    for (const IndexDef &ix : link.Indexes()) {
        if (ix.Name == QLatin1String("PrimaryKey")) {
            EXPECT_EQ(ix.Fields,
                      (QStringList{QStringLiteral("cdpadre"), QStringLiteral("cdfiglio")}));
        }
    }
    d_.Execute(QStringLiteral("INSERT INTO TLink VALUES (1, 2)"), dbFailOnError);
    EXPECT_EQ(errorOf([&] {
                  d_.Execute(QStringLiteral("INSERT INTO TLink VALUES (1, 2)"), dbFailOnError);
              }),
              err::DuplicateKey);
    EXPECT_EQ(errorOf([&] {
                  d_.Execute(QStringLiteral("INSERT INTO TLink VALUES (1, NULL)"), dbFailOnError);
              }),
              err::RequiredField);
    d_.Execute(QStringLiteral("DROP INDEX Index1 ON TLink"));
    EXPECT_FALSE(d_.TableDefs()(QStringLiteral("TLink")).HasIndex(QStringLiteral("Index1")));
    // A column added later has its width checked like one declared with the table: 'troppo lungo'
    // has 12 characters and the column takes 5.
    d_.Execute(QStringLiteral("ALTER TABLE TLink ADD COLUMN nota Text(5)"));
    EXPECT_EQ(errorOf([&] {
                  d_.Execute(QStringLiteral("UPDATE TLink SET nota = 'troppo lungo'"),
                             dbFailOnError);
              }),
              err::FieldTooSmall);
    d_.Execute(QStringLiteral("SELECT cdpadre INTO Copia FROM TLink"));
    EXPECT_TRUE(d_.TableDefs().Exists(QStringLiteral("Copia")));
    d_.Execute(QStringLiteral("DROP TABLE Copia"));
    EXPECT_EQ(errorOf([&] { d_.Execute(QStringLiteral("Drop table appodoc2")); }),
              err::NoSuchTable);
    EXPECT_EQ(errorOf([&] { d_.Execute(QStringLiteral("CREATE TABLE x (a WHATEVER)")); }),
              err::FieldDefinition);
    // A text holding two statements is refused with an error, so a caller must send them one at a
    // time.
    EXPECT_EQ(errorOf([&] { d_.Execute(QStringLiteral("DELETE FROM TLink; DELETE FROM TLink")); }),
              err::ExtraCharacters);
}

// A renamed table or column keeps its rows, its rules and its indexes, and reads under the new name
// as given; a rename undone with its transaction leaves the names as they were.
TEST_P(Dao, RenamedTablesAndColumnsReadUnderTheirNewNames)
{
    d_.Execute(QStringLiteral("CREATE TABLE Tvecchia (Codice LONG NOT NULL, Nome Text(10), "
                              "CONSTRAINT PrimaryKey PRIMARY KEY (Codice))"),
               dbFailOnError);
    d_.Execute(QStringLiteral("CREATE INDEX PerNome ON Tvecchia (Nome)"), dbFailOnError);
    d_.Execute(QStringLiteral("INSERT INTO Tvecchia VALUES (1, 'uno')"), dbFailOnError);
    d_.Execute(QStringLiteral("ALTER TABLE Tvecchia RENAME TO TNuova"), dbFailOnError);
    d_.Execute(QStringLiteral("ALTER TABLE tnuova RENAME COLUMN nome TO Descrizione"),
               dbFailOnError);
    // Checks the renamed table by its new names and keeps nothing between calls. It is used on
    // this connection, on another program's, and once more after the rollback, where the names of
    // the undone rename must be gone.
    auto expectNew = [&](Database &d) {
        EXPECT_FALSE(d.TableDefs().Exists(QStringLiteral("Tvecchia")));
        const TableDef t = d.TableDefs()(QStringLiteral("tnuova"));
        EXPECT_EQ(t.Name(), QStringLiteral("TNuova"));
        ASSERT_EQ(t.Fields().Count(), 2);
        EXPECT_EQ(t.Fields()[1].Name(), QStringLiteral("Descrizione"));
        EXPECT_EQ(t.Fields()[1].Size(), 10);
        EXPECT_TRUE(t.Fields()[0].Required());
        EXPECT_TRUE(t.HasIndex(QStringLiteral("PrimaryKey")));
        EXPECT_TRUE(t.HasIndex(QStringLiteral("PerNome")));
    };
    expectNew(d_);
    {
        // Another program reads the new names too.
        Workspace other = DBEngine::CreateWorkspace();
        Database o = other.OpenDatabase(file_);
        expectNew(o);
        other.Close();
    }
    Recordset rs = d_.OpenRecordset(QStringLiteral("TNuova"));
    rs.setIndex(QStringLiteral("PerNome"));
    rs.Seek(QStringLiteral("="), QStringLiteral("UNO"));
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs("Codice").Value().toInt(), 1);
    EXPECT_EQ(rs("descrizione").Name(), QStringLiteral("Descrizione"));
    rs.Close();
    EXPECT_EQ(errorOf([&] {
                  d_.Execute(QStringLiteral("INSERT INTO TNuova VALUES (1, 'due')"), dbFailOnError);
              }),
              err::DuplicateKey);
    EXPECT_EQ(errorOf([&] {
                  d_.Execute(QStringLiteral("INSERT INTO TNuova (Codice, Descrizione) VALUES (2, "
                                            "'12345678901')"),
                             dbFailOnError);
              }),
              err::FieldTooSmall);

    // d_ was opened in the default workspace, so this transaction covers its statements. The
    // definition read inside it already shows the new names, and after Rollback it must be read
    // afresh: a definition kept from before would still say TAltra and Numero.
    Workspace ws = DBEngine::Workspaces(0);
    ws.BeginTrans();
    d_.Execute(QStringLiteral("ALTER TABLE TNuova RENAME TO TAltra"), dbFailOnError);
    d_.Execute(QStringLiteral("ALTER TABLE TAltra RENAME COLUMN Codice TO Numero"), dbFailOnError);
    EXPECT_EQ(d_.TableDefs()(QStringLiteral("taltra")).Fields()[0].Name(),
              QStringLiteral("Numero"));
    ws.Rollback();
    expectNew(d_);
    // Checked apart because expectNew does not look at the name of the first field, which is the
    // one renamed in the undone transaction.
    EXPECT_EQ(d_.TableDefs()(QStringLiteral("TNuova")).Fields()[0].Name(),
              QStringLiteral("Codice"));
}

// Names as long as the layer takes them (64 characters, accented letters among them, more bytes
// than that in UTF-8) work as declared: tables, fields, indexes and a query's own names, two long
// names alike but for their last character kept apart.
TEST_P(Dao, LongNamesWorkAsDeclared)
{
    // Fills the stem with underscores to 63 characters and adds the last one, so two names from
    // one stem differ in character 64 alone. PostgreSQL by default cuts a name to 63 bytes; names
    // cut that way would fall together here. A stem longer than 63 characters would not be
    // shortened and would break the length check below.
    auto named = [](const char *stem, char last) {
        return QString::fromUtf8(stem).leftJustified(63, QLatin1Char('_')) + QLatin1Char(last);
    };
    const QString tableA = named("Documenti_già_archiviati_nelle_unità_più_recenti", 'A');
    const QString tableB = named("Documenti_già_archiviati_nelle_unità_più_recenti", 'B');
    const QString code = named("Codice_più", '1');
    const QString code2 = named("Codice_più", '2');
    const QString city = named("CITTÀ_del_documento", 'Z');
    const QString index = named("Per_città_del_documento_più", 'X');
    const QString alias = named("Alias_più", 'Q');
    ASSERT_EQ(tableA.size(), 64);
    ASSERT_GT(tableA.toUtf8().size(), 64);
    d_.Execute(QStringLiteral("CREATE TABLE %1 (%2 LONG NOT NULL, %3 LONG, %4 Text(10), "
                              "CONSTRAINT PrimaryKey PRIMARY KEY (%2))")
                   .arg(tableA, code, code2, city),
               dbFailOnError);
    d_.Execute(QStringLiteral("CREATE TABLE %1 (%2 LONG)").arg(tableB, code), dbFailOnError);
    d_.Execute(QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(index, tableA, city),
               dbFailOnError);
    d_.Execute(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (1, 10, 'Città')")
                   .arg(tableA, code, code2, city),
               dbFailOnError);
    d_.Execute(QStringLiteral("INSERT INTO [%1] VALUES (2)").arg(tableB), dbFailOnError);
    EXPECT_EQ(errorOf([&] {
                  d_.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (1)").arg(tableA, code),
                             dbFailOnError);
              }),
              err::DuplicateKey);

    // Upper-casing changes the accented letters too, as in già and GIÀ, so the lookup has to
    // ignore case for them as well. The name that comes back is the one declared.
    EXPECT_EQ(d_.TableDefs()(tableA.toUpper()).Name(), tableA);
    EXPECT_EQ(d_.TableDefs()(tableB).RecordCount(), 1);
    const TableDef a = d_.TableDefs()(tableA);
    ASSERT_EQ(a.Fields().Count(), 3);
    EXPECT_EQ(a.Fields()[0].Name(), code);
    EXPECT_EQ(a.Fields()[1].Name(), code2);
    EXPECT_EQ(a.Fields()[2].Name(), city);
    EXPECT_EQ(a.Fields()[2].Size(), 10);
    EXPECT_TRUE(a.HasIndex(index));
    EXPECT_TRUE(a.HasIndex(QStringLiteral("PrimaryKey")));

    Recordset rs = d_.OpenRecordset(tableA);
    rs.setIndex(index);
    rs.Seek(QStringLiteral("="), QStringLiteral("CITTÀ"));
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs(code2).Value().toInt(), 10);
    rs.Edit();
    rs(code2) = 11;
    rs.Update();
    rs.Close();
    // Field names come from the query: a name in brackets is given without them, and the aliased
    // column goes by its alias. The value 11 is what the table recordset wrote over 10, and the
    // dynaset then makes it 12, which the last read of this test expects.
    Recordset q = d_.OpenRecordset(QStringLiteral("SELECT [%1], %2 AS %3 FROM %4 WHERE %5 = ?")
                                       .arg(code2, city, alias, tableA, code),
                                   QVariantList{1}, dbOpenDynaset);
    ASSERT_EQ(q.Fields().Count(), 2);
    EXPECT_EQ(q.Fields()[0].Name(), code2);
    EXPECT_EQ(q.Fields()[1].Name(), alias);
    EXPECT_EQ(q(code2).Value().toInt(), 11);
    q.Edit();
    q(code2) = 12;
    q.Update();
    q.Close();

    d_.Execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 Text(5)").arg(tableB, city),
               dbFailOnError);
    d_.Execute(QStringLiteral("UPDATE %1 SET %2 = 'uno'").arg(tableB, city), dbFailOnError);
    EXPECT_EQ(d_.TableDefs()(tableB).Fields()[1].Name(), city);
    d_.Execute(QStringLiteral("DROP INDEX %1 ON %2").arg(index, tableA), dbFailOnError);
    EXPECT_FALSE(d_.TableDefs()(tableA).HasIndex(index));
    d_.Execute(QStringLiteral("DROP TABLE %1").arg(tableB), dbFailOnError);
    EXPECT_FALSE(d_.TableDefs().Exists(tableB));
    Recordset left = d_.OpenRecordset(QStringLiteral("SELECT %1 FROM %2").arg(code2, tableA),
                                      QVariantList{}, dbOpenSnapshot);
    EXPECT_EQ(left(0).Value().toInt(), 12);
}

TEST_P(Dao, LinkedTablesReachOtherFilesByPlainNames)
{
    const QString service = makeDatabase(
        QStringLiteral("Service.mdb"), {QStringLiteral("CREATE TABLE EXPORT (coddocumento LONG)")});
    const QString work = makeDatabase(QStringLiteral("APPO.MDB"), {});
    Database w = DBEngine::OpenDatabase(work);
    TableDef t = w.CreateTableDef(QStringLiteral("EXPORT"));
    // The link gives the file's name in another case than the one it was made with, and must still
    // reach it.
    t.setConnect(QStringLiteral(";Database=") + path(QStringLiteral("service.MDB"))); // any case
    t.setSourceTableName(QStringLiteral("EXPORT"));
    w.TableDefs().Append(t);
    TableDef n = w.CreateTableDef(QStringLiteral("Tnomi"), QStringLiteral(";Database=") + file_,
                                  QStringLiteral("tnomi"));
    w.TableDefs().Append(n);
    // Two ways a link can fail: here the file does not exist, in the next check the file is there
    // but has no such table. The errors differ, and neither attempt may leave a link behind, which
    // the count of 3 further down confirms.
    EXPECT_EQ(errorOf([&] {
                  w.TableDefs().Append(w.CreateTableDef(QStringLiteral("Immagini"),
                                                        QStringLiteral(";Database=") +
                                                            path(QStringLiteral("thumb32.mdb")),
                                                        QStringLiteral("Immagini")));
              }),
              err::FileNotFound);
    EXPECT_EQ(errorOf([&] {
                  w.TableDefs().Append(w.CreateTableDef(QStringLiteral("Nothing"),
                                                        QStringLiteral(";Database=") + file_,
                                                        QStringLiteral("Nothing")));
              }),
              err::ObjectNotFound);
    w.Execute(QStringLiteral(
        "CREATE TABLE Temp1 (coddocumento LONG CONSTRAINT Primarykey PRIMARY KEY, Hits LONG)"));
    w.Execute(QStringLiteral("INSERT INTO EXPORT VALUES (7)"));
    d_.Execute(QStringLiteral("INSERT INTO Tnomi VALUES ('7', 'F', 'Sette', NULL)"));
    // One statement reads two linked files and writes a table of the work file. EXPORT holds 7 and
    // Tnomi has a row with cdprop '7', so one row is copied. Both source rows were written just
    // before, one through the link and one through the file's own connection.
    w.Execute(
        QStringLiteral("INSERT INTO Temp1 (coddocumento) SELECT CAST(cdprop AS INTEGER) FROM Tnomi "
                       "WHERE CAST(cdprop AS INTEGER) IN (SELECT coddocumento FROM EXPORT)"));
    EXPECT_EQ(w.RecordsAffected(), 1);
    Recordset viaLink = w.OpenRecordset(QStringLiteral("TNOMI"));
    EXPECT_EQ(viaLink.Type(), dbOpenTable);
    EXPECT_EQ(viaLink("descrizione").Value().toString(), QStringLiteral("Sette"));
    TableDefCollection defs = w.TableDefs();
    // The two links, EXPORT and Tnomi, count along with the file's own table Temp1.
    EXPECT_EQ(defs.Count(), 3);
    EXPECT_TRUE(defs(QStringLiteral("export")).IsLinked());
    EXPECT_EQ(defs(QStringLiteral("export")).SourceTableName(), QStringLiteral("EXPORT"));
    viaLink.Close();
    w.Close();
    // Links are kept in the file and come back when it is opened again.
    Database again = DBEngine::OpenDatabase(work);
    EXPECT_EQ(again.TableDefs().Count(), 3);
    Recordset e = again.OpenRecordset(QStringLiteral("SELECT coddocumento FROM EXPORT"));
    EXPECT_EQ(e("coddocumento").Value().toInt(), 7);
    again.TableDefs().Delete(QStringLiteral("EXPORT"));
    EXPECT_FALSE(again.TableDefs().Exists(QStringLiteral("EXPORT")));
    Q_UNUSED(service);
}

// A link is its source itself to statements, dynasets and table-type recordsets: its rows, its
// keys, its row versions and its row locks; dropping the link leaves the source as it was.
TEST_P(Dao, ALinkWritesItsSourceUnderTheSourcesChecksAndLocks)
{
    const QString thumbs = makeDatabase(
        QStringLiteral("thumb32.mdb"),
        {QStringLiteral("CREATE TABLE Immagini (cd LONG CONSTRAINT PrimaryKey PRIMARY KEY, "
                        "Nota Text(10))"),
         QStringLiteral("INSERT INTO Immagini (cd, Nota) VALUES (1, 'uno')")});
    const QString work = makeDatabase(QStringLiteral("APPO.MDB"), {});
    Database w = DBEngine::OpenDatabase(work);
    w.TableDefs().Append(w.CreateTableDef(QStringLiteral("Immagini"),
                                          QStringLiteral(";Database=") + thumbs,
                                          QStringLiteral("immagini")));
    const TableDef def = w.TableDefs()(QStringLiteral("IMMAGINI"));
    EXPECT_TRUE(def.IsLinked());
    EXPECT_EQ(def.SourceTableName(), QStringLiteral("immagini"));
    ASSERT_EQ(def.Fields().Count(), 2);
    EXPECT_EQ(def.Fields()[1].Name(), QStringLiteral("Nota"));
    EXPECT_TRUE(def.HasIndex(QStringLiteral("PrimaryKey")));
    EXPECT_EQ(errorOf([&] {
                  w.TableDefs().Append(w.CreateTableDef(QStringLiteral("IMMAGINI"),
                                                        QStringLiteral(";Database=") + thumbs,
                                                        QStringLiteral("Immagini")));
              }),
              err::TableExists);

    // Statements naming the link.
    w.Execute(QStringLiteral("INSERT INTO Immagini (cd, Nota) VALUES (2, 'due')"), dbFailOnError);
    w.Execute(QStringLiteral("INSERT INTO Immagini VALUES (3, 'tre')"), dbFailOnError);
    w.Execute(QStringLiteral("UPDATE Immagini SET Nota = 'Due' WHERE cd = 2"), dbFailOnError);
    EXPECT_EQ(w.RecordsAffected(), 1);
    EXPECT_EQ(errorOf([&] {
                  w.Execute(QStringLiteral("INSERT INTO Immagini (cd) VALUES (1)"), dbFailOnError);
              }),
              err::DuplicateKey);
    w.Execute(QStringLiteral("DELETE FROM Immagini WHERE cd = 3"), dbFailOnError);

    // Reads the source file directly in a workspace of its own. What notaOf returns is therefore
    // what the source really holds, not what the linking side believes it wrote.
    Workspace other = DBEngine::CreateWorkspace();
    Database src = other.OpenDatabase(thumbs);
    auto notaOf = [&](int cd) {
        Recordset r = src.OpenRecordset(QStringLiteral("SELECT Nota FROM Immagini WHERE cd = ?"),
                                        QVariantList{cd}, dbOpenSnapshot);
        return r.EOF_() ? QStringLiteral("<none>") : r(0).Value().toString();
    };
    EXPECT_EQ(notaOf(2), QStringLiteral("Due"));
    EXPECT_EQ(notaOf(3), QStringLiteral("<none>"));

    // A dynaset on the link writes the source, and checks the row's version.
    Recordset dyn =
        w.OpenRecordset(QStringLiteral("SELECT * FROM Immagini ORDER BY cd"), dbOpenDynaset);
    ASSERT_EQ(dyn.Fields().Count(), 2);
    EXPECT_EQ(dyn.Fields()[1].Name(), QStringLiteral("Nota"));
    dyn.Edit();
    dyn("Nota") = "Uno";
    dyn.Update();
    EXPECT_EQ(notaOf(1), QStringLiteral("Uno"));
    dyn.Edit();
    dyn("Nota") = "mio";
    // The other side changes the row while the edit is open. This edit took no lock, so the write
    // succeeds, and the clash comes out at Update as DataChanged. The text 'mio' is not written,
    // and after CancelUpdate the row keeps 'suo'.
    src.Execute(QStringLiteral("UPDATE Immagini SET Nota = 'suo' WHERE cd = 1"), dbFailOnError);
    EXPECT_EQ(errorOf([&] { dyn.Update(); }), err::DataChanged);
    dyn.CancelUpdate();
    EXPECT_EQ(notaOf(1), QStringLiteral("suo"));
    dyn.Close();

    // A pessimistic edit through the link locks the source's row.
    Recordset tab = w.OpenRecordset(QStringLiteral("Immagini"), dbOpenTable, 0, dbPessimistic);
    EXPECT_EQ(tab.Type(), dbOpenTable);
    tab.setIndex(QStringLiteral("PrimaryKey"));
    tab.Seek(QStringLiteral("="), 2);
    ASSERT_FALSE(tab.NoMatch());
    // With dbPessimistic the row is locked from Edit on, so here the other side's UPDATE is
    // refused at once. In the dynaset above the other write went through and Update failed
    // instead. The lock must be gone after Update for others to write the row again.
    tab.Edit();
    EXPECT_EQ(errorOf([&] {
                  src.Execute(QStringLiteral("UPDATE Immagini SET Nota = 'x' WHERE cd = 2"),
                              dbFailOnError);
              }),
              err::Locked);
    tab("Nota") = "DUE";
    tab.Update();
    tab.Close();
    EXPECT_EQ(notaOf(2), QStringLiteral("DUE"));

    // Another work database of the workspace with a link of the same name, closed again,
    // leaves this one's link working.
    {
        // Both work databases use the link name Immagini in the same workspace. Closing the second
        // must take down its own link and no more; the UPDATE after this block fails if the first
        // one's link went with it.
        Database w2 = DBEngine::OpenDatabase(makeDatabase(QStringLiteral("APPO2.MDB"), {}));
        w2.TableDefs().Append(w2.CreateTableDef(QStringLiteral("Immagini"),
                                                QStringLiteral(";Database=") + thumbs,
                                                QStringLiteral("Immagini")));
        w2.Close();
    }
    w.Execute(QStringLiteral("UPDATE Immagini SET Nota = 'Dué' WHERE cd = 2"), dbFailOnError);
    EXPECT_EQ(notaOf(2), QStringLiteral("Dué"));

    // Dropping the link leaves the source and its rows.
    w.Execute(QStringLiteral("DROP TABLE Immagini"));
    EXPECT_FALSE(w.TableDefs().Exists(QStringLiteral("Immagini")));
    // Rows 1 and 2 are left, row 3 having been deleted through the link. DROP TABLE on a link
    // removes the link's entry; a drop passed on to the source would have lost the table.
    EXPECT_EQ(src.TableDefs()(QStringLiteral("Immagini")).RecordCount(), 2);
    EXPECT_EQ(errorOf([&] { w.Execute(QStringLiteral("DELETE FROM Immagini")); }),
              err::NoSuchTable);
    other.Close();
}

// A file reached through a link is open while the linking database is, as opening the file
// itself holds it: another workstation cannot have it for itself alone meanwhile, and no link
// reaches a file another workstation has for itself alone.
TEST_P(Dao, ALinkHoldsItsFileOpenAsOpeningTheFileDoes)
{
    // The fixture's own connection has to go first: while d_ is open the file is in use anyway,
    // and FileInUse below would prove nothing about the links.
    d_.Close();
    const QString work = makeDatabase(QStringLiteral("APPO.MDB"), {});
    Workspace other = DBEngine::CreateWorkspace();
    // Tries to open the file for itself alone, from another workspace. 0 means that nobody held
    // it; the file is then closed again at once, so the probe leaves no hold that could disturb
    // the next step.
    auto aloneThere = [&] { return errorOf([&] { other.OpenDatabase(file_, true).Close(); }); };
    const QString connect = QStringLiteral(";Database=") + file_;
    Database w = DBEngine::OpenDatabase(work);
    w.TableDefs().Append(
        w.CreateTableDef(QStringLiteral("Tnomi"), connect, QStringLiteral("Tnomi")));
    w.TableDefs().Append(
        w.CreateTableDef(QStringLiteral("Conti"), connect, QStringLiteral("Tcounts")));
    EXPECT_EQ(aloneThere(), err::FileInUse);
    w.TableDefs().Delete(QStringLiteral("Tnomi"));
    EXPECT_EQ(aloneThere(), err::FileInUse); // the other link holds it still
    w.Close();
    EXPECT_EQ(aloneThere(), 0);
    // Opened again, the link holds the file again.
    w = DBEngine::OpenDatabase(work);
    EXPECT_EQ(aloneThere(), err::FileInUse);
    w.Close();

    Database alone = other.OpenDatabase(file_, true);
    {
        // A file the link cannot open stays unopened; the log says why (on the server, another
        // workstation's hold on the file is no failure).
        LoggedLines logged;
        // Opening the work database succeeds although the file behind its link is held by another.
        // A link that cannot be reached does not stop the rest of the database from being used.
        w = DBEngine::OpenDatabase(work);
        if (!onServer()) {
            EXPECT_TRUE(logged.lines.contains(
                QStringLiteral("velmora.db: reaching a linked table's file failed, error %1")
                    .arg(err::CannotOpen)))
                << logged.lines.join(QLatin1Char('\n')).toStdString();
        }
    }
    EXPECT_TRUE(w.TableDefs().Exists(QStringLiteral("Conti")));
    // The same obstacle gives two errors. Using a link that was left unreached at opening gives
    // FileNotFound, while making a new link to the held file gives CannotOpen, and the new link is
    // not kept.
    EXPECT_EQ(errorOf([&] { w.OpenRecordset(QStringLiteral("Conti")); }), err::FileNotFound);
    EXPECT_EQ(errorOf([&] {
                  w.TableDefs().Append(
                      w.CreateTableDef(QStringLiteral("Tnomi"), connect, QStringLiteral("Tnomi")));
              }),
              err::CannotOpen);
    EXPECT_FALSE(w.TableDefs().Exists(QStringLiteral("Tnomi")));
    w.Close();
    alone.Close();
    // The link was not dropped for having failed: once the other workstation lets go, opening the
    // work database again reaches the file. The count is 0 because this test puts no rows in
    // Tcounts.
    w = DBEngine::OpenDatabase(work);
    EXPECT_EQ(w.OpenRecordset(QStringLiteral("Conti")).RecordCount(), 0);
    EXPECT_EQ(aloneThere(), err::FileInUse);
}

// On a server a link reaches another schema of the same server database only: a file of another
// engine or another server database stays out of reach.
TEST_P(Dao, AServerLinksNoFileOfAnotherEngineOrServer)
{
    if (!onServer())
        GTEST_SKIP() << "the server's own limits";
    const QString folderFile = dir_.filePath(QStringLiteral("folder.db"));
    {
        Database f = DBEngine::CreateDatabase(folderFile);
        f.Execute(QStringLiteral("CREATE TABLE t (a LONG)"), dbFailOnError);
        f.Close();
    }
    const QString elsewhere = dir_.filePath(QStringLiteral("elsewhere.mdb"));
    QString otherDb = server_;
    // Takes this test's own server name and changes the start of the database name alone. The link
    // file then points to the same server but to another database, which must be refused like a
    // file of the folder engine.
    otherDb.replace(QStringLiteral("DATABASE=vmtest_"), QStringLiteral("DATABASE=vmother_"));
    WriteServerLink(elsewhere, otherDb);
    for (const QString &file : {folderFile, elsewhere})
        EXPECT_EQ(errorOf([&] {
                      d_.TableDefs().Append(d_.CreateTableDef(QStringLiteral("t"),
                                                              QStringLiteral(";Database=") + file,
                                                              QStringLiteral("t")));
                  }),
                  err::NotSupported)
            << qPrintable(file);
    EXPECT_FALSE(d_.TableDefs().Exists(QStringLiteral("t")));
}

TEST_P(Dao, InsertIntoAnotherFileWithIn)
{
    FOLDER_ENGINE_ONLY("IN 'file' reaches another file (a server archive keeps none)");
    const QString vol =
        makeDatabase(QStringLiteral("VOLUME.MDB"),
                     {QStringLiteral("CREATE TABLE Tid (des1 Text(255), des2 Text(255))")});
    d_.Execute(QStringLiteral("Insert into Tid in \"%1\" Values (?, '')").arg(vol),
               {"/data/archive"}, dbFailOnError);
    // Closed before the volume is opened, because the next line asks for that file alone and
    // read-only. A hold left over from the INSERT would make that opening fail.
    d_.Close();
    Database v = DBEngine::OpenDatabase(vol, true, true);
    Recordset rs = v.OpenRecordset(QStringLiteral("Tid"));
    EXPECT_EQ(rs("des1").Value().toString(), QStringLiteral("/data/archive"));
}

TEST_P(Dao, CompactionKeepsEveryRow)
{
    FOLDER_ENGINE_ONLY("a compacted copy of a file (the server compacts in place)");
    Workspace ws = DBEngine::Workspaces(0);
    ws.BeginTrans();
    for (int i = 0; i < 500; ++i)
        d_.Execute(
            QStringLiteral("INSERT INTO Tnomi (cdprop, tipo, descrizione) VALUES (?, 'F', ?)"),
            {QString::number(i), QStringLiteral("Folder %1").arg(i)}, dbFailOnError);
    // Of the numbers 0 to 499, 167 divide by 3 (0, 3, up to 498), so 333 rows are left for the
    // copy. 499 leaves a remainder of 1 and survives, which is why it can be sought further down.
    d_.Execute(QStringLiteral("DELETE FROM Tnomi WHERE CAST(cdprop AS INTEGER) % 3 = 0"));
    ws.CommitTrans();
    const QString target = path(QStringLiteral("CmpDb32.mdb"));
    // Nobody may have it open.
    EXPECT_EQ(errorOf([&] { DBEngine::CompactDatabase(file_, target); }), err::FileInUse);
    d_.Close();
    DBEngine::CompactDatabase(file_, target, QStringLiteral(";LANGID=0x0409;CP=1252;COUNTRY=0"));
    // An existing target is refused and not overwritten, so a caller that compacts again must
    // remove the earlier copy first.
    EXPECT_EQ(errorOf([&] { DBEngine::CompactDatabase(file_, target); }), err::DatabaseExists);
    Database c = DBEngine::OpenDatabase(target);
    EXPECT_EQ(c.TableDefs()(QStringLiteral("Tnomi")).RecordCount(), 333);
    Recordset rs = c.OpenRecordset(QStringLiteral("Tnomi"));
    rs.setIndex(QStringLiteral("Index1"));
    rs.Seek(QStringLiteral("="), QStringLiteral("folder 499"));
    EXPECT_FALSE(rs.NoMatch());
    // The target exists here as well, yet the error is about the missing source: that is the
    // failure reported when both are wrong.
    EXPECT_EQ(errorOf([&] { DBEngine::CompactDatabase(path(QStringLiteral("none.mdb")), target); }),
              err::FileNotFound);
    // A file that is no database: nothing is left behind.
    QFile junk(path(QStringLiteral("junk.mdb")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    const QString junkCopy = path(QStringLiteral("junk2.mdb"));
    EXPECT_EQ(errorOf([&] { DBEngine::CompactDatabase(junk.fileName(), junkCopy); }),
              err::UnrecognizedFormat);
    // The description names the source file, so a message shown to the user tells which file is no
    // database. The copy's own name would be of no help, since no copy is left.
    EXPECT_TRUE(DBEngine::Errors()[0].Description().contains(QLatin1String("junk.mdb")));
    EXPECT_FALSE(QFile::exists(junkCopy));
}

TEST_P(Dao, SeesTablesIndexesAndColumnsMadeByAnotherProgram)
{
    // This failed lookup comes first on purpose of the order: the table is made afterwards by
    // another connection, and an answer "no such table" remembered from here would hide it.
    EXPECT_EQ(errorOf([&] { d_.OpenRecordset(QStringLiteral("TVersion")); }), err::NoSuchTable);
    Recordset rs = d_.OpenRecordset(QStringLiteral("Tcounts"));
    d_.Execute(QStringLiteral("INSERT INTO Tcounts (tipo, progressivo) VALUES ('A', 1)"));
    rs.MoveFirst();
    Workspace other = DBEngine::CreateWorkspace();
    Database o = other.OpenDatabase(file_);
    o.Execute(QStringLiteral("CREATE TABLE TVersion (numver Text(10) NOT NULL)"));
    o.Execute(QStringLiteral("ALTER TABLE Tcounts ADD COLUMN nota Text(5)"));
    o.Execute(QStringLiteral("CREATE INDEX Index9 ON Tcounts (progressivo)"));
    other.Close();
    EXPECT_FALSE(d_.OpenRecordset(QStringLiteral("TVersion")).isNothing());
    // The recordset was opened before the index existed, so choosing it makes the layer read the
    // table's definition again. The seven fields it had become eight, and the row written before
    // the column was added shows Null in it.
    rs.setIndex(QStringLiteral("Index9"));
    EXPECT_EQ(rs.Fields().Count(), 8); // the new column is known at once
    rs.Seek(QStringLiteral("="), 1);
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs("tipo").Value().toString(), QStringLiteral("A"));
    EXPECT_TRUE(rs("nota").isNull());
}

TEST_P(Dao, OpeningErrors)
{
    // A missing file in a folder that exists gives FileNotFound; when the folder itself is
    // missing, as in the next check, the error is InvalidPath.
    EXPECT_EQ(errorOf([&] { DBEngine::OpenDatabase(path(QStringLiteral("missing.mdb"))); }),
              err::FileNotFound);
    EXPECT_EQ(errorOf([&] { DBEngine::OpenDatabase(path(QStringLiteral("no/dir/x.mdb"))); }),
              err::InvalidPath);
    QFile junk(path(QStringLiteral("junk.mdb")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_EQ(errorOf([&] { DBEngine::OpenDatabase(junk.fileName()); }), err::UnrecognizedFormat);
    EXPECT_EQ(errorOf([&] { DBEngine::CreateDatabase(file_); }), err::DatabaseExists);
    // A name that differs only in case finds the file.
    Database d = DBEngine::OpenDatabase(path(QStringLiteral("ARCHIVE.MDB")));
    // Both connections report the same Name(), although one was opened with the name in capitals.
    EXPECT_EQ(d.Name(), d_.Name());
}

} // namespace
