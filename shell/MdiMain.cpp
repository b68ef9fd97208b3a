#include "shell/MdiMain.h"

#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QMdiArea>
#include <QScreen>

MdiMain::MdiMain()
{
    setObjectName(QStringLiteral("MdiMain"));
    setWindowTitle(ui::ProductName);
    const QString icon =
        QDir(QGuiApplication::applicationDirPath()).filePath(QStringLiteral("icons/velmora.png"));
    if (QFile::exists(icon))
        setWindowIcon(QIcon(icon));
    // The frame starts maximised; its children live in the MDI area, created by ui::MdiForm.
    // Without a window manager to maximise it, it still covers the screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(Qt::WindowMaximized);
}

void MdiMain::MDIForm_Load() {}
