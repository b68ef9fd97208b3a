#include "imaging/Viewer.h"

#include "shell/GenericheMenu.h"
#include "shell/MdiMain.h"

#include <QFileInfo>
#include <QLineEdit>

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
    if (auto *main = dynamic_cast<MdiMain *>(ui::Forms::mainForm()))
        main->TextPagina->setText(QString::number(main->TextPagina->text().toInt() + 1));
}

void Viewer::IndietraPagina()
{
    if (CurPagina <= 1)
        return;
    --CurPagina;
    mostraPagina();
    if (auto *main = dynamic_cast<MdiMain *>(ui::Forms::mainForm()))
        main->TextPagina->setText(QString::number(main->TextPagina->text().toInt() - 1));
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
