/*
 * Puts a wrapping text label above a right-aligned OK button, sets the caption from program text
 * 892 at load, and unloads the form when the button is clicked.
 */
#include "shell/frminfo.h"

#include "common/MainApi.h"
#include "common/TastiDialogo.h"
#include "platform/ui/Screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frminfo::frminfo() : ui::Form(ui::FormKind::Dialog)
{
    lblInformazioni = new QLabel(this);
    lblInformazioni->setObjectName(QStringLiteral("lblInformazioni"));
    lblInformazioni->setWordWrap(true);
    cmdOk = new QPushButton(QStringLiteral("&OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    auto *colonna = new QVBoxLayout(this);
    // The stretch of 1 gives spare height to the label, so the button row stays at the bottom when
    // the box grows.
    colonna->addWidget(lblInformazioni, 1);
    auto *riga = new QHBoxLayout;
    riga->addStretch();
    riga->addWidget(cmdOk);
    colonna->addLayout(riga);
    setMinimumSize(ui::toPixels(3690), ui::toPixels(1140));
    connect(cmdOk, &QPushButton::clicked, this, &frminfo::cmdOk_Click);
    new TastiDialogo(this, cmdOk, nullptr);
}

void frminfo::Form_Load()
{
    setCaption(MainApi::Testo(892));
}

void frminfo::cmdOk_Click()
{
    Unload();
}
