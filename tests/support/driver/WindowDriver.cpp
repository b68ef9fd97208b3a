// A generic Qt plugin that drives one of our own programs' windows by their controls' names, for
// the tests in which the archive starts that program as a program of its own (the mastering
// wizard WIZARD.EXE). The test starts the archive with
//
//   QT_PLUGIN_PATH=<the folder holding generic/libvelmoradriver.so>
//   QT_QPA_GENERIC_PLUGINS=velmoradriver:<script>
//
// and every Qt program started from there loads the plugin; only the program the script names
// is driven. The script has one step a line:
//
//   program <file name>     the program to drive (the first line); any other does nothing
//   title <control> <text>  the window holding the control is captioned <text>
//   enabled <control>       the control is visible and enabled
//   disabled <control>      the control is visible and disabled
//   type <control> <text>   keys typed into the control
//   click <control>         a left click on the control (a radio button's or check box's mark)
//
// Each step waits (up to 20 s) for its control to be shown, and for click and type to be
// enabled. The report, <script>.report, gets "ok <step>" for each step done, then "done"; or
// "FAIL <step>: <why>" at the first step that fails or at a message box nobody scripted, and the
// program is then ended. A program still running 20 s after its last step is ended too.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGenericPlugin>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace
{

constexpr int kAttesa = 20000;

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

    void tick()
    {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            const QString text = box->text();
            box->reject();
            fail(QStringLiteral("a message box: ") + text);
            return;
        }
        if (next_ >= steps_.size()) {
            if (clock_.elapsed() > kAttesa)
                fail(QStringLiteral("the program is still running"));
            return;
        }
        const QString step = steps_.at(next_);
        const QString verb = step.section(QLatin1Char(' '), 0, 0);
        const QString name = step.section(QLatin1Char(' '), 1, 1);
        const QString text = step.section(QLatin1Char(' '), 2);
        QWidget *w = find(name);
        const bool ready = w && (verb == QLatin1String("disabled") || verb == QLatin1String("title") ||
                                 w->isEnabled());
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
            QTest::keyClicks(w, text);
        } else if (verb == QLatin1String("click")) {
            // A radio button or a check box answers on its mark and text, at its left; a wide
            // one's middle may lie past them.
            const bool marca = qobject_cast<QRadioButton *>(w) || qobject_cast<QCheckBox *>(w);
            const QPoint punto = marca ? QPoint(qMin(8, w->width() / 2), w->height() / 2)
                                       : w->rect().center();
            QTest::mouseClick(w, Qt::LeftButton, {}, punto);
        } else if (verb != QLatin1String("enabled")) {
            return fail(QStringLiteral("no such step"));
        }
        write(QStringLiteral("ok ") + step);
        ++next_;
        clock_.restart();
        if (next_ == steps_.size())
            write(QStringLiteral("done"));
    }

    QStringList steps_;
    qsizetype next_ = 0;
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
