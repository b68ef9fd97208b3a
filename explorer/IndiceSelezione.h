// Full-text indexing of selected documents, and their removal from the index. Protected
// (compressed or encrypted) files are indexed from a plain temporary copy, never as ciphertext.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

namespace explorer
{

// One selected list item: its key ("D" or "L" + code) and its text (the title).
struct VoceSelezione {
    QString chiave;
    QString titolo;
};

// What the window gives the run: each is optional.
struct ControlloIndicizzazione {
    std::function<void(std::int32_t codice)> deseleziona; // a document dealt with
    std::function<void(bool abilita)> abilitaFinestre; // false before the adding loop, true after
                                                       // it, on every way out
    // The first pass: the document at position i (from 1) is being examined, its title given;
    // then the same position with a null title once it has been dealt with.
    std::function<void(std::int32_t i, const QString &titolo)> esame;
    std::function<void(std::int32_t i, std::int32_t n)> avanzamento;
    std::function<bool()> richiestaStop;                     // read before each document is added
    std::function<void(const QString &file)> mostraMessaggi; // on Yes to text 930
    // How a document's file is found (access "C"); tests may give their own.
    std::function<bool(std::int32_t codice, QString &percorso)> localizza;
};

struct EsitoIndicizzazione {
    bool eseguito = false; // the engine was available and the index opened
    QList<std::int32_t> indicizzati;
    QList<std::int32_t> rifiutati; // with a line in the message file
    std::int32_t righe = 0;
    bool interrotto = false;
    QString fileMessaggi; // "Noindicizzati"
};

EsitoIndicizzazione IndicizzaFullText(const QList<VoceSelezione> &voci,
                                      const ControlloIndicizzazione &controllo = {});

// Takes the selected documents out of the index: the codes whose entry was removed.
QList<std::int32_t>
RimuoviIndiceFullText(const QList<VoceSelezione> &voci,
                      const std::function<void(std::int32_t)> &deseleziona = {});

} // namespace explorer
