// Compression and encryption of files: every routine over a table of files, wrong passwords,
// damaged files, stops half-way, and the two orders of protection.
#include "platform/crypt/ProtectedFormat.h"
#include "platform/crypt/Velmora32.h"
#include "platform/crypt/Velmora32Detail.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sodium.h>
#include <zlib.h>

#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using namespace Velmora32;

// Gives a marker text for a file that cannot be opened, so a lost file never compares equal to an
// expected empty one; the "empty" case of the table depends on that difference.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// The ASSERT macros need a function returning void, and a failure leaves only this helper: the
// calling test is marked failed but goes on. Existing content is truncated, so tests reuse one
// path for several damaged versions.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(data), data.size());
}

// The same size and seed give the same bytes in every run, because the standard fixes the output
// sequence of mt19937_64. Each byte is the low byte of one draw, and the loop fills the whole
// buffer, which starts uninitialized. Bytes like these hardly compress, so the compressed form
// stays about as large as the input.
QByteArray randomBytes(qsizetype n, unsigned seed)
{
    std::mt19937_64 rng(seed);
    QByteArray b(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char(rng());
    return b;
}

QByteArray gzipOf(const QByteArray &data)
{
    // An ordinary .gz file, as gzip writes it.
    z_stream zs{};
    // 15 is the largest deflate window; adding 16 asks zlib for a gzip header and trailer instead
    // of its own.
    deflateInit2(&zs, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialized stream, since its answer depends on the settings and the
    // wrapper. With that much room a single deflate call with Z_FINISH completes the stream, so no
    // loop is needed; total_out then gives the real length to cut to.
    QByteArray out(int(deflateBound(&zs, uLong(data.size()))), '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.truncate(int(zs.total_out));
    deflateEnd(&zs);
    return out;
}

// Names in a folder, hidden ones included: a temporary file left behind shows here.
QStringList entries(const QString &dir)
{
    // Hidden brings in dot files and System brings in pipes and broken links, which a plain
    // listing would leave out. Sorting by name lets callers compare the result with a fixed list.
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Progress routine that remembers every percentage it was given and can ask for a stop. A test
// passes routine() to one call and then inspects the recorded list.
struct Recorder {
    QList<qint32> calls;
    // Reports go no higher than 100, so the default of 1000 never stops the work.
    qint32 stopAt = 1000; // complement the stop word at this percentage or above
    // The returned function captures this, so the Recorder must stay alive and in place until the
    // routine under test returns. The percentage is recorded before the stop is decided, so the
    // report that stopped the work is the last entry. The stop word arrives as 0 and its
    // complement is -1.
    ProgressRoutine routine()
    {
        return [this](qint32 percent, qint32 &stop) {
            calls.append(percent);
            if (percent >= stopAt)
                stop = ~stop;
        };
    }
    // Checks a run that finished: it starts at 0, ends at 100 and never goes back. Repeats are
    // allowed, so 0, 0, 50, 100 passes while 0, 60, 50, 100 fails at the third entry. A run that
    // was stopped early normally fails too, as its last entry is below 100.
    bool wellFormed() const
    {
        if (calls.isEmpty() || calls.first() != 0 || calls.last() != 100)
            return false;
        for (int i = 1; i < calls.size(); ++i)
            if (calls[i] < calls[i - 1] || calls[i] > 100)
                return false;
        return true;
    }
};

// The name serves both as the label in failure messages and as the start of the file name, so it
// must be unique and valid in a path.
struct FileCase {
    const char *name;
    QByteArray content;
};

QList<FileCase> fileTable()
{
    // 32 bytes repeated 2000 times make 64000 bytes of very compressible text. It feeds the gzip
    // case and follows the four signature bytes in the zip case, which only has to start like an
    // archive.
    const QByteArray text = QByteArray("Fattura n. 1234 del 12/03/1998\r\n").repeated(2000);
    return {
        {"empty", QByteArray()},
        {"one_byte", QByteArray("x")},
        {"random_10mb", randomBytes(10 * 1024 * 1024, 7)},
        {"ordinary_gzip", gzipOf(text)},
        {"ordinary_zip_header", QByteArray("PK\x03\x04", 4) + text},
    };
}

// gtest builds a new fixture for each test, so each one starts in its own empty folder, deleted
// with its content when the fixture goes. That is why tests can compare the complete folder
// listing.
class ProtectionTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
};

// Every routine over every file: results, the tests IsZipped/IsEncoded, progress, and the file
// read back byte for byte.
TEST_F(ProtectionTest, EveryRoutineOverTheTableOfFiles)
{
    for (const FileCase &c : fileTable()) {
        SCOPED_TRACE(c.name);
        const QString f = path(QString::fromLatin1(c.name) + QStringLiteral(".dat"));
        writeFile(f, c.content);
        EXPECT_EQ(IsZipped(f), 0);
        EXPECT_EQ(IsEncoded(f), 0);
        // Both calls work in place on a file without our header, so they must refuse it before
        // replacing anything; the read after them proves it.
        EXPECT_EQ(UnZip(f, QString()), ZipNotCompressed);
        EXPECT_EQ(Decode(f, QString(), QStringLiteral("pw")), CodeNotEncrypted);
        EXPECT_EQ(readFile(f), c.content);

        // Compression in place.
        Recorder zipProgress;
        ASSERT_EQ(Zip(f, QString(), zipProgress.routine()), ZipOk);
        // The check also holds for the empty file, which must still report 0 and 100 although
        // there is no data to process. On failure the number of reports is printed.
        EXPECT_TRUE(zipProgress.wellFormed()) << zipProgress.calls.size();
        EXPECT_EQ(IsZipped(f), 1);
        EXPECT_EQ(IsEncoded(f), 0);
        EXPECT_EQ(Zip(f, QString()), ZipAlreadyCompressed);
        EXPECT_EQ(Decode(f, QString(), QStringLiteral("pw")), CodeNotEncrypted);
        Recorder unzipProgress;
        ASSERT_EQ(UnZip(f, QString(), unzipProgress.routine()), ZipOk);
        EXPECT_TRUE(unzipProgress.wellFormed());
        EXPECT_EQ(readFile(f), c.content);
        EXPECT_EQ(IsZipped(f), 0);

        // Encryption in place.
        Recorder encodeProgress;
        ASSERT_EQ(Encode(f, QStringLiteral("segreto"), encodeProgress.routine()), CodeOk);
        EXPECT_TRUE(encodeProgress.wellFormed());
        EXPECT_EQ(IsEncoded(f), 1);
        EXPECT_EQ(IsZipped(f), 0);
        EXPECT_EQ(Encode(f, QStringLiteral("segreto")), CodeAlreadyEncrypted);
        EXPECT_EQ(UnZip(f, QString()), ZipNotCompressed);
        // Snapshot of the encrypted bytes. The next password differs only in its first letter, and
        // the refused in-place Decode must leave exactly these bytes for the right password to
        // open.
        const QByteArray sealed = readFile(f);
        EXPECT_EQ(Decode(f, QString(), QStringLiteral("Segreto")), CodeWrongPassword);
        EXPECT_EQ(readFile(f), sealed);
        Recorder decodeProgress;
        ASSERT_EQ(Decode(f, QString(), QStringLiteral("segreto"), decodeProgress.routine()),
                  CodeOk);
        EXPECT_TRUE(decodeProgress.wellFormed());
        EXPECT_EQ(readFile(f), c.content);

        // To a destination: the source stays as it is.
        const QString z = path(QStringLiteral("copy.z"));
        const QString back = path(QStringLiteral("copy.out"));
        ASSERT_EQ(Zip(f, z), ZipOk);
        EXPECT_EQ(readFile(f), c.content);
        ASSERT_EQ(UnZip(z, back), ZipOk);
        EXPECT_EQ(readFile(back), c.content);
        EXPECT_EQ(IsZipped(z), 1);

        QFile::remove(f);
        QFile::remove(z);
        QFile::remove(back);
        // Checked inside the loop, once the three known files are gone, so a leftover temporary
        // file is reported under the case that produced it.
        EXPECT_TRUE(entries(dir.path()).isEmpty()) << entries(dir.path()).join(u',').toStdString();
    }
}

// A compressed file is not taken for plain, an encrypted one neither, and an outside file that
// happens to start like ours is refused as damaged rather than decoded into garbage.
TEST_F(ProtectionTest, FilesThatCarryOurHeader)
{
    const QByteArray content = randomBytes(5000, 3);
    const QString f = path(QStringLiteral("a.bin"));
    writeFile(f, content);
    ASSERT_EQ(detail::encodeWithLimits(f, QStringLiteral("pw"), {}, crypto_pwhash_OPSLIMIT_MIN,
                                       crypto_pwhash_MEMLIMIT_MIN),
              CodeOk);
    // Taken while encryption is the outermost layer; the forged encrypted files below are cut from
    // this copy, not from the file, which gains two more layers.
    const QByteArray encrypted = readFile(f);
    ASSERT_EQ(Zip(f, QString()), ZipOk); // an encrypted file can still be compressed
    EXPECT_EQ(IsZipped(f), 1);
    EXPECT_EQ(IsEncoded(f), 0);
    EXPECT_EQ(Encode(f, QStringLiteral("pw")), CodeOk); // and a compressed one encrypted
    EXPECT_EQ(IsEncoded(f), 1);

    const QByteArray compressedHead = format::compressedHeader(100);
    // Each row gives the bytes and the result expected from both routines. The edits show the
    // layout: byte 6 is the kind, byte 7 the version, and in a compressed file the original size
    // starts at byte 8, so keeping 12 bytes cuts that size in half. A known kind with a broken
    // rest counts as damaged for its own routine and as the wrong kind for the other. The replace
    // calls work on temporary copies because replace changes the array it is called on.
    struct Forged {
        const char *name;
        QByteArray bytes;
        qint32 unzip;
        qint32 decode;
    } forged[] = {
        {"compressed header, garbage body", compressedHead + randomBytes(300, 1), ZipDamaged,
         CodeNotEncrypted},
        {"compressed header only", compressedHead, ZipDamaged, CodeNotEncrypted},
        {"compressed header cut short", compressedHead.left(12), ZipDamaged, CodeNotEncrypted},
        {"compressed, unknown version", QByteArray(compressedHead).replace(7, 1, "\x02"),
         ZipUnsupported, CodeNotEncrypted},
        {"encrypted header cut short", encrypted.left(60), ZipNotCompressed, CodeDamaged},
        {"encrypted, unknown version", QByteArray(encrypted).replace(7, 1, "\x07"),
         ZipNotCompressed, CodeUnsupported},
        {"encrypted, limits out of range",
         QByteArray(encrypted).replace(17, 8, QByteArray(8, '\xff')), ZipNotCompressed,
         CodeDamaged},
        {"magic with another kind", QByteArray(compressedHead).replace(6, 1, "Q"), ZipNotCompressed,
         CodeNotEncrypted},
    };
    for (const Forged &c : forged) {
        SCOPED_TRACE(c.name);
        const QString g = path(QStringLiteral("forged"));
        writeFile(g, c.bytes);
        // Both routines run in place on the same file, one after the other. Decode sees the
        // intended bytes only because UnZip refused them without writing.
        EXPECT_EQ(UnZip(g, QString()), c.unzip);
        EXPECT_EQ(Decode(g, QString(), QStringLiteral("pw")), c.decode);
        EXPECT_EQ(readFile(g), c.bytes);
        QFile::remove(g);
    }
    QFile::remove(f);
    EXPECT_TRUE(entries(dir.path()).isEmpty());
}

// Wrong passwords, the empty one and one that differs only in case included, give 8 whatever the
// file holds, write nothing and leave the file as it was.
TEST_F(ProtectionTest, WrongPasswordLeavesTheFileAsItWas)
{
    const QString f = path(QStringLiteral("doc.pdf"));
    const QByteArray content = QByteArray("%PDF-1.4 ").repeated(100000);
    writeFile(f, content);
    ASSERT_EQ(Encode(f, QStringLiteral("Parola d'ordine è")), CodeOk);
    const QByteArray sealed = readFile(f);
    // The identity and time of the file are kept to show that it was not rewritten, which
    // comparing content alone cannot tell.
    struct stat before;
    ASSERT_EQ(::stat(QFile::encodeName(f).constData(), &before), 0);
    for (const QString &wrong : {QString(), QStringLiteral("parola d'ordine è"),
                                 QStringLiteral("Parola d'ordine e"), QStringLiteral("x")}) {
        SCOPED_TRACE(wrong.toStdString());
        Recorder progress;
        EXPECT_EQ(Decode(f, QString(), wrong, progress.routine()), CodeWrongPassword);
        // The same password is tried again with a destination; the listing below must hold the
        // source alone, so neither out.pdf nor a temporary file may appear.
        EXPECT_EQ(Decode(f, path(QStringLiteral("out.pdf")), wrong), CodeWrongPassword);
        EXPECT_EQ(readFile(f), sealed);
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("doc.pdf")});
    }
    struct stat after;
    ASSERT_EQ(::stat(QFile::encodeName(f).constData(), &after), 0);
    // A new file renamed over the old one would have another inode number even with identical
    // bytes.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    ASSERT_EQ(Decode(f, QString(), QStringLiteral("Parola d'ordine è")), CodeOk);
    EXPECT_EQ(readFile(f), content);
}

// Damage anywhere in an encrypted file - cut, altered, lengthened - is a failure, never garbage:
// the damaged file stays, no output is left. Damage to the data is result 3 (also in the first
// chunk); damage to the header's key fields reads as a wrong password.
TEST_F(ProtectionTest, DamagedOrTruncatedEncryptedFileFails)
{
    // With chunks of 262144 bytes, three full ones take 786432 and leave 213568 for the fourth.
    const QByteArray content = randomBytes(1000 * 1000, 11); // four chunks, the last one short
    const QString f = path(QStringLiteral("plain"));
    writeFile(f, content);
    ASSERT_EQ(detail::encodeWithLimits(f, QStringLiteral("pw"), {}, crypto_pwhash_OPSLIMIT_MIN,
                                       crypto_pwhash_MEMLIMIT_MIN),
              CodeOk);
    const QByteArray good = readFile(f);
    const int header = int(format::EncryptedHeaderSize);
    // Each sealed chunk is longer than its plain text by the tag and authenticator of
    // secretstream. The size must match DefaultChunkSize, which the encodeWithLimits call above
    // uses by default; otherwise the cuts and swaps below would miss the chunk boundaries.
    const int sealedChunk = (1 << 18) + crypto_secretstream_xchacha20poly1305_ABYTES;
    // Works on a copy of the good file. XOR with a nonzero value always changes the byte, so no
    // row can end up undamaged by chance.
    auto flipped = [&](int at) {
        QByteArray b = good;
        b[at] = char(b[at] ^ 0x40);
        return b;
    };
    // A header field rewritten as a little-endian number of 8 bytes.
    auto field = [&](int at, std::uint64_t value) {
        QByteArray b = good;
        for (int i = 0; i < 8; ++i)
            b[at + i] = char((value >> (8 * i)) & 0xFF);
        return b;
    };
    // Rows cover different defences. After a cut at a chunk boundary every remaining chunk is
    // still authentic, and only the absence of the final tag betrays it. Swapped chunks are whole
    // too, but secretstream ties each chunk to those before it. Altered salt, stream header, chunk
    // size or password check make the check fail, which cannot be told from a mistyped password,
    // hence the other result.
    struct Damage {
        const char *name;
        QByteArray bytes;
        qint32 result;
    } table[] = {
        // A cost above what the library writes is refused before any key is derived.
        {"passes raised", field(9, crypto_pwhash_OPSLIMIT_SENSITIVE), CodeDamaged},
        {"memory raised", field(17, crypto_pwhash_MEMLIMIT_SENSITIVE), CodeDamaged},
        {"header only", good.left(header), CodeDamaged},
        {"cut inside the first chunk", good.left(header + 1000), CodeDamaged},
        {"cut at a chunk boundary", good.left(header + sealedChunk), CodeDamaged},
        {"last chunk missing", good.left(header + 3 * sealedChunk), CodeDamaged},
        {"one byte short", good.left(good.size() - 1), CodeDamaged},
        {"byte appended", good + "x", CodeDamaged},
        {"first chunk altered", flipped(header + 5), CodeDamaged},
        {"middle chunk altered", flipped(header + sealedChunk + 77), CodeDamaged},
        {"last byte altered", flipped(good.size() - 1), CodeDamaged},
        {"two chunks swapped",
         good.left(header) + good.mid(header + sealedChunk, sealedChunk) +
             good.mid(header, sealedChunk) + good.mid(header + 2 * sealedChunk),
         CodeDamaged},
        {"stream header altered", flipped(50), CodeWrongPassword},
        {"salt altered", flipped(30), CodeWrongPassword},
        {"password check altered", flipped(80), CodeWrongPassword},
        {"chunk size altered", flipped(27), CodeWrongPassword},
    };
    for (const Damage &d : table) {
        SCOPED_TRACE(d.name);
        writeFile(f, d.bytes);
        EXPECT_EQ(Decode(f, QString(), QStringLiteral("pw")), d.result);
        EXPECT_EQ(Decode(f, path(QStringLiteral("out")), QStringLiteral("pw")), d.result);
        EXPECT_EQ(readFile(f), d.bytes);
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("plain")});
    }
    // Control run: the undamaged bytes, at the same path and with the same password, must still
    // decode, so the failures above come from the damage.
    writeFile(f, good);
    ASSERT_EQ(Decode(f, QString(), QStringLiteral("pw")), CodeOk);
    EXPECT_EQ(readFile(f), content);
}

// Each damaged copy of one compressed file must be refused in place and towards a destination,
// with the file kept and no output left. Together the rows need a check of the stream's end, its
// checksum and the size stored in the header.
TEST_F(ProtectionTest, DamagedOrTruncatedCompressedFileFails)
{
    const QByteArray content =
        QByteArray("Riga di testo del documento archiviato.\n").repeated(50000);
    const QString f = path(QStringLiteral("plain"));
    writeFile(f, content);
    ASSERT_EQ(Zip(f, QString()), ZipOk);
    const QByteArray good = readFile(f);
    auto flipped = [&](int at) {
        QByteArray b = good;
        b[at] = char(b[at] ^ 0x10);
        return b;
    };
    // The text is 2000000 bytes long; the two copies claim 2000001 and 1999999 in the eight-byte
    // size at offset 8. The stream and its checksum stay valid, so only comparing the stored size
    // with the bytes produced can expose them.
    QByteArray bigger = good;
    format::putLe(reinterpret_cast<unsigned char *>(bigger.data()) + 8, quint64(content.size()) + 1,
                  8);
    QByteArray smaller = good;
    format::putLe(reinterpret_cast<unsigned char *>(smaller.data()) + 8,
                  quint64(content.size()) - 1, 8);
    // No result column is needed, as each row must give ZipDamaged. The checksum row changes the
    // second byte from the end, inside the four-byte Adler-32 that closes a zlib stream.
    struct Damage {
        const char *name;
        QByteArray bytes;
    } table[] = {
        {"cut in the middle", good.left(good.size() / 2)},
        {"last byte missing", good.left(good.size() - 1)},
        {"byte appended", good + "x"},
        {"stream altered", flipped(good.size() / 2)},
        {"checksum altered", flipped(good.size() - 2)},
        {"size says more", bigger},
        {"size says less", smaller},
    };
    for (const Damage &d : table) {
        SCOPED_TRACE(d.name);
        writeFile(f, d.bytes);
        EXPECT_EQ(UnZip(f, QString()), ZipDamaged);
        EXPECT_EQ(UnZip(f, path(QStringLiteral("out"))), ZipDamaged);
        EXPECT_EQ(readFile(f), d.bytes);
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("plain")});
    }
}

// The stop word, set at 0 %, at 50 % or at the last report, stops every routine: the result says
// so, the original is untouched and no temporary file stays. The next call works again.
TEST_F(ProtectionTest, StopLeavesTheOriginalIntact)
{
    const QByteArray content = randomBytes(10 * 1024 * 1024, 5);
    const QString f = path(QStringLiteral("big.tif"));
    writeFile(f, content);
    const QString z = path(QStringLiteral("big.z"));
    const QString e = path(QStringLiteral("big.e"));
    // The destinations exist beforehand, so the Zip calls below also have to replace an existing
    // file.
    writeFile(z, QByteArray());
    writeFile(e, QByteArray());
    ASSERT_EQ(Zip(f, z), ZipOk);
    ASSERT_EQ(Zip(f, e), ZipOk);
    // Compressing to the second path and decompressing it in place leaves a plain copy of the
    // content there, which is then encrypted with the smallest limits to keep the repeated
    // decoding quick.
    ASSERT_EQ(UnZip(e, QString()), ZipOk);
    ASSERT_EQ(detail::encodeWithLimits(e, QStringLiteral("pw"), {}, crypto_pwhash_OPSLIMIT_MIN,
                                       crypto_pwhash_MEMLIMIT_MIN),
              CodeOk);
    const QByteArray zipped = readFile(z);
    const QByteArray encrypted = readFile(e);
    const QStringList before = entries(dir.path());

    // Stopping at 100 is the strictest case: the last report has to come while the result can
    // still be dropped, before the temporary file replaces the original.
    for (const qint32 stopAt : {0, 50, 100}) {
        SCOPED_TRACE(stopAt);
        Recorder r1, r2, r3, r4, r5, r6;
        r1.stopAt = r2.stopAt = r3.stopAt = r4.stopAt = r5.stopAt = r6.stopAt = stopAt;
        EXPECT_EQ(Zip(f, QString(), r1.routine()), ZipStopped);
        EXPECT_EQ(Zip(f, path(QStringLiteral("new.z")), r2.routine()), ZipStopped);
        EXPECT_EQ(UnZip(z, QString(), r3.routine()), ZipStopped);
        EXPECT_EQ(Encode(f, QStringLiteral("pw"), r4.routine()), CodeStopped);
        EXPECT_EQ(Decode(e, QString(), QStringLiteral("pw"), r5.routine()), CodeStopped);
        EXPECT_EQ(Decode(e, path(QStringLiteral("new.out")), QStringLiteral("pw"), r6.routine()),
                  CodeStopped);
        // The work ends at the first report that asked to stop.
        for (const Recorder *r : {&r1, &r2, &r3, &r4, &r5, &r6}) {
            // Percentages may jump, so the stopping report need not be exactly 50, only the first
            // at or above it. Any report after it would leave an earlier entry that is not below
            // the limit and fail the loop.
            EXPECT_GE(r->calls.last(), stopAt);
            for (int i = 0; i + 1 < r->calls.size(); ++i)
                EXPECT_LT(r->calls[i], stopAt);
        }
        EXPECT_EQ(readFile(f), content);
        EXPECT_EQ(readFile(z), zipped);
        EXPECT_EQ(readFile(e), encrypted);
        EXPECT_EQ(entries(dir.path()), before);
    }
    EXPECT_EQ(UnZip(z, QString()), ZipOk);
    EXPECT_EQ(readFile(z), content);
}

// Encrypt then compress (as protection does) and the reverse read back byte for byte, in place
// and by way of a readable copy elsewhere.
TEST_F(ProtectionTest, BothOrdersReadBackByteForByte)
{
    // 25 bytes repeated 40000 times plus 70000 random ones give 1070000 bytes, mixing compressible
    // and incompressible data and filling more than four chunks.
    const QByteArray content =
        QByteArray("Protocollo 2024/000123 - ").repeated(40000) + randomBytes(70000, 9);
    const QString f = path(QStringLiteral("lettera.doc"));
    const QString copy = path(QStringLiteral("$$$$0001.doc"));

    writeFile(f, content);
    ASSERT_EQ(Encode(f, QStringLiteral("pw")), CodeOk);
    ASSERT_EQ(Zip(f, QString()), ZipOk);
    EXPECT_EQ(IsZipped(f), 1);
    // Kept to show that making the readable copy does not change the stored file.
    const QByteArray stored = readFile(f);
    // Readable copy: decompress to the copy, then decrypt the copy in place.
    ASSERT_EQ(UnZip(f, copy), ZipOk);
    EXPECT_EQ(IsEncoded(copy), 1);
    ASSERT_EQ(Decode(copy, QString(), QStringLiteral("pw")), CodeOk);
    EXPECT_EQ(readFile(copy), content);
    EXPECT_EQ(readFile(f), stored);
    // Restored for good, in place.
    ASSERT_EQ(UnZip(f, QString()), ZipOk);
    ASSERT_EQ(Decode(f, QString(), QStringLiteral("pw")), CodeOk);
    EXPECT_EQ(readFile(f), content);

    // Now compression is the inner layer, so Decode has to come first and its output is still
    // compressed. The copy left from the first half is overwritten by Decode.
    ASSERT_EQ(Zip(f, QString()), ZipOk);
    ASSERT_EQ(Encode(f, QStringLiteral("pw")), CodeOk);
    ASSERT_EQ(Decode(f, copy, QStringLiteral("pw")), CodeOk);
    EXPECT_EQ(IsZipped(copy), 1);
    ASSERT_EQ(UnZip(copy, QString()), ZipOk);
    EXPECT_EQ(readFile(copy), content);
    ASSERT_EQ(Decode(f, QString(), QStringLiteral("pw")), CodeOk);
    ASSERT_EQ(UnZip(f, QString()), ZipOk);
    EXPECT_EQ(readFile(f), content);
}

// Files that cannot be read or written give their results and change nothing.
TEST_F(ProtectionTest, FilesThatCannotBeReadOrWritten)
{
    const QString missing = path(QStringLiteral("missing.txt"));
    const QString nowhere = path(QStringLiteral("no/such/folder/out.txt"));
    const QString f = path(QStringLiteral("a.txt"));
    writeFile(f, QByteArray("contenuto"));

    EXPECT_EQ(Zip(QString(), QString()), ZipNoSourceName);
    // A name made only of blanks counts as no name, not as a missing file.
    EXPECT_EQ(Zip(QStringLiteral("   "), QString()), ZipNoSourceName);
    EXPECT_EQ(UnZip(QString(), QString()), ZipNoSourceName);
    EXPECT_EQ(Encode(QString(), QStringLiteral("pw")), CodeNoFileName);
    EXPECT_EQ(Decode(QString(), QString(), QStringLiteral("pw")), CodeNoFileName);
    EXPECT_EQ(Zip(missing, QString()), ZipSourceUnreadable);
    EXPECT_EQ(UnZip(missing, QString()), ZipSourceUnreadable);
    EXPECT_EQ(Encode(missing, QStringLiteral("pw")), CodeSourceUnreadable);
    EXPECT_EQ(Decode(missing, QString(), QStringLiteral("pw")), CodeSourceUnreadable);
    EXPECT_EQ(Zip(dir.path(), QString()), ZipSourceUnreadable);
    EXPECT_EQ(Encode(dir.path(), QStringLiteral("pw")), CodeSourceUnreadable);
    EXPECT_EQ(IsZipped(missing), 0);
    EXPECT_EQ(IsEncoded(dir.path()), 0);
    // Opening a pipe for reading normally blocks until a writer appears, and there is none here,
    // so a routine that simply opened it would hang the test.
    const QString fifo = path(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(Zip(fifo, QString()), ZipSourceUnreadable); // refused, not waited on
    EXPECT_EQ(IsZipped(fifo), 0);
    QFile::remove(fifo);
    // The source is readable, so the failure can only come from the destination; its missing
    // folders are not created, as the final listing confirms.
    EXPECT_EQ(Zip(f, nowhere), ZipCannotWrite);
    EXPECT_EQ(Zip(f, QStringLiteral("//nohost/noshare/out.z")), ZipCannotWrite);
    ASSERT_EQ(Zip(f, path(QStringLiteral("a.z"))), ZipOk);
    EXPECT_EQ(UnZip(path(QStringLiteral("a.z")), nowhere), ZipCannotWrite);
    EXPECT_EQ(readFile(f), QByteArray("contenuto"));

    // A read-only file is not rewritten in place (root may write anything: then it is).
    ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), 0444), 0);
    // Renaming a new file over an old one needs write permission on the folder, not on the file.
    // The routines therefore have to respect the file's own read-only mode themselves, or the
    // replacement would succeed.
    if (::geteuid() != 0) {
        EXPECT_EQ(Zip(f, QString()), ZipCannotWrite);
        EXPECT_EQ(Encode(f, QStringLiteral("pw")), CodeCannotWrite);
        EXPECT_EQ(readFile(f), QByteArray("contenuto"));
    }
    // Holds on both paths, root or not: just the source and the one successful output remain.
    EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral("a.txt"), QStringLiteral("a.z")}));
}

// In-place work keeps the file's permissions, and through a link rewrites the file it points
// to, leaving the link a link.
TEST_F(ProtectionTest, InPlaceKeepsModeAndLinks)
{
    const QString f = path(QStringLiteral("real.txt"));
    const QString link = path(QStringLiteral("link.txt"));
    const QByteArray content = QByteArray("abc").repeated(1000);
    writeFile(f, content);
    // The rewritten file is a new one renamed into place, so its mode has to be carried over from
    // the original rather than left to the defaults for new files.
    ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(f, link));
    // Renaming over the link's own name would turn the link into a regular file and leave the real
    // one unchanged, so the target must be resolved first.
    ASSERT_EQ(Zip(link, QString()), ZipOk);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(IsZipped(f), 1);
    ASSERT_EQ(Encode(link, QStringLiteral("pw")), CodeOk);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(IsEncoded(f), 1);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(f).constData(), &st), 0);
    // The mask drops the file-type bits of st_mode and keeps the permission bits with setuid,
    // setgid and sticky.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Encryption was added last, so it comes off first and leaves the compressed file for UnZip.
    ASSERT_EQ(Decode(link, QString(), QStringLiteral("pw")), CodeOk);
    ASSERT_EQ(UnZip(f, link), ZipOk); // the destination names the same file: in place
    EXPECT_EQ(readFile(f), content);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

} // namespace
