#include "platform/image/RasterReduced.h"

#include "platform/image/AreaReducer.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <png.h>

namespace image
{

namespace
{

// A whole interlaced PNG page, or a GIF frame, is held while it is read: no more than this.
constexpr qint64 kMaxWholeBytes = qint64(256) << 20;

// A sample with its alpha on white, as the imaging control shows transparent parts.
inline uchar onWhite(int c, int a)
{
    if (a == 255)
        return uchar(c);
    return uchar((c * a + 255 * (255 - a)) / 255);
}

// The output size for a `w` x `h` page: the thumbnail's, or the page's own when not larger.
QSize outputSize(int w, int h, int side)
{
    return std::max(w, h) > side ? thumbnailSize(w, h, side) : QSize(w, h);
}

// --- PNG --------------------------------------------------------------------------------------

// Everything the decode touches after setjmp lives here, on the heap, so a jump back leaves
// nothing in a register-held local and skips no destructor.
struct PngDecode {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const uchar *data = nullptr;
    size_t size = 0, at = 0;
    std::vector<uchar> row;
    std::vector<uchar> whole;
    std::vector<uchar> laid; // a row with its alpha laid on white, or its palette looked up
    // The palette's colours, red, green, blue for each index, each laid on white by its alpha.
    std::vector<uchar> colours;
    std::optional<AreaReducer> reducer;
    ~PngDecode()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

[[noreturn]] void pngFail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void pngQuiet(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep out, size_t n)
{
    auto *d = static_cast<PngDecode *>(png_get_io_ptr(png));
    if (n > d->size - d->at)
        png_error(png, "truncated");
    std::memcpy(out, d->data + d->at, n);
    d->at += n;
}

} // namespace

QImage decodePngThumbnail(const QByteArray &data, int side, qint64 maxPixels)
{
    if (side < 1 || data.size() < 8 ||
        png_sig_cmp(reinterpret_cast<png_const_bytep>(data.constData()), 0, 8) != 0)
        return QImage();
    auto job = std::make_unique<PngDecode>();
    PngDecode *const d = job.get();
    d->data = reinterpret_cast<const uchar *>(data.constData());
    d->size = size_t(data.size());
    d->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngQuiet);
    if (!d->png)
        return QImage();
    d->info = png_create_info_struct(d->png);
    if (!d->info)
        return QImage();
    if (setjmp(png_jmpbuf(d->png)))
        return QImage();
    png_set_read_fn(d->png, d, pngRead);
    // The compressed stream's own checksum is not summed again: every chunk's CRC, checked as
    // always, already catches damaged data, and the sum costs a tenth of the decode.
    png_set_option(d->png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(d->png, d->info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, type = 0, interlace = 0;
    png_get_IHDR(d->png, d->info, &w, &h, &depth, &type, &interlace, nullptr, nullptr);
    if (w == 0 || h == 0 || w > 32767 * 4 || h > 32767 * 4 || qint64(w) * h > maxPixels)
        return QImage();
    // Samples as the imaging control keeps them: 16 bits rounded to 8, low-bit grey spread to 8
    // bits, palette indices one a byte (looked up below), transparency as alpha, laid on white
    // below. Colour stays three samples a pixel and grey one: the libraries' own transformations
    // to four-byte pixels would cost as much as the averaging.
    const bool palette = type == PNG_COLOR_TYPE_PALETTE;
    if (depth == 16)
        png_set_scale_16(d->png);
    if (palette && depth < 8)
        png_set_packing(d->png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(d->png);
    const bool trns = png_get_valid(d->png, d->info, PNG_INFO_tRNS) != 0;
    std::vector<uchar> &colours = d->colours;
    if (palette) {
        png_colorp entries = nullptr;
        int count = 0;
        if (!png_get_PLTE(d->png, d->info, &entries, &count) || count <= 0)
            return QImage();
        png_bytep alphas = nullptr;
        int alphaCount = 0;
        if (trns)
            png_get_tRNS(d->png, d->info, &alphas, &alphaCount, nullptr);
        // An index past the palette shows its first colour, as the imaging control shows it.
        colours.resize(256 * 3);
        for (int i = 0; i < 256; ++i) {
            const int e = i < count ? i : 0;
            const int a = e < alphaCount ? alphas[e] : 255;
            colours[size_t(i) * 3] = onWhite(entries[e].red, a);
            colours[size_t(i) * 3 + 1] = onWhite(entries[e].green, a);
            colours[size_t(i) * 3 + 2] = onWhite(entries[e].blue, a);
        }
    } else if (trns) {
        png_set_tRNS_to_alpha(d->png);
    }
    const bool alpha = !palette && (trns || (type & PNG_COLOR_MASK_ALPHA));
    const bool grey = !(type & PNG_COLOR_MASK_COLOR);
    const int passes = png_set_interlace_handling(d->png);
    png_read_update_info(d->png, d->info);
    const size_t line = png_get_rowbytes(d->png, d->info);
    const int samples = palette ? 1 : (grey ? 1 : 3) + (alpha ? 1 : 0);
    if (line != size_t(w) * size_t(samples))
        return QImage();
    d->reducer.emplace(int(w), int(h), outputSize(int(w), int(h), side),
                       grey ? AreaReducer::Samples::Grey : AreaReducer::Samples::Rgb);
    if (!d->reducer->isValid())
        return QImage();
    if (palette || alpha)
        d->laid.resize(size_t(w) * (grey ? 1 : 3));
    auto feed = [d, palette, alpha, grey, w](const uchar *row) {
        if (palette) {
            uchar *o = d->laid.data();
            for (png_uint_32 x = 0; x < w; ++x, o += 3)
                std::memcpy(o, &d->colours[size_t(row[x]) * 3], 3);
            row = d->laid.data();
        } else if (alpha) {
            const int n = grey ? 1 : 3;
            uchar *o = d->laid.data();
            for (png_uint_32 x = 0; x < w; ++x, row += n + 1, o += n)
                for (int c = 0; c < n; ++c)
                    o[c] = onWhite(row[c], row[n]);
            row = d->laid.data();
        }
        d->reducer->addRow(row);
    };
    if (passes == 1) {
        d->row.resize(line);
        for (png_uint_32 y = 0; y < h; ++y) {
            png_read_row(d->png, d->row.data(), nullptr);
            feed(d->row.data());
        }
    } else {
        // An interlaced page comes in passes over the whole page.
        if (qint64(line) * h > kMaxWholeBytes)
            return QImage();
        d->whole.assign(line * h, 0);
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < h; ++y)
                png_read_row(d->png, d->whole.data() + size_t(y) * line, nullptr);
        for (png_uint_32 y = 0; y < h; ++y)
            feed(d->whole.data() + size_t(y) * line);
    }
    // The rest of the file is read as the imaging library reads it: a damaged end is its to judge.
    png_read_end(d->png, nullptr);
    return d->reducer->result();
}

// --- BMP --------------------------------------------------------------------------------------

namespace
{

quint32 le32(const QByteArray &d, qsizetype at)
{
    return quint32(uchar(d[at])) | quint32(uchar(d[at + 1])) << 8 |
           quint32(uchar(d[at + 2])) << 16 | quint32(uchar(d[at + 3])) << 24;
}

quint16 le16(const QByteArray &d, qsizetype at)
{
    return quint16(uchar(d[at]) | uchar(d[at + 1]) << 8);
}

// The palette indices of a run-length coded page (`bits` 8 or 4), one byte a pixel, rows from the
// bottom as they are stored; pixels the coding skips are index 0. A row's runs may cover its
// padding up to whole 32-bit words, as common writers code it (those pixels are not the page's).
// False for a stream that is not sound otherwise (a run past that, or past the page, data that
// ends before the page's end mark): such a file is left to the imaging library.
bool decodeBmpRuns(const uchar *p, size_t size, qint32 w, qint32 h, int bits,
                   std::vector<uchar> &indices)
{
    if (qint64(w) * h > kMaxWholeBytes)
        return false;
    indices.assign(size_t(w) * size_t(h), 0);
    const qint64 padded = (qint64(w) * bits + 31) / 32 * 32 / bits;
    const uchar *const end = p + size;
    qint64 x = 0, y = 0;
    auto put = [&](int index) {
        if (x < w)
            indices[size_t(y) * size_t(w) + size_t(x)] = uchar(index);
        ++x;
    };
    while (end - p >= 2) {
        const int n = p[0], v = p[1];
        p += 2;
        if (n > 0) {
            // A run of n pixels: one index, or two taking turns.
            if (y >= h || x + n > padded)
                return false;
            for (int i = 0; i < n; ++i)
                put(bits == 8 ? v : (i % 2 ? v & 0x0f : v >> 4));
            continue;
        }
        if (v == 0) { // end of row
            x = 0;
            ++y;
        } else if (v == 1) { // end of page
            return true;
        } else if (v == 2) { // a jump right and up
            if (end - p < 2)
                return false;
            x += p[0];
            y += p[1];
            p += 2;
            if (x > w || y > h || (y == h && x > 0))
                return false;
        } else { // v pixels given one by one, padded to whole 16-bit words
            const qint64 bytes = bits == 8 ? v : (v + 1) / 2;
            const qint64 coded = (bytes + 1) / 2 * 2;
            if (y >= h || x + v > padded || end - p < coded)
                return false;
            for (int i = 0; i < v; ++i)
                put(bits == 8 ? p[i] : (i % 2 ? p[i / 2] & 0x0f : p[i / 2] >> 4));
            p += coded;
        }
    }
    return false;
}

} // namespace

QImage decodeBmpThumbnail(const QByteArray &data, int side, qint64 maxPixels)
{
    if (side < 1 || data.size() < 54 || data[0] != 'B' || data[1] != 'M')
        return QImage();
    const quint32 offset = le32(data, 10), header = le32(data, 14);
    // The Windows headers from the first (40 bytes) to the fifth (124); the OS/2 one is left to
    // the imaging library.
    if (header < 40 || header > 124 || 14 + qsizetype(header) > data.size())
        return QImage();
    const qint32 w = qint32(le32(data, 18)), rawH = qint32(le32(data, 22));
    const int planes = le16(data, 26), bits = le16(data, 28);
    const quint32 compression = le32(data, 30), used = le32(data, 46);
    // Uncoded rows, or run-length coded ones of 8 or 4 bits (as the program itself writes
    // palette pages).
    const bool rle = (compression == 1 && bits == 8) || (compression == 2 && bits == 4);
    if (w <= 0 || rawH == 0 || rawH == std::numeric_limits<qint32>::min() || planes != 1 ||
        (compression != 0 && !rle) || (bits != 1 && bits != 4 && bits != 8 && bits != 24) ||
        (rle && rawH < 0))
        return QImage();
    const bool topDown = rawH < 0;
    const qint32 h = topDown ? -rawH : rawH;
    if (w > 32767 * 4 || h > 32767 * 4 || qint64(w) * h > maxPixels)
        return QImage();
    // The colour table, red, green, blue for each index; an index past its entries shows the
    // first colour, as the imaging control shows it.
    std::vector<uchar> colours;
    if (bits <= 8) {
        const quint32 most = 1u << bits;
        const quint32 n = used == 0 ? most : used;
        if (n > most)
            return QImage();
        const qint64 table = 14 + qint64(header);
        if (table + qint64(n) * 4 > qint64(offset) || table + qint64(n) * 4 > data.size())
            return QImage();
        colours.resize(256 * 3);
        for (quint32 i = 0; i < 256; ++i) {
            const qsizetype at = qsizetype(table + qint64(i < n ? i : 0) * 4);
            colours[i * 3] = uchar(data[at + 2]);
            colours[i * 3 + 1] = uchar(data[at + 1]);
            colours[i * 3 + 2] = uchar(data[at]);
        }
    }
    const qint64 stride = (qint64(w) * bits + 31) / 32 * 4;
    if (qint64(offset) < 14 + qint64(header) ||
        qint64(offset) + (rle ? 0 : stride * h) > data.size())
        return QImage();
    AreaReducer reducer(w, h, outputSize(w, h, side),
                        bits == 24 ? AreaReducer::Samples::Bgr : AreaReducer::Samples::Rgb);
    if (!reducer.isValid())
        return QImage();
    std::vector<uchar> row(bits == 24 ? 0 : size_t(w) * 3);
    const uchar *pixels = reinterpret_cast<const uchar *>(data.constData()) + offset;
    if (rle) {
        std::vector<uchar> indices;
        if (!decodeBmpRuns(pixels, size_t(data.size() - qsizetype(offset)), w, h, bits, indices))
            return QImage();
        for (qint32 y = 0; y < h; ++y) {
            const uchar *s = indices.data() + size_t(h - 1 - y) * size_t(w);
            uchar *o = row.data();
            for (qint32 x = 0; x < w; ++x, o += 3)
                std::memcpy(o, &colours[size_t(s[x]) * 3], 3);
            reducer.addRow(row.data());
        }
        return reducer.result();
    }
    for (qint32 y = 0; y < h; ++y) {
        const uchar *s = pixels + stride * (topDown ? y : h - 1 - y);
        if (bits == 24) {
            // The file's own rows.
            reducer.addRow(s);
            continue;
        }
        uchar *o = row.data();
        for (qint32 x = 0; x < w; ++x, o += 3) {
            const int index = bits == 8   ? s[x]
                              : bits == 4 ? (s[x / 2] >> (x % 2 ? 0 : 4)) & 0x0f
                                          : (s[x / 8] >> (7 - x % 8)) & 1;
            std::memcpy(o, &colours[size_t(index) * 3], 3);
        }
        reducer.addRow(row.data());
    }
    return reducer.result();
}

// --- GIF --------------------------------------------------------------------------------------

namespace
{

// The first image of a GIF file, when it covers the whole logical screen at its origin (it is then
// the page whichever reader draws it): its colours (red, green, blue for each index, the
// transparent one white) and its pixels' indices, rows in page order.
struct GifFrame {
    int width = 0, height = 0;
    std::vector<uchar> colours;
    int colourCount = 0;
    std::vector<uchar> indices;
};

// The frame's coded data, from its code size on, decoded into `f.indices`. False for anything not
// sound to the letter (a code not yet defined, more or fewer pixels than the frame's, the closing
// empty block missing): such a file is left to the imaging library, which refuses a cut one
// where another reader would draw what it has.
bool decodeGifCodes(const QByteArray &d, qsizetype p, bool interlaced, GifFrame &f)
{
    if (p >= d.size())
        return false;
    const int minimum = uchar(d[p++]);
    if (minimum < 2 || minimum > 8)
        return false;
    const qint64 total = qint64(f.width) * f.height;
    std::vector<uchar> out(static_cast<size_t>(total));
    const int clear = 1 << minimum, endCode = clear + 1;
    std::vector<quint16> prefix(4096);
    std::vector<uchar> suffix(4096), stack(4097);
    for (int i = 0; i < clear; ++i)
        suffix[size_t(i)] = uchar(i);
    int size = minimum + 1, next = endCode + 1, previous = -1;
    uchar first = 0;
    quint32 bits = 0;
    int held = 0;
    qint64 written = 0;
    bool ended = false;
    // The sub-blocks, one after the other.
    while (p < d.size()) {
        const int block = uchar(d[p++]);
        if (block == 0) {
            if (written != total)
                return false;
            if (!interlaced) {
                f.indices = std::move(out);
                return true;
            }
            // An interlaced frame's rows come in four passes: every 8th from row 0, every 8th
            // from 4, every 4th from 2, every 2nd from 1.
            f.indices.resize(out.size());
            const size_t w = size_t(f.width);
            int y = 0;
            for (const auto &[start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                for (int r = start; r < f.height; r += step, ++y)
                    std::memcpy(f.indices.data() + size_t(r) * w, out.data() + size_t(y) * w, w);
            return true;
        }
        if (p + block > d.size())
            return false;
        const uchar *b = reinterpret_cast<const uchar *>(d.constData()) + p;
        p += block;
        for (int i = 0; i < block && !ended; ++i) {
            bits |= quint32(b[i]) << held;
            held += 8;
            while (held >= size && !ended) {
                const int code = int(bits & ((1u << size) - 1));
                bits >>= size;
                held -= size;
                if (code == clear) {
                    size = minimum + 1;
                    next = endCode + 1;
                    previous = -1;
                    continue;
                }
                if (code == endCode) {
                    ended = true;
                    break;
                }
                if (previous < 0) {
                    if (code >= clear)
                        return false;
                    if (written >= total)
                        return false;
                    out[size_t(written++)] = uchar(code);
                    first = uchar(code);
                    previous = code;
                    continue;
                }
                int c = code, depth = 0;
                if (code > next || (code == next && next >= 4096))
                    return false;
                if (code == next) {
                    stack[size_t(depth++)] = first;
                    c = previous;
                }
                while (c >= clear) {
                    stack[size_t(depth++)] = suffix[size_t(c)];
                    c = prefix[size_t(c)];
                }
                stack[size_t(depth++)] = uchar(c);
                first = uchar(c);
                if (written + depth > total)
                    return false;
                while (depth > 0)
                    out[size_t(written++)] = stack[size_t(--depth)];
                if (next < 4096) {
                    prefix[size_t(next)] = quint16(previous);
                    suffix[size_t(next)] = first;
                    ++next;
                    if (next == (1 << size) && size < 12)
                        ++size;
                }
                previous = code;
            }
        }
        if (ended && written != total)
            return false;
    }
    return false;
}

bool readGifFrame(const QByteArray &d, GifFrame &f)
{
    if (d.size() < 13 || !(d.startsWith("GIF87a") || d.startsWith("GIF89a")))
        return false;
    const int sw = le16(d, 6), sh = le16(d, 8), packed = uchar(d[10]);
    qsizetype p = 13;
    int transparent = -1;
    // The colours of a table at `at` of 2^(bits+1) entries, that transparent index white.
    auto table = [&](qsizetype at, int bits) {
        const int n = 2 << bits;
        if (at + 3 * n > d.size())
            return false;
        f.colours.assign(256 * 3, 0);
        f.colourCount = n;
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < 3; ++c)
                f.colours[size_t(i) * 3 + size_t(c)] =
                    i == transparent ? 255 : uchar(d[at + 3 * i + c]);
        return true;
    };
    const qsizetype global = p;
    if (packed & 0x80)
        p += 3 * (2 << (packed & 7));
    while (p < d.size()) {
        const uchar kind = uchar(d[p]);
        if (kind == 0x2c) {
            if (p + 10 > d.size() || le16(d, p + 1) != 0 || le16(d, p + 3) != 0 ||
                le16(d, p + 5) != sw || le16(d, p + 7) != sh || sw == 0 || sh == 0)
                return false;
            f.width = sw;
            f.height = sh;
            const int local = uchar(d[p + 9]);
            p += 10;
            if (local & 0x80) {
                if (!table(p, local & 7))
                    return false;
                p += 3 * (2 << (local & 7));
            } else if (!(packed & 0x80) || !table(global, packed & 7)) {
                return false;
            }
            return decodeGifCodes(d, p, (local & 0x40) != 0, f);
        }
        if (kind != 0x21 || p + 2 > d.size())
            return false;
        // A graphic control block before the image may name its transparent index.
        if (uchar(d[p + 1]) == 0xf9 && p + 7 <= d.size() && uchar(d[p + 2]) >= 4 &&
            (uchar(d[p + 3]) & 1))
            transparent = uchar(d[p + 6]);
        p += 2;
        while (p < d.size() && uchar(d[p]) != 0)
            p += 1 + uchar(d[p]);
        ++p;
    }
    return false;
}

} // namespace

QImage decodeGifThumbnail(const QByteArray &data, int side, qint64 maxPixels)
{
    if (side < 1 || data.size() < 13)
        return QImage();
    const int w = le16(data, 6), h = le16(data, 8);
    if (w == 0 || h == 0 || qint64(w) * h > maxPixels || qint64(w) * h > kMaxWholeBytes)
        return QImage();
    GifFrame f;
    if (!readGifFrame(data, f))
        return QImage();
    AreaReducer reducer(w, h, outputSize(w, h, side), AreaReducer::Samples::Rgb);
    if (!reducer.isValid())
        return QImage();
    std::vector<uchar> row(size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        const uchar *s = f.indices.data() + size_t(y) * size_t(w);
        uchar *o = row.data();
        for (int x = 0; x < w; ++x, o += 3) {
            // An index past the frame's colours is left to the imaging library.
            if (s[x] >= f.colourCount)
                return QImage();
            std::memcpy(o, &f.colours[size_t(s[x]) * 3], 3);
        }
        reducer.addRow(row.data());
    }
    return reducer.result();
}

} // namespace image
