#include "platform/fulltext/TextExtractor.h"

#include "platform/crypt/ProtectedFormat.h"
#include "platform/crypt/Velmora32.h"

#include "platform/fulltext/PdfText.h"
#include "platform/fulltext/ZipReader.h"

#include <QCollator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <poppler-qt6.h>

#include <algorithm>

namespace velmora::fulltext
{

namespace
{

constexpr qint64 MaxZipPart = 256 * 1024 * 1024;   // largest office part we inflate
constexpr qint64 MaxPlainFile = 2 * MaxTextLength; // bytes of a text or HTML file we read

// The header our protection puts in front of a compressed or encrypted file.
bool hasProtectionHeader(const QByteArray &head)
{
    return Velmora32::format::kindOf(reinterpret_cast<const unsigned char *>(head.constData()),
                                     size_t(head.size())) != Velmora32::format::Kind::None;
}

QString lowerSuffix(const QString &path)
{
    return QFileInfo(path).suffix().toLower();
}

bool isImageHead(const QByteArray &h)
{
    auto starts = [&](const char *m, int n) {
        return h.size() >= n && memcmp(h.constData(), m, size_t(n)) == 0;
    };
    return starts("\x89PNG\r\n\x1A\n", 8) || starts("\xFF\xD8\xFF", 3) || starts("GIF87a", 6) ||
           starts("GIF89a", 6) || starts("II*\0", 4) || starts("MM\0*", 4) ||
           starts("\xB1\x68\xDE\x3A", 4) /* DCX */ ||
           (h.size() >= 12 && starts("RIFF", 4) && memcmp(h.constData() + 8, "WEBP", 4) == 0) ||
           starts("\0\0\0\x0CjP  ", 8) /* JPEG 2000 */;
}

bool isImageSuffix(const QString &suffix)
{
    static const QStringList list = {
        QStringLiteral("tif"),  QStringLiteral("tiff"), QStringLiteral("jpg"),
        QStringLiteral("jpeg"), QStringLiteral("jpe"),  QStringLiteral("png"),
        QStringLiteral("gif"),  QStringLiteral("bmp"),  QStringLiteral("dib"),
        QStringLiteral("pcx"),  QStringLiteral("dcx"),  QStringLiteral("tga"),
        QStringLiteral("cal"),  QStringLiteral("cals"), QStringLiteral("ico"),
        QStringLiteral("wmf"),  QStringLiteral("emf"),  QStringLiteral("psd"),
        QStringLiteral("jp2"),  QStringLiteral("webp"), QStringLiteral("pbm"),
        QStringLiteral("pgm"),  QStringLiteral("ppm"),  QStringLiteral("xpm")};
    return list.contains(suffix);
}

bool isHtmlSuffix(const QString &suffix)
{
    return suffix == QLatin1String("htm") || suffix == QLatin1String("html") ||
           suffix == QLatin1String("xhtml") || suffix == QLatin1String("shtml") ||
           suffix == QLatin1String("xml");
}

// Text when it holds no NUL byte and few control characters.
bool looksLikeText(const QByteArray &head)
{
    if (head.isEmpty()) {
        return true;
    }
    int control = 0;
    for (char ch : head) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0) {
            return false;
        }
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A &&
            c != 0x1B) {
            ++control;
        }
    }
    return control * 20 < head.size();
}

bool validUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        char32_t min;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            min = 0x10000;
        } else {
            return false;
        }
        char32_t cp = c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

QString capped(QString text)
{
    if (text.size() > MaxTextLength) {
        text.truncate(MaxTextLength);
    }
    return text;
}

// ---- HTML ----------------------------------------------------------------------------------

const QHash<QString, char32_t> &namedEntities()
{
    static const QHash<QString, char32_t> table = [] {
        QHash<QString, char32_t> t;
        t.insert(QStringLiteral("amp"), '&');
        t.insert(QStringLiteral("lt"), '<');
        t.insert(QStringLiteral("gt"), '>');
        t.insert(QStringLiteral("quot"), '"');
        t.insert(QStringLiteral("apos"), '\'');
        // The Latin-1 names, 160 to 255, in order.
        static const char *latin1[] = {
            "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",
            "uml",    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",
            "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",  "para",   "middot",
            "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest",
            "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
            "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",
            "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",
            "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",
            "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
            "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
            "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
            "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
        for (int i = 0; i < 96; ++i) {
            t.insert(QString::fromLatin1(latin1[i]), char32_t(160 + i));
        }
        t.insert(QStringLiteral("euro"), 0x20AC);
        t.insert(QStringLiteral("ndash"), 0x2013);
        t.insert(QStringLiteral("mdash"), 0x2014);
        t.insert(QStringLiteral("lsquo"), 0x2018);
        t.insert(QStringLiteral("rsquo"), 0x2019);
        t.insert(QStringLiteral("ldquo"), 0x201C);
        t.insert(QStringLiteral("rdquo"), 0x201D);
        t.insert(QStringLiteral("hellip"), 0x2026);
        t.insert(QStringLiteral("bull"), 0x2022);
        t.insert(QStringLiteral("OElig"), 0x152);
        t.insert(QStringLiteral("oelig"), 0x153);
        t.insert(QStringLiteral("trade"), 0x2122);
        return t;
    }();
    return table;
}

void appendCodePoint(QString &out, char32_t c)
{
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        out += QChar(0xFFFD);
    } else {
        out += QString::fromUcs4(&c, 1);
    }
}

// Decodes the entities of a run of text and appends it.
void appendDecoded(QString &out, QStringView text)
{
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar ch = text[i];
        if (ch != QLatin1Char('&')) {
            out += ch;
            ++i;
            continue;
        }
        const qsizetype semi = text.indexOf(QLatin1Char(';'), i + 1);
        if (semi < 0 || semi - i > 12) {
            out += ch;
            ++i;
            continue;
        }
        const QStringView name = text.mid(i + 1, semi - i - 1);
        bool done = false;
        if (name.startsWith(QLatin1Char('#')) && name.size() > 1) {
            bool ok = false;
            const uint code = (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X'))
                                  ? name.mid(2).toUInt(&ok, 16)
                                  : name.mid(1).toUInt(&ok, 10);
            if (ok) {
                appendCodePoint(out, code);
                done = true;
            }
        } else {
            const auto it = namedEntities().constFind(name.toString());
            if (it != namedEntities().constEnd()) {
                appendCodePoint(out, it.value());
                done = true;
            }
        }
        if (done) {
            i = semi + 1;
        } else {
            out += ch;
            ++i;
        }
    }
}

bool isBlockTag(QStringView name)
{
    static const QStringList blocks = {
        QStringLiteral("p"),          QStringLiteral("br"),         QStringLiteral("div"),
        QStringLiteral("li"),         QStringLiteral("ul"),         QStringLiteral("ol"),
        QStringLiteral("tr"),         QStringLiteral("td"),         QStringLiteral("th"),
        QStringLiteral("table"),      QStringLiteral("h1"),         QStringLiteral("h2"),
        QStringLiteral("h3"),         QStringLiteral("h4"),         QStringLiteral("h5"),
        QStringLiteral("h6"),         QStringLiteral("hr"),         QStringLiteral("title"),
        QStringLiteral("pre"),        QStringLiteral("blockquote"), QStringLiteral("dd"),
        QStringLiteral("dt"),         QStringLiteral("dl"),         QStringLiteral("section"),
        QStringLiteral("article"),    QStringLiteral("header"),     QStringLiteral("footer"),
        QStringLiteral("nav"),        QStringLiteral("aside"),      QStringLiteral("address"),
        QStringLiteral("caption"),    QStringLiteral("option"),     QStringLiteral("body"),
        QStringLiteral("head"),       QStringLiteral("html"),       QStringLiteral("form"),
        QStringLiteral("img"),        QStringLiteral("input"),      QStringLiteral("textarea"),
        QStringLiteral("select"),     QStringLiteral("button"),     QStringLiteral("figure"),
        QStringLiteral("figcaption"), QStringLiteral("main"),       QStringLiteral("center")};
    for (const QString &b : blocks) {
        if (name.compare(b, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// The charset a page declares in its first bytes, lower case; empty when none.
QByteArray declaredCharset(const QByteArray &bytes)
{
    static const QRegularExpression re(
        QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?([A-Za-z0-9_:.-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QString head = QString::fromLatin1(bytes.left(4096));
    const QRegularExpressionMatch m = re.match(head);
    if (m.hasMatch()) {
        return m.captured(1).toLatin1().toLower();
    }
    static const QRegularExpression xml(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([A-Za-z0-9_:.-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch x = xml.match(head);
    return x.hasMatch() ? x.captured(1).toLatin1().toLower() : QByteArray();
}

QString decodeHtmlBytes(const QByteArray &bytes)
{
    if (auto bom = QStringConverter::encodingForData(bytes); bom) {
        QStringDecoder d(*bom);
        return d.decode(bytes);
    }
    const QByteArray charset = declaredCharset(bytes);
    if (charset == "utf-8" || charset == "utf8") {
        return QString::fromUtf8(bytes);
    }
    if (charset.isEmpty() || charset == "windows-1252" || charset == "iso-8859-1" ||
        charset == "latin1" || charset == "us-ascii" || charset == "cp1252") {
        return decodePlainText(bytes);
    }
    QStringDecoder d(charset.constData());
    if (d.isValid()) {
        return d.decode(bytes);
    }
    return decodePlainText(bytes);
}

// ---- office -----------------------------------------------------------------------------------

Extraction extractOffice(const QString &path, const std::function<bool()> &stop)
{
    Extraction r;
    r.kind = FileKind::Office;
    ZipReader zip;
    if (!zip.open(path)) {
        r.message = QStringLiteral("The file is damaged or not a zip archive: %1").arg(path);
        return r;
    }
    QStringList parts;
    bool openDocument = false;
    if (zip.find(QStringLiteral("content.xml")) != nullptr) {
        parts << QStringLiteral("content.xml");
        openDocument = true;
    } else if (zip.find(QStringLiteral("word/document.xml")) != nullptr) {
        parts << QStringLiteral("word/document.xml");
    } else if (zip.find(QStringLiteral("xl/sharedStrings.xml")) != nullptr) {
        parts << QStringLiteral("xl/sharedStrings.xml");
    } else {
        // Presentation slides, in slide order.
        static const QRegularExpression slide(QStringLiteral("^ppt/slides/slide(\\d+)\\.xml$"));
        QList<QPair<int, QString>> slides;
        for (const ZipReader::Entry &e : zip.entries()) {
            const QRegularExpressionMatch m = slide.match(e.name);
            if (m.hasMatch()) {
                slides.append({m.captured(1).toInt(), e.name});
            }
        }
        std::sort(slides.begin(), slides.end());
        for (const auto &s : slides) {
            parts << s.second;
        }
    }
    if (parts.isEmpty()) {
        r.ok = true;
        r.kind = FileKind::Unknown;
        r.message = QStringLiteral("Unknown file format, indexed without text: %1").arg(path);
        return r;
    }
    QString text;
    for (const QString &name : parts) {
        if (stop && stop()) {
            r.stopped = true;
            return r;
        }
        QByteArray xml;
        if (!zip.read(*zip.find(name), xml, MaxZipPart)) {
            r.message = QStringLiteral("The file is damaged or too large: %1").arg(path);
            return r;
        }
        text += officeXmlToText(xml, openDocument);
        if (text.size() > MaxTextLength) {
            break;
        }
    }
    r.ok = true;
    r.text = capped(std::move(text));
    return r;
}

// ---- PDF ----------------------------------------------------------------------------------------

Extraction extractPdf(const QString &path, const std::function<bool()> &stop)
{
    Extraction r;
    r.kind = FileKind::Pdf;
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(path);
    if (!doc) {
        r.message = QStringLiteral("The PDF file cannot be read: %1").arg(path);
        return r;
    }
    if (doc->isLocked()) {
        r.message = QStringLiteral("The PDF file is protected by a password: %1").arg(path);
        return r;
    }
    QString text;
    const int pages = doc->numPages();
    for (int i = 0; i < pages; ++i) {
        if (stop && stop()) {
            r.stopped = true;
            return r;
        }
        std::unique_ptr<Poppler::Page> page = doc->page(i);
        text += page ? pdfPageText(*page) : QStringLiteral("\n");
        if (text.size() > MaxTextLength) {
            break;
        }
    }
    r.ok = true;
    r.text = capped(std::move(text));
    return r;
}

// ---- legacy Word --------------------------------------------------------------------------------

Extraction extractLegacyWord(const QString &path, const std::function<bool()> &stop)
{
    Extraction r;
    r.kind = FileKind::LegacyWord;
    const QString antiword = QStandardPaths::findExecutable(QStringLiteral("antiword"));
    if (antiword.isEmpty()) {
        r.message =
            QStringLiteral("antiword is not installed; the Word file cannot be read: %1").arg(path);
        return r;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(antiword,
                  {QStringLiteral("-m"), QStringLiteral("UTF-8.txt"), QStringLiteral("-w"),
                   QStringLiteral("0"), QStringLiteral("--"), path});
    if (!process.waitForStarted(5000)) {
        r.message = QStringLiteral("antiword cannot be started: %1").arg(path);
        return r;
    }
    QByteArray out;
    int waited = 0;
    while (process.state() != QProcess::NotRunning) {
        if ((stop && stop()) || waited >= AntiwordTimeoutMs) {
            const bool stopped = waited < AntiwordTimeoutMs;
            process.kill();
            process.waitForFinished(2000);
            r.stopped = stopped;
            r.message = stopped
                            ? QString()
                            : QStringLiteral("Reading the Word file took too long: %1").arg(path);
            return r;
        }
        process.waitForFinished(100);
        waited += 100;
        out += process.readAllStandardOutput();
        if (out.size() > 2 * MaxTextLength) {
            process.kill();
            process.waitForFinished(2000);
            break;
        }
    }
    out += process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit ||
        (process.exitCode() != 0 && out.isEmpty())) {
        r.message = QStringLiteral("The Word file cannot be read: %1").arg(path);
        return r;
    }
    r.ok = true;
    r.text = capped(QString::fromUtf8(out));
    return r;
}

} // namespace

// ---- public -----------------------------------------------------------------------------------

QString decodeWindows1252(const QByteArray &bytes)
{
    static const char16_t high[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        d[i] = (c >= 0x80 && c < 0xA0) ? QChar(high[c - 0x80]) : QChar(char16_t(c));
    }
    return out;
}

bool isValidUtf8(const QByteArray &bytes)
{
    return validUtf8(bytes);
}

QString decodePlainText(const QByteArray &bytes)
{
    if (auto bom = QStringConverter::encodingForData(bytes); bom) {
        QStringDecoder d(*bom);
        return d.decode(bytes);
    }
    if (validUtf8(bytes)) {
        return QString::fromUtf8(bytes);
    }
    return decodeWindows1252(bytes);
}

QString htmlToText(const QByteArray &bytes)
{
    const QString html = decodeHtmlBytes(bytes);
    QString out;
    out.reserve(html.size());
    const qsizetype n = html.size();
    qsizetype i = 0;
    qsizetype textStart = 0;
    auto flushText = [&](qsizetype end) {
        if (end > textStart) {
            appendDecoded(out, QStringView(html).mid(textStart, end - textStart));
        }
    };
    while (i < n) {
        if (html[i] != QLatin1Char('<')) {
            ++i;
            continue;
        }
        flushText(i);
        if (QStringView(html).mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype end = html.indexOf(QLatin1String("-->"), i + 4);
            i = end < 0 ? n : end + 3;
            textStart = i;
            continue;
        }
        // A tag: its name, then skip to its end, minding quoted attribute values.
        qsizetype j = i + 1;
        const bool closing = j < n && html[j] == QLatin1Char('/');
        if (closing) {
            ++j;
        }
        const qsizetype nameStart = j;
        while (j < n && (html[j].isLetterOrNumber() || html[j] == QLatin1Char(':') ||
                         html[j] == QLatin1Char('-'))) {
            ++j;
        }
        const QStringView name = QStringView(html).mid(nameStart, j - nameStart);
        if (name.isEmpty() && !closing && j < n && html[j] != QLatin1Char('!') &&
            html[j] != QLatin1Char('?')) {
            // A lone "<" in the text.
            textStart = i;
            i = i + 1;
            continue;
        }
        QChar quote;
        while (j < n) {
            const QChar c = html[j];
            if (!quote.isNull()) {
                if (c == quote) {
                    quote = QChar();
                }
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else if (c == QLatin1Char('>')) {
                break;
            }
            ++j;
        }
        i = j < n ? j + 1 : n;
        textStart = i;
        if (!closing && (name.compare(QLatin1String("script"), Qt::CaseInsensitive) == 0 ||
                         name.compare(QLatin1String("style"), Qt::CaseInsensitive) == 0)) {
            const QString endTag = QLatin1String("</") + name.toString();
            const qsizetype end = html.indexOf(endTag, i, Qt::CaseInsensitive);
            const qsizetype close = end < 0 ? -1 : html.indexOf(QLatin1Char('>'), end);
            i = close < 0 ? n : close + 1;
            textStart = i;
            out += QLatin1Char('\n');
            continue;
        }
        if (isBlockTag(name)) {
            out += QLatin1Char('\n');
        }
        if (out.size() > MaxTextLength) {
            break;
        }
    }
    flushText(std::min(i, n));
    return capped(std::move(out));
}

QString officeXmlToText(const QByteArray &xml, bool openDocument)
{
    QXmlStreamReader reader(xml);
    QString out;
    int skip = 0;   // inside an element whose text is not document text
    int inText = 0; // OOXML: inside a text run element
    int inBody = 0; // OpenDocument: inside the body
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = reader.name();
            if (openDocument) {
                if (name == QLatin1String("body")) {
                    ++inBody;
                } else if (inBody > 0 && name == QLatin1String("s")) {
                    const int c = reader.attributes().value(QLatin1String("text:c")).toInt();
                    out += QString(std::max(1, c), QLatin1Char(' '));
                } else if (inBody > 0 && name == QLatin1String("tab")) {
                    out += QLatin1Char('\t');
                } else if (inBody > 0 && name == QLatin1String("line-break")) {
                    out += QLatin1Char('\n');
                }
            } else {
                if (name == QLatin1String("t")) {
                    ++inText;
                } else if (name == QLatin1String("instrText") || name == QLatin1String("delText") ||
                           name == QLatin1String("rPh")) {
                    ++skip;
                } else if (name == QLatin1String("tab")) {
                    out += QLatin1Char('\t');
                } else if (name == QLatin1String("br") || name == QLatin1String("cr")) {
                    out += QLatin1Char('\n');
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView name = reader.name();
            if (openDocument) {
                if (name == QLatin1String("body")) {
                    --inBody;
                } else if (inBody > 0 &&
                           (name == QLatin1String("p") || name == QLatin1String("h") ||
                            name == QLatin1String("table-cell"))) {
                    out += QLatin1Char('\n');
                }
            } else {
                if (name == QLatin1String("t")) {
                    inText = std::max(0, inText - 1);
                } else if (name == QLatin1String("instrText") || name == QLatin1String("delText") ||
                           name == QLatin1String("rPh")) {
                    skip = std::max(0, skip - 1);
                } else if (name == QLatin1String("p") || name == QLatin1String("tc") ||
                           name == QLatin1String("si")) {
                    out += QLatin1Char('\n');
                }
            }
        } else if (token == QXmlStreamReader::Characters) {
            if (skip > 0) {
                continue;
            }
            if ((openDocument && inBody > 0) || (!openDocument && inText > 0)) {
                out += reader.text();
            }
        }
        if (out.size() > MaxTextLength) {
            break;
        }
    }
    return out;
}

bool isProtectedFile(const QString &path)
{
    return Velmora32::IsZipped(path) != 0 || Velmora32::IsEncoded(path) != 0;
}

FileKind sniffKind(const QString &path, const QByteArray &head)
{
    if (hasProtectionHeader(head)) {
        return FileKind::Protected;
    }
    const QString suffix = lowerSuffix(path);
    if (head.startsWith("%PDF")) {
        return FileKind::Pdf;
    }
    if (ZipReader::looksLikeZip(head)) {
        return FileKind::Office;
    }
    if (head.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1"))) {
        return (suffix == QLatin1String("doc") || suffix == QLatin1String("dot"))
                   ? FileKind::LegacyWord
                   : FileKind::Unknown;
    }
    if (isImageHead(head) || (head.startsWith("BM") && suffix == QLatin1String("bmp"))) {
        return FileKind::Image;
    }
    if (isImageSuffix(suffix)) {
        return FileKind::Image;
    }
    if (QStringConverter::encodingForData(head).has_value() || looksLikeText(head)) {
        if (isHtmlSuffix(suffix)) {
            return FileKind::Html;
        }
        const QByteArray start = head.left(512).trimmed().toLower();
        if (start.startsWith("<!doctype html") || start.startsWith("<html")) {
            return FileKind::Html;
        }
        return FileKind::PlainText;
    }
    return FileKind::Unknown;
}

Extraction extractText(const QString &path, const std::function<bool()> &stop)
{
    Extraction r;
    QFile file(path);
    const QFileInfo info(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        r.kind = FileKind::Missing;
        r.message = QStringLiteral("The file cannot be read: %1").arg(path);
        return r;
    }
    const QByteArray head = file.read(8192);
    r.kind = sniffKind(path, head);
    switch (r.kind) {
    case FileKind::Protected:
        r.message = QStringLiteral("The file is compressed or encrypted: %1").arg(path);
        return r;
    case FileKind::Pdf:
        file.close();
        return extractPdf(path, stop);
    case FileKind::Office:
        file.close();
        return extractOffice(path, stop);
    case FileKind::LegacyWord:
        file.close();
        return extractLegacyWord(path, stop);
    case FileKind::Image:
        r.ok = true;
        r.message = QStringLiteral("The file is an image, indexed without text: %1").arg(path);
        return r;
    case FileKind::Unknown:
        r.ok = true;
        r.message = QStringLiteral("Unknown file format, indexed without text: %1").arg(path);
        return r;
    case FileKind::PlainText:
    case FileKind::Html: {
        file.seek(0);
        const QByteArray bytes = file.read(MaxPlainFile);
        r.ok = true;
        r.text = r.kind == FileKind::Html ? htmlToText(bytes) : capped(decodePlainText(bytes));
        return r;
    }
    case FileKind::Missing:
        break;
    }
    return r;
}

} // namespace velmora::fulltext
