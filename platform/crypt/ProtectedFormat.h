// The header of our protected files. All numbers little-endian.
//
//   0  6  magic 89 'V' 'L' 'M' 'R' 1A
//   6  1  kind: 'Z' compressed, 'E' encrypted
//   7  1  version (1)
// compressed, version 1 (16 bytes, then one zlib stream):
//   8  8  size of the original file
// encrypted, version 1 (101 bytes, then the secretstream chunks):
//   8  1  key stretching: 2 = Argon2id 1.3
//   9  8  opslimit
//  17  8  memlimit
//  25  4  plain-text bytes per chunk (every chunk but the last is full)
//  29 16  salt
//  45 24  secretstream header
//  69 32  password check: keyed BLAKE2b of bytes 0..68 under a key derived from the password
#pragma once

#include <QByteArray>

#include <array>
#include <cstddef>
#include <cstdint>

namespace Velmora32::format
{

constexpr std::size_t PrefixSize = 8;
constexpr std::size_t CompressedHeaderSize = 16;
constexpr std::size_t EncryptedHeaderSize = 101;
constexpr std::size_t EncryptedCheckOffset = 69;
constexpr std::size_t SaltSize = 16;
constexpr std::size_t StreamHeaderSize = 24;
constexpr std::size_t CheckSize = 32;
constexpr unsigned char KindCompressed = 'Z';
constexpr unsigned char KindEncrypted = 'E';
constexpr unsigned char CurrentVersion = 1;
constexpr unsigned char AlgorithmArgon2id13 = 2;
constexpr std::uint32_t MinChunkSize = 1024;
constexpr std::uint32_t MaxChunkSize = 16u << 20;
// The highest key-derivation cost a header may ask for: the moderate cost (the library writes the
// interactive one, 2 passes over 64 MiB).
constexpr std::uint64_t MaxOpsLimit = 3;
constexpr std::uint64_t MaxMemLimit = 256u << 20;

enum class Kind { None, Compressed, Encrypted };

enum class ReadStatus {
    NotOurs,        // no magic, or a kind we do not make
    Ok,             // the whole header is there and its fields are in range
    Truncated,      // ours, but the file ends inside the header
    UnknownVersion, // ours, of a version this build does not read
    BadFields,      // ours, with fields out of range
};

struct Header {
    Kind kind = Kind::None;
    unsigned char version = 0;
    // compressed
    std::uint64_t originalSize = 0;
    // encrypted
    unsigned char algorithm = 0;
    std::uint64_t opsLimit = 0;
    std::uint64_t memLimit = 0;
    std::uint32_t chunkSize = 0;
    std::array<unsigned char, SaltSize> salt{};
    std::array<unsigned char, StreamHeaderSize> streamHeader{};
    std::array<unsigned char, CheckSize> check{};
};

// The kind announced by the first bytes (PrefixSize are enough).
Kind kindOf(const unsigned char *data, std::size_t size);

// Reads a header from the first bytes of a file (give at least EncryptedHeaderSize when there
// are that many).
ReadStatus readHeader(const unsigned char *data, std::size_t size, Header &out);

// The bytes of a header; for an encrypted one, the check is written as it stands in `header`.
QByteArray compressedHeader(std::uint64_t originalSize);
QByteArray encryptedHeader(const Header &header);

void putLe(unsigned char *p, std::uint64_t v, int bytes);
std::uint64_t getLe(const unsigned char *p, int bytes);

} // namespace Velmora32::format
