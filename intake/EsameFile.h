// Where a file lies: its storage unit and its path inside that unit. One examination serves the
// archiving of a file, the batch (each file its own), and the test for a file already archived,
// so the same file is always recorded, and looked for, in the same form.
#pragma once

#include <QHash>
#include <QString>

namespace intake
{

struct LuogoFile {
    QString file;             // the full name examined
    int tipoDrive = -1;       // the drive-type code (-1 cannot be examined, 1 no such unit)
    QString unita;            // MainApi::UnitaCorrente: mount point, "//host/share", "CD", "RE"
    QString etichetta;        // the volume label (" " when none)
    QString tipoUnita;        // "CD", "RE", "RD"; blank for fixed and network units
    QString percorsoRelativo; // the path inside the unit, without a leading "/"
    QString directory;        // the folder path inside the unit, ending in "/" ("/" at its root)
    QString nomeCompleto;     // name and extension
    QString nome;             // name without extension
    QString estensione;       // extension, without the "."
    QString cartella;         // the name of the file's own folder
    QString descrizioneTipo;  // the unit type's text ("Fix", "Removable", "CD ROM" ...)
};

// Examines `file` (MainApi::LeggiInfoUnita, whose examined-unit state it also leaves behind).
LuogoFile EsaminaFile(const QString &file);

// The examinations of a batch: the unit of a folder is looked up once, and the other files of
// that folder take its unit and path with their own names. A file that is a symbolic link (it
// may lie on another unit) is always examined itself.
class EsameCartelle
{
public:
    LuogoFile esamina(const QString &file);

private:
    QHash<QString, LuogoFile> cartelle_; // by the folder as given, its first file's examination
};

} // namespace intake
