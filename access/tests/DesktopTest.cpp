// The desktop's program for an outside file, by the program's own road: a desktop of the test's
// own (a desktop entry whose program writes down the file it gets, made the default of a type in
// mimeapps.list) receives the file, whatever the window system plugin (the tests run on the
// offscreen one, which opens nothing by itself).
#include "access/StatoAccesso.h"
#include "common/MainApi.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/ScriptedInteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

// Writes a small text file at `file`, opens it by the desktop's road and gives back what the
// opener wrote down in `registro` (empty when nothing came).
QString apriEControlla(const QString &file, const QString &registro)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write("testo\n");
    f.close();
    EXPECT_GT(Accesso::Scrivania::ShellExecute(file, QStringLiteral("OPEN")), 32);
    // The opener's line, once written whole, however long the desktop's programs take.
    QString scritto;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QFile r(registro);
            scritto = r.open(QIODevice::ReadOnly) ? QString::fromUtf8(r.readAll()) : QString();
            return scritto.endsWith(QLatin1Char('\n'));
        },
        60000));
    return scritto.trimmed();
}

} // namespace

TEST(Desktop, AnOutsideFileOpensInTheDesktopsProgramOfItsType)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString registro = dir.filePath(QStringLiteral("aperti.txt"));
    const QString programma = dir.filePath(QStringLiteral("registra.sh"));
    {
        QFile s(programma);
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        s.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + QFile::encodeName(registro) + "'\n");
        s.close();
        s.setPermissions(s.permissions() | QFileDevice::ExeOwner);
    }
    QDir().mkpath(dir.filePath(QStringLiteral("data/applications")));
    QDir().mkpath(dir.filePath(QStringLiteral("config")));
    {
        QFile voce(dir.filePath(QStringLiteral("data/applications/registra.desktop")));
        ASSERT_TRUE(voce.open(QIODevice::WriteOnly));
        voce.write("[Desktop Entry]\nType=Application\nName=Registra\nExec=" +
                   QFile::encodeName(programma) + " %f\nMimeType=text/plain;\n");
        QFile mime(dir.filePath(QStringLiteral("config/mimeapps.list")));
        ASSERT_TRUE(mime.open(QIODevice::WriteOnly));
        mime.write("[Default Applications]\ntext/plain=registra.desktop\n");
    }
    const QByteArray dati = qgetenv("XDG_DATA_HOME"), config = qgetenv("XDG_CONFIG_HOME"),
                     schermo = qgetenv("WAYLAND_DISPLAY");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    // A desktop session, as the desktop's opener tells one, and the desktop's real opener.
    qputenv("WAYLAND_DISPLAY", "velmora-test");
    qputenv("VELMORA_TEST_REAL_DESKTOP", "1");

    const QString file = dir.filePath(QStringLiteral("nota da leggere.txt"));
    EXPECT_EQ(apriEControlla(file, registro), file);
    // A missing file is said to be missing.
    EXPECT_EQ(Accesso::Scrivania::ShellExecute(dir.filePath(QStringLiteral("nessuno.txt")),
                                               QStringLiteral("OPEN")),
              2);

    qunsetenv("VELMORA_TEST_REAL_DESKTOP");
    qputenv("XDG_DATA_HOME", dati);
    qputenv("XDG_CONFIG_HOME", config);
    if (schermo.isEmpty())
        qunsetenv("WAYLAND_DISPLAY");
    else
        qputenv("WAYLAND_DISPLAY", schermo);
}

// Tests open outside files without starting a program of this computer: the opener the tests see
// writes down what it gets.
TEST(Desktop, TestsOpenOutsideFilesThroughARecorder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString registro = dir.filePath(QStringLiteral("aperti.txt"));
    qputenv("VELMORA_TEST_OPENED", QFile::encodeName(registro));
    const QString file = dir.filePath(QStringLiteral("nota.txt"));
    EXPECT_EQ(apriEControlla(file, registro), file);
    qunsetenv("VELMORA_TEST_OPENED");
}

// Printing an outside file with no printer set up: said so, and the print dialog offered; a PDF
// file chosen there is printed into at once. Declined, nothing is printed and nothing more said.
TEST(Desktop, PrintingWithNoPrinterOffersThePrintDialogAndPrintsIntoTheFileChosen)
{
    using velmora::test::script;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("nota.txt"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("da stampare\n");
    }
    const QString pdf = dir.filePath(QStringLiteral("stampa.pdf"));
    QPrinter &p = ui::printer();
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QString());
    const QString avviso = MainApi::Testo(80) + QStringLiteral("\n\n") + MainApi::Testo(88);

    script().answerMsgBox(ui::vbNo);
    EXPECT_EQ(Accesso::Scrivania::ShellExecute(file, QStringLiteral("PRINT")), 42);
    script().verify();
    EXPECT_EQ(script().last().text, avviso);
    EXPECT_FALSE(QFile::exists(pdf));

    script().answerMsgBox(ui::vbYes).answerPrinterToFile(pdf);
    EXPECT_EQ(Accesso::Scrivania::ShellExecute(file, QStringLiteral("PRINT")), 42);
    script().verify();
    EXPECT_EQ(script().last().kind, velmora::test::DialogKind::Printer);
    EXPECT_GT(QFileInfo(pdf).size(), 0);
}
