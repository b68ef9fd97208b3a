/*
 * Shows a help file in one browser window that is built on first need and reused by later
 * requests. showHelp picks the window, loads the file when it changed, then goes to an anchor or a
 * search word. Closing deletes the window, and the shared guarded pointer turns null with it.
 */
#include "platform/ui/HelpWindow.h"

#include "platform/ui/Constants.h"
#include "platform/ui/Dialogs.h"

#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace ui
{

namespace
{
QPointer<HelpWindow> &theWindow()
{
    static QPointer<HelpWindow> w;
    return w;
}
} // namespace

HelpWindow::HelpWindow() : QWidget(nullptr, Qt::Window), browser_(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("HelpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    browser_->setObjectName(QStringLiteral("Browser"));
    browser_->setOpenExternalLinks(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(720, 560);
}

HelpWindow *HelpWindow::current()
{
    return theWindow();
}

HelpWindow *HelpWindow::showHelp(const QString &file, int command, long context, const QString &key)
{
    QPointer<HelpWindow> &w = theWindow();
    if (command == cdlHelpQuit) {
        if (w)
            w->close();
        return nullptr;
    }
    const QFileInfo info(file);
    if (!info.isFile() || !info.isReadable())
        return nullptr;
    if (!w)
        w = new HelpWindow;
    // Only a different file is loaded, so repeated requests for one file keep the page already
    // there.
    if (w->file_ != info.absoluteFilePath()) {
        w->file_ = info.absoluteFilePath();
        // The extension says nothing (.HLP): the file is read as HTML.
        w->browser_->setSource(QUrl::fromLocalFile(w->file_), QTextDocument::HtmlResource);
    }
    w->setWindowTitle(w->browser_->documentTitle().isEmpty() ? ProductName
                                                             : w->browser_->documentTitle());
    // The text search runs from the cursor onwards, so it has to start at the top to find the
    // first match; context 0 or an empty key leaves the view here.
    w->browser_->moveCursor(QTextCursor::Start);
    if (command == cdlHelpContext && context != 0)
        w->browser_->scrollToAnchor(QStringLiteral("ctx") + QString::number(context));
    else if ((command == cdlHelpKey || command == cdlHelpPartialKey) && !key.isEmpty())
        w->browser_->find(key);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

} // namespace ui
