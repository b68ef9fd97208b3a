// velmora32: the archive program. The main window is its first object; its load handler runs
// the start-up, and the program then lives in the event loop until the main window is unloaded
// or the desktop session ends.
#include "shell/FineSessione.h"
#include "shell/MdiMain.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    shell::SeguiFineSessione();
    MdiMain *frame = ui::Forms::instance<MdiMain>();
    if (frame->isLoaded())
        frame->Show();
    return app.exec();
}
