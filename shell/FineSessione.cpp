#include "shell/FineSessione.h"

#include "access/Generiche.h"
#include "common/Errori.h"
#include "database/MainDb.h"
#include "platform/ui/Forms.h"
#include "shell/MdiMain.h"
#include "shell/Registro.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#ifndef QT_NO_SESSIONMANAGER
#include <QSessionManager>
#endif

#include <cerrno>
#include <csignal>
#include <exception>

#include <sys/socket.h>
#include <unistd.h>

namespace shell
{

namespace
{

// The pipe from the signal handler to the event loop: the handler only writes one byte to it, the
// loop reads it and does the work.
int gPipe[2] = {-1, -1};

void suSegnale(int)
{
    const int salvato = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t scritti = ::write(gPipe[0], &byte, 1);
    errno = salvato;
}

bool inTransazione()
{
    try {
        return MainDb::SpazioLavoro.TransactionLevel() > 0;
    } catch (const std::exception &) {
        return false;
    }
}

// Closes the program at its next resting point: once the start-up has ended and no transaction is
// open, so the work under way commits or rolls back as a whole first.
void chiudiQuandoPossibile()
{
    MdiMain *principale = ui::Forms::loadedInstance<MdiMain>();
    if ((principale && !principale->isLoaded()) || inTransazione()) {
        QTimer::singleShot(100, qApp, &chiudiQuandoPossibile);
        return;
    }
    // The main window's unload ends the process; a window that keeps itself open (an image
    // with changes the user chose to keep) keeps the program as the exit command would.
    if (principale)
        ui::Forms::unload(principale, ui::vbAppWindows);
    else
        MainDb::TerminaProgramma();
}

// The event loop has ended: the program closes now.
void chiudiSubito()
{
    if (MdiMain *principale = ui::Forms::loadedInstance<MdiMain>())
        if (principale->isLoaded() && ui::Forms::unload(principale, ui::vbAppWindows))
            return;
    try {
        Generiche::GestisciMru(QStringLiteral("M"), 0);
    } catch (const std::exception &e) {
        Errori::Registra(lcShell(), e, QStringLiteral("saving the recent documents"));
    }
    MainDb::TerminaProgramma();
}

} // namespace

void SeguiFineSessione()
{
    if (gPipe[0] >= 0 || !qApp)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gPipe) != 0) {
        gPipe[0] = gPipe[1] = -1;
        return;
    }
    auto *notifica = new QSocketNotifier(gPipe[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifica, &QSocketNotifier::activated, qApp, [] {
        char byte[16];
        while (::read(gPipe[1], byte, sizeof byte) > 0) {
        }
        chiudiQuandoPossibile();
    });

    struct sigaction azione = {};
    azione.sa_handler = suSegnale;
    sigemptyset(&azione.sa_mask);
    azione.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &azione, nullptr);

    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, &chiudiSubito);
#ifndef QT_NO_SESSIONMANAGER
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, qApp, [](QSessionManager &) {
        try {
            Generiche::GestisciMru(QStringLiteral("M"), 0);
        } catch (const std::exception &e) {
            Errori::Registra(lcShell(), e, QStringLiteral("saving the recent documents"));
        }
    });
#endif
}

} // namespace shell
