#include "common/TextWidth.h"

#include <gtest/gtest.h>

TEST(TextWidth, CountsCutsSplitsAndPadsByWholeCharacters)
{
    const QString e = QString::fromUtf8("\xF0\x9F\x98\x80"); // outside the basic plane
    const QString t = QStringLiteral("ab") + e + QStringLiteral("c");
    EXPECT_EQ(common::charCount(t), 4);
    EXPECT_EQ(common::leftChars(t, 3), QStringLiteral("ab") + e);
    EXPECT_EQ(common::leftChars(t, 2), QStringLiteral("ab"));
    EXPECT_EQ(common::leftChars(t, 10), t);
    EXPECT_EQ(common::splitChars(t, 3),
              (QStringList{QStringLiteral("ab") + e, QStringLiteral("c")}));
    EXPECT_TRUE(common::splitChars(QString(), 3).isEmpty());
    EXPECT_EQ(common::fitChars(t, 6), t + QStringLiteral("  "));
    EXPECT_EQ(common::fitChars(e + e, 1), e);
    // A lone surrogate counts as one character and is kept as it is.
    const QString lone = QString(QChar(0xD800)) + QStringLiteral("x");
    EXPECT_EQ(common::charCount(lone), 2);
}
