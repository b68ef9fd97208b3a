// The two programs start: Vistoro starts and ends with 0, velmora32 stays up with its main window
// until it is told to end; and neither ends on a failure that leaves an event handler.
#include "tests/support/PrivateBus.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
QString program(const char *name)
{
    return QDir(velmora::test::programDir()).filePath(QString::fromLatin1(name));
}

QString readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

TEST(Programs, VistoroStartsAndEndsWithZero)
{
    QProcess p;
    p.start(program("Vistoro"), {});
    ASSERT_TRUE(p.waitForStarted(30000)) << p.errorString().toStdString();
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
}

TEST(Programs, Velmora32KeepsRunningUntilTerminated)
{
    // The window driver says when the start-up has ended: the main window is on show.
    const QString plugins = QDir::cleanPath(velmora::test::programDir() + "/../test-plugins");
    ASSERT_TRUE(QFile::exists(plugins + "/generic/libvelmoradriver.so")) << plugins.toStdString();
    QTemporaryDir dir;
    const QString guide = dir.filePath("guide");
    QFile g(guide);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("program velmora32\nenabled StatusBar1\n");
    g.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_PLUGIN_PATH", plugins);
    env.insert("QT_QPA_GENERIC_PLUGINS", "velmoradriver:" + guide);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program("velmora32"), {});
    ASSERT_TRUE(p.waitForStarted(-1)) << p.errorString().toStdString();
    // Up, with its main window, and still running then: it did not crash or end on its own.
    QString report;
    while (!report.endsWith("done\n") && !report.contains("FAIL") &&
           p.state() != QProcess::NotRunning) {
        p.waitForFinished(50);
        report = readAll(guide + ".report");
    }
    EXPECT_TRUE(report.endsWith("done\n")) << report.toStdString();
    ASSERT_EQ(p.state(), QProcess::Running)
        << "ended with " << p.exitCode() << ": " << p.readAllStandardError().toStdString();
    // Told to end, it ends by itself, cleanly.
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(-1));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
}

// The window driver, loaded into each program, throws from its event loop: a std::exception from
// a timer, then one that is none from a queued call. Each program shows both as its failures are
// shown, logs them under its own category, and is still running afterwards.
TEST(Programs, NeitherEndsOnAFailureThatLeavesAnEventHandler)
{
    const QString plugins = QDir::cleanPath(velmora::test::programDir() + "/../test-plugins");
    ASSERT_TRUE(QFile::exists(plugins + "/generic/libvelmoradriver.so")) << plugins.toStdString();
    velmora::test::PrivateBus bus; // the viewer serves on it
    ASSERT_TRUE(bus.ok());
    const struct {
        const char *name;
        QStringList arguments;
        const char *desktop; // the desktop's language
        QString unknown;     // the text of a failure of no known kind
        const char *log;
        const char *category;
    } programs[] = {
        // A first start speaks the desktop's language and keeps it in the settings ...
        {"velmora32",
         {},
         "it_IT.UTF-8",
         "Errore imprevisto: l'operazione è stata interrotta.",
         "velmora32.log",
         "velmora.shell"},
        // ... and the viewer speaks velmora32's.
        {"Vistoro",
         {"/Embedding"},
         "C.UTF-8",
         "Errore imprevisto: l'operazione è stata interrotta.",
         "Vistoro.log",
         "velmora.viewer"},
    };
    for (const auto &p : programs) {
        SCOPED_TRACE(p.name);
        velmora::test::setDesktopLocale(QString::fromLatin1(p.desktop));
        QTemporaryDir dir;
        const QString guide = dir.filePath("guide");
        QFile g(guide);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(QStringLiteral("program %1\n"
                               "throw std The disk is on fire\n"
                               "answer OK The disk is on fire\n"
                               "throw other\n"
                               "answer OK %2\n")
                    .arg(QString::fromLatin1(p.name), p.unknown)
                    .toUtf8());
        g.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_PLUGIN_PATH", plugins);
        env.insert("QT_QPA_GENERIC_PLUGINS", "velmoradriver:" + guide);
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        QProcess running;
        running.setProcessEnvironment(env);
        running.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        running.start(program(p.name), p.arguments);
        ASSERT_TRUE(running.waitForStarted(30000)) << running.errorString().toStdString();
        bus.own(running.processId());
        // Every step taken, the last one the answer to the second failure's message: both
        // failures were shown, and the program took the next step after each.
        QString report;
        while (!report.endsWith("done\n") && !report.contains("FAIL") &&
               running.state() != QProcess::NotRunning) {
            running.waitForFinished(50);
            report = readAll(guide + ".report");
        }
        EXPECT_TRUE(report.endsWith("done\n")) << report.toStdString();
        // Still running once both failures were shown and answered.
        EXPECT_EQ(running.state(), QProcess::Running)
            << "ended with " << running.exitCode() << " (" << int(running.exitStatus()) << ")";
        const QString log =
            readAll(qEnvironmentVariable("VELMORA_DATA_HOME") + "/" + QString::fromLatin1(p.log));
        const QString line =
            QString::fromLatin1(p.category) + ": shown: error 0 left an event handler";
        for (const QString &shown : {QStringLiteral("The disk is on fire"), p.unknown})
            EXPECT_TRUE(std::ranges::any_of(
                log.split('\n'),
                [&](const QString &l) { return l.contains(line) && l.endsWith(shown); }))
                << shown.toStdString() << " in:\n"
                << log.toStdString();
        running.terminate();
        if (!running.waitForFinished(30000)) {
            running.kill();
            running.waitForFinished(30000);
        }
    }
}
