// A volume's catalogue VOLUME.MDB as the aligning and the import read it: opened for reading
// only, exclusively, in a workspace of its own with the engine's settings for files from outside
// (a volume may come from anywhere), its rows read whole before the archive is touched.
#pragma once

#include "platform/db/Dao.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace Master
{

// The catalogue's file name as the readers look for it (any case).
inline constexpr const char *kNomeCatalogo = "Volume.mdb";

// An open catalogue; closed when the object goes.
class CatalogoVolume
{
public:
    // Opens <cartella>/Volume.mdb (throws db::Error: 3024 missing, 3049 damaged ...).
    explicit CatalogoVolume(const QString &cartella);
    ~CatalogoVolume();
    CatalogoVolume(const CatalogoVolume &) = delete;
    CatalogoVolume &operator=(const CatalogoVolume &) = delete;

    db::Database &Database() { return db_; }
    // The file opened.
    QString Percorso() const { return db_.Name(); }

private:
    db::Workspace ws_;
    db::Database db_;
};

// A catalogue document as the aligning reads it.
struct DocumentoCatalogo {
    std::int32_t codice = 0;
    QString titolo;
    QString path; // "\" turned into "/"
};

// A catalogue document as the import reads it: the names of its folder, type, author and
// subfolder, "DEFAULT" where the catalogue has none; texts without surrounding blanks.
struct DocumentoImport {
    std::int32_t codice = 0;
    QString cartella;
    QString tipo;
    QString autore;
    QString path; // "\" turned into "/"
    QString titolo;
    QString data; // yyyymmdd as stored ("00000000" when none)
    QString sottocartella;
    QString provenienza;
};

// The archive's identity the catalogue names: des1 of its first Tid row, without surrounding
// blanks (throws 3021 when Tid has no row).
QString IdentitaCatalogo(db::Database &catalogo);
// Every Tdocumenti row, in stored order.
QList<DocumentoCatalogo> DocumentiCatalogo(db::Database &catalogo);
// Every Tdocumenti row once, in stored order, with its names.
QList<DocumentoImport> DocumentiImport(db::Database &catalogo);

// True when `path` (a stored path: relative to its unit's root, with or without the one "/" or "\"
// it begins with) names a place inside the volume folder: not empty, not absolute (no network
// name, no second root separator, no drive letter), not climbing out of it through "..", and
// without a control character (Generiche::CaratteriDiControllo).
bool PercorsoNelVolume(const QString &path);
// `path` inside `cartella` (a closing "/" or none); empty when the path is not inside the volume,
// as text or by where its links lead: the file when it is there, else the deepest folder of its
// path that is there, must lie in the volume folder once links are followed; a link that leads
// nowhere is refused.
QString PosizioneNelVolume(const QString &cartella, const QString &path);

// The aligning's check of a catalogue against the archive.
struct EsitoTolleranza {
    std::int32_t campione = 0; // count: the documents to examine
    std::int32_t limite = 0;   // the mismatches allowed
    std::int32_t esaminati = 0;
    std::int32_t diversi = 0;  // path differs
    std::int32_t mancanti = 0; // not in the archive
    QStringList righe;         // for Tolleranza.Log: one per missing or differing document
    bool Rifiutato() const { return mancanti > campione / 2 || diversi > limite; }
};
// `pathArchivio` gives the archive's path of a document and false when the archive has none.
// A foreign catalogue (its identity is not `cartellaDati`, compared exactly) is examined whole,
// one of this archive in its first 20 documents; the examination stops once the mismatches exceed
// the limit. `nonCorrispondente` is the log line's head (text 1047).
EsitoTolleranza
ControllaTolleranza(const QList<DocumentoCatalogo> &documenti, const QString &identita,
                    const QString &cartellaDati,
                    const std::function<bool(std::int32_t codice, QString &path)> &pathArchivio,
                    const QString &nonCorrispondente);

} // namespace Master
