/*
 * Turns exceptions into a number and a text, then logs them and, where asked, shows them in a
 * message box. Descrivi does the conversion for the others, and the caller's source location is
 * passed along unchanged, so the log names the place that reported the error.
 * MostraNonIntercettate installs the handler for exceptions that leave an event handler; it logs
 * and shows them on the application's thread, one box at a time.
 */
#include "common/Errori.h"

#include "common/MainApi.h"
#include "platform/db/Error.h"
#include "platform/db/Log.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Application.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

Q_LOGGING_CATEGORY(lcCommon, "velmora.common", QtInfoMsg)

namespace Errori
{
namespace
{

// "folder/File.cpp:123 (function)": the source file below the repository's root, so the log
// reads the same wherever the program was built.
QString luogo(const std::source_location &dove)
{
    QString file = QString::fromUtf8(dove.file_name());
    // The last top folder in the path, so a checkout under a folder of the same name still
    // reads "shell/MdiMain.cpp".
    qsizetype inizio = -1;
    for (const char *radice :
         {"/platform/", "/common/", "/database/", "/access/", "/catalogue/", "/imaging/",
          "/printouts/", "/search/", "/protocol/", "/intake/", "/explorer/", "/mastering/",
          "/shell/", "/viewer/", "/tools/", "/app/"})
        inizio = std::max(inizio, file.lastIndexOf(QLatin1String(radice)));
    // Skips the slash before the folder, so "/src/shell/MdiMain.cpp" gives "shell/MdiMain.cpp"; a
    // path with none of the folders stays whole.
    if (inizio >= 0)
        file = file.mid(inizio + 1);
    return file + QLatin1Char(':') + QString::number(dove.line()) + QStringLiteral(" (") +
           QString::fromUtf8(dove.function_name()) + QLatin1Char(')');
}

} // namespace

Descrizione Descrivi(const std::exception &e)
{
    const db::ErrorInfo info = db::errorInfo(e);
    return {info.number, info.description};
}

int Mostra(const QString &testo, int numero, int bottoni, const QString &titolo,
           std::source_location dove)
{
    qCWarning(lcCommon).noquote() << "shown: error" << numero << "at" << luogo(dove) << "-"
                                  << testo;
    return ui::MsgBox(testo, bottoni, titolo.isEmpty() ? ui::ProductName : titolo);
}

void MostraNonIntercettate(const QLoggingCategory &generale)
{
    // The category is held by reference, so it must outlive the installed handler.
    ui::Application::setErrorHandler([&generale](const ui::UncaughtError &errore) {
        const QLoggingCategory *categoria = &generale;
        Descrizione d;
        try {
            std::rethrow_exception(errore.exception);
        } catch (const db::Error &e) {
            // Database errors go to their own log category; this clause must stand before the one
            // for std::exception, which would catch them too.
            categoria = &lcDb();
            d = Descrivi(e);
        } catch (const std::exception &e) {
            d = Descrivi(e);
        } catch (...) {
            d.testo = MainApi::Testo(36);
        }
        const QString dove =
            QStringLiteral("left an event handler (") + errore.where + QLatin1Char(')');
        // Shown by the window thread, whichever thread's event handler it left.
        auto mostra = [categoria, d, dove] {
            // Set while the message box of an earlier one is up.
            static int mostrando = 0;
            // A second error can arrive while the box is open; it is only logged. The counter
            // needs no lock, as mostra runs on the application's thread alone.
            if (mostrando > 0) {
                qCWarning(*categoria).noquote() << "not shown, another being shown: error"
                                                << d.numero << dove << "-" << d.testo;
                return;
            }
            qCWarning(*categoria).noquote() << "shown: error" << d.numero << dove << "-" << d.testo;
            ++mostrando;
            // Lowers the counter on every way out, also when MsgBox throws; otherwise later errors
            // would no longer be shown.
            struct Fine {
                int &n;
                ~Fine() { --n; }
            } fine{mostrando};
            ui::MsgBox(d.testo, ui::vbExclamation, ui::ProductName);
        };
        QCoreApplication *app = QCoreApplication::instance();
        // From another thread the call is queued and does not wait for the box; mostra holds
        // copies, as the locals here are gone when it runs.
        if (QThread::currentThread() == app->thread())
            mostra();
        else
            QMetaObject::invokeMethod(app, mostra, Qt::QueuedConnection);
    });
}

int Mostra(const std::exception &e, const QString &prima, int bottoni, const QString &titolo,
           std::source_location dove)
{
    const Descrizione d = Descrivi(e);
    return Mostra(prima.isEmpty() ? d.testo : prima + d.testo, d.numero, bottoni, titolo, dove);
}

void Registra(const std::exception &e, const QString &contesto, std::source_location dove)
{
    Registra(lcCommon(), e, contesto, dove);
}

void Registra(const QLoggingCategory &categoria, const std::exception &e, const QString &contesto,
              std::source_location dove)
{
    if (!categoria.isWarningEnabled())
        return;
    const Descrizione d = Descrivi(e);
    // Built by hand instead of with qCWarning, so that the message carries the caller's file, line
    // and function.
    QMessageLogger(dove.file_name(), int(dove.line()), dove.function_name(),
                   categoria.categoryName())
            .warning()
            .noquote()
        << "error" << d.numero << "at" << luogo(dove) << "-"
        << (contesto.isEmpty() ? d.testo : contesto + QStringLiteral(": ") + d.testo);
}

} // namespace Errori
