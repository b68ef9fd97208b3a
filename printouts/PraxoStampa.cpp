// Printing what the user looks at, and text printouts page by page.
#include "printouts/Praxo.h"

#include "access/MainApi.h"
#include "access/Stampante.h"
#include "common/Errori.h"
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "imaging/LEAD.h"
#include "imaging/Viewer.h"
#include "platform/fulltext/TextExtractor.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Screen.h"
#include "printouts/FrmOpzStampa.h"
#include "printouts/Generiche.h"
#include "printouts/VistaTesto.h"
#include "printouts/frmBigFoot.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QRadioButton>
#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace Praxo
{

namespace
{

// One page of a printout: its rows, the empty rows of compressed type included.
using Pagina = QStringList;

// Lays a text printout out in pages. Reads the whole data first, so a read failure throws before
// anything reaches the printer.
QList<Pagina> Impagina(QIODevice &dati, bool compresso, int limite)
{
    QList<Pagina> pagine(1);
    const std::int64_t lunghezza = dati.size();
    std::int64_t posizione = 1;
    int contatore = 0;
    QString riga = LeggiRiga(dati, posizione);
    for (;;) {
        // Every byte has been read: this is the last line. (A position equal to the length still
        // has its last byte to read.)
        const bool ultima = posizione > lunghezza;
        const QString senzaFine = TogliFineRiga(riga);
        if (ultima && senzaFine.count(QLatin1Char(' ')) == senzaFine.size())
            break;
        while (riga.endsWith(QLatin1Char(' ')))
            riga.chop(1);
        ++contatore;
        riga = TogliFineRiga(riga);
        const qsizetype salto = riga.indexOf(QChar(12));
        if (salto >= 0 && salto < riga.size() - 1) {
            pagine.last().append(riga.left(salto));
            pagine.append(Pagina());
            contatore = 1;
            riga = riga.mid(salto + 1);
        } else if (salto >= 0) {
            riga[salto] = QLatin1Char(' ');
            contatore = 90;
        } else if (contatore >= limite) {
            pagine.append(Pagina());
            contatore = 1;
        }
        pagine.last().append(riga);
        if (compresso)
            pagine.last().append(QString());
        if (ultima)
            break;
        riga = LeggiRiga(dati, posizione);
    }
    return pagine;
}

// The printer could not be used: the user is offered another.
class ErroreStampante : public std::runtime_error
{
public:
    explicit ErroreStampante(const QPrinter &stampante)
        : std::runtime_error(Generiche::StampanteMancata(stampante).toStdString())
    {
    }
};

// Abandons a job begun on the printer: nothing of it is printed, a file it wrote is removed.
void AnnullaLavoro(QPainter &pittore, QPrinter &stampante)
{
    if (!stampante.abort() && pittore.isActive()) {
        pittore.end();
        if (!stampante.outputFileName().isEmpty())
            QFile::remove(stampante.outputFileName());
    }
}

// Paints the pages, each beginning with the page mark. A page holds its rows whatever its
// height: the row height shrinks when the printable area is short.
void Dipingi(const QList<Pagina> &pagine, bool compresso, int limite)
{
    QPrinter &stampante = ui::printer();
    QPainter pittore;
    if (!Generiche::StampanteScelta(stampante) || !pittore.begin(&stampante))
        throw ErroreStampante(stampante);
    try {
        Generiche::ImpostaStampante(pittore, compresso);
        const QFontMetricsF metrica(pittore.font(), &stampante);
        const double alto = stampante.pageRect(QPrinter::DevicePixel).height();
        const int righeMassime = compresso ? 2 * limite : limite;
        const double passo = std::min(metrica.lineSpacing(), alto / righeMassime);
        for (qsizetype p = 0; p < pagine.size(); ++p) {
            if (p > 0 && !stampante.newPage())
                throw ErroreStampante(stampante);
            Generiche::ImpostaStampante(pittore, compresso, true);
            double y = metrica.ascent();
            for (const QString &riga : pagine[p]) {
                pittore.drawText(QPointF(0, y), riga);
                y += passo;
            }
        }
    } catch (...) {
        AnnullaLavoro(pittore, stampante);
        throw;
    }
    if (!pittore.end())
        throw ErroreStampante(stampante);
}

// Prints a text as it is, in the printer's own font, with its line breaks, in one job.
void StampaSelezione(const QString &testo)
{
    QPrinter &stampante = ui::printer();
    QPainter pittore;
    if (!Generiche::StampanteScelta(stampante) || !pittore.begin(&stampante))
        throw ErroreStampante(stampante);
    const QFontMetricsF metrica(pittore.font(), &stampante);
    const double alto = stampante.pageRect(QPrinter::DevicePixel).height();
    double y = metrica.ascent();
    for (const QString &riga : testo.split(QLatin1Char('\n'))) {
        if (y > alto) {
            if (!stampante.newPage()) {
                AnnullaLavoro(pittore, stampante);
                throw ErroreStampante(stampante);
            }
            y = metrica.ascent();
        }
        pittore.drawText(QPointF(0, y), riga);
        y += metrica.lineSpacing();
    }
    pittore.end();
}

// Runs `stampa` until it prints; a printer that cannot be used is named (or said to be missing)
// and the print dialog offered, where another printer or a PDF file is chosen. False when the
// user declined.
template <class Stampa> bool finoAllaStampa(Stampa stampa)
{
    for (;;) {
        try {
            stampa();
            return true;
        } catch (const ErroreStampante &) {
            if (!Generiche::OffriStampante())
                return false;
        }
    }
}

} // namespace

bool StampaTesto(QIODevice &Dati, bool Compresso, int LimitePagina)
{
    ui::WaitCursor attesa;
    try {
        const QList<Pagina> pagine = Impagina(Dati, Compresso, LimitePagina);
        return finoAllaStampa([&] { Dipingi(pagine, Compresso, LimitePagina); });
    } catch (const std::exception &e) {
        Errori::Mostra(QString::fromStdString(e.what()), Errori::Descrivi(e).numero, ui::vbOKOnly);
        return false;
    }
}

void StampaFileTesto(QString Percorso, const QString &Provenienza, const QString &TipoUnita)
{
    auto *opzioni = ui::Forms::instance<FrmOpzStampa>();
    opzioni->Show(ui::vbModal);
    if (!ui::Forms::isLoaded(opzioni) || opzioni->LastCommand != QLatin1String("OK"))
        return;
    const bool compresso = !opzioni->OptFormato[1]->isChecked();
    const int limite = opzioni->OptTipoStampa[1]->isChecked() ? 72 : 66;
    ui::Forms::unload(opzioni);
    if (!MainApi::PreparaCopiaLettura(Percorso, Provenienza, TipoUnita, QStringLiteral("STAMPA")))
        return;
    QFile file(Percorso);
    if (!file.open(QIODevice::ReadOnly)) {
        ui::MsgBox(file.errorString());
        return;
    }
    StampaTesto(file, compresso, limite);
}

void StampaDocumentoAttivo()
{
    try {
        ui::MdiForm *principale = ui::Forms::mainForm();
        ui::FormBase *attiva = principale ? principale->ActiveForm() : nullptr;
        if (dynamic_cast<Viewer *>(attiva)) {
            LEAD::MostraStampa();
            return;
        }
        auto *testo = dynamic_cast<frmBigFoot *>(attiva);
        if (!testo) {
            std::int32_t codice = Generiche::CodDocumentoCorrente;
            if (codice != 0)
                MainApi::AccediDocumento(codice, QStringLiteral("S"));
            else
                ui::MsgBox(MainApi::Testo(433), ui::vbInformation, ui::ProductName);
            return;
        }
        if (!testo->TxtFile->hasSelection()) {
            StampaFileTesto(testo->File, testo->Provenienza, testo->Tipo);
            return;
        }
        finoAllaStampa([&] { StampaSelezione(testo->TxtFile->selectedText()); });
    } catch (const std::exception &e) {
        Errori::Mostra(MainApi::Testo(433), Errori::Descrivi(e).numero, ui::vbInformation,
                       ui::ProductName);
    }
}

} // namespace Praxo
