/*
 * Gives the services plain functions for asking the user or reporting a failure, each passing its
 * arguments to one road of a single shared Strade object and returning the answer.
 */
#include "database/Strade.h"

namespace MainDb
{

namespace
{
// Made when the program starts, so every road is in StradaBase::tutte() before the shell installs
// them.
Strade &stradeDatabase = strade();
} // namespace

// The static is built at the first call, so other static initialisers can use it in any order.
Strade &strade()
{
    static Strade s;
    return s;
}

int Chiedi(const QString &Testo, int Pulsanti, const QString &Titolo)
{
    return strade().Messaggio(Testo, Pulsanti, Titolo);
}

// `Dove` defaults to the caller's position and must be passed on, or the log would name this
// function.
int MostraErrore(const QString &Testo, int Numero, int Pulsanti, const QString &Titolo,
                 std::source_location Dove)
{
    return strade().Errore(Testo, Numero, Pulsanti, Titolo, Dove);
}

// Cancel and an empty answer look the same here; ChiediTestoAnnullabile keeps them apart.
QString ChiediTesto(const QString &Domanda, const QString &Titolo, const QString &Proposta)
{
    return strade().Testo(Domanda, Titolo, Proposta).value_or(QString());
}

std::optional<QString> ChiediTestoAnnullabile(const QString &Domanda, const QString &Titolo,
                                              const QString &Proposta)
{
    return strade().Testo(Domanda, Titolo, Proposta);
}

QString ScegliCartella(const QString &Titolo, const QString &Iniziale)
{
    return strade().Cartella(Titolo, Iniziale);
}

} // namespace MainDb
