/*
 * Offers two independent either/or choices for a printout and records whether the user confirmed
 * them. The constructor builds both groups with one helper, and Form_Load supplies the texts and
 * selects the first option of each. The two buttons only set LastCommand and hide the form. The
 * choices themselves stay in the radio buttons, to be read from OptTipoStampa and OptFormato after
 * the form is hidden.
 */
#include "printouts/FrmOpzStampa.h"

#include "common/MainApi.h"
#include "common/TastiDialogo.h"
#include "platform/ui/Screen.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

FrmOpzStampa::FrmOpzStampa() : ui::Form(ui::FormKind::Dialog)
{
    auto *pannello = new QFrame(this);
    pannello->setObjectName(QStringLiteral("SSPanel1"));
    pannello->setFrameShape(QFrame::StyledPanel);
    // Fills the caller's two-element array in place and returns the group box. It captures by
    // reference, which is fine because it is called only within this constructor.
    auto gruppo = [&](const QString &nome, QRadioButton **opzioni, const char *nomeOpzione) {
        auto *g = new QGroupBox(pannello);
        g->setObjectName(nome);
        auto *l = new QVBoxLayout(g);
        for (int i = 0; i < 2; ++i) {
            // Radio buttons exclude one another among siblings, so giving each pair its own group
            // box as parent keeps the two choices independent.
            opzioni[i] = new QRadioButton(g);
            // For OptFormato and i = 1 the object name becomes "OptFormato(1)".
            opzioni[i]->setObjectName(
                QStringLiteral("%1(%2)").arg(QLatin1String(nomeOpzione)).arg(i));
            l->addWidget(opzioni[i]);
        }
        return g;
    };
    FrmTipoStampa0 = gruppo(QStringLiteral("FrmTipoStampa(0)"), OptTipoStampa, "OptTipoStampa");
    FrmFormato = gruppo(QStringLiteral("FrmFormato"), OptFormato, "OptFormato");
    LblNomeStampa = new QLabel(pannello);
    LblNomeStampa->setObjectName(QStringLiteral("LblNomeStampa"));
    // The label is one pixel high and is not added to the panel's layout, so it takes no room
    // beside the two groups.
    LblNomeStampa->setFixedHeight(1);
    auto *dentro = new QHBoxLayout(pannello);
    dentro->addWidget(FrmTipoStampa0);
    dentro->addWidget(FrmFormato);

    CmdEsci = new QPushButton(this);
    CmdEsci->setObjectName(QStringLiteral("CmdEsci"));
    CmdOk = new QPushButton(this);
    CmdOk->setObjectName(QStringLiteral("CmdOk"));
    QFont grassetto = font();
    grassetto.setBold(true);
    // The list type is spelled out because the elements are of different pointer types, from which
    // a bare braced list could not be deduced. Fonts pass from parent to child, so the radio
    // buttons turn bold with their group boxes.
    for (QWidget *w : std::initializer_list<QWidget *>{FrmTipoStampa0, FrmFormato, CmdEsci, CmdOk})
        w->setFont(grassetto);
    auto *colonna = new QVBoxLayout(this);
    colonna->addWidget(pannello);
    auto *riga = new QHBoxLayout;
    riga->addStretch();
    riga->addWidget(CmdEsci);
    riga->addWidget(CmdOk);
    colonna->addLayout(riga);
    // At 96 dpi this is 242 by 110 pixels.
    setMinimumSize(ui::toPixels(3630), ui::toPixels(1650));

    connect(CmdOk, &QPushButton::clicked, this, &FrmOpzStampa::CmdOk_Click);
    connect(CmdEsci, &QPushButton::clicked, this, &FrmOpzStampa::CmdEsci_Click);
    new TastiDialogo(this, CmdOk, CmdEsci);
}

void FrmOpzStampa::Form_Load()
{
    // Preset so that only CmdOk_Click can turn the answer into a confirmation.
    LastCommand = QStringLiteral("ANNULLA");
    setCaption(MainApi::Testo(448));
    FrmTipoStampa0->setTitle(MainApi::Testo(591));
    OptTipoStampa[0]->setText(MainApi::Testo(120));
    OptTipoStampa[1]->setText(MainApi::Testo(121));
    FrmFormato->setTitle(MainApi::Testo(446));
    OptFormato[0]->setText(MainApi::Testo(220));
    OptFormato[1]->setText(MainApi::Testo(437));
    CmdEsci->setText(MainApi::Testo(44));
    CmdOk->setText(MainApi::Testo(74));
    // Checking the first button unchecks its sibling, so each load starts from index 0 in both
    // groups, whatever was selected before.
    OptTipoStampa[0]->setChecked(true);
    OptFormato[0]->setChecked(true);
}

void FrmOpzStampa::CmdOk_Click()
{
    LastCommand = QStringLiteral("OK");
    Hide();
}

void FrmOpzStampa::CmdEsci_Click()
{
    LastCommand = QStringLiteral("ANNULLA");
    Hide();
}
