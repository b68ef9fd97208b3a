// Forms: default instances, several instances, MDI children in the main window's area, unloading
// and its handlers, modal showing through the seam, control names.
#include "platform/ui/Forms.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Interaction.h"
#include "platform/ui/Screen.h"
#include "tests/support/ScriptedInteraction.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace ui;
using velmora::test::script;

namespace
{

// What the forms' handlers did, in order ("FrmProva.Load" ...).
QStringList events;

// Handlers that log themselves, and a cancel switch for each unload step.
template <class Base> class Logged : public Base
{
public:
    using Base::Base;
    int cancelQuery = 0;
    int cancelUnload = 0;
    int lastMode = -1;

protected:
    void log(const char *what) { events.append(this->Name() + QLatin1Char('.') + what); }
};

class FrmProva : public Logged<Form>
{
public:
    FrmProva() : Logged<Form>(FormKind::Dialog)
    {
        auto *ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("CmdOk"));
        connect(ok, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
        for (int i = 2; i >= 0; --i) {
            auto *t = new QLineEdit(this);
            t->setObjectName(arrayName(QStringLiteral("Txt"), i));
        }
    }
    QString LastCommand;

protected:
    void Form_Load() override
    {
        log("Load");
        LastCommand = QStringLiteral("ANNULLA");
    }
    void Form_QueryUnload(int &Cancel, int UnloadMode) override
    {
        log("QueryUnload");
        lastMode = UnloadMode;
        Cancel = cancelQuery;
    }
    void Form_Unload(int &Cancel) override
    {
        log("Unload");
        Cancel = cancelUnload;
    }
    void CmdOk_Click()
    {
        LastCommand = QStringLiteral("OK");
        Hide();
    }
};

class FrmChild : public Logged<Form>
{
public:
    FrmChild() : Logged<Form>(FormKind::MdiChild) {}

protected:
    void Form_Load() override { log("Load"); }
    void Form_Activate() override { log("Activate"); }
    void Form_Deactivate() override { log("Deactivate"); }
    void Form_QueryUnload(int &Cancel, int UnloadMode) override
    {
        log("QueryUnload");
        lastMode = UnloadMode;
        Cancel = cancelQuery;
    }
    void Form_Unload(int &Cancel) override
    {
        log("Unload");
        Cancel = cancelUnload;
    }
};

class MainFrame : public Logged<MdiForm>
{
protected:
    void MDIForm_Load() override { log("Load"); }
    void MDIForm_QueryUnload(int &Cancel, int UnloadMode) override
    {
        log("QueryUnload");
        lastMode = UnloadMode;
        Cancel = cancelQuery;
    }
    void MDIForm_Unload(int &Cancel) override
    {
        log("Unload");
        Cancel = cancelUnload;
    }
};

class FrmBroken : public Form
{
protected:
    void Form_Load() override { throw std::runtime_error("cannot load"); }
};

class FormsTest : public ::testing::Test
{
protected:
    void SetUp() override { events.clear(); }
    // A new child window placed as `placement` says, its code having sized it `asked`, shown;
    // its outer window.
    static QWidget *opened(AreaPlacement placement, const QRect &asked)
    {
        FrmChild *c = Forms::create<FrmChild>();
        c->setAreaPlacement(placement);
        c->outerWindow()->setGeometry(asked);
        c->Show();
        return c->outerWindow();
    }
};

} // namespace

TEST_F(FormsTest, DefaultInstanceIsMadeOnFirstUseAndFreshAfterUnload)
{
    EXPECT_EQ(Forms::loadedInstance<FrmProva>(), nullptr);
    FrmProva *f = Forms::instance<FrmProva>();
    EXPECT_EQ(Forms::instance<FrmProva>(), f);
    EXPECT_EQ(Forms::loadedInstance<FrmProva>(), f);
    EXPECT_EQ(events, QStringList{QStringLiteral("FrmProva.Load")}); // loaded once, not shown
    EXPECT_FALSE(f->Visible());
    EXPECT_EQ(f->Name(), QStringLiteral("FrmProva"));
    EXPECT_EQ(f->objectName(), QStringLiteral("FrmProva"));
    EXPECT_EQ(Forms::find(QStringLiteral("FRMPROVA")), f);
    EXPECT_TRUE(Forms::loaded().contains(f));

    f->Show();
    EXPECT_TRUE(f->Visible());
    EXPECT_TRUE(Forms::unload(f));
    EXPECT_EQ(f->lastMode, vbFormCode);
    EXPECT_FALSE(Forms::isLoaded(f));
    EXPECT_EQ(Forms::find(QStringLiteral("FRMPROVA")), nullptr);
    EXPECT_EQ(Forms::loadedInstance<FrmProva>(), nullptr);

    // The next use loads a new form, whose load runs again.
    QPointer<QWidget> old = f;
    FrmProva *g = Forms::instance<FrmProva>();
    EXPECT_TRUE(g->isLoaded());
    EXPECT_EQ(events.count(QStringLiteral("FrmProva.Load")), 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull()); // the unloaded form is gone once the event loop ran
    EXPECT_TRUE(Forms::unload<FrmProva>());
    EXPECT_TRUE(Forms::unload<FrmProva>()); // not loaded: nothing to do
}

TEST_F(FormsTest, UnloadHandlersCanCancelAndTheCloseBoxAsksToo)
{
    FrmProva *f = Forms::instance<FrmProva>();
    f->Show();
    f->cancelQuery = 1;
    EXPECT_FALSE(Forms::unload(f));
    EXPECT_TRUE(f->isLoaded());
    EXPECT_TRUE(f->Visible());

    f->cancelQuery = 0;
    f->cancelUnload = 1;
    EXPECT_FALSE(f->close()); // the user's close box
    EXPECT_EQ(f->lastMode, vbFormControlMenu);
    EXPECT_TRUE(f->isLoaded());

    f->cancelUnload = 0;
    EXPECT_TRUE(f->close());
    EXPECT_FALSE(f->isLoaded());
    EXPECT_EQ(events.mid(1),
              (QStringList{"FrmProva.QueryUnload", "FrmProva.QueryUnload", "FrmProva.Unload",
                           "FrmProva.QueryUnload", "FrmProva.Unload"}));
}

TEST_F(FormsTest, SeveralInstancesBesideTheDefaultOne)
{
    FrmProva *a = Forms::create<FrmProva>();
    FrmProva *b = Forms::create<FrmProva>();
    FrmProva *d = Forms::instance<FrmProva>();
    EXPECT_NE(a, b);
    EXPECT_NE(d, a);
    EXPECT_NE(d, b);
    EXPECT_EQ(Forms::findAll(QStringLiteral("frmprova")).size(), 3);
    EXPECT_EQ(Forms::loaded(), (QList<FormBase *>{a, b, d})); // in load order
    Forms::unload(b);
    EXPECT_EQ(Forms::loaded(), (QList<FormBase *>{a, d}));
    EXPECT_EQ(Forms::instance<FrmProva>(), d);
}

TEST_F(FormsTest, AFormWhoseLoadFailsIsNotLoaded)
{
    EXPECT_THROW(Forms::instance<FrmBroken>(), std::runtime_error);
    EXPECT_EQ(Forms::loadedInstance<FrmBroken>(), nullptr);
    EXPECT_TRUE(Forms::loaded().isEmpty());
}

TEST_F(FormsTest, ControlsAreFoundByNameAndArrayIndex)
{
    FrmProva *f = Forms::instance<FrmProva>();
    EXPECT_NE(f->control<QPushButton>(QStringLiteral("CmdOk")), nullptr);
    EXPECT_EQ(f->control<QLineEdit>(QStringLiteral("CmdOk")), nullptr);
    QLineEdit *t1 = f->control<QLineEdit>(QStringLiteral("Txt"), 1);
    ASSERT_NE(t1, nullptr);
    EXPECT_EQ(t1->objectName(), QStringLiteral("Txt(1)"));
    EXPECT_EQ(controlIndex(t1), 1);
    const QList<QLineEdit *> all = controlArray<QLineEdit>(f, QStringLiteral("Txt"));
    ASSERT_EQ(all.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(controlIndex(all[i]), i);

    const struct {
        const char *objectName;
        bool ok;
        const char *name;
        int index;
    } cases[] = {
        {"Toolbar1(8)", true, "Toolbar1", 8},
        {"Toolbar1(13)", true, "Toolbar1", 13},
        {"ColorSeparate(0)", true, "ColorSeparate", 0},
        {"CmdOk", false, "", -1},
        {"Txt()", false, "", -1},
        {"Txt(-1)", false, "", -1},
        {"(3)", false, "", -1},
        {"Txt(1)x", false, "", -1},
        {"Txt( 1)", false, "", -1},
    };
    for (const auto &c : cases) {
        QString name;
        int index = -1;
        EXPECT_EQ(splitArrayName(QString::fromLatin1(c.objectName), &name, &index), c.ok)
            << c.objectName;
        if (c.ok) {
            EXPECT_EQ(name, QString::fromLatin1(c.name));
            EXPECT_EQ(index, c.index);
        }
    }
}

TEST_F(FormsTest, MdiChildrenLiveInTheMainWindowsArea)
{
    MainFrame *main = Forms::instance<MainFrame>();
    main->Show();
    EXPECT_EQ(Forms::mainForm(), main);
    EXPECT_EQ(Forms::mdiArea(), main->mdiArea());
    EXPECT_EQ(main->ActiveForm(), nullptr);

    FrmChild *a = Forms::create<FrmChild>();
    auto *sub = qobject_cast<QMdiSubWindow *>(a->outerWindow());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->mdiArea(), main->mdiArea());
    EXPECT_FALSE(a->Visible()); // loading does not show
    EXPECT_EQ(main->ActiveForm(), nullptr);

    a->Show();
    EXPECT_TRUE(a->Visible());
    EXPECT_EQ(main->ActiveForm(), a);
    FrmChild *b = Forms::create<FrmChild>();
    b->Show();
    EXPECT_EQ(main->ActiveForm(), b);
    a->SetFocus();
    EXPECT_EQ(main->ActiveForm(), a);
    EXPECT_EQ(events, (QStringList{"MainFrame.Load", "FrmChild.Load", "FrmChild.Activate",
                                   "FrmChild.Load", "FrmChild.Deactivate", "FrmChild.Activate",
                                   "FrmChild.Deactivate", "FrmChild.Activate"}));

    // Twips inside the MDI area.
    a->Move(toTwips(10), toTwips(20), toTwips(300), toTwips(200));
    EXPECT_EQ(a->Left(), toTwips(10));
    EXPECT_EQ(a->Top(), toTwips(20));
    EXPECT_EQ(a->Width(), toTwips(300));
    EXPECT_EQ(a->Height(), toTwips(200));

    // Closing the active child activates the other one.
    events.clear();
    EXPECT_TRUE(sub->close());
    EXPECT_FALSE(a->isLoaded());
    EXPECT_EQ(a->lastMode, vbFormControlMenu);
    EXPECT_EQ(main->ActiveForm(), b);
    EXPECT_EQ(events,
              (QStringList{"FrmChild.QueryUnload", "FrmChild.Unload", "FrmChild.Activate"}));
}

TEST_F(FormsTest, AChildOpensInsideTheAreaOrFillingItOrAsItsCodeSizedIt)
{
    MainFrame *main = Forms::instance<MainFrame>();
    main->resize(800, 600);
    main->Show();
    QCoreApplication::processEvents();
    const QRect room = main->mdiArea()->viewport()->rect();
    ASSERT_GT(room.width(), 600);
    ASSERT_GT(room.height(), 400);

    // Inside the area as its code made it: it stays there, over another window or not.
    QWidget *a = opened(AreaPlacement::Fit, QRect(0, 0, 300, 200));
    EXPECT_EQ(a->geometry(), QRect(0, 0, 300, 200));
    // Reaching beyond the area: cascaded from the top left past the corners others take, each
    // by a title bar's height; a window as large as the area stands at its top left.
    const int step = a->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, a);
    const QRect beyond(room.width() - 100, 10, 500, 150);
    EXPECT_EQ(opened(AreaPlacement::Fit, beyond)->geometry(), QRect(step, step, 500, 150));
    EXPECT_EQ(opened(AreaPlacement::Fit, beyond)->geometry(), QRect(2 * step, 2 * step, 500, 150));
    EXPECT_EQ(opened(AreaPlacement::Fit, QRect(40, 40, 2000, 2000))->geometry(), room);
    // As sized, however large.
    EXPECT_EQ(opened(AreaPlacement::AsSized, beyond)->geometry(), beyond);

    // Filling: the whole area, following its size until the window is sized otherwise.
    QWidget *fill = opened(AreaPlacement::Fill, QRect(20, 20, 100, 100));
    EXPECT_EQ(fill->geometry(), room);
    main->resize(900, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(fill->geometry(), main->mdiArea()->viewport()->rect());
    EXPECT_NE(fill->geometry(), room);
    fill->setGeometry(0, 0, 200, 150);
    main->resize(800, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(fill->geometry(), QRect(0, 0, 200, 150));
}

// A window placed on the corner of another window opened over the area moves on down and right
// by a title bar's height, so no window opens exactly over another; the corner of the window
// that fills the area is every window's to take.
TEST_F(FormsTest, AChildPlacedOnAnotherOnesCornerMovesOnToAFreeOne)
{
    MainFrame *main = Forms::instance<MainFrame>();
    main->resize(800, 600);
    main->Show();
    QCoreApplication::processEvents();
    const QRect room = main->mdiArea()->viewport()->rect();
    EXPECT_EQ(opened(AreaPlacement::Fill, QRect(0, 0, 100, 100))->geometry(), room);
    QWidget *a = opened(AreaPlacement::AsSized, QRect(0, 0, 300, 200));
    EXPECT_EQ(a->geometry(), QRect(0, 0, 300, 200));
    const int step = a->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, a);
    ASSERT_GT(step, 0);

    const struct {
        const char *what;
        AreaPlacement placement;
        QRect asked;
        QPoint at;
    } cases[] = {
        {"on the first window's corner", AreaPlacement::AsSized, {0, 0, 120, 80}, {step, step}},
        {"on the first two corners", AreaPlacement::Fit, {0, 0, 300, 200}, {2 * step, 2 * step}},
        {"beside the corners", AreaPlacement::Fit, {5, 0, 300, 200}, {5, 0}},
        {"larger than the area",
         AreaPlacement::AsSized,
         {step, step, 2000, 90},
         {3 * step, 3 * step}},
        // No free corner where it still fits: it stays.
        {"no room to move on", AreaPlacement::Fit, {0, 0, room.width(), 100}, {0, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(opened(c.placement, c.asked)->pos(), c.at) << c.what;
}

// The child active before the one closed comes forward; the window that fills the area, which
// would hide all the others, only when none of them is left, even when it was made active
// between them (as a click in the explorer opens a second picture over it).
TEST_F(FormsTest, ClosingTheActiveChildBringsBackTheOneBeforeItAndTheAreasOwnWindowLast)
{
    for (const QKeySequence &tasto :
         {QKeySequence(Qt::CTRL | Qt::Key_F4), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        SCOPED_TRACE(tasto.toString().toStdString());
        MainFrame *main = Forms::instance<MainFrame>();
        main->resize(800, 600);
        main->Show();
        QCoreApplication::processEvents();
        const auto aperta = [](AreaPlacement placement, const QSize &size) {
            QPointer<FrmChild> c = Forms::create<FrmChild>();
            c->setAreaPlacement(placement);
            c->outerWindow()->resize(size);
            c->Move(0, 0);
            c->Show();
            return c;
        };
        QPointer<FrmChild> sotto = aperta(AreaPlacement::Fill, {100, 100});
        QPointer<FrmChild> prima = aperta(AreaPlacement::AsSized, {300, 200});
        sotto->SetFocus();
        QPointer<FrmChild> seconda = aperta(AreaPlacement::AsSized, {200, 100});
        ASSERT_EQ(main->ActiveForm(), seconda);
        const auto davanti = [main] {
            const QList<QMdiSubWindow *> z =
                main->mdiArea()->subWindowList(QMdiArea::StackingOrder);
            return z.isEmpty() ? nullptr : z.last();
        };
        const auto premi = [main, tasto] {
            main->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(main));
            QWidget *dove = QApplication::focusWidget() ? QApplication::focusWidget() : main;
            QTest::keyClick(dove, Qt::Key(tasto[0].key()), tasto[0].keyboardModifiers());
            QCoreApplication::processEvents();
        };

        premi();
        EXPECT_TRUE(!seconda || !seconda->isLoaded());
        EXPECT_EQ(main->ActiveForm(), prima);
        EXPECT_EQ(davanti(), prima->outerWindow());

        premi();
        EXPECT_TRUE(!prima || !prima->isLoaded());
        EXPECT_EQ(main->ActiveForm(), sotto);
        EXPECT_EQ(davanti(), sotto->outerWindow());
        Forms::unload(main);
        QCoreApplication::processEvents();
    }
}

// Ctrl+F4 on every desktop, and Ctrl+W, the key most desktops bind to closing (the X11 platform
// without a platform theme binds it alone, the offscreen platform both).
TEST_F(FormsTest, CtrlF4AndCtrlWCloseTheActiveChildWhereverTheKeyboardFocusIs)
{
    for (const QKeySequence &tasto :
         {QKeySequence(Qt::CTRL | Qt::Key_F4), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        SCOPED_TRACE(tasto.toString().toStdString());
        MainFrame *main = Forms::instance<MainFrame>();
        main->Show();
        // A window closed is let go when the events are next waited for.
        const auto chiusa = [](const QPointer<FrmChild> &f) { return !f || !f->isLoaded(); };
        QPointer<FrmChild> a = Forms::create<FrmChild>();
        auto *testo = new QLineEdit(a);
        a->Show();
        testo->setFocus();
        QPointer<FrmChild> b = Forms::create<FrmChild>();
        b->Show();
        ASSERT_EQ(main->ActiveForm(), b);
        // The keys go where the window system sends them: the focus of the active main window,
        // which is `fuoco` when they are sent.
        const auto premi = [main, tasto](QWidget *fuoco) {
            main->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(main));
            EXPECT_EQ(QApplication::focusWidget(), fuoco);
            QWidget *dove = QApplication::focusWidget() ? QApplication::focusWidget() : main;
            QTest::keyClick(dove, Qt::Key(tasto[0].key()), tasto[0].keyboardModifiers());
            QCoreApplication::processEvents();
        };

        // The focus in the main window itself, in no child: the active child closes.
        main->setFocus();
        premi(main);
        EXPECT_TRUE(chiusa(b));
        EXPECT_FALSE(chiusa(a));
        ASSERT_EQ(main->ActiveForm(), a);

        // The focus in the text box of one child as another is activated (as a click on its
        // frame does): the focus moves to the frame of the child made active, and that child
        // closes, not the one whose text box held the focus.
        QPointer<FrmChild> c = Forms::create<FrmChild>();
        c->Show();
        testo->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(main->ActiveForm(), a);
        c->SetFocus();
        ASSERT_EQ(main->ActiveForm(), c);
        premi(c->outerWindow());
        EXPECT_TRUE(chiusa(c));
        EXPECT_FALSE(chiusa(a));

        // The last child, the focus in its text box.
        ASSERT_EQ(main->ActiveForm(), a);
        premi(testo);
        EXPECT_TRUE(chiusa(a));
        EXPECT_TRUE(main->isLoaded());
        Forms::unload(main);
    }
}

// The main window's key to close the active child holds Ctrl+F4 and each of the desktop's keys
// for closing once (a key bound twice would be ambiguous and do nothing); a child's own Close
// entry keeps no key and names Ctrl+F4.
TEST_F(FormsTest, TheCloseKeysAreCtrlF4AndTheDesktopsOwnEachOnce)
{
    MainFrame *main = Forms::instance<MainFrame>();
    main->Show();
    auto *chiudi = main->findChild<QAction *>(QStringLiteral("CloseActiveChild"));
    ASSERT_NE(chiudi, nullptr);
    const QList<QKeySequence> tasti = chiudi->shortcuts();
    const QKeySequence ctrlF4(Qt::CTRL | Qt::Key_F4);
    EXPECT_EQ(tasti.count(ctrlF4), 1) << chiudi->shortcuts().size();
    for (const QKeySequence &k : QKeySequence::keyBindings(QKeySequence::Close))
        EXPECT_EQ(tasti.count(k), 1) << k.toString().toStdString();
    EXPECT_EQ(tasti.count(QKeySequence(Qt::CTRL | Qt::Key_W)), 1);

    FrmChild *a = Forms::create<FrmChild>();
    a->Show();
    int chiusure = 0;
    for (QAction *azione : a->outerWindow()->actions()) {
        for (const QKeySequence &k : azione->shortcuts())
            EXPECT_FALSE(tasti.contains(k)) << azione->text().toStdString();
        if (azione->text().startsWith(QLatin1String("&Close"))) {
            ++chiusure;
            EXPECT_TRUE(azione->text().endsWith(QLatin1Char('\t') +
                                                ctrlF4.toString(QKeySequence::NativeText)))
                << azione->text().toStdString();
        }
    }
    EXPECT_EQ(chiusure, 1);
}

TEST_F(FormsTest, ClosingTheFrameUnloadsTheChildrenFirstAndMayKeepTheFrame)
{
    MainFrame *main = Forms::instance<MainFrame>();
    main->Show();
    FrmChild *a = Forms::create<FrmChild>();
    FrmChild *b = Forms::create<FrmChild>();
    a->Show();
    b->Show();

    // A child that refuses keeps everything open.
    b->cancelQuery = 1;
    events.clear();
    EXPECT_FALSE(Forms::unload(main));
    EXPECT_EQ(events, (QStringList{"MainFrame.QueryUnload", "FrmChild.QueryUnload",
                                   "FrmChild.QueryUnload"}));
    EXPECT_EQ(a->lastMode, vbFormMDIForm);
    EXPECT_TRUE(a->isLoaded());
    EXPECT_TRUE(b->isLoaded());

    // The frame's own unload step comes after its children are gone; refusing there keeps the
    // frame without its children.
    b->cancelQuery = 0;
    main->cancelUnload = 1;
    events.clear();
    EXPECT_FALSE(main->close());
    EXPECT_EQ(events,
              (QStringList{"MainFrame.QueryUnload", "FrmChild.QueryUnload", "FrmChild.QueryUnload",
                           "FrmChild.Unload", "FrmChild.Unload", "MainFrame.Unload"}));
    EXPECT_FALSE(a->isLoaded());
    EXPECT_FALSE(b->isLoaded());
    EXPECT_TRUE(main->isLoaded());
    EXPECT_EQ(main->ActiveForm(), nullptr);

    main->cancelUnload = 0;
    EXPECT_TRUE(Forms::unload(main));
    EXPECT_EQ(Forms::mainForm(), nullptr);
    EXPECT_EQ(Forms::mdiArea(), nullptr);
    EXPECT_TRUE(Forms::loaded().isEmpty());
}

TEST_F(FormsTest, ChildLoadedWithoutMainWindowIsATopLevelWindow)
{
    FrmChild *c = Forms::instance<FrmChild>();
    EXPECT_EQ(c->outerWindow(), c);
    c->Show();
    EXPECT_TRUE(c->isWindow());
    EXPECT_TRUE(c->Visible());
}

TEST_F(FormsTest, ModalShowIsScriptedAndTheFormsHandlersRun)
{
    FrmProva *f = Forms::instance<FrmProva>();
    f->setCaption(QStringLiteral("Nuovo segnalibro"));
    bool wasModal = false;
    script().answerModal(QStringLiteral("FRMPROVA"), [&wasModal](FormBase &form) {
        wasModal = form.widget()->isModal() && form.Visible();
        form.control<QPushButton>(QStringLiteral("CmdOk"))->click();
    });
    f->Show(vbModal);
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(f->LastCommand, QStringLiteral("OK"));
    EXPECT_FALSE(f->Visible()); // the handler hid it, and Show returned
    EXPECT_EQ(script().last().name, QStringLiteral("FrmProva"));
    EXPECT_EQ(script().last().title, QStringLiteral("Nuovo segnalibro"));

    // Cancelled: closed with the close box, which unloads it.
    script().cancel();
    f->Show(vbModal);
    EXPECT_FALSE(f->isLoaded());
    EXPECT_EQ(f->lastMode, vbFormControlMenu);

    // Unexpected: the test fails and the form is not shown.
    FrmProva *g = Forms::instance<FrmProva>();
    EXPECT_NONFATAL_FAILURE(g->Show(vbModal), "Unexpected modal form titled");
    EXPECT_FALSE(g->Visible());
    EXPECT_EQ(g->LastCommand, QStringLiteral("ANNULLA"));
}

TEST_F(FormsTest, RealModalShowWaitsUntilTheFormIsHiddenOrUnloaded)
{
    setInteraction(nullptr);
    FrmProva *f = Forms::instance<FrmProva>();
    QTimer::singleShot(0, f, [f] {
        EXPECT_TRUE(f->isModal());
        f->control<QPushButton>(QStringLiteral("CmdOk"))->click();
    });
    f->Show(vbModal);
    EXPECT_EQ(f->LastCommand, QStringLiteral("OK"));
    EXPECT_FALSE(f->Visible());
    EXPECT_FALSE(f->isModal());

    QTimer::singleShot(0, f, [f] { Forms::unload(f); });
    f->Show(vbModal);
    EXPECT_FALSE(f->isLoaded());
    setInteraction(&script());
}

TEST_F(FormsTest, TopLevelFormsGetTwipsGeometry)
{
    FrmProva *f = Forms::instance<FrmProva>();
    f->Show();
    f->Move(1500, 3000, 6000, 3000);
    EXPECT_EQ(f->Left(), 1500);
    EXPECT_EQ(f->Top(), 3000);
    EXPECT_EQ(f->Width(), 6000);
    EXPECT_EQ(f->Height(), 3000);
}
