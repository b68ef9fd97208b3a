/*
 * Lets the user choose between a local unit and a network mount, each side with its own list, of
 * which just the one beside the checked button is enabled. Generiche::SelezionaUnita fills the
 * lists, calls OptUnita_Click to set the starting side and shows the form modally. The two closing
 * buttons record the answer in LastCommand and hide the form, so the caller can still read the
 * chosen button and entry before unloading it.
 */
#include "access/FrmSelUnita.h"

#include "access/Controllo.h"

#include "common/MainApi.h"
#include "common/TastiDialogo.h"
#include "platform/ui/Screen.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using accesso::controllo;

FrmSelUnita::FrmSelUnita() : ui::Form(ui::FormKind::Dialog)
{
    FrmUnita = controllo<QGroupBox>(this, "FrmUnita");
    for (int i = 0; i < 2; ++i) {
        OptUnita[i] = controllo<QRadioButton>(FrmUnita, QStringLiteral("OptUnita(%1)").arg(i));
        // The index is captured by value because the connection outlives the loop. The clicked
        // signal does not fire on setChecked, so OptUnita_Click can check the button itself
        // without being called again.
        connect(OptUnita[i], &QRadioButton::clicked, this, [this, i] { OptUnita_Click(i); });
    }
    LblLocale = controllo<QLabel>(FrmUnita, "LblLocale");
    Label1 = controllo<QLabel>(FrmUnita, "Label1");
    LstLocale = controllo<QComboBox>(FrmUnita, "LstLocale");
    LstRete = controllo<QComboBox>(FrmUnita, "LstRete");
    // The entries join a mount point and a remote name and are refilled for each question, so the
    // width follows the current contents.
    LstRete->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    LblTitolo = controllo<QLabel>(this, "LblTitolo");
    LblTitolo->setWordWrap(true);
    QFont grassetto = LblTitolo->font();
    grassetto.setBold(true);
    LblTitolo->setFont(grassetto);
    CmdOk = controllo<QPushButton>(this, "CmdOk");
    CmdAnnulla = controllo<QPushButton>(this, "CmdAnnulla");

    auto *griglia = new QGridLayout(FrmUnita);
    griglia->addWidget(OptUnita[0], 0, 0, 1, 2);
    griglia->addWidget(LblLocale, 1, 0);
    griglia->addWidget(LstLocale, 1, 1);
    griglia->addWidget(OptUnita[1], 2, 0, 1, 2);
    griglia->addWidget(Label1, 3, 0);
    griglia->addWidget(LstRete, 3, 1);
    griglia->setColumnStretch(1, 1);
    auto *colonna = new QVBoxLayout(this);
    colonna->addWidget(LblTitolo);
    colonna->addWidget(FrmUnita);
    auto *riga = new QHBoxLayout;
    riga->addStretch();
    riga->addWidget(CmdOk);
    riga->addWidget(CmdAnnulla);
    colonna->addLayout(riga);
    setMinimumWidth(ui::toPixels(5400));

    connect(CmdOk, &QPushButton::clicked, this, &FrmSelUnita::CmdOk_Click);
    connect(CmdAnnulla, &QPushButton::clicked, this, &FrmSelUnita::CmdAnnulla_Click);
    CmdOk->setDefault(true);
    new TastiDialogo(this, CmdOk, CmdAnnulla);
}

void FrmSelUnita::Form_Load()
{
    // Cancel is the answer until OK is pressed, so closing the window by its frame gives the same
    // result as CmdAnnulla.
    LastCommand = QStringLiteral("ANNULLA");
    setCaption(MainApi::Testo(554));
    FrmUnita->setTitle(MainApi::Testo(554));
    OptUnita[0]->setText(MainApi::Testo(605));
    OptUnita[1]->setText(MainApi::Testo(609));
    LblLocale->setText(MainApi::Testo(409));
    Label1->setText(MainApi::Testo(519));
    CmdOk->setText(MainApi::Testo(74));
    CmdAnnulla->setText(MainApi::Testo(25));
}

// Also called from code to set the starting side, hence the explicit setChecked. Index must be 0
// or 1: with 1, LstRete is enabled and LstLocale disabled.
void FrmSelUnita::OptUnita_Click(int Index)
{
    OptUnita[Index]->setChecked(true);
    LstLocale->setEnabled(Index == 0);
    LstRete->setEnabled(Index == 1);
}

// Accepts the choice without testing it; an empty entry or a file missing from the network mount
// is turned down by SelezionaUnita after the form is hidden.
void FrmSelUnita::CmdOk_Click()
{
    LastCommand = QStringLiteral("OK");
    Hide();
}

void FrmSelUnita::CmdAnnulla_Click()
{
    LastCommand = QStringLiteral("ANNULLA");
    Hide();
}
