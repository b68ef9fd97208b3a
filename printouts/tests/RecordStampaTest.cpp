// The data-file reader: the record length, the kept records and the decoding.
#include "printouts/RecordStampa.h"
#include "printouts/tests/Registrazioni.h"
#include "tests/support/QtPrinters.h"

#include <QBuffer>

#include <gtest/gtest.h>

using registrazioni::record;
using registrazioni::Riga;

namespace
{

// Only the kind, the printable mark and the title vary between the reader's cases; the other
// fields keep the defaults of Riga.
Riga di(char tipo, const char *stampabile = "  ", const char *titolo = "")
{
    Riga r;
    r.tipo = tipo;
    r.stampabile = stampabile;
    r.titolo = titolo;
    return r;
}

} // namespace

TEST(DatiStampe, TheRecordLengthComesFromTheMarkers)
{
    struct Caso {
        const char *nome;
        int primo, secondo; // marker positions, 0 for none
        int atteso;
    };
    for (const Caso &c :
         {Caso{"548 and 1096", 548, 1096, 548}, Caso{"none", 0, 0, 0},
          Caso{"546 and 1102", 546, 1102, -546}, Caso{"550 and 1100", 550, 1100, 550}}) {
        // Marker positions count from 1, so position p is byte p - 1. The expected length is the
        // first marker's position when the second stands at twice that (548 and 1096, 550 and
        // 1100). With 546 the double would be 1092, not 1102, and the length comes back negated.
        QByteArray testa(1200, ' ');
        if (c.primo)
            testa[c.primo - 1] = 'X';
        if (c.secondo)
            testa[c.secondo - 1] = 'X';
        testa[100] = 'X'; // a marker before character 545 does not count
        EXPECT_EQ(Praxo::LunghezzaRecordStampa(testa), c.atteso) << c.nome;
    }
}

// A kind A record is kept only with "D" as the first of its two mark characters: " D" is dropped
// like a blank mark. Kind C or blank ends the data when it is the first record a call reads, but
// after a dropped record C is dropped and counted too, hence 2 in "C while skipping". An
// incomplete last record is neither returned nor counted.
TEST(DatiStampe, TheReaderKeepsKindBAndMarkedKindA)
{
    struct Caso {
        const char *nome;
        QList<Riga> righe;
        QByteArray coda;    // bytes after the last whole record
        QStringList attesi; // titles of the records returned, in order
        std::int32_t scartati;
    };
    const Caso casi[] = {
        {"A without D then B",
         {di('A', "  ", "a1"), di('A', " D", "a2"), di('B', "  ", "b")},
         {},
         {"b"},
         2},
        {"A with D", {di('A', "D ", "a")}, {}, {"a"}, 0},
        {"C first ends the data", {di('C'), di('B', "  ", "b")}, {}, {}, 0},
        {"blank first ends the data", {di(' '), di('B', "  ", "b")}, {}, {}, 0},
        {"C while skipping", {di('A'), di('C'), di('B', "  ", "b")}, {}, {"b"}, 2},
        {"trailing part",
         {di('B', "  ", "b1"), di('B', "  ", "b2")},
         QByteArray(100, 'B'),
         {"b1", "b2"},
         0},
        {"discarded at the end", {di('B', "  ", "b"), di('A')}, {}, {"b"}, 1},
    };
    for (const Caso &c : casi) {
        QByteArray dati;
        for (const Riga &r : c.righe)
            dati += record(r);
        dati += c.coda;
        QBuffer file(&dati);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        RecordStampa r;
        // Declared outside the loop because the count adds up over the calls: in the first case
        // the call that returns "b" drops two records, and the call that then meets the end must
        // leave the 2 in place.
        std::int32_t scartati = 0;
        QStringList letti;
        // True means that no record was read, so the loop runs until the end of the data. Titles
        // come back padded with blanks to their width, hence the trim.
        while (!MainApi2::LeggiRecordStampa(file, r, scartati, 550))
            letti << r.Titolo.trimmed();
        EXPECT_EQ(letti, c.attesi) << c.nome;
        EXPECT_EQ(scartati, c.scartati) << c.nome;
    }
}

TEST(DatiStampe, FieldsAreDecodedAtTheirPlacesAndShortRecordsEndInBlanks)
{
    Riga r;
    r.titolo = "Registro IVA acquisti";
    r.percorso = "dir1\\dir2/f.txt";
    const QByteArray corto = record(r, 548, 548);
    RecordStampa d;
    Praxo::DecodificaRecordStampa(QString::fromLatin1(corto), d);
    EXPECT_EQ(d.Tipo, QStringLiteral("B"));
    EXPECT_EQ(d.Anno, QStringLiteral("1998"));
    EXPECT_EQ(d.Titolo, QStringLiteral("Registro IVA acquisti").leftJustified(30));
    EXPECT_EQ(d.Autore, QStringLiteral("ROSSI     "));
    EXPECT_EQ(d.DataCreazione, QStringLiteral("05/03/1998"));
    EXPECT_EQ(d.PercorsoStampa.trimmed(), QStringLiteral("dir1\\dir2/f.txt"));
    // The last field runs from character 489, just after the printable mark, to 550: 62
    // characters, with the marker as the sixtieth.
    EXPECT_EQ(d.Campo18.size(), 62);
    EXPECT_TRUE(d.Campo18.endsWith(QStringLiteral("X  "))); // 548 is the marker, 549-550 blank

    // Nothing at all still gives every field at its width.
    Praxo::DecodificaRecordStampa(QString(), d);
    // The same record is decoded into again, so this also shows that the earlier path is
    // overwritten with blanks.
    EXPECT_EQ(d.PercorsoStampa, QString(160, QLatin1Char(' ')));

    // A length of 0 or less reads nothing.
    QByteArray dati = record(r);
    QBuffer file(&dati);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::int32_t scartati = 0;
    EXPECT_TRUE(MainApi2::LeggiRecordStampa(file, d, scartati, 0));
    EXPECT_TRUE(MainApi2::LeggiRecordStampa(file, d, scartati, -546));
    // The position has not moved: the refusal comes before any byte is taken from the file.
    EXPECT_EQ(file.pos(), 0);
}
