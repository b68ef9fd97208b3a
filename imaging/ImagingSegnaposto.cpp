// Stand-ins of what the next image issue builds: scanning into a multi-page file, saving, copy,
// cut and paste, and the tool palette.
#include "imaging/LEAD.h"
#include "imaging/frmToolbar.h"

#include <QColor>
#include <QFrame>
#include <QLineEdit>
#include <QPalette>

namespace LEAD
{

bool ScansioneSingola = false;

void AcquisisciInDcx() {}

void SalvaImmagine() {}

void CopiaTaglia(bool) {}

void Incolla() {}

void MostraStampa() {}

} // namespace LEAD

frmToolbar::frmToolbar() : FinestraSegnaposto(ui::FormKind::Window)
{
    txtViewFactor = new QLineEdit(this);
    txtViewFactor->setObjectName(QStringLiteral("txtViewFactor"));
    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape2 = new QFrame(this);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    for (QFrame *f : {Shape1, Shape2}) {
        f->setAutoFillBackground(true);
        f->setFixedSize(16, 16);
    }
}

void frmToolbar::PremiPulsante(int indice)
{
    premuto_ = indice;
}

void frmToolbar::Colora(QFrame *swatch, std::uint32_t colore)
{
    QPalette pal = swatch->palette();
    pal.setColor(QPalette::Window,
                 QColor(int(colore & 0xFF), int((colore >> 8) & 0xFF), int((colore >> 16) & 0xFF)));
    swatch->setPalette(pal);
}
