#include "shell/FrmImpostazioni.h"

#include "common/Menu.h"

void FrmImpostazioni::Form_Activate()
{
    Generiche::AggiornaMenu(QStringLiteral("A"), this);
}

void FrmImpostazioni::Form_Deactivate()
{
    Generiche::AggiornaMenu(QStringLiteral("D"), this);
}

void FrmImpostazioni::Form_Unload(int &)
{
    Generiche::AggiornaMenu(QStringLiteral("D"), this);
}
