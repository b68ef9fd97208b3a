// Generiche: the question asked when another program holds a lock on the archive, and the unit
// of work that asks it with nothing held.
#pragma once

#include "platform/db/Transaction.h"

#include <QString>

#include <exception>
#include <functional>
#include <source_location>

namespace Generiche
{

// The lock-retry question for the engine's errors 3186, 3197 and 3260: asks message 694 with the
// error number, Yes and No; true on Yes. Any other number: false, nothing asked.
bool RiprovaSeBloccato(int NumeroErrore);

// True for the engine's errors of a lock held or a row changed by another program.
bool ErroreDiBlocco(int NumeroErrore);

enum class EsitoUnita {
    Fatto,     // committed
    Rifiutato, // the unit returned false: rolled back, it has given its own message
    Errore,    // a failure, or a lock conflict answered No: rolled back, the error in `Errore`
};

// Runs a unit of work in a transaction of its own on MainDb::SpazioLavoro. `Unita` returns true
// to commit, false to roll back. The transaction takes the archive's write lock at its first
// statement, waiting the busy time (DBEngine::busyTimeout) for another program. On a lock
// conflict, at any step or at the commit, the whole unit is rolled back first and then the
// question is asked once: Yes runs the unit again from its beginning (its first statement waits
// again), No ends with Errore and the conflict in `Errore`, for the caller's one message. Any
// other failure rolls back and ends with Errore. Nothing is held while the question waits.
//
// Inside another unit the unit is a savepoint of it, and a lock conflict goes on, as the
// exception it is, to the outer unit, which alone rolls back and asks. Inside a transaction of
// the caller's own (no unit) it is a savepoint too, and a conflict ends it with Errore, unasked.
EsitoUnita RiprovaSeBloccato(const std::function<bool()> &Unita, db::ErrorInfo *Errore = nullptr);

// A message that needs no answer (OK only), through the database layer's roads (database/Strade.h):
// a failure with its error number `Numero` goes to MainDb::Strade::Errore, which logs it with the
// place that met it; with no number, to MainDb::Strade::Messaggio. While a unit of work runs it is
// kept and shown once the unit has ended (committed or rolled back), so that nothing is held while
// it waits; messages of a run that ended in a lock conflict are dropped (the question replaces
// them).
void Avvisa(const QString &Testo, int Pulsanti = 0, const QString &Titolo = QString(),
            int Numero = 0, std::source_location Dove = std::source_location::current());

// True while a unit runs and `e` is a lock conflict: a service that catches it rethrows it, so
// that the unit rolls back and asks, instead of the service giving a message of its own.
bool ConflittoDellUnita(const std::exception &e);

} // namespace Generiche
