/*
 * Turns live widgets into images and lays many of them out on one sheet. A picture starts as a
 * grab of the widget; a main window is first driven through opening a menu, and a framed top-level
 * window then gets a painted caption bar on top. The contact sheet works on finished images alone
 * and touches no widget. Grabbing relies on the event loop having run, so the menu steps wait for
 * it both after opening and after closing.
 */
#include "tools/shots/Pictures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QWidget>

namespace shots
{

namespace
{

// The main window grabbed with its first menu open: the menu is a window of its own, so it is
// painted into the picture where it stands.
QImage withMenuOpen(QMainWindow *main)
{
    QMenuBar *bar = main->menuBar();
    for (QAction *entry : bar->actions()) {
        QMenu *menu = entry->menu();
        // Entries that are plain actions or hidden have no menu to show; if none qualifies, the
        // window is grabbed as it stands.
        if (!menu || !entry->isVisible())
            continue;
        bar->setActiveAction(entry);
        settle();
        QImage image = main->grab().toImage();
        if (menu->isVisible()) {
            QPainter painter(&image);
            // A menu's position is in screen coordinates, the picture's in the window's own, hence
            // the mapping.
            painter.drawPixmap(main->mapFromGlobal(menu->pos()), menu->grab());
        }
        menu->hide();
        settle();
        return image;
    }
    return main->grab().toImage();
}

QImage withTitleBar(const QImage &body, const QString &caption)
{
    QFont font = QGuiApplication::font();
    font.setBold(true);
    const int height = QFontMetrics(font).height() + 8;
    const QPalette palette = QGuiApplication::palette();
    // The new image starts uninitialised; the bar and the body together cover every pixel.
    QImage image(body.width(), body.height() + height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, body.width(), height,
                     palette.color(QPalette::Active, QPalette::Highlight));
    painter.setPen(palette.color(QPalette::Active, QPalette::HighlightedText));
    painter.setFont(font);
    // A caption longer than the window is cut at its edge, as a title bar cuts it.
    painter.drawText(QRect(6, 0, body.width() - 6, height), Qt::AlignLeft | Qt::AlignVCenter,
                     caption);
    painter.drawImage(0, height, body);
    return image;
}

} // namespace

void settle()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 150)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // processEvents leaves deleteLater() objects waiting when no outer event loop runs, so they
    // are deleted here explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QImage picture(QWidget *window)
{
    auto *main = qobject_cast<QMainWindow *>(window);
    const QImage image = main ? withMenuOpen(main) : window->grab().toImage();
    // A widget inside another window, such as an MDI area, gets no bar.
    const bool framed = window->isWindow() && window->windowType() != Qt::SplashScreen &&
                        !window->windowFlags().testFlag(Qt::FramelessWindowHint);
    return framed ? withTitleBar(image, window->windowTitle()) : image;
}

QImage contactSheet(const QList<Shot> &shots, int columns)
{
    const QSize cell(380, 260);
    const int label = 24;
    const int gap = 12;
    // Rounds up: 9 shots in 4 columns give (9 + 3) / 4 = 3 rows. `columns` must be above zero.
    const int rows = (int(shots.size()) + columns - 1) / columns;
    QImage sheet(gap + columns * (cell.width() + gap), gap + rows * (cell.height() + label + gap),
                 QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (int i = 0; i < shots.size(); ++i) {
        const QPoint corner(gap + (i % columns) * (cell.width() + gap),
                            gap + (i / columns) * (cell.height() + label + gap));
        QImage image = shots[i].image;
        // Only shrinks: 800x600 becomes about 347x260, while a small dialog keeps its size.
        if (image.width() > cell.width() || image.height() > cell.height())
            image = image.scaled(cell, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Centred across the cell but set on its bottom edge, so the name stays close under a low
        // picture.
        const QRect place(
            corner + QPoint((cell.width() - image.width()) / 2, cell.height() - image.height()),
            image.size());
        painter.drawImage(place, image);
        painter.setPen(Qt::gray);
        // The outline falls one pixel outside the image and hides none of it.
        painter.drawRect(place.adjusted(-1, -1, 0, 0));
        painter.setPen(Qt::black);
        painter.drawText(QRect(corner.x(), corner.y() + cell.height(), cell.width(), label),
                         Qt::AlignCenter, shots[i].name);
    }
    return sheet;
}

} // namespace shots
