/*
 * Encodes and decodes PCX pages, and joins pages into a DCX container or takes them out again.
 * encodePcx writes a 128-byte header, run-length coded scan lines and, for 8-bit pictures, a
 * palette at the very end; buildDcx puts such pages behind a table of offsets. splitPcxPages and
 * dcxPage cut out the bytes of single pages, the form decodePcx expects. Both directions share one
 * layout: a scan line is `planes` stretches of `bpl` bytes, one after another.
 */
#include "platform/image/PcxWriter.h"

#include "platform/image/ImageErrors.h"
#include "platform/image/ImageFormats.h"

#include <QHash>
#include <QtEndian>
#include <algorithm>

namespace image
{
namespace
{

// Stores the low byte first, so 500 becomes F4 01. The array must already reach past `at + 1`.
void put16(QByteArray &h, int at, int v)
{
    h[at] = char(v & 0xff);
    h[at + 1] = char((v >> 8) & 0xff);
}

// A run is a count byte with its two top bits set, followed by the value; the six bits left limit
// it to 63. Called once per plane of a line, so runs never cross from one plane into the next.
void rle(QByteArray &out, const uchar *line, int n)
{
    int i = 0;
    while (i < n) {
        const uchar v = line[i];
        int run = 1;
        while (i + run < n && run < 63 && line[i + run] == v)
            ++run;
        // A single byte of 0xC0 or more would read as a count and needs one of its own: C5 becomes
        // C1 C5. Three times 05 becomes C3 05, and a lone 07 stays 07.
        if (run > 1 || v >= 0xC0) {
            out.append(char(0xC0 | run));
            out.append(char(v));
        } else {
            out.append(char(v));
        }
        i += run;
    }
}

} // namespace

// One bit is stored as one plane, four bits as four 1-bit planes, eight bits as one byte plane,
// and deeper pictures as three byte planes.
QByteArray encodePcx(const ImageBitmap &b)
{
    const int w = b.width(), h = b.height();
    int bpp = 8, planes = 1;
    if (b.bits == 1)
        bpp = 1;
    else if (b.bits == 4) {
        bpp = 1;
        planes = 4;
    } else if (b.bits > 8)
        planes = 3;
    // Bytes in one plane of a line: 17 pixels at one bit need 3 and are padded to 4.
    int bpl = (w * bpp + 7) / 8;
    if (bpl & 1)
        ++bpl; // lines hold an even number of bytes
    QByteArray head(128, 0);
    head[0] = 0x0A;
    head[1] = 5;
    head[2] = 1;
    head[3] = char(bpp);
    put16(head, 4, 0);
    put16(head, 6, 0);
    // The header holds the last column and row, not the size; decodePcx adds the 1 back.
    put16(head, 8, w - 1);
    put16(head, 10, h - 1);
    const int xdpi = int(b.image.dotsPerMeterX() * 0.0254 + 0.5);
    const int ydpi = int(b.image.dotsPerMeterY() * 0.0254 + 0.5);
    // A picture without a resolution is written as 200 dpi.
    put16(head, 12, xdpi > 0 ? xdpi : 200);
    put16(head, 14, ydpi > 0 ? ydpi : 200);
    const QList<QRgb> pal = b.palette();
    // The header has room for 16 colours in bytes 16 to 63; an 8-bit palette follows the pixels
    // instead.
    if (b.bits <= 4) {
        for (int i = 0; i < 16 && i < pal.size(); ++i) {
            head[16 + i * 3] = char(qRed(pal[i]));
            head[17 + i * 3] = char(qGreen(pal[i]));
            head[18 + i * 3] = char(qBlue(pal[i]));
        }
    }
    head[65] = char(planes);
    put16(head, 66, bpl);
    put16(head, 68, 1);
    QByteArray out = head;
    // Only a guess that the pixels shrink to half, plus 769 bytes for the trailing palette; the
    // array grows if they do not.
    out.reserve(128 + qsizetype(bpl) * planes * h / 2 + 769);
    QByteArray line(bpl, 0);
    uchar *l = reinterpret_cast<uchar *>(line.data());
    if (b.bits == 1) {
        const QImage mono =
            b.image.format() == QImage::Format_Mono ? b.image : packMono(toIndexed8(b.image), pal);
        for (int y = 0; y < h; ++y) {
            std::fill(l, l + bpl, 0);
            std::copy_n(mono.constScanLine(y), (w + 7) / 8, l);
            // Clears the unused low bits of the last byte, which may hold leftovers in the source
            // row: 10 pixels keep the top two bits of byte 1.
            if (w % 8)
                l[(w - 1) / 8] &= uchar(0xFF << (8 - w % 8));
            rle(out, l, bpl);
        }
    } else if (b.bits == 4) {
        const QImage idx = toIndexed8(b.image);
        for (int y = 0; y < h; ++y) {
            const uchar *s = idx.constScanLine(y);
            // Plane `p` carries bit `p` of every index, leftmost pixel in the highest bit. Index 5
            // therefore sets planes 0 and 2.
            for (int p = 0; p < 4; ++p) {
                std::fill(l, l + bpl, 0);
                for (int x = 0; x < w; ++x)
                    if ((s[x] >> p) & 1)
                        l[x >> 3] |= uchar(0x80 >> (x & 7));
                rle(out, l, bpl);
            }
        }
    } else if (b.bits == 8) {
        const QImage idx = toIndexed8(b.image);
        for (int y = 0; y < h; ++y) {
            std::fill(l, l + bpl, 0);
            std::copy_n(idx.constScanLine(y), w, l);
            rle(out, l, bpl);
        }
        // The marker and 768 colour bytes must end the page, because decodePcx looks for them by
        // counting back from the end. Missing colours are written as black to keep that length.
        out.append(char(0x0C));
        for (int i = 0; i < 256; ++i) {
            const QRgb c = i < pal.size() ? pal[i] : qRgb(0, 0, 0);
            out.append(char(qRed(c)));
            out.append(char(qGreen(c)));
            out.append(char(qBlue(c)));
        }
    } else {
        const QImage rgb = toRgb32(b.image);
        for (int y = 0; y < h; ++y) {
            const QRgb *s = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
            for (int p = 0; p < 3; ++p) {
                std::fill(l, l + bpl, 0);
                for (int x = 0; x < w; ++x)
                    l[x] = uchar(p == 0 ? qRed(s[x]) : p == 1 ? qGreen(s[x]) : qBlue(s[x]));
                rle(out, l, bpl);
            }
        }
    }
    return out;
}

// Pages are appended unchanged, so each must be a complete PCX stream. Too many pages give an
// empty array.
QByteArray buildDcx(const QList<QByteArray> &pages)
{
    if (pages.size() > kMaxDcxPages)
        return {};
    // One slot more than the page limit, so a zero entry always ends the table.
    const int headerSize = 4 + 4 * (kMaxDcxPages + 1);
    QByteArray out(headerSize, 0);
    qToLittleEndian<quint32>(0x3ADE68B1u, out.data());
    quint32 off = quint32(headerSize);
    for (int i = 0; i < pages.size(); ++i) {
        // Pages of 100 and 50 bytes get the offsets headerSize and headerSize + 100.
        qToLittleEndian<quint32>(off, out.data() + 4 + i * 4);
        off += quint32(pages[i].size());
    }
    for (const QByteArray &p : pages)
        out.append(p);
    return out;
}

namespace
{
// The bytes of page `i` of a DCX file: they run to the nearest following page start, or to the
// end of the file.
QByteArray dcxPageBytes(const QByteArray &data, const QList<quint32> &offs, int i)
{
    // Starts need not ascend: with 5000 and 4200 in 9000 bytes, the first page takes 5000 to 9000
    // and the second 4200 to 5000. The start must lie within `data`, as the length is computed
    // unsigned.
    quint32 end = quint32(data.size());
    for (quint32 o : offs)
        if (o > offs[i] && o < end)
            end = o;
    return QByteArray(data.constData() + offs[i], end - offs[i]);
}
} // namespace

// Returns false with `pages` empty when the data is neither PCX nor DCX. A plain PCX counts as one
// page.
bool splitPcxPages(const QByteArray &data, QList<QByteArray> &pages)
{
    pages.clear();
    const Container c = sniff(data);
    if (c == Container::PCX) {
        pages.append(data);
        return true;
    }
    if (c != Container::DCX)
        return false;
    const QList<quint32> offs = dcxOffsets(data);
    // Each page is a copy of its own bytes, so the pages live on after `data` (a temporary, a
    // buffer written again). The pages of distinct starts never overlap, and a damaged page table
    // that names one start many times gets that one copy shared: the copies together never
    // exceed the file.
    QHash<quint32, QByteArray> copied;
    for (int i = 0; i < offs.size(); ++i) {
        auto found = copied.constFind(offs[i]);
        if (found == copied.constEnd())
            found = copied.insert(offs[i], dcxPageBytes(data, offs, i));
        pages.append(*found);
    }
    return true;
}

// Copies just the page asked for; an index outside the table gives an empty array.
QByteArray dcxPage(const QByteArray &data, int index)
{
    const QList<quint32> offs = dcxOffsets(data);
    return index >= 0 && index < offs.size() ? dcxPageBytes(data, offs, index) : QByteArray();
}

} // namespace image

namespace image
{

// Takes a single PCX page, not a DCX container. `out` is left alone unless the whole decode
// succeeds.
int decodePcx(const QByteArray &d, ImageBitmap &out)
{
    // The size test covers every header read below, all of which stay within the first 128 bytes.
    if (d.size() < 128 || uchar(d[0]) != 0x0A)
        return ErrInvalidFormat;
    auto u16 = [&](int at) { return int(uchar(d[at])) | int(uchar(d[at + 1])) << 8; };
    const int bpp = uchar(d[3]), planes = uchar(d[65]);
    const int w = u16(8) - u16(4) + 1, h = u16(10) - u16(6) + 1, bpl = u16(66);
    if (w <= 0 || h <= 0 || w > 32767 || h > 32767 || qint64(w) * h > 256LL * 1024 * 1024)
        return ErrInvalidSize;
    const int total = bpp * planes;
    if (!((bpp == 1 && (planes == 1 || planes == 2 || planes == 3 || planes == 4)) ||
          (bpp == 2 && planes == 1) || (bpp == 4 && planes == 1) ||
          (bpp == 8 && (planes == 1 || planes == 3 || planes == 4))))
        return ErrSubTypeNotSupported;
    // Shorter lines would make the pixel loops read into the next plane or past the buffer.
    if (bpl < (w * bpp + 7) / 8)
        return ErrRead;
    // Decode the run-length data of every scan line (runs may cross line ends).
    const qint64 need = qint64(bpl) * planes * h;
    // Two bytes of the file code at most 63 of the page, and a page that comes out less than half
    // full is refused below: a damaged header that declares more than the file can hold is
    // refused before anything is allocated or decoded.
    const qint64 payload = d.size() - 128;
    // For example, 101 bytes yield at most 50 * 63 + 1 = 3151, the odd last byte being a literal.
    if (payload / 2 * 63 + payload % 2 < need / 2)
        return ErrRead;
    // Zero-filled, so whatever a cut-off file lacks decodes as zero samples.
    QByteArray raw(qsizetype(need), 0);
    uchar *r = reinterpret_cast<uchar *>(raw.data());
    qint64 n = 0;
    qsizetype p = 128;
    const qsizetype end = d.size();
    while (n < need && p < end) {
        uchar c = uchar(d[p++]);
        int run = 1;
        // A count of zero consumes its value byte and writes nothing.
        if ((c & 0xC0) == 0xC0) {
            run = c & 0x3F;
            if (p >= end)
                break;
            c = uchar(d[p++]);
        }
        // The second test ends a run that would pass the end of the buffer.
        while (run-- > 0 && n < need)
            r[n++] = c;
    }
    if (n < need / 2)
        return ErrRead; // far too short: not a usable image
    QList<QRgb> pal;
    if (total <= 4) {
        for (int i = 0; i < (1 << total); ++i)
            pal.append(qRgb(uchar(d[16 + i * 3]), uchar(d[17 + i * 3]), uchar(d[18 + i * 3])));
        // Two equal entries would make the picture one flat colour, so black and white replace
        // them.
        if (total == 1 && pal[0] == pal[1])
            pal = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    } else if (total == 8) {
        // Without the marker 769 bytes from the end, the samples are taken as grey levels.
        if (d.size() >= 769 && uchar(d[d.size() - 769]) == 0x0C) {
            const qsizetype at = d.size() - 768;
            for (int i = 0; i < 256; ++i)
                pal.append(
                    qRgb(uchar(d[at + i * 3]), uchar(d[at + i * 3 + 1]), uchar(d[at + i * 3 + 2])));
        } else {
            for (int i = 0; i < 256; ++i)
                pal.append(qRgb(i, i, i));
        }
    }
    const qint64 lineBytes = qint64(bpl) * planes;
    // Red, green and blue lie `bpl` bytes apart. A fourth plane is not read, but lineBytes still
    // steps over it.
    if (total >= 24) {
        QImage img(w, h, QImage::Format_RGB32);
        if (img.isNull())
            return ErrNoMemory;
        for (int y = 0; y < h; ++y) {
            const uchar *s = r + y * lineBytes;
            QRgb *o = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < w; ++x)
                o[x] = qRgb(s[x], s[bpl + x], s[2 * bpl + x]);
        }
        out.bits = 24;
        out.image = img;
    } else {
        QImage idx(w, h, QImage::Format_Indexed8);
        if (idx.isNull())
            return ErrNoMemory;
        idx.setColorTable(pal);
        for (int y = 0; y < h; ++y) {
            const uchar *s = r + y * lineBytes;
            uchar *o = idx.scanLine(y);
            for (int x = 0; x < w; ++x) {
                // Pixels are packed from the high bits down: at 4 bits, x = 3 is the low half of
                // byte 1; at 2 bits, x = 5 is byte 1 shifted by 4. Separate planes each supply one
                // bit, the reverse of the 4-bit branch in encodePcx.
                int v = 0;
                if (bpp == 8)
                    v = s[x];
                else if (bpp == 4)
                    v = (s[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
                else if (bpp == 2)
                    v = (s[x >> 2] >> (6 - 2 * (x & 3))) & 3;
                else
                    for (int pl = 0; pl < planes; ++pl)
                        v |= ((s[pl * bpl + (x >> 3)] >> (7 - (x & 7))) & 1) << pl;
                o[x] = uchar(v);
            }
        }
        // Depths of 2 and 3 bits are reported as 4.
        out.bits = total <= 1 ? 1 : total <= 4 ? 4 : 8;
        out.image = out.bits == 1 ? packMono(idx, pal) : idx;
    }
    // Zero or implausibly large resolutions are ignored, leaving the QImage default.
    const int xdpi = u16(12), ydpi = u16(14);
    if (xdpi > 0 && xdpi < 10000)
        out.image.setDotsPerMeterX(int(xdpi / 0.0254 + 0.5));
    if (ydpi > 0 && ydpi < 10000)
        out.image.setDotsPerMeterY(int(ydpi / 0.0254 + 0.5));
    return 0;
}

} // namespace image
