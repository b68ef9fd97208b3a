// Moving documents to another folder or subfolder: only the document row's folder fields change
// (its file, unit, title, dates and comments stay), its keyword links are rebuilt when the
// archive indexes catalogue names, and its protocol entry is deleted when the numbering scope no
// longer holds it, inside the move's own transaction, after the user agreed.
#pragma once

#include "explorer/Archiviazione.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

namespace explorer
{

// The five-way answer about a numbered document: 0 yes, 1 yes to all, 2 no, 3 no to all,
// 4 cancel. Given the question's text.
using DomandaCinqueVie = std::function<int(const QString &testo)>;

struct EsitoSpostamento {
    QList<std::int32_t> spostati;
    bool annullato = false;
};

// Moves the documents `codici` (in order) into `destinazione`. The question about a numbered
// document comes before its transaction begins. Without `domanda` the question is the five-way
// dialog "FrmDialogScegli" through the interaction seam.
EsitoSpostamento
Sposta(const QList<std::int32_t> &codici, const Destinazione &destinazione,
       const DomandaCinqueVie &domanda = {},
       const std::function<void(std::int32_t k, std::int32_t n)> &avanzamento = {});

} // namespace explorer
