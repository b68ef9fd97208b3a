// The database layer's roads to the user (common/Strada.h). The archive's services never show a
// window: what they must ask in the middle of a procedure (the lock-retry question, a repair or a
// move confirmed, a server accepted, an archive's description) and the failures they meet go
// through these roads, and the shell installs their ends (shell/StradeProgramma.cpp): message
// boxes, input boxes and the folder chooser, and failures shown and logged by Errori::Mostra.
// Tests of the layers below the shell install ends of their own.
#pragma once

#include "common/Strada.h"

#include <QString>

#include <optional>
#include <source_location>

namespace MainDb
{

struct Strade {
    // A question or a notice in a message box: the text, the buttons and icon as ui::MsgBox takes
    // them, the title (empty: the product's). Answers the button pressed.
    Strada<int(const QString &Testo, int Pulsanti, const QString &Titolo)> Messaggio{
        QStringLiteral("MainDb::Messaggio")};
    // A failure told to the user in a message box, logged with its error number (0 when it has
    // none) and the place in the database layer that met it. Answers the button pressed.
    Strada<int(const QString &Testo, int Numero, int Pulsanti, const QString &Titolo,
               const std::source_location &Dove)>
        Errore{QStringLiteral("MainDb::Errore")};
    // A line of text asked: the question, the title, the text proposed. Nothing on Cancel.
    Strada<std::optional<QString>(const QString &Domanda, const QString &Titolo,
                                  const QString &Proposta)>
        Testo{QStringLiteral("MainDb::Testo")};
    // A folder chosen by the user: the title and the folder to start from. Empty on Cancel.
    Strada<QString(const QString &Titolo, const QString &Iniziale)> Cartella{
        QStringLiteral("MainDb::Cartella")};
};

// The roads in use.
Strade &strade();

// The calls the services make (the roads above, with the defaults of a message box).
int Chiedi(const QString &Testo, int Pulsanti = 0, const QString &Titolo = QString());
int MostraErrore(const QString &Testo, int Numero, int Pulsanti, const QString &Titolo = QString(),
                 std::source_location Dove = std::source_location::current());
// The text typed, the empty text on Cancel.
QString ChiediTesto(const QString &Domanda, const QString &Titolo,
                    const QString &Proposta = QString());
std::optional<QString> ChiediTestoAnnullabile(const QString &Domanda, const QString &Titolo,
                                              const QString &Proposta = QString());
QString ScegliCartella(const QString &Titolo, const QString &Iniziale = QString());

} // namespace MainDb
