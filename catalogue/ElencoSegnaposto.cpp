/*
 * Builds a plain dialog with a grid over a caption label and words the caption from the sort
 * column; no query runs here.
 */
#include "catalogue/ElencoSegnaposto.h"

#include "shell/Generiche.h"
#include "shell/MainApi.h"

#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

ElencoSegnaposto::ElencoSegnaposto() : FinestraSegnaposto(ui::FormKind::Dialog)
{
    DbNominativi = new QTableView(this);
    DbNominativi->setObjectName(QStringLiteral("DbNominativi"));
    PnlDesOrdinamento = new QLabel(this);
    PnlDesOrdinamento->setObjectName(QStringLiteral("PnlDesOrdinamento"));
    auto *colonna = new QVBoxLayout(this);
    colonna->addWidget(DbNominativi, 1);
    colonna->addWidget(PnlDesOrdinamento);
}

void ElencoSegnaposto::AttivaForm()
{
    // The match ignores case and looks anywhere in the text: "DESCRIZIONE" gives 463, an empty
    // Ordinamento gives 462.
    Generiche::ImpostaDesOrdinamento(
        MainApi::Testo(
            Ordinamento.contains(QLatin1String("descrizione"), Qt::CaseInsensitive) ? 463 : 462),
        this);
}
