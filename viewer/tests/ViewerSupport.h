// What the viewer's tests share: files made by the test (a PDF by QPrinter, a Windows-1252 text, a
// multi-page TIFF), a private bus of the test's own, calls on it that let the program run while
// they wait, and the viewer program set up in this process.
#pragma once

#include "platform/automation/VistoroBus.h"
#include "tests/support/PrivateBus.h"
#include "viewer/CVistoroApp.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace vistoro::test
{

// A PDF with one page per text (each page's text drawn from the top left, wrapped).
void makePdf(const QString &path, const QStringList &pages);
// The text written as Windows-1252 bytes with CR LF line ends.
void makeText1252(const QString &path, const QString &text);
// A TIFF of `pages` pages.
void makeTiff(const QString &path, int pages);

using velmora::test::PrivateBus;

// Calls a member and lets the program run until the answer comes.
QDBusMessage pumpedCall(QDBusConnection bus, const QString &path, const QString &interface,
                        const QString &member, const QVariantList &args = {});
QDBusMessage docCall(QDBusConnection bus, const QString &path, const QString &member,
                     const QVariantList &args = {});
// A document made by the factory for that connection.
QString createDoc(QDBusConnection bus);

// Lets the program run until `done` answers true (false after `ms`).
bool waitFor(const std::function<bool()> &done, int ms = 5000);

// The handshake values as a call's arguments.
QVariantList handshakeArgs();

// The viewer program in this process, serving on a private bus, in the language stored for
// velmora32 (`lingua`, its offset: 0 Italian, 5000 English).
class ViewerFixture
{
public:
    explicit ViewerFixture(int lingua = 0);
    ~ViewerFixture();
    CVistoroApp &app() { return *app_; }
    PrivateBus &bus() { return *bus_; }
    QString file(const QString &name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    std::unique_ptr<PrivateBus> bus_;
    std::unique_ptr<CVistoroApp> app_;
};

} // namespace vistoro::test
