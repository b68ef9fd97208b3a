// Scanning against SANE's virtual test scanner, configured in a private folder of each test; the
// backend's reading thread stopped safely at the end of every page.

#include "platform/scan/Scanner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <dlfcn.h>
#include <memory>
#include <pthread.h>
#include <thread>
#include <vector>

#include <QFile>
#include <QTemporaryDir>

using namespace scan;

namespace
{

class Scanning : public ::testing::Test
{
protected:
    // dll.conf names the backends; an empty one means no scanner at all.
    void configure(bool withTestScanner)
    {
        // The configuration is read once per process; ctest runs each test in a process of its own.
        ASSERT_TRUE(dir.isValid());
        QFile dll(dir.filePath("dll.conf"));
        ASSERT_TRUE(dll.open(QIODevice::WriteOnly));
        if (withTestScanner)
            dll.write("test\n");
        dll.close();
        QFile conf(dir.filePath("test.conf"));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write("number_of_devices 2\n");
        conf.close();
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(dir.path()));
    }
    QTemporaryDir dir;
    Scanner scanner;
    QList<Page> pages;
    void collect()
    {
        QObject::connect(&scanner, &Scanner::PageAcquired,
                         [this](const Page &p) { pages.append(p); });
    }
};

} // namespace

TEST_F(Scanning, ListsChoosesAndChecksSources)
{
    configure(true);
    QList<Source> list;
    ASSERT_EQ(Scanner::sources(list), 0);
    ASSERT_GE(list.size(), 2);
    EXPECT_EQ(list[0].name, QStringLiteral("test:0"));
    scanner.setSource(QStringLiteral("test:1"));
    EXPECT_EQ(scanner.verify(), 0);
    scanner.setSource(QStringLiteral("test:99"));
    EXPECT_EQ(scanner.verify(), 20082);
}

TEST_F(Scanning, OnePageInEachColourMode)
{
    configure(true);
    collect();
    scanner.setSource(QStringLiteral("test:0"));
    scanner.setResolution(50);
    scanner.setArea(QRectF(0, 0, 40, 30));
    const std::pair<ColorMode, int> modes[] = {
        {ColorMode::Lineart, 1}, {ColorMode::Gray, 8}, {ColorMode::Color, 24}};
    for (const auto &[mode, bits] : modes) {
        pages.clear();
        scanner.setColorMode(mode);
        ASSERT_EQ(scanner.acquire(false), 0);
        ASSERT_EQ(pages.size(), 1);
        const Page &p = pages[0];
        EXPECT_EQ(p.bits, bits);
        // 40 x 30 mm at 50 dots per inch.
        EXPECT_NEAR(p.width, 79, 2);
        EXPECT_NEAR(p.height, 59, 2);
        EXPECT_GE(p.data.size(), qsizetype(p.bytesPerLine) * p.height);
    }
}

TEST_F(Scanning, FeederGivesEveryPageThenEndsTheRun)
{
    configure(true);
    collect();
    scanner.setResolution(25);
    scanner.setColorMode(ColorMode::Gray);
    scanner.setArea(QRectF(0, 0, 20, 20));
    EXPECT_EQ(scanner.acquire(true), 0);
    EXPECT_GT(pages.size(), 1);
    EXPECT_EQ(scanner.pagesAcquired(), pages.size());

    // A transfer count takes that many pages and ends the run as a feeder run empty does.
    pages.clear();
    scanner.setTransferCount(3);
    EXPECT_EQ(scanner.acquire(true), 0);
    EXPECT_EQ(pages.size(), 3);
}

TEST_F(Scanning, CancelStopsTheRunWithTheCancelCode)
{
    configure(true);
    collect();
    scanner.setResolution(25);
    scanner.setArea(QRectF(0, 0, 20, 20));
    QObject::connect(&scanner, &Scanner::PageAcquired, [this](const Page &) { scanner.cancel(); });
    EXPECT_EQ(scanner.acquire(true), 20090);
    EXPECT_EQ(pages.size(), 1);

    // Cancelled while the first page is read: no page at all.
    Scanner other;
    int seen = 0;
    QObject::connect(&other, &Scanner::PageAcquired, [&](const Page &) { ++seen; });
    QObject::connect(&other, &Scanner::Progress, [&](int) { other.cancel(); });
    other.setResolution(50);
    EXPECT_EQ(other.acquire(false), 20090);
    EXPECT_EQ(seen, 0);
}

TEST_F(Scanning, NoDevice)
{
    if (scannerSystemStarted())
        GTEST_SKIP() << "needs a process of its own (ctest runs each test alone)";
    configure(false);
    QList<Source> list;
    EXPECT_EQ(Scanner::sources(list), 0);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(scanner.verify(), 20082);
    EXPECT_EQ(scanner.acquire(false), 20082);
    EXPECT_EQ(errorOfStatus(7 /* no documents */, 3), 0);
    EXPECT_EQ(errorOfStatus(7, 0), 20080);
}

TEST_F(Scanning, TheBackendsReadingThreadIsStoppedOnlyWhereThatIsSafe)
{
    // A thread that asks to be cancellable at any instruction, as the backends' reading threads
    // do, is cancellable at its cancellation points only.
    using SetCancelType = int (*)(int, int *);
    const auto asked =
        reinterpret_cast<SetCancelType>(dlsym(RTLD_DEFAULT, "pthread_setcanceltype"));
    ASSERT_NE(asked, nullptr);
    int after = -1;
    std::thread t([&] {
        int old = 0;
        asked(PTHREAD_CANCEL_ASYNCHRONOUS, &old);
        asked(PTHREAD_CANCEL_DEFERRED, &after);
    });
    t.join();
    EXPECT_EQ(after, PTHREAD_CANCEL_DEFERRED);

    // Many pages end, one after the other, while another thread keeps the heap busy: each end of
    // page stops the backend's reading thread.
    configure(true);
    scanner.setColorMode(ColorMode::Gray);
    scanner.setResolution(50);
    scanner.setArea(QRectF(0, 0, 30, 20));
    std::atomic<bool> done{false};
    std::thread busy([&] {
        while (!done) {
            std::vector<std::unique_ptr<char[]>> blocks;
            for (int i = 0; i < 64; ++i)
                blocks.emplace_back(new char[size_t(100 + 10 * i)]);
        }
    });
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(scanner.acquire(false), 0) << "page " << i;
    done = true;
    busy.join();
}
