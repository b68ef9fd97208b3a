// Stand-ins of the search windows until the document search is built: the result grid and the
// search dialog.
#include "common/FinestreAperte.h"
#include "common/Menu.h"
#include "search/Attesa.h"
#include "search/FrmGrid.h"
#include "search/FrmQueryTv.h"
#include "search/FrmRicDoc.h"

void FrmGrid::Form_Activate()
{
    Generiche::AggiornaMenu(QStringLiteral("A"), this);
}

void FrmGrid::Form_Unload(int &)
{
    Generiche::RimuoviFinestra(numero);
    Generiche::AggiornaMenu(QStringLiteral("D"), this);
}

FrmRicDoc::FrmRicDoc() : ui::Form(ui::FormKind::Dialog)
{
    setObjectName(QStringLiteral("FrmRicDoc"));
}

void FrmGrid::AttivaForm(std::int32_t) {}

void FrmRicDoc::MostraSubRicerca(bool) {}

void FrmRicDoc::MostraDiNuovo() {}

// The result tree's stand-in: it only leaves the list of result windows when it closes.
void FrmQueryTv::AttivaForm()
{
    ui::Forms::unload<Attesa>();
}

void FrmQueryTv::Form_Unload(int &)
{
    if (!numero.isEmpty())
        Generiche::RimuoviFinestra(numero);
}
