/*
 * The constructor builds the window around a single text box, left empty here and reachable
 * through a public pointer, and loading adds the caption.
 */
#include "search/FrmTxtEsteso.h"

#include "common/MainApi.h"
#include "platform/ui/Screen.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

FrmTxtEsteso::FrmTxtEsteso() : ui::Form(ui::FormKind::Dialog)
{
    setObjectName(QStringLiteral("FrmTxtEsteso"));
    auto *v = new QVBoxLayout(this);
    TxtCommento = new QPlainTextEdit(this);
    TxtCommento->setObjectName(QStringLiteral("TxtCommento"));
    TxtCommento->setReadOnly(true);
    // Lines break only where the text itself does, so long ones are read with the horizontal bar.
    TxtCommento->setLineWrapMode(QPlainTextEdit::NoWrap);
    TxtCommento->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TxtCommento->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A copy: the white background takes effect only through setPalette.
    QPalette bianco = TxtCommento->palette();
    bianco.setColor(QPalette::Base, Qt::white);
    TxtCommento->setPalette(bianco);
    v->addWidget(TxtCommento);
    resize(ui::toPixels(6000), ui::toPixels(4000));
}

void FrmTxtEsteso::Form_Load()
{
    setCaption(MainApi::Testo(584));
}
