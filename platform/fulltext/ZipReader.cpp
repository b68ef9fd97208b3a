/*
 * Reads a zip archive from its end: open finds the end record, follows it to the central directory
 * and turns each record there into an Entry; read then goes to the entry's local header, loads the
 * data behind it and inflates it if needed. Both work on file_, which stays open between them, so
 * read needs a successful open first and an entry of that same archive. The extents of the
 * directory and of an entry's data are checked against the file's real length before they are
 * read.
 */
#include "platform/fulltext/ZipReader.h"

#include <zlib.h>

#include <algorithm>

namespace velmora::fulltext
{

namespace
{

quint16 le16(const char *p)
{
    // Plain char may be signed; without the cast a byte such as 0xE9 would extend its sign over
    // the higher bits.
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint16(u[0] | (u[1] << 8));
}

quint32 le32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}

constexpr quint32 EndSignature = 0x06054b50;
constexpr quint32 CentralSignature = 0x02014b50;
constexpr quint32 LocalSignature = 0x04034b50;
constexpr int EndSize = 22;
constexpr int CentralSize = 46;
constexpr int LocalSize = 30;

} // namespace

bool ZipReader::looksLikeZip(const QByteArray &head)
{
    // An archive without entries begins with its end record, so this answers false for it although
    // open accepts it.
    return head.size() >= 4 && le32(head.constData()) == LocalSignature;
}

bool ZipReader::open(const QString &path)
{
    entries_.clear();
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadOnly)) {
        return false;
    }
    const qint64 size = file_.size();
    if (size < EndSize) {
        return false;
    }
    // The end record lies in the last 22 bytes plus a comment of at most 65535 bytes.
    const qint64 tailSize = std::min<qint64>(size, EndSize + 65535);
    if (!file_.seek(size - tailSize)) {
        return false;
    }
    const QByteArray tail = file_.read(tailSize);
    if (tail.size() != tailSize) {
        return false;
    }
    qsizetype endAt = -1;
    // Starts at the last place a whole record fits, so the fields read from endAt stay inside the
    // tail; without an archive comment the first step finds it.
    for (qsizetype i = tail.size() - EndSize; i >= 0; --i) {
        if (le32(tail.constData() + i) == EndSignature) {
            endAt = i;
            break;
        }
    }
    if (endAt < 0) {
        return false;
    }
    const char *end = tail.constData() + endAt;
    const quint16 count = le16(end + 10);
    const quint32 dirSize = le32(end + 12);
    const quint32 dirOffset = le32(end + 16);
    // The sum is taken in 64 bits, since two 32-bit values could wrap around and pass the test.
    if (count == 0xFFFF || dirOffset == 0xFFFFFFFF || qint64(dirOffset) + dirSize > size) {
        return false; // zip64 or damaged
    }
    if (!file_.seek(dirOffset)) {
        return false;
    }
    const QByteArray dir = file_.read(dirSize);
    if (dir.size() != qsizetype(dirSize)) {
        return false;
    }
    qsizetype at = 0;
    for (int i = 0; i < count; ++i) {
        if (at + CentralSize > dir.size() || le32(dir.constData() + at) != CentralSignature) {
            return false;
        }
        const char *h = dir.constData() + at;
        Entry e;
        e.flags = le16(h + 8);
        e.method = le16(h + 10);
        e.crc = le32(h + 16);
        e.compressedSize = le32(h + 20);
        e.size = le32(h + 24);
        const quint16 nameLen = le16(h + 28);
        const quint16 extraLen = le16(h + 30);
        const quint16 commentLen = le16(h + 32);
        e.localHeaderOffset = le32(h + 42);
        // The three lengths come from the file, so they are checked before the name is copied. For
        // "content.xml" with no extra field or comment the record takes 46 + 11 = 57 bytes.
        if (at + CentralSize + nameLen + extraLen + commentLen > dir.size()) {
            return false;
        }
        const QByteArray rawName(h + CentralSize, nameLen);
        // Flag bit 11 marks a UTF-8 name; ASCII names come out the same either way.
        e.name = (e.flags & 0x800) ? QString::fromUtf8(rawName) : QString::fromLatin1(rawName);
        entries_.append(e);
        at += CentralSize + nameLen + extraLen + commentLen;
    }
    return true;
}

// Compares exactly, case included, and gives the first of duplicate names or null. The pointer
// leads into entries_, so it must not be used after another open.
const ZipReader::Entry *ZipReader::find(const QString &name) const
{
    for (const Entry &e : entries_) {
        if (e.name == name) {
            return &e;
        }
    }
    return nullptr;
}

bool ZipReader::read(const Entry &entry, QByteArray &out, qint64 limit)
{
    out.clear();
    if ((entry.flags & 0x1) != 0 || (entry.method != 0 && entry.method != 8)) {
        return false; // encrypted, or a method we do not read
    }
    // The limit is applied before `out` is sized, so a huge declared size costs no memory.
    if (entry.size == 0xFFFFFFFF || entry.compressedSize == 0xFFFFFFFF || entry.size > limit) {
        return false;
    }
    if (!file_.seek(entry.localHeaderOffset)) {
        return false;
    }
    const QByteArray local = file_.read(LocalSize);
    if (local.size() != LocalSize || le32(local.constData()) != LocalSignature) {
        return false;
    }
    // The local header has its own name and extra lengths, and the extra field may differ from the
    // directory's. At offset 0, an 11-byte name and no extra field put the data at 41.
    const qint64 dataAt = qint64(entry.localHeaderOffset) + LocalSize +
                          le16(local.constData() + 26) + le16(local.constData() + 28);
    if (dataAt + entry.compressedSize > file_.size() || !file_.seek(dataAt)) {
        return false;
    }
    const QByteArray packed = file_.read(entry.compressedSize);
    if (packed.size() != qsizetype(entry.compressedSize)) {
        return false;
    }
    if (entry.method == 0) {
        if (entry.compressedSize != entry.size) {
            return false;
        }
        out = packed;
    } else {
        out.resize(entry.size);
        z_stream zs{};
        // Negative window bits select raw deflate, as zip entries carry no zlib header or trailer.
        if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) {
            return false;
        }
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
        zs.avail_in = uInt(packed.size());
        zs.next_out = reinterpret_cast<Bytef *>(out.data());
        zs.avail_out = uInt(out.size());
        // All input and the whole declared output are at hand, so one call must reach the end.
        // Surplus output leaves no room and misses Z_STREAM_END; a short stream ends but fails the
        // count.
        const int rc = inflate(&zs, Z_FINISH);
        const uLong produced = zs.total_out;
        inflateEnd(&zs);
        // The declared size is a promise: more or less output is a damaged entry.
        if (rc != Z_STREAM_END || produced != entry.size) {
            out.clear();
            return false;
        }
    }
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(out.constData()),
                            uInt(out.size()));
    if (crc != entry.crc) {
        out.clear();
        return false;
    }
    return true;
}

} // namespace velmora::fulltext
