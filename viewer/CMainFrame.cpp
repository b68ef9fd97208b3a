/*
 * Builds the viewer's main window and routes its commands. The constructor makes one action per
 * command id, and the menus, the toolbar and the command handlers all look these shared actions up
 * by id, so the actions have to exist first. Most document commands go to the view of the active
 * child window, and updateCommands() then sets enabling and checks again from the state of the
 * application, the view and the document. When the active child changes, the menu bar is rebuilt
 * and that child's display menu is put into its reserved place. Closing the window saves its
 * rectangle, closes the documents and may end the program.
 */
#include "viewer/CMainFrame.h"

#include "common/Folders.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Interaction.h"
#include "viewer/CChildFrame.h"
#include "viewer/CVistoroApp.h"
#include "viewer/CVistoroDoc.h"
#include "viewer/CVistoroView.h"
#include "viewer/Dialoghi.h"
#include "viewer/VistoroTesti.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

namespace vistoro
{

namespace
{

// Looks up an interface text in the translation context "Vistoro". The Italian source text is the
// key as well as the fallback: with no translator installed, or none that knows the text, it comes
// back unchanged. Changing a literal passed here therefore detaches it from its existing
// translation.
QString tx(const char *text)
{
    return QCoreApplication::translate("Vistoro", text);
}

// The always-on-top pictures: a pin standing, and a pin pushed in.
QIcon pinPicture(bool pinned)
{
    QPixmap pm(16, 15);
    // A new pixmap has undefined content, so it is cleared before anything is drawn on it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    if (pinned) {
        p.setBrush(QColor(200, 30, 30));
        p.drawEllipse(QRectF(4, 1, 8, 8));
        p.drawLine(QPointF(8, 9), QPointF(8, 14));
    } else {
        p.setBrush(QColor(230, 230, 230));
        p.drawEllipse(QRectF(1, 4, 8, 8));
        p.drawLine(QPointF(9, 8), QPointF(15, 8));
    }
    return QIcon(pm);
}

} // namespace

QIcon programIcon()
{
    return QIcon(common::programFolder() + QStringLiteral("/icons/vistoro.png"));
}

// The order inside matters. Actions come first, because the toolbar and the menus fetch them by
// id; the menus come before refreshRecent(), because building them creates the recent-file
// actions; the application's signals are connected once everything their slots touch exists.
CMainFrame::CMainFrame()
{
    setObjectName(QStringLiteral("CMainFrame"));
    setWindowTitle(testo(IDR_MAINFRAME));
    setWindowIcon(programIcon());
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("MDIClient"));
    // Child windows outside the area can be scrolled into view.
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
    connect(mdi_, &QMdiArea::subWindowActivated, this, &CMainFrame::childActivated);

    QStyle *s = style();
    const QList<QKeySequence> none;
    // Ctrl+A belongs to Open here, which is why Select All below has no shortcut: if two enabled
    // actions share a key, Qt reports it as ambiguous and triggers neither.
    makeAction(ID_FILE_OPEN, tx("&Apri..."), {QKeySequence(Qt::CTRL | Qt::Key_A)})
        ->setIcon(s->standardIcon(QStyle::SP_DialogOpenButton));
    makeAction(ID_FILE_CLOSE, tx("&Chiudi"));
    makeAction(ID_FILE_PRINT, tx("Stam&pa..."), {QKeySequence(Qt::CTRL | Qt::Key_P)})
        ->setIcon(QIcon::fromTheme(QStringLiteral("document-print"),
                                   s->standardIcon(QStyle::SP_FileIcon)));
    makeAction(ID_FILE_PRINT_SETUP, tx("Imposta s&tampante..."));
    // A disabled placeholder line for the File menu; refreshRecent() shows it only while the list
    // of recent files is empty.
    makeAction(ID_FILE_MRU_FILE1, tx("Ultimo file usato"))->setEnabled(false);
    makeAction(ID_APP_EXIT, tx("&Esci"));
    makeAction(ID_EDIT_COPY, tx("&Copia"),
               {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)})
        ->setIcon(QIcon::fromTheme(QStringLiteral("edit-copy"),
                                   s->standardIcon(QStyle::SP_FileDialogDetailedView)));
    makeAction(ID_EDIT_SELECT_ALL, tx("Seleziona &tutto"));
    makeAction(ID_EDIT_FIND, tx("T&rova..."), {QKeySequence(Qt::CTRL | Qt::Key_F)})
        ->setIcon(QIcon::fromTheme(QStringLiteral("edit-find"),
                                   s->standardIcon(QStyle::SP_FileDialogContentsView)));
    makeAction(ID_EDIT_FIND_NEXT, tx("Trova successiv&o"), {QKeySequence(Qt::Key_F3)})
        ->setIcon(s->standardIcon(QStyle::SP_ArrowForward));
    makeAction(ID_NEXT_ANNOTATION, tx("Annotazione &successiva"),
               {QKeySequence(Qt::CTRL | Qt::Key_Down)})
        ->setIcon(s->standardIcon(QStyle::SP_ArrowDown));
    makeAction(ID_PREV_ANNOTATION, tx("Annotazione &precedente"),
               {QKeySequence(Qt::CTRL | Qt::Key_Up)})
        ->setIcon(s->standardIcon(QStyle::SP_ArrowUp));
    makeAction(ID_CLEAR_ANNOTATIONS, tx("&Togli annotazioni"));
    makeAction(ID_VIEW_TOOLBAR, tx("Barra degli st&rumenti"))->setCheckable(true);
    makeAction(ID_VIEW_STATUS_BAR, tx("Barra di st&ato"))->setCheckable(true);
    makeAction(ID_WINDOW_ONTOP, tx("Sempre in &primo piano"))->setCheckable(true);
    makeAction(ID_WINDOW_CASCADE, tx("&Sovrapponi"));
    makeAction(ID_WINDOW_TILE_HORZ, tx("&Affianca"));
    makeAction(ID_WINDOW_ARRANGE, tx("&Disponi icone"));
    makeAction(ID_WINDOW_CLOSE_ALL, tx("&Chiudi tutte"));
    makeAction(ID_APP_ABOUT, tx("Infor&mazioni su Vistoro..."))
        ->setIcon(s->standardIcon(QStyle::SP_MessageBoxQuestion));
    makeAction(ID_HELP_ADVANCED, tx("Come accedere alle funzioni avanzate..."))
        ->setIcon(s->standardIcon(QStyle::SP_MessageBoxInformation));
    normalImage_ = pinPicture(false);
    pinnedImage_ = pinPicture(true);
    action(ID_WINDOW_ONTOP)->setIcon(normalImage_);

    // Toolbar 128.
    toolBar_ = addToolBar(QStringLiteral("Toolbar128"));
    toolBar_->setObjectName(QStringLiteral("Toolbar128"));
    toolBar_->setIconSize(QSize(16, 16));
    for (int id :
         std::initializer_list<int>{ID_FILE_OPEN, ID_FILE_PRINT, 0, ID_EDIT_COPY, 0, ID_EDIT_FIND,
                                    ID_EDIT_FIND_NEXT, ID_PREV_ANNOTATION, ID_NEXT_ANNOTATION, 0,
                                    ID_WINDOW_ONTOP, 0, ID_APP_ABOUT, ID_HELP_ADVANCED}) {
        // An id of 0 stands for a separator, as it does in the lists given to menu().
        if (id == 0) {
            toolBar_->addSeparator();
        } else {
            toolBar_->addAction(action(id));
        }
    }

    // The status bar: messages, then the Caps Lock, Num Lock and Scroll Lock panes.
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    for (int id :
         std::initializer_list<int>{ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL}) {
        auto *pane = new QLabel(testo(id), statusBar());
        pane->setObjectName(QStringLiteral("Indicator%1").arg(id));
        pane->setEnabled(false);
        // Permanent widgets keep their place at the right-hand end and are not covered by the
        // temporary texts of showMessage(), unlike widgets added with addWidget().
        statusBar()->addPermanentWidget(pane);
    }
    statusBar()->showMessage(testo(AFX_IDS_IDLEMESSAGE));

    // Menus 128 and 129.
    menu128_ = {menu(tx("&File"), {ID_FILE_OPEN, 0, ID_FILE_PRINT_SETUP, 0, ID_FILE_MRU_FILE1, -1,
                                   0, ID_APP_EXIT}),
                menu(tx("&Visualizza"), {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR}),
                menu(tx("Fi&nestra"), {ID_WINDOW_ONTOP}), menu(tx("&?"), {ID_APP_ABOUT})};
    // The null entries turn into separators in showDocumentMenu(). Two are needed:
    // UpdateDisplayMenu() finds the place after the first, and the second, standing there, tells
    // it that no display menu is in the bar.
    menu129_ = {
        menu(tx("&File"), {ID_FILE_OPEN, ID_FILE_CLOSE, 0, ID_FILE_PRINT, ID_FILE_PRINT_SETUP, 0,
                           ID_FILE_MRU_FILE1, -1, 0, ID_APP_EXIT}),
        menu(tx("&Modifica"), {ID_EDIT_COPY, ID_EDIT_SELECT_ALL, 0, ID_EDIT_FIND, ID_EDIT_FIND_NEXT,
                               0, ID_NEXT_ANNOTATION, ID_PREV_ANNOTATION, ID_CLEAR_ANNOTATIONS}),
        nullptr, // two separators: the place of the display menu
        nullptr,
        menu(tx("&Visualizza"), {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR}),
        menu(tx("Fi&nestra"), {ID_WINDOW_ONTOP, 0, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ,
                               ID_WINDOW_ARRANGE, ID_WINDOW_CLOSE_ALL}),
        menu(tx("&?"), {ID_APP_ABOUT, ID_HELP_ADVANCED})};
    showDocumentMenu(false);

    // The commands.
    auto on = [this](int id, auto fn) { connect(action(id), &QAction::triggered, this, fn); };
    on(ID_FILE_OPEN, [this] { OnFileOpen(); });
    on(ID_FILE_CLOSE, [this] { runOnView(&CVistoroView::OnFileClose); });
    on(ID_FILE_PRINT, [this] { runOnView(&CVistoroView::OnFilePrint); });
    on(ID_FILE_PRINT_SETUP, [this] {
        // With a document window active the view runs its own print setup; otherwise the window's
        // own printer is used.
        if (activeView()) {
            runOnView(&CVistoroView::OnFilePrintSetup);
            return;
        }
        // Made at the first use and kept for the life of the window, so that what is chosen in one
        // page setup is still there in the next.
        if (!printer_) {
            printer_ = std::make_unique<QPrinter>();
        }
        QPrinter *printer = printer_.get();
        ui::AskCustom(QStringLiteral("QPageSetupDialog"), QString(), QString(), [printer, this] {
            QPageSetupDialog dlg(printer, this);
            return QVariant(dlg.exec());
        });
    });
    on(ID_APP_EXIT, [this] { close(); });
    on(ID_EDIT_COPY, [this] { runOnView(&CVistoroView::OnEditCopy); });
    on(ID_EDIT_SELECT_ALL, [this] { runOnView(&CVistoroView::OnEditSelectAll); });
    on(ID_EDIT_FIND, [this] { runOnView(&CVistoroView::OnEditFind); });
    on(ID_EDIT_FIND_NEXT, [this] { runOnView(&CVistoroView::OnEditFindNext); });
    on(ID_NEXT_ANNOTATION, [this] { runOnView(&CVistoroView::OnNextAnnotation); });
    on(ID_PREV_ANNOTATION, [this] { runOnView(&CVistoroView::OnPrevAnnotation); });
    on(ID_CLEAR_ANNOTATIONS, [this] { runOnView(&CVistoroView::ClearAnnotations); });
    // The connection is to triggered(), which carries the new check state and is not emitted by
    // setChecked(). So updateCommands() can set the checks without running these handlers again.
    on(ID_VIEW_TOOLBAR, [this](bool v) { toolBar_->setVisible(v); });
    on(ID_VIEW_STATUS_BAR, [this](bool v) { statusBar()->setVisible(v); });
    on(ID_WINDOW_ONTOP, [this] { OnWindowOnTop(); });
    on(ID_WINDOW_CASCADE, [this] { mdi_->cascadeSubWindows(); });
    on(ID_WINDOW_TILE_HORZ, [this] { mdi_->tileSubWindows(); });
    on(ID_WINDOW_ARRANGE, [this] { mdi_->tileSubWindows(); });
    on(ID_WINDOW_CLOSE_ALL, [this] { OnWindowCloseAll(); });
    on(ID_APP_ABOUT, [this] { OnAppAbout(); });
    on(ID_HELP_ADVANCED, [this] { OnHelpAdvanced(); });
    if (CVistoroApp *app = CVistoroApp::instance()) {
        connect(app, &CVistoroApp::stateChanged, this, &CMainFrame::updateCommands);
        connect(app, &CVistoroApp::recentFilesChanged, this, &CMainFrame::refreshRecent);
    }
    // The first call fills the recent entries; the second settles whether Open is enabled and
    // copies that to them, so it comes last.
    refreshRecent();
    updateCommands();
}

CMainFrame::~CMainFrame()
{
    // The MDI area is a child widget and is destroyed only after this body, in the base class.
    // Without the disconnection, an activation signal sent while it goes down could call
    // childActivated() on a window whose own members are already gone.
    disconnect(mdi_, nullptr, this, nullptr);
    // The menus are created without a parent, and a menu bar does not own the menus added to it,
    // so they are deleted here. The null entries of menu129_ do no harm. A display menu is not in
    // these lists, as it belongs to its view.
    qDeleteAll(menu128_);
    qDeleteAll(menu129_);
}

// Creates the action of a command and registers it under its id. The window owns the action. An id
// that never passes through here makes action() return null, which the callers in this class use
// without a test.
QAction *CMainFrame::makeAction(int id, const QString &text, const QList<QKeySequence> &keys)
{
    auto *a = new QAction(text, this);
    a->setObjectName(nomeComando(id));
    a->setData(id);
    a->setShortcuts(keys);
    const QString prompt = testo(id);
    if (!prompt.isEmpty()) {
        // The prompt holds two parts divided by a line break: "A\nB" gives status tip A and
        // tooltip B. With no line break the tooltip part is empty, and Qt then shows the action's
        // text without its mnemonic mark.
        a->setStatusTip(prompt.section(QLatin1Char('\n'), 0, 0));
        a->setToolTip(prompt.section(QLatin1Char('\n'), 1));
    }
    addAction(a); // the accelerators work whichever menu is in the bar
    actions_.insert(id, a);
    return a;
}

// Builds a menu from command ids, where 0 is a separator and -1 stands for the recent files. The
// caller owns the result, since the menu has no parent.
QMenu *CMainFrame::menu(const QString &title, const QList<int> &ids)
{
    auto *m = new QMenu(title);
    for (int id : ids) {
        if (id == 0) {
            m->addSeparator();
        } else if (id == -1) { // the recent files
            for (QAction *r : std::as_const(recent_)) {
                m->addAction(r);
            }
        } else {
            m->addAction(action(id));
        }
    }
    // The first list containing -1 creates the four recent-file actions; later lists reuse the
    // same objects, so one refreshRecent() updates every menu that shows them. Four is also the
    // number of files CVistoroApp keeps.
    if (recent_.isEmpty() && ids.contains(-1)) {
        for (int i = 0; i < 4; ++i) {
            auto *r = new QAction(this);
            r->setObjectName(QStringLiteral("ID_FILE_MRU_FILE%1").arg(i + 1));
            connect(r, &QAction::triggered, this, [r] {
                if (CVistoroApp *app = CVistoroApp::instance()) {
                    // The path is read when the entry is triggered, so the connection made here
                    // stays right after refreshRecent() has put another file into the entry.
                    app->openDocumentFile(r->data().toString());
                }
            });
            recent_.append(r);
            m->addAction(r);
        }
    }
    connect(m, &QMenu::aboutToShow, this, &CMainFrame::updateCommands);
    if (ids.contains(-1)) {
        // Reading the settings store again whenever such a menu opens also picks up changes to the
        // list for which no signal reached this window.
        connect(m, &QMenu::aboutToShow, this, &CMainFrame::refreshRecent);
    }
    return m;
}

void CMainFrame::showDocumentMenu(bool document)
{
    documentMenu_ = document;
    QMenuBar *bar = menuBar();
    // Clearing takes out an inserted display menu too, without deleting it. Whoever rebuilds the
    // bar for a document has to call UpdateDisplayMenu(true) afterwards, as childActivated() does.
    bar->clear();
    for (QMenu *m : document ? menu129_ : menu128_) {
        if (m) {
            bar->addMenu(m);
        } else {
            bar->addSeparator();
        }
    }
}

CChildFrame *CMainFrame::activeChild() const
{
    return qobject_cast<CChildFrame *>(mdi_->activeSubWindow());
}

CVistoroView *CMainFrame::activeView() const
{
    CChildFrame *c = activeChild();
    return c ? c->view() : nullptr;
}

// Runs a command on the active view, or nothing when there is none. The command may close the
// view, so the pointer is not used afterwards; updateCommands() looks the active view up again.
void CMainFrame::runOnView(void (CVistoroView::*command)())
{
    if (CVistoroView *v = activeView()) {
        (v->*command)();
    }
    updateCommands();
}

void CMainFrame::childActivated()
{
    CChildFrame *now = activeChild();
    // lastActive_ is a guarded pointer and becomes null when its window is destroyed, so a dead
    // window is not compared here. The old display menu is removed while the old bar is still in
    // place.
    if (lastActive_ && lastActive_ != now) {
        UpdateDisplayMenu(false);
    }
    showDocumentMenu(now != nullptr);
    lastActive_ = now;
    if (now) {
        // Must follow showDocumentMenu(), which empties the bar and brings in the separators that
        // mark the place.
        UpdateDisplayMenu(true);
        if (now->view()) {
            now->view()->SetCurrentDirToDocument();
        }
    }
    updateCommands();
}

// Finds the place by position. In menu 129 the bar starts as File, Modifica, separator, separator:
// the first separator has index 2, so the place is index 3. Showing inserts the menu before the
// second separator, and it then has index 3 itself, where a later call finds it. Menu 128 has no
// separator, so there nothing happens.
void CMainFrame::UpdateDisplayMenu(bool show)
{
    QMenuBar *bar = menuBar();
    const QList<QAction *> items = bar->actions();
    int place = -1;
    for (int i = 0; i < items.size(); ++i) {
        if (items[i]->isSeparator()) {
            place = i + 1;
            break;
        }
    }
    if (place < 0) {
        return;
    }
    QAction *at = items.value(place);
    if (show) {
        CChildFrame *child = activeChild();
        QMenu *menu = child ? child->displayMenu() : nullptr;
        // Showing the same menu twice changes nothing. A different menu already in the place is
        // not removed here, so callers first take the old one out with UpdateDisplayMenu(false).
        if (!menu || (at && !at->isSeparator() && at->menu() == menu)) {
            return;
        }
        menu->setTitle(child->displayCaption());
        bar->insertMenu(at, menu);
    } else if (at && !at->isSeparator()) {
        bar->removeAction(at); // the menu belongs to the view
    }
}

void CMainFrame::updateCommands()
{
    CVistoroApp *app = CVistoroApp::instance();
    CVistoroView *view = activeView();
    CVistoroDoc *doc = view ? view->document() : nullptr;
    // An empty list of annotations disables the two navigation commands and the clearing command,
    // just as a missing document does.
    const bool annotations = doc && !doc->annotations().isEmpty();
    action(ID_FILE_OPEN)->setEnabled(app && app->authorised());
    for (int id : std::initializer_list<int>{ID_FILE_CLOSE, ID_FILE_PRINT, ID_EDIT_SELECT_ALL,
                                             ID_EDIT_FIND}) {
        action(id)->setEnabled(view != nullptr);
    }
    action(ID_EDIT_COPY)->setEnabled(view && view->canCopy());
    action(ID_EDIT_FIND_NEXT)->setEnabled(view && view->found());
    for (int id :
         std::initializer_list<int>{ID_NEXT_ANNOTATION, ID_PREV_ANNOTATION, ID_CLEAR_ANNOTATIONS}) {
        action(id)->setEnabled(annotations);
    }
    action(ID_HELP_ADVANCED)->setEnabled(activeChild() != nullptr);
    action(ID_WINDOW_ONTOP)->setChecked(onTop_);
    action(ID_WINDOW_ONTOP)->setIcon(onTop_ ? pinnedImage_ : normalImage_);
    // isHidden() is asked because isVisible() would be false for both bars whenever the main
    // window itself is not on screen, and the checks would then be lost.
    action(ID_VIEW_TOOLBAR)->setChecked(!toolBar_->isHidden());
    action(ID_VIEW_STATUS_BAR)->setChecked(!statusBar()->isHidden());
    // Every change of a document comes here (each added annotation among them): the recent files
    // follow File Open without reading the settings store, which is read when the list changes.
    for (QAction *r : std::as_const(recent_)) {
        r->setEnabled(action(ID_FILE_OPEN)->isEnabled());
    }
}

void CMainFrame::refreshRecent()
{
    const QStringList files = CVistoroApp::recentFiles();
    action(ID_FILE_MRU_FILE1)->setVisible(files.isEmpty());
    for (int i = 0; i < recent_.size(); ++i) {
        QAction *r = recent_[i];
        // Entries beyond the end of the list are hidden, not deleted; with two files, the third
        // and fourth disappear until they are needed.
        r->setVisible(i < files.size());
        if (i < files.size()) {
            // The digit becomes the mnemonic: a third file "/docs/a.txt" is shown as "&3 a.txt".
            // Only the name is displayed, while the full path goes into the action's data for
            // opening.
            r->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(files[i]).fileName()));
            r->setData(files[i]);
            r->setEnabled(action(ID_FILE_OPEN)->isEnabled());
        }
    }
}

void CMainFrame::OnWindowOnTop()
{
    onTop_ = !onTop_;
    // Changing a window flag makes Qt hide the window, so whether it was visible has to be read
    // before the change.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop_);
    if (shown) {
        // The window comes back without taking the focus. The attribute is removed straight
        // afterwards so that later calls of show() activate the window as usual.
        setAttribute(Qt::WA_ShowWithoutActivating);
        show();
        setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
    updateCommands();
}

void CMainFrame::OnWindowCloseAll()
{
    if (CVistoroApp *app = CVistoroApp::instance()) {
        app->closeAllDocuments();
    }
}

void CMainFrame::OnFileOpen()
{
    CVistoroApp *app = CVistoroApp::instance();
    // The disabled Open action does not guard this method, which is public and can be called
    // directly, so the authorisation is tested again.
    if (!app || !app->authorised()) {
        return;
    }
    ui::FileDialogRequest request;
    request.title = tx("Apri");
    request.initDir = app->openFolder();
    request.filter = tx("Tutti i file (*.*)|*.*");
    const ui::FileDialogAnswer a = ui::interaction().fileDialog(request);
    if (!a.accepted) {
        return;
    }
    // Each chosen file is opened on its own; one that fails to open does not stop those after it.
    for (const QString &f : a.files) {
        app->openDocumentFile(f);
    }
}

void CMainFrame::OnHelpAdvanced()
{
    // The same condition enables the action in updateCommands(): the notice is offered only with a
    // document window active.
    if (!activeChild()) {
        return;
    }
    ui::AskCustom(QStringLiteral("CAdvancedHelpDlg"), tx("Vistoro"), QString(), [this] {
        CAdvancedHelpDlg dlg(this);
        return QVariant(dlg.exec());
    });
}

void CMainFrame::OnAppAbout()
{
    ui::AskCustom(QStringLiteral("CAboutDlg"), tx("Informazioni su Vistoro"), QString(), [this] {
        CAboutDlg dlg(this);
        return QVariant(dlg.exec());
    });
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    // Saved first, while the window still has the geometry the user left it with. The application
    // gives this rectangle back to setGeometry() at the next start.
    CVistoroApp::writeWindowRect(geometry());
    CVistoroApp *app = CVistoroApp::instance();
    if (app) {
        app->closeAllDocuments();
    }
    // Closing only hides the window; CVistoroApp owns the object and deletes it in ExitInstance().
    event->accept();
    hide();
    // Covers the case where no document is left by now. If one is still in the list,
    // CVistoroApp::documentGone() quits when the last has gone, provided this window is no longer
    // visible. The quit is queued so that this event is finished first.
    if (app && app->quitWhenUnused() && app->documents().isEmpty()) {
        // Nothing holds the program any more.
        QMetaObject::invokeMethod(
            app, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    }
}

} // namespace vistoro
