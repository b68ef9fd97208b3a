// Forms: the windows of the program. A window is a class derived from ui::Form (or ui::MdiForm for
// the MDI frame); its controls are children whose objectName is the control's name ("CmdOk", and
// "Toolbar1(8)" for element 8 of a control array); its event handlers are members named after the
// event ("CmdOk_Click", "Form_Load"). Forms are made and loaded through ui::Forms: one default
// instance per class, created on first use and unloaded by its users, and further instances where
// a window allows several.
//
//   auto *f = ui::Forms::instance<FrmExplorer>();   // created and loaded (Form_Load) on first use
//   f->Show();                                       // modeless; Show(vbModal) waits until hidden
//   ui::Forms::unload(f);                            // Form_QueryUnload, Form_Unload, then gone
//   auto *v = ui::Forms::create<Viewer>();           // another instance
//   if (ui::Forms::loadedInstance<FrmExplorer>()) ... // the default instance, when loaded
#pragma once

#include "platform/ui/Constants.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <typeindex>
#include <typeinfo>

class QMdiArea;
class QMdiSubWindow;

namespace ui
{

enum class FormKind {
    Window,   // an ordinary top-level window
    Dialog,   // a dialog window: no minimise or maximise box, centred on its owner
    MdiChild, // a child window inside the main window's MDI area
    MdiFrame, // the MDI main window
};

// Where an MDI child stands the first time it shows, once its own code has placed and sized it.
// A Fit or AsSized child placed on the top left corner of another child (one that does not fill
// the area) moves on down and right by a title bar's height to a free corner, so that no window
// opens exactly over another. When the active child closes, the child active before it comes
// forward; one that fills the area only when no other child is open.
enum class AreaPlacement {
    Fit,     // as placed and sized when that lies inside the main window's area; otherwise made
             // no larger than the area and cascaded from its top left
    Fill,    // the whole area, following the area's size until the window is moved or resized
    AsSized, // as placed and sized, however large
};

// What a window is to the program's rules on its open windows. Each window declares its own
// (FormBase::setRole, in its constructor); the rules go by it, never by a window's class name.
enum class FormRole {
    Work,        // the user's work, and every window that declares nothing: the program's open
                 // archive is never closed under it (a switch refuses, naming it)
    Picture,     // a picture window: the user's work as above, and the pictures' tool palette
                 // goes with the last one
    ArchiveRows, // shows rows of the open archive and holds nothing of the user's: it is closed
                 // before the archive is
    Tool,        // holds neither the archive's rows nor the user's work (the main window, the
                 // settings, a tool palette): never in the way
};

// What a window answers when the program's open archive is about to be closed or rewritten under
// it (FormBase::archiveClosing). The rules on open windows ask every loaded window and go by its
// answer alone.
enum class ArchiveClosing {
    Stays,      // holds neither the archive's rows nor the user's work: never in the way
    ClosesWith, // holds nothing of the user's: it is closed before the archive is
    Refuses,    // the user's work, or a run of its own: the archive is not closed under it (the
                // command refuses, naming it)
};

class Forms;

// What every form has, whatever Qt widget it is.
class FormBase
{
public:
    virtual ~FormBase();
    FormBase(const FormBase &) = delete;
    FormBase &operator=(const FormBase &) = delete;

    // The form as a widget, and the window that the user sees: the MDI sub-window around a
    // loaded MDI child, else the form itself.
    QWidget *widget() const { return self_; }
    QWidget *outerWindow() const;
    FormKind kind() const { return kind_; }
    FormRole role() const { return role_; }
    // Whether the open archive may close under the window now. By default what its role says
    // (Work and Picture refuse, ArchiveRows closes with it, Tool stays); a window whose answer
    // changes while it is open (what the user did in it, a run of its own) answers for itself.
    virtual ArchiveClosing archiveClosing() const;

    // The class name ("FrmExplorer"); every instance of a class reports the same name.
    QString Name() const;
    bool isLoaded() const;

    // Shows the form, loading it first when needed. vbModal returns when the form is hidden or
    // unloaded (an MDI child always shows modeless).
    void Show(int modal = vbModeless);
    void Hide();
    bool Visible() const;
    // Unloads the form (see Forms::unload); false when one of its handlers cancelled.
    bool Unload();
    // Brings the form to the front and makes it the active window (or active MDI child).
    void SetFocus();

    QString Caption() const;
    void setCaption(const QString &caption);

    int MousePointer() const { return mousePointer_; }
    void setMousePointer(int mousePointer);

    // Position and size in twips, of the window the user sees: on the screen for a top-level
    // window, in the MDI area for an MDI child. Width and Height include the frame once the
    // window is shown (before, the frame is not known and they give the inner size).
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void Move(int left, int top);
    void Move(int left, int top, int width, int height);
    // The inner area, in twips.
    int ScaleWidth() const;
    int ScaleHeight() const;

    // Where the window stands when it first shows inside the main window's area (Fit unless
    // the window says otherwise).
    AreaPlacement areaPlacement() const { return placement_; }
    void setAreaPlacement(AreaPlacement placement) { placement_ = placement; }
    // The outer width in pixels that shows the caption whole in the title bar of an MDI child,
    // beside the title bar's buttons; 0 for a window the window system frames.
    int titleBarWidth() const;

    // A control by name, or element `index` of a control array ("Name(index)"); nullptr when
    // there is none. Menus (QAction) are found the same way.
    template <class T = QWidget> T *control(const QString &name) const
    {
        return self_->findChild<T *>(name);
    }
    template <class T = QWidget> T *control(const QString &name, int index) const
    {
        return self_->findChild<T *>(name + QLatin1Char('(') + QString::number(index) +
                                     QLatin1Char(')'));
    }

protected:
    FormBase(QWidget *self, FormKind kind);

    // The window's role (Work until it says otherwise).
    void setRole(FormRole role) { role_ = role; }

    // Event handlers; a window overrides those it handles. Cancel != 0 keeps the form loaded.
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_Deactivate() {}
    virtual void Form_QueryUnload(int &Cancel, int UnloadMode)
    {
        Q_UNUSED(Cancel);
        Q_UNUSED(UnloadMode);
    }
    virtual void Form_Unload(int &Cancel) { Q_UNUSED(Cancel); }
    virtual void Form_Resize() {}

    // For the widget classes below: the user closed the window (true: let it close), the
    // window was activated by the window system, it was resized.
    bool closeRequested();
    void windowActivated();
    void resized();

private:
    friend class Forms;
    QWidget *self_;
    FormKind kind_;
    FormRole role_ = FormRole::Work;
    int mousePointer_ = vbDefault;
    bool unloading_ = false;
    AreaPlacement placement_ = AreaPlacement::Fit;
    bool placed_ = false; // shown in the area, and placed there
    QPointer<QMdiSubWindow> sub_;
};

// An ordinary form: a window, a dialog or an MDI child.
class Form : public QWidget, public FormBase
{
    Q_OBJECT
public:
    explicit Form(FormKind kind = FormKind::Window);

protected:
    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
};

// The MDI main window. It owns the MDI area (registered with Forms when it loads) and its
// handlers carry the MDI frame's names (MDIForm_Load ...).
class MdiForm : public QMainWindow, public FormBase
{
    Q_OBJECT
public:
    MdiForm();

    QMdiArea *mdiArea() const { return area_; }
    // The active MDI child, nullptr when no child is open.
    FormBase *ActiveForm() const;

protected:
    virtual void MDIForm_Load() {}
    virtual void MDIForm_Activate() {}
    virtual void MDIForm_Deactivate() {}
    virtual void MDIForm_QueryUnload(int &Cancel, int UnloadMode)
    {
        Q_UNUSED(Cancel);
        Q_UNUSED(UnloadMode);
    }
    virtual void MDIForm_Unload(int &Cancel) { Q_UNUSED(Cancel); }
    virtual void MDIForm_Resize() {}

    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void Form_Load() final { MDIForm_Load(); }
    void Form_Activate() final { MDIForm_Activate(); }
    void Form_Deactivate() final { MDIForm_Deactivate(); }
    void Form_QueryUnload(int &Cancel, int UnloadMode) final
    {
        MDIForm_QueryUnload(Cancel, UnloadMode);
    }
    void Form_Unload(int &Cancel) final { MDIForm_Unload(Cancel); }
    void Form_Resize() final { MDIForm_Resize(); }

    QMdiArea *area_;
};

// The loaded forms.
class Forms
{
public:
    // The default instance of T: created and loaded (Form_Load runs) on first use, the same
    // object until it is unloaded; the next use after that makes a fresh one.
    template <class T> static T *instance()
    {
        if (FormBase *f = defaultInstance(typeid(T)))
            return static_cast<T *>(f);
        T *form = new T();
        setDefaultInstance(typeid(T), form);
        loadOrDelete(form);
        return form;
    }
    // The default instance of T when it is loaded, else nullptr (nothing is loaded).
    template <class T> static T *loadedInstance()
    {
        return static_cast<T *>(defaultInstance(typeid(T)));
    }
    // A new instance of T besides the default one, loaded.
    template <class T> static T *create()
    {
        T *form = new T();
        loadOrDelete(form);
        return form;
    }
    // Unloads the default instance of T when it is loaded. False when a handler cancelled.
    template <class T> static bool unload()
    {
        FormBase *f = defaultInstance(typeid(T));
        return f ? unload(f) : true;
    }

    // Loads a form made with new (runs Form_Load); nothing when it is loaded already. If
    // Form_Load throws, the form is not loaded and the exception goes on.
    static void load(FormBase *form);
    // Unloads a form: Form_QueryUnload(Cancel, mode) then Form_Unload(Cancel); when neither
    // cancels, the form is hidden, forgotten and deleted once control returns to the event
    // loop (so a handler may unload its own form and go on). From then on nothing of it runs
    // by itself: its timers are stopped and the calls queued to it and its controls dropped,
    // even when a nested event loop runs before its deletion. Unloading the MDI frame asks it
    // and its children, then unloads the children, then the frame. False when cancelled.
    static bool unload(FormBase *form, int mode = vbFormCode);

    static bool isLoaded(const FormBase *form);
    // Every loaded form, hidden ones included, in the order they were loaded.
    static QList<FormBase *> loaded();
    // The first loaded form whose class name matches `name` in any case ("FRMEXPLORER").
    static FormBase *find(const QString &name);
    static QList<FormBase *> findAll(const QString &name);
    // The loaded forms of a role, in the order they were loaded.
    static QList<FormBase *> withRole(FormRole role);

    // The loaded MDI frame and its MDI area, nullptr when none.
    static MdiForm *mainForm();
    static QMdiArea *mdiArea();

    // Destroys every form at once without running their handlers (tests, between tests).
    static void reset();

private:
    friend class FormBase;
    friend class MdiForm;
    static FormBase *defaultInstance(const std::type_info &type);
    static void setDefaultInstance(const std::type_info &type, FormBase *form);
    static void loadOrDelete(FormBase *form);
    static void finishUnload(FormBase *form);
    // Places an MDI child shown for the first time; false while the area does not show.
    static bool placeInArea(FormBase *form);
    static void forget(FormBase *form);
    static void subWindowActivated(QMdiSubWindow *sub);
    static void topActivated(FormBase *form);
};

} // namespace ui
