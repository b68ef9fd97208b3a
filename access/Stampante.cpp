/*
 * Checks that a printer has a destination, words the failure of one that did not print, and opens
 * the print dialog for another choice; printing again is left to the caller.
 */
#include "access/Stampante.h"

#include "access/Registro.h"
#include "common/Errori.h"
#include "common/MainApi.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/Dialogs.h"

#include <QPrinter>

namespace Generiche
{

bool StampanteScelta(const QPrinter &stampante)
{
    // In PDF format a printer name does not count, because the output goes to the file.
    if (stampante.outputFormat() == QPrinter::PdfFormat)
        return !stampante.outputFileName().isEmpty();
    return !stampante.printerName().isEmpty() || !stampante.outputFileName().isEmpty();
}

QString StampanteMancata(const QPrinter &stampante)
{
    QString nome = stampante.printerName();
    if (stampante.outputFormat() == QPrinter::PdfFormat || nome.isEmpty())
        nome = stampante.outputFileName();
    if (nome.isEmpty())
        return MainApi::Testo(80);
    return MainApi::Testo(83).arg(nome);
}

bool OffriStampante()
{
    const QString domanda =
        StampanteMancata(ui::printer()) + QStringLiteral("\n\n") + MainApi::Testo(88);
    if (ui::MsgBox(domanda, ui::vbYesNo + ui::vbExclamation, ui::ProductName) != ui::vbYes)
        return false;
    ui::CommonDialog dialogo;
    dialogo.Flags = ui::cdlPDNoPageNums | ui::cdlPDNoSelection;
    dialogo.Copies = 1;
    // A cancelled dialog raises no error this way: it comes back as ShowPrinter's answer, and the
    // catch is left for real failures.
    dialogo.CancelError = false;
    try {
        return dialogo.ShowPrinter();
    } catch (const ui::VbError &e) {
        Errori::Mostra(e, QString(), ui::vbOKOnly, ui::ProductName);
        return false;
    }
}

} // namespace Generiche
