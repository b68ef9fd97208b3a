// The viewer's side of the bus: the factory that makes documents for callers, and one exported
// object per document that hands the calls to the viewer's document (DocumentTarget).
//
// A document belongs to the bus connection that created it. Every call says whether it came from
// that connection (DocumentTarget::fromCreator); the document treats any other caller as
// unauthorised. The server keeps, per connection, the result of its latest Position put, which its
// later documents start with. When a connection leaves the bus its documents are released, as by
// their last reference.
//
// While a document is marking hits (DocumentTarget::isBusy), every call that would change it waits
// until the marking has ended, then runs and answers.
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

class QDBusServiceWatcher;

namespace automation
{

class DocumentTarget
{
public:
    virtual ~DocumentTarget() = default;

    // The QObject whose destruction ends the export.
    virtual QObject *targetObject() = 0;
    // While busy (marking hits), `whenIdle` keeps the call to run once the marking has ended.
    virtual bool isBusy() const = 0;
    virtual void whenIdle(std::function<void()> call) = 0;

    virtual QString getFileName() = 0;
    // Opens the file `name`; the window is titled `title` (the name itself when empty): a caller
    // that shows a temporary copy gives the name of the document it stands for.
    virtual void putFileName(const QString &name, const QString &title) = 0;
    // left, top, right, bottom
    virtual std::array<qint32, 4> getPosition() = 0;
    // The handshake; answers the document's flag afterwards.
    virtual bool putPosition(qint32 x, qint32 y, qint32 x1, qint32 y1) = 0;
    virtual void showWindow() = 0;
    virtual void clearAnnotations() = 0;
    virtual void applyAnnotations() = 0;
    virtual void moveWindow(qint32 x, qint32 y, qint32 cx, qint32 cy, bool repaint) = 0;
    virtual qint32 addAnnotation(qint32 word) = 0;
    // The creator has left the bus.
    virtual void release() = 0;

    // True while the running call comes from the connection that created the document.
    bool fromCreator() const { return fromCreator_; }

private:
    friend class DocumentObject;
    bool fromCreator_ = true;
};

class DocumentServer : public QObject
{
    Q_OBJECT

public:
    // Makes the viewer's document for a caller; `authorised` is the caller's latest handshake.
    using Factory = std::function<DocumentTarget *(bool authorised)>;

    explicit DocumentServer(Factory factory, QDBusConnection bus = QDBusConnection::sessionBus(),
                            QObject *parent = nullptr);
    ~DocumentServer() override;

    // Exports the factory and takes the bus name. False when the name is owned by another program.
    bool start();
    QDBusConnection connection() const { return bus_; }
    int documentCount() const { return int(objects_.size()); }

Q_SIGNALS:
    // The connection to the bus is gone: no caller can reach the documents any more.
    void busLost();

public:
    // The factory method: a new document of the caller, and its path.
    QDBusObjectPath createDocument(const QString &caller);

    // The latest handshake of a connection.
    bool callerFlag(const QString &caller) const { return flags_.value(caller); }
    void setCallerFlag(const QString &caller, bool flag) { flags_[caller] = flag; }

private Q_SLOTS:
    void disconnected() { Q_EMIT busLost(); }

private:
    friend class DocumentObject;
    void callerLeft(const QString &caller);

    Factory factory_;
    QDBusConnection bus_;
    QDBusServiceWatcher *watcher_ = nullptr;
    QHash<QString, bool> flags_;
    QHash<QString, class DocumentObject *> objects_; // by path
    quint64 next_ = 1;
};

// The exported document. Members are the D-Bus methods, by their names.
class DocumentObject : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "Vistoro.Document")

public:
    DocumentObject(DocumentServer *server, DocumentTarget *target, const QString &creator,
                   const QString &path);
    ~DocumentObject() override;
    QString creator() const { return creator_; }
    QString path() const { return path_; }
    DocumentTarget *target() const { return targetObject_ ? target_ : nullptr; }

public Q_SLOTS:
    QString FileName();
    void FileName(const QString &name);
    // The file and the window's title apart.
    void FileName(const QString &name, const QString &title);
    // Position read: answers x, y, x1, y1 (four 32-bit integers).
    void Position(const QDBusMessage &call);
    void Position(int x, int y, int x1, int y1);
    void ShowWindow();
    void ClearAnnotations();
    void ApplyAnnotations();
    void MoveWindow(int x, int y, int cx, int cy, bool repaint);
    int AddAnnotation(int word);

private:
    // Runs `call` on the document for the caller and answers its result. With `waits`, while the
    // document marks hits, the answer is delayed and the call runs when the marking has ended.
    QVariantList run(bool waits, const std::function<QVariantList(DocumentTarget &)> &call);
    QVariantList invoke(bool fromCreator,
                        const std::function<QVariantList(DocumentTarget &)> &call);

    DocumentServer *server_;
    QPointer<QObject> targetObject_;
    DocumentTarget *target_;
    QString creator_;
    QString path_;
};

} // namespace automation
