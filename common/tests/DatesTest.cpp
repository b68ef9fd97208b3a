/*
 * Checks the date handling against the regional short date picture kept in the registry. A test
 * writes or deletes that value, then calls LeggiFormatoData, which refreshes the shared
 * MascheraData and FormatoData; typed dates are read in the order these describe. Stored dates are
 * eight digits, year first, and "00000000" stands for no date. The last tests cover cutting a
 * stored date for display and the lengths of months, which need no picture.
 */
#include "common/Date.h"
#include "common/MainDbOpzioni.h"
#include "platform/registry/Registry.h"

#include <QDate>
#include <gtest/gtest.h>

namespace
{

const QString kInternational = QStringLiteral("Control Panel\\International");

// Changes the registry value alone; the mask and format follow only once LeggiFormatoData is
// called.
void setShortDate(const QString &picture)
{
    registry::writeString(registry::Root::CurrentUser, kInternational, QStringLiteral("sShortDate"),
                          picture);
}

} // namespace

TEST(Dates, RegionalFormatsGiveFullWidthMasksInTheirOrder)
{
    const struct {
        const char *picture;
        const char *mask;
        const char *format;
        // The positions are those of a stored yyyymmdd text: in "20261213", substr(c,7,2) is the
        // day 13, substr(c,5,2) the month 12 and substr(c,1,4) the year. Where this is null the
        // expression is not checked.
        const char *expression; // of column c with an empty alias
    } cases[] = {
        {"dd/MM/yyyy", "##/##/####", "DD/MM/YYYY",
         "substr(c,7,2) || '/' || substr(c,5,2) || '/' || substr(c,1,4) "},
        {"d.M.yy", "##.##.####", "DD.MM.YYYY",
         "substr(c,7,2) || '/' || substr(c,5,2) || '/' || substr(c,1,4) "},
        {"M/d/yyyy", "##/##/####", "MM/DD/YYYY",
         "substr(c,5,2) || '/' || substr(c,7,2) || '/' || substr(c,1,4) "},
        {"yyyy-MM-dd", "####-##-##", "YYYY-MM-DD",
         "substr(c,1,4) || '/' || substr(c,5,2) || '/' || substr(c,7,2) "},
        {"ddMMyyyy", "########", "DDMMYYYY",
         "substr(c,7,2) || '/' || substr(c,5,2) || '/' || substr(c,1,4) "},
        {"  dd. MM. yyyy  ", "##. ##. ####", "DD. MM. YYYY",
         "substr(c,7,2) || '/' || substr(c,5,2) || '/' || substr(c,1,4) "},
        {"yyyy\xe5\xb9\xb4M\xe6\x9c\x88"
         "d\xe6\x97\xa5",
         "####\xe5\xb9\xb4##\xe6\x9c\x88##\xe6\x97\xa5",
         "YYYY\xe5\xb9\xb4MM\xe6\x9c\x88"
         "DD\xe6\x97\xa5",
         "substr(c,1,4) || '/' || substr(c,5,2) || '/' || substr(c,7,2) "},
        // Month or day names, missing parts, other letters, blanks and over-long values fall back.
        {"dd-MMM-yy", "##-##-####", "dd-mm-yyyy",
         "substr(c,7,2) || '/' || substr(c,5,2) || '/' || substr(c,1,4) "},
        {"ddd dd/MM/yyyy", "##-##-####", "dd-mm-yyyy", nullptr},
        {"MM/yyyy", "##-##-####", "dd-mm-yyyy", nullptr},
        {"dd/MM/yyyy gg", "##-##-####", "dd-mm-yyyy", nullptr},
        {"dd/MM/yyyy HH", "##-##-####", "dd-mm-yyyy", nullptr},
        {"   ", "##-##-####", "dd-mm-yyyy", nullptr},
        {"dd/MM/yyyy                    x", "##-##-####", "dd-mm-yyyy", nullptr},
    };
    for (const auto &c : cases) {
        // The pictures are UTF-8 bytes, since one of them holds year, month and day signs of
        // several bytes each.
        setShortDate(QString::fromUtf8(c.picture));
        MainApi2::LeggiFormatoData();
        EXPECT_EQ(MainApi2::MascheraData, QString::fromUtf8(c.mask)) << c.picture;
        EXPECT_EQ(MainApi2::FormatoData, QString::fromUtf8(c.format)) << c.picture;
        if (c.expression) {
            EXPECT_EQ(Generiche::EspressioneDataSql(QStringLiteral("c"), QString()),
                      QString::fromLatin1(c.expression))
                << c.picture;
        }
    }
}

TEST(Dates, WithoutARegionalValueTheSystemLocaleDecides)
{
    // An earlier test may have left a picture in the registry, which would be used instead of the
    // locale.
    registry::deleteValue(registry::Root::CurrentUser, kInternational,
                          QStringLiteral("sShortDate"));
    MainApi2::LeggiFormatoData();
    // Whatever the locale, the mask has room for two-digit day and month and a four-digit year.
    EXPECT_EQ(MainApi2::MascheraData.count(QLatin1Char('#')), 8);
    // Upper case first, because the fallback format is written in small letters.
    EXPECT_EQ(MainApi2::FormatoData.toUpper().count(QLatin1Char('Y')), 4);
}

TEST(Dates, TypedDatesRoundTripInEveryRegionalOrder)
{
    // The 13th and the 31st cannot pass for months, 29 February needs a leap year, and 5 January
    // read in the wrong order would be a valid but different date, 1 May.
    const QDate dates[] = {QDate(2026, 12, 13), QDate(2024, 2, 29), QDate(1999, 1, 5),
                           QDate(2000, 10, 31)};
    const char *pictures[] = {"dd/MM/yyyy",
                              "M/d/yyyy",
                              "yyyy-MM-dd",
                              "d.M.yy",
                              "dd-MMM-yy",
                              "yyyy\xe5\xb9\xb4M\xe6\x9c\x88"
                              "d\xe6\x97\xa5"};
    for (const char *picture : pictures) {
        setShortDate(QString::fromUtf8(picture));
        MainApi2::LeggiFormatoData();
        // What a date box shows: the picture with its letters filled in.
        QString qtFormat = MainApi2::FormatoData.toUpper();
        // QDate wants day and year letters small and month letters capital. The fallback
        // "dd-mm-yyyy" is therefore raised to "DD-MM-YYYY" and ends as "dd-MM-yyyy".
        qtFormat.replace(QStringLiteral("DD"), QStringLiteral("dd"));
        qtFormat.replace(QStringLiteral("YYYY"), QStringLiteral("yyyy"));
        for (const QDate &d : dates) {
            const QString typed = d.toString(qtFormat);
            // With "M/d/yyyy" in force, 13 December 2026 is typed "12/13/2026" and must still be
            // stored as "20261213".
            const QString stored = Generiche::DataAAAAMMGG(typed);
            EXPECT_EQ(stored, d.toString(QStringLiteral("yyyyMMdd")))
                << picture << " " << typed.toStdString();
            // Shown again day first.
            EXPECT_EQ(Generiche::FormattaData(stored, QStringLiteral("/")),
                      d.toString(QStringLiteral("dd/MM/yyyy")));
        }
    }
}

TEST(Dates, TextsThatAreNoDateGiveZeros)
{
    setShortDate(QStringLiteral("dd/MM/yyyy"));
    MainApi2::LeggiFormatoData();
    // Empty and unfilled masks, days and months that do not exist, a two-digit year, a year below
    // 1000, text after the date, letters and a missing year.
    const char *texts[] = {"",           "__/__/____",       "  /  /    ", "29/02/2023",
                           "31/04/2024", "13/13/2024",       "00/00/0000", "13/12/26",
                           "13/12/0999", "13/12/2026 extra", "abc",        "13/12"};
    for (const char *t : texts)
        EXPECT_EQ(Generiche::DataAAAAMMGG(QString::fromLatin1(t)), QStringLiteral("00000000")) << t;
    EXPECT_EQ(Generiche::DataAAAAMMGG(QStringLiteral("29/02/2024")), QStringLiteral("20240229"));
    // One-digit days and months are accepted and padded with a zero in the stored text.
    EXPECT_EQ(Generiche::DataAAAAMMGG(QStringLiteral("5/3/2024")), QStringLiteral("20240305"));
}

TEST(Dates, FormattaDataCutsTheStoredText)
{
    EXPECT_EQ(Generiche::FormattaData(QStringLiteral("20261213"), QStringLiteral("-")),
              QStringLiteral("13-12-2026"));
    // The text is cut by position without being checked as a date, so the zeros of "no date" come
    // out as zeros.
    EXPECT_EQ(Generiche::FormattaData(QStringLiteral("00000000"), QStringLiteral("/")),
              QStringLiteral("00/00/0000"));
    // An empty text leaves three empty pieces, and the two separators remain.
    EXPECT_EQ(Generiche::FormattaData(QString(), QStringLiteral("-")), QStringLiteral("--"));
}

TEST(Dates, FebruaryHasTwentyNineDaysInLeapYears)
{
    EXPECT_EQ(MainDb::GiorniMese(2, 2024), QStringLiteral("29"));
    // A century is a leap year only when 400 divides it: 2000 is one, 1900 is not.
    EXPECT_EQ(MainDb::GiorniMese(2, 2000), QStringLiteral("29"));
    EXPECT_EQ(MainDb::GiorniMese(2, 1900), QStringLiteral("28"));
    EXPECT_EQ(MainDb::GiorniMese(2, 2023), QStringLiteral("28"));
    const char *lengths[] = {"31", "28", "31", "30", "31", "30",
                             "31", "31", "30", "31", "30", "31"};
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(MainDb::GiorniMese(m, 2023), QString::fromLatin1(lengths[m - 1])) << m;
    // A month outside 1 to 12 gives an empty text.
    EXPECT_EQ(MainDb::GiorniMese(0, 2023), QString());
    EXPECT_EQ(MainDb::GiorniMese(13, 2023), QString());
}
