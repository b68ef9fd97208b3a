/*
 * Wraps Qt's event delivery so that an exception is caught at the event where it arose and handed
 * to one handler shared by the whole process. notify() consults that handler before delivery and
 * again after a catch, so a change made during the event already counts. Since notify() can be
 * entered again from inside itself, its state is kept in locals.
 */
#include "platform/ui/Application.h"

#include "platform/ui/Accessibility.h"

#include <QEvent>
#include <QMetaObject>

#include <utility>

namespace ui
{
namespace
{

Application::ErrorHandler &handler()
{
    // Created on first use, so a handler can be set before the application object exists.
    static Application::ErrorHandler h;
    return h;
}

} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    installAccessibility();
}

Application::~Application() = default;

void Application::setErrorHandler(ErrorHandler h)
{
    handler() = std::move(h);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    if (!handler())
        return QApplication::notify(receiver, event);
    // Read before the event is delivered: a handler may delete its object before it throws.
    const char *className = receiver ? receiver->metaObject()->className() : "";
    const int type = event ? int(event->type()) : 0;
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        UncaughtError e{std::current_exception(), QString::fromLatin1(className) +
                                                      QStringLiteral(", event ") +
                                                      QString::number(type)};
        try {
            // A copy: the handler may replace itself while it runs.
            const ErrorHandler h = handler();
            if (h)
                h(e);
        } catch (...) {
            qCritical("an error in the handler of an error that left an event handler (%s) was "
                      "dropped",
                      qPrintable(e.where));
        }
    }
    // Reached only after an exception; the event is reported as not handled.
    return false;
}

} // namespace ui
