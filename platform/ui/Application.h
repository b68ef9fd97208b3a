// The program's application object. Every event of the program is delivered through notify(): an
// exception that would leave an event handler (a slot run by a click or a key, a timer, a queued
// call, a window's own handler) ends there instead of ending the program, goes to the error handler
// the program installed, and the event loop goes on. With no handler installed an exception passes
// on as it does through QApplication. It installs the program's accessible interfaces
// (platform/ui/Accessibility.h).
//
//   ui::Application app(argc, argv);
//   ui::Application::setErrorHandler([](const ui::UncaughtError &e) { ... });
#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

namespace ui
{

// An exception that left an event handler, and where: the class of the object the event was for
// and the event's type ("QTimer, event 1"), as far as known.
struct UncaughtError {
    std::exception_ptr exception;
    QString where;
};

class Application : public QApplication
{
public:
    Application(int &argc, char **argv);
    ~Application() override;

    // What deals with an exception that left an event handler; empty: none. Called inside notify()
    // as the exception is caught, so it may show a window (whose events pass through notify()
    // again: an exception among them comes to the handler again, from inside the first call). An
    // exception the handler throws itself is written to the log and dropped.
    using ErrorHandler = std::function<void(const UncaughtError &)>;
    static void setErrorHandler(ErrorHandler handler);

    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace ui
