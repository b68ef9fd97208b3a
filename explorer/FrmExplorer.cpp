#include "explorer/FrmExplorer.h"

FrmExplorer::FrmExplorer() : ui::Form(ui::FormKind::MdiChild)
{
    setObjectName(QStringLiteral("FrmExplorer"));
}

void FrmExplorer::AttivaExplorer() {}
