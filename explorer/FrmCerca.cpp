/*
 * Builds a small dialog in code and hands its input to the explorer window that owns the search.
 * The constructor creates and wires the controls without any wording; Form_Load fills in the
 * texts. Whoever opens the dialog must set Explorer, since without it the search button does
 * nothing.
 */
#include "explorer/FrmCerca.h"

#include "common/MainApi.h"
#include "explorer/FrmExplorer.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

FrmCerca::FrmCerca() : ui::Form(ui::FormKind::Dialog)
{
    setObjectName(QStringLiteral("FrmCerca"));
    LblTrova = new QLabel(this);
    LblTrova->setObjectName(QStringLiteral("LblTrova"));
    TxtCerca = new QLineEdit(this);
    TxtCerca->setObjectName(QStringLiteral("TxtCerca"));
    TxtCerca->setStyleSheet(QStringLiteral("color: blue"));
    chkParolIntere = new QCheckBox(this);
    chkParolIntere->setObjectName(QStringLiteral("chkParolIntere"));
    ChkMaiuscole = new QCheckBox(this);
    ChkMaiuscole->setObjectName(QStringLiteral("ChkMaiuscole"));
    CmdTrovaSuccessivo = new QPushButton(this);
    CmdTrovaSuccessivo->setObjectName(QStringLiteral("CmdTrovaSuccessivo"));
    // The default button answers Enter, so a search can be started straight from the text field.
    CmdTrovaSuccessivo->setDefault(true);
    CmdAnnulla = new QPushButton(this);
    CmdAnnulla->setObjectName(QStringLiteral("CmdAnnulla"));
    auto *griglia = new QGridLayout(this);
    griglia->addWidget(LblTrova, 0, 0);
    griglia->addWidget(TxtCerca, 0, 1);
    griglia->addWidget(CmdTrovaSuccessivo, 0, 2);
    griglia->addWidget(chkParolIntere, 1, 1);
    griglia->addWidget(CmdAnnulla, 1, 2);
    griglia->addWidget(ChkMaiuscole, 2, 1);
    connect(CmdTrovaSuccessivo, &QPushButton::clicked, this,
            [this] { CmdTrovaSuccessivo_Click(); });
    connect(CmdAnnulla, &QPushButton::clicked, this, [this] { CmdAnnulla_Click(); });
}

void FrmCerca::Form_Load()
{
    setCaption(MainApi::Testo(206));
    LblTrova->setText(MainApi::Testo(600));
    chkParolIntere->setText(MainApi::Testo(78));
    ChkMaiuscole->setText(MainApi::Testo(67));
    CmdTrovaSuccessivo->setText(MainApi::Testo(108));
    CmdAnnulla->setText(MainApi::Testo(44));
}

void FrmCerca::CmdTrovaSuccessivo_Click()
{
    // Explorer is a QPointer and turns null if its window is destroyed while the dialog is open.
    if (TxtCerca->text().isEmpty() || !Explorer)
        return;
    // The options and PARTENZA have to be in place before TrovaDoc is called, as they are not
    // among its arguments. The dialog hides first so that it does not cover the explorer during
    // the search, and is unloaded only when the call returns.
    Explorer->Maiuscolo = ChkMaiuscole->isChecked();
    Explorer->ParolaIntera = chkParolIntere->isChecked();
    Explorer->PARTENZA = 0;
    const QString testo = TxtCerca->text();
    hide();
    Explorer->TrovaDoc(0, testo, 0);
    ui::Forms::unload(this);
}

void FrmCerca::CmdAnnulla_Click()
{
    ui::Forms::unload(this);
}
