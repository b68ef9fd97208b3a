/*
 * Keeps one document's path, title, list of word numbers and authorisation flag, and carries out
 * what a bus caller asks of them. The flag comes from the constructor or from putPosition(), so
 * one of these has to grant it before opening, showing, moving, clearing or adding can pass
 * IsAuthorised(). While marking_ is on, a close and the calls given to whenIdle() are held back,
 * and endMarking() then lets them through.
 */
#include "viewer/CVistoroDoc.h"

#include "platform/automation/VistoroBus.h"
#include "platform/ui/Dialogs.h"
#include "viewer/CChildFrame.h"
#include "viewer/CMainFrame.h"
#include "viewer/CVistoroApp.h"
#include "viewer/CVistoroView.h"
#include "viewer/Dialoghi.h"

#include <QFileInfo>
#include <QMdiArea>

namespace vistoro
{

CVistoroDoc::CVistoroDoc(bool authorised, QObject *parent)
    : QObject(parent), authorised_(authorised)
{
}

CVistoroDoc::~CVistoroDoc() = default;

void CVistoroDoc::attach(CChildFrame *frame, CVistoroView *view)
{
    frame_ = frame;
    view_ = view;
}

CChildFrame *CVistoroDoc::frame() const
{
    return frame_;
}

CVistoroView *CVistoroDoc::view() const
{
    return view_;
}

void CVistoroDoc::setPath(const QString &path, const QString &title)
{
    // A relative path is resolved against the working directory here, once, so later readers of
    // path_ get a full path. An empty one stays empty, which SetCurrentDirToDocument() tests for.
    path_ = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    title_ = title;
    if (frame_) {
        frame_->setWindowTitle(title_);
    }
}

void CVistoroDoc::emptyAnnotations()
{
    annotations_.clear();
    Q_EMIT changed();
}

bool CVistoroDoc::IsAuthorised()
{
    // Both halves are needed: a document that holds the flag still refuses a call that does not
    // come from its creator.
    if (authorised_ && fromCreator()) {
        return true;
    }
    CVistoroApp *app = CVistoroApp::instance();
    QWidget *parent = app ? app->mainFrame() : nullptr;
    ui::AskCustom(QStringLiteral("CRefusalDlg"), QStringLiteral("Vistoro"),
                  CRefusalDlg::messaggio(), [parent] {
                      CRefusalDlg dlg(parent);
                      return QVariant(dlg.exec());
                  });
    return false;
}

bool CVistoroDoc::OnOpenDocument(const QString &path)
{
    if (!IsAuthorised() || !view_) {
        return false;
    }
    emptyAnnotations();
    return view_->viewer()->openFile(path);
}

void CVistoroDoc::OnCloseDocument()
{
    // This test comes before closing_ is set, so the close repeated by endMarking() is not taken
    // for a second one.
    if (marking_) {
        closePending_ = true;
        return;
    }
    if (closing_) {
        return;
    }
    closing_ = true;
    if (view_) {
        view_->viewer()->closeFile();
    }
    if (frame_) {
        frame_->closeFrame();
    }
    // Deletion waits for the event loop, so members still on the stack, such as showWindow() or
    // endMarking(), can return through a live object.
    deleteLater();
}

void CVistoroDoc::whenIdle(std::function<void()> call)
{
    if (!marking_) {
        call();
    } else {
        waiting_.append(std::move(call));
    }
}

void CVistoroDoc::endMarking()
{
    // Cleared before the queue runs, because OnCloseDocument() and whenIdle() test it: a waiting
    // call that closes the document or asks for more work is then served at once.
    marking_ = false;
    // Calls that waited run in order; one that starts another marking leaves the rest waiting.
    while (!marking_ && !waiting_.isEmpty() && !closing_) {
        waiting_.takeFirst()();
    }
    if (closePending_ && !marking_) {
        closePending_ = false;
        OnCloseDocument();
    }
    if (CVistoroApp *app = CVistoroApp::instance()) {
        app->markingEnded();
    }
}

// ---- the members of the bus ---------------------------------------------------------------------

QString CVistoroDoc::getFileName()
{
    return view_ ? title_ : path_;
}

void CVistoroDoc::putFileName(const QString &name, const QString &title)
{
    // A title of its own names the document that a temporary copy stands for; the copy goes with
    // the program that made it, so it is no recent file to open again.
    const bool copia = !title.isEmpty() && title != name;
    // The path is set first because both steps below read path_. With name "/tmp/a.pdf" and title
    // "Contratto" the caption is "Contratto" and the recent list is left alone; with an empty
    // title the caption is "/tmp/a.pdf".
    setPath(name, copia ? title : name);
    CVistoroApp *app = CVistoroApp::instance();
    if (app && !copia) {
        app->addRecentFile(path_);
    }
    OnOpenDocument(path_); // the caller is not told whether the file opened
}

std::array<qint32, 4> CVistoroDoc::getPosition()
{
    CVistoroApp *app = CVistoroApp::instance();
    const QRect r = app && app->mainFrame() ? app->mainFrame()->geometry() : QRect();
    // The far corner is left plus width, not QRect::right(), which is one less. A window at 100,
    // 50 of 800 by 600 gives 100, 50, 900, 650; without a main window all four are 0.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

bool CVistoroDoc::putPosition(qint32 x, qint32 y, qint32 x1, qint32 y1)
{
    // All four numbers must match. A later put that does not match takes the flag away again, here
    // and in the application.
    authorised_ = automation::handshake() == automation::Handshake{x, y, x1, y1};
    if (CVistoroApp *app = CVistoroApp::instance()) {
        app->setAuthorised(authorised_);
    }
    Q_EMIT changed();
    return authorised_;
}

void CVistoroDoc::activate()
{
    CVistoroApp *app = CVistoroApp::instance();
    if (!frame_ || !app || !app->mainFrame()) {
        return;
    }
    CMainFrame *main = app->mainFrame();
    frame_->showMaximized();
    main->mdiArea()->setActiveSubWindow(frame_);
    if (main->isMinimized()) {
        main->showNormal();
    }
    main->show();
    main->raise();
    main->activateWindow();
    main->updateCommands();
}

void CVistoroDoc::showWindow()
{
    if (!view_) {
        return;
    }
    if (!IsAuthorised()) {
        OnCloseDocument();
        return;
    }
    activate();
}

void CVistoroDoc::clearAnnotations()
{
    if (IsAuthorised() && view_) {
        view_->ClearAnnotations();
    }
}

void CVistoroDoc::moveWindow(qint32 x, qint32 y, qint32 cx, qint32 cy, bool repaint)
{
    CVistoroApp *app = CVistoroApp::instance();
    if (IsAuthorised() && app && app->mainFrame()) {
        // Takes a size where getPosition() gives a corner: 100, 50, 800, 600 here reads back there
        // as 100, 50, 900, 650.
        app->mainFrame()->setGeometry(x, y, cx, cy);
        if (repaint) {
            app->mainFrame()->update();
        }
    }
}

qint32 CVistoroDoc::addAnnotation(qint32 word)
{
    if (!IsAuthorised()) {
        return -1;
    }
    annotations_.append(word);
    Q_EMIT changed();
    // The new length is also the 1-based place of the word just added, so the third word gives 3.
    // Duplicates are kept and counted.
    return qint32(annotations_.size());
}

} // namespace vistoro
