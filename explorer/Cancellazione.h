// Deleting documents (rows first, committed, then the file; the full-text entry of every document
// that has one) and copying a document's file into another folder as a new document.
#pragma once

#include "explorer/Archiviazione.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace explorer
{

// The file question of a delete run (text 557: yes, no, cancel), unless the selection is one
// linked copy ("L" key), which has no file: then no.
int ChiediCancellazioneFile(const QStringList &chiavi);

struct EsitoEliminazione {
    QList<std::int32_t> eliminati;
    bool interrotto = false;
    bool motoreAssente = false; // the full-text engine could not work: nothing was deleted
};

// Deletes the documents `codici` in order, each in a transaction of its own (the archive's delete
// service): its rows, its full-text entry and its thumbnail; with `cancellaFile` also its file,
// after the rows' commit. When the full-text engine cannot work the user is told (text 494 and
// the engine's reason) and nothing is deleted. `richiestaStop` is read after every document
// (then text 784 is asked).
EsitoEliminazione
EliminaDocumenti(const QList<std::int32_t> &codici, bool cancellaFile,
                 const std::function<bool()> &richiestaStop = {},
                 const std::function<void(std::int32_t d, std::int32_t n)> &avanzamento = {});

// Copies the stored file `origine` to `destinazione` in its plain form: a compressed or
// encrypted file is restored into the copy (the password is asked); the stored file is not
// changed. False when the copy could not be made (nothing is left at `destinazione`).
bool CopiaInChiaro(const QString &origine, const QString &destinazione);

// Copies the file of document `codice` to `fileCopia` (its plain form) and archives the copy into
// `destinazione` with the batch. The new document's code, 0 when nothing was archived.
std::int32_t CopiaFile(std::int32_t codice, const QString &fileCopia,
                       const Destinazione &destinazione);

} // namespace explorer
