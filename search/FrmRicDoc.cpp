#include "search/FrmRicDoc.h"

FrmRicDoc::FrmRicDoc() : ui::Form(ui::FormKind::Dialog)
{
    setObjectName(QStringLiteral("FrmRicDoc"));
}
