// Vistoro: the document viewer that velmora32 drives.
#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vistoro"));
    return 0;
}
