#include "tests/support/TestSupport.h"

#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Interaction.h"
#include "platform/ui/QtLanguage.h"
#include "tests/support/ScriptedInteraction.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <vector>

namespace velmora::test
{

void setDesktopLocale(const QString &locale)
{
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qputenv("LANG", locale.toUtf8());
}

void installTestSupport()
{
    ui::setInteraction(&script());
}

namespace
{
std::vector<std::function<void()>> &resetHooks()
{
    static std::vector<std::function<void()>> hooks;
    return hooks;
}
} // namespace

void addResetHook(std::function<void()> hook)
{
    resetHooks().push_back(std::move(hook));
}

void resetBetweenTests()
{
    // Answers the test queued and never used fail it; then everything starts afresh.
    script().verify();
    script().clear();
    ui::setInteraction(&script());
    // An exception that leaves an event handler ends the test program, unless the test itself
    // installs the program's last catch.
    ui::Application::setErrorHandler({});
    ui::Forms::reset();
    // Every test starts on an English desktop (whatever the developer's is) and Qt's English.
    setDesktopLocale(QStringLiteral("C.UTF-8"));
    ui::setQtLanguage(QStringLiteral("en"));
    for (const auto &hook : resetHooks())
        hook();
    if (ui::HelpWindow *help = ui::HelpWindow::current())
        delete help;
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString programDir()
{
    const QString fromEnv = qEnvironmentVariable("VELMORA_PROGRAM_DIR");
    return fromEnv.isEmpty() ? QCoreApplication::applicationDirPath() : fromEnv;
}

QList<velmora::system::Volume> fixedVolumes(const QString &root, const QStringList &labels)
{
    QList<velmora::system::Volume> volumes;
    for (const QString &label : labels) {
        const QString folder = root + QLatin1Char('/') + label;
        QDir().mkpath(folder);
        velmora::system::Volume vol;
        vol.mountPoint = vol.unit = QFileInfo(folder).canonicalFilePath();
        vol.label = label;
        vol.driveType = velmora::system::DriveFixed;
        volumes.append(vol);
    }
    velmora::system::Volume top;
    top.mountPoint = top.unit = QStringLiteral("/");
    top.label = QStringLiteral(" ");
    top.driveType = velmora::system::DriveFixed;
    volumes.append(top);
    return volumes;
}

} // namespace velmora::test
