// Catalogo: how the catalogue windows change the archive. Every change runs in one short
// transaction that first checks the row is still as the window read it (or still free to go),
// so another program's work in between is never overwritten; no transaction is open while a
// message or question waits for the user.
#pragma once

#include "platform/db/Transaction.h"

#include <QString>
#include <QVariantList>

#include <functional>

namespace Catalogo
{

// How a change went.
enum class Esito {
    Fatto,     // committed
    Rifiutato, // the steps refused (their reason is the caller's to tell); rolled back
    Errore,    // a database error; rolled back, `Errore` tells which
};

// Runs `Passi` in one transaction on MainDb::SpazioLavoro and commits when it returns true. A
// lock held by another program (3186, 3197, 3260) rolls back and asks the retry question; Yes
// runs the steps again from the start. Any other error (or No) rolls back and comes back in
// `Errore`.
Esito InTransazione(const std::function<bool()> &Passi, db::ErrorInfo *Errore = nullptr);

// The first value of a query on the archive, invalid when it has no row.
QVariant Valore(const QString &Sql, const QVariantList &Parametri);
// Whether a query on the archive gives a row.
bool Esiste(const QString &Sql, const QVariantList &Parametri);
// Whether a query on the given database (the work database reads the archive through its links)
// gives a row.
bool Esiste(db::Database &Base, const QString &Sql, const QVariantList &Parametri);
// Runs a statement on the archive (failing on error) and gives the rows it changed.
int Esegui(const QString &Sql, const QVariantList &Parametri);

// Tells the catalogue's trees (the explorer's) that folders or subfolders changed.
void CatalogoCambiato();

} // namespace Catalogo
