// The file that the scan editor scans into. In the multi-page mode it is a DCX file: the current
// document's file, found as document access finds it, when that is a DCX file and the user wants
// pages added to it, else a file chosen in a save dialog with ".DCX" added when missing. In the
// quick mode it is any file chosen in the dialog. An existing file is kept when it can take more
// pages, otherwise overwritten only after a question; a file that belongs to an archived document
// is never deleted here.
#include "access/MainApi.h"
#include "common/Errori.h"
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "database/MainDb.h"
#include "database/Righe.h"
#include "imaging/LEAD.h"
#include "platform/image/ImageControl.h"
#include "platform/image/ImageErrors.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QFileInfo>

#include <exception>

namespace LEAD
{

namespace
{

QString testo(int id)
{
    return MainApi::Testo(id);
}

// The current document's file when it is a DCX file and the user wants pages added to it.
QString fileDelDocumento()
{
    std::int32_t codice = Generiche::CodDocumentoCorrente;
    if (codice == 0)
        return QString();
    const std::optional<MainDb::DatiDocumento> documento = MainDb::Documento(codice);
    if (!documento)
        return QString();
    // A DCX document by its file's own extension.
    const QString percorso = documento->path.trimmed();
    if (QFileInfo(percorso).suffix().toUpper() != QLatin1String("DCX"))
        return QString();
    const QString titolo = documento->titolo.trimmed();
    if (ui::MsgBox(testo(686) + titolo, ui::vbYesNo + ui::vbQuestion, ui::ProductName) != ui::vbYes)
        return QString();
    QString file;
    if (!MainApi::AccediDocumento(codice, QStringLiteral("C"), &file))
        return QString();
    return file;
}

// Whether `file` is the file of an archived document (the unit probe is left behind).
bool archiviato(const QString &file)
{
    MainApi::LeggiInfoUnita(file, false);
    const std::optional<MainDb::DatiUnita> unita = MainDb::UnitaRegistrata(
        QStringLiteral("A"), MainApi::UnitaCorrente, MainApi::EtichettaVolume);
    if (!unita)
        return false;
    return MainDb::EsistePathDocumento(unita->cdunita, MainApi::DirectoryEsaminata,
                                       MainApi::FileEsaminato);
}

void apriEditor(bool imposta, bool giaEsiste)
{
    MainApi::LeggiInfoUnita(FileScansione, false);
    strade().EditorScansione(imposta, giaEsiste);
}

// After the overwrite question: the file deleted, unless an archived document owns it.
bool sovrascrivi(const QString &file, bool diDocumento)
{
    if (diDocumento) {
        ui::MsgBox(testo(335), ui::vbOKOnly + ui::vbInformation, ui::ProductName);
        return false;
    }
    QFile f(file);
    if (!f.remove()) {
        ui::MsgBox(f.errorString(), ui::vbOKOnly, ui::ProductName);
        return false;
    }
    return true;
}

} // namespace

bool ScansioneSingola = false;

Strade &strade()
{
    static Strade s;
    return s;
}

namespace
{
// Made when the program starts, so the road is in StradaBase::tutte() before the shell installs
// it.
Strade &stradeImmagini = strade();
} // namespace

void AcquisisciInDcx()
{
    QString target;
    try {
        bool daDocumento = false;
        if (!ScansioneSingola) {
            target = fileDelDocumento();
            daDocumento = !target.isEmpty();
        }
        if (!daDocumento) {
            ui::CommonDialog salva;
            salva.Flags = ui::cdlOFNHideReadOnly;
            salva.Filter = testo(705);
            salva.CancelError = true;
            salva.ShowSave();
            target = salva.FileName;
        }
        if (!ScansioneSingola && target.right(4).toUpper() != QLatin1String(".DCX"))
            target += QStringLiteral(".DCX");
        FileScansione = target;
        const bool diDocumento = daDocumento || archiviato(target);
        const bool esiste = MainApi::ControllaFile(target, false) == 0;
        if (daDocumento && !esiste) {
            ui::MsgBox(testo(333), ui::vbOKOnly + ui::vbQuestion, ui::ProductName);
            return;
        }
        if (!esiste) {
            apriEditor(false, false);
            return;
        }
        image::ImageControl info;
        info.GetFileInfo(target, 32000);
        const QString domanda = testo(337) + QLatin1Char(' ') + target + QLatin1Char(' ');
        if (!ScansioneSingola && (info.InfoTotalPages() >= 2 || info.InfoFormat() == 1)) {
            // A multi-page file, or a PCX that takes pages: kept, its pages shown.
            apriEditor(true, diDocumento);
            return;
        }
        const QString perche = ScansioneSingola ? testo(687) : testo(689);
        if (ui::MsgBox(domanda + perche + QLatin1Char('\r') + testo(688),
                       ui::vbYesNo + ui::vbQuestion, ui::ProductName) != ui::vbYes)
            return;
        if (!sovrascrivi(target, diDocumento))
            return;
        apriEditor(true, false);
    } catch (const ui::CancelError &) {
        // The user cancelled the file dialog: nothing to do.
    } catch (const image::ImageError &e) {
        if (e.code() == image::ErrInvalidFormat)
            ui::MsgBox(testo(337) + QLatin1Char(' ') + target + QLatin1Char(' ') + testo(690),
                       ui::vbOKOnly + ui::vbCritical, ui::ProductName);
        else if (e.code() != 20010) // the control found no file there: nothing to say
            Errori::Mostra(QString::fromStdString(e.what()), Errori::Descrivi(e).numero,
                           ui::vbOKOnly, ui::ProductName);
    } catch (const std::exception &e) {
        Errori::Mostra(QString::fromStdString(e.what()), Errori::Descrivi(e).numero, ui::vbOKOnly,
                       ui::ProductName);
    }
}

} // namespace LEAD
