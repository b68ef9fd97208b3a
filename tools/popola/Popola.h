// A large archive to try the program on and to measure it: a new archive made from the program
// folder's templates and filled through the program's own services (batch archiving, linked
// copies, the catalogue, keyword indexing, the protocol register's numbering, bookmarks and
// full-text indexing). A few thousand distinct small files (text and images; one document in ten
// of a large archive, up to ten thousand) lie in the archive's "files" folder; the other
// documents are linked copies of them, so the disk stays small.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace popola
{

// What the archive holds, by construction, for `documenti` documents.
struct Piano {
    std::int32_t documenti = 0;
    std::int32_t file = 0;     // distinct files, each archived once (the rest are copies)
    std::int32_t cartelle = 0; // folders, the large one included
    std::int32_t sottoCartelle = 0;
    std::int32_t autori = 0;
    std::int32_t tipi = 0;
    std::int32_t protocollati = 0; // documents with a protocol entry of the current year
    std::int32_t segnalibri = 0;
    std::int32_t nellaGrande = 0; // documents in the large folder
    QString cartellaGrande;       // its name
};

// The distinct files: this many, or one document in ten up to kFileGrandi when that is more (a
// linked copy cannot go on the pre-mastering list: a large archive keeps 10,000 documents that
// can); the documents beyond them are linked copies.
inline constexpr std::int32_t kFileMassimi = 3000;
inline constexpr std::int32_t kFileGrandi = 10000;

// The plan for `documenti` documents (at least 1) over `fileMassimi` distinct files (or one in ten,
// up to kFileGrandi, when that is more; never more than the documents).
Piano PianoPer(std::int32_t documenti, std::int32_t fileMassimi = kFileMassimi);

// The word every text file holds in a phrase, and that phrase (the full-text searches' probes).
inline constexpr const char *kParolaSonda = "locazione";
inline constexpr const char *kFraseSonda = "contratto di locazione";

struct Esito {
    bool ok = false;
    QString errore; // why it stopped
    Piano piano;
    std::int32_t documenti = 0;   // documents made
    std::int32_t indicizzati = 0; // files in the full-text index
};

// The progress of a run: the step ("archived", "catalogued", "in the full-text index") and the
// documents through it so far.
using Avanzamento = std::function<void(const char *passo, std::int32_t fatti)>;

// Makes `cartella` (a folder that does not exist or is empty) an archive and fills it with
// `documenti` documents. The archive is left closed. `avanzamento` is called now and then. Needs
// the program's roads and settings loaded (the program folder from VELMORA_PROGRAM_DIR) and an
// interaction that answers every question.
Esito Genera(std::int32_t documenti, const QString &cartella, const Avanzamento &avanzamento = {},
             std::int32_t fileMassimi = kFileMassimi);

} // namespace popola
