#include "common/FinestraElenco.h"

#include "common/MainApi.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include <exception>

FinestraElenco::FinestraElenco() : ui::Form(ui::FormKind::Dialog)
{
    DbNominativi = new QTableView(this);
    DbNominativi->setObjectName(QStringLiteral("DbNominativi"));
    PnlDesOrdinamento = new QLabel(this);
    PnlDesOrdinamento->setObjectName(QStringLiteral("PnlDesOrdinamento"));
    auto *colonna = new QVBoxLayout(this);
    colonna->addWidget(DbNominativi, 1);
    colonna->addWidget(PnlDesOrdinamento);
    resize(400, 200);
}

void FinestraElenco::Form_Load()
{
    if (Caption().isEmpty())
        setCaption(Name());
}

void FinestraElenco::AttivaForm()
{
    Generiche::ImpostaDesOrdinamento(
        MainApi::Testo(
            Ordinamento.contains(QLatin1String("descrizione"), Qt::CaseInsensitive) ? 463 : 462),
        this);
}

namespace Generiche
{

void ImpostaDesOrdinamento(const QString &Testo, QWidget *Finestra)
{
    if (!Finestra)
        return;
    if (auto *pannello = Finestra->findChild<QLabel *>(QStringLiteral("PnlDesOrdinamento")))
        pannello->setText(Testo);
}

void SelezionaRigaGriglia(QWidget *Finestra)
{
    try {
        auto *griglia =
            Finestra ? Finestra->findChild<QTableView *>(QStringLiteral("DbNominativi")) : nullptr;
        if (!griglia || !griglia->selectionModel())
            return;
        const QModelIndex corrente = griglia->currentIndex();
        if (!corrente.isValid())
            return;
        griglia->selectionModel()->select(corrente, QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
    } catch (const std::exception &) {
    }
}

} // namespace Generiche
