/*
 * Makes sample files, calls the viewer over D-Bus and starts and ends a viewer inside the test
 * process. Caller and viewer may share one thread, so the calls and waits here keep processing
 * events instead of blocking. createDoc and docCall both go through pumpedCall, and the object
 * path createDoc returns is the one docCall takes. The fixture stores the language before it
 * builds the program and takes the program down before its bus.
 */
#include "viewer/tests/ViewerSupport.h"

#include "platform/image/ImageBitmap.h"
#include "platform/image/ImageControl.h"
#include "platform/registry/Registry.h"

#include <QCoreApplication>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDeadlineTimer>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace vistoro::test
{

void makePdf(const QString &path, const QStringList &pages)
{
    QPrinter printer(QPrinter::HighResolution);
    // Format, file name and page size must be set before the painter is made, since the painter
    // starts the print job.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&printer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(11);
    p.setFont(font);
    const QRect area = p.viewport().adjusted(100, 100, -100, -100);
    for (int i = 0; i < pages.size(); ++i) {
        // The painter has already opened the first page, so a new one is asked for only between
        // texts: three texts need two calls.
        if (i > 0) {
            printer.newPage();
        }
        p.drawText(area, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, pages[i]);
    }
    p.end();
}

void makeText1252(const QString &path, const QString &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QString crlf = text;
    // Expects plain \n line ends; a text that already had \r\n would come out with \r\r\n.
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    f.write(crlf.toLatin1());
}

void makeTiff(const QString &path, int pages)
{
    for (int i = 0; i < pages; ++i) {
        QImage img(200, 120, QImage::Format_RGB32);
        img.fill(QColor::fromHsv(i * 100, 160, 230));
        // The painter is a temporary that ends with this statement, so the image is no longer
        // being painted on when the bitmap is made from it.
        QPainter(&img).drawText(img.rect(), Qt::AlignCenter, QString::number(i + 1));
        image::ImageControl ctl;
        ctl.SetBitmap(image::makeBitmap(img, 24));
        // The last argument is false for the first page and true for the later ones, which are
        // added to the file the first one made.
        ASSERT_EQ(ctl.Save(path, 3, 24, 0, i > 0), 0);
    }
}

QDBusMessage pumpedCall(QDBusConnection bus, const QString &path, const QString &interface,
                        const QString &member, const QVariantList &args)
{
    QDBusMessage msg = QDBusMessage::createMethodCall(QString::fromLatin1(automation::kService),
                                                      path, interface, member);
    msg.setArguments(args);
    QDBusPendingCall call = bus.asyncCall(msg, automation::kCallTimeoutMs);
    QDBusPendingCallWatcher watcher(call);
    // The reply arrives through the events processed here. A viewer in this thread could not even
    // receive the call if the test blocked. The call's own timeout ends the loop with an error
    // reply, which the caller has to check for.
    while (!watcher.isFinished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return call.reply();
}

QDBusMessage docCall(QDBusConnection bus, const QString &path, const QString &member,
                     const QVariantList &args)
{
    return pumpedCall(bus, path, QString::fromLatin1(automation::kDocumentInterface), member, args);
}

QString createDoc(QDBusConnection bus)
{
    const QDBusMessage r = pumpedCall(bus, QString::fromLatin1(automation::kFactoryPath),
                                      QString::fromLatin1(automation::kFactoryInterface),
                                      QStringLiteral("CreateDocument"));
    EXPECT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
    // A reply without arguments gives an empty path, after the check above has reported the
    // failure.
    return r.arguments().isEmpty() ? QString()
                                   : qdbus_cast<QDBusObjectPath>(r.arguments().first()).path();
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    // The condition is asked before the deadline, so one that already holds answers true even with
    // a wait of 0. A condition that is never true just lets the program run for the given time.
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QVariantList handshakeArgs()
{
    const automation::Handshake h = automation::handshake();
    return {h[0], h[1], h[2], h[3]};
}

// ---- the viewer in this process -----------------------------------------------------------------

ViewerFixture::ViewerFixture(int lingua) : bus_(std::make_unique<PrivateBus>())
{
    registry::saveSetting(QStringLiteral("Opzioni"), QStringLiteral("Lingua"),
                          QString::number(lingua));
    app_ = std::make_unique<CVistoroApp>();
    EXPECT_TRUE(bus_->ok());
    // Without a switch InitInstance answers false after registering, so "/Embedding" is passed to
    // have the viewer serve on the bus.
    EXPECT_TRUE(app_->InitInstance({QStringLiteral("/Embedding")},
                                   bus_->connect(QStringLiteral("viewer"))));
}

ViewerFixture::~ViewerFixture()
{
    // The program goes first, while its bus connection still works. Then the deletions it left
    // pending are carried out, and the bus is stopped last.
    app_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    bus_.reset();
}

} // namespace vistoro::test
