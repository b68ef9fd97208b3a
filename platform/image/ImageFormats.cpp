/*
 * Recognises image files by their leading bytes and reads page size, depth, resolution and format
 * code straight from the raw header, without decoding pixels. A caller gets a container from
 * `sniff` and passes it, with the same bytes, to `pageCount` and `pageHeader`, which hand over to
 * the reader for that container. Reads go through bounds-checked helpers or follow a size check,
 * so short data yields zeros, an early end or a header whose `known` stays false. For saving,
 * `saveFormat` turns a numeric code into a writer with its settings, and `jpegQuality` turns a
 * quality factor into a JPEG quality. Nothing is kept between calls.
 */
#include "platform/image/ImageFormats.h"

#include <Magick++.h>
#include <tiff.h>

#include <QFileInfo>
#include <QList>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace image
{
namespace
{

// Low byte first. The casts to uchar matter because a plain char may be signed: 0xFF would widen
// to -1 and spoil the other byte. An offset outside the data gives 0 instead of failing, and the
// directory walk below relies on that to stop in a cut-off file.
quint16 le16(const QByteArray &d, qsizetype o)
{
    if (o < 0 || o + 2 > d.size())
        return 0;
    return quint16(uchar(d[o])) | quint16(uchar(d[o + 1])) << 8;
}
quint32 le32(const QByteArray &d, qsizetype o)
{
    if (o < 0 || o + 4 > d.size())
        return 0;
    // The upper half is widened before the shift, since a 16-bit value promotes to int and
    // shifting a set top bit would overflow it. Bytes 78 56 34 12 give 0x5678 | 0x1234 << 16 =
    // 0x12345678.
    return quint32(le16(d, o)) | quint32(le16(d, o + 2)) << 16;
}
quint16 be16(const QByteArray &d, qsizetype o)
{
    if (o < 0 || o + 2 > d.size())
        return 0;
    return quint16(uchar(d[o])) << 8 | quint16(uchar(d[o + 1]));
}
quint32 be32(const QByteArray &d, qsizetype o)
{
    if (o < 0 || o + 4 > d.size())
        return 0;
    return quint32(be16(d, o)) << 16 | be16(d, o + 2);
}
// `at` is an offset into the data. Data too short to hold the text there gives false before the
// compare, so memcmp stays inside the array.
bool startsWith(const QByteArray &d, const char *s, qsizetype at = 0)
{
    const qsizetype n = qsizetype(strlen(s));
    return d.size() >= at + n && memcmp(d.constData() + at, s, size_t(n)) == 0;
}

// --- TIFF directories -------------------------------------------------------------------------
struct TiffDir {
    // The starting values stand for tags that a directory leaves out: one bit, one sample, no
    // compression, resolution per inch. Photometric -1 means the tag was absent and matches none
    // of the values tested later.
    quint32 width = 0, height = 0;
    int bitsPerSample = 1, samples = 1, photometric = -1, compression = 1;
    quint32 t4options = 0;
    // If tag 530 is absent these stay 2 and 2, so a JPEG page in YCbCr colour is then reported as
    // format 22.
    int subH = 2, subV = 2;
    double xres = 0, yres = 0;
    int resUnit = 2;
};

// Walks the directories of a TIFF file in the byte order its first two bytes name. It keeps a
// reference to the data, so the array must outlive the reader. The offsets returned by `dirs` are
// what `dir` expects; without a recognised signature `dirs` returns an empty list.
class TiffReader
{
public:
    explicit TiffReader(const QByteArray &d) : d_(d)
    {
        if (startsWith(d, "II*\0"))
            le_ = true;
        else if (startsWith(d, "MM\0*"))
            le_ = false;
        else
            return;
        ok_ = true;
    }
    bool ok() const { return ok_; }
    // Offsets of every directory, following the chain with a guard against loops.
    QList<quint32> dirs() const
    {
        QList<quint32> out;
        if (!ok_)
            return out;
        QSet<quint32> seen;
        quint32 off = u32(4);
        // The chain ends at a zero link, at an offset past the data, at a directory already
        // visited or after 4096 pages. A link that lies beyond the end of the file reads as 0 and
        // ends it as well.
        while (off != 0 && off + 2 <= quint32(d_.size()) && !seen.contains(off) &&
               out.size() < 4096) {
            seen.insert(off);
            out.append(off);
            const quint32 n = u16(off);
            // The link to the next directory follows the two-byte count and the 12-byte entries: a
            // directory at 8 with 10 entries has its link at 8 + 2 + 120 = 130.
            off = u32(qsizetype(off) + 2 + qsizetype(n) * 12);
        }
        return out;
    }
    TiffDir dir(quint32 off) const
    {
        TiffDir t;
        const quint32 n = u16(off);
        // The cap of 1000 entries bounds the work when a damaged count claims far more.
        for (quint32 i = 0; i < n && i < 1000; ++i) {
            const qsizetype e = qsizetype(off) + 2 + qsizetype(i) * 12;
            const quint16 tag = u16(e), type = u16(e + 2);
            const quint32 count = u32(e + 4);
            // Gives the k-th number of the entry. Three SHORT sample depths take 6 bytes, so the
            // entry holds an offset to them; the two SHORT subsampling factors take 4 and sit in
            // the entry itself, the second at e + 10. The size is worked out in 64 bits so that a
            // huge count cannot wrap to a small one.
            auto value = [&](quint32 k) -> quint32 {
                // SHORT or LONG values; inline when they fit in four bytes.
                const int size = type == 3 ? 2 : 4;
                qsizetype at = e + 8;
                if (qint64(count) * size > 4)
                    at = u32(e + 8);
                at += qsizetype(k) * size;
                return type == 3 ? u16(at) : u32(at);
            };
            // A rational is eight bytes, numerator then denominator, and is always reached through
            // an offset. A zero denominator gives 0, which leaves the resolution unset.
            auto rational = [&]() -> double {
                const quint32 at = u32(e + 8);
                const quint32 den = u32(at + 4);
                return den ? double(u32(at)) / den : 0;
            };
            switch (tag) {
            case 256:
                t.width = value(0);
                break;
            case 257:
                t.height = value(0);
                break;
            case 258:
                t.bitsPerSample = int(value(0));
                break;
            case 259:
                t.compression = int(value(0));
                break;
            case 262:
                t.photometric = int(value(0));
                break;
            case 277:
                t.samples = int(value(0));
                break;
            case 282:
                t.xres = rational();
                break;
            case 283:
                t.yres = rational();
                break;
            case 292:
                t.t4options = value(0);
                break;
            case 296:
                t.resUnit = int(value(0));
                break;
            case 530:
                t.subH = int(value(0));
                t.subV = count > 1 ? int(value(1)) : 1;
                break;
            default:
                break;
            }
        }
        return t;
    }

private:
    quint16 u16(qsizetype o) const { return le_ ? le16(d_, o) : be16(d_, o); }
    quint32 u32(qsizetype o) const { return le_ ? le32(d_, o) : be32(d_, o); }
    const QByteArray &d_;
    bool le_ = true;
    bool ok_ = false;
};

// Maps the compression tag to the control's format code. Compressions without a case of their own
// are reported as 3, the same code as an uncompressed page.
int tiffFormatCode(const TiffDir &t)
{
    switch (t.compression) {
    case 1:
        return 3;
    case 2:
        return 25;
    case 3:
        // Bit 0 of the group 3 options marks two-dimensional coding.
        return (t.t4options & 1) ? 28 : 27;
    case 4:
        return 29;
    case 6:
    case 7:
        // Chroma can only be subsampled in YCbCr data (photometric 6) with three or more samples,
        // so grey, RGB and 1x1 pages all get 11. Of the rest, 2x1 gives 24 and any other ratio 22.
        if (t.samples < 3 || t.photometric != 6 || (t.subH == 1 && t.subV == 1))
            return 11;
        if (t.subH == 2 && t.subV == 1)
            return 24;
        return 22;
    default:
        return 3;
    }
}

// Collects the directory offsets first and then reads only the directory asked for. An index
// outside the list, or a page with a zero side, returns a header that is not known.
PageHeader tiffHeader(const QByteArray &d, int index)
{
    PageHeader h;
    TiffReader r(d);
    const QList<quint32> dirs = r.dirs();
    if (index < 0 || index >= dirs.size())
        return h;
    const TiffDir t = r.dir(dirs[index]);
    if (t.width == 0 || t.height == 0)
        return h;
    h.width = int(t.width);
    h.height = int(t.height);
    // Depths are rounded up to 1, 4 or 8 for palette pages and for pages of one or two samples, so
    // a 2-bit grey page reports 4 and a 16-bit one 8. Pages with more samples report 24, or 32
    // from four samples on, unless they are CMYK.
    if (t.photometric == 3)
        h.bits = t.bitsPerSample <= 1 ? 1 : t.bitsPerSample <= 4 ? 4 : 8;
    else if (t.samples <= 2)
        h.bits = t.bitsPerSample <= 1 ? 1 : t.bitsPerSample <= 4 ? 4 : 8;
    else if (t.photometric == 5)
        h.bits = 24; // CMYK is shown as colour
    else
        h.bits = t.samples >= 4 ? 32 : 24;
    h.formatCode = tiffFormatCode(t);
    // Unit 3 is the centimetre: 118.11 dots per centimetre times 2.54 is 300 dpi.
    const double f = t.resUnit == 3 ? 2.54 : 1.0;
    h.xdpi = t.xres * f;
    h.ydpi = t.yres * f;
    h.known = true;
    return h;
}

// `at` is the start of the 128-byte header, 0 for a PCX file and a page offset for DCX, so all
// field positions are relative to it.
PageHeader pcxHeader(const QByteArray &d, qsizetype at)
{
    PageHeader h;
    if (at < 0 || at + 128 > d.size() || uchar(d[at]) != 0x0A)
        return h;
    const int bpp = uchar(d[at + 3]), planes = uchar(d[at + 65]);
    // The header stores inclusive corner coordinates, hence the + 1: from 0 to 639 is 640 pixels.
    // Reversed corners give a size of zero or less and are refused.
    const int w = int(le16(d, at + 8)) - int(le16(d, at + 4)) + 1;
    const int ht = int(le16(d, at + 10)) - int(le16(d, at + 6)) + 1;
    if (w <= 0 || ht <= 0)
        return h;
    // Colour may be spread over planes, so the depth is the product: 1 bit in 4 planes is a 4-bit
    // page, 8 bits in 3 planes a 24-bit one.
    const int total = bpp * planes;
    h.width = w;
    h.height = ht;
    h.bits = total <= 1 ? 1 : total <= 4 ? 4 : total <= 8 ? 8 : 24;
    h.formatCode = 1;
    h.xdpi = le16(d, at + 12);
    h.ydpi = le16(d, at + 14);
    h.known = true;
    return h;
}

// The old 12-byte header stores its sizes as 16-bit numbers and has no resolution, so for `os2`
// the dpi stays 0. Depths in between are rounded up to the next one listed.
PageHeader bmpHeader(const QByteArray &d, bool os2)
{
    PageHeader h;
    if (d.size() < 26)
        return h;
    int bc;
    if (os2) {
        h.width = le16(d, 18);
        h.height = le16(d, 20);
        bc = le16(d, 24);
    } else {
        h.width = int(qint32(le32(d, 18)));
        // A negative height marks rows stored from the top down; only its size matters here.
        h.height = std::abs(int(qint32(le32(d, 22))));
        bc = le16(d, 28);
        const int ppm = int(le32(d, 38));
        h.xdpi = h.ydpi = ppm * 0.0254;
    }
    if (h.width <= 0 || h.height <= 0)
        return h;
    h.bits = bc <= 1 ? 1 : bc <= 4 ? 4 : bc <= 8 ? 8 : bc <= 16 ? 16 : bc <= 24 ? 24 : 32;
    h.formatCode = os2 ? 14 : 6;
    h.known = true;
    return h;
}

PageHeader pngHeader(const QByteArray &d)
{
    PageHeader h;
    // 33 bytes are the 8-byte signature plus the whole IHDR chunk, whose data starts at 16. After
    // this check the fields below can be read directly.
    if (d.size() < 33 || !startsWith(d, "IHDR", 12))
        return h;
    h.width = int(be32(d, 16));
    h.height = int(be32(d, 20));
    const int depth = uchar(d[24]), type = uchar(d[25]);
    // Palette and grey images keep their depth, rounded up to 1, 4 or 8, so 2 bits give 4 and 16
    // bits give 8. Otherwise the colour type decides: with alpha 32, without it 24.
    if (type == 3 || type == 0)
        h.bits = depth <= 1 ? 1 : depth <= 4 ? 4 : 8;
    else
        h.bits = (type == 6 || type == 4) ? 32 : 24;
    // Grey with alpha counts as an 8-bit page; this replaces the 32 set just above.
    if (type == 4)
        h.bits = 8;
    h.formatCode = 75;
    h.known = h.width > 0 && h.height > 0;
    return h;
}

// Steps over whole marker segments until it meets the frame header. A thumbnail embedded in a
// segment is therefore skipped along with it and cannot be mistaken for the picture itself.
PageHeader jpegHeader(const QByteArray &d)
{
    PageHeader h;
    qsizetype p = 2;
    while (p + 4 <= d.size()) {
        if (uchar(d[p]) != 0xFF)
            return h;
        const int m = uchar(d[p + 1]);
        // A marker may be preceded by any number of 0xFF fill bytes, so move on by one and look
        // again.
        if (m == 0xFF) {
            ++p;
            continue;
        }
        const int len = be16(d, p + 2);
        // C0 to CF are frame headers, except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
        // coding conditions), which carry no size.
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            if (p + 12 > d.size())
                return h;
            h.height = be16(d, p + 5);
            h.width = be16(d, p + 7);
            const int comps = uchar(d[p + 9]);
            h.samples = comps;
            h.sampleBits = uchar(d[p + 4]);
            // The sampling byte of the first component holds the horizontal factor in its high
            // four bits and the vertical one in the low four: 0x21 is 2x1 and gives format 23.
            const int hv = uchar(d[p + 11]);
            const int hs = hv >> 4, vs = hv & 15;
            h.bits = comps == 1 ? 8 : 24;
            if (comps == 1 || (hs == 1 && vs == 1))
                h.formatCode = 10;
            else if (hs == 2 && vs == 1)
                h.formatCode = 23;
            else
                h.formatCode = 21;
            h.known = h.width > 0 && h.height > 0;
            return h;
        }
        if (len < 2)
            return h;
        // The stored length counts its own two bytes but not the marker. A segment at 2 with
        // length 16 is followed by the next marker at 20.
        p += 2 + len;
    }
    return h;
}

PageHeader gifHeader(const QByteArray &d)
{
    PageHeader h;
    if (d.size() < 13)
        return h;
    h.width = le16(d, 6);
    h.height = le16(d, 8);
    const int packed = uchar(d[10]);
    // The low three bits hold the size of the global colour table as a power of two less one: 7
    // means 256 colours and 8 bits. Without a global table 8 bits are assumed.
    const int size = (packed & 0x80) ? (packed & 7) + 1 : 8;
    h.bits = size <= 1 ? 1 : size <= 4 ? 4 : 8;
    h.formatCode = 2;
    h.known = h.width > 0 && h.height > 0;
    return h;
}

// The frames of a GIF file: its image descriptors, walked block by block (a damaged tail ends
// the count where it begins).
int gifFrames(const QByteArray &d)
{
    if (d.size() < 13)
        return 0;
    const int packed = uchar(d[10]);
    // The first block follows the 13-byte header and the global colour table, if there is one:
    // table size 7 means 3 * (2 << 7) = 768 bytes.
    qsizetype p = 13 + ((packed & 0x80) ? 3 * (2 << (packed & 7)) : 0);
    // Data comes in sub-blocks, each led by its length, and a zero length closes the chain. The
    // result is the position after that zero, or past the end of the data if the chain is cut off,
    // which ends the outer loop.
    auto skipBlocks = [&d](qsizetype q) {
        while (q < d.size() && uchar(d[q]) != 0)
            q += 1 + uchar(d[q]);
        return q + 1;
    };
    int frames = 0;
    while (p < d.size()) {
        const int kind = uchar(d[p]);
        if (kind == 0x2C) {
            if (p + 10 > d.size())
                break;
            ++frames;
            const int local = uchar(d[p + 9]);
            p += 10 + ((local & 0x80) ? 3 * (2 << (local & 7)) : 0);
            p = skipBlocks(p + 1); // after the LZW code size
        } else if (kind == 0x21) {
            p = skipBlocks(p + 2);
        } else {
            break; // 0x3B, the trailer, or damage
        }
    }
    // A file with a full header but no readable descriptor still counts as one page.
    return std::max(frames, 1);
}

} // namespace

// Signatures are tried first, and the file name counts only when none of them matched. DCX and PCX
// come before the rest, and a wrong extension does no harm to a file with a signature.
Container sniff(const QByteArray &d, const QString &fileName)
{
    if (d.size() >= 4 && le32(d, 0) == 0x3ADE68B1u)
        return Container::DCX;
    // PCX has only a one-byte mark, so version, encoding and bits per pixel must hold plausible
    // values too before the data is taken for PCX.
    if (d.size() >= 128 && uchar(d[0]) == 0x0A && uchar(d[1]) <= 5 && uchar(d[2]) <= 1 &&
        (uchar(d[3]) == 1 || uchar(d[3]) == 2 || uchar(d[3]) == 4 || uchar(d[3]) == 8))
        return Container::PCX;
    if (startsWith(d, "II*\0") || startsWith(d, "MM\0*"))
        return Container::TIFF;
    if (d.size() >= 3 && uchar(d[0]) == 0xFF && uchar(d[1]) == 0xD8 && uchar(d[2]) == 0xFF)
        return Container::JPEG;
    if (startsWith(d, "\x89PNG\r\n\x1a\n"))
        return Container::PNG;
    if (startsWith(d, "GIF87a") || startsWith(d, "GIF89a"))
        return Container::GIF;
    if (startsWith(d, "BM") && d.size() >= 30) {
        // The length of the info header tells the variants apart: 12 is the old form with 16-bit
        // sizes, which `bmpHeader` reads at other offsets. An unlisted length is refused at once,
        // without a look at the extension.
        const quint32 hs = le32(d, 14);
        if (hs == 12)
            return Container::OS2BMP;
        if (hs == 40 || hs == 52 || hs == 56 || hs == 64 || hs == 108 || hs == 124)
            return Container::BMP;
        return Container::Unknown;
    }
    if (startsWith(d, "8BPS"))
        return Container::PSD;
    if (d.size() >= 32 && be32(d, 0) == 0x59A66A95u)
        return Container::SUN;
    if (d.size() >= 16 && be32(d, 0) == 0xFF575043u)
        return Container::WPG;
    if (startsWith(d, "version: MIL-STD-1840") || startsWith(d, "srcdocid:") ||
        startsWith(d, "rorient:") || startsWith(d, "rtype:"))
        return Container::CALS;
    if (startsWith(d, "PCD_IPI", 2048))
        return Container::PCD;
    // Here the extension is the only evidence, so a minimum length is also required before the
    // data goes on to a decoder.
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("tga") || ext == QLatin1String("icb") || ext == QLatin1String("vda") ||
        ext == QLatin1String("vst"))
        return d.size() >= 18 ? Container::TGA : Container::Unknown;
    if (ext == QLatin1String("pct") || ext == QLatin1String("pict"))
        return d.size() >= 528 ? Container::PICT : Container::Unknown;
    if (ext == QLatin1String("mac") || ext == QLatin1String("pntg"))
        return d.size() >= 512 ? Container::MAC : Container::Unknown;
    if (ext == QLatin1String("pcd"))
        return d.size() >= 4096 ? Container::PCD : Container::Unknown;
    return Container::Unknown;
}

// Both BMP variants share one coder. Unknown gives a null pointer, so test for it before using the
// result as text.
const char *coderName(Container c)
{
    switch (c) {
    case Container::PCX:
        return "PCX";
    case Container::DCX:
        return "DCX";
    case Container::TIFF:
        return "TIFF";
    case Container::JPEG:
        return "JPEG";
    case Container::BMP:
    case Container::OS2BMP:
        return "BMP";
    case Container::GIF:
        return "GIF";
    case Container::PNG:
        return "PNG";
    case Container::TGA:
        return "TGA";
    case Container::SUN:
        return "SUN";
    case Container::PSD:
        return "PSD";
    case Container::PICT:
        return "PICT";
    case Container::CALS:
        return "CALS";
    case Container::MAC:
        return "MAC";
    case Container::WPG:
        return "WPG";
    case Container::PCD:
        return "PCD";
    case Container::Unknown:
        break;
    }
    return nullptr;
}

QList<quint32> dcxOffsets(const QByteArray &d)
{
    QList<quint32> out;
    if (d.size() < 8 || le32(d, 0) != 0x3ADE68B1u)
        return out;
    // The table holds up to 1023 offsets and is closed by a zero. An offset past the end of the
    // data also closes it, so pages listed after a damaged entry are not counted.
    for (int i = 0; i < 1023; ++i) {
        const quint32 off = le32(d, 4 + qsizetype(i) * 4);
        if (off == 0)
            break;
        if (off >= quint32(d.size()))
            break;
        out.append(off);
    }
    return out;
}

int pageCount(Container c, const QByteArray &d)
{
    switch (c) {
    case Container::TIFF:
        return int(TiffReader(d).dirs().size());
    case Container::DCX:
        return int(dcxOffsets(d).size());
    case Container::GIF:
        return gifFrames(d);
    case Container::Unknown:
        return 0;
    default:
        return 1;
    }
}

// PCX and DCX check `index` here and TIFF checks it in its own reader. For BMP, PNG, JPEG and GIF
// it is ignored, so each frame of a GIF reports the size of the whole screen area. Containers
// without a reader return a header that is not known.
PageHeader pageHeader(Container c, const QByteArray &d, int index)
{
    switch (c) {
    case Container::TIFF:
        return tiffHeader(d, index);
    case Container::PCX:
        return index == 0 ? pcxHeader(d, 0) : PageHeader{};
    case Container::DCX: {
        const QList<quint32> offs = dcxOffsets(d);
        return index >= 0 && index < offs.size() ? pcxHeader(d, offs[index]) : PageHeader{};
    }
    case Container::BMP:
        return bmpHeader(d, false);
    case Container::OS2BMP:
        return bmpHeader(d, true);
    case Container::PNG:
        return pngHeader(d);
    case Container::JPEG:
        return jpegHeader(d);
    case Container::GIF:
        return gifHeader(d);
    default:
        return PageHeader{};
    }
}

// These agree with the codes the header readers give to a plain page, for instance 10 for a JPEG
// without subsampling.
int defaultFormatCode(Container c)
{
    switch (c) {
    case Container::PCX:
    case Container::DCX:
        return 1;
    case Container::TIFF:
        return 3;
    case Container::JPEG:
        return 10;
    case Container::BMP:
        return 6;
    case Container::OS2BMP:
        return 14;
    case Container::GIF:
        return 2;
    case Container::PNG:
        return 75;
    case Container::TGA:
        return 4;
    case Container::SUN:
        return 55;
    case Container::PSD:
        return 76;
    case Container::PICT:
        return 56;
    case Container::CALS:
        return 50;
    case Container::MAC:
        return 51;
    case Container::WPG:
        return 54;
    case Container::PCD:
        return 57;
    case Container::Unknown:
        break;
    }
    return 0;
}

// Starts from a result with no writer and fills it through one of two helpers or directly. An
// unlisted code keeps the writer None, with the code itself still recorded.
SaveFormat saveFormat(int code)
{
    using MC = Magick::CompressionType;
    SaveFormat f;
    f.code = code;
    // `compression` is a plain int whose meaning depends on the writer: a library enum value here,
    // a libtiff constant in the helper below. Read it only together with `writer`.
    auto magick = [&](const char *coder, QList<int> bits, MC comp = MC::UndefinedCompression) {
        f.writer = Writer::Magick;
        f.coder = coder;
        f.bits = std::move(bits);
        f.compression = int(comp);
    };
    // TIFF pages are written by our own writer (the library's group 4 writer runs a slow bilevel
    // conversion, and it cannot write group 3 two-dimensionally or add a page without rewriting
    // the others). Every TIFF format can add pages.
    auto tiff = [&](QList<int> bits, int compression) {
        f.writer = Writer::Tiff;
        f.bits = std::move(bits);
        f.compression = compression;
        f.multiPage = true;
    };
    switch (code) {
    case 1:
        f.writer = Writer::Pcx;
        f.bits = {1, 4, 8, 24};
        f.multiPage = true;
        break;
    case 2:
        magick("GIF", {1, 4, 8});
        break;
    case 3:
        tiff({1, 4, 8, 16, 24}, COMPRESSION_NONE);
        break;
    case 4:
        magick("TGA", {8, 16, 24, 32});
        break;
    case 6:
        magick("BMP3", {1, 4, 8, 16, 24, 32});
        break;
    case 14:
        magick("BMP2", {1, 4, 8, 24});
        break;
    // The control's own compressed formats are written with the nearest standard coders:
    // colour as JPEG, one bit per pixel as TIFF with CCITT group 4.
    case 5:
    case 20:
    case 10:
    case 21:
    case 23:
        magick("JPEG", {8, 24}, MC::JPEGCompression);
        f.quality = true;
        f.jpeg = true;
        f.sampling = code == 21 ? "2x2" : code == 23 ? "2x1" : "1x1";
        break;
    case 11:
    case 22:
    case 24:
        tiff({8, 24}, COMPRESSION_JPEG);
        f.quality = true;
        f.jpeg = true;
        f.sampling = code == 22 ? "2x2" : code == 24 ? "2x1" : "1x1";
        break;
    case 25:
        tiff({1}, COMPRESSION_CCITTRLE);
        break;
    case 26:
    case 29:
        tiff({1}, COMPRESSION_CCITTFAX4);
        break;
    case 27:
    case 28:
        tiff({1}, COMPRESSION_CCITTFAX3);
        f.twoD = code == 28;
        break;
    case 50:
        // Group 4 coded by our own writer, as TIFF pages are.
        f.writer = Writer::Cals;
        f.bits = {1};
        break;
    case 55:
        magick("SUN", {1, 4, 8, 24, 32});
        break;
    case 56:
        magick("PICT", {1, 4, 8, 24});
        break;
    case 75:
        magick("PNG", {1, 4, 8, 16, 24, 32});
        break;
    case 76:
        magick("PSD", {1, 8, 24});
        break;
    default:
        break; // no coder
    }
    // The factors are single digits around an x, so characters 0 and 2 are enough: "2x1" gives 2
    // and 1.
    if (f.sampling) {
        f.subH = f.sampling[0] - '0';
        f.subV = f.sampling[2] - '0';
    }
    return f;
}

// Presets index the table directly: -1 gives 98, -4 gives 85 and -9 gives 20. Values below -9 or
// above 255 give 0.
int jpegQuality(int factor)
{
    static const int presets[9] = {98, 95, 90, 85, 75, 65, 50, 35, 20};
    if (factor >= -9 && factor <= -1)
        return presets[-factor - 1];
    if (factor == 0 || factor == 1)
        factor = 2; // the best quality, as the save dialog gives it
    if (factor < 2 || factor > 255)
        return 0;
    // A straight line from 100 at factor 2 down to 1 at 255, then limited to 99. Factor 128 gives
    // 100 - 126 * 99 / 253 = 50.7, rounded to 51.
    const double q = 100.0 - double(factor - 2) * 99.0 / 253.0;
    return std::clamp(int(std::lround(q)), 1, 99);
}

} // namespace image
