/*
 * Checks the Visual Basic number rules: reading a number off the front of a text, rounding into
 * narrower types, and writing one out.
 */
#include "common/VbNumbers.h"

#include <gtest/gtest.h>

TEST(VbNumbers, ValReadsTheLeadingNumber)
{
    // Blanks are skipped even between digits, so "1 2 3" is 123, and reading stops at what cannot
    // continue the number: "2,5" is 2. "&HFFFF" is taken as a signed 16-bit value, hence -1.
    const struct {
        const char *text;
        double value;
    } cases[] = {
        {"5000", 5000}, {" 5000", 5000}, {"  -1", -1}, {"1 2 3", 123}, {"2.5", 2.5},
        {"2,5", 2},     {"abc", 0},      {"", 0},      {"12abc", 12},  {"-", 0},
        {"1e3", 1000},  {"1D2", 100},    {"&H10", 16}, {"&HFFFF", -1}, {"&O17", 15},
        {".5", 0.5},    {"300", 300},    {"\t7", 7},   {"+4", 4},      {"1.2.3", 1.2},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(vb::Val(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(VbNumbers, ConversionsRoundHalfToEvenAndRefuseWhatDoesNotFit)
{
    EXPECT_EQ(vb::CInt(2.5), 2);
    EXPECT_EQ(vb::CInt(3.5), 4);
    EXPECT_EQ(vb::CInt(-2.5), -2);
    EXPECT_EQ(vb::CInt(2.4999), 2);
    // The range is judged after rounding: 32767.4 becomes 32767 and fits, 32767.5 goes to the even
    // 32768 and throws.
    EXPECT_EQ(vb::CInt(32767.4), 32767);
    EXPECT_THROW(vb::CInt(32767.5), vb::Overflow);
    EXPECT_THROW(vb::CInt(-32769), vb::Overflow);
    EXPECT_EQ(vb::CLng(1.5), 2);
    EXPECT_THROW(vb::CLng(3e9), vb::Overflow);
    EXPECT_EQ(vb::CByte(255.4), 255);
    EXPECT_EQ(vb::CByte(0.5), 0);
    EXPECT_THROW(vb::CByte(300), vb::Overflow);
    EXPECT_THROW(vb::CByte(-5), vb::Overflow);
    EXPECT_THROW(vb::CByte(255.5), vb::Overflow);
}

TEST(VbNumbers, StrPutsABlankBeforeANumberThatIsNotNegative)
{
    EXPECT_EQ(vb::Str(5000), QStringLiteral(" 5000"));
    EXPECT_EQ(vb::Str(0), QStringLiteral(" 0"));
    EXPECT_EQ(vb::Str(-1), QStringLiteral("-1"));
}
