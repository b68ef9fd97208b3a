/*
 * Writes small sample files into a temporary directory, runs extractText on them, and compares the
 * success flag, the detected kind and the text with what is expected. Text is mostly compared as
 * folded words, so these checks do not depend on the spacing or punctuation an extractor leaves
 * between words. The samples are built in code, byte by byte where the encoding or the file
 * signature matters. The last test goes below extractText and drives ZipReader directly, since
 * size limits and damaged data are easier to provoke there.
 */
#include "platform/crypt/Velmora32.h"
#include "platform/fulltext/TextExtractor.h"
#include "platform/fulltext/Tokenizer.h"
#include "platform/fulltext/ZipReader.h"
#include "platform/fulltext/tests/Corpus.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmora::fulltext;
using namespace velmora::fulltext::test;

namespace
{

// Folding drops case and accents, so "Perché" comes back as "perche". A test that cares about
// exact characters has to compare e.text itself.
QStringList wordsOf(const QString &text)
{
    QStringList out;
    forEachWord(text, [&](qint64, QStringView w, WordSpan) { out << foldWord(w); });
    return out;
}

// GoogleTest builds a new fixture for each test, so tests share no files and may reuse names; the
// directory is removed with the fixture.
class Extract : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(Extract, PlainTextInUtf8AndWindows1252)
{
    ASSERT_TRUE(writeFile(path("utf8.txt"), QStringLiteral("Perché città\r\nfine").toUtf8()));
    // The byte E9 followed by a space is not valid UTF-8, which rules that encoding out. Bytes 80,
    // 93 and 94 are the euro sign and curly quotes in Windows-1252 but control codes in Latin-1,
    // so they tell those two apart.
    ASSERT_TRUE(writeFile(path("ansi.txt"), QByteArray("Perch\xE9 citt\xE0 \x80uro \x93q\x94")));
    // The length is given because the second byte of "c" in UTF-16 is zero and would end a plain C
    // string. Ten characters of two bytes make 20. The mark FF FE announces little-endian order,
    // so the cast expects a little-endian host.
    ASSERT_TRUE(writeFile(path("utf16.txt"),
                          QByteArray("\xFF\xFE") +
                              QByteArray(reinterpret_cast<const char *>(u"ciao mondo"), 20)));

    Extraction e = extractText(path("utf8.txt"));
    EXPECT_TRUE(e.ok);
    EXPECT_EQ(e.kind, FileKind::PlainText);
    EXPECT_EQ(wordsOf(e.text), (QStringList{"perche", "citta", "fine"}));

    e = extractText(path("ansi.txt"));
    EXPECT_TRUE(e.ok);
    // Compared as raw text, because folding would hide a wrongly decoded accent and drop the euro
    // sign and the quotes.
    EXPECT_EQ(e.text, QStringLiteral("Perché città €uro “q”"));

    e = extractText(path("utf16.txt"));
    EXPECT_EQ(wordsOf(e.text), (QStringList{"ciao", "mondo"}));
}

TEST_F(Extract, HtmlDropsMarkupScriptsAndDecodesEntities)
{
    // The byte E8 is "è" only if the charset named in the meta tag is honoured; the other "è"
    // arrives as a named entity.
    const QByteArray html =
        "<!DOCTYPE html><html><head><meta charset=\"windows-1252\"><title>Titolo</title>"
        "<style>p { color: red }</style><script>var nascosto = 1;</script></head>"
        "<body><p>Caff\xE8 &amp; t&egrave;<br>wo<b>rd</b> &#8364;5 &#x41;B</p><!-- commento -->"
        "<td>a</td><td>b</td> 3 &lt; 4 &bogus; x</body></html>";
    ASSERT_TRUE(writeFile(path("page.html"), html));
    const Extraction e = extractText(path("page.html"));
    EXPECT_TRUE(e.ok);
    EXPECT_EQ(e.kind, FileKind::Html);
    // A line break or a table cell separates words, while an inline tag does not: "wo<b>rd</b>"
    // stays "word". The reference &#x41; joins the B after it into "ab", and an unknown entity
    // keeps its name as a word. The exact list also shows that the style rule and the comment
    // leave nothing behind.
    EXPECT_EQ(wordsOf(e.text), (QStringList{"titolo", "caffe", "te", "word", "5", "ab", "a", "b",
                                            "3", "4", "bogus", "x"}));
    EXPECT_FALSE(e.text.contains(QStringLiteral("nascosto")));
}

TEST_F(Extract, PdfPagesInOrder)
{
    // Seven pages, in page order.
    QStringList lines;
    // The number makes every line different, so pages read in the wrong order would change the
    // word list.
    for (int i = 0; i < 50; ++i) {
        lines << QStringLiteral("riga %1 archivio documento").arg(i);
    }
    ASSERT_TRUE(makePdf(path("doc.pdf"), lines, 7));
    const Extraction e = extractText(path("doc.pdf"));
    ASSERT_TRUE(e.ok) << e.message.toStdString();
    EXPECT_EQ(e.kind, FileKind::Pdf);
    QStringList expected;
    for (int i = 0; i < 50; ++i) {
        expected << "riga" << QString::number(i) << "archivio"
                 << "documento";
    }
    EXPECT_EQ(wordsOf(e.text), expected);
    // The word list cannot show lost or doubled line breaks, so they are counted separately.
    EXPECT_EQ(e.text.count(QLatin1Char('\n')), 50 + 8); // a line break a line, and one a page

    // A stop asked while the pages are read ends the reading.
    const Extraction stopped = extractText(path("doc.pdf"), [] { return true; });
    // A stop has its own flag and is not a success, so a caller can tell an interrupted reading
    // from a complete one.
    EXPECT_TRUE(stopped.stopped);
    EXPECT_FALSE(stopped.ok);
}

TEST_F(Extract, OfficeFormats)
{
    ASSERT_TRUE(writeFile(path("a.odt"), makeOdt({QStringLiteral("Primo paragrafo"),
                                                  QStringLiteral("Secondo <paragrafo> & più")})));
    // Word may split one word over several runs, so "Hel" and "lo" must join although the XML has
    // a newline between them. The end of a paragraph must still separate "hello" from "due". PAGE
    // is a field instruction, not visible text, and must not appear.
    const QByteArray docx =
        "<?xml version=\"1.0\"?><w:document xmlns:w=\"w\"><w:body>"
        "<w:p><w:r><w:t>Hel</w:t></w:r>\n<w:r><w:t>lo</w:t></w:r><w:r><w:instrText>PAGE</"
        "w:instrText></w:r></w:p>"
        "<w:p><w:r><w:t xml:space=\"preserve\">due </w:t><w:tab/><w:t>tre</w:t></w:r></w:p>"
        "</w:body></w:document>";
    ASSERT_TRUE(
        writeFile(path("b.docx"), makeZip({{QStringLiteral("word/document.xml"), docx}}, true)));
    const QByteArray slide1 =
        "<p:sld xmlns:a=\"a\" xmlns:p=\"p\"><a:p><a:t>uno</a:t></a:p></p:sld>";
    const QByteArray slide2 =
        "<p:sld xmlns:a=\"a\" xmlns:p=\"p\"><a:p><a:t>due</a:t></a:p></p:sld>";
    const QByteArray slide10 =
        "<p:sld xmlns:a=\"a\" xmlns:p=\"p\"><a:p><a:t>dieci</a:t></a:p></p:sld>";
    // Slides are stored as 10, 2, 1. Archive order would give "dieci" first and sorting by name
    // would give 1, 10, 2, so only ordering by slide number yields uno, due, dieci.
    ASSERT_TRUE(
        writeFile(path("c.pptx"), makeZip({{QStringLiteral("ppt/slides/slide10.xml"), slide10},
                                           {QStringLiteral("ppt/slides/slide2.xml"), slide2},
                                           {QStringLiteral("ppt/slides/slide1.xml"), slide1}})));

    Extraction e = extractText(path("a.odt"));
    ASSERT_TRUE(e.ok) << e.message.toStdString();
    EXPECT_EQ(wordsOf(e.text), (QStringList{"primo", "paragrafo", "secondo", "paragrafo", "piu"}));
    EXPECT_FALSE(e.text.contains(QStringLiteral("ignored")));

    e = extractText(path("b.docx"));
    ASSERT_TRUE(e.ok) << e.message.toStdString();
    EXPECT_EQ(wordsOf(e.text), (QStringList{"hello", "due", "tre"}));

    e = extractText(path("c.pptx"));
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(wordsOf(e.text), (QStringList{"uno", "due", "dieci"}));
}

TEST_F(Extract, RefusalsAndFilesWithoutText)
{
    // Written as an ordinary PDF and then encoded under the same name: the content must decide,
    // giving Protected and not Pdf.
    ASSERT_TRUE(writeFile(path("secret.pdf"), "%PDF-1.4 the text of a secret"));
    ASSERT_EQ(Velmora32::Encode(path("secret.pdf"), QStringLiteral("parola")), Velmora32::CodeOk);
    ASSERT_TRUE(writeFile(path("packed.txt"), "plain words, packed"));
    ASSERT_EQ(Velmora32::Zip(path("packed.txt"), QString()), Velmora32::ZipOk);
    ASSERT_TRUE(writeFile(path("header.txt"), protectedBytes('E'))); // our header alone
    // The explicit length keeps the zero byte that ends the TIFF signature; without it the literal
    // would stop after three bytes.
    ASSERT_TRUE(writeFile(path("scan.tif"), QByteArray("II*\0", 4) + QByteArray(100, '\0')));
    ASSERT_TRUE(
        writeFile(path("blob.bin"), QByteArray("\x01\x02\0\0\xFF", 5) + QByteArray(100, '\0')));
    // This file and the next two begin like their format but hold nothing usable after that, so
    // the kind is still recognised while ok is false.
    ASSERT_TRUE(writeFile(path("broken.odt"), QByteArray("PK\x03\x04") + QByteArray(60, 'x')));
    ASSERT_TRUE(writeFile(path("broken.pdf"), QByteArray("%PDF-1.4 nonsense")));
    ASSERT_TRUE(writeFile(path("fake.doc"),
                          QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(600, '\0')));

    struct Case {
        const char *name;
        bool ok;
        FileKind kind;
    };
    // Having no text is not a failure: an image or an unknown binary is ok with an empty text,
    // while protected, broken and absent files are not. missing.txt is deliberately never written.
    const Case cases[] = {
        {"secret.pdf", false, FileKind::Protected}, {"packed.txt", false, FileKind::Protected},
        {"header.txt", false, FileKind::Protected}, {"scan.tif", true, FileKind::Image},
        {"blob.bin", true, FileKind::Unknown},      {"broken.odt", false, FileKind::Office},
        {"broken.pdf", false, FileKind::Pdf},       {"fake.doc", false, FileKind::LegacyWord},
        {"missing.txt", false, FileKind::Missing},
    };
    for (const Case &c : cases) {
        const Extraction e = extractText(path(c.name));
        EXPECT_EQ(e.ok, c.ok) << c.name;
        EXPECT_EQ(e.kind, c.kind) << c.name;
        EXPECT_TRUE(e.text.isEmpty()) << c.name;
        EXPECT_FALSE(e.message.isEmpty())
            << c.name; // every refusal and every file without text says why
    }
    EXPECT_TRUE(isProtectedFile(path("secret.pdf")));
    EXPECT_TRUE(isProtectedFile(path("packed.txt")));
    EXPECT_FALSE(isProtectedFile(path("scan.tif")));
}

TEST_F(Extract, ZipEntriesAreCheckedAndBounded)
{
    const QByteArray big(100000, 'a');
    ASSERT_TRUE(writeFile(path("z.zip"), makeZip({{QStringLiteral("x.xml"), big}})));
    ZipReader zip;
    ASSERT_TRUE(zip.open(path("z.zip")));
    ASSERT_EQ(zip.entries().size(), 1);
    QByteArray out;
    // The limit is inclusive: 100000 bytes pass with a limit of 100000, and with 99999 the read is
    // refused, not shortened.
    EXPECT_TRUE(zip.read(zip.entries()[0], out, big.size()));
    EXPECT_EQ(out, big);
    EXPECT_FALSE(zip.read(zip.entries()[0], out, big.size() - 1)); // larger than allowed

    // A flipped byte of the compressed data fails the check, never returns wrong text.
    QFile f(path("z.zip"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // A zip local header takes 30 bytes and the name x.xml five, so without an extra field the
    // data starts at 35 and byte 40 lies inside it. XOR with a nonzero value always changes the
    // byte.
    bytes[40] = char(bytes[40] ^ 0x55);
    // readAll left the position at the end, so writing without going back would append a second
    // copy and leave the first intact.
    f.seek(0);
    f.write(bytes);
    f.close();
    ZipReader damaged;
    // Opening still succeeds, because the archive's directory is untouched; the damage shows only
    // when the entry is read.
    ASSERT_TRUE(damaged.open(path("z.zip")));
    EXPECT_FALSE(damaged.read(damaged.entries()[0], out, big.size()));
    // The buffer was filled by an earlier read, so this also shows that a failed read leaves
    // neither old nor partial data in it.
    EXPECT_TRUE(out.isEmpty());
}
