#include "common/Icone.h"

#include <QApplication>
#include <QStyle>

namespace Icone
{

QIcon Piccola(int posizione)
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

} // namespace Icone
