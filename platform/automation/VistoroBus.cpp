/*
 * Supplies what both programs need at start-up: four integers taken from the settings store afresh
 * at each call, and the session bus's service file that names the viewer's program.
 * writeServiceFile asks serviceFilePath for its place, so both follow XDG_DATA_HOME as it stands
 * at that moment.
 */
#include "platform/automation/VistoroBus.h"

#include "platform/registry/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace automation
{

Handshake handshake()
{
    const QString text = registry::getSetting(QString::fromLatin1(kHandshakeSection),
                                              QString::fromLatin1(kHandshakeValue));
    const QStringList parts = text.split(QLatin1Char(','));
    // split keeps empty fields: "1,2,3" fails here, while "1,,3,4" has four parts and falls back
    // at toInt.
    if (parts.size() != 4) {
        return kDefaultHandshake;
    }
    Handshake h{};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        h[i] = parts[i].trimmed().toInt(&ok);
        // One bad field drops those already read, so stored and default values never mix.
        if (!ok) {
            return kDefaultHandshake;
        }
    }
    return h;
}

QString serviceFilePath()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty()) {
        data = QDir::homePath() + QStringLiteral("/.local/share");
    }
    return data + QStringLiteral("/dbus-1/services/") + QString::fromLatin1(kService) +
           QStringLiteral(".service");
}

bool writeServiceFile(const QString &program)
{
    const QString path = serviceFilePath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QString text =
        QStringLiteral("[D-BUS Service]\nName=%1\nExec=\"%2\" /Embedding\n")
            .arg(QString::fromLatin1(kService), QFileInfo(program).absoluteFilePath());
    // QSaveFile remembers a failed write and then refuses to commit, so the result of commit
    // covers this call too.
    f.write(text.toUtf8());
    return f.commit();
}

} // namespace automation
