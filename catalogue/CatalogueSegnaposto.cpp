// Stand-ins of the catalogue windows until the catalogue is built.
#include "catalogue/FrmSCartella.h"

FrmSCartella::FrmSCartella() : FinestraSegnaposto(ui::FormKind::Dialog) {}

bool FrmSCartella::AttivaForm(const QString &WhereCommand, const QVariantList &Parametri)
{
    where_ = WhereCommand;
    parametri_ = Parametri;
    return true;
}
