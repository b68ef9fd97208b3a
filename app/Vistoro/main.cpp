// Vistoro: the document viewer that velmora32 drives.
#include "viewer/CVistoroApp.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vistoro"));
    QApplication::setQuitOnLastWindowClosed(false);
    vistoro::CVistoroApp theApp;
    if (!theApp.InitInstance(app.arguments().mid(1))) {
        return theApp.ExitInstance();
    }
    theApp.setQuitWhenUnused(true);
    const int code = QApplication::exec();
    theApp.ExitInstance();
    return code;
}
