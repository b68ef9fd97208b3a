/*
 * Opens at a starting size of 400 by 200 and, on loading, shows Name() as the caption if none is
 * set and as centred text unless a layout exists.
 */
#include "common/FinestraSegnaposto.h"

#include <QLabel>
#include <QVBoxLayout>

FinestraSegnaposto::FinestraSegnaposto(ui::FormKind kind) : ui::Form(kind)
{
    resize(400, 200);
}

void FinestraSegnaposto::Form_Load()
{
    if (Caption().isEmpty())
        setCaption(Name());
    if (!layout()) {
        auto *colonna = new QVBoxLayout(this);
        auto *nome = new QLabel(Name(), this);
        nome->setAlignment(Qt::AlignCenter);
        colonna->addWidget(nome);
    }
}
