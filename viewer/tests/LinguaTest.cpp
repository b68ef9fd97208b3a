// VSLANG.DLL: a translation file of that name in the program folder gives the viewer's texts in
// another language; without it the Italian texts stay, and Qt's own texts (the standard buttons,
// the file dialog) are Italian too. The test writes a small translation file of its own.
#include "platform/ui/QtLanguage.h"
#include "viewer/CMainFrame.h"
#include "viewer/CVistoroApp.h"
#include "viewer/VistoroTesti.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vistoro;

namespace
{

quint32 elfHash(const QByteArray &text)
{
    quint32 h = 0;
    for (uchar c : text) {
        h = (h << 4) + c;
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
    QByteArray messages;
    QList<QPair<quint32, quint32>> hashes;
    for (const auto &[source, translation] : pairs) {
        hashes.append({elfHash(source), quint32(messages.size())});
        QDataStream m(&messages, QIODevice::Append);
        m << quint8(3) << quint32(translation.size() * 2);
        for (QChar c : translation) {
            m << quint16(c.unicode());
        }
        m << quint8(6) << quint32(source.size());
        m.writeRawData(source.constData(), int(source.size()));
        m << quint8(7) << quint32(context.size());
        m.writeRawData(context.constData(), int(context.size()));
        m << quint8(1);
    }
    std::sort(hashes.begin(), hashes.end());
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    const uchar magic[16] = {0x3c, 0xb8, 0x64, 0x18, 0xca, 0xef, 0x9c, 0x95,
                             0xcd, 0x21, 0x1c, 0xbf, 0x60, 0xa1, 0xbd, 0xdd};
    s.writeRawData(reinterpret_cast<const char *>(magic), 16);
    s << quint8(0x42) << quint32(hashes.size() * 8);
    for (const auto &[h, o] : hashes) {
        s << h << o;
    }
    s << quint8(0x69) << quint32(messages.size());
    s.writeRawData(messages.constData(), int(messages.size()));
    return out;
}

} // namespace

TEST(Lingua, WithAndWithoutVslang)
{
    const QByteArray programDir = qgetenv("VELMORA_PROGRAM_DIR");
    for (const bool withFile : {true, false}) {
        QTemporaryDir program;
        qputenv("VELMORA_PROGRAM_DIR", program.path().toUtf8());
        qputenv("XDG_DATA_HOME", program.filePath(QStringLiteral("data")).toUtf8());
        if (withFile) {
            QFile f(program.filePath(QStringLiteral("VSLANG.DLL")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(translationFile("Vistoro",
                                    {{"Pronto", QStringLiteral("Ready")},
                                     {"Velmora Viewer (it)", QStringLiteral("Velmora Viewer (en)")},
                                     {"&Modifica", QStringLiteral("&Edit")}}));
        }
        {
            CVistoroApp app;
            app.InitInstance({});
            EXPECT_EQ(app.languageLoaded(), withFile);
            // A file that names no language leaves Qt's texts in Qt's own English.
            EXPECT_EQ(ui::qtLanguage(), withFile ? QStringLiteral("en") : QStringLiteral("it"));
            EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"),
                      withFile ? QStringLiteral("&Yes") : QStringLiteral("&Sì"));
            EXPECT_EQ(testo(AFX_IDS_IDLEMESSAGE),
                      withFile ? QStringLiteral("Ready") : QStringLiteral("Pronto"));
            EXPECT_EQ(app.mainFrame()->windowTitle(), withFile
                                                          ? QStringLiteral("Velmora Viewer (en)")
                                                          : QStringLiteral("Velmora Viewer (it)"));
        }
        EXPECT_EQ(testo(AFX_IDS_IDLEMESSAGE), QStringLiteral("Pronto")) << "removed at the end";
    }
    qputenv("VELMORA_PROGRAM_DIR", programDir);
    qunsetenv("XDG_DATA_HOME");
}
