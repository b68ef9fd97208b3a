// The text of the files documents point to, as the index reads it and as the viewer counts its
// words: plain text (UTF-8, UTF-16 with a byte-order mark, otherwise Windows-1252), HTML, PDF
// (Poppler, page by page, see PdfText.h), the zip-based office formats (OpenDocument and Office
// Open XML) and legacy Word files (through antiword). Files compressed or encrypted by our own
// protection are refused; images and formats without text give no text, and say so.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace velmora::fulltext
{

enum class FileKind {
    Missing,   // not found or not readable
    Protected, // compressed or encrypted in place by our protection
    PlainText,
    Html,
    Pdf,
    Office,     // OpenDocument, Office Open XML
    LegacyWord, // binary Word (.doc)
    Image,
    Unknown,
};

struct Extraction {
    bool ok = false; // the file was read (its text may still be empty)
    FileKind kind = FileKind::Unknown;
    QString text;
    QString message;      // why nothing or no text was read; empty for an ordinary text
    bool stopped = false; // the stop callback asked to stop part-way
};

// Longest text kept of one file, in UTF-16 units; the rest is not indexed.
constexpr qsizetype MaxTextLength = 32 * 1024 * 1024;
// Longest time antiword may take over one file.
constexpr int AntiwordTimeoutMs = 30000;

// Reads the text of a file. `stop` (optional) is asked between pages and steps of long files; when
// it answers true the extraction ends with `stopped` set and `ok` false.
Extraction extractText(const QString &path, const std::function<bool()> &stop = {});

// The kind of a file from its first bytes and, where they say nothing, its name.
FileKind sniffKind(const QString &path, const QByteArray &head);

// True when the file is compressed or encrypted by our protection.
bool isProtectedFile(const QString &path);

// Decoders, for the viewer's own use as well.
QString decodePlainText(const QByteArray &bytes);
QString decodeWindows1252(const QByteArray &bytes);
// True when `bytes` are well-formed UTF-8 (what decodePlainText takes as UTF-8).
bool isValidUtf8(const QByteArray &bytes);
QString htmlToText(const QByteArray &bytes);
// The text of an office document's XML part (paragraphs end in a line break).
QString officeXmlToText(const QByteArray &xml, bool openDocument);

} // namespace velmora::fulltext
