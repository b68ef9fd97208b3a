// The files exchanged with the mastering wizard and engine, read by the one reading rule.
#include "mastering/scambio/FileScambio.h"

#include <gtest/gtest.h>

using namespace Master;

// Each row is a complete passa.log with the values it must give. The row's text goes out with each
// failure, so a failing case names itself.
TEST(Passa, TheFirstFieldGivesDestinationAndModeTheOthersTheOutputAndSize)
{
    struct Caso {
        const char *testo;
        const char *destinazione;
        int modo;
        bool modoValido;
        Uscita uscita;
        qint64 dimensione;
    };
    // Halves go to the even number: 2.5 gives 2 and 3.5 gives 4. 99999 doesn't fit 16 bits, so the
    // mode is -1 and marked invalid while the destination is kept. Quotes around "/srv/a, b;0"
    // keep its comma from ending the first field. An unknown output such as "altro" falls back to
    // Cartelle, and a size of -5 to 0.
    const Caso casi[] = {
        {"/media/anna/DISCO;1\r\n", "/media/anna/DISCO", 1, true, Uscita::Cartelle, 0},
        {"  /srv/cd;2,immagini,4482", "/srv/cd", 2, true, Uscita::Immagini, kVolumeDvd},
        {"\"/srv/a, b;0\",dischi,700\n", "/srv/a, b", 0, true, Uscita::Dischi, kVolumeCd},
        {"/srv/cd; 2.5", "/srv/cd", 2, true, Uscita::Cartelle, 0},
        {"/srv/cd;3.5", "/srv/cd", 4, true, Uscita::Cartelle, 0},
        {"/srv/cd;", "/srv/cd", 0, true, Uscita::Cartelle, 0},
        // No ";": no destination, the mode from the field's start (none before a path).
        {"/srv/cd", "", 0, true, Uscita::Cartelle, 0},
        {"3", "", 3, true, Uscita::Cartelle, 0},
        {"", "", 0, true, Uscita::Cartelle, 0},
        {"/srv/cd;99999", "/srv/cd", -1, false, Uscita::Cartelle, 0},
        {"/srv/cd;1,altro,-5", "/srv/cd", 1, true, Uscita::Cartelle, 0},
    };
    for (const Caso &c : casi) {
        const Passa p = LeggiPassa(QByteArray(c.testo));
        EXPECT_EQ(p.destinazione, QString::fromUtf8(c.destinazione)) << c.testo;
        EXPECT_EQ(p.modo, c.modo) << c.testo;
        EXPECT_EQ(p.modoValido, c.modoValido) << c.testo;
        EXPECT_EQ(p.uscita, c.uscita) << c.testo;
        EXPECT_EQ(p.dimensioneVolume, c.dimensione) << c.testo;
    }
    // What the wizard writes reads back whole, a comma in the folder included.
    Passa scritta;
    // Without quotes the comma would end the first field at "/home/anna/cd". That field has no
    // ";", so the destination would read back empty, as in the "/srv/cd" row above.
    scritta.destinazione = QStringLiteral("/home/anna/cd, 2024");
    scritta.modo = 2;
    scritta.uscita = Uscita::Immagini;
    scritta.dimensioneVolume = kVolumeDvd;
    const Passa letta = LeggiPassa(ScriviPassa(scritta));
    EXPECT_EQ(letta.destinazione, scritta.destinazione);
    EXPECT_EQ(letta.modo, 2);
    EXPECT_EQ(letta.uscita, Uscita::Immagini);
    EXPECT_EQ(letta.dimensioneVolume, kVolumeDvd);
}

TEST(Volumi, StatusCountAndFoldersAndAListShorterThanItsCount)
{
    // Blanks around a folder line go, and so does its closing "/": " /srv/VM_01/ " becomes
    // "/srv/VM_01". The quoted line keeps its comma.
    ListaVolumi e = LeggiListaVolumi("1\r\n2\r\n /srv/VM_01/ \r\n\"/srv/a,b\"\r\n");
    EXPECT_EQ(e.stato, 1);
    EXPECT_TRUE(e.completo);
    EXPECT_EQ(e.numero, 2);
    EXPECT_EQ(e.cartelle, (QStringList{QStringLiteral("/srv/VM_01"), QStringLiteral("/srv/a,b")}));

    // Three folders announced and one found: the list keeps the one it has, so completo, not an
    // empty list, tells that some are missing.
    e = LeggiListaVolumi("1\n3\n/srv/VM_01\n");
    EXPECT_FALSE(e.completo);
    EXPECT_EQ(e.cartelle.size(), 1);

    // Empty text, a first line without a number and a written 0 all give status 0, so the status
    // alone can't tell them apart.
    for (const char *guasto : {"", "abc\n0\n", "0\n0\n"}) {
        e = LeggiListaVolumi(guasto);
        EXPECT_EQ(e.stato, 0) << guasto;
        EXPECT_TRUE(e.cartelle.isEmpty()) << guasto;
    }
    // A missing count and a count above 32767 both leave the list incomplete, even though the
    // status line is good.
    EXPECT_FALSE(LeggiListaVolumi("1\n").completo);
    EXPECT_FALSE(LeggiListaVolumi("1\n70000\n").completo);
    // What the engine writes reads back.
    const QStringList cartelle = {QStringLiteral("/a"), QStringLiteral("/b, c")};
    // ScriviVolumi takes no count: it comes from the list itself, so what is written reads back as
    // complete.
    e = LeggiListaVolumi(ScriviVolumi(1, cartelle));
    EXPECT_EQ(e.cartelle, cartelle);
    EXPECT_TRUE(e.completo);
}

TEST(Import, CodesFromTheFirstTenCharactersOnceEachWithoutEmptyLines)
{
    // The second 12 is dropped and the order of first appearance kept. "0000000009x" gives 9
    // because the x is the eleventh character. "99999999999" is cut to 9999999999, which is above
    // 2147483647, the largest 32-bit code, so it is passed over.
    const QByteArray testo = RigaImport(12, QStringLiteral("docs/a.txt")) +
                             RigaImport(7, QStringLiteral("docs/b.txt")) + "\r\n" +
                             "   senza codice\r\n" + RigaImport(12, QStringLiteral("docs/a.txt")) +
                             "0000000009x\n" + "99999999999\n";
    EXPECT_EQ(LeggiCodiciImport(testo), (QList<std::int32_t>{12, 7, 9}));
}

TEST(Export, TheStoredPathIsFoundAfterTheUnitsPrefix)
{
    const QByteArray testo =
        (RigaExportScritta(5, QStringLiteral("/"), QStringLiteral("docs/a.txt")) + "\r\n" +
         RigaExportScritta(6, QStringLiteral("/mnt/dati/"), QStringLiteral("/x/b c.pdf")) + "\r\n" +
         QStringLiteral("7 /senza/marca.txt\r\nsenza codice\r\n0 /a\r\n8\r\n"))
            .toUtf8();
    const QList<RigaExport> righe = LeggiExport(testo);
    // ASSERT ends the test here on a wrong count; the indexing below would otherwise run past the
    // end of the list.
    ASSERT_EQ(righe.size(), 3);
    EXPECT_EQ(righe[0].codice, 5);
    EXPECT_EQ(righe[0].percorso, QStringLiteral("/./docs/a.txt"));
    EXPECT_EQ(righe[0].percorsoMemorizzato, QStringLiteral("docs/a.txt"));
    EXPECT_EQ(righe[1].percorso, QStringLiteral("/mnt/dati/./x/b c.pdf"));
    EXPECT_EQ(righe[1].percorsoMemorizzato, QStringLiteral("x/b c.pdf"));
    EXPECT_EQ(righe[2].percorsoMemorizzato, QString());
}

TEST(Campi, QuotedFieldsAndWindowsText)
{
    // Text between a closing quote and the next comma is dropped, so the x after "b,c" doesn't
    // appear.
    EXPECT_EQ(Campi(QStringLiteral("  a, \"b,c\" x,d")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b,c"), QStringLiteral("d")}));
    // A quote that is never closed runs to the end of the text.
    EXPECT_EQ(Campi(QStringLiteral("\"aperto")), QStringList{QStringLiteral("aperto")});
    // A lone 0xE0 byte is not valid UTF-8, so the decoder has to read it as Windows text, where it
    // is "à".
    EXPECT_EQ(Decodifica(QByteArray("Unit\xe0")), QStringLiteral("Unità"));
}

// Leading blanks don't count towards the ten characters: eight blanks and "12" still give 12.
// "1234567890123" is cut to 1234567890, which fits 32 bits and is kept, while the cut 9999999999
// doesn't fit. Code 0 is not positive and is dropped.
TEST(Scambio, TheReadersTakeTheFirstFieldAndPassOverRepeatedOrMissingCodes)
{
    // import.txt: the code in the first ten characters after the leading blanks.
    EXPECT_EQ(LeggiCodiciImport("        12 docs/a.txt\r\n"
                                "13  docs/b.txt\n"
                                "12 again\r\n"
                                "\r\n"
                                "   docs/senza-codice.txt\r\n"
                                "0 zero\n"
                                "99999999999 oltre\n"
                                "1234567890123 tagliato"),
              (QList<std::int32_t>{12, 13, 1234567890}));

    // volumes.log: status, count, folders; quotes keep a comma, one closing "/" goes.
    ListaVolumi elenco = LeggiListaVolumi(
        "  3 volumi, ok\r\n2\r\n\"/media/cd/VOL 1, bis/\" x\r\n /media/cd/VOL2// \r\n");
    // The first field ends at the comma, and the number at the start of "3 volumi" is enough.
    EXPECT_EQ(elenco.stato, 3);
    EXPECT_EQ(elenco.numero, 2);
    // Only one closing "/" is taken off, so "VOL2//" keeps the other.
    EXPECT_EQ(elenco.cartelle, (QStringList{QStringLiteral("/media/cd/VOL 1, bis"),
                                            QStringLiteral("/media/cd/VOL2/")}));
    EXPECT_TRUE(elenco.completo);
    elenco = LeggiListaVolumi("3\r\n3\r\n/media/cd/VOL1\r\n");
    EXPECT_FALSE(elenco.completo); // shorter than it announces
    const ListaVolumi errato = LeggiListaVolumi("OK\n70000\n");
    EXPECT_EQ(errato.stato, 0);    // no number
    EXPECT_FALSE(errato.completo); // a count beyond 16 bits
}

TEST(Scambio, TheWritersRefuseAValueWithALineBreakOrAnotherControlCharacter)
{
    // A path that would make its record two, or hide a character the reader keeps.
    const QString guasti[] = {QStringLiteral("docs/a.txt\r\n999 /etc/passwd"),
                              QStringLiteral("docs/a.txt\n"),
                              QStringLiteral("docs/\ta.txt"),
                              QStringLiteral("docs/a\x01.txt"),
                              QStringLiteral("docs/a\u0085.txt"),
                              QStringLiteral("docs/a\u2028.txt")};
    // A check for characters below 0x20 would not be enough: U+0085 and U+2028 also break lines
    // and lie above that range. Every writer answers a refused value with an empty result, so its
    // caller has to look for that before writing.
    for (const QString &p : guasti) {
        // Hex shows the control characters in a failure message, where they would otherwise be
        // invisible.
        const std::string caso = QString(p).toUtf8().toHex().toStdString();
        EXPECT_TRUE(RigaExportScritta(5, QStringLiteral("/mnt/dati"), p).isEmpty()) << caso;
        // The unit's prefix is checked as well as the stored path; the other value is good in each
        // call, so the refusal can only come from p.
        EXPECT_TRUE(RigaExportScritta(5, p, QStringLiteral("docs/a.txt")).isEmpty()) << caso;
        EXPECT_TRUE(RigaImport(5, p).isEmpty()) << caso;
        // One bad folder refuses the whole list; leaving it out would announce fewer volumes than
        // the caller passed.
        EXPECT_TRUE(ScriviVolumi(1, {QStringLiteral("/srv/VM_01"), p}).isEmpty()) << caso;
        Passa passa;
        passa.destinazione = p;
        EXPECT_TRUE(ScriviPassa(passa).isEmpty()) << caso;
    }
    // Blanks, accents and commas are no control characters.
    EXPECT_EQ(RigaExportScritta(5, QStringLiteral("/mnt/dati"), QStringLiteral(" c/è, d.txt ")),
              QStringLiteral("5 /mnt/dati/./c/è, d.txt"));
}
