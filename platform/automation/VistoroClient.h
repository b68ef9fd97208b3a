// The main program's client of the viewer: starting it when no program owns its bus name, creating
// documents, the start-up handshake and the members of a document. Every call gives up after
// kCallTimeoutMs (15 s).
#pragma once

#include "platform/automation/VistoroBus.h"

#include <QDBusConnection>
#include <QString>

#include <memory>

namespace automation
{

// One document of the viewer, as its creator sees it. The document lives while this connection
// stays on the bus; dropping the handle does not close it.
class VistoroDocument
{
public:
    explicit VistoroDocument(const QString &path,
                             QDBusConnection bus = QDBusConnection::sessionBus());

    QString path() const { return path_; }
    // The text of the last failed call; empty after a call that succeeded.
    QString lastError() const { return error_; }

    // Each returns false (AddAnnotation -1) when the call failed or timed out.
    bool getPosition(Handshake &position);
    bool putPosition(const Handshake &position);
    bool setFileName(const QString &name);
    // The file, and the title its window shows in place of the file's name.
    bool setFileName(const QString &name, const QString &title);
    bool getFileName(QString &name);
    bool showWindow();
    bool clearAnnotations();
    bool applyAnnotations();
    bool moveWindow(qint32 x, qint32 y, qint32 cx, qint32 cy, bool repaint);
    // The number of entries of the document's list, or -1 when refused or failed.
    qint32 addAnnotation(qint32 word);

    // The start-up handshake: reads Position, writes the four shared values into it and puts it
    // back.
    bool handshake();

private:
    QDBusMessage call(const QString &member, const QVariantList &args = {});

    QString path_;
    QDBusConnection bus_;
    QString error_;
};

// The bus the main program reaches the viewer on: the user's session bus. A test puts a private bus
// of its own in its place; an unconnected connection (QDBusConnection(QString())) puts the session
// bus back.
QDBusConnection viewerBus();
void setViewerBus(const QDBusConnection &bus);

// True when a program owns the viewer's bus name.
bool viewerRunning(QDBusConnection bus = QDBusConnection::sessionBus());

// Makes sure the viewer runs: when no program owns the bus name, starts `programFolder`/Vistoro
// with /Embedding (an argument list, no shell; it inherits this program's environment) and waits
// up to kCallTimeoutMs for the name. False, with the reason in `error`, when it does not come.
bool ensureViewer(const QString &programFolder, QString *error = nullptr,
                  QDBusConnection bus = QDBusConnection::sessionBus());

// Creates a document in the viewer (starting it when needed); nullptr when it cannot be reached.
std::unique_ptr<VistoroDocument>
createDocument(const QString &programFolder, QString *error = nullptr,
               QDBusConnection bus = QDBusConnection::sessionBus());

} // namespace automation
