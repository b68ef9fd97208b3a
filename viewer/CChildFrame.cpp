#include "viewer/CChildFrame.h"

#include "viewer/CMainFrame.h"
#include "viewer/CVistoroApp.h"
#include "viewer/CVistoroDoc.h"
#include "viewer/CVistoroView.h"

#include <QCloseEvent>
#include <QMenu>
#include <QScreen>

namespace vistoro
{

CChildFrame::CChildFrame(CVistoroDoc *doc, QWidget *parent) : QMdiSubWindow(parent), doc_(doc)
{
    setObjectName(QStringLiteral("CChildFrame"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Its own, not taken from the main window: a child window draws the icon it had when made,
    // before it lies in the main window.
    setWindowIcon(programIcon());
    // No smaller than a quarter of the screen either way.
    if (const QScreen *s = screen()) {
        setMinimumSize(s->size().width() / 4, s->size().height() / 4);
    }
}

CVistoroView *CChildFrame::view() const
{
    return qobject_cast<CVistoroView *>(widget());
}

void CChildFrame::OnDisplayMenuChanged()
{
    CVistoroView *v = view();
    CVistoroApp *app = CVistoroApp::instance();
    CMainFrame *main = app ? app->mainFrame() : nullptr;
    const bool active = main && main->activeChild() == this;
    if (!v) {
        return;
    }
    if (displayMenu_ && active) {
        main->UpdateDisplayMenu(false);
    }
    displayMenu_ = v->viewer()->displayMenu();
    caption_.clear();
    if (!displayMenu_) {
        return;
    }
    if (displayMenu_->title().isEmpty()) {
        displayMenu_ = nullptr;
        return;
    }
    caption_ = displayMenu_->title();
    if (active) {
        main->UpdateDisplayMenu(true);
    }
}

void CChildFrame::closeFrame()
{
    closing_ = true;
    close();
}

void CChildFrame::closeEvent(QCloseEvent *event)
{
    if (!closing_ && doc_) {
        // The user closes the window: the document goes with it, once its marking has ended.
        event->ignore();
        if (view()) {
            view()->SetCurrentDirToDocument();
        }
        doc_->OnCloseDocument();
        return;
    }
    CVistoroApp *app = CVistoroApp::instance();
    if (app && app->mainFrame() && app->mainFrame()->activeChild() == this) {
        app->mainFrame()->UpdateDisplayMenu(false);
    }
    QMdiSubWindow::closeEvent(event);
}

} // namespace vistoro
