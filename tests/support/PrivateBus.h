// A bus daemon of the test's own, so tests that own the viewer's bus name or start its program
// never meet another test program's.
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace velmora::test
{

// Started with the object and ended with it; programs the test started on it are ended too (by
// their process ids).
class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();
    bool ok() const { return !address_.isEmpty(); }
    QString address() const { return address_; }
    // A new connection of its own (a caller with its own unique name).
    QDBusConnection connect(const QString &name);
    void disconnect(const QString &name);
    // Remembers a process to end at the end.
    void own(qint64 pid) { pids_.append(pid); }
    // Remembers the process that owns `service` on the bus, when one does and it is not this one.
    void ownOwnerOf(const QString &service, QDBusConnection bus);

private:
    QProcess daemon_;
    QString address_;
    QStringList names_;
    QList<qint64> pids_;
};

} // namespace velmora::test
