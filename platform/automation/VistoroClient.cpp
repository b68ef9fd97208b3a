/*
 * Reaches the viewer over D-Bus with blocking calls. createDocument first has ensureViewer find or
 * start the program, then asks the factory object for a document and wraps the returned object
 * path in a VistoroDocument on the same connection. Each member of that class goes through call(),
 * which sets error_ afresh; the members then read error_ to decide their own result. viewerBus and
 * setViewerBus share one replaceable connection, which callers pass on themselves, since the
 * functions here default to the session bus.
 */
#include "platform/automation/VistoroClient.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <optional>

namespace automation
{

namespace
{
// Empty means the session bus. As a function's static it is built at first use, whatever the order
// in which other statics are set up.
std::optional<QDBusConnection> &busInUse()
{
    static std::optional<QDBusConnection> bus;
    return bus;
}
} // namespace

QDBusConnection viewerBus()
{
    return busInUse() ? *busInUse() : QDBusConnection::sessionBus();
}

void setViewerBus(const QDBusConnection &bus)
{
    if (bus.isConnected()) {
        busInUse() = bus;
    } else {
        busInUse().reset();
    }
}

VistoroDocument::VistoroDocument(const QString &path, QDBusConnection bus) : path_(path), bus_(bus)
{
}

// Blocks the calling thread until the reply or the time limit. A timeout also comes back as an
// error message, so callers need only look at error_.
QDBusMessage VistoroDocument::call(const QString &member, const QVariantList &args)
{
    QDBusMessage msg = QDBusMessage::createMethodCall(
        QString::fromLatin1(kService), path_, QString::fromLatin1(kDocumentInterface), member);
    msg.setArguments(args);
    QDBusMessage reply = bus_.call(msg, QDBus::Block, kCallTimeoutMs);
    error_ = reply.type() == QDBusMessage::ErrorMessage ? reply.errorMessage() : QString();
    // An empty error_ stands for success, so an error without text must still leave something
    // here: its name.
    if (reply.type() == QDBusMessage::ErrorMessage && error_.isEmpty()) {
        error_ = reply.errorName();
    }
    return reply;
}

bool VistoroDocument::getPosition(Handshake &position)
{
    const QDBusMessage r = call(QStringLiteral("Position"));
    // The caller's array is written only after the count is checked, so a failed read leaves it as
    // it was.
    if (!error_.isEmpty() || r.arguments().size() != 4) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        position[i] = r.arguments()[i].toInt();
    }
    return true;
}

// The values travel as four separate arguments, not as one array; having arguments is what makes
// this call a write.
bool VistoroDocument::putPosition(const Handshake &p)
{
    call(QStringLiteral("Position"), {p[0], p[1], p[2], p[3]});
    return error_.isEmpty();
}

bool VistoroDocument::setFileName(const QString &name)
{
    call(QStringLiteral("FileName"), {name});
    return error_.isEmpty();
}

bool VistoroDocument::setFileName(const QString &name, const QString &title)
{
    call(QStringLiteral("FileName"), {name, title});
    return error_.isEmpty();
}

bool VistoroDocument::getFileName(QString &name)
{
    const QDBusMessage r = call(QStringLiteral("FileName"));
    if (!error_.isEmpty() || r.arguments().isEmpty()) {
        return false;
    }
    name = r.arguments().constFirst().toString();
    return true;
}

bool VistoroDocument::showWindow()
{
    call(QStringLiteral("ShowWindow"));
    return error_.isEmpty();
}

bool VistoroDocument::clearAnnotations()
{
    call(QStringLiteral("ClearAnnotations"));
    return error_.isEmpty();
}

bool VistoroDocument::applyAnnotations()
{
    call(QStringLiteral("ApplyAnnotations"));
    return error_.isEmpty();
}

bool VistoroDocument::moveWindow(qint32 x, qint32 y, qint32 cx, qint32 cy, bool repaint)
{
    call(QStringLiteral("MoveWindow"), {x, y, cx, cy, repaint});
    return error_.isEmpty();
}

qint32 VistoroDocument::addAnnotation(qint32 word)
{
    const QDBusMessage r = call(QStringLiteral("AddAnnotation"), {word});
    // A list size is not negative, so -1 cannot be mistaken for a count.
    if (!error_.isEmpty() || r.arguments().isEmpty()) {
        return -1;
    }
    return r.arguments().constFirst().toInt();
}

// The values read are thrown away; only the success of the read counts. When it fails, && stops
// there and nothing is written.
bool VistoroDocument::handshake()
{
    Handshake p{};
    return getPosition(p) && putPosition(automation::handshake());
}

bool viewerRunning(QDBusConnection bus)
{
    // interface() can be null, so it is tested before use. A failed query yields a default value,
    // false, and counts as not running.
    return bus.isConnected() && bus.interface() &&
           bus.interface()->isServiceRegistered(QString::fromLatin1(kService)).value();
}

bool ensureViewer(const QString &programFolder, QString *error, QDBusConnection bus)
{
    // Gives every failure one exit: stores the reason when the caller wants it and returns false.
    auto fail = [error](const QString &why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    if (!bus.isConnected()) {
        return fail(QStringLiteral("No session bus."));
    }
    if (viewerRunning(bus)) {
        return true;
    }
    const QString program = programFolder + QStringLiteral("/Vistoro");
    if (!QFileInfo(program).isExecutable()) {
        return fail(QStringLiteral("The viewer program is missing: %1").arg(program));
    }
    if (!QProcess::startDetached(program, {QStringLiteral("/Embedding")}, programFolder)) {
        return fail(QStringLiteral("The viewer program cannot be started: %1").arg(program));
    }
    // The detached start says nothing about readiness, so the bus name is polled every 25 ms, at
    // most about 600 times in 15000 ms. The thread sleeps meanwhile and handles no events.
    const QDeadlineTimer deadline(kCallTimeoutMs);
    while (!deadline.hasExpired()) {
        if (viewerRunning(bus)) {
            return true;
        }
        QThread::msleep(25);
    }
    return fail(QStringLiteral("The viewer program did not answer."));
}

std::unique_ptr<VistoroDocument> createDocument(const QString &programFolder, QString *error,
                                                QDBusConnection bus)
{
    // Starting and creating have separate time limits, so the whole call can block for about 30 s.
    if (!ensureViewer(programFolder, error, bus)) {
        return nullptr;
    }
    QDBusMessage msg = QDBusMessage::createMethodCall(
        QString::fromLatin1(kService), QString::fromLatin1(kFactoryPath),
        QString::fromLatin1(kFactoryInterface), QStringLiteral("CreateDocument"));
    const QDBusMessage reply = bus.call(msg, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        if (error) {
            *error = reply.errorMessage();
        }
        return nullptr;
    }
    // The cast gives an empty path when the argument is no object path; that and the root "/" both
    // count as no document.
    const QString path = qdbus_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
    if (path.isEmpty() || path == QStringLiteral("/")) {
        if (error) {
            *error = QStringLiteral("The viewer made no document.");
        }
        return nullptr;
    }
    return std::make_unique<VistoroDocument>(path, bus);
}

} // namespace automation
