/*
 * Drives one document of the viewer over the session bus with blocking calls. create finds the
 * viewer, asks its factory for a document and keeps the object path that every later call goes to.
 * Methods of the document pass through call, while its properties go through the standard D-Bus
 * Properties interface. A failed request gives false or -1 and leaves its reason in error_, which
 * a later success does not clear.
 */
#include "platform/automation/DocumentClient.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace velmora::automation
{

namespace
{

// QDBus::Block stops the calling thread without running its event loop, for up to 15 s. A timeout
// comes back as an error message, so callers test the reply's type.
QDBusMessage send(const QDBusMessage &message)
{
    return QDBusConnection::sessionBus().call(message, QDBus::Block, kCallTimeoutMs);
}

} // namespace

std::unique_ptr<DocumentClient> DocumentClient::create(QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return std::unique_ptr<DocumentClient>();
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Tested first because an unconnected bus may have no interface() to ask on the next line.
    if (!bus.isConnected())
        return fail(QStringLiteral("no session bus"));
    if (!bus.interface()->isServiceRegistered(kViewerService))
        return fail(QStringLiteral("the viewer is not running"));
    const QDBusMessage reply = send(QDBusMessage::createMethodCall(
        kViewerService, kFactoryPath, kDocumentInterface, kFactoryMethod));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return fail(reply.errorMessage());
    // An argument of another type converts to an empty path, so the check below catches it too.
    const QString path = reply.arguments().constFirst().value<QDBusObjectPath>().path();
    if (path.isEmpty())
        return fail(QStringLiteral("no object path"));
    // The constructor is private, out of reach of std::make_unique.
    return std::unique_ptr<DocumentClient>(new DocumentClient(path));
}

bool DocumentClient::call(const QString &method, const QVariantList &arguments, QVariant *result)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(kViewerService, path_, kDocumentInterface, method);
    message.setArguments(arguments);
    const QDBusMessage reply = send(message);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        error_ = reply.errorMessage();
        return false;
    }
    // value(0) gives an invalid QVariant when the reply has no arguments, so a method without a
    // result still succeeds.
    if (result)
        *result = reply.arguments().value(0);
    return true;
}

bool DocumentClient::setProperty(const QString &name, const QVariant &value)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        kViewerService, path_, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Set"));
    // Set expects the value as a D-Bus variant. Without the QDBusVariant wrapper a string would
    // travel as plain "s" and not match the signature.
    message.setArguments({kDocumentInterface, name, QVariant::fromValue(QDBusVariant(value))});
    const QDBusMessage reply = send(message);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        error_ = reply.errorMessage();
        return false;
    }
    return true;
}

bool DocumentClient::position(ViewerPosition &position)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        kViewerService, path_, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    message.setArguments({kDocumentInterface, QStringLiteral("Position")});
    const QDBusMessage reply = send(message);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        error_ = reply.errorMessage();
        return false;
    }
    const QVariant inner = reply.arguments().constFirst().value<QDBusVariant>().variant();
    // The structure arrives still packed in a QDBusArgument. The const matters: it selects the
    // reading overloads of beginStructure and endStructure.
    const QDBusArgument arg = inner.value<QDBusArgument>();
    // Checked before anything is extracted, so the caller's position stays untouched on failure.
    if (arg.currentSignature() != QLatin1String("(iiii)")) {
        error_ = QStringLiteral("Position is not (iiii)");
        return false;
    }
    arg.beginStructure();
    arg >> position.x >> position.y >> position.x1 >> position.y1;
    arg.endStructure();
    return true;
}

bool DocumentClient::setPosition(const ViewerPosition &position)
{
    // Packs the numbers as one (iiii) structure, in the order that position reads them.
    QDBusArgument arg;
    arg.beginStructure();
    arg << position.x << position.y << position.x1 << position.y1;
    arg.endStructure();
    return setProperty(QStringLiteral("Position"), QVariant::fromValue(arg));
}

bool DocumentClient::setFileName(const QString &fileName)
{
    return setProperty(QStringLiteral("FileName"), fileName);
}

bool DocumentClient::showWindow()
{
    return call(QStringLiteral("ShowWindow"), {});
}

bool DocumentClient::clearAnnotations()
{
    return call(QStringLiteral("ClearAnnotations"), {});
}

bool DocumentClient::applyAnnotations()
{
    return call(QStringLiteral("ApplyAnnotations"), {});
}

qint32 DocumentClient::addAnnotation(qint32 word)
{
    QVariant result;
    if (!call(QStringLiteral("AddAnnotation"), {word}, &result))
        return -1;
    return result.toInt();
}

} // namespace velmora::automation
