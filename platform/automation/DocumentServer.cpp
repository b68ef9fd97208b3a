/*
 * Exports a factory on the bus and one object per document, and carries incoming calls to the
 * viewer's document behind each. A slot of DocumentObject wraps its work in a lambda for run,
 * which finds out who is calling and whether the call must wait; invoke then runs it with the
 * caller marked on the target. The target's QObject sets the lifetime: when it is destroyed, the
 * exported object leaves objects_ and the bus. Handshake results are kept per connection in
 * flags_, so they outlast a single document.
 */
#include "platform/automation/DocumentServer.h"

#include "platform/automation/VistoroBus.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>

namespace automation
{

namespace
{

// The factory object at /Vistoro.
class FactoryObject : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "Vistoro.Application")

public:
    explicit FactoryObject(DocumentServer *server) : QObject(server), server_(server) {}

public Q_SLOTS:
    QDBusObjectPath CreateDocument()
    {
        // message() is only meaningful during a D-Bus call. A local call gives an empty caller,
        // which createDocument takes as no connection to watch.
        return server_->createDocument(calledFromDBus() ? message().service() : QString());
    }

private:
    DocumentServer *server_;
};

} // namespace

// ---- DocumentServer -----------------------------------------------------------------------------

DocumentServer::DocumentServer(Factory factory, QDBusConnection bus, QObject *parent)
    : QObject(parent), factory_(std::move(factory)), bus_(bus)
{
    watcher_ = new QDBusServiceWatcher(this);
    watcher_->setConnection(bus_);
    watcher_->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, &DocumentServer::callerLeft);
}

DocumentServer::~DocumentServer()
{
    // A server whose bus never connected (or is gone) has nothing to take back.
    if (!bus_.isConnected()) {
        return;
    }
    // The document objects are children of the server and still exist here; QObject's destructor
    // deletes them after this body.
    for (DocumentObject *o : std::as_const(objects_)) {
        bus_.unregisterObject(o->path());
    }
    bus_.unregisterObject(QString::fromLatin1(kFactoryPath));
    bus_.unregisterService(QString::fromLatin1(kService));
}

bool DocumentServer::start()
{
    auto *factory = new FactoryObject(this);
    // The factory is exported before the name is taken, so a program that sees the name can call
    // the factory at once.
    if (!bus_.registerObject(QString::fromLatin1(kFactoryPath), factory,
                             QDBusConnection::ExportAllSlots)) {
        return false;
    }
    // The D-Bus library raises this signal locally when the connection drops. It comes from no
    // service, hence the empty name.
    bus_.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                 QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"), this,
                 SLOT(disconnected()));
    return bus_.registerService(QString::fromLatin1(kService));
}

QDBusObjectPath DocumentServer::createDocument(const QString &caller)
{
    // A caller without an entry gives false, so its first document starts unauthorised until a
    // Position put has stored a flag.
    DocumentTarget *target = factory_(flags_.value(caller));
    if (!target) {
        return {};
    }
    // The number only goes up, so a path kept from a closed document can't reach a newer one.
    const QString path = QString::fromLatin1(kDocumentPathPrefix) + QString::number(next_++);
    auto *object = new DocumentObject(this, target, caller, path);
    if (!bus_.registerObject(path, object, QDBusConnection::ExportAllSlots)) {
        delete object;
        return {};
    }
    objects_.insert(path, object);
    if (!caller.isEmpty()) {
        watcher_->addWatchedService(caller);
    }
    return QDBusObjectPath(path);
}

void DocumentServer::callerLeft(const QString &caller)
{
    watcher_->removeWatchedService(caller);
    flags_.remove(caller);
    // Works on a copy because release may destroy the target, which removes its entry from
    // objects_ during the loop. The pointers stay good, since the objects themselves go by
    // deleteLater.
    const QList<DocumentObject *> objects = objects_.values();
    for (DocumentObject *o : objects) {
        if (o->creator() == caller && o->target()) {
            o->target()->release();
        }
    }
}

// ---- DocumentObject -----------------------------------------------------------------------------

DocumentObject::DocumentObject(DocumentServer *server, DocumentTarget *target,
                               const QString &creator, const QString &path)
    : QObject(server), server_(server), targetObject_(target->targetObject()), target_(target),
      creator_(creator), path_(path)
{
    // The target may be destroyed from within a call running on this object, so deletion is left
    // to the event loop. With this as context, the lambda can't run after the object has gone.
    connect(targetObject_, &QObject::destroyed, this, [this] {
        server_->objects_.remove(path_);
        server_->bus_.unregisterObject(path_);
        deleteLater();
    });
}

DocumentObject::~DocumentObject() = default;

QVariantList DocumentObject::invoke(bool fromCreator,
                                    const std::function<QVariantList(DocumentTarget &)> &call)
{
    DocumentTarget *t = target();
    if (!t) {
        return {};
    }
    // Calls may nest (a notice or a marking lets other calls run): each restores the caller it
    // found.
    const bool outer = t->fromCreator_;
    t->fromCreator_ = fromCreator;
    QVariantList out = call(*t);
    // The call may have closed the document, and t would then dangle; target() is asked again
    // before the flag is put back.
    if (target()) {
        t->fromCreator_ = outer;
    }
    return out;
}

QVariantList DocumentObject::run(bool waits,
                                 const std::function<QVariantList(DocumentTarget &)> &call)
{
    DocumentTarget *t = target();
    if (!t) {
        return {};
    }
    // Worked out now, since message() no longer describes this call once the slot has returned.
    // Local calls count as the creator's.
    const bool fromCreator = !calledFromDBus() || message().service() == creator_;
    // A local call runs at once even while the target is busy: it has no message that could be
    // answered later.
    if (!(waits && t->isBusy() && calledFromDBus())) {
        return invoke(fromCreator, call);
    }
    // Keeps QtDBus from answering when the slot returns, so the empty list returned below never
    // reaches the caller. Message and connection are copied for the later reply.
    setDelayedReply(true);
    const QDBusMessage msg = message();
    QDBusConnection bus = connection();
    QPointer<DocumentObject> self(this);
    t->whenIdle([self, msg, bus, fromCreator, call]() mutable {
        // The document may close during the wait. The error reply spares the caller from waiting
        // until its timeout.
        if (!self || !self->target()) {
            bus.send(msg.createErrorReply(QDBusError::UnknownObject,
                                          QStringLiteral("The document was closed.")));
            return;
        }
        bus.send(msg.createReply(self->invoke(fromCreator, call)));
    });
    return {};
}

QString DocumentObject::FileName()
{
    // Reading changes nothing, so it is answered even during marking.
    const QVariantList r =
        run(false, [](DocumentTarget &t) { return QVariantList{t.getFileName()}; });
    return r.isEmpty() ? QString() : r[0].toString();
}

void DocumentObject::FileName(const QString &name)
{
    FileName(name, QString());
}

void DocumentObject::FileName(const QString &name, const QString &title)
{
    // Name and title are captured by value because the lambda may run after this slot has
    // returned.
    run(true, [name, title](DocumentTarget &t) {
        t.putFileName(name, title);
        return QVariantList();
    });
}

void DocumentObject::Position(const QDBusMessage &call)
{
    const QVariantList r = run(false, [](DocumentTarget &t) {
        const auto p = t.getPosition();
        return QVariantList{p[0], p[1], p[2], p[3]};
    });
    // Replies by hand because a slot's return value can't carry four separate results. The read
    // never waits, so run has sent no reply of its own.
    if (calledFromDBus()) {
        setDelayedReply(true);
        connection().send(call.createReply(r));
    }
}

void DocumentObject::Position(int x, int y, int x1, int y1)
{
    run(false, [this, x, y, x1, y1](DocumentTarget &t) {
        // Another connection's put does nothing. The creator's result is stored under its bus
        // name, where createDocument looks it up for the next document.
        if (t.fromCreator()) {
            server_->setCallerFlag(creator_, t.putPosition(x, y, x1, y1));
        }
        return QVariantList();
    });
}

void DocumentObject::ShowWindow()
{
    // The empty list makes a delayed reply without arguments, as fits a method with no result.
    run(true, [](DocumentTarget &t) {
        t.showWindow();
        return QVariantList();
    });
}

void DocumentObject::ClearAnnotations()
{
    run(true, [](DocumentTarget &t) {
        t.clearAnnotations();
        return QVariantList();
    });
}

void DocumentObject::ApplyAnnotations()
{
    run(true, [](DocumentTarget &t) {
        t.applyAnnotations();
        return QVariantList();
    });
}

void DocumentObject::MoveWindow(int x, int y, int cx, int cy, bool repaint)
{
    run(true, [=](DocumentTarget &t) {
        t.moveWindow(x, y, cx, cy, repaint);
        return QVariantList();
    });
}

int DocumentObject::AddAnnotation(int word)
{
    const QVariantList r =
        run(true, [word](DocumentTarget &t) { return QVariantList{t.addAnnotation(word)}; });
    // Empty when the document is gone, and also when the call was put off. In the second case the
    // -1 is not sent: the caller gets the real number in the delayed reply.
    return r.isEmpty() ? -1 : r[0].toInt();
}

} // namespace automation

#include "DocumentServer.moc"
