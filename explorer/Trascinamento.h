// Drops of documents on the folder tree and document links. A drop acts on the documents that
// were dragged (the keys the drag carried), never on a selection made before. A linked copy is a
// document row of its own in another folder, with unit -1 and no path row, standing for its
// parent through TLink.
#pragma once

#include "explorer/Archiviazione.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace explorer
{

// The document code of a document key ("D12", "L12", "D12;"): the digits after the first
// character; 0 when there are none.
std::int32_t CodiceDaChiave(const QString &chiave);
QList<std::int32_t> CodiciDaChiavi(const QStringList &chiavi);

// False, after text 1059, when a drop's target names no folder or subfolder.
bool DestinazioneDropValida(const Destinazione &destinazione);

struct EsitoCollegamento {
    std::int32_t collegati = 0;
    std::int32_t nonCollegati = 0; // rolled back, refusals included
    std::int32_t rifiutati = 0;    // the parent is itself a linked copy
    QList<std::int32_t> copie;     // the new linked copies
    QString fileMessaggi;          // "NoCollegati"
};

// Makes a linked copy of each document `codici` in `destinazione`, one transaction each. The
// summary (texts 596, 699) when some were not linked; with refusals the question 933, and on Yes
// `mostraMessaggi` with the message file.
EsitoCollegamento Collega(const QList<std::int32_t> &codici, const Destinazione &destinazione,
                          const std::function<void(const QString &file)> &mostraMessaggi = {});

} // namespace explorer
