#include "tests/support/TestSupport.h"

#include "platform/ui/Forms.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Interaction.h"
#include "platform/ui/QtLanguage.h"
#include "tests/support/ScriptedInteraction.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <iterator>
#include <optional>
#include <vector>

namespace velmora::test
{

namespace
{

const char *const kLocaleVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

// The desktop's locale variables as the process found them.
const QList<std::optional<QByteArray>> &originalLocale()
{
    static const QList<std::optional<QByteArray>> original = [] {
        QList<std::optional<QByteArray>> values;
        for (const char *name : kLocaleVariables)
            values << (qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                       : std::nullopt);
        return values;
    }();
    return original;
}

void restoreLocale()
{
    for (int i = 0; i < int(std::size(kLocaleVariables)); ++i) {
        if (originalLocale()[i])
            qputenv(kLocaleVariables[i], *originalLocale()[i]);
        else
            qunsetenv(kLocaleVariables[i]);
    }
}

} // namespace

void setDesktopLocale(const QString &locale)
{
    originalLocale();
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
    ui::Forms::reset();
    restoreLocale();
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
