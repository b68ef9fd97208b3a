// Small files of every kind the engine reads, written by the tests themselves.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPageSize>
#include <QPainter>
#include <QPair>
#include <QPrinter>
#include <QString>
#include <QStringList>

#include <zlib.h>

namespace velmora::fulltext::test
{

// Replaces an existing file and counts a partial write as failure. The directory must already
// exist, as QFile does not create it.
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    return f.write(bytes) == bytes.size();
}

// A zip archive; entries deflated unless `stored`.
inline QByteArray makeZip(const QList<QPair<QString, QByteArray>> &entries, bool stored = false)
{
    // Zip numbers are little-endian; writing byte by byte gives the same archive on every
    // platform.
    auto le16 = [](QByteArray &b, quint16 v) {
        b.append(char(v & 0xFF));
        b.append(char(v >> 8));
    };
    auto le32 = [](QByteArray &b, quint32 v) {
        for (int i = 0; i < 4; ++i) {
            b.append(char((v >> (8 * i)) & 0xFF));
        }
    };
    // The local headers with their data and the central directory grow side by side, because each
    // directory record repeats its entry's sizes and CRC; the directory is appended once the last
    // entry is written.
    QByteArray out, dir;
    for (const auto &[name, data] : entries) {
        const QByteArray n = name.toUtf8();
        // The CRC covers the original bytes, not the packed ones, which is what ZipReader::read
        // checks after inflating.
        const quint32 crc =
            quint32(crc32(crc32(0, Z_NULL, 0), reinterpret_cast<const Bytef *>(data.constData()),
                          uInt(data.size())));
        QByteArray packed = data;
        quint16 method = 0;
        if (!stored) {
            method = 8;
            // Room for the worst case, since data that does not compress can grow; the buffer is
            // cut to the real length after deflating.
            packed.resize(qsizetype(compressBound(uLong(data.size()))) + 16);
            z_stream zs{};
            deflateInit2(&zs, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
            zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
            zs.avail_in = uInt(data.size());
            zs.next_out = reinterpret_cast<Bytef *>(packed.data());
            zs.avail_out = uInt(packed.size());
            deflate(&zs, Z_FINISH);
            packed.resize(qsizetype(zs.total_out));
            deflateEnd(&zs);
        }
        // Taken before the header is written, so it is where this entry's local header starts; the
        // directory record stores it below.
        const quint32 offset = quint32(out.size());
        le32(out, 0x04034b50);
        le16(out, 20);
        // Flag 0x800 declares the name as UTF-8, matching toUtf8 above, and makes ZipReader decode
        // it that way.
        le16(out, 0x800);
        le16(out, method);
        le16(out, 0);
        le16(out, 0);
        le32(out, crc);
        le32(out, quint32(packed.size()));
        le32(out, quint32(data.size()));
        le16(out, quint16(n.size()));
        le16(out, 0);
        out += n;
        out += packed;

        le32(dir, 0x02014b50);
        le16(dir, 20);
        le16(dir, 20);
        le16(dir, 0x800);
        le16(dir, method);
        le16(dir, 0);
        le16(dir, 0);
        le32(dir, crc);
        le32(dir, quint32(packed.size()));
        le32(dir, quint32(data.size()));
        le16(dir, quint16(n.size()));
        le16(dir, 0);
        le16(dir, 0);
        le16(dir, 0);
        le16(dir, 0);
        le32(dir, 0);
        le32(dir, offset);
        dir += n;
    }
    // One stored entry "a" of 3 bytes takes 30 + 1 + 3 = 34 bytes, so the directory starts at 34;
    // with its 47 bytes and the 22-byte end record the archive has 103.
    const quint32 dirOffset = quint32(out.size());
    out += dir;
    le32(out, 0x06054b50);
    le16(out, 0);
    le16(out, 0);
    le16(out, quint16(entries.size()));
    le16(out, quint16(entries.size()));
    le32(out, quint32(dir.size()));
    le32(out, dirOffset);
    le16(out, 0);
    return out;
}

// An OpenDocument text whose paragraphs are `paragraphs`.
inline QByteArray makeOdt(const QStringList &paragraphs)
{
    // The word "ignored" stands outside office:body, so a reader that takes only the body does not
    // return it.
    QByteArray content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<office:document-content "
                         "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\">"
                         "<office:automatic-styles><style>ignored</style></office:automatic-styles>"
                         "<office:body><office:text>";
    for (const QString &p : paragraphs) {
        // Escaping keeps "&" and "<" in a paragraph from breaking the XML; "a<b" is written as
        // "a&lt;b".
        content += "<text:p>" + p.toHtmlEscaped().toUtf8() + "</text:p>";
    }
    content += "</office:text></office:body></office:document-content>";
    return makeZip({{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text"},
                    {QStringLiteral("content.xml"), content}});
}

// A PDF with one line of text per entry, `perPage` lines a page.
inline bool makePdf(const QString &path, const QStringList &lines, int perPage = 40)
{
    // Declared before the painter, so that the painter is destroyed first, also on an early
    // return.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(11);
    painter.setFont(font);
    // Measured after setFont and through the painter, so the height is in the printer's own units
    // at its resolution.
    const int lineHeight = painter.fontMetrics().height() * 3 / 2;
    int y = lineHeight;
    int onPage = 0;
    for (const QString &line : lines) {
        // The break comes before a line that no longer fits the count, so 80 lines at 40 a page
        // give two pages and no empty third. Nothing compares y with the page height: perPage must
        // be small enough for the page.
        if (onPage == perPage) {
            printer.newPage();
            y = lineHeight;
            onPage = 0;
        }
        // y is the baseline, hence the start one line height down. Text is not wrapped, so a long
        // line runs off the page.
        painter.drawText(200, y, line);
        y += lineHeight;
        ++onPage;
    }
    return painter.end();
}

// The first bytes of a file our protection has encrypted.
inline QByteArray protectedBytes(char kind = 'E')
{
    // The length is given explicitly; with the kind byte, the next byte and 120 bytes of filler
    // the result is 6 + 1 + 1 + 120 = 128 bytes long.
    QByteArray b("\x89VLMR\x1A", 6);
    b.append(kind);
    b.append('\x01');
    b.append(QByteArray(120, '\x5A'));
    return b;
}

} // namespace velmora::fulltext::test
