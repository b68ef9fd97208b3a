// The files a user brings to the journeys, made on disk by the test: a PDF, plain text, an
// OpenDocument text, an Office Open XML document, a TIFF of three pages, a JPEG and a PNG.
#pragma once

#include "imaging/tests/ImmaginiProva.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

namespace viaggi
{

namespace detail
{

// Works bit by bit without a table, in the reflected form of CRC-32 that zip headers carry. The
// register starts as all ones and is inverted at the end, so empty data gives 0.
inline std::uint32_t crc32(const QByteArray &dati)
{
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char ch : dati) {
        // The cast matters where char is signed: a byte of 0x80 or more would be sign-extended and
        // would disturb the upper 24 bits of the register.
        c ^= std::uint8_t(ch);
        // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied without a branch.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Appends the low n bytes of v, least significant first, whatever the byte order of the machine:
// 0x04034b50 with n = 4 gives 50 4B 03 04. n must not exceed 4, and higher bytes are dropped
// silently, so 70000 written with n = 2 becomes 4464.
inline void le(QByteArray &b, std::uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// A zip archive of stored (uncompressed) entries, in the given order.
inline QByteArray zip(const std::vector<std::pair<QByteArray, QByteArray>> &voci)
{
    // The central directory repeats each entry's checksum and sizes but must come after all the
    // entries, so it grows in its own buffer during the same loop.
    QByteArray out, centrale;
    for (const auto &[nome, dati] : voci) {
        // Taken before the entry is appended, because the directory must point at the start of the
        // local header. The first entry has offset 0; the next one starts after 30 header bytes
        // plus the first name and data.
        const std::uint32_t offset = std::uint32_t(out.size());
        const std::uint32_t crc = crc32(dati);
        QByteArray intestazione;
        le(intestazione, 0x04034b50u, 4);
        le(intestazione, 20, 2);
        le(intestazione, 0, 2);
        le(intestazione, 0, 2); // stored
        le(intestazione, 0, 4); // time and date
        le(intestazione, crc, 4);
        // Compressed and uncompressed size, equal because the data is stored as it is.
        le(intestazione, std::uint32_t(dati.size()), 4);
        le(intestazione, std::uint32_t(dati.size()), 4);
        le(intestazione, std::uint32_t(nome.size()), 2);
        le(intestazione, 0, 2);
        out += intestazione + nome + dati;
        le(centrale, 0x02014b50u, 4);
        le(centrale, 20, 2);
        le(centrale, 20, 2);
        le(centrale, 0, 2);
        le(centrale, 0, 2);
        le(centrale, 0, 4);
        le(centrale, crc, 4);
        le(centrale, std::uint32_t(dati.size()), 4);
        le(centrale, std::uint32_t(dati.size()), 4);
        le(centrale, std::uint32_t(nome.size()), 2);
        le(centrale, 0, 2);
        le(centrale, 0, 2);
        le(centrale, 0, 2);
        le(centrale, 0, 2);
        le(centrale, 0, 4);
        le(centrale, offset, 4);
        centrale += nome;
    }
    // Must be read before the directory is appended: the end record needs the place where the
    // directory starts.
    const std::uint32_t inizio = std::uint32_t(out.size());
    out += centrale;
    // The end record gives the entry count twice, for this disk and for the whole archive. With no
    // entries, these 22 bytes are the entire archive.
    le(out, 0x06054b50u, 4);
    le(out, 0, 2);
    le(out, 0, 2);
    le(out, std::uint32_t(voci.size()), 2);
    le(out, std::uint32_t(voci.size()), 2);
    le(out, std::uint32_t(centrale.size()), 4);
    le(out, inizio, 4);
    le(out, 0, 2);
    return out;
}

// Makes missing parent folders and replaces an existing file. A failed open or a short write gives
// false.
inline bool scriviFile(const QString &percorso, const QByteArray &dati)
{
    QDir().mkpath(QFileInfo(percorso).absolutePath());
    QFile f(percorso);
    return f.open(QIODevice::WriteOnly) && f.write(dati) == dati.size();
}

} // namespace detail

// A one-page PDF whose page reads `testo`.
inline bool creaPdf(const QString &percorso, const QString &testo)
{
    QDir().mkpath(QFileInfo(percorso).absolutePath());
    QPdfWriter pdf(percorso);
    // At 72 dots per inch one drawing unit is one point, so the text below starts 72 points across
    // with its baseline 100 points down.
    pdf.setResolution(72);
    QPainter p;
    if (!p.begin(&pdf))
        return false;
    QFont font = p.font();
    font.setPointSize(14);
    p.setFont(font);
    p.drawText(QPointF(72, 100), testo);
    // Ending the painter completes the PDF, so this has to come after the last drawing call.
    return p.end();
}

// The bytes go to disk unchanged, with no conversion of encoding or line ends.
inline bool creaTesto(const QString &percorso, const QByteArray &testo)
{
    return detail::scriviFile(percorso, testo);
}

// `testo` goes into the XML without escaping, so it must not contain characters such as & or <.
inline bool creaOdt(const QString &percorso, const QString &testo)
{
    const QByteArray contenuto =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">"
        "<office:body><office:text><text:p>" +
        testo.toUtf8() + "</text:p></office:text></office:body></office:document-content>";
    const QByteArray manifesto =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
        "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
        "manifest:version=\"1.2\"><manifest:file-entry manifest:full-path=\"/\" "
        "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/><manifest:file-entry "
        "manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
        "</manifest:manifest>";
    // OpenDocument wants mimetype first and uncompressed, so that the type can be read at a fixed
    // place: 30 header bytes plus the 8 of the name put it at byte 38.
    return detail::scriviFile(percorso,
                              detail::zip({{"mimetype", "application/vnd.oasis.opendocument.text"},
                                           {"content.xml", contenuto},
                                           {"META-INF/manifest.xml", manifesto}}));
}

// A reader follows the package relationship to word/document.xml and learns its type from the
// content types part, so the three parts must agree on that path. As in creaOdt, `testo` is not
// escaped.
inline bool creaDocx(const QString &percorso, const QString &testo)
{
    // The Override gives the main document its own type; by its extension alone it would count as
    // plain application/xml.
    const QByteArray tipi =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
        "Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Override "
        "PartName=\"/word/document.xml\" "
        "ContentType=\"application/"
        "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
    const QByteArray relazioni =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
        "Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "officeDocument\" Target=\"word/document.xml\"/></Relationships>";
    const QByteArray documento =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p>"
        "<w:r><w:t>" +
        testo.toUtf8() + "</w:t></w:r></w:p></w:body></w:document>";
    return detail::scriviFile(percorso, detail::zip({{"[Content_Types].xml", tipi},
                                                     {"_rels/.rels", relazioni},
                                                     {"word/document.xml", documento}}));
}

// Pages 1 to 3: 200 x 100, 120 x 90 and 64 x 48.
inline bool creaTiffTrePagine(const QString &percorso)
{
    QDir().mkpath(QFileInfo(percorso).absolutePath());
    return immagini_prova::tiffTrePagine(percorso);
}

// Draws a gradient: red grows to the right, green downwards, blue stays at 120. At a width of 160,
// column 80 has red 127 and the last column 253. A zero width or height leaves a null image, which
// save refuses with false.
inline bool creaImmagine(const QString &percorso, const char *formato, int w, int h)
{
    QDir().mkpath(QFileInfo(percorso).absolutePath());
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 120));
    // The format is passed explicitly, so the file's extension does not decide the encoding.
    return img.save(percorso, formato);
}

// The folder of mixed files the archiving journey brings: name -> made.
inline QStringList creaCartellaMista(const QString &cartella)
{
    // The calls below pick names by position, so a reordering here must be matched there or a file
    // gets the wrong kind of content.
    const QStringList nomi = {QStringLiteral("contratto.pdf"), QStringLiteral("appunti.txt"),
                              QStringLiteral("relazione.odt"), QStringLiteral("offerta.docx"),
                              QStringLiteral("scansione.tif"), QStringLiteral("foto.jpg"),
                              QStringLiteral("schema.png")};
    const QString d = cartella + QLatin1Char('/');
    // After the first failure the remaining files are not attempted. The caller then gets an empty
    // list, though files already written stay on disk.
    bool ok = creaPdf(d + nomi[0], QStringLiteral("Contratto di fornitura carta"));
    ok = ok && creaTesto(d + nomi[1], "Appunti della riunione sul bilancio\n");
    ok = ok && creaOdt(d + nomi[2], QStringLiteral("Relazione annuale"));
    ok = ok && creaDocx(d + nomi[3], QStringLiteral("Offerta commerciale"));
    ok = ok && creaTiffTrePagine(d + nomi[4]);
    ok = ok && creaImmagine(d + nomi[5], "JPEG", 160, 120);
    ok = ok && creaImmagine(d + nomi[6], "PNG", 90, 60);
    if (!ok)
        return {};
    QStringList percorsi;
    for (const QString &n : nomi)
        percorsi << d + n;
    // Full paths, in the same order as the names.
    return percorsi;
}

} // namespace viaggi
