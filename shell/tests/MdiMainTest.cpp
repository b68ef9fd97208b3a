// The main window as the rest of the program finds it.
#include "shell/MdiMain.h"

#include <QMdiArea>

#include <gtest/gtest.h>

TEST(MdiMain, IsTheMainFormWithItsMdiArea)
{
    MdiMain *frame = ui::Forms::instance<MdiMain>();
    EXPECT_EQ(frame->objectName(), QStringLiteral("MdiMain"));
    EXPECT_EQ(ui::Forms::find(QStringLiteral("MDIMAIN")), frame);
    EXPECT_EQ(ui::Forms::mainForm(), frame);
    ASSERT_NE(ui::Forms::mdiArea(), nullptr);
    EXPECT_EQ(ui::Forms::mdiArea(), frame->mdiArea());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Velmora"));
    EXPECT_EQ(frame->ActiveForm(), nullptr);
}
