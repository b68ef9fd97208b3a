// Twips, the wait-cursor guard and DoEvents.
#include "platform/ui/Screen.h"
#include "platform/ui/Forms.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace ui;

TEST(Twips, FifteenAPixelAt96DpiScaledByTheScreen)
{
    // A twip is 1/1440 inch, so the expected value is 1440 divided by the dpi: 1440 / 96 = 15 and
    // 1440 / 192 = 7.5. The 192 row shows that the factor has to stay fractional.
    const struct {
        double dpi;
        double twips;
    } cases[] = {{96, 15}, {120, 12}, {144, 10}, {192, 7.5}, {72, 20}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(twipsPerPixelFor(c.dpi), c.twips) << c.dpi;

    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    EXPECT_DOUBLE_EQ(twips(), 1440.0 / dpi);
    // The literal figures below hold only at 15 twips a pixel, so other screens skip them and rely
    // on the formula above and the round trip below.
    if (dpi == 96) {
        EXPECT_EQ(toTwips(33), 495); // a toolbar button
        EXPECT_EQ(toPixels(540), 36);
        EXPECT_EQ(toPixels(1), 0);
        // 8 / 15 is about 0.53 and rounds up to 1, while 1 / 15 is about 0.07 and gives 0.
        EXPECT_EQ(toPixels(8), 1); // rounded to the nearest pixel
    }
    // Whole pixels must survive the trip through twips whatever the screen's dpi.
    for (int px : {0, 1, 17, 640, 1920})
        EXPECT_EQ(toPixels(toTwips(px)), px);
}

TEST(WaitCursor, PutsThePointerBackOnEveryWayOut)
{
    // The final check for a null cursor proves something only if no override was active at the
    // start.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    try {
        WaitCursor outer;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            // The inner guard stacks its own cursor over the outer one, and its end must uncover
            // the hourglass, not clear everything.
            WaitCursor inner(vbArrowHourglass);
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        }
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Unwinding destroys outer before the handler is entered, so the check after the catch
        // sees the pointer already restored.
        throw std::runtime_error("archive locked");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

namespace
{
class FrmAttesa : public Form
{
};
} // namespace

TEST(WaitCursor, OnAFormRestoresItsOwnPointer)
{
    FrmAttesa *f = Forms::instance<FrmAttesa>();
    f->setMousePointer(vbArrow);
    try {
        WaitCursor wait(*f);
        EXPECT_EQ(f->MousePointer(), vbHourglass);
        EXPECT_EQ(f->cursor().shape(), Qt::WaitCursor);
        throw 3022;
    } catch (int) {
    }
    EXPECT_EQ(f->MousePointer(), vbArrow);
    EXPECT_EQ(f->cursor().shape(), Qt::ArrowCursor);
    // A guard built on a form changes that form's pointer only and leaves the application-wide
    // override alone.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A form unloaded while the guard lives is left alone.
    {
        WaitCursor wait(*f);
        // The form goes first and the guard second, at the closing brace, so its destructor meets
        // a form already unloaded.
        Forms::unload(f);
    }
    EXPECT_FALSE(f->isLoaded());
}

TEST(DoEvents, RunsPendingEventsAndCountsTheLoadedForms)
{
    bool ran = false;
    // A zero timer fires only when events are processed, so ran stays false until DoEvents runs.
    QTimer::singleShot(0, [&ran] { ran = true; });
    // Zero is right only while no form is loaded, so a form left loaded by an earlier test would
    // break this.
    EXPECT_EQ(DoEvents(), 0);
    EXPECT_TRUE(ran);
    Forms::instance<FrmAttesa>();
    EXPECT_EQ(DoEvents(), 1);
}
