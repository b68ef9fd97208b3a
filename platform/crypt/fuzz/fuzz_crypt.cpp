// libFuzzer target. The first byte picks the road:
//   0  the bytes as a file: header reader, IsZipped/IsEncoded, UnZip and Decode
//   1  a valid compressed file of the rest, damaged as the input says, then UnZip
//   2  a valid encrypted file of the rest (smallest limits, 1 KiB chunks), damaged, then Decode
// Damaged input: [count][count x (position u16, xor byte)][cut u16][plain text ...]. An
// undamaged file must read back exactly; a damaged encrypted file must never decode.
#include "platform/crypt/ProtectedFormat.h"
#include "platform/crypt/Velmora32.h"
#include "platform/crypt/Velmora32Detail.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sodium.h>

#include <cstdint>
#include <cstring>
#include <unistd.h>

namespace
{

using namespace Velmora32;

struct Workspace {
    QString dir;
    QString source;
    QString output;
    Workspace()
    {
        const QString base =
            QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        dir = base + QStringLiteral("/velmora-fuzz-%1").arg(::getpid());
        QDir().mkpath(dir);
        source = dir + QStringLiteral("/source");
        output = dir + QStringLiteral("/output");
    }
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        __builtin_trap();
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void require(bool ok)
{
    if (!ok)
        __builtin_trap();
}

void rawBytes(const Workspace &w, const uint8_t *data, size_t size)
{
    format::Header h;
    const format::ReadStatus status = format::readHeader(data, size, h);
    writeFile(w.source, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const qint32 zipped = IsZipped(w.source);
    const qint32 encoded = IsEncoded(w.source);
    require(!(zipped && encoded));
    const qint32 unzip = UnZip(w.source, w.output);
    require(unzip == ZipOk || (unzip >= 64 && unzip <= 72 && unzip != 71));
    require(unzip != ZipOk || zipped);
    QFile::remove(w.output);
    // Only headers with small limits stretch the password: the big ones would only measure
    // Argon2's speed.
    if (status != format::ReadStatus::Ok || h.kind != format::Kind::Encrypted ||
        (h.opsLimit <= 2 && h.memLimit <= 64 * 1024)) {
        const qint32 decode = Decode(w.source, w.output, QStringLiteral("pw"));
        require(decode >= 1 && decode <= 9); // nobody can forge the password check
        require(!QFile::exists(w.output));
    }
    QFile::remove(w.source);
}

void damagedFile(const Workspace &w, bool encrypted, const uint8_t *data, size_t size)
{
    if (size < 3)
        return;
    const size_t count = data[0] % 8;
    size_t at = 1;
    if (size < at + 3 * count + 2)
        return;
    const uint8_t *mutations = data + at;
    at += 3 * count;
    const unsigned cut = unsigned(data[at]) | unsigned(data[at + 1]) << 8;
    at += 2;
    const QByteArray plain(reinterpret_cast<const char *>(data + at), qsizetype(size - at));

    writeFile(w.source, plain);
    // Plain text that already carries our header of the same kind is refused, not wrapped.
    const format::Kind kind = format::kindOf(data + at, size - at);
    if (kind == (encrypted ? format::Kind::Encrypted : format::Kind::Compressed)) {
        if (encrypted)
            require(Encode(w.source, QStringLiteral("pw")) == CodeAlreadyEncrypted);
        else
            require(Zip(w.source, QString()) == ZipAlreadyCompressed);
        require(readFile(w.source) == plain);
        QFile::remove(w.source);
        return;
    }
    const qint32 made = encrypted ? detail::encodeWithLimits(w.source, QStringLiteral("pw"), {},
                                                             crypto_pwhash_OPSLIMIT_MIN,
                                                             crypto_pwhash_MEMLIMIT_MIN, 1024)
                                  : Zip(w.source, QString());
    require(made == 0);
    const QByteArray good = readFile(w.source);
    QByteArray bad = good;
    for (size_t i = 0; i < count; ++i) {
        const unsigned pos = unsigned(mutations[3 * i]) | unsigned(mutations[3 * i + 1]) << 8;
        bad[qsizetype(pos % unsigned(bad.size()))] ^= char(mutations[3 * i + 2]);
    }
    if (cut & 0x8000)
        bad.truncate(qsizetype((cut & 0x7fff) % unsigned(bad.size() + 1)));
    writeFile(w.source, bad);

    const qint32 result =
        encrypted ? Decode(w.source, w.output, QStringLiteral("pw")) : UnZip(w.source, w.output);
    if (bad == good) {
        require(result == 0);
        require(readFile(w.output) == plain);
    } else if (encrypted) {
        require(result != 0);
        require(!QFile::exists(w.output));
    } else if (result != 0) {
        require(!QFile::exists(w.output));
    }
    require(readFile(w.source) == bad); // the source is never touched
    QFile::remove(w.output);
    QFile::remove(w.source);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const Workspace w;
    format::Header h;
    format::readHeader(data, size, h);
    format::kindOf(data, size);
    if (size == 0)
        return 0;
    switch (data[0] % 3) {
    case 0:
        rawBytes(w, data + 1, size - 1);
        break;
    case 1:
        damagedFile(w, false, data + 1, size - 1);
        break;
    default:
        damagedFile(w, true, data + 1, size - 1);
        break;
    }
    return 0;
}
