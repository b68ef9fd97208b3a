// Saving the image of the active image window under its own file name. A single page is written
// in place, in its file's format, or, when the file is gone, in the format the save options give.
// A page of a multi-page file is saved by rebuilding the whole file in its own format and
// compression, page by page with the edited page in its place, into a new file in the document's
// folder; only when every page was read and written and the new file holds as many pages does it
// replace the old one, by a rename. A failure leaves the document's file as it was.
#include "access/MainApi.h"
#include "common/Errori.h"
#include "common/MainApi.h"
#include "common/StatoModuli.h"
#include "imaging/LEAD.h"
#include "imaging/Viewer.h"
#include "imaging/frmSavePicture.h"
#include "platform/image/ImageControl.h"
#include "platform/image/ImageErrors.h"
#include "platform/image/ImageFormats.h"
#include "platform/image/ImageView.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QFile>
#include <QSaveFile>

#include <exception>

namespace LEAD
{

std::function<int(const QString &Passo, int Pagina)> PassoRicostruzione;

namespace
{

const bool registrato = StatoModuli::registra([] { PassoRicostruzione = nullptr; });

int passo(const char *nome, int pagina)
{
    return PassoRicostruzione ? PassoRicostruzione(QString::fromLatin1(nome), pagina) : 0;
}

} // namespace

int RicostruisciPagina(const QString &file, int corrente, const image::ImageBitmap &pagina)
{
    if (const int c = passo("leggi", 0))
        return c;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return image::ErrCannotOpen;
    const QByteArray dati = in.readAll();
    in.close();
    image::ImageControl c;
    c.setEnableMethodErrors(false);
    if (const int r = c.GetMemoryInfo(dati, 32000))
        return r;
    const int pagine = c.InfoTotalPages();
    if (corrente < 1 || corrente > pagine)
        return image::ErrInvalidParameter;
    QByteArray nuovo;
    for (int p = 1; p <= pagine; ++p) {
        if (const int r = passo("carica", p))
            return r;
        if (p == corrente) {
            if (const int r = c.GetMemoryInfo(dati, p))
                return r;
            c.SetBitmap(pagina);
        } else if (const int r = c.LoadMemory(dati, 0, p, 1)) {
            return r;
        }
        // The page's own format; a format that holds one page only cannot be rebuilt.
        const int formato = c.InfoFormat();
        const image::SaveFormat f = image::saveFormat(formato);
        if (!f.multiPage)
            return image::ErrInvalidFormat;
        if (const int r = passo("salva", p))
            return r;
        if (const int r = c.SaveMemory(nuovo, formato, 0, f.quality ? 2 : 0, true))
            return r;
    }
    // The new file must hold every page, in the same kind of file.
    if (const int r = passo("verifica", pagine))
        return r;
    if (c.GetMemoryInfo(nuovo, 32000) != 0 || c.InfoTotalPages() != pagine ||
        image::sniff(nuovo, file) != image::sniff(dati, file))
        return image::ErrWrite;
    // Written beside the document, then put in its place by a rename.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return image::ErrCannotOpen;
    if (passo("scrivi", pagine) != 0 || out.write(nuovo) != nuovo.size()) {
        out.cancelWriting();
        out.commit();
        return image::ErrWrite;
    }
    if (!out.commit())
        return image::ErrWrite;
    return 0;
}

namespace
{

void nonAggiornata(int codice)
{
    ui::MsgBox(MainApi::Testo(775) + QStringLiteral("\n\nError '") + QString::number(codice) +
                   QStringLiteral("', ") + TestoErroreLead(codice) + QLatin1Char('.'),
               ui::vbExclamation, ui::ProductName);
}

bool salvaPagina(Viewer &v)
{
    image::ImageControl &c = v.immagine();
    ui::WaitCursor attesa;
    v.Lead1->setVisible(false);
    if (v.Filename.endsWith(QChar(0)))
        v.Filename.chop(1);
    int codice = 0;
    try {
        codice = RicostruisciPagina(v.Filename, v.CurPagina, c.Bitmap());
    } catch (const std::exception &) {
        codice = image::ErrFailure;
    }
    if (codice) {
        v.Lead1->setVisible(true);
        nonAggiornata(codice);
        return false;
    }
    // The page shown again from the rebuilt file.
    c.Load(v.Filename, 0, v.CurPagina, 1);
    c.ForceRepaint();
    v.Lead1->setVisible(true);
    v.Modificata = false;
    return true;
}

bool salvaConOpzioni(Viewer &v, int formato)
{
    auto *dialogo = ui::Forms::instance<frmSavePicture>();
    dialogo->InitTheForm(0, false);
    dialogo->Reimposta(formato);
    dialogo->Show(ui::vbModal);
    bool go = false, multi = false, timbro = false;
    std::int16_t indice = 0, codice = std::int16_t(formato), bits = 0, qualita = 0;
    dialogo->GetOptions(go, indice, codice, bits, qualita, multi, timbro);
    if (!go) {
        if (ui::Forms::isLoaded(dialogo))
            ui::Forms::unload(dialogo);
        return false;
    }
    int r = 0;
    {
        ui::WaitCursor attesa;
        r = v.immagine().Save(v.Filename, codice, bits, qualita, multi);
    }
    if (r) {
        ui::MsgBox(QStringLiteral("Error '") + QString::number(r) + QStringLiteral(", ") +
                       TestoErroreLead(r) + QStringLiteral("' generato."),
                   ui::vbOKOnly);
        return false;
    }
    v.Modificata = false;
    ui::Forms::unload(dialogo);
    return true;
}

} // namespace

bool SalvaImmagine()
{
    Viewer *v = FinestraAttiva();
    if (!v)
        return false;
    try {
        if (v->MultiPage >= 2)
            return salvaPagina(*v);
        image::ImageControl &c = v->immagine();
        const int formato = c.InfoFormat();
        if (MainApi::ControllaFile(v->Filename, false) != 0)
            return salvaConOpzioni(*v, formato);
        const int r = c.Save(v->Filename, formato, c.BitmapBits(), 2, false);
        if (r) {
            ui::MsgBox(MainApi::Testo(775), ui::vbOKOnly + ui::vbExclamation, ui::ProductName);
            return false;
        }
        v->Modificata = false;
        ui::MsgBox(MainApi::Testo(776), ui::vbOKOnly + ui::vbInformation, ui::ProductName);
        return true;
    } catch (const std::exception &e) {
        Errori::Mostra(QString::fromStdString(e.what()), Errori::Descrivi(e).numero, ui::vbOKOnly,
                       ui::ProductName);
        return false;
    }
}

} // namespace LEAD
