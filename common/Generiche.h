// Generiche: the module variables that every subsystem reads. The module's procedures are
// declared by topic: common/Date.h, common/Percorsi.h, common/Termini.h, common/Utilita.h,
// common/FinestreAperte.h, common/Menu.h and common/FinestraElenco.h here; database/Riprova.h;
// access/Generiche.h, catalogue/Generiche.h, mastering/Generiche.h and printouts/Generiche.h in
// their subsystems; shell/Generiche.h for the start-up loader.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace Generiche
{

// Options of section Opzioni, read by the settings loader.
extern bool Reindicizza;      // Reindex
extern bool AutoThumb;        // AutoThumb: a thumbnail for each archived image
extern std::uint8_t ThOffset; // gap between thumbnails in pixels (10 unless set to 0..255)
extern std::uint8_t DimThumb; // side of a thumbnail cell in pixels (100 unless set to 0..255)

// The current archive's option of also indexing folder, author and type names as keywords; false
// at start, set when an archive opens.
extern bool IndicizzaChiavi;
// How search results are shown: 1 tree, 2 grid (at start), 3 pre-mastering list, 4 burnt ones.
extern std::int16_t ModoRisultati;
// True while a mastering phase of the current archive is open (its MessMaster.Log holds a line).
extern bool FaseMasterizzazioneAperta;
// The full-text criterion of the last search; the result windows mark its hits.
extern QString CriterioFullText;
// The code of the document selected in the active list window, 0 when none.
extern std::int32_t CodDocumentoCorrente;
// The open archive's thumbnail table Immagini is reachable through the work database.
extern bool ThumbnailAttivi;
// A left or right button went down on a document list (the next move may begin a drag), and
// which button was pressed last there (1 left, 2 right): a drop on the explorer's tree with the
// right button offers its drop actions.
extern bool TastoDestroPremuto;
extern std::uint8_t UltimoTastoMouse;
// The key of the result tree's node that the last press or double click there found selected
// ("ROOT", a group key, "D" and a document code; empty when none): the pre-mastering commands act
// on it, in the tree of the active window.
extern QString NodoRisultatoCorrente;
// How long an automation call to another program may stay busy before the busy notice, in ms.
extern int AttesaAutomazione;

// The recently opened documents, slots 0 to 10 (0 for an empty slot).
extern std::array<std::int32_t, 11> DocumentiRecenti;

} // namespace Generiche
