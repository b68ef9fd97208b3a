/*
 * Turns header fields into bytes and back for the two kinds of protected file. kindOf looks only
 * at the prefix; readHeader builds on it and goes on to version, length and field ranges, while
 * the two writers lay out the same offsets. putLe and getLe fix the byte order, so the files do
 * not depend on the machine.
 */
#include "platform/crypt/ProtectedFormat.h"

#include <sodium.h>

#include <cstring>

namespace Velmora32::format
{

namespace
{

constexpr unsigned char Magic[6] = {0x89, 'V', 'L', 'M', 'R', 0x1A};

} // namespace

// Lowest byte first: 0x0102 in 4 bytes becomes 02 01 00 00. bytes may be at most 8, the width of
// v, and higher bits that do not fit are dropped.
void putLe(unsigned char *p, std::uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Goes from the highest byte down: 02 01 00 00 gives 0, 0, 1 and then 0x0102.
std::uint64_t getLe(const unsigned char *p, int bytes)
{
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// The size is tested first, so memcmp and data[6] stay within the buffer. The version byte is not
// looked at: a file of an unknown version still has its kind.
Kind kindOf(const unsigned char *data, std::size_t size)
{
    if (size < PrefixSize || std::memcmp(data, Magic, sizeof Magic) != 0)
        return Kind::None;
    if (data[6] == KindCompressed)
        return Kind::Compressed;
    if (data[6] == KindEncrypted)
        return Kind::Encrypted;
    return Kind::None;
}

ReadStatus readHeader(const unsigned char *data, std::size_t size, Header &out)
{
    // Starts from defaults, so nothing of an earlier read survives. Kind and version are filled
    // even when the result is Truncated or UnknownVersion.
    out = Header{};
    out.kind = kindOf(data, size);
    if (out.kind == Kind::None)
        return ReadStatus::NotOurs;
    out.version = data[7];
    // Comes before the length test, since the header's length and layout past this byte depend on
    // the version.
    if (out.version != CurrentVersion)
        return ReadStatus::UnknownVersion;
    if (out.kind == Kind::Compressed) {
        if (size < CompressedHeaderSize)
            return ReadStatus::Truncated;
        out.originalSize = getLe(data + 8, 8);
        return ReadStatus::Ok;
    }
    if (size < EncryptedHeaderSize)
        return ReadStatus::Truncated;
    out.algorithm = data[8];
    out.opsLimit = getLe(data + 9, 8);
    out.memLimit = getLe(data + 17, 8);
    out.chunkSize = static_cast<std::uint32_t>(getLe(data + 25, 4));
    std::memcpy(out.salt.data(), data + 29, SaltSize);
    std::memcpy(out.streamHeader.data(), data + 45, StreamHeaderSize);
    std::memcpy(out.check.data(), data + EncryptedCheckOffset, CheckSize);
    // The library writes the interactive cost; a header asking for more than the moderate cost
    // (room for a later, stronger setting) is damage, refused before any key is derived, so a
    // crafted or damaged file cannot make us spend memory and time.
    if (out.algorithm != AlgorithmArgon2id13 || out.opsLimit < crypto_pwhash_OPSLIMIT_MIN ||
        out.opsLimit > MaxOpsLimit || out.memLimit < crypto_pwhash_MEMLIMIT_MIN ||
        out.memLimit > MaxMemLimit || out.chunkSize < MinChunkSize || out.chunkSize > MaxChunkSize)
        return ReadStatus::BadFields;
    return ReadStatus::Ok;
}

QByteArray compressedHeader(std::uint64_t originalSize)
{
    QByteArray h(CompressedHeaderSize, '\0');
    auto *p = reinterpret_cast<unsigned char *>(h.data());
    std::memcpy(p, Magic, sizeof Magic);
    p[6] = KindCompressed;
    p[7] = CurrentVersion;
    putLe(p + 8, originalSize, 8);
    return h;
}

// Kind and version come from the constants, not from `header`. The check sits behind the bytes it
// covers, so a caller can build the header with an empty check, compute it from the result and
// fill it in.
QByteArray encryptedHeader(const Header &header)
{
    QByteArray h(EncryptedHeaderSize, '\0');
    auto *p = reinterpret_cast<unsigned char *>(h.data());
    std::memcpy(p, Magic, sizeof Magic);
    p[6] = KindEncrypted;
    p[7] = CurrentVersion;
    p[8] = header.algorithm;
    putLe(p + 9, header.opsLimit, 8);
    putLe(p + 17, header.memLimit, 8);
    putLe(p + 25, header.chunkSize, 4);
    std::memcpy(p + 29, header.salt.data(), SaltSize);
    std::memcpy(p + 45, header.streamHeader.data(), StreamHeaderSize);
    std::memcpy(p + EncryptedCheckOffset, header.check.data(), CheckSize);
    return h;
}

} // namespace Velmora32::format
