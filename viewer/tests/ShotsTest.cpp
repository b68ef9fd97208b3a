// Pictures of the viewer's windows for a reviewer: with VISTORO_SHOTS=DIR set, writes the main
// window with a marked PDF at the size it opens with, the find dialog, the refusal notice, the
// help notice and the about box to DIR, in Italian (-it) and in English (-en); without it the
// test does nothing.
#include "viewer/CMainFrame.h"
#include "viewer/CVistoroDoc.h"
#include "viewer/CVistoroView.h"
#include "viewer/Dialoghi.h"
#include "viewer/tests/ViewerSupport.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

using namespace vistoro;
using namespace vistoro::test;

TEST(Shots, ViewerWindows)
{
    const QString dir = qEnvironmentVariable("VISTORO_SHOTS");
    if (dir.isEmpty()) {
        GTEST_SKIP() << "VISTORO_SHOTS not set";
    }
    QDir().mkpath(dir);
    for (const int lingua : {0, 5000}) {
        const QString suffisso =
            lingua == 0 ? QStringLiteral("-it.png") : QStringLiteral("-en.png");
        ViewerFixture f(lingua);
        makePdf(f.file("contratto.pdf"),
                {QStringLiteral("Contratto di locazione. Il locatore concede in locazione "
                                "l'immobile; il contratto dura quattro anni e il contratto si "
                                "rinnova."),
                 QStringLiteral("Seconda pagina del contratto.")});
        CVistoroDoc *doc = f.app().newDocument(true);
        doc->putFileName(f.file("contratto.pdf"));
        for (int w : {0, 12, 18}) {
            doc->addAnnotation(w);
        }
        doc->ApplyAnnotations();
        CMainFrame &main = *f.app().mainFrame();
        waitFor([] { return false; }, 300);
        main.grab().save(dir + QStringLiteral("/Vistoro") + suffisso);

        auto shot = [&dir, &suffisso](QDialog &d, const QString &name) {
            d.show();
            waitFor([] { return false; }, 100);
            d.grab().save(dir + QLatin1Char('/') + name + suffisso);
            d.close();
        };
        CFindDlg find({QStringLiteral("contratto"), true, false, false});
        shot(find, QStringLiteral("CFindDlg"));
        CRefusalDlg refusal;
        shot(refusal, QStringLiteral("CRefusalDlg"));
        CAboutDlg about;
        shot(about, QStringLiteral("CAboutDlg"));
        CAdvancedHelpDlg help;
        shot(help, QStringLiteral("CAdvancedHelpDlg"));
    }
}
