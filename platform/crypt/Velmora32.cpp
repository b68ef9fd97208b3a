/*
 * Encrypts, decrypts, compresses and expands single files, and tells which of the two protected
 * kinds a file is. Each routine opens its source, checks the header or prefix, settles the target,
 * then streams blocks through libsodium or zlib into an AtomicOutput. Decode and UnZip share
 * openProtectedSource for the first part; Encode and Decode share the key derivation and header
 * check. The target is replaced only by the commit at the very end, so an earlier return, for an
 * error or a stop, leaves it as it was. sodium_init has to come before any key or random byte is
 * made.
 */
#include "platform/crypt/Velmora32.h"

#include "platform/crypt/ProtectedFormat.h"
#include "platform/crypt/SafeFile.h"
#include "platform/crypt/Velmora32Detail.h"

#include <sodium.h>
#include <zlib.h>

#include <memory>
#include <vector>

namespace Velmora32
{

using namespace detail;
namespace fmt = format;

namespace
{

constexpr qint64 BlockSize = 1 << 20; // read and write unit of compression

// A buffer without zero-filling, sized to the work: small files need no megabyte buffers.
struct Buffer {
    explicit Buffer(qint64 size) : size(size), bytes(new unsigned char[std::size_t(size)]) {}
    unsigned char *data() { return bytes.get(); }
    qint64 size;
    std::unique_ptr<unsigned char[]> bytes;
};

// One byte more than the file makes the first read come up short, so a small file is known to be
// finished without a second read: 100000 bytes get a block of 100001. The bounds turn 10 bytes
// into 65536 and 5 MiB into 1 MiB.
qint64 blockFor(qint64 bytes)
{
    return qBound<qint64>(64 * 1024, bytes + 1, BlockSize);
}

// Exactly the 8 bytes the key derivation takes, plus the closing NUL. This text and the two
// numbers below enter the derived keys, so changing one makes existing encrypted files unreadable.
constexpr char KdfContext[crypto_kdf_CONTEXTBYTES + 1] = "VLMR32KD";
constexpr std::uint64_t CheckKeyId = 1;
constexpr std::uint64_t StreamKeyId = 2;

// Secret bytes in guarded memory, wiped when released.
class Secret
{
public:
    // sodium_malloc returns null when it fails, so ok() must be asked before data() is used.
    explicit Secret(std::size_t size) : size_(size), data_(sodium_malloc(size)) {}
    ~Secret()
    {
        if (data_)
            sodium_free(data_);
    }
    // A copy would release the same memory twice.
    Secret(const Secret &) = delete;
    Secret &operator=(const Secret &) = delete;
    bool ok() const { return data_ != nullptr; }
    unsigned char *data() { return static_cast<unsigned char *>(data_); }
    std::size_t size() const { return size_; }

private:
    std::size_t size_;
    void *data_;
};

// The secretstream state holds key material too.
struct StreamState {
    crypto_secretstream_xchacha20poly1305_state state;
    // Being a destructor, it wipes the state on early returns as well.
    ~StreamState() { sodium_memzero(&state, sizeof state); }
};

// Two separate keys, so that the check stored openly in the header is not made with the key that
// seals the content.
struct Keys {
    Secret check{crypto_kdf_KEYBYTES};
    Secret stream{crypto_secretstream_xchacha20poly1305_KEYBYTES};
};

// Stretches the password into the check key and the stream key. The password's bytes live only
// in a wiped copy for the time of the stretching.
bool deriveKeys(const QString &password, const fmt::Header &h, Keys &keys)
{
    if (!keys.check.ok() || !keys.stream.ok())
        return false;
    // Holds the stretched password only until the two keys are derived from it.
    Secret master(crypto_kdf_KEYBYTES);
    if (!master.ok())
        return false;
    QByteArray pw = password.toUtf8();
    const int rc =
        crypto_pwhash(master.data(), master.size(), pw.constData(),
                      static_cast<unsigned long long>(pw.size()), h.salt.data(), h.opsLimit,
                      static_cast<std::size_t>(h.memLimit), crypto_pwhash_ALG_ARGON2ID13);
    // Done before rc is looked at, so the copy is wiped after a failed stretching too.
    sodium_memzero(pw.data(), static_cast<std::size_t>(pw.size()));
    if (rc != 0)
        return false;
    // Same master key and context, different number: that alone makes the two keys differ.
    crypto_kdf_derive_from_key(keys.check.data(), keys.check.size(), CheckKeyId, KdfContext,
                               master.data());
    crypto_kdf_derive_from_key(keys.stream.data(), keys.stream.size(), StreamKeyId, KdfContext,
                               master.data());
    return true;
}

// Covers only the first 69 bytes, so the check field itself has no influence: the result is the
// same while it is still zero, as when encrypting, and when it is filled, as when decrypting.
// Salt, costs, chunk size and stream header are covered, so a change to one of them shows as a
// mismatch.
void headerCheck(const QByteArray &headerBytes, Keys &keys, unsigned char *out)
{
    crypto_generichash(out, fmt::CheckSize,
                       reinterpret_cast<const unsigned char *>(headerBytes.constData()),
                       fmt::EncryptedCheckOffset, keys.check.data(), keys.check.size());
}

// A file that cannot be opened or read counts as None, like one shorter than the prefix.
fmt::Kind kindOfFile(const QString &local)
{
    if (local.isEmpty())
        return fmt::Kind::None;
    Input in;
    if (in.open(local) != 0)
        return fmt::Kind::None;
    unsigned char prefix[fmt::PrefixSize];
    const qint64 n = in.read(prefix, sizeof prefix);
    return n < 0 ? fmt::Kind::None : fmt::kindOf(prefix, std::size_t(n));
}

// The destination argument as a local path; *unusable when a network name cannot be resolved.
QString destinationPath(const QString &destination, bool *unusable)
{
    QString d = destination;
    const int nul = d.indexOf(QChar(0));
    if (nul >= 0)
        d.truncate(nul);
    d = d.trimmed();
    *unusable = false;
    // An empty result has two meanings, no destination given or one that cannot be resolved, and
    // only the flag tells them apart. localPath alone returns empty for both, so the blank case is
    // settled before calling it.
    if (d.isEmpty())
        return {};
    const QString local = localPath(d);
    *unusable = local.isEmpty();
    return local;
}

// Always replaces the source, through its links. The order matters: cheap refusals come first,
// then the costly key derivation, and the temporary file is created only once the header is
// complete.
qint32 encodeFile(const QString &file, const QString &password, const ProgressRoutine &progress,
                  std::uint64_t opsLimit, std::size_t memLimit, std::uint32_t chunkSize)
{
    const QString source = localPath(file);
    // An empty path means either that no name was given or that the name cannot be resolved; the
    // argument itself decides which code is returned.
    if (source.isEmpty())
        return file.trimmed().isEmpty() ? CodeNoFileName : CodeSourceUnreadable;
    Input in;
    if (in.open(source) != 0)
        return CodeSourceUnreadable;
    unsigned char prefix[fmt::PrefixSize];
    const qint64 got = in.read(prefix, sizeof prefix);
    // The prefix is part of the content to encrypt, so reading starts over from the first byte.
    if (got < 0 || !in.rewind())
        return CodeSourceUnreadable;
    // Only encryption on top of encryption is refused; a compressed file may be encrypted.
    if (fmt::kindOf(prefix, std::size_t(got)) == fmt::Kind::Encrypted)
        return CodeAlreadyEncrypted;
    bool inPlace = true;
    const QString target = targetPath(source, in, QString(), &inPlace);
    if (!mayRewrite(target))
        return CodeCannotWrite;
    // A repeated call returns 1, not an error, so only a negative result is a failure.
    if (sodium_init() < 0)
        return CodeUnsupported;

    Progress report(progress, in.size());
    // Reports 0 before the slow key derivation, so the caller can stop ahead of it.
    if (!report.step(0))
        return CodeStopped;

    fmt::Header h;
    h.kind = fmt::Kind::Encrypted;
    h.version = fmt::CurrentVersion;
    h.algorithm = fmt::AlgorithmArgon2id13;
    h.opsLimit = opsLimit;
    h.memLimit = memLimit;
    h.chunkSize = chunkSize;
    // A new salt for each file, so the same password leads to different keys.
    randombytes_buf(h.salt.data(), h.salt.size());
    Keys keys;
    if (!deriveKeys(password, h, keys))
        return CodeUnsupported;
    StreamState st;
    // Fills h.streamHeader, so it must run before the header bytes are built.
    crypto_secretstream_xchacha20poly1305_init_push(&st.state, h.streamHeader.data(),
                                                    keys.stream.data());
    QByteArray headerBytes = fmt::encryptedHeader(h);
    // The check field is still zero here; the result is computed from the bytes before it and
    // written into it in place.
    headerCheck(headerBytes, keys,
                reinterpret_cast<unsigned char *>(headerBytes.data()) + fmt::EncryptedCheckOffset);

    AtomicOutput out;
    if (!out.create(target, in.mode()) || !out.write(headerBytes.constData(), headerBytes.size()))
        return CodeCannotWrite;

    // One chunk read ahead, so the last one is known and sealed with the final tag.
    std::vector<unsigned char> current(chunkSize), next(chunkSize);
    // Sealing adds a fixed number of bytes to each chunk, for its tag and authentication code.
    Buffer sealed(chunkSize + crypto_secretstream_xchacha20poly1305_ABYTES);
    qint64 n = in.read(current.data(), chunkSize);
    qint64 done = 0;
    while (true) {
        if (n < 0)
            return CodeSourceUnreadable;
        // A short read already means the end; a full one needs a look ahead. With chunks of 1024,
        // a file of 2048 bytes gives two, the second final because the next read returns 0. A file
        // of 2049 gives a third of one byte, and an empty file a single final chunk without
        // content.
        bool last = n < qint64(chunkSize);
        qint64 m = 0;
        if (!last) {
            m = in.read(next.data(), chunkSize);
            if (m < 0)
                return CodeSourceUnreadable;
            last = m == 0;
        }
        unsigned long long sealedLength = 0;
        crypto_secretstream_xchacha20poly1305_push(
            &st.state, sealed.data(), &sealedLength, current.data(),
            static_cast<unsigned long long>(n), nullptr, 0,
            last ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                 : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
        if (!out.write(sealed.data(), qint64(sealedLength)))
            return CodeCannotWrite;
        done += n;
        if (!report.step(done))
            return CodeStopped;
        if (last)
            break;
        // The chunk read ahead becomes the current one without copying, and m, its length, goes
        // with it.
        current.swap(next);
        n = m;
    }
    sodium_memzero(current.data(), current.size());
    sodium_memzero(next.data(), next.size());
    // Asked before the commit, so a stop at 100 percent still leaves the source as it was.
    if (!report.finish())
        return CodeStopped;
    return out.commit() ? CodeOk : CodeCannotWrite;
}

// The result codes one reading routine gives for the ways its source can fail to open.
struct SourceCodes {
    // Filled by position in the callers' brace lists, so the order of these fields must match
    // theirs.
    qint32 noName, unreadable, cannotWrite, notOurs, unsupported, damaged;
};

// What opening a protected source leaves for the routine that reads it on.
struct OpenedSource {
    QString src;
    QString target;
    bool inPlace = true;
    fmt::Header header;
    // Kept as read, because the password check is computed over the stored bytes.
    QByteArray headerBytes;
};

// Opens a protected file of the given kind for reading and checks its header and where its plain
// copy may go. Returns 0, or the routine's code for the first thing that fails.
qint32 openProtectedSource(const QString &source, const QString &destination, fmt::Kind kind,
                           std::size_t headerSize, const SourceCodes &codes, Input &in,
                           OpenedSource &out)
{
    out.src = localPath(source);
    if (out.src.isEmpty())
        return source.trimmed().isEmpty() ? codes.noName : codes.unreadable;
    bool unusable = false;
    const QString dst = destinationPath(destination, &unusable);
    // Without this a destination that cannot be resolved would look like none, and the source
    // would be overwritten.
    if (unusable)
        return codes.cannotWrite;
    if (in.open(out.src) != 0)
        return codes.unreadable;
    out.headerBytes.resize(qsizetype(headerSize));
    // Leaves the source just behind the header, where the caller reads on. A shorter file gives a
    // smaller count, which readHeader reports as NotOurs or Truncated.
    const qint64 got =
        in.read(reinterpret_cast<unsigned char *>(out.headerBytes.data()), qint64(headerSize));
    if (got < 0)
        return codes.unreadable;
    const fmt::ReadStatus status =
        fmt::readHeader(reinterpret_cast<const unsigned char *>(out.headerBytes.constData()),
                        std::size_t(got), out.header);
    // The kind is judged before the other results: UnZip reads only 16 bytes of an encrypted file,
    // which gives Truncated, yet the right answer is that it is not a compressed file.
    if (status == fmt::ReadStatus::NotOurs || out.header.kind != kind)
        return codes.notOurs;
    if (status == fmt::ReadStatus::UnknownVersion)
        return codes.unsupported;
    if (status != fmt::ReadStatus::Ok)
        return codes.damaged;
    out.target = targetPath(out.src, in, dst, &out.inPlace);
    // Permission on the file matters only when the source itself is replaced.
    if (out.inPlace && !mayRewrite(out.target))
        return codes.cannotWrite;
    return 0;
}

} // namespace

namespace detail
{

qint32 encodeWithLimits(const QString &file, const QString &password,
                        const ProgressRoutine &progress, std::uint64_t opsLimit,
                        std::size_t memLimit, std::uint32_t chunkSize)
{
    // readHeader refuses chunk sizes outside this range, so a file written with one could not be
    // decrypted again.
    if (chunkSize < format::MinChunkSize || chunkSize > format::MaxChunkSize)
        return CodeUnsupported;
    return encodeFile(file, password, progress, opsLimit, memLimit, chunkSize);
}

} // namespace detail

qint32 Encode(const QString &file, const QString &password, const ProgressRoutine &progress)
{
    // The interactive limits keep a batch of files quick while still stretching the password.
    return encodeFile(file, password, progress, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                      crypto_pwhash_MEMLIMIT_INTERACTIVE, DefaultChunkSize);
}

// Checks the password first, then opens the chunks one by one into the temporary file. Content
// counts as complete only when the chunk with the final tag has been read and nothing follows it.
qint32 Decode(const QString &source, const QString &destination, const QString &password,
              const ProgressRoutine &progress)
{
    Input in;
    OpenedSource opened;
    if (const qint32 code =
            openProtectedSource(source, destination, fmt::Kind::Encrypted, fmt::EncryptedHeaderSize,
                                {CodeNoFileName, CodeSourceUnreadable, CodeCannotWrite,
                                 CodeNotEncrypted, CodeUnsupported, CodeDamaged},
                                in, opened))
        return code;
    const QString &target = opened.target;
    const fmt::Header &h = opened.header;
    if (sodium_init() < 0)
        return CodeUnsupported;

    Progress report(progress, in.size());
    if (!report.step(0))
        return CodeStopped;

    // The password is checked against the header before anything is written.
    Keys keys;
    if (!deriveKeys(password, h, keys))
        return CodeUnsupported;
    unsigned char check[fmt::CheckSize];
    headerCheck(opened.headerBytes, keys, check);
    // sodium_memcmp takes the same time wherever the bytes differ. A header altered within the
    // range of its fields also ends here, as a wrong password.
    if (sodium_memcmp(check, h.check.data(), fmt::CheckSize) != 0)
        return CodeWrongPassword;
    StreamState st;
    if (crypto_secretstream_xchacha20poly1305_init_pull(&st.state, h.streamHeader.data(),
                                                        keys.stream.data()) != 0)
        return CodeDamaged;

    AtomicOutput out;
    if (!out.create(target, in.mode()))
        return CodeCannotWrite;
    // Must match what the writer made of a full chunk, otherwise the reads would not fall on the
    // chunk borders.
    const qint64 sealedSize = qint64(h.chunkSize) + crypto_secretstream_xchacha20poly1305_ABYTES;
    Buffer sealed(sealedSize);
    std::vector<unsigned char> plain(h.chunkSize);
    // The progress total is the size of the protected file, so its header counts as done and
    // sealed bytes are added, not plain ones.
    qint64 done = fmt::EncryptedHeaderSize;
    while (true) {
        const qint64 n = in.read(sealed.data(), sealedSize);
        if (n < 0)
            return CodeSourceUnreadable;
        // Even an empty chunk has this many bytes. A file cut exactly between two chunks gives n =
        // 0 and is caught here.
        if (n < qint64(crypto_secretstream_xchacha20poly1305_ABYTES))
            return CodeDamaged; // ends before the final chunk
        unsigned long long plainLength = 0;
        unsigned char tag = 0;
        // Verifies a chunk before giving out its text. The state moves on with each chunk, so one
        // that is changed, missing or out of order fails.
        if (crypto_secretstream_xchacha20poly1305_pull(
                &st.state, plain.data(), &plainLength, &tag, sealed.data(),
                static_cast<unsigned long long>(n), nullptr, 0) != 0)
            return CodeDamaged;
        if (!out.write(plain.data(), qint64(plainLength)))
            return CodeCannotWrite;
        done += n;
        if (!report.step(done))
            return CodeStopped;
        if (tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL) {
            unsigned char extra;
            // A read error gives -1 and is therefore reported as damage as well.
            if (in.read(&extra, 1) != 0)
                return CodeDamaged; // bytes after the final chunk
            break;
        }
        // The writer makes only full chunks before the final one and uses no other tags, so
        // anything else is damage.
        if (tag != crypto_secretstream_xchacha20poly1305_TAG_MESSAGE || n < sealedSize)
            return CodeDamaged;
    }
    sodium_memzero(plain.data(), plain.size());
    if (!report.finish())
        return CodeStopped;
    return out.commit() ? CodeOk : CodeCannotWrite;
}

// Writes the header with a size of zero, then the zlib stream, and fills in the size once it is
// known. Without a destination the source itself is replaced.
qint32 Zip(const QString &file, const QString &destination, const ProgressRoutine &progress)
{
    const QString src = localPath(file);
    if (src.isEmpty())
        return file.trimmed().isEmpty() ? ZipNoSourceName : ZipSourceUnreadable;
    bool unusable = false;
    const QString dst = destinationPath(destination, &unusable);
    if (unusable)
        return ZipCannotWrite;
    Input in;
    if (in.open(src) != 0)
        return ZipSourceUnreadable;
    unsigned char prefix[fmt::PrefixSize];
    const qint64 got = in.read(prefix, sizeof prefix);
    if (got < 0 || !in.rewind())
        return ZipSourceUnreadable;
    // Only a second compression is refused; an encrypted file may be compressed.
    if (fmt::kindOf(prefix, std::size_t(got)) == fmt::Kind::Compressed)
        return ZipAlreadyCompressed;
    bool inPlace = true;
    const QString target = targetPath(src, in, dst, &inPlace);
    if (inPlace && !mayRewrite(target))
        return ZipCannotWrite;

    Progress report(progress, in.size());
    if (!report.step(0))
        return ZipStopped;
    AtomicOutput out;
    const QByteArray header = fmt::compressedHeader(0); // the size is written at the end
    if (!out.create(target, in.mode()) || !out.write(header.constData(), header.size()))
        return ZipCannotWrite;

    z_stream zs{};
    // 15 is the largest window and selects the zlib wrapper; UnZip passes the same number.
    if (deflateInit2(&zs, 6, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return ZipUnsupported;
    // Set up only after a successful init, it releases zlib's memory on each way out.
    std::unique_ptr<z_stream, int (*)(z_stream *)> guard(&zs, deflateEnd);
    const qint64 block = blockFor(in.size());
    Buffer inBuf(block), outBuf(block);
    qint64 total = 0;
    while (true) {
        const qint64 n = in.read(inBuf.data(), block);
        if (n < 0)
            return ZipSourceUnreadable;
        // Only a short read finishes the stream. A file of 2 MiB fills the 1 MiB block twice, and
        // the third read returns 0 and finishes with no new input.
        const int flush = n < block ? Z_FINISH : Z_NO_FLUSH;
        zs.next_in = inBuf.data();
        zs.avail_in = uInt(n);
        do {
            zs.next_out = outBuf.data();
            zs.avail_out = uInt(outBuf.size);
            // Z_BUF_ERROR is let through: it only means that nothing was left to do, as when the
            // previous call filled the output exactly.
            if (deflate(&zs, flush) == Z_STREAM_ERROR)
                return ZipUnsupported;
            const qint64 have = outBuf.size - zs.avail_out;
            if (have > 0 && !out.write(outBuf.data(), have))
                return ZipCannotWrite;
        } while (zs.avail_out == 0);
        total += n;
        if (!report.step(total))
            return ZipStopped;
        if (flush == Z_FINISH)
            break;
    }
    unsigned char size[8];
    // Counts the bytes really read, not the size seen at opening, so the header agrees with the
    // stream even if the file changed meanwhile.
    fmt::putLe(size, std::uint64_t(total), 8);
    if (!out.writeAt(8, size, sizeof size))
        return ZipCannotWrite;
    if (!report.finish())
        return ZipStopped;
    return out.commit() ? ZipOk : ZipCannotWrite;
}

// Expands into the temporary file and holds the result against the size in the header: more is
// refused while writing, less after the end of the stream.
qint32 UnZip(const QString &source, const QString &destination, const ProgressRoutine &progress)
{
    Input in;
    OpenedSource opened;
    if (const qint32 code = openProtectedSource(
            source, destination, fmt::Kind::Compressed, fmt::CompressedHeaderSize,
            {ZipNoSourceName, ZipSourceUnreadable, ZipCannotWrite, ZipNotCompressed, ZipUnsupported,
             ZipDamaged},
            in, opened))
        return code;
    const QString &target = opened.target;
    const fmt::Header &h = opened.header;

    Progress report(progress, in.size());
    if (!report.step(0))
        return ZipStopped;
    AtomicOutput out;
    if (!out.create(target, in.mode()))
        return ZipCannotWrite;

    z_stream zs{};
    if (inflateInit2(&zs, 15) != Z_OK)
        return ZipUnsupported;
    std::unique_ptr<z_stream, int (*)(z_stream *)> guard(&zs, inflateEnd);
    const qint64 block = blockFor(in.size());
    // The size from the header is limited before the cast and the allocation, so a huge value
    // costs 1 MiB at most; a size of 10 gives 64 KiB.
    Buffer inBuf(block), outBuf(blockFor(qint64(qMin<std::uint64_t>(h.originalSize, BlockSize))));
    qint64 consumed = qint64(fmt::CompressedHeaderSize);
    std::uint64_t produced = 0;
    bool ended = false;
    while (!ended) {
        const qint64 n = in.read(inBuf.data(), block);
        if (n < 0)
            return ZipSourceUnreadable;
        // Input ran out though zlib has not reported the end, so the file was cut short.
        if (n == 0)
            return ZipDamaged; // the stream stops before its end
        zs.next_in = inBuf.data();
        zs.avail_in = uInt(n);
        do {
            zs.next_out = outBuf.data();
            zs.avail_out = uInt(outBuf.size);
            const int rc = inflate(&zs, Z_NO_FLUSH);
            if (rc == Z_MEM_ERROR)
                return ZipUnsupported;
            // Z_DATA_ERROR includes a wrong checksum at the end of the stream. Z_BUF_ERROR is not
            // listed, as it only asks for more input.
            if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_STREAM_ERROR)
                return ZipDamaged;
            const qint64 have = outBuf.size - zs.avail_out;
            produced += std::uint64_t(have);
            // More than the header announces: damaged, and no need to fill the disk.
            if (produced > h.originalSize)
                return ZipDamaged;
            if (have > 0 && !out.write(outBuf.data(), have))
                return ZipCannotWrite;
            if (rc == Z_STREAM_END) {
                ended = true;
                break;
            }
        } while (zs.avail_out == 0);
        if (ended) {
            unsigned char extra;
            // Surplus bytes may already be in the buffer or still in the file, so both places are
            // looked at.
            if (zs.avail_in != 0 || in.read(&extra, 1) != 0)
                return ZipDamaged; // bytes after the end of the stream
        }
        consumed += n;
        if (!report.step(consumed))
            return ZipStopped;
    }
    // Only a shortfall can still get here, as a surplus was refused in the loop.
    if (produced != h.originalSize)
        return ZipDamaged;
    if (!report.finish())
        return ZipStopped;
    return out.commit() ? ZipOk : ZipCannotWrite;
}

// Answers 1 or 0 from the prefix alone, so a damaged body still gives 1. A missing or unreadable
// file gives 0, not an error.
qint32 IsZipped(const QString &file)
{
    return kindOfFile(localPath(file)) == fmt::Kind::Compressed ? 1 : 0;
}

// Works like IsZipped, for the other kind; no password is needed.
qint32 IsEncoded(const QString &file)
{
    return kindOfFile(localPath(file)) == fmt::Kind::Encrypted ? 1 : 0;
}

} // namespace Velmora32
