// The viewer's main window: the document windows in an MDI area, menus 128 (no document) and 129
// (a document window active) with the place of the display menu, toolbar 128, the status bar,
// the accelerators, always on top, Close All, File Open and the help notice.
#pragma once

#include <QHash>
#include <QIcon>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QPrinter;
class QToolBar;

namespace vistoro
{

class CChildFrame;
class CVistoroView;

// The viewer's own icon (icons/vistoro.png in the program folder): its main window's, and so its
// child windows' and dialogs'.
QIcon programIcon();

class CMainFrame : public QMainWindow
{
    Q_OBJECT

public:
    CMainFrame();
    ~CMainFrame() override;

    QMdiArea *mdiArea() const { return mdi_; }
    QAction *action(int id) const { return actions_.value(id); }
    QToolBar *toolBar() const { return toolBar_; }
    CChildFrame *activeChild() const;
    CVistoroView *activeView() const;

    // Menu 128 or 129 in the bar.
    void showDocumentMenu(bool document);
    // Puts the active child's display menu into the bar after the first separator, or takes it out.
    void UpdateDisplayMenu(bool show);
    // The enabling and checks of every command.
    void updateCommands();

    bool onTop() const { return onTop_; }
    QIcon normalImage() const { return normalImage_; }
    QIcon pinnedImage() const { return pinnedImage_; }

    void OnWindowOnTop();
    void OnWindowCloseAll();
    void OnFileOpen();
    void OnHelpAdvanced();
    void OnAppAbout();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QAction *makeAction(int id, const QString &text, const QList<QKeySequence> &keys = {});
    QMenu *menu(const QString &title, const QList<int> &ids);
    void childActivated();
    void runOnView(void (CVistoroView::*command)());
    void refreshRecent();

    QMdiArea *mdi_;
    QToolBar *toolBar_;
    QHash<int, QAction *> actions_;
    QList<QMenu *> menu128_, menu129_;
    QList<QAction *> recent_;
    bool documentMenu_ = false;
    bool onTop_ = false;
    QIcon normalImage_, pinnedImage_;
    QPointer<CChildFrame> lastActive_;
    std::unique_ptr<QPrinter> printer_;
};

} // namespace vistoro
