// The mastering engine, installed in the program folder as cdforge32.exe.
//
//   cdforge32.exe <burn list> <destination>
//     splits the documents of the burn list (EXPORT.TXT) into volumes of the size chosen in the
//     wizard (passa.log), puts each volume's files at their stored paths in a volume folder with
//     its import.txt, and lists the folders in volumes.log. Volume folders go into the
//     destination; for images and discs into a work folder of the data root, holding links to the
//     files, to be written once their catalogue is there. Status 0 in volumes.log when it cannot
//     build its list: a file larger than a volume, or unreadable.
//   cdforge32.exe --scrivi <volume folder> <destination> <immagini|dischi>
//     writes one finished volume folder with xorriso as an ISO 9660 image into the destination
//     folder, or onto a blank disc it asks for in the destination drive, under the folder's name
//     (a label unique across runs), then removes the folder. Exit code 0 when written.
#pragma once

#include "mastering/scambio/FileScambio.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace cdforge
{

struct Volume {
    QString cartella;
    QList<Master::RigaExport> documenti;
};

// A stored path made safe to put below a volume folder: no empty, "." or ".." parts.
QString PercorsoSicuro(const QString &percorso);

// The file a line of the burn list names, its links followed: empty unless the line names its
// unit's prefix (the marker "/./") and the file lies inside that prefix, and the line holds no
// control character. A line never makes the engine copy a file from elsewhere ("..", a link that
// leads out of the unit, a second line smuggled into the list).
QString FileDellaRiga(const Master::RigaExport &riga);

// How many bytes a file takes on a volume (whole 2048-byte blocks and its directory entry), and
// how many of a volume's bytes files may take.
qint64 Occupazione(qint64 dimensione);
qint64 Capienza(qint64 dimensioneVolume, int documenti);

// A label no earlier run has given: "VM" and the date and time, then the volume's number; a
// letter is added while `esiste` finds the label taken.
QStringList Etichette(int volumi, const std::function<bool(const QString &)> &esiste);

// Builds the volumes of a burn list. False (with the reason) when a file cannot be read, lies
// outside the prefix its line names (FileDellaRiga) or is larger than a volume: nothing is then
// written but the status.
bool CostruisciVolumi(const QString &lista, const QString &destinazione,
                      const Master::Passa &risposte, QString &errore,
                      const std::function<void(int, int)> &avanzamento = {});

// Writes one volume folder as an image or onto a disc. `chiediDisco` asks for a blank disc and
// gives false when the user gives up.
bool ScriviVolume(const QString &cartella, const QString &destinazione, Master::Uscita uscita,
                  QString &errore, const std::function<bool(const QString &)> &chiediDisco);

// The work folder of the data root where volumes for images and discs are made.
QString CartellaLavoro();

// The engine's end when it is asked to end (SIGTERM, as the archive's Cancel and the archive's own
// end send it; SIGINT; SIGHUP): from then on no xorriso is started, the one running is killed at
// once, and the work under way stops, removing what it wrote (the image's ".part", the volume
// folders of the list being built, the volume folder being written). Every xorriso the engine
// starts is killed by the system if the engine ends any other way. Call once, at the start.
void SeguiFine();
// Whether the engine was asked to end.
bool Annullato();

} // namespace cdforge
