// A generic Qt plugin that drives one of our own programs' windows by their controls' names, for
// the tests that start one of them as a program of its own: the mastering wizard WIZARD.EXE or the
// viewer Vistoro that the archive starts, or the archive velmora32 itself. The test starts the
// program with
//
//   QT_PLUGIN_PATH=<the folder holding generic/libvelmoradriver.so>
//   QT_QPA_GENERIC_PLUGINS=velmoradriver:<script>[,velmoradriver:<another script>]
//
// and every Qt program started from there loads the plugin; each script drives only the program
// it names. The script has one step a line:
//
//   program <file name>     the program to drive (the first line); any other does nothing
//   title <control> <text>  the window holding the control is captioned <text>
//   enabled <control>       the control is visible and enabled
//   disabled <control>      the control is visible and disabled
//   type <control> <text>   keys typed into the control
//   click <control>         a left click on the control (a radio button's or check box's mark)
//   menu <action>           the menu command of that name chosen, as a click on it would
//   answer <button> [<text>]  the message box showing answered by its button (Yes, No, OK,
//                           Cancel); with a text, the box reads it
//   throw std <text>        a std::runtime_error of that text thrown from a timer's handler
//   throw other             an exception that is no std::exception (an int) thrown from a queued
//                           call's handler
//   wait                    every action taken so far has returned (a menu command's whole
//                           work is done, its questions answered by the steps before this one)
//   close <control>         the window holding the control closed, as by its close button (an
//                           MDI child's own frame, not the main window)
//   key <control> <keys>    the key sequence (as "Ctrl+Q") pressed as the window system hands
//                           it over: to the window holding the control, which gives it to its
//                           focus
//   text <name> <text>      the command of that name reads <text>, or the control shows it (a
//                           label's or button's text, a status bar's message)
//   tooltip <name> <text>   the command's or control's tooltip is <text>
//   fits <control>          the control, a scroll area, shows the whole width of what it holds
//                           (nothing to scroll sideways), lies whole in its window and the window
//                           on its screen; waited for, as the program may still be laying it out
//
// Each step waits (up to 60 s) for its control, command or message box to be shown, and for
// click, type, menu and key to be enabled. The actions run from the event loop after the step,
// so an action that opens a modal window (a question, a dialog) leaves the next steps free to
// answer it. The report, <script>.report, gets "ok <step>" for each step taken, then "done"; or
// "FAIL <step>: <why>" at the first step that fails or at a message box no step answers, and the
// program is then ended with 3. A program still running 60 s after its last step is ended too.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGenericPlugin>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <stdexcept>

namespace
{

constexpr int kAttesa = 60000;

class Driver : public QObject
{
public:
    explicit Driver(const QString &script) : report_(script + QStringLiteral(".report"))
    {
        QFile f(script);
        if (!f.open(QIODevice::ReadOnly))
            return;
        for (const QByteArray &riga : f.readAll().split('\n')) {
            const QString s = QString::fromUtf8(riga).trimmed();
            if (!s.isEmpty())
                steps_ << s;
        }
        if (steps_.isEmpty() || !steps_.first().startsWith(QLatin1String("program ")))
            return;
        const QString programma = steps_.takeFirst().mid(8).trimmed();
        if (QFileInfo(QCoreApplication::applicationFilePath()).fileName() != programma)
            return;
        report_.open(QIODevice::WriteOnly | QIODevice::Truncate);
        clock_.start();
        connect(&timer_, &QTimer::timeout, this, &Driver::tick);
        timer_.start(25);
    }

private:
    void write(const QString &line)
    {
        report_.write((line + QLatin1Char('\n')).toUtf8());
        report_.flush();
    }

    void fail(const QString &why)
    {
        write(QStringLiteral("FAIL ") + steps_.value(next_) + QStringLiteral(": ") + why);
        timer_.stop();
        report_.close();
        QCoreApplication::exit(3);
    }

    static QWidget *find(const QString &name)
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == name && top->isVisible())
                return top;
            for (QWidget *w : top->findChildren<QWidget *>(name))
                if (w->isVisible())
                    return w;
        }
        return nullptr;
    }

    static QAction *findAction(const QString &name)
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *a = top->findChild<QAction *>(name))
                return a;
        return nullptr;
    }

    // What a control shows as its text.
    static QString textOf(QWidget *w)
    {
        if (auto *l = qobject_cast<QLabel *>(w))
            return l->text();
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            return b->text();
        if (auto *s = qobject_cast<QStatusBar *>(w))
            return s->currentMessage();
        return w->windowTitle();
    }

    // The control shows the whole width of what it holds, inside its window, inside its screen.
    static bool fits(QWidget *w)
    {
        auto *area = qobject_cast<QAbstractScrollArea *>(w);
        if (!area || area->viewport()->width() <= 0 || area->horizontalScrollBar()->maximum() > 0)
            return false;
        QWidget *window = w->window();
        const QRect inWindow(w->mapTo(window, QPoint(0, 0)), w->size());
        const QScreen *screen = window->screen();
        return window->rect().contains(inWindow) &&
               (!screen || screen->geometry().contains(window->frameGeometry()));
    }

    // Runs `action` from the event loop once this step is over.
    void later(std::function<void()> action)
    {
        ++running_;
        QMetaObject::invokeMethod(
            this,
            [this, action = std::move(action)] {
                action();
                --running_;
            },
            Qt::QueuedConnection);
    }

    void done(const QString &step)
    {
        write(QStringLiteral("ok ") + step);
        ++next_;
        clock_.restart();
        if (next_ == steps_.size())
            write(QStringLiteral("done"));
    }

    void tick()
    {
        const QString step = steps_.value(next_);
        const QString verb = step.section(QLatin1Char(' '), 0, 0);
        const QString name = step.section(QLatin1Char(' '), 1, 1);
        const QString text = step.section(QLatin1Char(' '), 2);
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            if (verb != QLatin1String("answer")) {
                const QString shown = box->text();
                box->reject();
                fail(QStringLiteral("a message box: ") + shown);
                return;
            }
            static const QHash<QString, QMessageBox::StandardButton> nomi{
                {QStringLiteral("Yes"), QMessageBox::Yes},
                {QStringLiteral("No"), QMessageBox::No},
                {QStringLiteral("OK"), QMessageBox::Ok},
                {QStringLiteral("Cancel"), QMessageBox::Cancel}};
            QAbstractButton *button = box->button(nomi.value(name, QMessageBox::NoButton));
            if (!button)
                return fail(QStringLiteral("no such button in: ") + box->text());
            if (!text.isEmpty() && box->text() != text) {
                const QString shown = box->text();
                box->reject();
                return fail(QStringLiteral("the message box reads ") + shown);
            }
            later([button = QPointer<QAbstractButton>(button)] {
                if (button)
                    button->click();
            });
            return done(step);
        }
        if (next_ >= steps_.size()) {
            if (clock_.elapsed() > kAttesa)
                fail(QStringLiteral("the program is still running"));
            return;
        }
        if (verb == QLatin1String("answer")) {
            if (clock_.elapsed() > kAttesa)
                fail(QStringLiteral("no message box"));
            return;
        }
        if (verb == QLatin1String("wait")) {
            if (running_ > 0) {
                if (clock_.elapsed() > kAttesa)
                    fail(QStringLiteral("an action is still running"));
                return;
            }
            return done(step);
        }
        if (verb == QLatin1String("throw")) {
            if (name == QLatin1String("std")) {
                QTimer::singleShot(1, this,
                                   [text] { throw std::runtime_error(text.toStdString()); });
            } else if (name == QLatin1String("other")) {
                QMetaObject::invokeMethod(
                    this, [] { throw 1; }, Qt::QueuedConnection);
            } else {
                return fail(QStringLiteral("no such exception"));
            }
            return done(step);
        }
        if (verb == QLatin1String("menu")) {
            QAction *a = findAction(name);
            if (!a || !a->isEnabled()) {
                if (clock_.elapsed() > kAttesa)
                    fail(a ? QStringLiteral("disabled") : QStringLiteral("no such command"));
                return;
            }
            later([a = QPointer<QAction>(a)] {
                if (a)
                    a->trigger();
            });
            return done(step);
        }
        if (verb == QLatin1String("text") || verb == QLatin1String("tooltip")) {
            const bool tip = verb == QLatin1String("tooltip");
            QString shown;
            if (QAction *a = findAction(name)) {
                shown = tip ? a->toolTip() : a->text();
            } else if (QWidget *c = find(name)) {
                shown = tip ? c->toolTip() : textOf(c);
            } else {
                if (clock_.elapsed() > kAttesa)
                    fail(QStringLiteral("not shown"));
                return;
            }
            if (shown != text)
                return fail(QStringLiteral("it reads ") + shown);
            return done(step);
        }
        if (verb == QLatin1String("fits")) {
            QWidget *c = find(name);
            if (!c || !fits(c)) {
                if (clock_.elapsed() > kAttesa)
                    fail(c ? QStringLiteral("it does not fit") : QStringLiteral("not shown"));
                return;
            }
            return done(step);
        }
        QWidget *w = find(name);
        const bool ready = w && (verb == QLatin1String("disabled") ||
                                 verb == QLatin1String("title") || w->isEnabled());
        if (!ready) {
            if (clock_.elapsed() > kAttesa)
                fail(w ? QStringLiteral("disabled") : QStringLiteral("not shown"));
            return;
        }
        if (verb == QLatin1String("title")) {
            if (w->window()->windowTitle() != text)
                return fail(QStringLiteral("the title is ") + w->window()->windowTitle());
        } else if (verb == QLatin1String("disabled")) {
            if (w->isEnabled())
                return fail(QStringLiteral("enabled"));
        } else if (verb == QLatin1String("type")) {
            later([w = QPointer<QWidget>(w), text] {
                if (w)
                    QTest::keyClicks(w, text);
            });
        } else if (verb == QLatin1String("click")) {
            // A radio button or a check box answers on its mark and text, at its left; a wide
            // one's middle may lie past them.
            const bool marca = qobject_cast<QRadioButton *>(w) || qobject_cast<QCheckBox *>(w);
            const QPoint punto =
                marca ? QPoint(qMin(8, w->width() / 2), w->height() / 2) : w->rect().center();
            later([w = QPointer<QWidget>(w), punto] {
                if (w)
                    QTest::mouseClick(w, Qt::LeftButton, {}, punto);
            });
        } else if (verb == QLatin1String("key")) {
            const QKeySequence keys(text);
            if (keys.isEmpty() || !w->window()->windowHandle())
                return fail(QStringLiteral("no such keys or no window"));
            later([w = QPointer<QWidget>(w), keys] {
                if (!w || !w->window()->windowHandle())
                    return;
                for (int i = 0; i < keys.count(); ++i)
                    QTest::keyClick(w->window()->windowHandle(), keys[i].key(),
                                    keys[i].keyboardModifiers());
            });
        } else if (verb == QLatin1String("close")) {
            QWidget *finestra = w->window();
            for (QWidget *p = w; p; p = p->parentWidget())
                if (auto *figlia = qobject_cast<QMdiSubWindow *>(p)) {
                    finestra = figlia;
                    break;
                }
            later([finestra = QPointer<QWidget>(finestra)] {
                if (finestra)
                    finestra->close();
            });
        } else if (verb != QLatin1String("enabled")) {
            return fail(QStringLiteral("no such step"));
        }
        done(step);
    }

    QStringList steps_;
    qsizetype next_ = 0;
    int running_ = 0; // actions started and not yet returned
    QFile report_;
    QTimer timer_;
    QElapsedTimer clock_;
};

class DriverPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "driver.json")

public:
    QObject *create(const QString &key, const QString &specification) override
    {
        if (key.compare(QLatin1String("velmoradriver"), Qt::CaseInsensitive) != 0)
            return nullptr;
        return new Driver(specification);
    }
};

} // namespace

#include "WindowDriver.moc"
