/*
 * Builds a modal-style notice in code and records the user's choice for whoever opened it.
 * Form_Load fills in the texts and the defaults, then the OK and cancel handlers write LastCommand
 * and hide the window. The caller's answer is therefore LastCommand together with the state of
 * ChkLettura.
 */
#include "access/FrmAvvisa.h"

#include "common/MainApi.h"
#include "common/TastiDialogo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FrmAvvisa::FrmAvvisa() : ui::Form(ui::FormKind::Dialog)
{
    LblDescrizione = new QLabel(this);
    LblDescrizione->setObjectName(QStringLiteral("LblDescrizione"));
    LblDescrizione->setWordWrap(true);
    ChkLettura = new QCheckBox(this);
    ChkLettura->setObjectName(QStringLiteral("ChkLettura"));
    auto pulsante = [this](const char *nome) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        return b;
    };
    // Qt's default tab order follows creation, so it runs help, cancel, OK, while the row below
    // shows OK before cancel.
    cmdHelp = pulsante("cmdHelp");
    CmdAnnulla = pulsante("CmdAnnulla");
    CmdOk = pulsante("CmdOk");
    auto *colonna = new QVBoxLayout(this);
    colonna->addWidget(LblDescrizione);
    colonna->addWidget(ChkLettura);
    colonna->addStretch();
    auto *riga = new QHBoxLayout;
    riga->addWidget(cmdHelp);
    riga->addStretch();
    riga->addWidget(CmdOk);
    riga->addWidget(CmdAnnulla);
    colonna->addLayout(riga);
    setMinimumSize(ui::toPixels(5200), ui::toPixels(2000));

    connect(CmdOk, &QPushButton::clicked, this, &FrmAvvisa::CmdOk_Click);
    connect(CmdAnnulla, &QPushButton::clicked, this, &FrmAvvisa::CmdAnnulla_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &FrmAvvisa::cmdHelp_Click);
    new TastiDialogo(this, CmdOk, CmdAnnulla);
}

void FrmAvvisa::Form_Load()
{
    // Presetting the cancel answer means that a window closed without either button does not read
    // as OK.
    LastCommand = QStringLiteral("ANNULLA");
    setCaption(MainApi::Testo(159));
    LblDescrizione->setText(MainApi::Testo(168));
    ChkLettura->setText(MainApi::Testo(704));
    ChkLettura->setChecked(true);
    cmdHelp->setText(MainApi::Testo(5));
    CmdAnnulla->setText(MainApi::Testo(44));
    CmdOk->setText(MainApi::Testo(74));
}

void FrmAvvisa::CmdOk_Click()
{
    // The answer is set before hiding, so it is in place once the window is gone.
    LastCommand = QStringLiteral("OK");
    Hide();
}

void FrmAvvisa::CmdAnnulla_Click()
{
    LastCommand = QStringLiteral("ANNULLA");
    Hide();
}

void FrmAvvisa::cmdHelp_Click()
{
    ui::MsgBox(MainApi::Testo(549), ui::vbInformation, ui::ProductName);
}
