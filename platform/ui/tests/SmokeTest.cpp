/*
 * Checks that tests have an application object and a non-empty VELMORA_DATA_HOME.
 */
#include <QApplication>
#include <gtest/gtest.h>

TEST(Smoke, ApplicationRunsWithPrivateFolders)
{
    EXPECT_NE(qApp, nullptr);
    EXPECT_FALSE(qEnvironmentVariable("VELMORA_DATA_HOME").isEmpty());
}
