// velmora32: the archive program. The main window's load runs the whole start-up.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QMainWindow w;
    w.setObjectName(QStringLiteral("MdiMain"));
    w.show();
    return app.exec();
}
