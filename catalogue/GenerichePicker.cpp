// The catalogue pickers: a list window opened for the window that asks, filtered by what the user
// has typed so far. The typed text reaches the query only as a bound value, with the pattern
// characters escaped, so "%", "_" or "*" in it match themselves.
#include "catalogue/Generiche.h"
#include "common/FinestraElenco.h"

#include "catalogue/FrmAutori.h"
#include "catalogue/FrmCartelle.h"
#include "catalogue/FrmDevice.h"
#include "catalogue/FrmSCartella.h"
#include "catalogue/FrmTipoDoc.h"
#include "platform/ui/Forms.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>

#include <exception>

namespace Generiche
{

namespace
{

// The window of ours that is active on the screen: the modal dialog whose button was pressed.
ui::FormBase *finestraAttiva()
{
    QWidget *attiva = QApplication::activeModalWidget();
    if (!attiva)
        attiva = QApplication::activeWindow();
    if (!attiva)
        return nullptr;
    for (ui::FormBase *f : ui::Forms::loaded())
        if (f->outerWindow() == attiva || f->widget() == attiva)
            return f;
    return nullptr;
}

template <class T> void apriElenco(const QString &testo, const QString &colonna)
{
    T *elenco = ui::Forms::create<T>();
    elenco->FormProvenienza = finestraAttiva();
    elenco->SetFocus();
    elenco->WhereClause = FiltroIniziaCon(colonna, testo);
    elenco->Ordinamento = colonna;
    elenco->AttivaForm();
    elenco->Show(ui::vbModal);
    // This picker's window is done with; one left open (hidden) goes now.
    if (elenco->isLoaded())
        elenco->Unload();
}

} // namespace

void ScegliTipoDocumento(const QString &Testo)
{
    apriElenco<FrmTipoDoc>(Testo, QStringLiteral("shdescrizione"));
}

void ScegliAutore(const QString &Testo)
{
    apriElenco<FrmAutori>(Testo, QStringLiteral("descrizione"));
}

void ScegliCartella(const QString &Testo)
{
    apriElenco<FrmCartelle>(Testo, QStringLiteral("descrizione"));
}

void ScegliDevice(const QString &Testo)
{
    apriElenco<FrmDevice>(Testo, QStringLiteral("descrizione"));
}

void ScegliSottoCartella(const QString &Cartella, const QString &SottoCartella)
{
    Filtro filtro;
    if (!Cartella.trimmed().isEmpty())
        filtro << Condizione{QStringLiteral("Tnomi.descrizione"), Condizione::Uguale, Cartella};
    filtro << FiltroIniziaCon(QStringLiteral("TSottoCartella.descrizione"), SottoCartella);
    ui::FormBase *chiamante = finestraAttiva();
    FrmSCartella *albero = ui::Forms::instance<FrmSCartella>();
    albero->FormProvenienza = chiamante;
    if (albero->AttivaForm(filtro))
        albero->Show(ui::vbModal);
    else
        albero->Unload();
}

} // namespace Generiche
