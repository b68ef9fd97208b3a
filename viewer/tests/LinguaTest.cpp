// The viewer's language: the one velmora32 runs in, as stored for it in the settings (Italian or
// English, its own texts and Qt's alike), unless a translation file VSLANG.DLL in the program
// folder gives every text in its own. The test writes a small translation file of its own.
#include "platform/registry/Registry.h"
#include "platform/ui/QtLanguage.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"
#include "viewer/CMainFrame.h"
#include "viewer/CVistoroApp.h"
#include "viewer/CVistoroDoc.h"
#include "viewer/Dialoghi.h"
#include "viewer/TraduzioneInglese.h"
#include "viewer/VistoroTesti.h"
#include "viewer/tests/ViewerSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vistoro;
using velmora::test::script;

namespace
{

// Each byte pushes the value 4 bits left and is added, so "A" gives 65 and "Ab" gives 65 * 16 + 98
// = 1138. QTranslator hashes a source text the same way when it looks one up, so a differing
// result here would make the text impossible to find. An empty text sums to 0, which becomes 1 as
// in Qt.
quint32 elfHash(const QByteArray &text)
{
    quint32 h = 0;
    for (uchar c : text) {
        h = (h << 4) + c;
        // The top four bits are folded into bits 4 to 7 and then cleared, so the value stays below
        // 2^28 whatever the length of the text.
        if (const quint32 g = h & 0xf0000000) {
            h ^= g >> 24;
            h &= ~g;
        }
    }
    return h ? h : 1;
}

// A translation file with the given (source, translation) pairs of one context.
QByteArray translationFile(const QByteArray &context,
                           const QList<QPair<QByteArray, QString>> &pairs)
{
    // The message records lie one after another in this buffer, and the hash table finds them by
    // their byte offset in it.
    QByteArray messages;
    QList<QPair<quint32, quint32>> hashes;
    for (const auto &[source, translation] : pairs) {
        // The offset is taken before the record is written, so it names the record's first byte.
        // The first is 0; "Pronto" to "Ready" in context "Vistoro" takes 15 + 11 + 12 + 1 = 39
        // bytes, so the second starts at 39.
        hashes.append({elfHash(source), quint32(messages.size())});
        QDataStream m(&messages, QIODevice::Append);
        // The length counts bytes, two per UTF-16 unit: "Ready" has 5 letters and is written as
        // 10. QDataStream is big-endian by default, as the translation format needs.
        m << quint8(3) << quint32(translation.size() * 2);
        // Written unit by unit, since streaming the QString itself would put a second length in
        // front.
        for (QChar c : translation) {
            m << quint16(c.unicode());
        }
        m << quint8(6) << quint32(source.size());
        // writeRawData adds no length of its own, so the one written just before is the one the
        // reader gets.
        m.writeRawData(source.constData(), int(source.size()));
        m << quint8(7) << quint32(context.size());
        m.writeRawData(context.constData(), int(context.size()));
        m << quint8(1);
    }
    // QTranslator searches the table by halves, so it must be in rising order of hash; pairs with
    // equal hashes fall in order of offset.
    std::sort(hashes.begin(), hashes.end());
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    const uchar magic[16] = {0x3c, 0xb8, 0x64, 0x18, 0xca, 0xef, 0x9c, 0x95,
                             0xcd, 0x21, 0x1c, 0xbf, 0x60, 0xa1, 0xbd, 0xdd};
    s.writeRawData(reinterpret_cast<const char *>(magic), 16);
    // Each table entry is two 32-bit numbers, 8 bytes: the three texts of the test below give a
    // table of 24.
    s << quint8(0x42) << quint32(hashes.size() * 8);
    for (const auto &[h, o] : hashes) {
        s << h << o;
    }
    s << quint8(0x69) << quint32(messages.size());
    s.writeRawData(messages.constData(), int(messages.size()));
    return out;
}

} // namespace

// The stored language stays Italian in both rounds, so a difference between them comes from the
// translation file alone. The round without the file runs second and so also shows that nothing of
// the first round's texts is left.
TEST(Lingua, WithAndWithoutVslang)
{
    // Kept because each round points the variable at a temporary folder that is deleted when the
    // round ends; it is put back after the loop.
    const QByteArray programDir = qgetenv("VELMORA_PROGRAM_DIR");
    // velmora32 runs in Italian: the file's texts still win.
    registry::saveSetting(QStringLiteral("Opzioni"), QStringLiteral("Lingua"), QStringLiteral("0"));
    for (const bool withFile : {true, false}) {
        // Declared outside the inner block, so the folder outlives the program that reads from it.
        QTemporaryDir program;
        qputenv("VELMORA_PROGRAM_DIR", program.path().toUtf8());
        qputenv("XDG_DATA_HOME", program.filePath(QStringLiteral("data")).toUtf8());
        if (withFile) {
            // The file object goes out of scope with this block, which flushes and closes the file
            // before the program starts and looks for it.
            QFile f(program.filePath(QStringLiteral("VSLANG.DLL")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(translationFile("Vistoro",
                                    {{"Pronto", QStringLiteral("Ready")},
                                     {"Velmora Viewer (it)", QStringLiteral("Velmora Viewer (en)")},
                                     {"&Modifica", QStringLiteral("&Edit")}}));
        }
        {
            // The program has a block of its own so that it is destroyed before the last check of
            // the round.
            CVistoroApp app;
            app.InitInstance({});
            EXPECT_EQ(app.languageLoaded(), withFile);
            // A file that names no language leaves Qt's texts in Qt's own English.
            EXPECT_EQ(ui::qtLanguage(), withFile ? QStringLiteral("en") : QStringLiteral("it"));
            // A text no translator knows comes back as its source, so "&Yes" unchanged means that
            // Qt's Italian texts are not installed.
            EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"),
                      withFile ? QStringLiteral("&Yes") : QStringLiteral("&Sì"));
            EXPECT_EQ(testo(AFX_IDS_IDLEMESSAGE),
                      withFile ? QStringLiteral("Ready") : QStringLiteral("Pronto"));
            EXPECT_EQ(app.mainFrame()->windowTitle(), withFile
                                                          ? QStringLiteral("Velmora Viewer (en)")
                                                          : QStringLiteral("Velmora Viewer (it)"));
        }
        // With the program gone its translator must be gone too, and the text falls back to the
        // Italian source even in the round that had just answered "Ready".
        EXPECT_EQ(testo(AFX_IDS_IDLEMESSAGE), QStringLiteral("Pronto")) << "removed at the end";
    }
    qputenv("VELMORA_PROGRAM_DIR", programDir);
    qunsetenv("XDG_DATA_HOME");
}

TEST(Lingua, TheViewerSpeaksTheLanguageVelmora32RunsIn)
{
    struct Caso {
        const char *salvata; // Opzioni\Lingua as velmora32 stored it; nullptr: none yet
        const char *desktop; // LANG
        bool inglese;
    };
    // A stored value wins over the desktop: "0" stays Italian under the C locale, and "5000" and
    // "-1" give English on an Italian desktop. The two rows with nothing stored follow the
    // desktop.
    const Caso casi[] = {
        {"0", "C.UTF-8", false},         {"5000", "it_IT.UTF-8", true}, {"-1", "it_IT.UTF-8", true},
        {nullptr, "it_IT.UTF-8", false}, // velmora32's first start takes the desktop's
        {nullptr, "C.UTF-8", true},
    };
    for (const Caso &c : casi) {
        // Names the row in a failure, for example "5000, it_IT.UTF-8" or "none, C.UTF-8".
        const QString nome = QStringLiteral("%1, %2").arg(c.salvata ? QString::fromLatin1(c.salvata)
                                                                    : QStringLiteral("none"),
                                                          QString::fromLatin1(c.desktop));
        if (c.salvata) {
            registry::saveSetting(QStringLiteral("Opzioni"), QStringLiteral("Lingua"),
                                  QString::fromLatin1(c.salvata));
        } else {
            // The setting outlives the row that stored it: without the deletion the first nullptr
            // row would still find "-1".
            registry::deleteSetting(QStringLiteral("Opzioni"), QStringLiteral("Lingua"));
        }
        // The locale must be in place before the program starts, since the rows with nothing
        // stored take their language from it.
        velmora::test::setDesktopLocale(QString::fromLatin1(c.desktop));
        CVistoroApp app;
        app.InitInstance({});
        CMainFrame &main = *app.mainFrame();
        EXPECT_EQ(main.windowTitle(), c.inglese ? QStringLiteral("Velmora Viewer")
                                                : QStringLiteral("Velmora Viewer (it)"))
            << nome.toStdString();
        EXPECT_EQ(main.statusBar()->currentMessage(),
                  c.inglese ? QStringLiteral("Ready") : QStringLiteral("Pronto"))
            << nome.toStdString();
        EXPECT_EQ(main.menuBar()->actions().value(1)->text(),
                  c.inglese ? QStringLiteral("&View") : QStringLiteral("&Visualizza"))
            << nome.toStdString();
        EXPECT_EQ(main.action(ID_EDIT_FIND)->toolTip(),
                  c.inglese ? QStringLiteral("Find...") : QStringLiteral("Trova..."))
            << nome.toStdString();
        EXPECT_EQ(ui::qtLanguage(), c.inglese ? QStringLiteral("en") : QStringLiteral("it"))
            << nome.toStdString();
    }
}

// Every text the English viewer shows has its English text: the main window with a document and
// its display menu, File Open, the dialogs and every text of the string table.
TEST(Lingua, EveryTextOfTheEnglishViewerIsEnglish)
{
    // The language is stored before the fixture starts the program, so the windows are built in
    // English from the beginning.
    test::ViewerFixture f(5000);
    // This type keeps the list of texts it had no translation for, read at the end. The cast gives
    // null if another translator was installed, and the test then stops.
    auto *inglese = dynamic_cast<const TraduzioneInglese *>(f.app().translator());
    ASSERT_NE(inglese, nullptr);
    test::makePdf(f.file(QStringLiteral("a.pdf")), {QStringLiteral("Una pagina.")});
    CVistoroDoc *doc = f.app().newDocument(true);
    doc->putFileName(f.file(QStringLiteral("a.pdf")));
    doc->activate();
    f.app().setAuthorised(true);
    CMainFrame &main = *f.app().mainFrame();
    EXPECT_EQ(main.menuBar()->actions().value(3)->text(), QStringLiteral("&Document"))
        << "the display menu";
    // The answer is queued first because the dialog is asked for inside trigger().
    script().cancel();
    main.action(ID_FILE_OPEN)->trigger();
    script().verify();
    EXPECT_EQ(script().last().title, QStringLiteral("Open"));
    // The results are dropped on purpose: asking is enough for the translator to note a text it
    // lacks. The loop covers the 16-bit ids except 0.
    for (int id = 1; id < 65536; ++id) {
        testo(id);
    }
    CFindDlg find({});
    CRefusalDlg refusal;
    CAdvancedHelpDlg help;
    CAboutDlg about;
    EXPECT_EQ(find.windowTitle(), QStringLiteral("Find"));
    EXPECT_EQ(refusal.findChild<QLabel *>(QStringLiteral("Text"))->text(),
              QStringLiteral("This application can only be run from inside Velmora."));
    // This has to come last, after the windows, the dialogs and the string ids have asked for
    // their texts. A failure prints the missing ones joined by "|".
    EXPECT_TRUE(inglese->senzaTraduzione().isEmpty())
        << inglese->senzaTraduzione().values().join(QLatin1Char('|')).toStdString();
}
