// Stand-ins of the search until the result tree is built.
#include "common/FinestreAperte.h"
#include "search/Attesa.h"
#include "search/FrmQueryTv.h"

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
