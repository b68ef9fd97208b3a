// Opening a located file by its provenance: the desktop's programs, the image and text windows,
// the template viewer and the Vistoro viewer with the active window's full-text hits marked.
#include "access/Generiche.h"
#include "access/MainApi.h"
#include "access/StatoAccesso.h"
#include "platform/automation/VistoroBus.h"

#include "common/Comandi.h"
#include "common/Folders.h"
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "common/StatoModuli.h"
#include "database/MainDb.h"
#include "database/Righe.h"
#include "platform/automation/VistoroClient.h"
#include "platform/fulltext/MotoreFullText.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Screen.h"

#include <QFileInfo>
#include <QProcess>

#include <exception>
#include <stdexcept>

namespace Generiche
{

// Slot 0 stays empty: viewers are numbered from 1, and NumVisoriDocumento is the index of the
// latest one. The vector owns the viewer objects.
std::vector<std::unique_ptr<automation::VistoroDocument>> VisoriDocumento(1);
std::int16_t NumVisoriDocumento = 0;

namespace
{

// Going back to one empty slot together with counter 0 keeps the counter a valid index; clearing
// the vector also destroys the viewer objects it holds.
const bool azzerato = StatoModuli::registra([] {
    VisoriDocumento.clear();
    VisoriDocumento.resize(1);
    NumVisoriDocumento = 0;
});

} // namespace

// Makes a viewer, checks that it answers and files it under the next number. The caller finds it
// at VisoriDocumento[NumVisoriDocumento], which is valid only after a true result.
bool CreaVisoreDocumento()
{
    // The viewer is started from our own program folder when no program owns its name, so both
    // share the environment and the settings folder.
    const QString cartella = Accesso::strade().CartellaVisore();
    ++NumVisoriDocumento;
    // With counter 0 and size 1, the counter becomes 1 and the vector grows to 2, so index 1
    // exists.
    if (int(VisoriDocumento.size()) <= NumVisoriDocumento)
        VisoriDocumento.resize(NumVisoriDocumento + 1);
    auto visore = automation::createDocument(cartella, nullptr, automation::viewerBus());
    if (!visore || !visore->handshake()) {
        // Taking the number back makes the next attempt reuse the slot already added: the counter
        // goes from 1 to 0, then to 1 again, and the size stays 2.
        --NumVisoriDocumento;
        return false;
    }
    VisoriDocumento[NumVisoriDocumento] = std::move(visore);
    return true;
}

} // namespace Generiche

namespace MainApi
{

namespace
{

// The full-text criterion of the active child window when it shows a search's result, empty
// otherwise.
QString criterioAttivo()
{
    // A missing main window gives a null pointer, which dynamic_cast passes on as null, just as it
    // does for a window of another kind; both cases end in an empty criterion.
    ui::MdiForm *principale = ui::Forms::mainForm();
    auto *risultato =
        dynamic_cast<RisultatoRicerca *>(principale ? principale->ActiveForm() : nullptr);
    return risultato ? risultato->CriterioRisultato() : QString();
}

// The word numbers of the criterion's hits in the current document.
bool posizioniParole(const QString &criterio, QList<qint32> &parole)
{
    // The engine must be connected to the databases before its index is opened. The index is
    // closed only if it did open, while Rilascia follows in both cases. The document searched is
    // the global CodDocumentoCorrente, not one passed in by the caller.
    velmora::fulltext::MotoreFullText motore;
    motore.Collega(MainDb::DbArchivio, MainDb::DbAppoggio, MainDb::SpazioLavoro);
    bool trovato = false;
    if (motore.ApriIndice(MainDb::PathIndiceFullText)) {
        trovato = motore.PosizioniParole(Generiche::CodDocumentoCorrente, criterio, parole);
        motore.ChiudiIndice();
    }
    motore.Rilascia();
    return trovato;
}

// The viewer's file; a readable copy shows under the name of the document it stands for.
void impostaFile(automation::VistoroDocument &visore, const QString &Percorso,
                 const QString &Titolo)
{
    if (Titolo.isEmpty() || Titolo == Percorso)
        visore.setFileName(Percorso);
    else
        visore.setFileName(Percorso, Titolo);
}

// Returns true even when no viewer could be made: the user has already been told, and false would
// make ApriPerProvenienza offer the text program for external documents.
bool visualizza(const QString &Percorso, const QString &Titolo)
{
    if (!Generiche::CreaVisoreDocumento()) {
        ui::MsgBox(Testo(1018), ui::vbExclamation, ui::ProductName);
        return true;
    }
    automation::VistoroDocument &visore =
        *Generiche::VisoriDocumento[Generiche::NumVisoriDocumento];
    const QString criterio = criterioAttivo();
    QList<qint32> parole;
    // The index is searched only for a nonempty criterion. Without one, or without hits, the file
    // is simply shown. In both branches the file is set first, before annotations are applied or
    // the window is shown.
    if (!criterio.isEmpty() && posizioniParole(criterio, parole)) {
        ui::WaitCursor attesa;
        impostaFile(visore, Percorso, Titolo);
        for (int i = 1; i < parole.size(); ++i)
            visore.addAnnotation(parole.at(i));
        visore.applyAnnotations();
    } else {
        impostaFile(visore, Percorso, Titolo);
        visore.showWindow();
    }
    return true;
}

// Messages for the results of ShellExecute that mean failure. A value not listed shows nothing,
// and 31 never reaches this table's loop because ApriFileEsterno returns before it.
const struct {
    int valore;
    const char *testo;
} kErroriShell[] = {
    {0, "System was out of memory, executable file was corrupt, or relocations were invalid."},
    {2, " File was not found."},
    {3, "Path was not found."},
    {5, "Attempt was made to dynamically link to a task, or there was a sharing or "
        "network-protection error."},
    {6, "Library required separate data segments for each task."},
    {8, "There was insufficient memory to start the application."},
    {10, "Windows version was incorrect."},
    {11, "Executable file was invalid. Either it was not a Windows application or there was an "
         "error in the .EXE image."},
    {12, "Application was designed for a different operating system."},
    {13, "Application was designed for MS-DOS 4.0."},
    {14, "Type of executable file was unknown."},
    {15, "Attempt was made to load a real-mode application (developed for an earlier version of "
         "Windows)."},
    {16, "Attempt was made to load a second instance of an executable file containing multiple "
         "data segments that were not marked read-only."},
    {19, "Attempt was made to load a compressed executable file. The file must be decompressed "
         "before it can be loaded."},
    {20, "Dynamic-link library (DLL) file was invalid. One of the DLLs required to run this "
         "application was corrupt."},
    {21, "Application requires Microsoft Windows 32-bit extensions."},
};

// The text program with the path as one argument; a program that cannot start is a failure.
void apriTesto(const QString &percorso)
{
    // The exception travels through ApriPerProvenienza to EseguiAzione, which shows it and skips
    // the reading stamp.
    const QString programma = Accesso::ProgrammaTesto();
    if (!Accesso::strade().Avvia(programma, {percorso}))
        throw std::runtime_error(programma.toStdString() + ": the program cannot be started.");
}

} // namespace

// False has one meaning, result 31, on which the caller may offer the text program. Other failures
// return true, either after a message from the table or in silence. Modo W goes to the viewer, S
// prints and any other mode opens.
bool ApriFileEsterno(const QString &Percorso, const QString &Modo, const QString &Titolo)
{
    try {
        if (Modo == QLatin1String("W"))
            return visualizza(Percorso, Titolo);
        const int valore = Accesso::strade().ShellExecute(Percorso, Modo == QLatin1String("S")
                                                                        ? QStringLiteral("PRINT")
                                                                        : QStringLiteral("OPEN"));
        if (valore == 31)
            return false;
        for (const auto &e : kErroriShell)
            if (e.valore == valore)
                ui::MsgBox(QString::fromLatin1(e.testo), ui::vbOKOnly, ui::ProductName);
    } catch (const StradaNonInstallata &) {
        // A road that was not installed must not pass for an ordinary opening failure, so it goes
        // on to the caller instead of being swallowed by the next handler.
        throw;
    } catch (const std::exception &) {
        // A failure of the engine, the viewer or the desktop ends the opening quietly.
    }
    return true;
}

// Percorso and TipoUnita are references handed to PreparaCopiaLettura, so the steps after it must
// use their current values. A false result from it ends the opening without a further message
// here. Provenances other than the three tested do nothing.
void ApriPerProvenienza(QString &Percorso, const QString &Provenienza, std::int32_t CodDocumento,
                        QString &TipoUnita, const QString &Modo)
{
    Accesso::Strade &strade = Accesso::strade();
    if (Provenienza == QLatin1String("PRAXO")) {
        if (Modo == QLatin1String("V")) {
            if (PreparaCopiaLettura(Percorso, Provenienza, TipoUnita, QStringLiteral("VISUA")))
                apriTesto(Percorso);
        } else if (Modo == QLatin1String("W") &&
                   Percorso.trimmed().toUpper().endsWith(QLatin1String(".TPL"))) {
            // The template viewer reads the stored file; when it is missing nothing is said.
            strade.Avvia(Accesso::VisoreModelli(), {Percorso});
        } else if (Modo == QLatin1String("W")) {
            if (PreparaCopiaLettura(Percorso, Provenienza, TipoUnita, QStringLiteral("STAMPA"))) {
                ui::WaitCursor attesa;
                strade.ApriTestoStampa(Percorso, Provenienza, TipoUnita);
            }
        }
    } else if (Provenienza == QLatin1String("ESTER")) {
        // The stored name is kept before the path can be replaced by that of a readable copy. The
        // viewer then shows the copy under this name; if the path did not change, the two are
        // equal and impostaFile passes just the path.
        const QString memorizzato = Percorso.trimmed();
        if (!PreparaCopiaLettura(Percorso, Provenienza, TipoUnita, QStringLiteral("VISUA")))
            return;
        // The question appears only when the opening returned false, and the text program starts
        // only on Yes.
        if (!ApriFileEsterno(Percorso, Modo, memorizzato) &&
            ui::MsgBox(Testo(150), ui::vbQuestion + ui::vbYesNo, ui::ProductName) == ui::vbYes)
            apriTesto(Percorso);
    } else if (Provenienza == QLatin1String("SCANN")) {
        const QString memorizzato = Percorso.trimmed();
        if (!PreparaCopiaLettura(Percorso, Provenienza, TipoUnita, QStringLiteral("VISUA")))
            return;
        const int pagine = strade.NumeroPagine(Percorso);
        if (Modo == QLatin1String("V")) {
            // The row is read just for the window title; if it no longer exists, the image still
            // opens with an empty title.
            const std::optional<MainDb::DatiDocumento> documento = MainDb::Documento(CodDocumento);
            strade.ApriImmagine(documento ? documento->titolo.trimmed() : QString(),
                                Percorso.trimmed(), pagine, 1);
        } else {
            // The result is ignored here: unlike external documents, a scanned image is not
            // offered to the text program.
            ApriFileEsterno(Percorso, Modo, memorizzato);
        }
    }
}

} // namespace MainApi
