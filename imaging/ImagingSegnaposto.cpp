// Stand-ins of the image windows until they are built: the image window, the tool palette and
// the image commands.
#include "common/FinestreAperte.h"
#include "common/Menu.h"
#include "imaging/LEAD.h"
#include "imaging/Viewer.h"
#include "imaging/frmToolbar.h"

#include <QAction>
#include <QColor>
#include <QFileInfo>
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

void Ottimizza() {}

void MostraStampa() {}

} // namespace LEAD

Viewer::Viewer() : FinestraSegnaposto(ui::FormKind::MdiChild) {}

void Viewer::Form_Load()
{
    FinestraSegnaposto::Form_Load();
    Generiche::AggiungiFinestra(this);
}

void Viewer::Form_Activate()
{
    Generiche::AggiornaMenu(QStringLiteral("A"), this);
}

void Viewer::Form_Unload(int &)
{
    Generiche::RimuoviFinestra(numero);
    Generiche::AggiornaMenu(QStringLiteral("D"), this);
}

void Viewer::mostraPagina()
{
    setCaption(QFileInfo(Filename).fileName() + QStringLiteral(" (") + QString::number(CurPagina) +
               QStringLiteral(" / ") + QString::number(MultiPage) + QLatin1Char(')'));
}

void Viewer::AvanzaPagina()
{
    if (CurPagina >= MultiPage)
        return;
    ++CurPagina;
    mostraPagina();
    if (FinestraPrincipale *principale = finestraPrincipale())
        principale->ImpostaTestoPagina(QString::number(principale->TestoPagina().toInt() + 1));
}

void Viewer::IndietraPagina()
{
    if (CurPagina <= 1)
        return;
    --CurPagina;
    mostraPagina();
    if (FinestraPrincipale *principale = finestraPrincipale())
        principale->ImpostaTestoPagina(QString::number(principale->TestoPagina().toInt() - 1));
}

void Viewer::VaiAPagina(long &Pagina)
{
    if (Pagina < 1)
        Pagina = 1;
    if (Pagina > MultiPage)
        Pagina = MultiPage;
    CurPagina = std::int16_t(Pagina);
    mostraPagina();
}

void Viewer::ImpostaMenu(FinestraPrincipale &principale, const QString &Modo)
{
    principale.MostraMenu(QStringLiteral("PopUpDue"), false);
    if (Modo == QLatin1String("D")) {
        principale.MostraMenu(QStringLiteral("MnuImmagine"), false);
        principale.ControlliPagina(false);
        return;
    }
    principale.SpuntaMenu(QStringLiteral("MenuViewNormal"), ViewNormal);
    principale.SpuntaMenu(QStringLiteral("MenuViewSnap"), ViewSnap);
    principale.SpuntaMenu(QStringLiteral("MenuViewStretch"), ViewStretch);
    principale.SpuntaMenu(QStringLiteral("MenuViewZoom"), ViewZoom);
    principale.SpuntaMenu(QStringLiteral("MenuViewFit"), ViewFit);
    principale.MostraMenu(QStringLiteral("MnuImmagine"), true);
    principale.ControlliPagina(false);

    // The tool palette and the page controls follow the image window the user works in.
    ui::MdiForm *main = ui::Forms::mainForm();
    auto *attiva = main ? dynamic_cast<Viewer *>(main->ActiveForm()) : nullptr;
    QAction *barra = principale.Menu(QStringLiteral("MnuBarraStru"));
    if (attiva && barra && barra->isChecked()) {
        if (frmToolbar *palette = ui::Forms::loadedInstance<frmToolbar>()) {
            palette->PremiPulsante(attiva->ButtonKeyLf);
            palette->txtViewFactor->setText(QString::number(attiva->ViewFactor));
            frmToolbar::Colora(palette->Shape1, attiva->CrcColor);
            frmToolbar::Colora(palette->Shape2, attiva->BrcColor);
        }
        attiva->SetFocus();
    }
    if (attiva && attiva->MultiPage > 1) {
        principale.ControlliPagina(true);
        principale.ImpostaTestoPagina(QString::number(attiva->CurPagina).trimmed());
    }
}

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
