/*
 * Runs a D-Bus daemon as a child process, opens named connections at the address it prints, and
 * gathers names and process ids for the destructor to clean up before it stops the daemon.
 */
#include "tests/support/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>

#include <csignal>

namespace velmora::test
{

PrivateBus::PrivateBus()
{
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
    // The limits only end a run where the daemon never comes up.
    if (!daemon_.waitForStarted(60000)) {
        return;
    }
    // A wake-up may bring only part of a line, so this waits for a whole one; on a timeout or the
    // daemon's exit the address stays empty.
    while (daemon_.waitForReadyRead(60000)) {
        if (daemon_.canReadLine()) {
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
            break;
        }
    }
}

PrivateBus::~PrivateBus()
{
    // Qt keeps connections by name for the whole process, so they would outlive this object.
    for (const QString &n : std::as_const(names_)) {
        QDBusConnection::disconnectFromBus(n);
    }
    for (qint64 pid : std::as_const(pids_)) {
        ::kill(pid_t(pid), SIGKILL);
    }
    daemon_.terminate();
    daemon_.waitForFinished(3000);
}

QDBusConnection PrivateBus::connect(const QString &name)
{
    names_.append(name);
    return QDBusConnection::connectToBus(address_, name);
}

void PrivateBus::disconnect(const QString &name)
{
    names_.removeAll(name);
    QDBusConnection::disconnectFromBus(name);
}

void PrivateBus::ownOwnerOf(const QString &service, QDBusConnection bus)
{
    if (!bus.isConnected() || !bus.interface()) {
        return;
    }
    const auto pid = bus.interface()->servicePid(service);
    // A service of this test program itself is left alone.
    if (pid.isValid() && qint64(pid.value()) != QCoreApplication::applicationPid()) {
        own(pid.value());
    }
}

} // namespace velmora::test
