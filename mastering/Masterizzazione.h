// The mastering run's steps below the menu command: starting an outside program and waiting for
// it, the burn list and the engine run, and the volume catalogues.
#pragma once

#include "mastering/scambio/FileScambio.h"

#include <QString>
#include <QStringList>

namespace Ricerca
{
class Avanzamento;
}

namespace Master
{

// Starts `Programma` with its argument list and waits for it to end, while a progress window
// captioned `Titolo` keeps the program painted; the window's Cancel ends the program. The wait
// runs the event loop, so the program's windows answer throughout, while clicks and keys other
// than the progress window's and those of the windows opened meanwhile are kept until it ends.
// True when it was started and ended by itself (`CodiceUscita`, when given, then gets its exit
// code); False when it could not be started, crashed, or was ended by Cancel (`CodiceUscita` then
// gets kAnnullato, and the caller says nothing more: the user asked for it). `StileFinestra` is
// the state of the program's window (1: a normal window with the focus), which the program shows
// itself.
inline constexpr int kAnnullato = -2;
bool EseguiEAttendi(const QString &Programma, const QStringList &Argomenti, int StileFinestra,
                    const QString &Titolo, int *CodiceUscita = nullptr);

// The outside program is started as the leader of a process group of its own, and told of the
// archive's end (it gets SIGTERM when the archive ends, however it ends); Cancel asks the whole
// group to end (SIGTERM) and kills the group if the program has not ended a few seconds later;
// once the program has ended, whatever is left of its group (a child it started and left behind)
// is killed. So nothing the program runs outlives the wait.
//
// Whether EseguiEAttendi waits now for an outside program.
bool AttesaInCorso();
// Ends that wait as the progress window's Cancel does: the program is asked to end and killed if
// it has not ended a few seconds later, and EseguiEAttendi then returns False with kAnnullato, so
// the run stops there without a word. Nothing when no wait is under way.
void AnnullaAttesa();

// Whether a mastering run (AvviaWizardMasterizzazione) is under way, at any of its stages: the
// wizard, the burn list, the engine, the catalogues and volumes the program writes itself.
bool CorsaInCorso();
// The run's Cancel, at whatever stage it stands (the main window's close, the session's end, the
// Cancel of a progress window): the outside program awaited, if any, is ended as by AnnullaAttesa,
// and the stage the program works on itself stops at its next resting point, outside any
// transaction. The run then removes what the cancelled stage wrote (the image being written and
// its ".part", the volume folders not finished, the engine's work folders, the run's exchange
// files), keeps the volumes finished before, and returns without a word. Nothing when no run is
// under way.
void AnnullaCorsa();
// Whether the run under way was cancelled.
bool CorsaAnnullata();
// Thrown by a stage of the run the program works on itself when it finds the run cancelled; the
// run catches it and says nothing.
struct CorsaInterrotta {
};
// Throws CorsaInterrotta when the run was cancelled, or when `avanzamento` (a stage's progress
// window) was cancelled, which cancels the run.
void FermaSeAnnullata(Ricerca::Avanzamento *avanzamento = nullptr);
// A volume of the run is whole (its catalogue written, its image or disc written, its documents
// flagged): a later Cancel keeps it. `cartella` is the volume's folder as volumes.log names it.
void VolumeFinito(const QString &cartella);

// Where the mastering files live: passa.log, EXPORT.TXT and Error.Txt in the data root,
// volumes.log in the private temporary folder.
QString FileDati(const char *nome);
QString FileVolumi();
// The two outside programs in the program folder; $VELMORA_WIZARD, when set, names the wizard
// to start instead of ours.
QString ProgrammaWizard();
QString ProgrammaMotore();

// Whether the destination of `risposte` exists: a folder for volume folders and images; for
// discs an optical drive (a CD block device) or xorriso's file-backed drive "stdio:<file>".
bool DestinazioneValida(const Passa &risposte);

// Writes the catalogue of one volume: VOLUME.MDB in `cartellaVolume`, made anew from the program
// folder's template CDEMPTY.MDB and put in place whole, holding the archive's identity
// (MainDb::CartellaDati) and the rows of the documents listed in the work database's table appodoc
// (flagged as burnt when `flag` is not 0) with the folders, subfolders, types, authors and comments
// they use. The catalogue is attached to the work database by its path as a bound value and the
// archive's folder is a bound value too, so no path enters a statement's text. Call it with no
// transaction open; a failure throws and leaves the catalogue detached. Returns its path.
QString ScriviCatalogoVolume(const QString &cartellaVolume, int flag = 0,
                             Ricerca::Avanzamento *avanzamento = nullptr);

} // namespace Master

namespace Praxo
{

// Makes the burn list EXPORT.TXT from the pre-mastering list (the documents of CD and removable
// units, and of units that cannot be reached, go to Error.Txt, which is offered and may end the
// run) and runs the engine on it towards `Destinazione`. True when the engine ran and ended.
bool PreparaMasterizzazione(const QString &Destinazione);

// Gives every volume of volumes.log its catalogue VOLUME.MDB from the template CDEMPTY.MDB; for
// images and discs (`Risposte`) the engine then writes the volume from its folder. Only after
// that are the volume's documents flagged as burnt (when `flag` is not 0) and taken off the
// pre-mastering list, in one transaction. True when every volume is done; False, without a word,
// when the engine was cancelled.
bool CreaCataloghiVolumi(int flag, const Master::Passa &Risposte = {});

} // namespace Praxo
