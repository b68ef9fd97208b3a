// The pictures of the window shots: a window as the user sees it, and a contact sheet of many.
// Qt alone: nothing here knows a window of the program.
#pragma once

#include <QImage>
#include <QList>
#include <QString>

class QWidget;

namespace shots
{

// Lets pending window events run for a moment, so that a window just shown is laid out and
// painted, and windows just unloaded are gone.
void settle();

// `window` as the user sees it. A framed top-level window gets a title bar above it with its
// caption, as no window manager draws one under Xvfb; a main window is shown with its first
// menu open.
QImage picture(QWidget *window);

struct Shot {
    QString name;
    QImage image;
};

// The shots in rows of `columns`, each scaled down to a cell and named under it.
QImage contactSheet(const QList<Shot> &shots, int columns);

} // namespace shots
