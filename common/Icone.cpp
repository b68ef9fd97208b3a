#include "common/Icone.h"

#include <QApplication>
#include <QHash>
#include <QStyle>

namespace Icone
{

namespace
{

QIcon crea(int posizione)
{
    QStyle *stile = QApplication::style();
    switch (posizione) {
    case 9:
        return stile->standardIcon(QStyle::SP_DriveHDIcon);
    case 10:
        return stile->standardIcon(QStyle::SP_DirClosedIcon);
    case 11:
    case 12:
        return stile->standardIcon(QStyle::SP_DirOpenIcon);
    default:
        break;
    }
    if (posizione > 20)
        return stile->standardIcon(QStyle::SP_FileLinkIcon);
    return stile->standardIcon(QStyle::SP_FileIcon);
}

} // namespace

const QIcon &Piccola(int posizione)
{
    static QHash<int, QIcon> icone;
    auto it = icone.find(posizione);
    if (it == icone.end())
        it = icone.insert(posizione, crea(posizione));
    return *it;
}

} // namespace Icone
