// The one way a failure reaches the user: a message box with the program's title, and the same
// failure in the program's log with its number and the place that showed it. Lower layers
// (platform/, database/) never show a window: they throw or return, and the window or command
// that called them shows what went wrong through these functions.
#pragma once

#include "platform/ui/Dialogs.h"

#include <QLoggingCategory>
#include <QString>

#include <exception>
#include <source_location>

Q_DECLARE_LOGGING_CATEGORY(lcCommon)

namespace Errori
{

// Shows `testo` (buttons and icon as ui::MsgBox takes them, title the product's when empty) and
// logs it with `numero` (0 when the failure has none) and where it was shown. Returns the button
// the user pressed.
int Mostra(const QString &testo, int numero = 0, int bottoni = ui::vbExclamation,
           const QString &titolo = QString(),
           std::source_location dove = std::source_location::current());

// The same for a caught exception: its number (a database error's, 0 for others) and its
// description, after `prima` when that is not empty (as in "Cannot open the archive: ...").
int Mostra(const std::exception &e, const QString &prima = QString(),
           int bottoni = ui::vbExclamation, const QString &titolo = QString(),
           std::source_location dove = std::source_location::current());

// Logs a failure that is dealt with without telling the user (a retry, a fallback, a best-effort
// clean-up), with its number and where.
void Registra(const std::exception &e, const QString &contesto = QString(),
              std::source_location dove = std::source_location::current());
// The same in the category of the layer that dealt with it (`lcRicerca()`, `lcShell()` ...).
void Registra(const QLoggingCategory &categoria, const std::exception &e,
              const QString &contesto = QString(),
              std::source_location dove = std::source_location::current());

// The program's last catch, installed by each program's main over its ui::Application: from then
// on an exception that leaves an event handler is logged under its category (a database error
// under the database layer's, "velmora.db"; any other under `generale`, the program's own), shown
// as Mostra shows a failure (one that is no std::exception as text 36, an unexpected error that
// stopped the operation), and the program goes on. One that comes while another is being shown
// (from the events the message box lets through) is only logged, so a failure that repeats does not
// pile up message boxes.
void MostraNonIntercettate(const QLoggingCategory &generale);

// The number and description of a caught exception as the functions above read them.
struct Descrizione {
    int numero = 0;
    QString testo;
};
Descrizione Descrivi(const std::exception &e);

} // namespace Errori
