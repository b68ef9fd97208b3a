// How a server archive is named, which schema holds a file's tables, and the error numbers the
// server's codes become.
#include "platform/db/ServerName.h"

#include "platform/db/Error.h"
#include "platform/db/Servers.h"
#include "platform/db/tests/DbFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using db::detail::ServerName;
using db::detail::ServerSite;

// Pins down the text form of a server name and what is derived from it. parseServerName has three
// outcomes: true with the fields filled, false for text that is a plain file path, and an
// InvalidPath error for a server name that is malformed or holds a password. The parsed ServerName
// then gives the schema, the connection parameters and the text again, so several tests parse what
// was written and compare. The last tests carry the same text through a link file and check how
// SQLSTATE codes map to error numbers.
TEST(ServerName, ParsesTheArchiveListsFormAndRoundTrips)
{
    ServerName n;
    // Keys and the leading word match in either case and any order, and the spaces around
    // "file=Service.mdb" are dropped.
    ASSERT_TRUE(db::detail::parseServerName(
        QStringLiteral(
            "pgsql; file=Service.mdb ;Host=srv.office;DATABASE=archivio;user=anna;PORT=6543"),
        &n));
    EXPECT_EQ(n.host, QStringLiteral("srv.office"));
    EXPECT_EQ(n.port, 6543);
    EXPECT_EQ(n.database, QStringLiteral("archivio"));
    EXPECT_EQ(n.user, QStringLiteral("anna"));
    EXPECT_EQ(n.schema(), QStringLiteral("service"));

    ServerName back;
    // withFile keeps the server and changes the file, so the schema is the one part that differs.
    ASSERT_TRUE(db::detail::parseServerName(n.withFile(QStringLiteral("thumb32.mdb")), &back));
    EXPECT_EQ(back.host, n.host);
    EXPECT_EQ(back.port, n.port);
    EXPECT_EQ(back.database, n.database);
    EXPECT_EQ(back.user, n.user);
    EXPECT_EQ(back.schema(), QStringLiteral("thumb32"));

    // A path, even one with semicolons, is a file for SQLite.
    EXPECT_FALSE(db::detail::parseServerName(QStringLiteral("/srv/archivi/a;b/velmora32.mdb"), &n));
}

TEST(ServerName, RefusesIncompleteNamesAndAnyPassword)
{
    for (const char *bad : {"PGSQL;DATABASE=a", "PGSQL;HOST=h", "PGSQL;HOST=h;DATABASE=a;PORT=0",
                            "PGSQL;HOST=h;DATABASE=a;PORT=x", "PGSQL;HOST=h;DATABASE=a;PASSWORD=s",
                            "PGSQL;HOST=h;DATABASE=a;sslmode"}) {
        ServerName n;
        // The lambda drops the returned bool, so a name answered with plain false raises no error
        // and fails the check too.
        EXPECT_EQ(errorOf([&] { db::detail::parseServerName(QString::fromLatin1(bad), &n); }),
                  db::err::InvalidPath)
            << bad;
    }
}

TEST(ServerName, ParametersReachTheServerAsTheyStand)
{
    ServerName n;
    ASSERT_TRUE(db::detail::parseServerName(
        QStringLiteral("PGSQL;HOST=h;DATABASE=a' dbname 'evil;USER=u"), &n));
    // Parameters are separate key and value pairs. Inside one quoted connection string, the quote
    // after "a" would end the value and start a second dbname.
    const auto p = n.connectionParameters();
    const auto dbname =
        std::find_if(p.begin(), p.end(), [](const auto &kv) { return kv.first == "dbname"; });
    ASSERT_NE(dbname, p.end());
    EXPECT_EQ(dbname->second, QByteArray("a' dbname 'evil"));
    // A value holding "=" (a key of its own hidden in it) is refused outright.
    EXPECT_EQ(errorOf([&] {
                  db::detail::parseServerName(
                      QStringLiteral("PGSQL;HOST=h;DATABASE=a' host='evil;USER=u"), &n);
              }),
              db::err::InvalidPath);
    // p was taken before the refused parse, so this counts the hosts of the first name.
    EXPECT_EQ(std::count_if(p.begin(), p.end(), [](const auto &kv) { return kv.first == "host"; }),
              1);
}

TEST(ServerName, SchemaOfAFile)
{
    const struct {
        const char *file;
        const char *schema;
    } cases[] = {{"velmora32.mdb", "velmora32"},
                 {"APPO.MDB", "appo"},
                 {"/x/Archivio 2.mdb", "archivio_2"},
                 {"2024.mdb", "f_2024"},
                 {"Città.mdb", "citt_"}};
    // Folder and extension go, letters become lower case, a space or "à" becomes one underscore,
    // and a leading digit gets "f_" before it: "2024.mdb" gives "f_2024".
    for (const auto &c : cases) {
        ServerName n;
        n.file = QString::fromUtf8(c.file);
        EXPECT_EQ(n.schema(), QString::fromUtf8(c.schema)) << c.file;
    }
    // A schema named outright wins over the file's, and survives the round trip.
    ServerName n;
    ASSERT_TRUE(db::detail::parseServerName(
        QStringLiteral("PGSQL;HOST=h;DATABASE=d;FILE=APPO.MDB;SCHEMA=Appo_pc1_3"), &n));
    EXPECT_EQ(n.schema(), QStringLiteral("appo_pc1_3"));
    ServerName back;
    // toString has to write SCHEMA itself: from FILE=APPO.MDB alone the schema would come back as
    // "appo".
    ASSERT_TRUE(db::detail::parseServerName(n.toString(), &back));
    EXPECT_EQ(back.schema(), QStringLiteral("appo_pc1_3"));
}

TEST(ServerName, LinkFilesNameTheirServer)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("velmora32.mdb"));
    db::WriteServerLink(link, QStringLiteral("PGSQL;HOST=srv;PORT=5433;DATABASE=arch;USER=anna"));
    EXPECT_TRUE(db::IsServerLink(link));
    EXPECT_EQ(db::ServerOf(link),
              QStringLiteral("PGSQL;HOST=srv;PORT=5433;DATABASE=arch;USER=anna"));
    // Not links: a missing file, an SQLite file, a password in the name (refused, nothing written).
    EXPECT_FALSE(db::IsServerLink(dir.filePath(QStringLiteral("none.mdb"))));
    QFile sqlite(dir.filePath(QStringLiteral("s.mdb")));
    ASSERT_TRUE(sqlite.open(QIODevice::WriteOnly));
    // The explicit length 16 keeps the zero byte that ends SQLite's header; without it the text
    // would stop at 15 bytes.
    sqlite.write(QByteArray("SQLite format 3\0", 16) + QByteArray(100, '\0'));
    // Closing flushes the bytes to disk before ServerOf reads the file by name.
    sqlite.close();
    EXPECT_EQ(db::ServerOf(sqlite.fileName()), QString());
    const QString bad = dir.filePath(QStringLiteral("bad.mdb"));
    EXPECT_THROW(db::WriteServerLink(bad, QStringLiteral("PGSQL;HOST=h;DATABASE=d;PASSWORD=x")),
                 db::Error);
    EXPECT_FALSE(QFile::exists(bad));
}

TEST(ServerName, ServerCodesBecomeTheLayersErrors)
{
    // The same code can mean different errors by site: 55P03 is Locked for a statement or a row
    // lock but CouldNotSave while saving a row, and 40001 is DataChanged in an optimistic save but
    // Locked in a row lock.
    const struct {
        const char *state;
        ServerSite site;
        // 0 stands for a code with no error number of its own here, as XX000.
        int number;
    } cases[] = {
        {"23505", ServerSite::Statement, db::err::DuplicateKey},
        {"22001", ServerSite::SaveRow, db::err::FieldTooSmall},
        {"23502", ServerSite::SaveRow, db::err::RequiredField},
        {"55P03", ServerSite::LockRow, db::err::Locked},
        {"55P03", ServerSite::Statement, db::err::Locked},
        {"55P03", ServerSite::SaveRow, db::err::CouldNotSave},
        {"40P01", ServerSite::OptimisticSave, db::err::CouldNotSave},
        {"40001", ServerSite::OptimisticSave, db::err::DataChanged},
        {"40001", ServerSite::LockRow, db::err::Locked},
        {"08006", ServerSite::Statement, db::err::DiskError},
        {"XX000", ServerSite::Statement, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(db::detail::errorForSqlState(c.state, c.site), c.number) << c.state;
}
