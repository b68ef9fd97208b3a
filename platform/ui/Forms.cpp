#include "platform/ui/Forms.h"

#include "platform/ui/Interaction.h"
#include "platform/ui/Screen.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHash>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace ui
{

namespace
{

struct Registry {
    QList<FormBase *> loaded;
    QHash<std::type_index, FormBase *> defaults;
    MdiForm *main = nullptr;
    QPointer<QMdiArea> area;
    FormBase *activeChild = nullptr; // the MDI child that last got Form_Activate
    FormBase *activeTop = nullptr;   // the top-level form that last got Form_Activate
};

Registry &registry()
{
    static Registry r;
    return r;
}

QString demangledName(const std::type_info &type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    QString full = QString::fromLatin1(status == 0 && name ? name.get() : type.name());
    const int colons = full.lastIndexOf(QLatin1String("::"));
    return colons >= 0 ? full.mid(colons + 2) : full;
}

FormBase *formOfSubWindow(QMdiSubWindow *sub)
{
    if (!sub)
        return nullptr;
    for (FormBase *f : registry().loaded)
        if (f->outerWindow() == sub)
            return f;
    return nullptr;
}

// The loaded forms that sit in the MDI area.
QList<FormBase *> mdiChildren()
{
    QList<FormBase *> out;
    for (FormBase *f : registry().loaded)
        if (f->kind() == FormKind::MdiChild && f->outerWindow() != f->widget())
            out.append(f);
    return out;
}

// The keys that close the active child window: Ctrl+F4 on every desktop, and besides it what the
// desktop binds to closing (Ctrl+W on most, Ctrl+F4 as well on some), each once, so no key is
// bound twice.
QList<QKeySequence> closeChildKeys()
{
    QList<QKeySequence> keys{QKeySequence(Qt::CTRL | Qt::Key_F4)};
    for (const QKeySequence &k : QKeySequence::keyBindings(QKeySequence::Close))
        if (!keys.contains(k))
            keys.append(k);
    return keys;
}

// Tells the forms when the main window's area changes size.
class AreaWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace

// ---- FormBase ----

FormBase::FormBase(QWidget *self, FormKind kind) : self_(self), kind_(kind) {}

FormBase::~FormBase()
{
    Forms::forget(this);
}

QWidget *FormBase::outerWindow() const
{
    return sub_ ? static_cast<QWidget *>(sub_.data()) : self_;
}

QString FormBase::Name() const
{
    return demangledName(typeid(*this));
}

bool FormBase::isLoaded() const
{
    return Forms::isLoaded(this);
}

void FormBase::Show(int modal)
{
    if (!isLoaded())
        Forms::load(this);
    if (modal == vbModal && !sub_) {
        outerWindow()->hide();
        interaction().showModal(*this);
        return;
    }
    self_->show();
    if (sub_) {
        sub_->show();
        // Placed once shown (some windows take their size as they show), in an area that shows.
        if (!placed_)
            placed_ = Forms::placeInArea(this);
        sub_->raise();
        if (QMdiArea *area = sub_->mdiArea())
            area->setActiveSubWindow(sub_);
    } else {
        self_->raise();
        self_->activateWindow();
    }
}

void FormBase::Hide()
{
    outerWindow()->hide();
}

bool FormBase::Visible() const
{
    return outerWindow()->isVisible();
}

bool FormBase::Unload()
{
    return Forms::unload(this);
}

void FormBase::SetFocus()
{
    if (sub_) {
        if (QMdiArea *area = sub_->mdiArea())
            area->setActiveSubWindow(sub_);
    } else {
        self_->raise();
        self_->activateWindow();
    }
}

QString FormBase::Caption() const
{
    return self_->windowTitle();
}

void FormBase::setCaption(const QString &caption)
{
    self_->setWindowTitle(caption);
}

void FormBase::setMousePointer(int mousePointer)
{
    mousePointer_ = mousePointer;
    ui::setMousePointer(self_, mousePointer);
}

int FormBase::Left() const
{
    QWidget *w = outerWindow();
    return toTwips(w->isWindow() ? w->frameGeometry().x() : w->x());
}

int FormBase::Top() const
{
    QWidget *w = outerWindow();
    return toTwips(w->isWindow() ? w->frameGeometry().y() : w->y());
}

int FormBase::Width() const
{
    QWidget *w = outerWindow();
    return toTwips(w->isWindow() ? w->frameGeometry().width() : w->width());
}

int FormBase::Height() const
{
    QWidget *w = outerWindow();
    return toTwips(w->isWindow() ? w->frameGeometry().height() : w->height());
}

void FormBase::Move(int left, int top)
{
    outerWindow()->move(toPixels(left), toPixels(top));
}

void FormBase::Move(int left, int top, int width, int height)
{
    QWidget *w = outerWindow();
    Move(left, top);
    // Width and Height count the frame; resize() sets the inner size.
    const QSize frame = w->isWindow() ? w->frameGeometry().size() - w->size() : QSize(0, 0);
    w->resize(toPixels(width) - frame.width(), toPixels(height) - frame.height());
}

int FormBase::ScaleWidth() const
{
    return toTwips(self_->width());
}

int FormBase::ScaleHeight() const
{
    return toTwips(self_->height());
}

int FormBase::titleBarWidth() const
{
    if (!sub_)
        return 0;
    QStyleOptionTitleBar option;
    option.initFrom(sub_);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = sub_->windowFlags();
    option.titleBarState = int(sub_->windowState());
    option.text = Caption();
    // The label's room in a title bar of a known width: what is not the label stays the same.
    constexpr int probe = 2000;
    option.rect =
        QRect(0, 0, probe, sub_->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, sub_));
    const QRect label =
        sub_->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarLabel, sub_);
    // The title bar lies inside the window's border on either side.
    const int border = sub_->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub_);
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    // Some styles draw the active window's title in bold.
    font.setBold(true);
    const QFontMetrics metrics(font);
    return probe - label.width() + 2 * border + metrics.horizontalAdvance(Caption()) +
           metrics.averageCharWidth();
}

bool FormBase::closeRequested()
{
    if (unloading_ || !isLoaded())
        return true;
    return Forms::unload(this, vbFormControlMenu);
}

void FormBase::windowActivated()
{
    if (isLoaded() && self_->isWindow())
        Forms::topActivated(this);
}

void FormBase::resized()
{
    if (isLoaded() && !unloading_)
        Form_Resize();
}

// ---- Form ----

namespace
{
Qt::WindowFlags flagsFor(FormKind kind)
{
    switch (kind) {
    case FormKind::Dialog:
        return Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
               Qt::WindowCloseButtonHint;
    default:
        return Qt::Window;
    }
}
} // namespace

Form::Form(FormKind kind) : QWidget(nullptr, flagsFor(kind)), FormBase(this, kind) {}

bool Form::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        windowActivated();
    return QWidget::event(e);
}

void Form::closeEvent(QCloseEvent *e)
{
    if (closeRequested())
        e->accept();
    else
        e->ignore();
}

void Form::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    resized();
}

// ---- MdiForm ----

MdiForm::MdiForm() : QMainWindow(nullptr), FormBase(this, FormKind::MdiFrame), area_(new QMdiArea)
{
    area_->setObjectName(QStringLiteral("MDIClient"));
    setCentralWidget(area_);
    // Ctrl+F4 closes the active child window wherever the keyboard focus lies: a child window's
    // own key acts only while the focus is inside it, so with the focus left in another child or
    // in no child at all the key closed the wrong window or nothing. The desktop's own key for
    // closing (Ctrl+W) does the same.
    auto *closeChild = new QAction(this);
    closeChild->setObjectName(QStringLiteral("CloseActiveChild"));
    closeChild->setShortcuts(closeChildKeys());
    closeChild->setShortcutContext(Qt::WindowShortcut);
    connect(closeChild, &QAction::triggered, this, [this] {
        if (FormBase *active = ActiveForm())
            active->outerWindow()->close();
    });
    addAction(closeChild);
}

FormBase *MdiForm::ActiveForm() const
{
    FormBase *f = registry().activeChild;
    return f && f->outerWindow()->isVisible() ? f : nullptr;
}

bool MdiForm::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        windowActivated();
    return QMainWindow::event(e);
}

void MdiForm::closeEvent(QCloseEvent *e)
{
    if (closeRequested())
        e->accept();
    else
        e->ignore();
}

void MdiForm::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    resized();
}

// ---- Forms ----

FormBase *Forms::defaultInstance(const std::type_info &type)
{
    return registry().defaults.value(std::type_index(type), nullptr);
}

void Forms::setDefaultInstance(const std::type_info &type, FormBase *form)
{
    registry().defaults.insert(std::type_index(type), form);
}

void Forms::loadOrDelete(FormBase *form)
{
    try {
        load(form);
    } catch (...) {
        delete form;
        throw;
    }
}

void Forms::load(FormBase *form)
{
    Registry &r = registry();
    if (!form || r.loaded.contains(form))
        return;
    QWidget *w = form->widget();
    if (w->objectName().isEmpty())
        w->setObjectName(form->Name());
    r.loaded.append(form);

    switch (form->kind()) {
    case FormKind::MdiFrame: {
        auto *frame = static_cast<MdiForm *>(form);
        r.main = frame;
        r.area = frame->mdiArea();
        frame->mdiArea()->viewport()->installEventFilter(new AreaWatcher(frame->mdiArea()));
        QObject::connect(frame->mdiArea(), &QMdiArea::subWindowActivated, frame->mdiArea(),
                         [](QMdiSubWindow *sub) { Forms::subWindowActivated(sub); });
        break;
    }
    case FormKind::MdiChild:
        if (r.area && !form->sub_) {
            QMdiSubWindow *sub = r.area->addSubWindow(w);
            sub->setAttribute(Qt::WA_DeleteOnClose, false);
            // The frame's Ctrl+F4 closes the active child; the child's own menu only names it.
            // Its Close entry is the one that came with the desktop's keys for closing.
            const QList<QKeySequence> desktopKeys = QKeySequence::keyBindings(QKeySequence::Close);
            for (QAction *a : sub->actions())
                if (!desktopKeys.isEmpty() && a->shortcuts() == desktopKeys) {
                    a->setShortcuts({});
                    a->setText(a->text() + QLatin1Char('\t') +
                               closeChildKeys().first().toString(QKeySequence::NativeText));
                }
            sub->hide();
            form->sub_ = sub;
        }
        break;
    default:
        // Other windows belong to the main window: they stay above it and go with it.
        if (r.main && !w->parentWidget())
            w->setParent(r.main, w->windowFlags());
        break;
    }

    try {
        form->Form_Load();
    } catch (...) {
        forget(form);
        throw;
    }
}

bool Forms::isLoaded(const FormBase *form)
{
    return form && registry().loaded.contains(const_cast<FormBase *>(form));
}

QList<FormBase *> Forms::loaded()
{
    return registry().loaded;
}

FormBase *Forms::find(const QString &name)
{
    for (FormBase *f : registry().loaded)
        if (f->Name().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

QList<FormBase *> Forms::findAll(const QString &name)
{
    QList<FormBase *> out;
    for (FormBase *f : registry().loaded)
        if (f->Name().compare(name, Qt::CaseInsensitive) == 0)
            out.append(f);
    return out;
}

ArchiveClosing FormBase::archiveClosing() const
{
    switch (role_) {
    case FormRole::ArchiveRows:
        return ArchiveClosing::ClosesWith;
    case FormRole::Tool:
        return ArchiveClosing::Stays;
    case FormRole::Work:
    case FormRole::Picture:
        break;
    }
    return ArchiveClosing::Refuses;
}

QList<FormBase *> Forms::withRole(FormRole role)
{
    QList<FormBase *> out;
    for (FormBase *f : registry().loaded)
        if (f->role() == role)
            out.append(f);
    return out;
}

MdiForm *Forms::mainForm()
{
    return registry().main;
}

QMdiArea *Forms::mdiArea()
{
    return registry().area;
}

bool Forms::unload(FormBase *form, int mode)
{
    if (!isLoaded(form) || form->unloading_)
        return true;

    int cancel = 0;
    form->Form_QueryUnload(cancel, mode);
    if (cancel)
        return false;

    if (form->kind() == FormKind::MdiFrame) {
        // The children are asked, then unloaded, before the frame's own unload step; a child
        // that refuses keeps the frame, and the frame's refusal leaves the children closed.
        const QList<FormBase *> children = mdiChildren();
        for (FormBase *child : children) {
            child->Form_QueryUnload(cancel, vbFormMDIForm);
            if (cancel)
                return false;
        }
        for (FormBase *child : children) {
            if (!isLoaded(child))
                continue;
            child->Form_Unload(cancel);
            if (cancel)
                return false;
            finishUnload(child);
        }
    }

    form->Form_Unload(cancel);
    if (cancel)
        return false;
    finishUnload(form);
    return true;
}

void Forms::finishUnload(FormBase *form)
{
    form->unloading_ = true;
    QWidget *w = form->outerWindow();
    const bool wasActiveChild = registry().activeChild == form;
    forget(form);
    w->hide();
    // What the form left to run later runs no more: a caller's nested event loop (a message
    // box, a progress window) may come before the deletion, and the form's deferred work would
    // act on what its unload let go (the archive closed after it, say).
    QList<QObject *> parti{w};
    parti += w->findChildren<QObject *>();
    for (QObject *o : std::as_const(parti)) {
        QCoreApplication::removePostedEvents(o, QEvent::MetaCall);
        if (auto *timer = qobject_cast<QTimer *>(o))
            timer->stop();
    }
    w->deleteLater();
    // The most recently active child that is still open takes over. A window that fills the
    // area is the one the others open over: made active, it hides them all, so it comes forward
    // only when no other is open (closing a picture brings the other picture back, not the
    // explorer behind both, even when a click on the explorer opened the one closed).
    QMdiArea *area = registry().area;
    if (wasActiveChild && area) {
        QMdiSubWindow *next = nullptr;
        QMdiSubWindow *under = nullptr;
        const QList<QMdiSubWindow *> order = area->subWindowList(QMdiArea::ActivationHistoryOrder);
        for (auto it = order.crbegin(); it != order.crend() && !next; ++it) {
            const FormBase *f = *it != w && (*it)->isVisible() ? formOfSubWindow(*it) : nullptr;
            if (!f)
                continue;
            if (f->areaPlacement() != AreaPlacement::Fill)
                next = *it;
            else if (!under)
                under = *it;
        }
        if (QMdiSubWindow *s = next ? next : under)
            area->setActiveSubWindow(s);
    }
}

bool Forms::placeInArea(FormBase *form)
{
    QMdiSubWindow *sub = form->sub_;
    QMdiArea *area = sub ? sub->mdiArea() : nullptr;
    if (!area || !area->isVisible())
        return false;
    const QRect room = area->viewport()->rect();
    if (form->placement_ == AreaPlacement::Fill) {
        sub->setGeometry(room);
        return true;
    }
    // The top left corners of the other windows, and of those that do not fill the area (the
    // windows opened over it).
    QList<QPoint> taken, takenOver;
    for (QMdiSubWindow *other : area->subWindowList()) {
        if (other == sub || !other->isVisible())
            continue;
        taken.append(other->pos());
        const FormBase *f = formOfSubWindow(other);
        if (!f || f->placement_ != AreaPlacement::Fill)
            takenOver.append(other->pos());
    }
    const int step =
        std::max(1, sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub));
    QRect r = sub->geometry();
    if (form->placement_ == AreaPlacement::Fit && !room.contains(r)) {
        // Cascaded by a title bar's height from the top left, on the first place no other
        // window's corner takes, as long as the window still fits there.
        r.setSize(r.size().boundedTo(room.size()));
        QPoint place(0, 0);
        for (QPoint p(0, 0); room.contains(QRect(p, r.size())); p += QPoint(step, step))
            if (!taken.contains(p)) {
                place = p;
                break;
            }
        r.moveTopLeft(place);
        sub->setGeometry(r);
        return true;
    }
    // A window placed exactly where another one opened over the area stands would hide that
    // one whole, title bar and all: it moves on by a title bar's height, down and right, to the
    // first corner no such window takes, as long as it still fits there (a window sized beyond
    // the area, as long as its corner lies in the area); where none is left it stays.
    if (!takenOver.contains(r.topLeft()))
        return true;
    const auto liesInside = [&](const QPoint &p) {
        return form->placement_ == AreaPlacement::Fit ? room.contains(QRect(p, r.size()))
                                                      : room.contains(p);
    };
    for (QPoint p = r.topLeft() + QPoint(step, step); liesInside(p); p += QPoint(step, step))
        if (!takenOver.contains(p)) {
            sub->move(p);
            break;
        }
    return true;
}

bool AreaWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        // A window that fills the area goes on filling it; one the user moved or sized stays.
        const auto *resize = static_cast<QResizeEvent *>(event);
        const QRect before(QPoint(0, 0), resize->oldSize());
        for (FormBase *f : mdiChildren())
            if (f->areaPlacement() == AreaPlacement::Fill && f->outerWindow()->geometry() == before)
                f->outerWindow()->setGeometry(QRect(QPoint(0, 0), resize->size()));
    }
    return QObject::eventFilter(watched, event);
}

void Forms::forget(FormBase *form)
{
    Registry &r = registry();
    r.loaded.removeAll(form);
    for (auto it = r.defaults.begin(); it != r.defaults.end();) {
        if (it.value() == form)
            it = r.defaults.erase(it);
        else
            ++it;
    }
    if (r.activeChild == form)
        r.activeChild = nullptr;
    if (r.activeTop == form)
        r.activeTop = nullptr;
    if (r.main == form) {
        r.main = nullptr;
        r.area = nullptr;
    }
}

void Forms::subWindowActivated(QMdiSubWindow *sub)
{
    // A null sub-window only means the frame lost the focus; the child stays the active one.
    FormBase *form = formOfSubWindow(sub);
    Registry &r = registry();
    if (!form || form == r.activeChild || form->unloading_)
        return;
    FormBase *previous = r.activeChild;
    r.activeChild = form;
    if (previous)
        previous->Form_Deactivate();
    if (r.activeChild == form)
        form->Form_Activate();
}

void Forms::topActivated(FormBase *form)
{
    // Activate and Deactivate follow the moves between the program's own windows; coming back
    // from another program's window is no new activation.
    Registry &r = registry();
    if (form == r.activeTop)
        return;
    FormBase *previous = r.activeTop;
    r.activeTop = form;
    if (previous)
        previous->Form_Deactivate();
    if (r.activeTop == form)
        form->Form_Activate();
}

void Forms::reset()
{
    Registry &r = registry();
    // Children first, the frame (which owns the MDI area and other windows) last.
    QList<FormBase *> all = r.loaded;
    std::stable_partition(all.begin(), all.end(),
                          [](FormBase *f) { return f->kind() != FormKind::MdiFrame; });
    QList<QPointer<QWidget>> windows;
    for (FormBase *f : all) {
        f->unloading_ = true;
        windows.append(f->outerWindow());
    }
    r = Registry();
    for (const QPointer<QWidget> &w : windows)
        delete w.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace ui
