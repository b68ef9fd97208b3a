// What the benchmark programs over an archive share: a private root for the run (data and
// settings folders, archives), a fresh archive from the program folder's templates, and the
// answer to every question (none may wait during a measurement).
#pragma once

#include "platform/ui/Constants.h"
#include "tools/popola/SenzaDomande.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace banco
{

// The run's private folder; `nome` inside it.
QString percorso(const QString &nome = QString());

// Makes the folder `nome` of the root afresh with the three archive files copied from the
// program folder's templates, and makes it the archive MainDb opens (its work folder in the
// root too). Its path.
QString nuovoArchivio(const QString &nome);

// The folder `cartella` (made when missing) as the workstation's one fixed unit, labelled
// `etichetta`.
void volumeFisso(const QString &cartella, const QString &etichetta);

// A fresh archive "archivio" (nuovoArchivio) opened for a batch into the folder key "CF7": the
// unit of `cartella` registered with its label `etichetta`, the user as author, the document
// types `tipi` and the folder "Pratiche" (kind F, code 7). False when the archive does not open.
bool archivioPerLotti(const QString &cartella, const QString &etichetta, const QStringList &tipi);

// `quanti` small text files "verbale_<i>.txt" of a line each, written afresh in `cartella`, or,
// with `sottoCartelle` above 0, in its subfolders "0" to "<sottoCartelle - 1>" by i (folders made
// when missing); their paths, in the order of i.
QStringList verbali(const QString &cartella, int quanti, int sottoCartelle = 0);

// Every question is printed and answered as cancelled.
class SenzaDialoghi : public popola::SenzaDomande
{
public:
    SenzaDialoghi() : popola::SenzaDomande(ui::vbCancel) {}
};

// Runs the program's benchmarks: the offscreen platform unless another is set, a private root
// for data and settings, no question waiting, the settings loaded in Italian; `prima` (when
// given) runs before the benchmarks and a false from it ends the run with 1; `dopo` (when given)
// runs after them, while the application still lives (windows to unload). Afterwards the archive
// is closed and the work folder removed.
int esegui(int argc, char **argv, const std::function<bool()> &prima = {},
           const std::function<void()> &dopo = {});

} // namespace banco
