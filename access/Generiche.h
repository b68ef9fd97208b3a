// Generiche procedures of document access: a document's file path and the recent documents.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QListWidget;

namespace automation
{
class VistoroDocument;
}

namespace Generiche
{

// The full path of a document's file: its storage unit's folder (Tdevice.unita), "/" and its
// stored path, both trimmed. False, with Percorso empty, when the document or its unit is not
// found. Database errors reach the caller.
bool PercorsoDocumento(std::int32_t CodDocumento, QString &Percorso);

// Recent documents in section MRU (values "0" to "10"). DocumentiRecenti holds the most recent
// first: "I" puts `CodDocumento` into slot 0, taking it out of the slot where it already stood
// (the others move up one slot; the oldest drops out when all eleven are taken); "L" loads the
// list, stopping at the first value that is missing or no number; "M" saves it; "V" adds to
// `Lista` the title of each listed document that still exists, in slot order, each row carrying
// its slot in Qt::UserRole. An operation stops at its first error, silently.
void GestisciMru(const QString &Operazione, std::int32_t CodDocumento,
                 QListWidget *Lista = nullptr);
// Views (prints) the document of slot `Indice` of the recent documents through document access
// (action "W" or "S"; a linked copy's slot then holds its parent's code), when Indice is 0 or
// more; then lets the engine release its read locks.
void VisualizzaDaHistory(int Indice);
void StampaDaHistory(int Indice);

// The documents opened in the Vistoro viewer, from index 1 to NumVisoriDocumento; each keeps its
// window in the viewer for the program's life.
extern std::vector<std::unique_ptr<automation::VistoroDocument>> VisoriDocumento;
extern std::int16_t NumVisoriDocumento;
// Creates one viewer document, starting the viewer program (Vistoro /Embedding, from the program
// folder) when no program owns its bus name, and makes the handshake on its Position (the four
// values of the setting Vistoro\Handshake). False, with the count unchanged, when the viewer
// cannot be reached.
bool CreaVisoreDocumento();

} // namespace Generiche
