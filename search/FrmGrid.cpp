#include "search/FrmGrid.h"

#include "shell/GenericheMenu.h"

void FrmGrid::Form_Activate()
{
    Generiche::AggiornaMenu(QStringLiteral("A"), this);
}

void FrmGrid::Form_Unload(int &)
{
    Generiche::RimuoviFinestra(numero);
    Generiche::AggiornaMenu(QStringLiteral("D"), this);
}
